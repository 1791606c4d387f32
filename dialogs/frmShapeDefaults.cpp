#include "dialogs/frmShapeDefaults.h"

#include "objects/VorShape.h"
#include "platform/vb/Convert.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmShapeDefaults::frmShapeDefaults(QWidget* parent, DialogServices services)
    : PropertyDialogBase(parent, std::move(services), QStringLiteral("Object defaults.htm"))
{
    setWindowTitle(QStringLiteral("Shape Defaults"));
    QGroupBox* line = makeLineFrame(QStringLiteral("Line"), drawStyleItems(), txtDrawWidth,
                                    lblForeColor, cbDrawStyle);
    QGroupBox* fillFrame = makeFillFrame(lblFillColor, cbFillStyle);

    cmdUpdate = dialogkit::button(QStringLiteral("&Update"), this, "cmdUpdate");
    cmdClose = dialogkit::button(QStringLiteral("&Cancel"), this, "cmdClose");
    dialogkit::dialogKeys(this, cmdUpdate, cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(line);
    layout->addWidget(fillFrame);
    layout->addLayout(dialogkit::row({cmdHelp}, {cmdUpdate, cmdClose}));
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
    const std::optional<double> d = dialognumbers::read(txtDrawWidth->text());
    const double width = d ? vb::roundHalfEven(*d) : -1;
    if (width < 0 || width > 255) {
        showMessage(d ? QStringLiteral("Line width must be a whole number from 0 to 255!")
                      : dialognumbers::refusal(QStringLiteral("Line width must be numeric!")));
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

bool ShowShapeDefaults(Vorbook& report, QWidget* parent, const DialogServices& services)
{
    frmShapeDefaults dlg(parent, services);
    dlg.Init(&report);
    return dlg.QDialog::exec() == QDialog::Accepted;
}
