// The report properties dialog on the offscreen platform: a new report's defaults from
// the settings and back, the checks of Update, the masked connection and the order in
// which SetProperties writes.
#include "DialogTestSupport.h"
#include "dialogs/frmGroupProperties.h"
#include "dialogs/frmReportProperties.h"
#include "dialogs/frmScriptEditor.h"
#include "dialogs/frmSectionProperties.h"
#include "platform/ado/Connection.h"
#include "platform/gdi/Printers.h"
#include "platform/protect/Protect.h"
#include "platform/settings/Settings.h"
#include "report/ReportFile.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/NameCases.h"
#include "widgets/DialogNumbers.h"
#include "widgets/ScriptEditor.h"
#include "widgets/VorSpin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// App and Section name the settings location the dialog reads and writes; tests read it back
// through stored and store, and init deletes the whole section before every case.
const QString App = QStringLiteral("VorlaneDesigner");
const QString Section = QStringLiteral("AppSettings");

QString stored(const char* key)
{
    return settings::GetSetting(App, Section, QString::fromLatin1(key), QStringLiteral("<none>"));
}

// newReportFromSettings uses store to seed single keys before a new report is opened, so Init
// finds them.
void store(const char* key, const QString& value)
{
    settings::SaveSetting(App, Section, QString::fromLatin1(key), value);
}

} // namespace

// Each slot builds its own Vorbook and dialog; rec.messages and rec.helpTopics are where the
// recorded services leave the message boxes and help topics, so tests compare strings instead of
// showing windows.
class TestFrmReportProperties : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void newReportWithoutSettings();
    void newReportPaper_data();
    void newReportPaper();
    void newReportFromSettings_data();
    void newReportFromSettings();
    void updateWritesSettings_data();
    void updateWritesSettings();
    void checks_data();
    void checks();
    void nameRule_data();
    void nameRule();
    void existingReportIsNormalisedByInit();
    void setPropertiesWritesEverything();
    void timeoutsReachTheNewConnection();
    void collate_data();
    void collate();
    void paperSelection();
    void connectionIsMasked();
    void connectionSettingIsProtected();
    void connectionButton();
    void helpTopics();
    void scriptWindow_data();
    void scriptWindow();
    void scriptBoxesKnowTheirObjects();
    void scriptBoxesCaptionTheirWindow();
    void layoutFits();
    void bundledReportsAreAccepted_data();
    void bundledReportsAreAccepted();

private:
    // Holds the empty database file timeoutsReachTheNewConnection creates; as a member it lasts
    // for the run and is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

// init runs before every test function and every data row: deleting the section makes each new
// report start from the dialog's own defaults unless a test stores values, and vb's locale is
// reset to English.
void TestFrmReportProperties::init()
{
    settings::DeleteSetting(App, Section);
    vb::setLocale(vb::Locale::english());
}

namespace {

// One printer, the default, whose settings name a paper.
class OfficePrinters : public gdi::PrinterCatalogue
{
public:
    // The paper is kept by value and handed out as the default printer's paper, so one instance
    // per row decides the size a new report picks up.
    explicit OfficePrinters(QPageSize paper) : m_paper(std::move(paper)) {}
    QList<gdi::PrinterInfo> printers() const override
    {
        // A single entry named Office, the same name defaultPrinterName returns, so the
        // catalogue's default printer resolves to it.
        return {{QStringLiteral("Office"), QStringLiteral("cups"), false}};
    }
    QString defaultPrinterName() const override { return QStringLiteral("Office"); }
    std::optional<QPageSize> defaultPaper(const gdi::PrinterInfo&) const override
    {
        return m_paper;
    }
    // openPrinter always reports NotFound, so nothing in these tests can print through this
    // catalogue.
    std::unique_ptr<gdi::PrinterSurface> openPrinter(const gdi::PrinterInfo& p) const override
    {
        return gdi::PrinterSurface::unavailable(p, gdi::PrinterSurface::Failure::NotFound);
    }

private:
    QPageSize m_paper;
};

} // namespace

// A new report starts on the default printer's paper, or where no printer names one
// (the engine's PDF-file printer takes the desktop's), on the paper of the desktop's
// country: A4 but in the United States.
void TestFrmReportProperties::newReportPaper_data()
{
    // width is compared as the box's text, in whole millimetres: Letter's 8 1/2 in. is 215.9 mm
    // and shows as 216.
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("officePrinter");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("width");
    QTest::newRow("en_US") << "en_US" << false << "Letter, 8 1/2 x 11 in."
                           << "216";
    QTest::newRow("tr_TR") << "tr_TR" << false << "A4, 210 x 297 mm"
                           << "210";
    QTest::newRow("de_DE") << "de_DE" << false << "A4, 210 x 297 mm"
                           << "210";
    // With the office printer present, the printer's Legal wins over the Turkish desktop's A4;
    // Legal is also 8 1/2 in. wide, hence 216 again.
    QTest::newRow("tr_TR, a printer with Legal") << "tr_TR" << true << "Legal, 8 1/2 x 14 in."
                                                 << "216";
}

void TestFrmReportProperties::newReportPaper()
{
    QFETCH(QString, desktop);
    QFETCH(bool, officePrinter);
    // QLocale::setDefault changes the default for the whole process, so the scope guard restores
    // the C locale when the function returns, including the early return of a failed QTEST.
    QLocale::setDefault(QLocale(desktop));
    const auto back = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    Vorbook report;
    // Without a catalogue set here, the rows with officePrinter false expect the paper to follow
    // the desktop's country alone.
    if (officePrinter)
        report.setPrinterCatalogue(std::make_shared<OfficePrinters>(QPageSize(QPageSize::Legal)));
    RecordedServices rec;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    QTEST(dlg.cbPaperSize->currentText(), "paper");
    QTEST(dlg.txtPageWidth->text(), "width");
}

void TestFrmReportProperties::newReportWithoutSettings()
{
    // Pinning the United States makes the expected paper Letter, 216 x 279 mm (11 in. is 279.4
    // mm), since init removed any stored PaperSize.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto back = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
    Vorbook report;
    RecordedServices rec;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    // An unnamed report is treated as new: title "New Report Properties" and an OK button, whereas
    // a named one shows "Report Properties" and "&Update" in existingReportIsNormalisedByInit.
    QCOMPARE(dlg.windowTitle(), QStringLiteral("New Report Properties"));
    QCOMPARE(dlg.cmdUpdate->text(), QStringLiteral("OK"));
    QCOMPARE(dlg.txtConnectionTimeout->text(), QStringLiteral("30"));
    QCOMPARE(dlg.txtCommandTimeout->text(), QStringLiteral("30"));
    QCOMPARE(dlg.cbTargetDevice->currentText(), QStringLiteral("Printer & Screen"));
    QCOMPARE(dlg.cbOrientation->currentText(), QStringLiteral("<Default>"));
    QCOMPARE(dlg.txtPreferredPrinter->currentText(), QStringLiteral("<Default>"));
    // A new report's copy count reads "Single", and collate stays disabled until the copies reach
    // two, as collate also checks.
    QCOMPARE(dlg.lblCopies->text(), QStringLiteral("Single"));
    QVERIFY(!dlg.chkCollate->isEnabled());
    QCOMPARE(dlg.cbPaperSize->currentText(), QStringLiteral("Letter, 8 1/2 x 11 in."));
    // Width and height are locked while a paper from the table is selected; "<User Defined>"
    // unlocks them.
    QVERIFY(!dlg.txtPageWidth->isEnabled());
    QCOMPARE(dlg.txtPageWidth->text(), QStringLiteral("216"));
    QCOMPARE(dlg.txtPageHeight->text(), QStringLiteral("279"));
    QCOMPARE(dlg.txtUserMarginLeft->text(), QStringLiteral("0"));
    QCOMPARE(dlg.txtUserMarginTop->text(), QStringLiteral("0"));
    QVERIFY(dlg.chkUsePrinterMargins->isChecked());
    QCOMPARE(dlg.txtConnection->text(), QString());
    QCOMPARE(dlg.tabFrames->currentIndex(), 0);
    QVERIFY(!dlg.fraCharMap->isVisible());
}

// Every row runs in English and in Turkish, because Turkish writes decimals with a comma and the
// dialog shows stored numbers in the locale of the moment.
void TestFrmReportProperties::newReportFromSettings_data()
{
    QTest::addColumn<bool>("turkish");
    // newReportFromSettings splits each entry at its first '=' into key and value.
    QTest::addColumn<QStringList>("settings"); // key=value
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("sizeEnabled");
    QTest::addColumn<bool>("printerMargins");
    for (const bool turkish : {false, true}) {
        const char* lang = turkish ? "tr" : "en";
        // PaperSize 256 is the "<User Defined>" entry (its item data in paperSelection), so the
        // stored width and height are shown and left editable.
        QTest::addRow("user size (%s)", lang)
            << turkish << QStringList{"PaperSize=256", "PageWidth=200", "PageHeight=300"}
            << "<User Defined>"
            << "200"
            << "300"
            << "0" << true << true;
        // Stored numbers use a dot and the boxes show them localised, so 210.6 appears as 210,6 in
        // Turkish; UsePrinterMargins=0 unchecks the printer margins.
        QTest::addRow("user size with a fraction (%s)", lang)
            << turkish
            << QStringList{"PaperSize=256", "PageWidth=210.6", "PageHeight=297",
                           "UserMarginLeft=12.5", "UsePrinterMargins=0"}
            << "<User Defined>" << (turkish ? "210,6" : "210.6") << "297"
            << (turkish ? "12,5" : "12.5") << true << false;
        // With a table paper (11 gives A5 here) the stored 200 x 300 is ignored for A5's 148 x
        // 210, and the size boxes stay locked.
        QTest::addRow("a paper of the table ignores the stored size (%s)", lang)
            << turkish << QStringList{"PaperSize=11", "PageWidth=200", "PageHeight=300"}
            << "A5, 148 x 210 mm"
            << "148"
            << "210"
            << "0" << false << true;
    }
}

void TestFrmReportProperties::newReportFromSettings()
{
    QFETCH(bool, turkish);
    QFETCH(QStringList, settings);
    QFETCH(QString, paper);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, left);
    QFETCH(bool, sizeEnabled);
    QFETCH(bool, printerMargins);
    // The row's locale is in force before the settings are read by Init, so the boxes are
    // formatted for it.
    const LocaleScope scope(turkish);
    for (const QString& kv : settings)
        store(kv.section(u'=', 0, 0).toLatin1().constData(), kv.section(u'=', 1));
    Vorbook report;
    // A temporary RecordedServices is enough because no row here expects a message.
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    QCOMPARE(dlg.cbPaperSize->currentText(), paper);
    QCOMPARE(dlg.txtPageWidth->text(), width);
    QCOMPARE(dlg.txtPageHeight->text(), height);
    QCOMPARE(dlg.txtUserMarginLeft->text(), left);
    QCOMPARE(dlg.txtPageWidth->isEnabled(), sizeEnabled);
    QCOMPARE(dlg.chkUsePrinterMargins->isChecked(), printerMargins);
}

// pageWidth is the integer the report keeps after SetProperties, so the rows pin the rounding:
// 210.6 gives 211, while halves go to the even neighbour, 212.5 to 212 and 213.5 to 214.
void TestFrmReportProperties::updateWritesSettings_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("storedWidth");
    QTest::addColumn<int>("pageWidth");
    // Blanks around the number are accepted and trimmed from the box by Update; storedWidth is
    // written with a dot in both locales.
    QTest::newRow("en: 210.6 with blanks") << false << "  210.6 "
                                           << "210.6" << 211;
    QTest::newRow("tr: 210,6") << true << "210,6"
                               << "210.6" << 211;
    QTest::newRow("en: 212.5 halves to even") << false << "212.5"
                                              << "212.5" << 212;
    QTest::newRow("tr: 213,5 halves to even") << true << "213,5"
                                              << "213.5" << 214;
}

void TestFrmReportProperties::updateWritesSettings()
{
    QFETCH(bool, turkish);
    QFETCH(QString, width);
    QFETCH(QString, storedWidth);
    QFETCH(int, pageWidth);
    const LocaleScope scope(turkish);
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    // PaperSize 256 selects "<User Defined>" so the typed size is used rather than a table size;
    // the name makes the dialog treat the report as an existing one.
    report.PaperSize = 256;
    RecordedServices rec;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    dlg.txtPageWidth->setText(width);
    dlg.txtPageHeight->setText(QStringLiteral("300"));
    dlg.txtUserMarginLeft->setText(QStringLiteral("7"));
    dlg.txtUserMarginTop->setText(QStringLiteral("8"));
    dlg.chkUsePrinterMargins->setChecked(false);
    // A connection is typed because Update refuses a blank one, as the "connection all blanks" row
    // of checks shows.
    dlg.txtConnection->setText(QStringLiteral("Provider=SQLite;Data Source=nowhere.db"));
    // Update checks every box and, when all pass, writes the values to the settings and sets
    // Changed.
    dlg.cmdUpdate->click();
    QCOMPARE(rec.messages, QStringList());
    QVERIFY(dlg.Changed());
    QCOMPARE(dlg.txtPageWidth->text(), width.trimmed());
    QCOMPARE(stored("PaperSize"), QStringLiteral("256"));
    QCOMPARE(stored("PageWidth"), storedWidth);
    QCOMPARE(stored("PageHeight"), QStringLiteral("300"));
    QCOMPARE(stored("UserMarginLeft"), QStringLiteral("7"));
    QCOMPARE(stored("UserMarginTop"), QStringLiteral("8"));
    QCOMPARE(stored("UsePrinterMargins"), QStringLiteral("0"));
    QCOMPARE(stored("Connection"), QStringLiteral("Provider=SQLite;Data Source=nowhere.db"));
    // The settings are asserted before this call and the report's fields only after it, keeping
    // the two writes apart.
    dlg.SetProperties();
    QCOMPARE(report.PageWidth(), pageWidth);
    QCOMPARE(report.UserMarginLeft, 7);
    QCOMPARE(report.UsePrinterMargins, 0);

    // The next new report starts from them, in the locale of the moment.
    Vorbook next;
    frmReportProperties again(rec.services());
    // A second dialog on a fresh report reads the stored values back; comparing through
    // dialognumbers::canonical lets the dot form storedWidth be the expected value in both
    // locales.
    again.Init(&next);
    QCOMPARE(again.cbPaperSize->currentText(), QStringLiteral("<User Defined>"));
    QCOMPARE(dialognumbers::canonical(again.txtPageWidth->text()), storedWidth);
}

// Each row puts one bad value into one box and names the message Update must give; the numeric
// rows cover letters, an empty box, a unit suffix, the other locale's decimal mark and a value
// beyond 32 bits.
void TestFrmReportProperties::checks_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    for (const bool turkish : {false, true}) {
        const char* lang = turkish ? "tr" : "en";
        QTest::addRow("blank name (%s)", lang) << turkish << "txtName"
                                               << "  "
                                               << "Name cannot be blank";
        QTest::addRow("name with a digit first (%s)", lang)
            << turkish << "txtName"
            << "1abc"
            << "Name must begin with a letter or underscore";
        QTest::addRow("name with a blank (%s)", lang) << turkish << "txtName"
                                                      << "my report"
                                                      << "Name contains illegal character ( )";
        QTest::addRow("connection time-out abc (%s)", lang)
            << turkish << "txtConnectionTimeout"
            << "abc"
            << "ConnectionTimeout should be numeric!";
        QTest::addRow("command time-out empty (%s)", lang) << turkish << "txtCommandTimeout"
                                                           << ""
                                                           << "CommandTimeout should be numeric!";
        QTest::addRow("height x (%s)", lang) << turkish << "txtPageHeight"
                                             << "x"
                                             << "Page height should be numeric!";
        // English refuses "1,20" and Turkish "1.20", so a number is read only with the current
        // locale's decimal mark.
        QTest::addRow("width with the other convention's decimals (%s)", lang)
            << turkish << "txtPageWidth" << (turkish ? "1.20" : "1,20")
            << "Page width should be numeric!";
        QTest::addRow("left 5mm (%s)", lang) << turkish << "txtUserMarginLeft"
                                             << "5mm"
                                             << "UserMarginLeft should be numeric!";
        // 99999999999 exceeds the largest signed 32-bit value, 2147483647, and must be refused.
        QTest::addRow("top beyond 32 bits (%s)", lang) << turkish << "txtUserMarginTop"
                                                       << "99999999999"
                                                       << "UserMarginTop should be numeric!";
        // A connection made only of blanks counts as empty.
        QTest::addRow("connection all blanks (%s)", lang) << turkish << "txtConnection"
                                                          << "   "
                                                          << "Enter the connection string!";
    }
}

void TestFrmReportProperties::checks()
{
    QFETCH(bool, turkish);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const LocaleScope scope(turkish);
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.PaperSize = 256;
    // The report starts with a name, the user-defined paper and a connection, so only the row's
    // edit can make Update object.
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=a.db");
    RecordedServices rec;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    // The dialog is shown and made active so focus can really move to the refused box; tab 2 is
    // selected first to see whether Update changes tabs.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.tabFrames->setCurrentIndex(2);
    auto* edit = dlg.findChild<QLineEdit*>(box);
    QVERIFY(edit);
    edit->setText(text);
    dlg.cmdUpdate->click();
    // The message is recorded as "48|Report Properties|" followed by the text passed through
    // shownMessage.
    QCOMPARE(rec.messages,
             QStringList{QStringLiteral("48|Report Properties|") + shownMessage(message)});
    QVERIFY(!dlg.Changed());
    // A refused Update writes nothing to the settings, so Connection is still absent.
    QCOMPARE(stored("Connection"), QStringLiteral("<none>"));
    // The box keeps the refused text, trimmed, so trimming happens before the check and stays
    // after a refusal.
    QCOMPARE(edit->text(), text.trimmed());
    // Focus lands on the refused box so the user can correct it; either way of reading focus is
    // accepted.
    QVERIFY(edit->hasFocus() || QApplication::focusWidget() == edit);
    // A name error leaves tab 2 in front, while every other refused box brings tab 0 forward.
    QCOMPARE(dlg.tabFrames->currentIndex(), box == QStringLiteral("txtName") ? 2 : 0);
}

// Update names the report by the one rule of names: a name it refuses is refused saying
// why, nothing changed; one it takes is the report's after SetProperties.
void TestFrmReportProperties::nameRule_data()
{
    // namecases::addRows supplies the typed and why columns; an empty why marks a name that must
    // be accepted.
    namecases::addRows();
}

void TestFrmReportProperties::nameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=a.db");
    RecordedServices rec;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    dlg.txtName->setText(typed);
    dlg.cmdUpdate->click();
    if (!why.isEmpty()) {
        // The refusal text here is why as given, with no shownMessage applied, unlike checks.
        QCOMPARE(rec.messages, QStringList{QStringLiteral("48|Report Properties|") + why});
        QVERIFY(!dlg.Changed());
        // A refused name leaves report.Name as it was.
        QCOMPARE(report.Name, QStringLiteral("Sales"));
        return;
    }
    QCOMPARE(rec.messages, QStringList());
    QVERIFY(dlg.Changed());
    dlg.SetProperties();
    // An accepted name reaches the report exactly as typed, only through SetProperties.
    QCOMPARE(report.Name, typed);
}

// Init corrects a loaded report in place: blanks around the preferred printer and character map
// are trimmed, and timeouts of zero or below become 30.
void TestFrmReportProperties::existingReportIsNormalisedByInit()
{
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.PreferredPrinter = QStringLiteral("  HP LaserJet  ");
    report.iConnectionTimeout = 0;
    report.iCommandTimeout = -5;
    report.CharacterMap = QStringLiteral("  a=b  ");
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Report Properties"));
    QCOMPARE(dlg.cmdUpdate->text(), QStringLiteral("&Update"));
    QCOMPARE(dlg.txtPreferredPrinter->currentText(), QStringLiteral("HP LaserJet"));
    QCOMPARE(dlg.txtCharMap->toPlainText(), QStringLiteral("a=b"));
    // Cancel leaves Changed false, yet the corrected values are already in the report because Init
    // wrote them.
    dlg.cmdCancel->click();
    QVERIFY(!dlg.Changed());
    // Kept even though the dialog was cancelled.
    QCOMPARE(report.PreferredPrinter, QStringLiteral("HP LaserJet"));
    QCOMPARE(report.iConnectionTimeout, 30);
    QCOMPARE(report.iCommandTimeout, 30);
}

// Every box is changed before a single Update, so one SetProperties shows each field reaching the
// report.
void TestFrmReportProperties::setPropertiesWritesEverything()
{
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=a.db");
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    dlg.txtName->setText(QStringLiteral("Renamed"));
    dlg.txtPreferredPrinter->setEditText(QStringLiteral("Laser"));
    // A connection timeout of 0 passes the numeric check but comes back as 30, while the command
    // timeout's 45 is kept.
    dlg.txtConnectionTimeout->setText(QStringLiteral("0"));
    dlg.txtCommandTimeout->setText(QStringLiteral("45"));
    dlg.cbOrientation->setCurrentIndex(2);
    dlg.cbTargetDevice->setCurrentIndex(1);
    dlg.txtPreScript->setScript(QStringLiteral("a = 1"));
    dlg.txtScript->setScript(QStringLiteral("b = 2"));
    dlg.txtPagePostScript->setScript(QStringLiteral("c = 3"));
    // Choosing A4 from the table sets PaperSize to 9 and the page to 210 x 297.
    dlg.cbPaperSize->setCurrentIndex(dlg.cbPaperSize->findText(QStringLiteral("A4, 210 x 297 mm")));
    dlg.cmdUpdate->click();
    QVERIFY(dlg.Changed());
    dlg.SetProperties();
    QCOMPARE(report.Name, QStringLiteral("Renamed"));
    QCOMPARE(report.PreferredPrinter, QStringLiteral("Laser"));
    QCOMPARE(report.iConnectionTimeout, 30);
    QCOMPARE(report.iCommandTimeout, 45);
    QCOMPARE(report.Orientation, 2);
    QCOMPARE(report.TargetDevice, 1);
    QCOMPARE(report.PaperSize, qint16(9));
    QCOMPARE(report.PageWidth(), 210);
    QCOMPARE(report.PageHeight(), 297);
    QCOMPARE(report.PreScript, QStringLiteral("a = 1"));
    QCOMPARE(report.Script, QStringLiteral("b = 2"));
    QCOMPARE(report.PagePostScript, QStringLiteral("c = 3"));
    // "<Default>" stores no preferred printer.
    dlg.Init(&report);
    dlg.txtPreferredPrinter->setCurrentIndex(0);
    dlg.cmdUpdate->click();
    dlg.SetProperties();
    QCOMPARE(report.PreferredPrinter, QString());
}

// SetProperties must hand the timeouts to the connection the report opens afterwards, not only to
// its fields.
void TestFrmReportProperties::timeoutsReachTheNewConnection()
{
    const QString db = m_dir.filePath(QStringLiteral("t.db"));
    {
        // An empty file is created so the Data Source names an existing file; the inner block
        // closes it before the connection is made.
        QFile f(db);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    dlg.txtConnectionTimeout->setText(QStringLiteral("45"));
    dlg.txtCommandTimeout->setText(QStringLiteral("50"));
    dlg.txtConnection->setText(QStringLiteral("Provider=SQLite;Data Source=") + db);
    dlg.cmdUpdate->click();
    dlg.SetProperties();
    // The connection is fetched after SetProperties, so it should carry the 45 and 50 typed above.
    ado::Connection* connection = report.dbData(false);
    QVERIFY(connection);
    QCOMPARE(connection->connectionTimeout(), 45);
    QCOMPARE(connection->commandTimeout(), 50);
}

// collate is the CollateCopies value expected after saving: one copy stores 0 even though the box
// stays checked, three copies store 1.
void TestFrmReportProperties::collate_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("collate");
    QTest::newRow("one copy") << 1 << 0;
    QTest::newRow("three copies") << 3 << 1;
}

void TestFrmReportProperties::collate()
{
    QFETCH(int, copies);
    QFETCH(int, collate);
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=a.db");
    // Starting from two collated copies shows the box enabled and checked and the copies label
    // reading "2".
    report.NumberOfCopies = 2;
    report.CollateCopies = 1;
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    QVERIFY(dlg.chkCollate->isEnabled() && dlg.chkCollate->isChecked());
    QCOMPARE(dlg.lblCopies->text(), QStringLiteral("2"));
    dlg.spnCopies->setValue(copies);
    // Changing the spin box enables collate from two copies up and disables it below, keeping its
    // checked state either way.
    QCOMPARE(dlg.chkCollate->isEnabled(), copies >= 2);
    QVERIFY(dlg.chkCollate->isChecked());
    dlg.cmdUpdate->click();
    dlg.SetProperties();
    QCOMPARE(int(report.NumberOfCopies), copies);
    QCOMPARE(report.CollateCopies, collate);
}

// Switching from A4 to "<User Defined>" keeps A4's 210 x 297 as the editable starting point;
// picking A5 afterwards overwrites and locks the boxes.
void TestFrmReportProperties::paperSelection()
{
    Vorbook report;
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    const auto pick = [&](const char* name) {
        dlg.cbPaperSize->setCurrentIndex(dlg.cbPaperSize->findText(QString::fromLatin1(name)));
    };
    pick("A4, 210 x 297 mm");
    pick("<User Defined>");
    QVERIFY(dlg.txtPageWidth->isEnabled());
    QCOMPARE(dlg.txtPageWidth->text(), QStringLiteral("210"));
    QCOMPARE(dlg.txtPageHeight->text(), QStringLiteral("297"));
    pick("A5, 148 x 210 mm");
    QVERIFY(!dlg.txtPageWidth->isEnabled());
    QCOMPARE(dlg.txtPageWidth->text(), QStringLiteral("148"));
    QCOMPARE(dlg.txtPageHeight->text(), QStringLiteral("210"));
    // The list: the two special entries, then the names by character codes.
    QCOMPARE(dlg.cbPaperSize->count(), 40);
    QCOMPARE(dlg.cbPaperSize->itemText(2), QStringLiteral("10 x 14 in."));
    QCOMPARE(dlg.cbPaperSize->itemText(10), QStringLiteral("Envelope #10, 4 1/8 x 9 1/2 in."));
    QCOMPARE(dlg.cbPaperSize->itemText(14), QStringLiteral("Envelope #9, 3 7/8 x 8 7/8 in."));
    QCOMPARE(dlg.cbPaperSize->itemText(39),
             QStringLiteral("U.S. Standard Fanfold, 14 7/8 x 11 in."));
    // The user-defined entry carries 256, the value stored as PaperSize.
    QCOMPARE(dlg.cbPaperSize->itemData(1).toInt(), 256);
}

// The box shows the password as asterisks while connectionString gives back the real string.
void TestFrmReportProperties::connectionIsMasked()
{
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    const QString real = QStringLiteral("Provider=SQLite;Data Source=a.db;Password=s3cret");
    report.sConnectionString = real;
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    QVERIFY(!dlg.txtConnection->text().contains(QStringLiteral("s3cret")));
    QCOMPARE(dlg.txtConnection->text(),
             QStringLiteral("Provider=SQLite;Data Source=a.db;Password=********"));
    QCOMPARE(dlg.connectionString(), real);
    // An edit elsewhere in the string keeps the password the mask stands for.
    dlg.txtConnection->setText(
        QStringLiteral("Provider=SQLite;Data Source=b.db;Password=********"));
    QCOMPARE(dlg.connectionString(),
             QStringLiteral("Provider=SQLite;Data Source=b.db;Password=s3cret"));
    // A password typed in place of the mask is the new one.
    dlg.txtConnection->setText(QStringLiteral("Provider=SQLite;Data Source=b.db;Password=new"));
    QCOMPARE(dlg.connectionString(),
             QStringLiteral("Provider=SQLite;Data Source=b.db;Password=new"));
}

// Update stores the connection in protected form: the password does not appear in plain text and
// the stored value carries protect::marker.
void TestFrmReportProperties::connectionSettingIsProtected()
{
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    const QString real = QStringLiteral("Provider=SQLite;Data Source=a.db;Password=s3cret");
    report.sConnectionString = real;
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    dlg.cmdUpdate->click();
    const QString kept = stored("Connection");
    QVERIFY2(!kept.contains(QStringLiteral("s3cret")), qPrintable(kept));
    QVERIFY(kept.contains(protect::marker()));
    // A new report is offered the stored connection, still masked in its box.
    Vorbook fresh;
    frmReportProperties next(RecordedServices().services());
    next.Init(&fresh);
    // The next new report gets the stored connection back in full through connectionString while
    // its box is masked again.
    QCOMPARE(next.connectionString(), real);
    QVERIFY(!next.txtConnection->text().contains(QStringLiteral("s3cret")));
}

void TestFrmReportProperties::connectionButton()
{
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=a.db;Password=pw");
    RecordedServices rec;
    // A copy of the services with connectionBuilder replaced, so the test sees what the button
    // passes and decides what it returns.
    DialogServices services = rec.services();
    QString given;
    QString answer;
    const Vorbook* of = nullptr;
    // of and given capture the call; answer starts empty, so the first click tests the empty
    // answer.
    services.connectionBuilder = [&](QWidget*, const Vorbook& r, const QString& connection) {
        of = &r;
        given = connection;
        return answer;
    };
    frmReportProperties dlg(services);
    dlg.Init(&report);
    dlg.cmdConnection->click();
    // The connection dialog gets the real string, and the report it belongs to (whose
    // folder its Test looks in); an empty answer changes nothing.
    QCOMPARE(of, &report);
    QCOMPARE(given, QStringLiteral("Provider=SQLite;Data Source=a.db;Password=pw"));
    QCOMPARE(dlg.connectionString(), given);
    answer = QStringLiteral("Provider=MSDAORA.1;Password=tiger;User ID=scott;Data Source=ORCL");
    dlg.cmdConnection->click();
    QCOMPARE(dlg.connectionString(), answer);
    // The mask replaces only the Password value wherever the key sits; User ID and the other keys
    // stay readable.
    QCOMPARE(dlg.txtConnection->text(),
             QStringLiteral("Provider=MSDAORA.1;Password=********;User ID=scott;Data Source=ORCL"));
}

// The same dialog is initialised twice, before and after the report gets a name, so Init decides
// the help topic: the new-report one first, then the properties one.
void TestFrmReportProperties::helpTopics()
{
    RecordedServices rec;
    Vorbook report;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    dlg.cmdHelp->click();
    report.Name = QStringLiteral("Sales");
    dlg.Init(&report);
    dlg.cmdHelp->click();
    QCOMPARE(rec.helpTopics, (QStringList{QStringLiteral("Creating a new report.htm"),
                                          QStringLiteral("Report properties.htm")}));
}

// endings lists the iSaveStatus each showing of the window ends with, taken in order; shows counts
// the showings and script is the box's text afterwards.
void TestFrmReportProperties::scriptWindow_data()
{
    QTest::addColumn<QList<int>>("endings");
    QTest::addColumn<int>("shows");
    QTest::addColumn<QString>("script");
    // Ending with 0 leaves the box at "x".
    QTest::newRow("closed without saving") << QList<int>{0} << 1 << "x";
    QTest::newRow("closed with Yes: copied back once") << QList<int>{1} << 1 << "x+  ";
    // Ending with 2 shows the window again: "x" becomes "x+  ", then trimmed() drops the blanks
    // before the second "+  ", giving "x++  ".
    QTest::newRow("saved, then closed with Yes") << QList<int>{2, 1} << 2 << "x++  ";
    // Saving and then closing with No keeps the first showing's "x+  " and drops the second edit.
    QTest::newRow("saved, then closed with No") << QList<int>{2, 0} << 2 << "x+  ";
}

void TestFrmReportProperties::scriptWindow()
{
    QFETCH(QList<int>, endings);
    QFETCH(int, shows);
    QFETCH(QString, script);
    RecordedServices rec;
    DialogServices services = rec.services();
    // The program's script window, each showing adding "+" and blanks (which the
    // script keeps) and ending as the row says.
    frmScriptEditor window;
    QStringList log;
    // The caption and text the dialog passes are logged before the window opens, so log.first()
    // shows the report's script caption and the box's "x".
    services.editScript = [&](QWidget*, const QString& caption, QString& text) {
        log << QStringLiteral("edit ") + caption + u':' + text;
        return frmScriptEditor::editScript(window, caption, text, [&](frmScriptEditor& w) {
            log << QStringLiteral("show");
            w.txtCode()->setScript(w.txtCode()->script().trimmed() + QStringLiteral("+  "));
            // takeFirst hands out the endings one per showing.
            w.iSaveStatus = endings.takeFirst();
        });
    };
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.Script = QStringLiteral("x");
    frmReportProperties dlg(services);
    dlg.Init(&report);
    // Emitting doubleClicked directly reaches editScript without simulating a mouse.
    Q_EMIT dlg.txtScript->doubleClicked();
    QCOMPARE(dlg.txtScript->script(), script);
    QCOMPARE(log.first(), QStringLiteral("edit Report ShowScript:x"));
    QCOMPARE(log.count(QStringLiteral("show")), shows);
    // The shared window's editor is left empty after the edit.
    QVERIFY(window.txtCode()->script().isEmpty());
}

void TestFrmReportProperties::scriptBoxesKnowTheirObjects()
{
    // Report scripts see the report; group scripts also their group; section scripts
    // also their section.
    const DialogServices services = RecordedServices().services();
    frmReportProperties report(services);
    frmGroupProperties group(services);
    frmSectionProperties section(services);
    const QList<QPair<ScriptEditor*, QStringList>> boxes = {
        {report.txtPreScript, {"VorT"}},
        {report.txtScript, {"VorT"}},
        {report.txtPagePostScript, {"VorT"}},
        {group.txtPreScript, {"VorT", "VorG"}},
        {group.txtScript, {"VorT", "VorG"}},
        {section.txtPreScript, {"VorT", "VorG", "VorS"}},
        {section.txtScript, {"VorT", "VorG", "VorS"}}};
    // variableNames is compared as an ordered list, so VorT must come first for every box.
    for (const auto& [box, names] : boxes)
        QCOMPARE(box->model().variableNames(), names);
}

void TestFrmReportProperties::scriptBoxesCaptionTheirWindow()
{
    // A double click in any script box opens the program's script window titled with
    // the owner's name: the report, the group as stored, or the section.
    Vorbook report;
    // A group named MAIN with a body section gives the group and section dialogs owners whose
    // names appear in the captions.
    VorGroup* group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
    group->setBody(std::make_unique<VorSection>());
    RecordedServices rec;
    DialogServices services = rec.services();
    frmScriptEditor window;
    QStringList titles;
    services.editScript = [&](QWidget*, const QString& caption, QString& text) {
        return frmScriptEditor::editScript(window, caption, text, [&](frmScriptEditor& w) {
            titles << w.windowTitle();
            w.iSaveStatus = 0;
        });
    };
    frmReportProperties reportDialog(services);
    reportDialog.Init(&report);
    frmGroupProperties groupDialog(services);
    groupDialog.Init(&report, group);
    // The group is renamed in its box without Update, and the captions still say MAIN, the stored
    // name.
    groupDialog.txtName->setText(QStringLiteral("Renamed"));
    frmSectionProperties sectionDialog(services);
    sectionDialog.Init(&report, group->Body());
    const QList<QPair<ScriptEditor*, QString>> boxes = {
        {reportDialog.txtPreScript, "Edit - [Report PreScript]"},
        {reportDialog.txtScript, "Edit - [Report ShowScript]"},
        {reportDialog.txtPagePostScript, "Edit - [Report Page Post Script]"},
        {groupDialog.txtPreScript, "Edit - [MAIN PreScript]"},
        {groupDialog.txtScript, "Edit - [MAIN ShowScript]"},
        {sectionDialog.txtPreScript, "Edit - [MAIN Body PreScript]"},
        {sectionDialog.txtScript, "Edit - [MAIN Body ShowScript]"}};
    for (const auto& [box, title] : boxes) {
        // titles is cleared before each box so every double click must open exactly one window.
        titles.clear();
        Q_EMIT box->doubleClicked();
        QCOMPARE(titles, QStringList{title});
    }
}

// The layout check runs on the first tab and on tab 1, the pre-script tab, under separate names.
void TestFrmReportProperties::layoutFits()
{
    Vorbook report;
    report.Name = QStringLiteral("Sales");
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=a.db;Password=pw");
    frmReportProperties dlg(RecordedServices().services());
    dlg.Init(&report);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("report-properties"));
    dlg.tabFrames->setCurrentIndex(1);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("report-prescript"));
}

// The rows are every .vor file in the examples folder, found at run time, so adding an example
// adds a row.
void TestFrmReportProperties::bundledReportsAreAccepted_data()
{
    QTest::addColumn<QString>("file");
    const QDir examples(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples"));
    const QStringList files = examples.entryList({QStringLiteral("*.vor")}, QDir::Files);
    // The walk-through's report and the example the help opens with are among them.
    QVERIFY(files.contains(QStringLiteral("products.vor")));
    QVERIFY(files.contains(QStringLiteral("invoices.vor")));
    for (const QString& file : files)
        QTest::newRow(qPrintable(file)) << examples.filePath(file);
}

// A report that comes with the program can be confirmed in its own Report Properties
// as it stands: its name passes the dialog's check and the dialog writes it back.
void TestFrmReportProperties::bundledReportsAreAccepted()
{
    QFETCH(QString, file);
    Vorbook report;
    QString error;
    // The loader's error text is reported if the file cannot be read.
    QVERIFY2(LoadReportFile(report, file, &error), qPrintable(error));
    const QString name = report.Name;
    RecordedServices rec;
    frmReportProperties dlg(rec.services());
    dlg.Init(&report);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Report Properties"));
    dlg.cmdUpdate->click();
    QVERIFY2(rec.messages.isEmpty(), qPrintable(rec.messages.join(u'\n')));
    // Changed after Update and the name kept after SetProperties show the file's name passes the
    // name rule without edits.
    QVERIFY(dlg.Changed());
    dlg.SetProperties();
    QCOMPARE(report.Name, name);
}

// QTEST_MAIN creates the application the dialogs need and runs the slots; the moc include supplies
// the Q_OBJECT code for a class defined in this .cpp.
QTEST_MAIN(TestFrmReportProperties)
#include "tst_frmreportproperties.moc"
