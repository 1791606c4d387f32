/*
 * Edits one report section's properties. Init fills the boxes from the section, showing the
 * horizontal-repeat boxes only for a body (SectionType 1) and the paging flags otherwise, with
 * Keep Together only for a header. cmdUpdate_Click validates every number first, then writes all
 * values and accepts. The checkbox handlers keep Force New Page apart from a header's Repeat Every
 * Page and a footer's Align To Bottom. The height comes from the optional SectionBand when its
 * functions are set, else from the section. The Menus button opens the menu list, which writes to
 * the section itself whether this dialog is later updated or cancelled.
 */
#include "dialogs/frmSectionProperties.h"

#include "dialogs/DialogParts.h"
#include "dialogs/frmSectionMenus.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/ScriptEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace dialogkit;
using namespace dialogparts;

frmSectionProperties::frmSectionProperties(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmSectionProperties"));
    txtSectionHeight = lineEdit(this, "txtSectionHeight", 3);
    chkAutoSize = checkBox(QStringLiteral("Auto Size"), this, "chkAutoSize");
    txtAutoSizeGap = lineEdit(this, "txtAutoSizeGap", 3);
    chkVisible = checkBox(QStringLiteral("Visible"), this, "chkVisible");
    chkForceNewPage = checkBox(QStringLiteral("Force New Page"), this, "chkForceNewPage");
    chkRepeatEveryPage = checkBox(QStringLiteral("Repeat Every Page"), this, "chkRepeatEveryPage");
    chkAlign = checkBox(QStringLiteral("Align To Top"), this, "chkAlign");
    chkKeepTogether = checkBox(QStringLiteral("Keep Together"), this, "chkKeepTogether");
    chkRepeat = checkBox(QStringLiteral("Repeat"), this, "chkRepeat");
    txtRepeatCount = lineEdit(this, "txtRepeatCount", 3);
    txtRepeatWidth = lineEdit(this, "txtRepeatWidth", 4);
    for (QLineEdit* box : {txtSectionHeight, txtAutoSizeGap, txtRepeatCount, txtRepeatWidth})
        box->setMaximumWidth(56);
    dialognumbers::markNumberBox(txtSectionHeight, QStringLiteral("Section Height"));
    dialognumbers::markNumberBox(txtAutoSizeGap, QStringLiteral("AutoSize Gap"));
    dialognumbers::markNumberBox(txtRepeatCount, QStringLiteral("Repeat count"));
    dialognumbers::markNumberBox(txtRepeatWidth, QStringLiteral("Repeat width"));
    tabFrames = tabs(this, "tabFrames");
    // The title functions read m_section when called, so Init must have run before either script
    // box asks for its title.
    txtPreScript = scriptBox(this, m_services, "txtPreScript", true, true, [this]() -> QString {
        return m_section->Name() + QStringLiteral(" PreScript");
    });
    txtScript = scriptBox(this, m_services, "txtScript", true, true, [this]() -> QString {
        return m_section->Name() + QStringLiteral(" ShowScript");
    });
    tabFrames->addTab(txtPreScript, QStringLiteral("Pre Scr&ipt"));
    tabFrames->addTab(txtScript, QStringLiteral("Sho&w Script"));
    cmdMenus = button(QStringLiteral("&Menus"), this, "cmdMenus");
    cmdUpdate = button(QStringLiteral("&Update"), this, "cmdUpdate");
    cmdCancel = button(QStringLiteral("&Cancel"), this, "cmdCancel");
    cmdHelp = button(QStringLiteral("&Help..."), this, "cmdHelp");
    dialogKeys(this, cmdUpdate, cmdCancel);

    // Row 1: height, auto size and its gap, visible. Row 2: the paging flags, and in
    // the same place either the header/footer flags or a body's horizontal repeat.
    auto* grid = new QGridLayout;
    grid->addWidget(label(QStringLiteral("Section Height"), this), 0, 0);
    grid->addWidget(txtSectionHeight, 0, 1);
    auto* autoSize = new QHBoxLayout;
    autoSize->addWidget(chkAutoSize);
    autoSize->addWidget(label(QStringLiteral("Gap"), this));
    autoSize->addWidget(txtAutoSizeGap);
    autoSize->addStretch();
    grid->addLayout(autoSize, 0, 2);
    grid->addWidget(chkVisible, 0, 3);
    grid->addWidget(chkForceNewPage, 1, 0, 1, 2);
    auto* flags = new QHBoxLayout;
    flags->addWidget(chkRepeatEveryPage);
    flags->addWidget(chkAlign);
    flags->addWidget(chkKeepTogether);
    flags->addWidget(chkRepeat);
    m_countLabel = label(QStringLiteral("Count"), this);
    m_widthLabel = label(QStringLiteral("Width"), this);
    flags->addWidget(m_countLabel);
    flags->addWidget(txtRepeatCount);
    flags->addWidget(m_widthLabel);
    flags->addWidget(txtRepeatWidth);
    flags->addStretch();
    grid->addLayout(flags, 1, 2, 1, 2);
    grid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(tabFrames, 1);
    layout->addLayout(row({cmdHelp, cmdMenus}, {cmdUpdate, cmdCancel}));

    connect(chkAutoSize, &QCheckBox::clicked, this,
            [this] { txtAutoSizeGap->setEnabled(chkAutoSize->isChecked()); });
    connect(chkRepeat, &QCheckBox::clicked, this, [this] {
        txtRepeatCount->setEnabled(chkRepeat->isChecked());
        txtRepeatWidth->setEnabled(chkRepeat->isChecked());
    });
    connect(chkForceNewPage, &QCheckBox::clicked, this, [this] { forceNewPageClicked(); });
    connect(chkRepeatEveryPage, &QCheckBox::clicked, this,
            [this] { keepApartClicked(chkRepeatEveryPage); });
    connect(chkAlign, &QCheckBox::clicked, this, [this] { keepApartClicked(chkAlign); });
    bindHelp(this, cmdHelp, [this] {
        // Topics are indexed by SectionType: 0 header, 1 body, 2 footer. Any other type opens no
        // help.
        static const char* const topics[] = {"Section properties for headers.htm",
                                             "Section properties for MAIN Body.htm",
                                             "Section properties for footers.htm"};
        if (m_section && m_section->SectionType >= 0 && m_section->SectionType <= 2)
            dialogHelp(m_services, QString::fromLatin1(topics[m_section->SectionType]));
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdMenus, &QPushButton::clicked, this,
            [this] { showSectionMenus(m_section, this, m_services); });
    setMinimumSize(540, 360);
}

qint32 frmSectionProperties::bandHeight() const
{
    // The band's height function is preferred when set; otherwise the section's own Height is
    // used.
    return m_band.height ? m_band.height() : m_section->Height;
}

void frmSectionProperties::Init(Vorbook* report, VorSection* section, SectionBand band)
{
    m_report = report;
    m_section = section;
    m_band = std::move(band);
    // Any type other than 1 or 2 is laid out as a header.
    const bool body = section->SectionType == 1;
    const bool footer = section->SectionType == 2;
    chkRepeat->setVisible(body);
    txtRepeatCount->setVisible(body);
    txtRepeatWidth->setVisible(body);
    m_countLabel->setVisible(body);
    m_widthLabel->setVisible(body);
    chkRepeatEveryPage->setVisible(!body);
    chkAlign->setVisible(!body);
    chkKeepTogether->setVisible(!body && !footer);
    if (!body) {
        chkAlign->setText(footer ? QStringLiteral("Align To Bottom")
                                 : QStringLiteral("Align To Top"));
        setCheckValue(chkAlign, section->IsAligned());
        setCheckValue(chkRepeatEveryPage, section->RepeatEveryPage());
        if (!footer)
            setCheckValue(chkKeepTogether, section->KeepTogether());
    } else {
        // Repeat counts as on only with width at least 1 and count at least 2. For example, width
        // 10 and count 1 shows unticked, with the boxes reading "1" and "0".
        const bool repeat = section->RepeatWidth() >= 1 && section->RepeatCount() >= 2;
        chkRepeat->setChecked(repeat);
        txtRepeatCount->setText(repeat ? QString::number(section->RepeatCount())
                                       : QStringLiteral("1"));
        txtRepeatWidth->setText(repeat ? QString::number(section->RepeatWidth())
                                       : QStringLiteral("0"));
        txtRepeatCount->setEnabled(repeat);
        txtRepeatWidth->setEnabled(repeat);
    }
    setWindowTitle(section->Name() + QStringLiteral(" Properties"));
    setCheckValue(chkVisible, section->IsVisible());
    setCheckValue(chkForceNewPage, section->ForceNewPage());
    // Only a value of exactly 1 means auto size. The gap box shows the stored gap only then, and
    // "0" otherwise.
    const bool autoSize = section->IsAutoSize == 1;
    chkAutoSize->setChecked(autoSize);
    txtAutoSizeGap->setText(autoSize ? QString::number(section->AutoSizeGap) : QStringLiteral("0"));
    txtAutoSizeGap->setEnabled(autoSize);
    txtSectionHeight->setText(QString::number(bandHeight()));
    txtScript->setScript(section->Script);
    txtPreScript->setScript(section->PreScript);
    tabFrames->setCurrentIndex(0);
}

void frmSectionProperties::forceNewPageClicked()
{
    // Unticking, or a body section, changes nothing else.
    if (!chkForceNewPage->isChecked() || !m_section)
        return;
    if (m_section->SectionType == 0)
        chkRepeatEveryPage->setChecked(false);
    else if (m_section->SectionType == 2)
        chkAlign->setChecked(false);
}

void frmSectionProperties::keepApartClicked(QCheckBox* ticked)
{
    if (!ticked->isChecked() || !m_section)
        return;
    // A header's "Repeat Every Page" and a footer's "Align To Bottom" exclude a new page.
    if ((m_section->SectionType == 0 && ticked == chkRepeatEveryPage) ||
        (m_section->SectionType == 2 && ticked == chkAlign))
        chkForceNewPage->setChecked(false);
}

// Returns false so callers can return it directly as their failure.
bool frmSectionProperties::refuse(const QString& message, QLineEdit* box)
{
    dialogMessage(m_services, this, message, 48, QString());
    box->setFocus();
    return false;
}

// Fields are checked in order: gap, repeat, then height, and the first failure refuses and stops.
// Ranges are tested on the number rounded half to even, except the lower bounds for gap, count and
// width, which use the number as typed. For example, a count of 1.5 is refused as not > 1, while
// 2.5 passes and rounds to 2.
void frmSectionProperties::cmdUpdate_Click()
{
    // A text that is no number as typed here is refused with the form a number takes.
    const auto notNumber = [this](const char* message, QLineEdit* box) {
        refuse(dialognumbers::refusal(QString::fromLatin1(message)), box);
    };
    std::optional<double> gap;
    if (chkAutoSize->isChecked()) {
        gap = dialognumbers::read(txtAutoSizeGap->text());
        if (!gap)
            return notNumber("AutoSize Gap must be numeric", txtAutoSizeGap);
        if (*gap < 0)
            return void(refuse(QStringLiteral("AutoSize Gap must be >= 0"), txtAutoSizeGap));
        // For example, 32767.5 rounds to 32768 and is refused, while 32766.5 rounds to 32766 and
        // passes.
        if (vb::roundHalfEven(*gap) > 32767)
            return void(refuse(QStringLiteral("AutoSize Gap must be <= 32767"), txtAutoSizeGap));
    }
    qint32 count = 0, width = 0;
    // The repeat boxes are read only when ticked and visible, which is only for a body. Otherwise
    // count and width stay 0 and are written as 0, which turns repeat off.
    if (chkRepeat->isChecked() && chkRepeat->isVisibleTo(this)) {
        const auto c = dialognumbers::read(txtRepeatCount->text());
        if (!c)
            return notNumber("Repeat count must be numeric", txtRepeatCount);
        if (*c < 2)
            return void(refuse(QStringLiteral("Repeat count must be > 1"), txtRepeatCount));
        // The section keeps at most 255 copies.
        if (vb::roundHalfEven(*c) > 255)
            return void(refuse(QStringLiteral("Repeat count must be <= 255"), txtRepeatCount));
        const auto w = dialognumbers::read(txtRepeatWidth->text());
        if (!w)
            return notNumber("Repeat width must be numeric", txtRepeatWidth);
        if (*w < 1)
            return void(refuse(QStringLiteral("Repeat width must be >= 1"), txtRepeatWidth));
        if (vb::roundHalfEven(*w) > 32767)
            return void(refuse(QStringLiteral("Repeat width must be <= 32767"), txtRepeatWidth));
        count = qint32(vb::roundHalfEven(*c));
        width = qint32(vb::roundHalfEven(*w));
    }
    // The height as every typed number is read: "7.5" where "." groups is no height,
    // not 7 or 75.
    const std::optional<double> typed = dialognumbers::read(txtSectionHeight->text());
    if (!typed)
        return notNumber("Section height is not valid", txtSectionHeight);
    // Rounded before the range check: 0.5 becomes 0 and is refused, 1.5 becomes 2 and is accepted.
    const double height = vb::roundHalfEven(*typed);
    if (height < 1 || height > 32767)
        return void(refuse(QStringLiteral("Section height is not valid"), txtSectionHeight));

    // Every check passed: nothing was written before this point.
    m_section->setRepeatCount(count);
    m_section->setRepeatWidth(width);
    // The box is set to the whole number actually stored.
    txtSectionHeight->setText(QString::number(qint32(height)));
    // The report is marked dirty on every accepted Update, even when no value differs.
    m_report->setIsDirty(true);
    m_section->setIsVisible(checkValue(chkVisible));
    m_section->setIsAligned(checkValue(chkAlign));
    m_section->setForceNewPage(checkValue(chkForceNewPage));
    m_section->setRepeatEveryPage(checkValue(chkRepeatEveryPage));
    m_section->setKeepTogether(checkValue(chkKeepTogether));
    // The scripts as their boxes give them back: blanks at either end are the user's.
    m_section->PreScript = txtPreScript->script();
    m_section->Script = txtScript->script();
    // The height is written only when it differs. It goes through the band's setter when one is
    // given, otherwise straight into the section's Height.
    if (qint32(height) != bandHeight()) {
        if (m_band.setHeight)
            m_band.setHeight(qint32(height));
        else
            m_section->Height = qint32(height);
    }
    m_section->IsAutoSize = checkValue(chkAutoSize);
    // With auto size off, the gap is stored as 0.
    m_section->AutoSizeGap = gap ? qint16(vb::roundHalfEven(*gap)) : 0;
    accept();
}

// Runs the dialog modally and returns true only when Update was accepted.
bool showSectionProperties(Vorbook* report, VorSection* section, QWidget* parent, SectionBand band,
                           DialogServices services)
{
    frmSectionProperties dialog(std::move(services), parent);
    dialog.Init(report, section, std::move(band));
    return dialog.exec() == QDialog::Accepted;
}
