/*
 * Checks the settings store. Values are saved per application, section and key in a user folder,
 * read back with a default when a key is absent, and deleted by key or by whole section; machine
 * values are read separately from a registry.ini file in a machine folder. init points both roots
 * at fresh temporary folders before each test, so every test starts empty, and cleanup resets the
 * roots to empty strings afterwards.
 */
#include "platform/settings/Settings.h"

#include <QtTest>

class TestSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    // With empty roots, settings picks its own folders again; machineValuesMissing shows this as
    // userRoot no longer naming the temporary folder.
    void cleanup() { settings::setRoots(QString(), QString()); }

    void userValues();
    void deleteSettings();
    void scopesAreApart();
    void machineValues();
    void machineValuesMissing();

private:
    std::unique_ptr<QTemporaryDir> m_user;
    std::unique_ptr<QTemporaryDir> m_machine;
};

void TestSettings::init()
{
    // Replacing the pointers destroys the previous test's folders, and with them the files in
    // them.
    m_user = std::make_unique<QTemporaryDir>();
    m_machine = std::make_unique<QTemporaryDir>();
    QVERIFY(m_user->isValid() && m_machine->isValid());
    settings::setRoots(m_user->path(), m_machine->path());
}

void TestSettings::userValues()
{
    using namespace settings;
    // Before any save, GetSetting returns the default it is given.
    QCOMPARE(GetSetting("VorlaneDesigner", "AppSettings", "WinWidth", "10333"),
             QStringLiteral("10333"));
    SaveSetting("VorlaneDesigner", "AppSettings", "WinWidth", "12000");
    SaveSetting("VorlaneDesigner", "AppSettings", "Recent0", "/home/u/a, b.vor");
    SaveSetting("VorlaneDesigner", "VorOptions", "Df0W", "30");
    QCOMPARE(GetSetting("VorlaneDesigner", "AppSettings", "WinWidth", "10333"),
             QStringLiteral("12000"));
    // Commas, blanks and non-ASCII text come back unchanged.
    QCOMPARE(GetSetting("VorlaneDesigner", "AppSettings", "Recent0"),
             QStringLiteral("/home/u/a, b.vor"));
    SaveSetting("VorlaneDesigner", "AppSettings", "Recent1", QString::fromUtf8("Çizelge İş.vor"));
    QCOMPARE(GetSetting("VorlaneDesigner", "AppSettings", "Recent1"),
             QString::fromUtf8("Çizelge İş.vor"));
    // Only the keys of the named section are listed; WinWidth and Recent0, which are in
    // AppSettings, are not.
    const QList<NameValue> all = GetAllSettings("VorlaneDesigner", "VorOptions");
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first(), NameValue("Df0W", "30"));
    // The values live in the user folder, one file per application.
    QVERIFY(QFile::exists(m_user->filePath("VorlaneDesigner.ini")));
}

void TestSettings::deleteSettings()
{
    using namespace settings;
    SaveSetting("App", "S", "a", "1");
    SaveSetting("App", "S", "b", "2");
    SaveSetting("App", "T", "c", "3");
    DeleteSetting("App", "S", "a");
    QCOMPARE(GetSetting("App", "S", "a", "gone"), QStringLiteral("gone"));
    QCOMPARE(GetSetting("App", "S", "b"), QStringLiteral("2"));
    DeleteSetting("App", "S");
    QVERIFY(GetAllSettings("App", "S").isEmpty());
    QCOMPARE(GetSetting("App", "T", "c"), QStringLiteral("3"));
}

void TestSettings::scopesAreApart()
{
    using namespace settings;
    SaveSetting("SOFTWARE", "Vorlane", "Addins", "user");
    // A user value saved under names that look like a machine path does not appear among the
    // machine values, and no registry.ini is created.
    QVERIFY(settings::machineValues("SOFTWARE\\Vorlane\\Addins").isEmpty());
    QVERIFY(!QFile::exists(m_machine->filePath("registry.ini")));
}

void TestSettings::machineValues()
{
    QFile f(m_machine->filePath("registry.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Section names use / where machineValues takes \. A quoted value loses its quotes, and an
    // unquoted value keeps its comma.
    f.write("[SOFTWARE/Vorlane/Addins]\n"
            "Acme.Totals=Running totals\n"
            "Zed.Stamp=\"Stamp, sign and date\"\n"
            "Bare.Comma=one, two\n"
            "\n"
            "[SOFTWARE/Other]\n"
            "X=1\n");
    f.close();
    const QList<settings::NameValue> values = settings::machineValues("SOFTWARE\\Vorlane\\Addins");
    QCOMPARE(values.size(), 3);
    QVERIFY(values.contains(settings::NameValue("Acme.Totals", "Running totals")));
    QVERIFY(values.contains(settings::NameValue("Zed.Stamp", "Stamp, sign and date")));
    QVERIFY(values.contains(settings::NameValue("Bare.Comma", "one, two")));
    // Key lookup ignores case, so acme.totals finds Acme.Totals.
    QCOMPARE(settings::machineValue("SOFTWARE\\Vorlane\\Addins", "acme.totals"),
             QStringLiteral("Running totals"));
    QCOMPARE(settings::machineValue("SOFTWARE\\Vorlane\\Addins", "None", "def"),
             QStringLiteral("def"));
    QCOMPARE(settings::machineValue("SOFTWARE\\Other", "X"), QStringLiteral("1"));
}

void TestSettings::machineValuesMissing()
{
    // With no registry.ini in the machine folder, the list is simply empty rather than an error.
    QVERIFY(settings::machineValues("SOFTWARE\\Vorlane\\Addins").isEmpty());
    QCOMPARE(settings::machineRoot(), m_machine->path());
    settings::setRoots(QString(), QString());
    QVERIFY(settings::userRoot() != m_user->path());
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
