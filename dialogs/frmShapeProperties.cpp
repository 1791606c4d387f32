#include "dialogs/frmShapeProperties.h"

#include "objects/VorShape.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace dialogkit;

frmShapeProperties::frmShapeProperties(QWidget* parent, DialogServices services)
    : ObjectPropertyDialog(parent, std::move(services), QStringLiteral("Shape Properties"),
                           QStringLiteral("Shape objects.htm"), IVorObject::Kind::Shape)
{
    cbExtend = dropDownList(this, "cbExtend",
                            {QStringLiteral("0-None"), QStringLiteral("1-Section Height"),
                             QStringLiteral("2-Section Width"), QStringLiteral("3-Page Height"),
                             QStringLiteral("4-Page Width")},
                            ListHeight::AllEntries);
    cbShapeType = dropDownList(
        this, "cbShapeType",
        {QStringLiteral("0-Line"), QStringLiteral("1-Rectangle"), QStringLiteral("2-Circle")},
        ListHeight::AllEntries);

    txtX1 = numberBox(this, "txtX1", 0);
    txtY1 = numberBox(this, "txtY1", 0);
    txtX2 = numberBox(this, "txtX2", 0);
    txtY2 = numberBox(this, "txtY2", 0);
    dialognumbers::markNumberBox(txtX1, QStringLiteral("X1"));
    dialognumbers::markNumberBox(txtY1, QStringLiteral("Y1"));
    dialognumbers::markNumberBox(txtX2, QStringLiteral("X2"));
    dialognumbers::markNumberBox(txtY2, QStringLiteral("Y2"));
    chkVisible = checkBox(QStringLiteral("Visible"), this, "chkVisible");

    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("Name:"), this), 0, 0);
    top->addWidget(txtName, 0, 1, 1, 2);
    top->addWidget(label(QStringLiteral("X1, Y1:"), this), 1, 0);
    top->addWidget(txtX1, 1, 1);
    top->addWidget(txtY1, 1, 2);
    top->addWidget(label(QStringLiteral("X2, Y2:"), this), 2, 0);
    top->addWidget(txtX2, 2, 1);
    top->addWidget(txtY2, 2, 2);
    top->addWidget(chkVisible, 0, 4);
    top->addWidget(label(QStringLiteral("Type:"), this), 1, 3);
    top->addWidget(cbShapeType, 1, 4);
    top->addWidget(label(QStringLiteral("Extend To:"), this), 2, 3);
    top->addWidget(cbExtend, 2, 4);
    top->setColumnMinimumWidth(3, 70);

    QGroupBox* border =
        makeLineFrame(QStringLiteral("Border"),
                      {QStringLiteral("0-Solid"), QStringLiteral("1-Dash"), QStringLiteral("2-Dot"),
                       QStringLiteral("3-Dash Dot"), QStringLiteral("4-Dash Dot Dot"),
                       QStringLiteral("5-Invisible"), QStringLiteral("6-InsideSolid")},
                      txtDrawWidth, lblForeColor, cbDrawStyle);
    QGroupBox* fillFrame = makeFillFrame(lblFillColor, cbFillStyle);
    auto* frames = new QHBoxLayout;
    frames->addWidget(border);
    frames->addWidget(fillFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(frames);
    layout->addWidget(buttonStrip());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (QComboBox* list : {cbShapeType, cbExtend, cbDrawStyle, cbFillStyle})
        watch(list);
    for (QLineEdit* box : {txtX1, txtY1, txtX2, txtY2, txtDrawWidth})
        watch(box);
    watch(chkVisible);
    watchColor(lblForeColor);
    watchColor(lblFillColor);
    // Esc presses Cancel (the dialog's own key handling); Enter presses Update.
}

void frmShapeProperties::fill(IVorObject& primary)
{
    auto& shape = dynamic_cast<VorShape&>(primary);
    const VorObject& o = shape.VorObj();
    txtName->setText(o.Name);
    choose(cbShapeType, shape.ShapeType);
    choose(cbExtend, shape.ExtendTo);
    txtX1->setText(QString::number(o.X1));
    txtY1->setText(QString::number(o.Y1));
    txtX2->setText(QString::number(o.X2));
    txtY2->setText(QString::number(o.Y2));
    txtDrawWidth->setText(QString::number(o.DrawWidth));
    lblForeColor->setColor(o.ForeColor);
    choose(cbDrawStyle, o.DrawStyle);
    tick(chkVisible, o.Visible);
    lblFillColor->setColor(o.FillColor);
    choose(cbFillStyle, o.FillStyle);
}

bool frmShapeProperties::check()
{
    return checkNumeric(txtX1, QStringLiteral("X1 must be numeric!")) &&
           checkNumeric(txtY1, QStringLiteral("Y1 must be numeric!")) &&
           checkNumeric(txtX2, QStringLiteral("X2 must be numeric!")) &&
           checkNumeric(txtY2, QStringLiteral("Y2 must be numeric!")) &&
           checkWhole(txtX1, QStringLiteral("X1"), LongMin, LongMax) &&
           checkWhole(txtY1, QStringLiteral("Y1"), LongMin, LongMax) &&
           checkWhole(txtX2, QStringLiteral("X2"), LongMin, LongMax) &&
           checkWhole(txtY2, QStringLiteral("Y2"), LongMin, LongMax) &&
           (!isMarked(txtDrawWidth) ||
            checkWhole(txtDrawWidth, QStringLiteral("Line width"), 0, 255));
}

void frmShapeProperties::write(IVorObject& obj)
{
    auto& shape = dynamic_cast<VorShape&>(obj);
    VorObject& o = shape.VorObj();
    if (isMarked(cbShapeType))
        shape.ShapeType = cbShapeType->currentIndex();
    if (isMarked(cbExtend))
        shape.ExtendTo = cbExtend->currentIndex();
    if (isMarked(txtX1))
        o.X1 = wholeNumber(txtX1);
    if (isMarked(txtY1))
        o.Y1 = wholeNumber(txtY1);
    if (isMarked(txtX2))
        o.X2 = wholeNumber(txtX2);
    if (isMarked(txtY2))
        o.Y2 = wholeNumber(txtY2);
    if (isMarked(txtDrawWidth))
        o.DrawWidth = quint8(wholeNumber(txtDrawWidth));
    if (isMarked(lblForeColor))
        o.ForeColor = lblForeColor->color();
    if (isMarked(cbDrawStyle))
        o.DrawStyle = cbDrawStyle->currentIndex();
    if (isMarked(chkVisible))
        o.Visible = ticked(chkVisible) ? 1 : 0;
    if (isMarked(lblFillColor))
        o.FillColor = lblFillColor->color();
    if (isMarked(cbFillStyle))
        o.FillStyle = cbFillStyle->currentIndex();
}

bool ShowShapeProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                         const DialogServices& services)
{
    frmShapeProperties dlg(parent, services);
    return dlg.exec(report, objects);
}
