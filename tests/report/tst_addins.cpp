// Add-ins: the machine-wide list, creation only of listed classes from the plugin
// folder, and the calls a report makes with every error swallowed but GetScript's.
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorShape.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "tests/support/DataSupport.h"
#include "tests/support/ReportFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads the "OBJECT" value of the add-in at a 1-based position (1 is the first one added) and asks
// that object for its "Log" text.
QString logOf(const Vorbook& report, int position)
{
    const vb::Variant obj =
        report.Addins()->item(position)->Item(QStringLiteral("OBJECT"))->Value();
    return vb::toText(
        obj.object().require().invoke(QStringLiteral("Log"), vb::CallType::PropertyGet, {}));
}

// Builds extension properties holding only "ID", the one item PrePrintInitialization reads.
std::shared_ptr<PropertyCache> props(const QString& id)
{
    auto p = std::make_shared<PropertyCache>();
    p->Add(QStringLiteral("ID"), id);
    return p;
}

} // namespace

class TestAddins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void installedList();
    void listedVersusUnlisted();
    void reportFileNamesAddins();
    void calculateValueChain();
    void getScriptErrorsRise();
    void announcementBeforePrinting();
    void connectAfterNewConnection();
    void failureLoggedWithoutPassword_data();
    void failureLoggedWithoutPassword();
    void clearedReportKeepsNames();

private:
    // Adds A, then B, so A sits at position 1 and B at 2. A failing QCOMPARE here returns only
    // from this helper, not from the calling test.
    void addBoth(Vorbook& report)
    {
        report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
        report.AddAddin(QStringLiteral("Vorlane.TestAddin2"));
        QCOMPARE(report.Addins()->count(), 2);
    }

    QTemporaryDir m_dir;
};

void TestAddins::initTestCase()
{
    // The temporary directory holds the environment, the registry and the plugin copy for the
    // whole run.
    testsupport::setUpEnvironment(m_dir);
    const QString machine = m_dir.filePath(QStringLiteral("machine"));
    QVERIFY(QDir().mkpath(machine + QStringLiteral("/addins")));
    QFile ini(machine + QStringLiteral("/registry.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // TestAddin2 has an empty description, and NotInstalled is listed although no plugin creates
    // it.
    ini.write("[SOFTWARE/Vorlane/Addins]\n"
              "Vorlane.TestAddin=Test add-in\n"
              "Vorlane.TestAddin2=\n"
              "Vorlane.NotInstalled=Listed but no plugin makes it\n");
    ini.close();
    // The plugin goes into the machine root's addins folder, the only folder add-ins are created
    // from.
    QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_ADDIN),
                        machine + QStringLiteral("/addins/libvor_test_addin.so")));
    settings::setRoots(m_dir.filePath(QStringLiteral("user")), machine);
}

void TestAddins::cleanupTestCase()
{
    // Empty roots undo setRoots for whatever runs after this test case.
    settings::setRoots(QString(), QString());
}

void TestAddins::installedList()
{
    const auto list = GetAddins();
    QCOMPARE(list.count(), 3);
    QStringList rows;
    for (const auto& e : list)
        rows << vb::toText(e->Item(QStringLiteral("CLASSNAME"))->Value()) + u'=' +
                    vb::toText(e->Item(QStringLiteral("DESCRIPTION"))->Value());
    // The rows come back sorted by class name, not in file order, and TestAddin2's empty
    // description is replaced by its class name.
    QCOMPARE(rows,
             (QStringList{QStringLiteral("Vorlane.NotInstalled=Listed but no plugin makes it"),
                          QStringLiteral("Vorlane.TestAddin=Test add-in"),
                          QStringLiteral("Vorlane.TestAddin2=Vorlane.TestAddin2")}));
    // An entry too long for the list's buffers ends the list.
    QFile ini(settings::machineRoot() + QStringLiteral("/registry.ini"));
    QVERIFY(ini.open(QIODevice::Append));
    // The appended lines stay in registry.ini for the later tests; the three earlier entries are
    // still listed, so they are unaffected.
    ini.write("Vorlane.TestAddin3=" + QByteArray(1000, 'x') + "\nVorlane.TestAddin4=late\n");
    ini.close();
    QCOMPARE(GetAddins().count(), 3);
    // Without the list there is nothing, and no error.
    const QString machine = settings::machineRoot();
    // The "none" folder is never created, so there is no registry at all. The old machine root is
    // restored afterwards.
    settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                       m_dir.filePath(QStringLiteral("none")));
    QCOMPARE(GetAddins().count(), 0);
    QVERIFY(!CreateAddin(QStringLiteral("Vorlane.TestAddin")));
    settings::setRoots(m_dir.filePath(QStringLiteral("user")), machine);
}

void TestAddins::listedVersusUnlisted()
{
    QVERIFY(CreateAddin(QStringLiteral("Vorlane.TestAddin")));
    // Class names match regardless of case.
    QVERIFY(CreateAddin(QStringLiteral("VORLANE.testaddin2")));
    // The plugin makes this class, but the machine-wide list does not name it.
    QVERIFY(!CreateAddin(QStringLiteral("Vorlane.Unlisted")));
    QVERIFY(!CreateAddin(QStringLiteral("Vorlane.NotInstalled")));
    QVERIFY(!CreateAddin(QString()));
}

void TestAddins::reportFileNamesAddins()
{
    Vorbook report;
    // The connection string is set before loading, and the add-in's log shows it was passed to
    // Connect.
    report.sConnectionString = QStringLiteral("DSN=nowhere");
    QVERIFY(report.LoadNew(testsupport::wrapReport(
        QStringLiteral("<ConnectionString>DSN=nowhere</ConnectionString>\r\n<ADDINS>\r\n"
                       "<ADDIN>\r\n<NAME>Vorlane.TestAddin</NAME>\r\n</ADDIN>\r\n"
                       "<ADDIN>\r\n<NAME>Vorlane.Unlisted</NAME>\r\n</ADDIN>\r\n"
                       "<ADDIN>\r\n<NAME>/tmp/evil.so</NAME>\r\n</ADDIN>\r\n"
                       "<ADDIN>\r\n<NAME>VORLANE.TESTADDIN</NAME>\r\n</ADDIN>\r\n</ADDINS>\r\n"))));
    QVERIFY(report.Addins());
    // Of the four names only the first is kept: Unlisted and the file path are not created, and
    // the upper-case TestAddin is not added a second time.
    QCOMPARE(report.Addins()->count(), 1);
    QCOMPARE(logOf(report, 1), QStringLiteral("Connect(DSN=nowhere);"));
    const QString saved = report.SaveNew();
    QVERIFY(saved.contains(QStringLiteral("<NAME>Vorlane.TestAddin</NAME>")));
    QVERIFY(!saved.contains(QStringLiteral("Unlisted")));
    QVERIFY(!saved.contains(QStringLiteral("evil")));
}

void TestAddins::calculateValueChain()
{
    Vorbook report;
    addBoth(report);
    const auto p = props(QStringLiteral("f"));
    QString value = QStringLiteral("v");
    // Each add-in receives the previous one's result: "v" becomes "v+A" in A, then "v+A+B" in B.
    RaiseAddinCalculateValue(report, p, value);
    QCOMPARE(value, QStringLiteral("v+A+B"));
    // The second fails: the first one's result stays.
    value = QStringLiteral("boom");
    RaiseAddinCalculateValue(report, p, value);
    // A turns "boom" into "boom+A", then B throws on that text, and its error is swallowed.
    QCOMPARE(value, QStringLiteral("boom+A"));
    // A Null answer cannot be taken as text: that add-in leaves the value alone.
    value = QStringLiteral("null");
    RaiseAddinCalculateValue(report, p, value);
    // A answers Null, so "null" is left unchanged and only B appends: "null+B".
    QCOMPARE(value, QStringLiteral("null+B"));
    // Without extension properties nothing is asked.
    value = QStringLiteral("v");
    RaiseAddinCalculateValue(report, nullptr, value);
    QCOMPARE(value, QStringLiteral("v"));
}

void TestAddins::getScriptErrorsRise()
{
    Vorbook report;
    // With no add-ins the script is empty.
    QCOMPARE(AddinsGetScript(report, QStringLiteral("x")), QString());
    addBoth(report);
    // Scripts are joined in add-in order.
    QCOMPARE(AddinsGetScript(report, QStringLiteral("inc")),
             QStringLiteral("' A inc\r\n' B inc\r\n"));
    try {
        AddinsGetScript(report, QStringLiteral("fail"));
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 1001);
        // A's error is the one raised, so its description carries tag A.
        QCOMPARE(e.description(), QStringLiteral("no script A"));
    }
}

void TestAddins::announcementBeforePrinting()
{
    Vorbook report;
    QVERIFY(report.LoadNew(testsupport::wrapReport(QStringLiteral(
        "<GROUP>\r\n<Name>Outer</Name>\r\n"
        "<HEADER>\r\n<OBJECTS>\r\n<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n<Name>H</Name>\r\n"
        "</OBJECT>\r\n<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n<Name>Plain</Name>\r\n"
        "</OBJECT>\r\n</OBJECTS>\r\n</HEADER>\r\n"
        "<FOOTER>\r\n<OBJECTS>\r\n<OBJECT>\r\n<ObjectType>1</ObjectType>\r\n<Name>S</Name>\r\n"
        "</OBJECT>\r\n<OBJECT>\r\n<ObjectType>2</ObjectType>\r\n<Name>R</Name>\r\n"
        "</OBJECT>\r\n</OBJECTS>\r\n</FOOTER>\r\n"
        "<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<OBJECTS>\r\n<OBJECT>\r\n"
        "<ObjectType>0</ObjectType>\r\n<Name>B</Name>\r\n</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n"
        "</GROUP>\r\n</GROUP>\r\n"))));
    // Outer's header holds fields H and Plain, its footer a shape S and an RTF object R, and the
    // MAIN sub-group's body a field B. ObjectType 0, 1 and 2 show up in the log as FIELD, SHAPE
    // and RTF.
    VorGroup* outer = report.FirstGroup();
    QVERIFY(outer && outer->SubGroup());
    // Only item 1 of the header gets properties, so Plain is never announced.
    outer->Header()->VorObjs().Item(1)->VorObj().ExtentedProperties = props(QStringLiteral("h"));
    outer->Footer()->VorObjs().Item(1)->VorObj().ExtentedProperties = props(QStringLiteral("s"));
    outer->Footer()->VorObjs().Item(2)->VorObj().ExtentedProperties = props(QStringLiteral("r"));
    outer->SubGroup()->Body()->VorObjs().Item(1)->VorObj().ExtentedProperties =
        props(QStringLiteral("b"));
    // Because this runs before any add-in is added, the expected logs begin with the Connect()
    // that AddAddin makes.
    InitAddins(*outer); // nothing to announce to yet
    addBoth(report);
    InitAddins(*outer);
    // Header, footer, then the sub-group's body; the shape's error is swallowed.
    const QString expected =
        QStringLiteral("Connect();Pre(FIELD,h);Pre(SHAPE,s);Pre(RTF,r);Pre(FIELD,b);");
    // A throws on the shape, yet both logs still go on to R and B, and both add-ins receive the
    // same announcements.
    QCOMPARE(logOf(report, 1), expected);
    QCOMPARE(logOf(report, 2), expected);
}

void TestAddins::connectAfterNewConnection()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("a.sqlite"));
    // The database is built from sets.sql so that a SQLite connection string can be set.
    QVERIFY(testsupport::buildSqlite(testsupport::dataDir() + QStringLiteral("sets.sql"), db));
    Vorbook report;
    addBoth(report);
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + db;
    // A new connection string makes every add-in Connect again. The first, empty Connect() comes
    // from addBoth.
    report.setConnectionString(cs);
    QCOMPARE(logOf(report, 1), QStringLiteral("Connect();Connect(") + cs + QStringLiteral(");"));
    QCOMPARE(logOf(report, 2), QStringLiteral("Connect();Connect(") + cs + QStringLiteral(");"));
}

void TestAddins::failureLoggedWithoutPassword_data()
{
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("masked");
    // Only the text around the password is checked. In the second row the password sits inside the
    // quoted Extended Properties and must be masked as well.
    QTest::newRow("password") << QStringLiteral("DSN=nowhere;UID=me;PWD=s3cret")
                              << QStringLiteral("UID=me;PWD=********");
    QTest::newRow("the driver's own password")
        << QStringLiteral("Provider=MSDASQL;Extended Properties=\"DSN=x;PWD=s3cret\"")
        << QStringLiteral("DSN=x;PWD=********");
}

void TestAddins::failureLoggedWithoutPassword()
{
    QFETCH(QString, connection);
    QFETCH(QString, masked);
    // The list is static because the handler is a lambda with no captures, the only kind that
    // converts to QtMessageHandler. It is cleared for each data row.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& at, const QString& text) {
            // Only warnings in the "vorlane.model" category are collected.
            if (type == QtWarningMsg && qstrcmp(at.category, "vorlane.model") == 0)
                logged << text;
        });
    Vorbook report;
    report.sConnectionString = connection;
    report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    // The previous handler is restored straight after AddAddin, so only messages from setting up
    // the report and adding the add-in are caught.
    qInstallMessageHandler(previous);
    // The failed Connect keeps the add-in and says why, with the password masked.
    QCOMPARE(report.Addins()->count(), 1);
    // Exactly one warning is expected for the single failed Connect.
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged[0].contains(QStringLiteral("Error 1004 (TestAddin.Connect)")),
             qPrintable(logged[0]));
    QVERIFY2(logged[0].contains(masked), qPrintable(logged[0]));
    QVERIFY2(!logged[0].contains(QStringLiteral("s3cret")), qPrintable(logged[0]));
}

void TestAddins::clearedReportKeepsNames()
{
    Vorbook report;
    addBoth(report);
    // ClearReport keeps both entries but leaves their objects as Nothing.
    report.ClearReport();
    QCOMPARE(report.Addins()->count(), 2);
    QVERIFY(report.Addins()->item(1)->Item(QStringLiteral("OBJECT"))->Value().object().isNothing());
    // Adding a name already in the list does not add a third entry. The calls below expect that it
    // does not restore the object either, so nothing is asked and nothing comes back.
    report.AddAddin(QStringLiteral("Vorlane.TestAddin"));
    QCOMPARE(report.Addins()->count(), 2);
    QString value = QStringLiteral("v");
    RaiseAddinCalculateValue(report, props(QStringLiteral("x")), value);
    QCOMPARE(value, QStringLiteral("v"));
    QCOMPARE(AddinsGetScript(report, QStringLiteral("inc")), QString());
}

QTEST_GUILESS_MAIN(TestAddins)
#include "tst_addins.moc"
