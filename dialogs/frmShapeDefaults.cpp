#include "dialogs/frmShapeDefaults.h"

#include "objects/VorShape.h"
#include "platform/vb/Convert.h"
#include "report/Vorbook.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmShapeDefaults::frmShapeDefaults(QWidget* parent, ObjectDialogServices services)
    : PropertyDialogBase(parent, std::move(services), QStringLiteral("Object defaults.htm"))
{
    setWindowTitle(QStringLiteral("Shape Defaults"));
    auto* line = new QGroupBox(QStringLiteral("Line"), this);
    txtDrawWidth = new QLineEdit(line);
    txtDrawWidth->setObjectName(QStringLiteral("txtDrawWidth"));
    lblForeColor = new ColorLabel(line);
    lblForeColor->setObjectName(QStringLiteral("lblForeColor"));
    cbDrawStyle = makeList(drawStyleItems(), line);
    cbDrawStyle->setObjectName(QStringLiteral("cbDrawStyle"));
    auto* l = new QGridLayout(line);
    l->addWidget(new QLabel(QStringLiteral("Width:"), line), 0, 0);
    l->addWidget(txtDrawWidth, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Color:"), line), 1, 0);
    l->addWidget(lblForeColor, 1, 1);
    l->addWidget(new QLabel(QStringLiteral("Style:"), line), 2, 0);
    l->addWidget(cbDrawStyle, 2, 1);

    auto* fillFrame = new QGroupBox(QStringLiteral("Fill"), this);
    lblFillColor = new ColorLabel(fillFrame);
    lblFillColor->setObjectName(QStringLiteral("lblFillColor"));
    cbFillStyle = makeList(fillStyleItems(), fillFrame);
    cbFillStyle->setObjectName(QStringLiteral("cbFillStyle"));
    auto* f = new QGridLayout(fillFrame);
    f->addWidget(new QLabel(QStringLiteral("Color:"), fillFrame), 0, 0);
    f->addWidget(lblFillColor, 0, 1);
    f->addWidget(new QLabel(QStringLiteral("Style:"), fillFrame), 1, 0);
    f->addWidget(cbFillStyle, 1, 1);

    cmdUpdate = new QPushButton(QStringLiteral("&Update"), this);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setDefault(true);
    cmdClose = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line);
    layout->addWidget(fillFrame);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(lblForeColor, &ColorLabel::clicked, this, [this] { pickColor(lblForeColor); });
    connect(lblFillColor, &ColorLabel::clicked, this, [this] { pickColor(lblFillColor); });
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    watchKeys();
}

void frmShapeDefaults::Init(Vorbook* report)
{
    m_report = report;
    const VorObject& o = report->ShapeDefaults->VorObj();
    txtDrawWidth->setText(QString::number(o.DrawWidth));
    lblForeColor->setColor(o.ForeColor);
    cbDrawStyle->setCurrentIndex(o.DrawStyle < cbDrawStyle->count() ? o.DrawStyle : -1);
    lblFillColor->setColor(o.FillColor);
    cbFillStyle->setCurrentIndex(o.FillStyle < cbFillStyle->count() ? o.FillStyle : -1);
}

void frmShapeDefaults::cmdUpdate_Click()
{
    // A line width the default shape cannot hold is refused before anything is written
    // or the report is marked dirty.
    double d = 0;
    const bool number = vb::parseNumber(txtDrawWidth->text(), &d);
    const double width = number ? vb::roundHalfEven(d) : -1;
    if (width < 0 || width > 255) {
        showMessage(QStringLiteral("Line width must be a whole number from 0 to 255!"));
        txtDrawWidth->setFocus();
        return;
    }
    m_report->setIsDirty(true);
    VorObject& o = m_report->ShapeDefaults->VorObj();
    o.DrawWidth = quint8(width);
    o.ForeColor = lblForeColor->color();
    if (cbDrawStyle->currentIndex() >= 0)
        o.DrawStyle = cbDrawStyle->currentIndex();
    o.FillColor = lblFillColor->color();
    if (cbFillStyle->currentIndex() >= 0)
        o.FillStyle = cbFillStyle->currentIndex();
    accept();
}

bool ShowShapeDefaults(Vorbook& report, QWidget* parent, const ObjectDialogServices& services)
{
    frmShapeDefaults dlg(parent, services);
    dlg.Init(&report);
    return dlg.QDialog::exec() == QDialog::Accepted;
}
