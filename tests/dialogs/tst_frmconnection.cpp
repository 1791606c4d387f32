// The connection string dialog on the offscreen platform: reading strings into the
// three tabs, writing them back, the enabling of OK and Test, and its messages.
#include "DialogTestSupport.h"
#include "dialogs/frmConnection.h"
#include "dialogs/frmReportProperties.h"
#include "platform/ado/Provider.h"
#include "platform/settings/Settings.h"
#include "report/Vorbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

// Each test builds its own dialog. The ODBC and FreeTDS files and the settings roots are made once
// in m_dir by initTestCase, and testRefusesHiddenKeys also puts a folder per row there.
class TestFrmConnection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstState();
    void parseAndBuild_data();
    void parseAndBuild();
    void fieldsOfTabOne();
    void unknownProviderChangesNothing();
    void loadingClearsPasswords();
    void builtFromFields_data();
    void builtFromFields();
    void sqlServerEnabling_data();
    void sqlServerEnabling();
    void oracleEnabling_data();
    void oracleEnabling();
    void closeBoxCountsAsClose();
    void serverListFromDataSources();
    void serverListFromOdbcIni();
    void testButtonMessages();
    void testSaysTheDriversReasonOnce_data();
    void testSaysTheDriversReasonOnce();
    void testFindsTheFileAsTheReportDoes_data();
    void testFindsTheFileAsTheReportDoes();
    void testRefusesHiddenKeys_data();
    void testRefusesHiddenKeys();
    void layoutFits();

private:
    QTemporaryDir m_dir;
    // Counts the rows of testRefusesHiddenKeys, so each row gets a new hidden-N folder under
    // m_dir, apart from the files of earlier rows.
    int m_row = 0;
};

void TestFrmConnection::initTestCase()
{
    // The user's ODBC data sources for the default server list.
    QFile ini(m_dir.filePath(QStringLiteral("odbc.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(
        "[VorDlgSales]\nDriver=PostgreSQL Unicode\n\n[VorDlgStock]\nDriver=PostgreSQL Unicode\n");
    ini.close();
    // ODBCINI points the ODBC driver manager at this file. serverListFromOdbcIni looks for its two
    // data sources, one right after the other.
    qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
    // FreeTDS reads no settings of this machine.
    QFile freetds(m_dir.filePath(QStringLiteral("freetds.conf")));
    QVERIFY(freetds.open(QIODevice::WriteOnly));
    // Left empty, so FreeTDS runs on its own defaults.
    freetds.close();
    qputenv("FREETDSCONF", QFile::encodeName(freetds.fileName()));
    // The Oracle tab's driver is a setting of the user's.
    settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                       m_dir.filePath(QStringLiteral("machine")));
}

// A new dialog opens on the SQL Server tab in Windows mode. That keeps the tab's user and password
// fields disabled, and with no server typed in, Build and Test are off too.
void TestFrmConnection::firstState()
{
    frmConnection dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Build Connection String"));
    QCOMPARE(dlg.tabProviders->currentIndex(), 0);
    QVERIFY(dlg.opWindows->isChecked());
    QVERIFY(!dlg.txtUserName->isEnabled());
    QVERIFY(!dlg.txtPassword->isEnabled());
    QVERIFY(!dlg.chkBlankPass->isEnabled());
    QVERIFY(!dlg.chkSavePass->isEnabled());
    // Save password starts ticked on every tab, and Blank password starts unticked on both tabs
    // that have it.
    QVERIFY(dlg.chkSavePass->isChecked() && dlg.chkSavePass2->isChecked() &&
            dlg.chkSavePass3->isChecked());
    QVERIFY(!dlg.chkBlankPass->isChecked() && !dlg.chkBlankPass3->isChecked());
    QVERIFY(!dlg.cmdBuild->isEnabled());
    QVERIFY(!dlg.cmdTest->isEnabled());
    // All three password boxes mask their text.
    QCOMPARE(dlg.txtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(dlg.txtPassword2->echoMode(), QLineEdit::Password);
    QCOMPARE(dlg.txtPassword3->echoMode(), QLineEdit::Password);
}

// Each row gives a string to load, the tab it must select (0 SQL Server, 1 Access, 2 Oracle) and
// the string Build writes back. Build writes each tab's keys in a fixed order and writes the
// provider with its version, so sqloledb comes back as SQLOLEDB.1. The SQL Server and Oracle tabs
// write Persist Security Info last.
void TestFrmConnection::parseAndBuild_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("built");

    QTest::newRow("SQL Server, Windows, lower-case provider, no persist key")
        << "Provider=sqloledb;Data Source=(local);Initial Catalog=Sales;Integrated Security=SSPI"
        << 0
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Sales;"
           "Data Source=(local);Persist Security Info=False";
    QTest::newRow("SQL Server, other keys ignored and not written")
        << "Provider=SQLOLEDB.1;Integrated Security=sspi;Initial Catalog=Sales;"
           "Data Source=(local);Connect Timeout=15;Workstation ID=PC1"
        << 0
        << "Provider=SQLOLEDB.1;Integrated Security=SSPI;Initial Catalog=Sales;"
           "Data Source=(local);Persist Security Info=False";
    // Password with empty quotes, together with Persist True, comes back as the blank password in
    // the same quoted form.
    QTest::newRow("SQL Server, blank password kept")
        << "Provider=SQLOLEDB.1;Password=\"\";Persist Security Info=True;User ID=sa;"
           "Initial Catalog=Acc;Data Source=MYPC\\SQLEXPRESS"
        << 0
        << "Provider=SQLOLEDB.1;Password=\"\";User ID=sa;Initial Catalog=Acc;"
           "Data Source=MYPC\\SQLEXPRESS;Persist Security Info=True";
    // The input quotes the password in double quotes and doubles the quote inside. The output uses
    // single quotes, because the value holds a double quote, and the ; stays inside the value.
    QTest::newRow("SQL Server, a password with ; and a quote stays whole")
        << "Provider=SQLOLEDB.1;Password=\"se;c\"\"ret\";Persist Security Info=True;User ID=sa;"
           "Initial Catalog=Acc;Data Source=srv_01"
        << 0
        << "Provider=SQLOLEDB.1;Password='se;c\"ret';User ID=sa;Initial Catalog=Acc;"
           "Data Source=srv_01;Persist Security Info=True";
    // Persist Security Info=False drops the password from the built string, even though the input
    // had one.
    QTest::newRow("SQL Server, password not saved is not written")
        << "Provider=SQLOLEDB.1;Password=x;User ID=sa;Initial Catalog=Acc;Data Source=srv_01;"
           "Persist Security Info=False"
        << 0
        << "Provider=SQLOLEDB.1;User ID=sa;Initial Catalog=Acc;Data Source=srv_01;"
           "Persist Security Info=False";
    // With Persist True and no Password key, the saved empty password is written as Password with
    // empty quotes.
    QTest::newRow("Access, saved empty password is the blank one")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=True;Data Source=/data/old.mdb"
        << 1
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";Persist Security Info=True;"
           "Data Source=/data/old.mdb";
    // No Persist key counts as not saved: the password is dropped, Persist False is written, and
    // User ID is kept on the Access tab.
    QTest::newRow("Access, password not saved")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=pw;User ID=admin;Data Source=/db/a b.mdb" << 1
        << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;User ID=admin;"
           "Data Source=/db/a b.mdb";
    QTest::newRow("Access, saved password")
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=pw;Persist Security Info=true;"
           "Data Source=a.mdb"
        << 1
        << "Provider=Microsoft.Jet.OLEDB.4.0;Password=pw;Persist Security Info=True;Data "
           "Source=a.mdb";
    QTest::newRow("Oracle, blank password")
        << "Provider=MSDAORA.1;Password=\"\";User ID=scott;Data Source=ORCL;Persist Security "
           "Info=True"
        << 2
        << "Provider=MSDAORA.1;Password=\"\";User ID=scott;Data Source=ORCL;Persist Security "
           "Info=True";
    // MSDAORA without a version still selects the Oracle tab and is written as MSDAORA.1. With no
    // user, neither User ID nor Password is written.
    QTest::newRow("Oracle, no user")
        << "Provider=MSDAORA;Data Source=ORCL" << 2
        << "Provider=MSDAORA.1;Data Source=ORCL;Persist Security Info=False";
    // The later Data Source=ORCL replaces A, and the order of the built string follows the tab,
    // not the input.
    QTest::newRow("a key given twice keeps its last value")
        << "Provider=MSDAORA.1;Data Source=A;Data Source=ORCL;User ID=scott" << 2
        << "Provider=MSDAORA.1;User ID=scott;Data Source=ORCL;Persist Security Info=False";
}

// Loading each row enables Build at once. Clicking it both sets sConnection and accepts the
// dialog.
void TestFrmConnection::parseAndBuild()
{
    QFETCH(QString, input);
    QFETCH(int, tab);
    QFETCH(QString, built);
    frmConnection dlg;
    dlg.SetConnectionString(input);
    QCOMPARE(dlg.tabProviders->currentIndex(), tab);
    QVERIFY(dlg.cmdBuild->isEnabled());
    dlg.cmdBuild->click();
    QCOMPARE(dlg.sConnection, built);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

// A User ID key selects Mixed mode, which enables the user box. Password with empty quotes ticks
// Blank and leaves the box empty.
void TestFrmConnection::fieldsOfTabOne()
{
    frmConnection dlg;
    dlg.SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=\"\";Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=Acc;Data Source=srv_01"));
    QCOMPARE(dlg.cbServer->currentText(), QStringLiteral("srv_01"));
    QCOMPARE(dlg.cbDatabase->currentText(), QStringLiteral("Acc"));
    QCOMPARE(dlg.txtUserName->text(), QStringLiteral("sa"));
    QCOMPARE(dlg.txtPassword->text(), QString());
    QVERIFY(dlg.chkBlankPass->isChecked());
    QVERIFY(dlg.chkSavePass->isChecked());
    QVERIFY(dlg.opMixed->isChecked());
    QVERIFY(dlg.txtUserName->isEnabled());
}

// SQLNCLI10 is no provider the dialog knows. The second load keeps the tab and fields from the
// first, so Build writes the same string again.
void TestFrmConnection::unknownProviderChangesNothing()
{
    frmConnection dlg;
    dlg.SetConnectionString(QStringLiteral("Provider=MSDAORA.1;User ID=scott;Data Source=ORCL"));
    dlg.cmdBuild->click();
    const QString first = dlg.sConnection;
    dlg.SetConnectionString(QStringLiteral("Provider=SQLNCLI10;Data Source=other;User ID=x"));
    QCOMPARE(dlg.tabProviders->currentIndex(), 2);
    QCOMPARE(dlg.cbServer3->currentText(), QStringLiteral("ORCL"));
    QCOMPARE(dlg.txtUsername3->text(), QStringLiteral("scott"));
    dlg.cmdBuild->click();
    QCOMPARE(dlg.sConnection, first);
}

// Every tab's password is cleared on each load, including tabs the new string does not touch.
void TestFrmConnection::loadingClearsPasswords()
{
    frmConnection dlg;
    dlg.SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=secret;Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=Acc;Data Source=srv_01"));
    QCOMPARE(dlg.txtPassword->text(), QStringLiteral("secret"));
    dlg.txtPassword2->setText(QStringLiteral("typed"));
    // A string of another provider: no password of the last use stays in any box.
    dlg.SetConnectionString(QStringLiteral("Provider=MSDAORA.1;Data Source=ORCL"));
    QCOMPARE(dlg.txtPassword->text(), QString());
    QCOMPARE(dlg.txtPassword2->text(), QString());
    QCOMPARE(dlg.txtPassword3->text(), QString());
}

// The Oracle tab's fields are set directly. Build trims the server and user but leaves the
// password as typed.
void TestFrmConnection::builtFromFields_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("built");
    QTest::newRow("blanks around are trimmed")
        << "  ORCL "
        << " scott "
        << "tiger" << false << true
        << "Provider=MSDAORA.1;Password=tiger;User ID=scott;Data Source=ORCL;"
           "Persist Security Info=True";
    QTest::newRow("empty password without blank is left out")
        << "ORCL"
        << "scott"
        << "" << false << true
        << "Provider=MSDAORA.1;User ID=scott;Data Source=ORCL;Persist Security Info=True";
    QTest::newRow("empty password with blank")
        << "ORCL"
        << "scott"
        << "" << true << true
        << "Provider=MSDAORA.1;Password=\"\";User ID=scott;Data Source=ORCL;"
           "Persist Security Info=True";
    QTest::newRow("not saved: typed password not written")
        << "ORCL"
        << "scott"
        << "tiger" << false << false
        << "Provider=MSDAORA.1;User ID=scott;Data Source=ORCL;Persist Security Info=False";
    // Blanks at the ends of the password make Build wrap it in double quotes, and the blanks are
    // kept.
    QTest::newRow("a password with blanks at its ends is quoted, not trimmed")
        << "ORCL"
        << "scott"
        << " ti ger " << false << true
        << "Provider=MSDAORA.1;Password=\" ti ger \";User ID=scott;Data Source=ORCL;"
           "Persist Security Info=True";
}

void TestFrmConnection::builtFromFields()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, blank);
    QFETCH(bool, save);
    QFETCH(QString, built);
    frmConnection dlg;
    // Selected before the fields are set, so the fields belong to the Oracle tab.
    dlg.tabProviders->setCurrentIndex(2);
    dlg.cbServer3->setEditText(server);
    dlg.txtUsername3->setText(user);
    dlg.txtPassword3->setText(password);
    dlg.chkBlankPass3->setChecked(blank);
    dlg.chkSavePass3->setChecked(save);
    // The trimmed texts are what the server and user checks see.
    dlg.cmdBuild->setEnabled(true);
    dlg.cmdBuild->click();
    QCOMPARE(dlg.sConnection, built);
    // Build also writes the trimmed texts back into the boxes.
    QCOMPARE(dlg.cbServer3->currentText(), server.trimmed());
    QCOMPARE(dlg.txtUsername3->text(), user.trimmed());
}

// The rows trace the server check. Names of letters, digits and underscores pass, as does (local)
// in any case, with or without a backslash instance. A point, an IP address, a hyphen or a leading
// digit fails. The database fails with a blank or a hyphen. The user counts only in Mixed mode,
// where it must be non-empty and have no blank.
void TestFrmConnection::sqlServerEnabling_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("database");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("(local)") << "(local)"
                             << "Sales" << true << "" << true;
    QTest::newRow("(LOCAL)\\INST") << "(LOCAL)\\INST"
                                   << "Sales" << true << "" << true;
    QTest::newRow("MYPC\\SQLEXPRESS") << "MYPC\\SQLEXPRESS"
                                      << "Sales" << true << "" << true;
    QTest::newRow("srv_01") << "srv_01"
                            << "Sales" << true << "" << true;
    QTest::newRow("a point") << "."
                             << "Sales" << true << "" << false;
    QTest::newRow("an IP address") << "10.0.0.1"
                                   << "Sales" << true << "" << false;
    QTest::newRow("a hyphen") << "my-server"
                              << "Sales" << true << "" << false;
    QTest::newRow("a leading digit") << "1srv"
                                     << "Sales" << true << "" << false;
    QTest::newRow("database with a blank") << "srv"
                                           << "My Sales" << true << "" << false;
    QTest::newRow("database with a hyphen") << "srv"
                                            << "Sales-1" << true << "" << false;
    QTest::newRow("user with a blank, Mixed") << "srv"
                                              << "Sales" << false << "a b" << false;
    QTest::newRow("user with a blank, Windows") << "srv"
                                                << "Sales" << true << "a b" << true;
    QTest::newRow("no user, Mixed") << "srv"
                                    << "Sales" << false << "" << false;
}

// Setting the texts and clicking the option sets the fields as typing would. Test follows the same
// checks as Build.
void TestFrmConnection::sqlServerEnabling()
{
    QFETCH(QString, server);
    QFETCH(QString, database);
    QFETCH(bool, windows);
    QFETCH(QString, user);
    QFETCH(bool, enabled);
    frmConnection dlg;
    dlg.cbServer->setEditText(server);
    dlg.cbDatabase->setEditText(database);
    (windows ? dlg.opWindows : dlg.opMixed)->click();
    dlg.txtUserName->setText(user);
    QCOMPARE(dlg.cmdBuild->isEnabled(), enabled);
    QCOMPARE(dlg.cmdTest->isEnabled(), enabled);
}

// On the Oracle tab a point in the server name, as in ORCL.WORLD, turns Build off. An empty user
// is allowed here, unlike SQL Server in Mixed mode.
void TestFrmConnection::oracleEnabling_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("ORCL") << "ORCL"
                          << "" << true;
    QTest::newRow("ORCL.WORLD") << "ORCL.WORLD"
                                << "" << false;
    QTest::newRow("user valid") << "ORCL"
                                << "scott" << true;
    QTest::newRow("user with a blank") << "ORCL"
                                       << "a b" << false;
}

void TestFrmConnection::oracleEnabling()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(bool, enabled);
    frmConnection dlg;
    dlg.tabProviders->setCurrentIndex(2);
    dlg.cbServer3->setEditText(server);
    dlg.txtUsername3->setText(user);
    QCOMPARE(dlg.cmdBuild->isEnabled(), enabled);
}

// Test fills sConnection. Closing the shown window then hides it and clears sConnection, so the
// caller gets no string.
void TestFrmConnection::closeBoxCountsAsClose()
{
    // The dialog's messages are collected in rec.messages instead of being shown.
    RecordedServices rec;
    frmConnection dlg(rec.services());
    dlg.SetConnectionString(QStringLiteral("Provider=MSDAORA.1;Data Source=ORCL"));
    dlg.cmdTest->click();
    QVERIFY(!dlg.sConnection.isEmpty());
    dlg.show();
    // Shown and exposed first, so close() acts on a visible window.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.sConnection, QString());
}

// Refresh replaces the server list with what the source given to setServerSource returns, and
// empties both the server text and the database.
void TestFrmConnection::serverListFromDataSources()
{
    frmConnection dlg;
    dlg.setServerSource([] {
        return QStringList{QStringLiteral("SalesDSN"), QStringLiteral("StockDSN")};
    });
    dlg.cbServer->setEditText(QStringLiteral("old"));
    dlg.cbDatabase->setEditText(QStringLiteral("Sales"));
    dlg.cmdRefresh->click();
    QCOMPARE(dlg.cbServer->count(), 2);
    QCOMPARE(dlg.cbServer->itemText(0), QStringLiteral("SalesDSN"));
    QCOMPARE(dlg.cbServer->currentText(), QString());
    QCOMPARE(dlg.cbDatabase->currentText(), QString());
    // A source that cannot say leaves the list empty, without a word.
    dlg.setServerSource([] { return QStringList(); });
    dlg.cmdRefresh->click();
    QCOMPARE(dlg.cbServer->count(), 0);
    // Picking a server empties the database box.
    dlg.setServerSource([] { return QStringList{QStringLiteral("A1"), QStringLiteral("B1")}; });
    dlg.cmdRefresh->click();
    dlg.cbDatabase->setEditText(QStringLiteral("Sales"));
    // Moving the server selection empties the database box, which was filled just before.
    dlg.cbServer->setCurrentIndex(1);
    QCOMPARE(dlg.cbServer->currentText(), QStringLiteral("B1"));
    QCOMPARE(dlg.cbDatabase->currentText(), QString());
}

// Without setServerSource the list comes from the ODBC data sources, here the odbc.ini written in
// initTestCase. Other sources of the machine may surround them, so only their place next to each
// other is checked.
void TestFrmConnection::serverListFromOdbcIni()
{
    frmConnection dlg;
    dlg.cmdRefresh->click();
    QStringList names;
    for (int i = 0; i < dlg.cbServer->count(); ++i)
        names << dlg.cbServer->itemText(i);
    const qsizetype at = names.indexOf(QStringLiteral("VorDlgSales"));
    QVERIFY2(at >= 0, qPrintable(names.join(u',')));
    QCOMPARE(names.value(at + 1), QStringLiteral("VorDlgStock"));
}

void TestFrmConnection::testButtonMessages()
{
    RecordedServices rec;
    frmConnection dlg(rec.services());
    // The Access tab with Test forced on and no file set. The message says parameters are missing,
    // and sConnection stays empty.
    dlg.tabProviders->setCurrentIndex(1);
    dlg.cmdTest->setEnabled(true);
    dlg.cmdTest->click();
    QCOMPARE(
        rec.messages,
        QStringList{QStringLiteral(
            "48|Build Connection String|One or more required connection parameters is not set !")});
    QCOMPARE(dlg.sConnection, QString());
    // A file that is not there: the test fails and says why, without closing.
    rec.messages.clear();
    // A path that does not exist. Test fails with a single message but keeps the built string in
    // sConnection, password included, and the message does not show the password.
    dlg.txtDatabase2->setText(QStringLiteral("/nonexistent/folder/none.mdb"));
    dlg.chkSavePass2->setChecked(true);
    dlg.txtPassword2->setText(QStringLiteral("hush"));
    dlg.cmdTest->click();
    QCOMPARE(rec.messages.size(), 1);
    QVERIFY2(rec.messages[0].startsWith(
                 QStringLiteral("64|Build Connection String|Test did NOT succeed\r\nError ")),
             qPrintable(rec.messages[0]));
    QVERIFY(!rec.messages[0].contains(QStringLiteral("hush")));
    QCOMPARE(dlg.sConnection, QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=hush;"
                                             "Persist Security Info=True;"
                                             "Data Source=/nonexistent/folder/none.mdb"));
}

// Each row gives a string to load and the driver's reason expected after the error number. The
// test fills in %F and %P.
void TestFrmConnection::testSaysTheDriversReasonOnce_data()
{
    // %F is a file that is no Access database, %P a port nothing listens on.
    QTest::addColumn<QString>("connection");
    QTest::addColumn<QString>("said");
    QTest::newRow("MS Access") << "Provider=Microsoft.Jet.OLEDB.4.0;Password=hush;"
                                  "Persist Security Info=True;Data Source=%F"
                               << "Microsoft.Jet.OLEDB: \"%F\" is not an Access database file.";
    // A password of one letter is not masked inside the words and the path.
    QTest::newRow("MS Access, password e") << "Provider=Microsoft.Jet.OLEDB.4.0;Password=e;"
                                              "Persist Security Info=True;Data Source=%F"
                                           << "Microsoft.Jet.OLEDB: \"%F\" is not an Access "
                                              "database file.";
    // SQL Server on (local) at a closed port. The expected text holds each of FreeTDS's two
    // messages exactly once, joined by a blank.
    QTest::newRow("SQL Server")
        << "Provider=SQLOLEDB.1;Password=hush;User ID=sa;Initial Catalog=Acc;"
           "Data Source=(local),%P;Persist Security Info=True"
        << "[FreeTDS][SQL Server]Unable to connect to data source "
           "[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not "
           "exist";
}

void TestFrmConnection::testSaysTheDriversReasonOnce()
{
    QFETCH(QString, connection);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.mdb"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not really an mdb");
    f.close();
    // The server closes at the end of the block. The port was free a moment ago, and nothing
    // listens on it when Test runs.
    quint16 port = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::Any));
        port = server.serverPort();
    }
    // Fills the same placeholders into both the connection string and the expected text, so they
    // name the same file and port.
    for (QString* text : {&connection, &said}) {
        text->replace(QStringLiteral("%F"), file);
        text->replace(QStringLiteral("%P"), QString::number(port));
    }
    RecordedServices rec;
    frmConnection dlg(rec.services());
    dlg.SetConnectionString(connection);
    // Loading the string alone enables Test for every row.
    QVERIFY(dlg.cmdTest->isEnabled());
    // Test with a file that is no Access database, or a closed port, fails with a single message.
    dlg.cmdTest->click();
    QCOMPARE(rec.messages,
             QStringList{u"64|Build Connection String|Test did NOT succeed\r\nError -2147467259: " +
                         said});
    // The password hush never appears in the message. The row with the password e expects the
    // driver's words unchanged.
    QVERIFY(!rec.messages.constFirst().contains(QStringLiteral("hush")));
    // Test leaves sConnection equal to the loaded string.
    QCOMPARE(dlg.sConnection, connection);
}

void TestFrmConnection::testFindsTheFileAsTheReportDoes_data()
{
    // A folder stands where the database file is looked for: Test then names the path
    // it took, whatever database drivers the machine has. %R is the report's folder.
    QTest::addColumn<bool>("inReportFolder");
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<QString>("said");
    QTest::newRow("in the report's folder")
        << true << false << "Microsoft.Jet.OLEDB: \"%R/old.mdb\" is not a database file.";
    QTest::newRow("in both, the report's first")
        << true << true << "Microsoft.Jet.OLEDB: \"%R/old.mdb\" is not a database file.";
    QTest::newRow("in the working folder")
        << false << true << "Microsoft.Jet.OLEDB: \"old.mdb\" is not a database file.";
    // When no old.mdb exists, the message names the report's folder and the current folder as the
    // places looked in.
    QTest::newRow("nowhere") << false << false
                             << "Microsoft.Jet.OLEDB: the database file \"old.mdb\" does not "
                                "exist (looked in \"%R\" and in the current folder).";
}

void TestFrmConnection::testFindsTheFileAsTheReportDoes()
{
    QFETCH(bool, inReportFolder);
    QFETCH(bool, inWorkingFolder);
    QFETCH(QString, said);
    QTemporaryDir reportDir;
    QTemporaryDir workDir;
    // A folder named old.mdb, not a file, is made in the folder or folders the row asks for.
    if (inReportFolder)
        QVERIFY(QDir(reportDir.path()).mkdir(QStringLiteral("old.mdb")));
    if (inWorkingFolder)
        QVERIFY(QDir(workDir.path()).mkdir(QStringLiteral("old.mdb")));
    // The working folder is changed for this row, and the scope guard puts it back even when a
    // QVERIFY returns early.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workDir.path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });

    // The report was opened from its own folder, not from the working one.
    Vorbook report;
    // The report's file lies in reportDir, while the working folder is workDir.
    report.Name = QStringLiteral("Invoice list");
    report.setFileName(reportDir.filePath(QStringLiteral("invoices.vor")));
    // The report's string is SQLite, which fits no tab of the dialog. The Access tab and its file
    // are set inside the dialog instead.
    report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=example.sqlite");
    RecordedServices rec;
    frmConnection dialog(rec.services());
    // The report properties dialog builds connection strings through services.connectionBuilder.
    // Routing it to the prepared dialog lets the timer below reach that dialog's widgets.
    DialogServices services = rec.services();
    services.connectionBuilder = [&](QWidget* parent, const Vorbook& of, const QString& text) {
        return runConnectionDialog(dialog, parent, of, text);
    };
    frmReportProperties properties(services);
    // Init hands the report to the properties dialog, and the connection builder then receives
    // that report.
    properties.Init(&report);
    // The connection button, then the Access tab with a file named relative, Test, Close.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.tabProviders->setCurrentIndex(1);
        dialog.txtDatabase2->setText(QStringLiteral("old.mdb"));
        dialog.cmdTest->click();
        dialog.cmdClose->click();
    });
    // The queued steps run from the event loop while the connection dialog is open. Close ends
    // that loop, so this click returns once Test has spoken.
    properties.cmdConnection->click();
    // Test's single message is the one recorded.
    QCOMPARE(rec.messages.size(), 1);
    const QString message = rec.messages.constFirst();
    QVERIFY2(message.startsWith(
                 QStringLiteral("64|Build Connection String|Test did NOT succeed\r\nError ")),
             qPrintable(message));
    // The expected text names the report's folder with native separators.
    said.replace(QStringLiteral("%R"), QDir::toNativeSeparators(reportDir.path()));
    // Only the driver's reason after the error number is compared.
    QVERIFY2(message.endsWith(u": " + said), qPrintable(message));
}

// What the Test button builds from its boxes reaches the driver as the program checked it:
// text typed into a box that reaches the string (a password, the Access file), however it
// hides a key (";" with or without quotes of either kind, braces, a closing brace,
// characters the driver manager reads as ";" and "="), gives no key of its own to the
// driver manager or the driver. Through each driver of the dialog's tabs (the Oracle tab
// through the SQLite3 and PostgreSQL drivers the setting names): nothing is loaded (the
// SQLite extension built with the report tests marks its loading with a file), no file is
// written or made, and Test says which key it refused, or, where the driver reads the
// text whole, fails as the driver does.
void TestFrmConnection::testRefusesHiddenKeys_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("driver");  // the Oracle tab's; else the tab's own
    QTest::addColumn<QString>("payload"); // the box's text; @X@ is the row's folder
    QTest::addColumn<QString>("says");    // the refusal; empty: not refused

    // The test SQLite extension. If any row got it loaded, it would leave the marker file that is
    // checked afterwards.
    const QString ext = QStringLiteral(VOR_TEST_SQLITE_EXTENSION);
    // One key to hide: a name for the row, the key text typed into the box, and whether the driver
    // manager acts on it.
    struct Key
    {
        const char* name;
        QString text;
        bool manager; // the driver manager acts on it
    };
    // Replaces every ; and = with the two characters the driver manager reads as ; and =, so the
    // text holds neither character plainly.
    const auto lowBytes = [](QString text) {
        return text.replace(u';', QChar(0x013b)).replace(u'=', QChar(0x013d));
    };
    struct Form
    {
        const char* name;
        QString (*wrap)(const QString&);
    };
    // Each form places the key text between a leading value and a trailing Y= key. For example,
    // semicolons turns Debug=1 into 1;Debug=1;Y=. The form with no wrap is built with lowBytes
    // instead.
    const Form forms[] = {
        {"semicolons", [](const QString& k) { return QStringLiteral("1;%1;Y=").arg(k); }},
        {"double quote", [](const QString& k) { return QStringLiteral("1\"2;%1;Y=").arg(k); }},
        {"single quote", [](const QString& k) { return QStringLiteral("1'2;%1;Y=").arg(k); }},
        {"braces", [](const QString& k) { return QStringLiteral("{1;%1;Y=}").arg(k); }},
        {"closing brace", [](const QString& k) { return QStringLiteral("1};%1;Y=").arg(k); }},
        {"characters read as ; and =", nullptr},
    };
    // The refusal Test must end with, for example: SQLite3: the value of PWD would pass the key
    // Driver to the ODBC driver manager.
    const auto hidden = [](const QString& label, const char* owner, const char* key, bool manager) {
        return QStringLiteral("%1: the value of %2 would pass the key %3 to the %4.")
            .arg(label, QLatin1String(owner), QLatin1String(key),
                 manager ? QStringLiteral("ODBC driver manager") : QStringLiteral("driver"));
    };
    // Keys the driver manager acts on. Every driver's list below includes them.
    const QList<Key> managerKeys{
        {"Driver", QStringLiteral("Driver=") + ext, true},
        {"SAVEFILE", QStringLiteral("SAVEFILE=@X@/saved.dsn"), true},
        {"DMConnAttr", QStringLiteral("DMConnAttr=[SQL_ATTR_TRACEFILE]=@X@/trace.txt"), true},
    };
    // Adds one row per form and key, named like SQLite3, braces, Driver. expected gets the form's
    // name, whether it is the lowBytes form, the key and the label. It returns the refusal, or an
    // empty string for a row Test must not refuse.
    const auto rows = [&](int tab, const QString& driver, const QString& label,
                          const QList<Key>& keys, const auto& expected) {
        for (const Form& form : forms) {
            for (const Key& key : keys) {
                // The lowBytes form is 1 followed by the converted ; and key text, so Debug=1
                // becomes 1 and then ;Debug=1 converted.
                const bool low = !form.wrap;
                const QString payload =
                    low ? QStringLiteral("1") + lowBytes(u';' + key.text) : form.wrap(key.text);
                QTest::addRow("%s, %s, %s", qPrintable(driver), form.name, key.name)
                    << tab << driver << payload
                    << expected(QLatin1String(form.name), low, key, label);
            }
        }
    };

    // Oracle through the SQLite driver, the password: nothing in it is quoted for the
    // driver, so every key hidden in it is one the driver reads.
    QList<Key> sqliteKeys{{"LoadExt", QStringLiteral("LoadExt=") + ext, false},
                          {"Tracefile", QStringLiteral("Tracefile=@X@/trace.txt"), false},
                          {"Database", QStringLiteral("Database=@X@/new.sqlite;NoCreat=0"), false}};
    // Every SQLite3 row is refused and names PWD as the holder. Outside braces a manager key is
    // named as the driver manager's; in braces it is named as the driver's.
    sqliteKeys += managerKeys;
    rows(2, QStringLiteral("SQLite3"), QStringLiteral("SQLite3"), sqliteKeys,
         [&](const QString& form, bool low, const Key& key, const QString& label) {
             // In braces the driver manager reads none of it; the driver all of it.
             const bool manager = key.manager && form != u"braces";
             Q_UNUSED(low);
             return hidden(label, "PWD", key.name, manager);
         });
    // Oracle through psqlODBC, the password: in braces, read whole; the characters the
    // driver manager reads as ";" and "=" hide its keys from it, and the ANSI driver's too.
    const QList<Key> pgKeys = QList<Key>{{"Debug", QStringLiteral("Debug=1"), false},
                                         {"CommLog", QStringLiteral("CommLog=1"), false}} +
                              managerKeys;
    for (const QString& pg :
         {QStringLiteral("PostgreSQL Unicode"), QStringLiteral("PostgreSQL ANSI")}) {
        // The Unicode and ANSI drivers differ only in the lowBytes form with a key of the driver's
        // own: ANSI refuses it, Unicode does not.
        const bool wide = pg.endsWith(QLatin1String("Unicode"));
        rows(2, pg, pg, pgKeys,
             [&](const QString&, bool low, const Key& key, const QString& label) {
                 // Only the lowBytes form is refused here. Every other form's text reaches
                 // psqlODBC whole and must fail without any refusal words.
                 return low && (key.manager || !wide) ? hidden(label, "PWD", key.name, key.manager)
                                                      : QString();
             });
    }
    // SQL Server through FreeTDS, the password: in braces, which FreeTDS ends at the
    // first "};".
    const QList<Key> tdsKeys =
        QList<Key>{{"DumpFile", QStringLiteral("DumpFile=@X@/dump.txt"), false}} + managerKeys;
    // The closing brace form is refused for every key. Otherwise only the lowBytes form with a
    // manager key is refused, and it is named as the driver manager's.
    rows(0, QStringLiteral("FreeTDS"), QStringLiteral("FreeTDS"), tdsKeys,
         [&](const QString& form, bool low, const Key& key, const QString& label) {
             // This covers both the DumpFile key and the manager keys.
             if (form == u"closing brace")
                 return hidden(label, "PWD", key.name, key.manager);
             return low && key.manager ? hidden(label, "PWD", key.name, true) : QString();
         });
    // Access through MDB Tools, the file (a file of that name): nothing is quoted for it,
    // and it takes the first "DSN" anywhere for its data source, the driver manager's key
    // too.
    const QList<Key> mdbKeys = QList<Key>{{"DSN", QStringLiteral("DSN=x"), true}} + managerKeys;
    // Every MDBTools row is refused, with the file's path named as the value of DBQ.
    rows(1, QStringLiteral("MDBTools"), QStringLiteral("MDBTools"), mdbKeys,
         [&](const QString&, bool, const Key& key, const QString& label) {
             return hidden(label, "DBQ", key.name, key.manager);
         });
    // Even without a ;, the text DSN=x in the file's name is refused, and named as a key for the
    // driver, not for the manager.
    QTest::newRow("MDBTools, a data source in the file's name, no ;")
        << 1 << "MDBTools"
        << "in DSN=x" << hidden(QStringLiteral("MDBTools"), "DBQ", "DSN", false);
}

void TestFrmConnection::testRefusesHiddenKeys()
{
    QFETCH(int, tab);
    QFETCH(QString, driver);
    QFETCH(QString, payload);
    QFETCH(QString, says);
    // Rows whose driver is not registered on this machine are skipped, not failed.
    if (!ado::registeredOdbcDrivers().contains(driver))
        QSKIP("the driver is not installed (scripts/install-deps.sh installs it)");
    // A folder of its own per row, so the listings before and after see only this row's files. @X@
    // in the payload and the expected text both become that folder.
    const QString folder = m_dir.filePath(QStringLiteral("hidden-%1").arg(++m_row));
    QVERIFY(QDir().mkpath(folder));
    payload.replace(QLatin1String("@X@"), folder);
    says.replace(QLatin1String("@X@"), folder);
    // A port that was free a moment ago, so the SQL Server rows fail to connect without reaching a
    // server.
    quint16 closedPort = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        closedPort = server.serverPort();
    }
    // The Oracle tab's driver for this row, saved under the user root that initTestCase set.
    settings::SaveSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("Data"),
                          QStringLiteral("OracleOdbcDriver"), driver);
    const QString marker = folder + QStringLiteral(".marker");
    // The marker path is handed through the environment. The scope guard unsets it so later rows
    // start without it.
    qputenv("VOR_TEST_MARKER", QFile::encodeName(marker));
    const auto unset = qScopeGuard([] { qunsetenv("VOR_TEST_MARKER"); });

    RecordedServices rec;
    frmConnection dlg(rec.services());
    QStringList before;
    switch (tab) {
    case 0:
        dlg.tabProviders->setCurrentIndex(0);
        // The SQL Server tab in Mixed mode with the password saved, so the payload goes into the
        // password.
        dlg.cbServer->setEditText(QStringLiteral("(local),%1").arg(closedPort));
        dlg.cbDatabase->setEditText(QStringLiteral("Acc"));
        dlg.opMixed->click();
        dlg.txtUserName->setText(QStringLiteral("sa"));
        dlg.chkSavePass->setChecked(true);
        dlg.txtPassword->setText(payload);
        break;
    case 1: {
        // A file whose name holds the text, in a folder of its own.
        const QString file = folder + QStringLiteral("/files/") + payload + QStringLiteral(".mdb");
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        dlg.tabProviders->setCurrentIndex(1);
        dlg.txtDatabase2->setText(file);
        break;
    }
    default:
        dlg.tabProviders->setCurrentIndex(2);
        dlg.cbServer3->setEditText(QStringLiteral("ORCL"));
        dlg.txtUsername3->setText(QStringLiteral("scott"));
        dlg.chkSavePass3->setChecked(true);
        dlg.txtPassword3->setText(payload);
        break;
    }
    // Listed after the setup, so the files made for the Access tab do not count as written by
    // Test.
    before = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(dlg.cmdTest->isEnabled());
    dlg.cmdTest->click();

    QCOMPARE(rec.messages.size(), 1);
    const QString message = rec.messages.constFirst();
    QVERIFY2(message.startsWith(
                 QStringLiteral("64|Build Connection String|Test did NOT succeed\r\nError ")),
             qPrintable(message));
    // An empty says means the driver reads the text whole. None of the dialog's refusal wordings
    // may appear, but the message must still be a failure.
    if (!says.isEmpty()) {
        QVERIFY2(message.endsWith(u": " + says), qPrintable(message));
    } else {
        for (const char* refusal : {"would pass the key", "may not name", "cannot be passed"})
            QVERIFY2(!message.contains(QLatin1String(refusal)), qPrintable(message));
    }
    // No extension was loaded, and nothing was made or removed in the row's folder.
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), before);
    // mylog_ files carrying this process's id in the temporary folder would mean a hidden Debug or
    // CommLog key took effect in psqlODBC.
    const QStringList logs =
        QDir(QDir::tempPath())
            .entryList({QStringLiteral("mylog_*%1.log").arg(::getpid())}, QDir::Files);
    QVERIFY2(logs.isEmpty(), qPrintable(logs.join(u' ')));
}

// Each tab is checked under its own layout name. The SQL Server tab is loaded in Mixed mode, so
// its user and password fields are enabled.
void TestFrmConnection::layoutFits()
{
    frmConnection dlg;
    dlg.SetConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=x;Persist Security Info=True;User ID=sa;"
                       "Initial Catalog=Acc;Data Source=srv_01"));
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("connection-sqlserver"));
    dlg.tabProviders->setCurrentIndex(1);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("connection-access"));
    dlg.tabProviders->setCurrentIndex(2);
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("connection-oracle"));
}

QTEST_MAIN(TestFrmConnection)
#include "tst_frmconnection.moc"
