/*
 * Drives the source-control settings dialog frmSS and its project browser frmSSProjects against a
 * version store made in a temporary folder, with the settings roots moved there as well. Messages
 * are not shown but recorded through the presenter as "caption|style|text", so each test compares
 * them exactly. The machine registry file supplies the list of databases. The recent-project keys
 * RecentN under QivoSSafeUtil/AppSettings are written before a dialog opens and read back after
 * OK. The store is built once in initTestCase and shared by all tests, which run in declaration
 * order: browseProjects counts only Sales under Reports, so it relies on coming before
 * addSubproject and enterInNewProjectAdds add Old_Reports and Drafts.
 */
#include "dialogs/frmSS.h"
#include "platform/settings/Settings.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "tests/dialogs/DialogLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// The source-control settings dialog and its project browser, over a real version
// store and settings files in a temporary folder.
class TestFrmSS : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the store's srcsafe.ini, set in initTestCase and used by every dialog and browser
    // built here.
    QString m_ini;
    // Every message the dialogs report, in call order; init empties it before each test so
    // comparisons see only that test's messages.
    QStringList m_messages;

    // The dialogs report through this callback instead of a message box, so nothing modal blocks
    // the test and the exact caption, style and text can be compared.
    MessagePresenter presenter()
    {
        return [this](const QString& text, int style, const QString& caption) {
            m_messages << QStringLiteral("%1|%2|%3").arg(caption).arg(style).arg(text);
        };
    }
    // Each call of the factory gives a new, unopened store object, so every dialog or browser
    // opens its own.
    static SourceStoreFactory store()
    {
        return [] { return std::make_unique<vss::Database>(); };
    }
    // Replaces the machine-wide settings file outright; Truncate matters because a shorter text
    // must not leave the tail of an earlier test's list behind.
    void writeMachine(const QByteArray& text)
    {
        QFile ini(m_dir.filePath(QStringLiteral("machine/registry.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
    }
    // Stores the list as Recent1, Recent2, … in order; an empty string is written as a key of its
    // own, so {"/a", "", "/b"} leaves a gap at Recent2.
    void setRecent(const QStringList& projects)
    {
        // Removes the whole AppSettings section first, so keys left by an earlier test beyond the
        // new list's length do not survive.
        settings::DeleteSetting(QStringLiteral("QivoSSafeUtil"), QStringLiteral("AppSettings"));
        for (int i = 0; i < projects.size(); ++i)
            settings::SaveSetting(QStringLiteral("QivoSSafeUtil"), QStringLiteral("AppSettings"),
                                  QStringLiteral("Recent%1").arg(i + 1), projects[i]);
    }
    // Reads Recent1 to Recent16, one more than the fifteen kept, so an overlong list would show up
    // as a sixteenth entry.
    static QStringList recent()
    {
        QStringList out;
        for (int i = 1; i <= 16; ++i)
            out << settings::GetSetting(QStringLiteral("QivoSSafeUtil"),
                                        QStringLiteral("AppSettings"),
                                        QStringLiteral("Recent%1").arg(i));
        // Only trailing blanks go: keys {"/a", "", "/b", then 13 unset} come back as {"/a", "",
        // "/b"}, with the inner gap kept.
        while (!out.isEmpty() && out.last().isEmpty())
            out.removeLast();
        return out;
    }
    // Builds a settings dialog logged in as Admin/pw on the test store and returns it only when
    // Init reports success, otherwise nullptr, which callers check with QVERIFY.
    std::unique_ptr<frmSS> filled(bool silent, const QString& project = QString())
    {
        auto dlg = std::make_unique<frmSS>(presenter(), store());
        dlg->sSSIniFile = m_ini;
        dlg->sSSProject = project;
        dlg->sSSUserName = QStringLiteral("Admin");
        dlg->sSSPassword = QStringLiteral("pw");
        bool ok = false;
        // Init takes the silent flag and reports through ok; the fields above must be set before
        // it, since it fills the controls from them.
        dlg->Init(silent, ok);
        // The dialog is dropped when Init fails, so a caller never gets a half-initialised dialog.
        return ok ? std::move(dlg) : nullptr;
    }

private Q_SLOTS:
    // Runs once before all tests: moves settings into the temporary folder, creates the store and
    // builds the project tree $/Reports/Sales/2026 and $/Archive.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("machine"))));
        // Points user and machine settings at the temporary folder so no real settings are read or
        // written.
        settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                           m_dir.filePath(QStringLiteral("machine")));
        // Creates the store with the Admin/pw login that every dialog and browser below uses;
        // wrongLogin relies on any other password failing.
        vss::Database::create(m_dir.filePath(QStringLiteral("store")), QStringLiteral("Admin"),
                              QStringLiteral("pw"));
        m_ini = m_dir.filePath(QStringLiteral("store/srcsafe.ini"));
        vss::Database db;
        db.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        // Store paths start at "$" while the dialogs show "/" for the same root, as the checks
        // against "$/Archive/Old_Reports" later show.
        auto reports = db.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Reports"));
        reports->NewSubproject(QStringLiteral("Sales"))->NewSubproject(QStringLiteral("2026"));
        db.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Archive"));
    }
    // Empty roots put settings back where they were before the test run.
    void cleanupTestCase() { settings::setRoots(QString(), QString()); }
    void init() { m_messages.clear(); }

    // An empty machine file gives no database list, and Init then reports failure even in silent
    // mode.
    void withoutDatabaseListNotInstalled()
    {
        // No database section at all, not merely an empty one.
        writeMachine("");
        frmSS dlg(presenter(), store());
        bool ok = true;
        dlg.Init(true, ok);
        QVERIFY(!ok);
    }

    // The list: each database folder with "/" added when missing and "srcsafe.ini".
    void fillsFromListAndRecent()
    {
        // The first folder lacks a trailing "/" and the second has one; both come out as
        // "<folder>/srcsafe.ini" without a doubled slash.
        writeMachine("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=/srv/vss\nOther=/srv/old/\n");
        // The blank second entry shows that blank recent keys are left out: the project list below
        // expects two entries, not three.
        setRecent({QStringLiteral("/a"), QString(), QStringLiteral("/b")});
        auto dlg = filled(true, QStringLiteral("/Reports"));
        QVERIFY(dlg);
        // The store's own ini is not in the machine list, yet it is the current text: the combo
        // shows the dialog's sSSIniFile even when that is not among its items.
        QCOMPARE(dlg->txtIniFile->count(), 2);
        QCOMPARE(dlg->txtIniFile->itemText(0), QStringLiteral("/srv/vss/srcsafe.ini"));
        QCOMPARE(dlg->txtIniFile->itemText(1), QStringLiteral("/srv/old/srcsafe.ini"));
        QCOMPARE(dlg->txtIniFile->currentText(), m_ini);
        // Only "/a" and "/b" are listed, while the current text is the project given to the
        // dialog.
        QCOMPARE(dlg->txtProject->count(), 2);
        QCOMPARE(dlg->txtProject->currentText(), QStringLiteral("/Reports"));
        QCOMPARE(dlg->txtPassword->echoMode(), QLineEdit::Password);
        // Filling the controls from the fields does not count as a change.
        QVERIFY(!dlg->Changed());
    }

    // OK: the checks (unless silent), the project's spelling, the fields and Changed.
    void okChecks_data()
    {
        // Each row sets the OK press: silent flag, the ini and project texts typed in, the message
        // expected (empty for none), and the project expected in sSSProject and the recent list.
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("backslashes") << false << "x.ini"
                                     << " \\Reports\\Sales\\ "
                                     << ""
                                     << "/Reports/Sales";
        QTest::newRow("only a slash") << false << "x.ini"
                                      << "/"
                                      << ""
                                      << "/";
        // An ini box holding only blanks counts as empty and is refused before the project is
        // looked at.
        QTest::newRow("no database") << false << "  "
                                     << "/Reports"
                                     << "Enter or select a valid VSS database"
                                     << "";
        QTest::newRow("no leading slash") << false << "x.ini"
                                          << "Reports"
                                          << "Enter or select a valid VSS project"
                                          << "";
        QTest::newRow("empty project") << false << "x.ini"
                                       << ""
                                       << "Enter or select a valid VSS project"
                                       << "";
        // In silent mode neither the empty ini nor the missing leading slash is refused, and the
        // project is stored exactly as typed.
        QTest::newRow("silent takes it") << true << ""
                                         << "Reports"
                                         << ""
                                         << "Reports";
    }
    void okChecks()
    {
        QFETCH(bool, silent);
        QFETCH(QString, ini);
        QFETCH(QString, project);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        // One database in the list and no recent projects, so a successful OK must leave exactly
        // the stored project in the list.
        writeMachine("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=/srv/vss\n");
        setRecent({});
        auto dlg = filled(silent);
        QVERIFY(dlg);
        dlg->txtIniFile->setEditText(ini);
        dlg->txtProject->setEditText(project);
        dlg->cmdOK->click();
        // Success means no message, an accepted dialog, Changed true, the trimmed ini and the
        // cleaned project in the fields, and the project alone in the recent list.
        if (message.isEmpty()) {
            QVERIFY(m_messages.isEmpty());
            QCOMPARE(dlg->result(), int(QDialog::Accepted));
            QVERIFY(dlg->Changed());
            QCOMPARE(dlg->sSSProject, stored);
            QCOMPARE(dlg->sSSIniFile, ini.trimmed());
            QCOMPARE(recent(), QStringList({stored}));
        } else {
            // A refused OK reports exactly one message under the dialog's caption and leaves
            // sSSProject empty, as the dialog was built with no project.
            QCOMPARE(m_messages, QStringList({"Source Safe Settings|48|" + message}));
            QVERIFY(!dlg->Changed() || dlg->sSSProject.isEmpty());
            QVERIFY(dlg->sSSProject.isEmpty());
        }
    }

    // OK without touching anything closes with Changed false, even with bad entries;
    // the close box is Cancel.
    void unchangedAndClosed()
    {
        writeMachine("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=/srv/vss\n");
        // A project without a leading slash that the user never edits: OK closes without any
        // check, so no message and Changed stays false.
        auto dlg = filled(false, QStringLiteral("not a project"));
        // No QVERIFY on the dialog here; filled succeeds because Init is not silent-checked
        // against the project text.
        dlg->cmdOK->click();
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!dlg->Changed());
        dlg = filled(false, QStringLiteral("/Reports"));
        dlg->txtUserName->setText(QStringLiteral("ann"));
        // Shown and then closed through the window, the path the close box takes, which must act
        // as Cancel.
        dlg->show();
        dlg->close();
        QVERIFY(!dlg->Changed());
        // The edited user name is not copied back on Cancel; the field keeps the value the dialog
        // was given.
        QCOMPARE(dlg->sSSUserName, QStringLiteral("Admin"));
    }

    // The recent list: a project already there (in any case) moves to the top; at most
    // fifteen are kept.
    void recentProjects()
    {
        writeMachine("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=/srv/vss\n");
        // "/sales" is already in the list in lower case, third of four.
        setRecent({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/sales"),
                   QStringLiteral("/c")});
        auto dlg = filled(false);
        dlg->txtProject->setEditText(QStringLiteral("/Sales"));
        dlg->cmdOK->click();
        // The match ignores case: the old "/sales" is removed and "/Sales" is put first in the new
        // spelling, the others keeping their order.
        QCOMPARE(recent(), QStringList({"/Sales", "/a", "/b", "/c"}));

        // A full list of fifteen, "/p1" to "/p15".
        QStringList fifteen;
        for (int i = 1; i <= 15; ++i)
            fifteen << QStringLiteral("/p%1").arg(i);
        setRecent(fifteen);
        dlg = filled(false);
        dlg->txtProject->setEditText(QStringLiteral("/new"));
        dlg->cmdOK->click();
        // The new project goes first and the oldest, "/p15", is dropped, so the last entry is
        // "/p14" and the count stays at fifteen.
        QCOMPARE(recent().size(), 15);
        QCOMPARE(recent().first(), QStringLiteral("/new"));
        QCOMPARE(recent().last(), QStringLiteral("/p14"));
    }

    // The browser: the root and its projects, the current project selected when loaded,
    // subprojects loaded once on expanding; the chosen node goes to the settings dialog.
    void browseProjects()
    {
        writeMachine("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=/srv/vss\n");
        // The project is given in lower case; the browser must still find and select "/Reports".
        auto dlg = filled(false, QStringLiteral("/reports"));
        QString seen;
        // Runs in place of the browser's modal loop, getting the browser after its Init, so the
        // test can inspect the tree and press OK without blocking.
        dlg->runBrowser = [&](frmSSProjects& b) {
            QTreeWidgetItem* root = b.tvwProjects->topLevelItem(0);
            QCOMPARE(root->text(0), QStringLiteral("/"));
            // The root lists its children in name order: Archive comes first though Reports was
            // made before it.
            QCOMPARE(root->childCount(), 2);
            QCOMPARE(root->child(0)->text(0), QStringLiteral("Archive"));
            QTreeWidgetItem* reports = root->child(1);
            // selectedProject returns the full path of the current node in the store's spelling,
            // not the lower-case text given.
            QCOMPARE(b.selectedProject(), QStringLiteral("/Reports"));
            // A node whose children are not yet read holds one dummy child, so the tree draws an
            // expander; expanding swaps it for the real subprojects.
            QCOMPARE(reports->childCount(), 1); // the placeholder
            reports->setExpanded(true);
            QCOMPARE(reports->childCount(), 1);
            QCOMPARE(reports->child(0)->text(0), QStringLiteral("Sales"));
            reports->setExpanded(false);
            // Expanding again must not read the children a second time, or Sales would appear
            // twice.
            reports->setExpanded(true); // filled once only
            QCOMPARE(reports->childCount(), 1);
            QTreeWidgetItem* sales = reports->child(0);
            sales->setExpanded(true);
            // Each node keeps its full "/"-separated path under Qt::UserRole, while its text is
            // only the last name.
            QCOMPARE(sales->child(0)->data(0, Qt::UserRole).toString(),
                     QStringLiteral("/Reports/Sales/2026"));
            b.tvwProjects->setCurrentItem(sales);
            seen = b.selectedProject();
            b.cmdOK->click();
        };
        // Opens the browser through runBrowser; on OK the browser's chosen project is written into
        // the project box.
        dlg->cmdBrowsePrj->click();
        QCOMPARE(seen, QStringLiteral("/Reports/Sales"));
        QCOMPARE(dlg->txtProject->currentText(), QStringLiteral("/Reports/Sales"));
    }

    // Add trims the new name, refuses one that starts with a digit, and makes an accepted one as a
    // subproject of the current node, which then becomes current.
    void addSubproject()
    {
        frmSSProjects b(presenter(), store(), m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        bool ok = false;
        b.Init(QStringLiteral("/Archive"), ok);
        QVERIFY(ok);
        // Blanks on both sides, which Add removes before checking the name.
        b.txtProject->setText(QStringLiteral(" 2026 "));
        b.cmdAdd->click();
        // The trimmed text is written back to the box even though the name is refused.
        QCOMPARE(b.txtProject->text(), QStringLiteral("2026"));
        QCOMPARE(m_messages, QStringList({"Select/Add VSS Project|48|Name must begin with a "
                                          "letter or underscore"}));
        // Letters and an underscore pass; the new project goes under /Archive, the node selected
        // by Init.
        b.txtProject->setText(QStringLiteral("Old_Reports"));
        b.cmdAdd->click();
        QCOMPARE(b.selectedProject(), QStringLiteral("/Archive/Old_Reports"));
        vss::Database db;
        db.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        // A fresh store object, opened on its own, proves the project was written to the store and
        // not only added to the tree.
        QCOMPARE(db.VSSItem(QStringLiteral("$/Archive/Old_Reports"))->Type(), vss::ProjectType);
    }

    // Enter in "New Project", as the keyboard sends it, presses Add: the subproject is
    // made under the selected node and the browser stays open for more.
    void enterInNewProjectAdds()
    {
        frmSSProjects b(presenter(), store(), m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        bool ok = false;
        b.Init(QStringLiteral("/Reports"), ok);
        QVERIFY(ok);
        b.show();
        QVERIFY(QTest::qWaitForWindowActive(&b));
        // The key presses need focus in the New Project box, with the window active, for Enter to
        // reach it as typed keys would.
        b.txtProject->setFocus();
        QTest::keyClicks(b.txtProject, QStringLiteral("Drafts"));
        // Enter here would otherwise trigger the default button; the test checks it adds the
        // subproject and keeps the browser open with nothing chosen yet.
        QTest::keyClick(b.txtProject, Qt::Key_Return);
        QVERIFY2(b.isVisible(), "Enter in New Project closed the browser");
        QVERIFY(!b.SelDone());
        QCOMPARE(m_messages, QStringList());
        QCOMPARE(b.selectedProject(), QStringLiteral("/Reports/Drafts"));
        vss::Database db;
        db.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        QCOMPARE(db.VSSItem(QStringLiteral("$/Reports/Drafts"))->Type(), vss::ProjectType);
        // Away from the box Enter is the browser's again: OK takes the new project.
        b.tvwProjects->setFocus();
        // With the focus in the tree, Enter presses OK: the browser hides and SelDone reports the
        // choice.
        QTest::keyClick(b.tvwProjects, Qt::Key_Return);
        QVERIFY(!b.isVisible());
        QVERIFY(b.SelDone());
        QCOMPARE(b.selectedProject(), QStringLiteral("/Reports/Drafts"));
    }

    // A wrong password: the browser does not open, and the error report says why without
    // showing the password.
    void wrongLogin()
    {
        // The right user with a wrong password.
        frmSSProjects b(presenter(), store(), m_ini, QStringLiteral("Admin"),
                        QStringLiteral("secret-guess"));
        bool ok = true;
        b.Init(QString(), ok);
        QVERIFY(!ok);
        QCOMPARE(m_messages.size(), 1);
        // The reason follows the fixed text after a CR LF and "Error # ", so the message starts
        // the same whatever the store reports.
        QVERIFY(m_messages[0].startsWith(QStringLiteral(
            "Select/Add VSS Project|48|Enter or select a valid VSS database\r\nError # ")));
        // The password typed must not appear anywhere in the message.
        QVERIFY(!m_messages[0].contains(QLatin1String("secret-guess")));
    }

    // Both dialogs filled as the user meets them, the project tree opened one level.
    void layout()
    {
        // A recent entry gives the project combo a list item besides the current text for the
        // layout check.
        writeMachine("[SOFTWARE/Microsoft/SourceSafe/Databases]\nMain=/srv/vss\n");
        setRecent({QStringLiteral("/Reports/Sales")});
        auto dlg = filled(false, QStringLiteral("/Reports"));
        QVERIFY(dlg);
        // Checks the filled settings dialog against the layout named here; the browser below,
        // opened on /Reports, is checked the same way with one level shown.
        VOR_VERIFY_LAYOUT(*dlg, QStringLiteral("source-safe-settings"));
        frmSSProjects b(presenter(), store(), m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        bool ok = false;
        b.Init(QStringLiteral("/Reports"), ok);
        QVERIFY(ok);
        VOR_VERIFY_LAYOUT(b, QStringLiteral("source-safe-projects"));
    }
};

// Creates the QApplication the widgets need and runs every private slot in declaration order.
QTEST_MAIN(TestFrmSS)
#include "tst_frmss.moc"
