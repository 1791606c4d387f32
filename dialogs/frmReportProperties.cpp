/*
 * Edits a report's properties in a tabbed dialog: connection, time-outs, target device, printer
 * and copies, paper size and margins on the first tab, and three script tabs. Init loads a report
 * into the boxes; a report with an empty name counts as new and instead gets defaults from stored
 * application settings. cmdUpdate_Click checks the entries, stores the connection and page values
 * as settings, marks the dialog changed and accepts; SetProperties then writes the boxes back into
 * the report. The real connection string stays in m_connection while the box shows it masked, and
 * connectionString rebuilds it from what the user left. showReportProperties runs Init, the modal
 * dialog and SetProperties in that order.
 */
#include "dialogs/frmReportProperties.h"

#include "common/Helpers.h"
#include "dialogs/DialogParts.h"
#include "output/PaperSize.h"
#include "platform/ado/Ado.h"
#include "platform/ado/ConnectionString.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "report/Vorbook.h"
#include "widgets/ComboHelpers.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/ScriptEditor.h"
#include "widgets/VorSpin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace dialogkit;
using namespace dialogparts;

namespace {

// Application and section under which every stored default of this dialog is read and written.
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("AppSettings");
const QString DefaultEntry = QStringLiteral("<Default>");
// Item data of the two entries FillPaperSizes puts before the named papers: "<Default>" and "<User
// Defined>".
constexpr qint32 DefaultPaper = 999;
constexpr qint32 UserPaper = 256;

// Reads one stored value by key, falling back to `def` as the default given to GetSetting.
QString setting(const char* key, const QString& def)
{
    return settings::GetSetting(App, Section, QString::fromLatin1(key), def);
}

void saveSetting(const char* key, const QString& value)
{
    // A settings file that cannot be written does not stop the dialog.
    try {
        settings::SaveSetting(App, Section, QString::fromLatin1(key), value);
    } catch (const vb::Error&) {
    }
}

// The text the connection box shows: the string with its passwords masked.
QString masked(const QString& connection)
{
    // The parsed pairs are scanned for a password key, and one such key is enough to show the
    // parsed display form.
    const auto cs = ado::ConnectionString::parse(connection);
    bool hasPassword = false;
    for (const auto& p : cs.pairs())
        hasPassword = hasPassword || ado::ConnectionString::isPasswordKey(p.first);
    // A string with no password key comes back exactly as given, not rebuilt from its parsed
    // pairs.
    return hasPassword ? cs.toDisplayString() : connection;
}

// What the user left in the connection box: the string kept aside while the box
// still shows it masked; otherwise the typed string, where a password still shown
// masked stands for the kept one.
QString unmasked(const QString& typed, const QString& kept)
{
    // The box still shows exactly the masked form of the kept string, so nothing was edited and
    // the kept string is returned whole.
    if (typed == masked(kept))
        return kept;
    // A password still reading as this mask, under a key the kept string also has, takes the kept
    // value. For example, kept "Provider=X;Password=abc" edited to "Provider=Y;Password=********"
    // yields provider Y with password abc. A newly typed password is left as typed.
    const QString mask = QStringLiteral("********");
    auto cs = ado::ConnectionString::parse(typed);
    const auto keptCs = ado::ConnectionString::parse(kept);
    bool replaced = false;
    for (const auto& p : cs.pairs()) {
        if (ado::ConnectionString::isPasswordKey(p.first) && p.second == mask &&
            keptCs.contains(p.first)) {
            cs.setValue(p.first, keptCs.value(p.first));
            replaced = true;
        }
    }
    // The string is rebuilt from its pairs only when a password was restored; otherwise the typed
    // text is returned unchanged.
    return replaced ? cs.toString() : typed;
}

} // namespace

// Fixed pairs of paper code and caption, sorted by caption; FillPaperSizes stores each code as the
// combo item's data.
QList<QPair<qint32, QString>> offeredPaperSizes()
{
    QList<QPair<qint32, QString>> papers = {
        {16, QStringLiteral("10 x 14 in.")},
        {17, QStringLiteral("11 x 17 in.")},
        {8, QStringLiteral("A3, 297 x 420 mm")},
        {10, QStringLiteral("A4 Small, 210 x 297 mm")},
        {9, QStringLiteral("A4, 210 x 297 mm")},
        {11, QStringLiteral("A5, 148 x 210 mm")},
        {12, QStringLiteral("B4, 250 x 354 mm")},
        {13, QStringLiteral("B5, 182 x 257 mm")},
        {20, QStringLiteral("Envelope #10, 4 1/8 x 9 1/2 in.")},
        {21, QStringLiteral("Envelope #11, 4 1/2 x 10 3/8 in.")},
        {22, QStringLiteral("Envelope #12, 4 1/2 x 11 in.")},
        {23, QStringLiteral("Envelope #14, 5 x 11 1/2 in.")},
        {19, QStringLiteral("Envelope #9, 3 7/8 x 8 7/8 in.")},
        {33, QStringLiteral("Envelope B4, 250 x 353 mm")},
        {34, QStringLiteral("Envelope B5, 176 x 250 mm")},
        {35, QStringLiteral("Envelope B6, 176 x 125 mm")},
        {29, QStringLiteral("Envelope C3, 324 x 458 mm")},
        {30, QStringLiteral("Envelope C4, 229 x 324 mm")},
        {28, QStringLiteral("Envelope C5, 162 x 229 mm")},
        {31, QStringLiteral("Envelope C6, 114 x 162 mm")},
        {32, QStringLiteral("Envelope C65, 114 x 229 mm")},
        {27, QStringLiteral("Envelope DL, 110 x 220 mm")},
        {37, QStringLiteral("Envelope Monarch, 3 7/8 x 7 1/2 in.")},
        {36, QStringLiteral("Envelope, 110 x 230 mm")},
        {38, QStringLiteral("Envelope, 3 5/8 x 6 1/2 in.")},
        {7, QStringLiteral("Executive, 7 1/2 x 10 1/2 in.")},
        {14, QStringLiteral("Folio, 8 1/2 x 13 in.")},
        {41, QStringLiteral("German Legal Fanfold, 8 1/2 x 13 in.")},
        {40, QStringLiteral("German Standard Fanfold, 8 1/2 x 12 in.")},
        {4, QStringLiteral("Ledger, 17 x 11 in.")},
        {5, QStringLiteral("Legal, 8 1/2 x 14 in.")},
        {2, QStringLiteral("Letter Small, 8 1/2 x 11 in.")},
        {1, QStringLiteral("Letter, 8 1/2 x 11 in.")},
        {18, QStringLiteral("Note, 8 1/2 x 11 in.")},
        {15, QStringLiteral("Quarto, 215 x 275 mm")},
        {6, QStringLiteral("Statement, 5 1/2 x 8 1/2 in.")},
        {3, QStringLiteral("Tabloid, 11 x 17 in.")},
        {39, QStringLiteral("U.S. Standard Fanfold, 14 7/8 x 11 in.")},
    };
    // By character codes, so digits come before capitals and "#10" before "#9".
    std::stable_sort(papers.begin(), papers.end(),
                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return papers;
}

// Builds every widget, then wires the buttons, then fills the paper list. The widgets show no
// report until Init is called.
frmReportProperties::frmReportProperties(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmReportProperties"));
    setWindowTitle(QStringLiteral("Report Properties"));
    txtName = lineEdit(this, "txtName");
    tabFrames = tabs(this, "tabFrames");
    // makePropertiesPage creates cmdConnection, cbPaperSize and txtPreferredPrinter, so it has to
    // run before the connect and fills that use them below.
    tabFrames->addTab(makePropertiesPage(), QStringLiteral("&Properties"));
    txtPreScript = scriptBox(this, m_services, "txtPreScript", false, false,
                             [] { return QStringLiteral("Report PreScript"); });
    txtScript = scriptBox(this, m_services, "txtScript", false, false,
                          [] { return QStringLiteral("Report ShowScript"); });
    txtPagePostScript = scriptBox(this, m_services, "txtPagePostScript", false, false,
                                  [] { return QStringLiteral("Report Page Post Script"); });
    tabFrames->addTab(txtPreScript, QStringLiteral("P&re Script"));
    tabFrames->addTab(txtScript, QStringLiteral("&Script"));
    tabFrames->addTab(txtPagePostScript, QStringLiteral("Page Post S&cript"));
    // The character map travels through the dialog; no tab shows it.
    fraCharMap = panel(this, "fraCharMap");
    txtCharMap = textBox(fraCharMap, "txtCharMap");
    fraCharMap->hide();

    cmdHelp = button(QStringLiteral("&Help..."), this, "cmdHelp");
    cmdCancel = button(QStringLiteral("&Cancel"), this, "cmdCancel");
    cmdUpdate = button(QStringLiteral("&Update"), this, "cmdUpdate");
    dialogKeys(this, cmdUpdate, cmdCancel);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(label(QStringLiteral("Name :"), this));
    nameRow->addWidget(txtName, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(tabFrames, 1);
    layout->addLayout(row({cmdHelp}, {cmdCancel, cmdUpdate}));
    setMinimumWidth(560);

    // The help topic is chosen at click time, so a dialog set up by Init for a new report opens
    // the new-report topic.
    bindHelp(this, cmdHelp, [this] {
        dialogHelp(m_services, m_new ? QStringLiteral("Creating a new report.htm")
                                     : QStringLiteral("Report properties.htm"));
    });
    // Cancel goes through the reject override, which clears m_changed.
    connect(cmdCancel, &QPushButton::clicked, this, &frmReportProperties::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdConnection, &QPushButton::clicked, this, [this] { cmdConnection_Click(); });
    // Selects "<Default>" and runs paperSelected. No report is set yet, so the size is looked up
    // without a printer catalogue.
    FillPaperSizes();
    // Until Init refills it, the printer box offers only "<Default>".
    txtPreferredPrinter->addItem(DefaultEntry);
    txtPreferredPrinter->setEditText(DefaultEntry);
}

// Builds the first tab. The page is created without a parent and becomes owned by the tab widget
// when the constructor adds it.
QWidget* frmReportProperties::makePropertiesPage()
{
    QWidget* page = panel(nullptr, "fraProperties");
    txtConnection = lineEdit(page, "txtConnection");
    cmdConnection = button(QStringLiteral("\u00b7\u00b7\u00b7"), page, "cmdConnection");
    // One and a half times the button's height, e.g. a height of 24 gives a width of 36 pixels.
    cmdConnection->setFixedWidth(cmdConnection->sizeHint().height() * 3 / 2);
    txtConnectionTimeout = lineEdit(page, "txtConnectionTimeout", 5);
    txtCommandTimeout = lineEdit(page, "txtCommandTimeout", 5);
    dialognumbers::markNumberBox(txtConnectionTimeout, QStringLiteral("ConnectionTimeout"));
    dialognumbers::markNumberBox(txtCommandTimeout, QStringLiteral("CommandTimeout"));
    cbTargetDevice = dropDownList(page, "cbTargetDevice",
                                  {QStringLiteral("Printer & Screen"),
                                   QStringLiteral("Printer Only"), QStringLiteral("Screen Only")});
    txtPreferredPrinter = editableList(page, "txtPreferredPrinter");
    spnCopies = new VorSpin(page);
    spnCopies->setObjectName(QStringLiteral("spnCopies"));
    // Ten copies at most, matching the clamp Init applies to the report's count.
    spnCopies->setMax(10);
    spnCopies->setFixedWidth(18);
    lblCopies = label(QString(), page);
    lblCopies->setObjectName(QStringLiteral("lblCopies"));
    // Reserves the width of "Single ", so switching between "Single" and a number does not move
    // the Collate box.
    lblCopies->setMinimumWidth(
        lblCopies->fontMetrics().horizontalAdvance(QStringLiteral("Single ")));
    chkCollate = checkBox(QStringLiteral("Co&llate"), page, "chkCollate");

    QGroupBox* pageBox = frame(QStringLiteral("Page Properties"), page);
    cbPaperSize = dropDownList(pageBox, "cbPaperSize", {});
    cbOrientation =
        dropDownList(pageBox, "cbOrientation",
                     {DefaultEntry, QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    txtUserMarginLeft = lineEdit(pageBox, "txtUserMarginLeft");
    txtUserMarginTop = lineEdit(pageBox, "txtUserMarginTop");
    txtPageWidth = lineEdit(pageBox, "txtPageWidth");
    txtPageHeight = lineEdit(pageBox, "txtPageHeight");
    dialognumbers::markNumberBox(txtUserMarginLeft, QStringLiteral("UserMarginLeft"));
    dialognumbers::markNumberBox(txtUserMarginTop, QStringLiteral("UserMarginTop"));
    dialognumbers::markNumberBox(txtPageWidth, QStringLiteral("Page width"));
    dialognumbers::markNumberBox(txtPageHeight, QStringLiteral("Page height"));
    chkUsePrinterMargins = checkBox(QString(), pageBox, "chkUsePrinterMargins");

    auto* sizes = new QGridLayout;
    // Each caption goes in row 0 and its box in row 1 of the same column, columns 0 to 3.
    const std::pair<const char*, QLineEdit*> sizeBoxes[] = {{"Left", txtUserMarginLeft},
                                                            {"Top", txtUserMarginTop},
                                                            {"Width", txtPageWidth},
                                                            {"Height", txtPageHeight}};
    int column = 0;
    for (const auto& [caption, box] : sizeBoxes) {
        QLabel* l = label(QString::fromLatin1(caption), pageBox);
        l->setAlignment(Qt::AlignCenter);
        sizes->addWidget(l, 0, column);
        box->setMaximumWidth(70);
        sizes->addWidget(box, 1, column++);
    }
    auto* pageForm = new QFormLayout(pageBox);
    pageForm->addRow(QStringLiteral("Paper Size :"), cbPaperSize);
    pageForm->addRow(QStringLiteral("Orientation :"), cbOrientation);
    pageForm->addRow(QStringLiteral("User Size :"), sizes);
    pageForm->addRow(QStringLiteral("Use Printer Margins :"), chkUsePrinterMargins);

    auto* connectionRow = new QHBoxLayout;
    connectionRow->addWidget(txtConnection, 1);
    connectionRow->addWidget(cmdConnection);
    auto* timeouts = new QHBoxLayout;
    txtConnectionTimeout->setMaximumWidth(70);
    txtCommandTimeout->setMaximumWidth(70);
    timeouts->addWidget(txtConnectionTimeout);
    timeouts->addSpacing(12);
    timeouts->addWidget(label(QStringLiteral("Command Timeout :"), page));
    timeouts->addWidget(txtCommandTimeout);
    timeouts->addStretch();
    auto* copies = new QHBoxLayout;
    copies->addWidget(spnCopies);
    copies->addWidget(lblCopies);
    copies->addSpacing(12);
    copies->addWidget(chkCollate);
    copies->addStretch();
    auto* form = new QFormLayout(page);
    form->addRow(buddyLabel(QStringLiteral("&Connection :"), txtConnection, page), connectionRow);
    form->addRow(QStringLiteral("Connection Timeout :"), timeouts);
    form->addRow(QStringLiteral("Target Device :"), cbTargetDevice);
    form->addRow(QStringLiteral("Preferred Printer :"), txtPreferredPrinter);
    form->addRow(QStringLiteral("Number of Copies :"), copies);
    form->addRow(pageBox);

    // Picking a paper recomputes the page size, and changing the copy count updates its label and
    // the Collate box.
    connect(cbPaperSize, &QComboBox::currentIndexChanged, this, [this] { paperSelected(); });
    connect(spnCopies, &VorSpin::Change, this, [this] { copiesChanged(); });
    return page;
}

// Builds the paper list: the two special entries at indexes 0 and 1, then the sorted named papers.
// The item data holds each code.
void frmReportProperties::FillPaperSizes()
{
    cbPaperSize->clear();
    cbPaperSize->addItem(DefaultEntry, DefaultPaper);
    cbPaperSize->addItem(QStringLiteral("<User Defined>"), UserPaper);
    for (const auto& [code, name] : offeredPaperSizes())
        cbPaperSize->addItem(name, code);
    cbPaperSize->setCurrentIndex(0);
    paperSelected();
}

// Returns -1 when no entry is current; every caller then leaves the paper and page size as they
// are.
qint32 frmReportProperties::selectedPaper() const
{
    return cbPaperSize->currentIndex() < 0 ? -1 : cbPaperSize->currentData().toInt();
}

// For "<User Defined>", enables the width and height boxes and leaves their text for the user. For
// any other paper it disables them and shows the size GetPaperSize leaves in `width` and `height`.
// The boxes' current whole numbers, or 0 when they do not read, are handed in as the starting
// values.
void frmReportProperties::paperSelected()
{
    const qint32 code = selectedPaper();
    if (code < 0)
        return;
    const bool user = code == UserPaper;
    txtPageWidth->setEnabled(user);
    txtPageHeight->setEnabled(user);
    if (user)
        return;
    qint32 width = dialognumbers::readWhole(txtPageWidth->text()).value_or(0);
    qint32 height = dialognumbers::readWhole(txtPageHeight->text()).value_or(0);
    // Once Init has set a report, the report's printer catalogue is passed to the size lookup.
    if (m_report)
        GetPaperSize(code, width, height, m_report->printerCatalogue());
    else
        GetPaperSize(code, width, height);
    txtPageWidth->setText(QString::number(width));
    txtPageHeight->setText(QString::number(height));
}

// One copy shows "Single" and disables Collate; three shows "3" and enables it.
void frmReportProperties::copiesChanged()
{
    const int copies = spnCopies->Value();
    lblCopies->setText(copies == 1 ? QStringLiteral("Single") : QString::number(copies));
    chkCollate->setEnabled(copies >= 2);
}

// Keeps the plain string aside and shows only its masked form. The cursor goes to the start so the
// beginning of a long string is visible.
void frmReportProperties::setConnection(const QString& connection)
{
    m_connection = connection;
    txtConnection->setText(masked(connection));
    txtConnection->setCursorPosition(0);
}

QString frmReportProperties::connectionString() const
{
    return unmasked(txtConnection->text(), m_connection);
}

// `report` must not be null; it is read at once. Its name decides whether it is edited as existing
// or filled with stored defaults as new.
void frmReportProperties::Init(Vorbook* report)
{
    m_changed = false;
    m_report = report;
    txtName->setText(report->Name);
    // Caps the spin box at ten copies again each time Init runs.
    spnCopies->setMax(10);
    txtPreferredPrinter->clear();
    txtPreferredPrinter->addItem(DefaultEntry);
    for (const auto& printer : report->printerCatalogue().printers())
        txtPreferredPrinter->addItem(printer.deviceName);
    int copies = 1;
    m_new = report->Name.isEmpty();
    if (!m_new) {
        setWindowTitle(QStringLiteral("Report Properties"));
        // For an existing report, the trimmed printer name and bounded time-outs are written into
        // the report itself, whether or not the dialog is later accepted.
        report->PreferredPrinter = vb::trimBlanks(report->PreferredPrinter);
        txtPreferredPrinter->setCurrentIndex(0);
        txtPreferredPrinter->setEditText(
            report->PreferredPrinter.isEmpty() ? DefaultEntry : report->PreferredPrinter);
        report->iConnectionTimeout = ado::boundedTimeout(report->iConnectionTimeout);
        report->iCommandTimeout = ado::boundedTimeout(report->iCommandTimeout);
        txtConnectionTimeout->setText(QString::number(report->iConnectionTimeout));
        txtCommandTimeout->setText(QString::number(report->iCommandTimeout));
        // A stored orientation outside 0 to 2 leaves nothing selected, so SetProperties keeps the
        // report's value. The target device below works the same way.
        cbOrientation->setCurrentIndex(
            report->Orientation >= 0 && report->Orientation <= 2 ? report->Orientation : -1);
        ComboSelectByItemData(cbPaperSize, report->PaperSize);
        txtPageWidth->setText(QString::number(report->PageWidth()));
        txtPageHeight->setText(QString::number(report->PageHeight()));
        txtUserMarginLeft->setText(QString::number(report->UserMarginLeft));
        txtUserMarginTop->setText(QString::number(report->UserMarginTop));
        setCheckValue(chkUsePrinterMargins, report->UsePrinterMargins);
        cbTargetDevice->setCurrentIndex(
            report->TargetDevice >= 0 && report->TargetDevice <= 2 ? report->TargetDevice : -1);
        txtPreScript->setScript(report->PreScript);
        txtScript->setScript(report->Script);
        txtPagePostScript->setScript(report->PagePostScript);
        txtCharMap->setText(vb::trimBlanks(report->CharacterMap));
        setCheckValue(chkCollate, report->CollateCopies);
        // The spin box shows 1 to 10; a count beyond that shows as the nearest.
        copies = std::clamp<int>(report->NumberOfCopies, 1, 10);
    } else {
        cmdUpdate->setText(QStringLiteral("OK"));
        setWindowTitle(QStringLiteral("New Report Properties"));
        txtPreferredPrinter->setCurrentIndex(0);
        txtConnectionTimeout->setText(QString::number(ado::DefaultTimeout));
        txtCommandTimeout->setText(QString::number(ado::DefaultTimeout));
        cbTargetDevice->setCurrentIndex(0);
        cbOrientation->setCurrentIndex(0);
        // The stored paper code falls back to the catalogue's default code; a stored value that
        // does not read as a whole number gives 1.
        const qint32 paper =
            dialognumbers::readWhole(
                setting("PaperSize", QString::number(DefaultPaperCode(report->printerCatalogue()))))
                .value_or(1);
        ComboSelectByItemData(cbPaperSize, paper);
        // Only a user-defined paper takes its width and height from settings, with 216 and 279 as
        // the fallbacks.
        if (paper == UserPaper) {
            txtPageWidth->setText(
                dialognumbers::display(dialognumbers::fromSetting(setting("PageWidth", {}), 216)));
            txtPageHeight->setText(
                dialognumbers::display(dialognumbers::fromSetting(setting("PageHeight", {}), 279)));
        }
        txtUserMarginLeft->setText(
            dialognumbers::display(dialognumbers::fromSetting(setting("UserMarginLeft", {}), 0)));
        txtUserMarginTop->setText(
            dialognumbers::display(dialognumbers::fromSetting(setting("UserMarginTop", {}), 0)));
        setCheckValue(chkUsePrinterMargins,
                      qint32(dialognumbers::fromSetting(setting("UsePrinterMargins", {}), 1)));
    }
    spnCopies->setValue(copies);
    copiesChanged();
    // A report with no connection of its own takes the stored one, unprotected with the same
    // m_memo that cmdUpdate_Click protects it with.
    QString connection = report->ConnectionString();
    if (connection.isEmpty())
        connection = unprotectConnectionString(setting("Connection", {}), m_memo);
    setConnection(connection);
    // Every Init opens on the first tab, with the character map hidden.
    tabFrames->setCurrentIndex(0);
    fraCharMap->hide();
}

// Always returns false. Shows the message, switching first to the Properties tab when the box is
// on it, and puts focus on the offending box.
bool frmReportProperties::check(QLineEdit* box, const QString& message, bool firstTab)
{
    if (firstTab)
        tabFrames->setCurrentIndex(0);
    dialogMessage(m_services, this, message, 48, windowTitle());
    box->setFocus();
    return false;
}

// Checks run in a fixed order: name, then the six number boxes in list order, then the connection.
// The first failure shows its message and stops. Settings are stored only after every check passes
// and become the defaults Init gives the next new report.
void frmReportProperties::cmdUpdate_Click()
{
    // The name box sits above the tabs, so a name problem does not switch tabs.
    const QString nameProblem = ValidateName(trimBox(txtName));
    if (!nameProblem.isEmpty()) {
        check(txtName, nameProblem, false);
        return;
    }
    const std::pair<QLineEdit*, const char*> numbers[] = {
        {txtConnectionTimeout, "ConnectionTimeout should be numeric!"},
        {txtCommandTimeout, "CommandTimeout should be numeric!"},
        {txtPageHeight, "Page height should be numeric!"},
        {txtPageWidth, "Page width should be numeric!"},
        {txtUserMarginLeft, "UserMarginLeft should be numeric!"},
        {txtUserMarginTop, "UserMarginTop should be numeric!"}};
    for (const auto& [box, message] : numbers) {
        // Whole numbers of 32 bits at most: what the report keeps.
        if (!dialognumbers::readWhole(trimBox(box))) {
            check(box, dialognumbers::refusal(QString::fromLatin1(message)), true);
            return;
        }
    }
    if (trimBox(txtConnection).isEmpty()) {
        check(txtConnection, QStringLiteral("Enter the connection string!"), true);
        return;
    }
    // The connection is stored unmasked but protected with m_memo, the same value Init uses to
    // read it back.
    saveSetting("Connection", protectConnectionString(connectionString(), m_memo));
    // The paper code is stored only when an entry is selected; the page values are stored in
    // canonical form either way.
    if (selectedPaper() >= 0)
        saveSetting("PaperSize", QString::number(selectedPaper()));
    saveSetting("PageWidth", dialognumbers::canonical(txtPageWidth->text()));
    saveSetting("PageHeight", dialognumbers::canonical(txtPageHeight->text()));
    saveSetting("UserMarginLeft", dialognumbers::canonical(txtUserMarginLeft->text()));
    saveSetting("UserMarginTop", dialognumbers::canonical(txtUserMarginTop->text()));
    saveSetting("UsePrinterMargins", QString::number(checkValue(chkUsePrinterMargins)));
    // Setting m_changed is what makes showReportProperties write the boxes into the report.
    m_changed = true;
    accept();
}

// Cancel, Escape and closing the window all reach this override, so none of them counts as a
// change.
void frmReportProperties::reject()
{
    m_changed = false;
    QDialog::reject();
}

// Does nothing before Init sets a report or when no builder is supplied. The builder receives the
// unmasked string, and an empty result leaves the connection as it was.
void frmReportProperties::cmdConnection_Click()
{
    if (!m_services.connectionBuilder || !m_report)
        return;
    const QString built = m_services.connectionBuilder(this, *m_report, connectionString());
    if (!built.isEmpty())
        setConnection(built);
}

// Writes the boxes into the report set by Init; without a report it does nothing. A number box
// that does not read as a whole number keeps the report's current value, or the default time-out
// for the two time-outs.
void frmReportProperties::SetProperties()
{
    Vorbook* r = m_report;
    if (!r)
        return;
    const auto whole = [](QLineEdit* box, qint32 keep) {
        return dialognumbers::readWhole(box->text()).value_or(keep);
    };
    r->Name = txtName->text();
    const QString printer = txtPreferredPrinter->currentText();
    r->PreferredPrinter = printer == DefaultEntry ? QString() : printer;
    // The time-outs first: setting the connection string reconnects with them.
    r->iConnectionTimeout = ado::boundedTimeout(whole(txtConnectionTimeout, ado::DefaultTimeout));
    r->iCommandTimeout = ado::boundedTimeout(whole(txtCommandTimeout, ado::DefaultTimeout));
    // A string that does not open is kept all the same, and the rest is still written:
    // the report is left without a connection, which its next use reports.
    try {
        r->setConnectionString(connectionString());
    } catch (const vb::Error&) {
    }
    // Orientation, paper and target device are written only when their lists have a selection.
    if (cbOrientation->currentIndex() >= 0)
        r->Orientation = cbOrientation->currentIndex();
    if (selectedPaper() >= 0)
        r->PaperSize = qint16(selectedPaper());
    r->setPageWidth(whole(txtPageWidth, r->PageWidth()));
    r->setPageHeight(whole(txtPageHeight, r->PageHeight()));
    r->UserMarginLeft = whole(txtUserMarginLeft, r->UserMarginLeft);
    r->UserMarginTop = whole(txtUserMarginTop, r->UserMarginTop);
    r->UsePrinterMargins = checkValue(chkUsePrinterMargins);
    if (cbTargetDevice->currentIndex() >= 0)
        r->TargetDevice = cbTargetDevice->currentIndex();
    r->PreScript = txtPreScript->script();
    r->Script = txtScript->script();
    r->PagePostScript = txtPagePostScript->script();
    r->CharacterMap = vb::trimBlanks(txtCharMap->text());
    r->NumberOfCopies = qint16(spnCopies->Value());
    // A single copy always stores collate as 0, whatever the disabled box shows.
    r->CollateCopies = r->NumberOfCopies != 1 ? checkValue(chkCollate) : 0;
}

// Returns true only when Update was accepted and the report was written. Cancelling leaves the
// report untouched, apart from the normalising Init does on an existing report.
bool showReportProperties(Vorbook* report, QWidget* parent, DialogServices services)
{
    frmReportProperties dialog(std::move(services), parent);
    dialog.Init(report);
    dialog.exec();
    if (!dialog.Changed())
        return false;
    dialog.SetProperties();
    return true;
}
