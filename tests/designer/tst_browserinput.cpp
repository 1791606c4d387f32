// The source-control project browser as a user meets it: the real dialog over a real
// version store, shown by a program of its own (this test run again with --browser) on
// a virtual X server of the test's own, keys through XTest (XInput). What the keys did
// is read back from the store and from what the program says when the dialog closes.
#include "dialogs/frmSS.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"
#include "tests/designer/XInput.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace xinput;

namespace {

const QString Title = QStringLiteral("Select/Add VSS Project");
// Time in ms for anything the program is to do.
constexpr int Patience = 30000;

// Polls `condition` until it holds; false when `timeout` ms pass first.
bool waitUntil(const std::function<bool()>& condition, int timeout = Patience)
{
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// The browser's program: the dialog on the store of the arguments (ini file, user,
// password, current project), shown modally; when it closes, one line "closed", the
// selection flag and the selected project. Message boxes are written out as lines.
int runBrowser(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 6)
        return 2;
    frmSSProjects browser(
        [](const QString& text, int style, const QString& caption) {
            std::printf("message %s|%d|%s\n", qPrintable(caption), style, qPrintable(text));
            std::fflush(stdout);
        },
        [] { return std::make_unique<vss::Database>(); }, a[2], a[3], a[4]);
    bool ok = false;
    browser.Init(a[5], ok);
    if (!ok)
        return 3;
    browser.exec();
    std::printf("closed %d %s\n", browser.SelDone() ? 1 : 0, qPrintable(browser.selectedProject()));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestBrowserInput : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_ini;
    XServer m_x;
    std::unique_ptr<QProcess> m_browser;

    // Whether the store holds the project `path` ("$/...").
    bool hasProject(const QString& path) const
    {
        try {
            vss::Database db;
            db.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
            return db.VSSItem(path)->Type() == vss::ProjectType;
        } catch (const vb::Error&) {
            return false;
        }
    }

    std::optional<TopWindow> browserWindow() const
    {
        if (!m_browser || m_browser->state() != QProcess::Running)
            return std::nullopt;
        for (const TopWindow& w : m_x.windows(m_browser->processId()))
            if (!w.popup && w.title == Title)
                return w;
        return std::nullopt;
    }

    // With VOR_XINPUT_SHOTS set to a folder, a picture of the screen.
    void moment(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("VOR_XINPUT_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QTest::qWait(300);
        m_x.grab().save(QDir(folder).filePath(QStringLiteral("browser-%1.png").arg(name)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        vss::Database::create(m_dir.filePath(QStringLiteral("store")), QStringLiteral("Admin"),
                              QStringLiteral("pw"));
        m_ini = m_dir.filePath(QStringLiteral("store/srcsafe.ini"));
        vss::Database db;
        db.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("pw"));
        db.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Reports"));
        QString error;
        QVERIFY2(m_x.start(&error), qPrintable(error));
    }

    // A picture of the screen at a failure, in the build tree's xinput-failures folder.
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        const QString folder = QStringLiteral(VOR_BUILD_DIR "/tests/designer/xinput-failures");
        QDir().mkpath(folder);
        const QString file =
            QDir(folder).filePath(QStringLiteral("browser-%1.png")
                                      .arg(QString::fromLatin1(QTest::currentTestFunction())));
        if (m_x.grab().save(file))
            qWarning("the screen at the failure: %s", qPrintable(file));
    }

    void cleanupTestCase()
    {
        if (m_browser)
            endProcess(*m_browser);
        m_x.stop();
    }

    // A name typed into "New Project" and Enter: the subproject is made under the
    // selected project and the browser stays open; Enter on the tree then presses OK,
    // which takes the new project.
    void enterInNewProjectAdds()
    {
        m_browser = std::make_unique<QProcess>();
        endWithTest(*m_browser);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_x.display());
        for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR"})
            env.remove(QString::fromLatin1(name));
        m_browser->setProcessEnvironment(env);
        m_browser->setProcessChannelMode(QProcess::SeparateChannels);
        m_browser->start(QCoreApplication::applicationFilePath(),
                         {QStringLiteral("--browser"), m_ini, QStringLiteral("Admin"),
                          QStringLiteral("pw"), QStringLiteral("/Reports")});
        QVERIFY2(m_browser->waitForStarted(Patience), qPrintable(m_browser->errorString()));
        std::optional<TopWindow> window;
        QVERIFY2(waitUntil([&] { return (window = browserWindow()).has_value(); }),
                 "the project browser did not show");
        m_x.requestFocus(*window);
        QVERIFY2(waitUntil([&] { return m_x.focusedWindow() == window->id; }),
                 "the project browser did not take the keyboard focus");
        // The tree has the focus; the box comes next.
        m_x.key(QStringLiteral("Tab"));
        m_x.type(QStringLiteral("Drafts"));
        moment(QStringLiteral("typed"));
        m_x.key(QStringLiteral("Return"));
        const bool made = waitUntil([&] { return hasProject(QStringLiteral("$/Reports/Drafts")); });
        moment(QStringLiteral("added"));
        QVERIFY2(made, qPrintable(QStringLiteral("Enter in New Project made no /Reports/Drafts: ") +
                                  QString::fromLocal8Bit(m_browser->readAllStandardOutput())));
        QVERIFY2(browserWindow().has_value(),
                 qPrintable(QStringLiteral("Enter in New Project closed the browser: ") +
                            QString::fromLocal8Bit(m_browser->readAllStandardOutput())));

        m_x.key(QStringLiteral("shift+Tab"));
        m_x.key(QStringLiteral("Return"));
        QVERIFY2(m_browser->waitForFinished(Patience),
                 "Enter on the tree did not close the browser");
        const QByteArray said = m_browser->readAllStandardOutput();
        QCOMPARE(said, QByteArray("closed 1 /Reports/Drafts\n"));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--browser") == 0)
        return runBrowser(argc, argv);
    QCoreApplication app(argc, argv);
    TestBrowserInput test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browserinput.moc"
