#include "designer/sourcecontrol/SourceControlCommands.h"
#include "platform/settings/Settings.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"
#include "report/ReportFile.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <deque>

// The designer window's source-control commands against a real version store and a
// real report file. The user's answers to the message boxes are scripted; every box
// and error report is written to a log.
class TestSourceControl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_ini;
    QString m_file;
    std::unique_ptr<Vorbook> m_report;
    std::unique_ptr<SourceControlCommands> m_commands;
    QStringList m_log;
    std::deque<int> m_answers;
    bool m_installed = true;
    SourceControlSettings m_chosen;
    bool m_saveFails = false;

    SourceControlWindow window()
    {
        SourceControlWindow w;
        w.report = [this] { return m_report.get(); };
        w.saveReport = [this] {
            m_log << QStringLiteral("save");
            if (m_saveFails)
                return false;
            SaveReportFile(*m_report, m_report->FileName());
            return true;
        };
        w.reloadReport = [this] {
            m_log << QStringLiteral("reload");
            QVERIFY(!m_report->IsDirty()); // nothing left to ask about
            const QString file = m_report->FileName();
            QVERIFY(LoadReportFile(*m_report, file));
            m_report->setFileName(file);
        };
        w.showMessage = [this](const QString& text, int style, const QString& caption) {
            m_log << QStringLiteral("%1|%2|%3").arg(caption).arg(style).arg(text);
            const int answer = m_answers.empty() ? 6 : m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            return answer;
        };
        w.reportError = [this](const QString& title, const vb::Error& e) {
            m_log << QStringLiteral("error|%1|%2").arg(title).arg(e.number());
            QVERIFY(!e.description().contains(QLatin1String("pw-1")));
        };
        w.openStore = [] { return std::make_unique<vss::Database>(); };
        w.configure = [this](SourceControlSettings& s, bool& changed) {
            m_log << QStringLiteral("settings dialog");
            if (!m_installed)
                return false;
            s = m_chosen;
            changed = true;
            return true;
        };
        return w;
    }

    QString menus() const
    {
        const SourceControlMenus& m = m_commands->state();
        QString s;
        for (bool on : {m.config, m.checkIn, m.checkOut, m.undoCheckout, m.getLatest, m.compare})
            s += on ? u'1' : u'0';
        return s;
    }

    QByteArray fileBytes() const
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vss::Database::create(m_dir.filePath(QStringLiteral("store")), QStringLiteral("Admin"),
                              QStringLiteral("pw-1"));
        m_ini = m_dir.filePath(QStringLiteral("store/srcsafe.ini"));
        vss::Database admin;
        admin.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw-1"));
        admin.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Reports"));
        admin.addUser(QStringLiteral("Bea"), QStringLiteral("pw-2"));
        m_file = m_dir.filePath(QStringLiteral("sales.vor"));
        m_chosen = {m_ini, QStringLiteral("/Reports"), QStringLiteral("Admin"),
                    QStringLiteral("pw-1")};
    }

    void init()
    {
        m_log.clear();
        m_answers.clear();
        m_installed = true;
        m_saveFails = false;
        m_report = std::make_unique<Vorbook>();
        m_report->InitNewReport();
        m_report->Name = QStringLiteral("Sales");
        m_commands = std::make_unique<SourceControlCommands>(window());
    }

    void noReportNoCommands()
    {
        m_report.reset();
        m_commands->UpdateSourceSafeState();
        QCOMPARE(menus(), QStringLiteral("000000"));
    }

    void withoutSettingsOnlyConfiguration()
    {
        m_report->setFileName(m_file);
        m_commands->UpdateSourceSafeState();
        QCOMPARE(menus(), QStringLiteral("100000"));
    }

    void notInstalled()
    {
        m_report->setFileName(m_file);
        SaveReportFile(*m_report, m_file);
        m_installed = false;
        m_commands->Configure();
        // The message, and below it what is missing: a store named in the machine's
        // settings file, under the group of the machine's list of stores.
        QCOMPARE(m_log.size(), 2);
        QCOMPARE(m_log[0], QStringLiteral("settings dialog"));
        const QString prefix = QStringLiteral("Source Safe Settings|48|VSS not installed\n\n");
        QVERIFY2(m_log[1].startsWith(prefix), qPrintable(m_log[1]));
        QVERIFY2(m_log[1].contains(QStringLiteral("[SOFTWARE/Microsoft/SourceSafe/Databases]")),
                 qPrintable(m_log[1]));
        QVERIFY2(m_log[1].contains(
                     QDir(settings::machineRoot()).filePath(QStringLiteral("registry.ini"))),
                 qPrintable(m_log[1]));
        QVERIFY(m_report->sSSProject.isEmpty());
    }

    // The report's life: configured (added, checked out), checked in, checked out again,
    // changed and reverted, got and compared; the messages and menus at each step.
    void reportLifecycle()
    {
        m_report->setFileName(m_file);
        m_report->setIsDirty(true);
        // Unsaved: asked to save first; then the settings; the file goes into the store
        // checked out.
        m_commands->Configure();
        QCOMPARE(m_log, QStringList({"Configure SS|36|You must save changes before, save now ?",
                                     "save", "settings dialog", "save"}));
        QCOMPARE(m_report->sSSProject, QStringLiteral("/Reports"));
        QCOMPARE(menus(), QStringLiteral("110111"));

        // Check in: nothing to save; then check-out is offered.
        m_log.clear();
        m_commands->CheckIn();
        QCOMPARE(m_log, QStringList());
        QCOMPARE(menus(), QStringLiteral("101011"));
        m_commands->UpdateSourceSafeState();
        QCOMPARE(menus(), QStringLiteral("101011"));

        // Compare and get latest on an unchanged report: no question, no reload.
        m_commands->Compare();
        m_commands->GetLatest();
        QCOMPARE(m_log, QStringList({"Compare|64|The files are identical"}));

        // Check out of an unchanged file asks nothing and does not reload.
        m_log.clear();
        m_commands->CheckOut();
        QCOMPARE(m_log, QStringList());
        QCOMPARE(menus(), QStringLiteral("110111"));
        QVERIFY(QFileInfo(m_file).permission(QFileDevice::WriteOwner));

        // Changed and saved: the file differs; undo check-out asks, reverts and reloads.
        const QByteArray stored = fileBytes();
        m_report->Name = QStringLiteral("Changed");
        SaveReportFile(*m_report, m_file);
        m_commands->Compare();
        QCOMPARE(m_log.last(), QStringLiteral("Compare|64|The files are different"));
        m_log.clear();
        m_commands->UndoCheckout();
        QCOMPARE(m_log,
                 QStringList({"Undo Checkout|36|Changes will be lost, continue ?", "reload"}));
        QCOMPARE(fileBytes(), stored);
        QCOMPARE(m_report->Name, QStringLiteral("Sales"));
        QCOMPARE(menus(), QStringLiteral("101011"));
    }

    // Get latest on a dirty report whose file equals the stored version: asked; Yes
    // reloads from the unchanged file without asking to save the discarded edits.
    void getLatestDiscardsEdits()
    {
        m_report->setFileName(m_file);
        LoadReportFile(*m_report, m_file);
        m_report->setFileName(m_file);
        m_report->setIsDirty(true);
        m_commands->GetLatest();
        QCOMPARE(m_log, QStringList({"Get Latest|36|Changes will be lost, continue ?", "reload"}));
        m_log.clear();
        m_report->setIsDirty(true);
        m_answers = {7};
        m_commands->GetLatest();
        QCOMPARE(m_log, QStringList({"Get Latest|36|Changes will be lost, continue ?"}));
        QVERIFY(m_report->IsDirty());
    }

    // Check out answered No: the stored version is not fetched, the local file loses its
    // read-only mark, nothing reloads, and check-in is offered.
    void checkOutKeepingLocalFile()
    {
        LoadReportFile(*m_report, m_file);
        m_report->setFileName(m_file);
        QVERIFY(!QFileInfo(m_file).permission(QFileDevice::WriteOwner)); // after the undo
        QFile(m_file).setPermissions(QFile(m_file).permissions() | QFileDevice::WriteOwner);
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::Append));
        f.write("\n");
        f.close();
        QFile(m_file).setPermissions(QFile(m_file).permissions() & ~QFileDevice::WriteOwner);
        const QByteArray mine = fileBytes();
        m_commands->UpdateSourceSafeState();
        QCOMPARE(menus(), QStringLiteral("101011"));
        m_answers = {7};
        m_commands->CheckOut();
        QCOMPARE(m_log,
                 QStringList({"Checkout|36|File is different from latest checkin, overwrite ?"}));
        QCOMPARE(fileBytes(), mine);
        QVERIFY(QFileInfo(m_file).permission(QFileDevice::WriteOwner));
        QCOMPARE(menus(), QStringLiteral("110111"));
    }

    // Check in of a dirty report: a failed save stops it; answered Yes it saves and
    // checks in; checking in again fails with the error report under "Checkin".
    void checkInSavesFirst()
    {
        LoadReportFile(*m_report, m_file);
        m_report->setFileName(m_file);
        m_report->setIsDirty(true);
        m_saveFails = true;
        m_commands->CheckIn();
        QCOMPARE(m_log,
                 QStringList({"Checkin|36|You must save changes before, save now ?", "save"}));
        m_commands->UpdateSourceSafeState();
        QCOMPARE(menus(), QStringLiteral("110111")); // still checked out
        m_log.clear();
        m_saveFails = false;
        m_commands->CheckIn();
        QCOMPARE(m_log,
                 QStringList({"Checkin|36|You must save changes before, save now ?", "save"}));
        QCOMPARE(menus(), QStringLiteral("101011"));
        m_log.clear();
        m_commands->CheckIn();
        QCOMPARE(m_log, QStringList({"error|Checkin|" + QString::number(vss::errors::NotYours)}));
    }

    // A second user configures her copy of a report the store holds already: nothing is
    // added and nothing saved, so the settings leave the report changed; saved, they are
    // in the file. Checked in, the copy is read-only and a save is refused.
    void configureFileTheStoreHolds()
    {
        const QString mine = m_dir.filePath(QStringLiteral("shared.vor"));
        {
            Vorbook shared;
            shared.InitNewReport();
            shared.Name = QStringLiteral("Shared");
            SaveReportFile(shared, mine);
            vss::Database admin;
            admin.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw-1"));
            admin.VSSItem(QStringLiteral("$/Reports"))->Add(mine, QString(), 0);
        }
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("bea"))));
        const QString copy = m_dir.filePath(QStringLiteral("bea/shared.vor"));
        vss::Database bea;
        bea.Open(m_ini, QStringLiteral("Bea"), QStringLiteral("pw-2"));
        auto item = bea.VSSItem(QStringLiteral("$/Reports/shared.vor"));
        item->Checkout(QString(), copy, vss::flags::GetDatabase);

        QVERIFY(LoadReportFile(*m_report, copy));
        m_chosen = {m_ini, QStringLiteral("/Reports"), QStringLiteral("Bea"),
                    QStringLiteral("pw-2")};
        m_commands->Configure();
        m_chosen = {m_ini, QStringLiteral("/Reports"), QStringLiteral("Admin"),
                    QStringLiteral("pw-1")};
        QCOMPARE(m_log, QStringList{"settings dialog"});
        QCOMPARE(menus(), QStringLiteral("110111")); // hers, checked out
        QVERIFY(m_report->IsDirty());

        SaveReportFile(*m_report, copy);
        Vorbook back;
        QVERIFY(LoadReportFile(back, copy));
        QCOMPARE(back.sSSIniFile, m_ini);
        QCOMPARE(back.sSSProject, QStringLiteral("/Reports"));
        QCOMPARE(back.sSSUserName, QStringLiteral("Bea"));

        m_commands->CheckIn();
        QCOMPARE(menus(), QStringLiteral("101011"));
        const QByteArray checkedIn = [&] {
            QFile f(copy);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        m_report->Name = QStringLiteral("Edited after check-in");
        m_report->setIsDirty(true);
        int number = 0;
        try {
            SaveReportFile(*m_report, copy);
        } catch (const vb::Error& e) {
            number = e.number();
        }
        QCOMPARE(number, 70);
        QVERIFY(m_report->IsDirty());
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), checkedIn);
    }

    // A wrong password: the query stays silent; a command reports the failure without it.
    void wrongPassword()
    {
        LoadReportFile(*m_report, m_file);
        m_report->setFileName(m_file);
        m_report->sSSPassword = QStringLiteral("nope");
        m_commands->UpdateSourceSafeState();
        QCOMPARE(menus(), QStringLiteral("100000"));
        QVERIFY(m_log.isEmpty());
        m_commands->Compare();
        QCOMPARE(m_log, QStringList({"error|Compare|" + QString::number(vss::errors::BadLogin)}));
    }
};

QTEST_GUILESS_MAIN(TestSourceControl)
#include "tst_sourcecontrol.moc"
