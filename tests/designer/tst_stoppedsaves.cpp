// The programs' saves stopped by a signal on a file system without unnamed files (a
// FUSE folder here, as a FAT stick or a network share): the designer's Save and the
// viewer's Print to PDF, each the real program on an X server of the test's own, driven
// by real keys. The program is held still (SIGSTOP) while its new file is there under
// its own name beside the old one, then sent SIGTERM: it ends, the old file stays as it
// was, and the new file is gone.
#include "objects/VorField.h"
#include "report/ReportFile.h"
#include "report/VorDataSet.h"
#include "tests/designer/DesignerSession.h"
#include "tests/support/FuseFolder.h"
#include "tests/support/PrintFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <csignal>
#include <optional>

using namespace xinput;

namespace {

const QString ViewerProgram = QStringLiteral(VOR_BUILD_DIR "/viewer/vorpane");
const QDir::Filters Everything =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The named new file of `name` in `folder`, while there is one: ".NAME.XXXXXXXX.tmp".
bool newFileBeside(const QString& folder, const QString& name)
{
    const QRegularExpression pattern(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.tmp$").arg(QRegularExpression::escape(name)));
    const QStringList entries = QDir(folder).entryList(Everything);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString& e) { return pattern.match(e).hasMatch(); });
}

} // namespace

class TestStoppedSaves : public QObject
{
    Q_OBJECT

    DesignerSession m_session;

    // Holds the program still as soon as its new file of `name` shows in `folder`, while
    // `old` is still the file there: true then. False when the program ended, or put its
    // file in place first (the test tries again), or wrote nothing within two minutes.
    bool heldWhileWriting(const QString& folder, const QString& name, const QByteArray& old)
    {
        const pid_t pid = pid_t(m_session.pid());
        QDeadlineTimer bound(120000);
        while (m_session.running() && !newFileBeside(folder, name) && !bound.hasExpired())
            QThread::usleep(200);
        ::kill(pid, SIGSTOP);
        return m_session.running() && newFileBeside(folder, name) &&
               fileBytes(QDir(folder).filePath(name)) == old;
    }

    // Ends the held program by SIGTERM and checks what it left.
    void terminateAndCheck(const QString& folder, const QString& name, const QByteArray& old)
    {
        const pid_t pid = pid_t(m_session.pid());
        ::kill(pid, SIGTERM);
        ::kill(pid, SIGCONT);
        QVERIFY2(m_session.waitForExit(60000), "the program did not end within 60 s of SIGTERM");
        QVERIFY2(fileBytes(QDir(folder).filePath(name)) == old,
                 "the old file did not stay as it was");
        QCOMPARE(QDir(folder)
                     .entryList(Everything)
                     .filter(QRegularExpression(
                         QStringLiteral("^\\.%1\\.").arg(QRegularExpression::escape(name)))),
                 QStringList());
    }

private Q_SLOTS:
    void cleanup() { m_session.finish(); }

    // The designer saves a large report (a script of 48 MiB characters) over the file it
    // opened, which differs from what it writes (a comment at its end).
    void designerSaveStopped()
    {
        testsupport::FuseFolder fuse;
        if (!fuse.isUsable())
            QSKIP(qPrintable(fuse.why()));
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
        const QString name = QStringLiteral("large.vor");
        const QString path = fuse.filePath(name);
        QByteArray old;
        {
            printfixtures::OneBody f;
            f.report.Script = QStringLiteral("' ") + QString(48 * 1024 * 1024, u'x');
            SaveReportFile(f.report, path);
            old = fileBytes(path) + "<!-- as the user left it -->\n";
        }
        QVERIFY(writeFile(path, old));
        QVERIFY2(m_session.open(path, fuse.path(), QStringLiteral("MAIN Body"), &error),
                 qPrintable(error));
        bool held = false;
        for (int attempt = 0; attempt < 5 && !held; ++attempt) {
            QVERIFY(writeFile(path, old));
            m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+s"));
            held = heldWhileWriting(fuse.path(), name, old);
            if (!held) {
                ::kill(pid_t(m_session.pid()), SIGCONT);
                QVERIFY2(m_session.running(), "the designer ended as it saved");
                // Saved before it could be held: it saves again over the old file.
                QVERIFY(m_session.waitUntil([&] { return fileBytes(path) != old; }));
            }
        }
        QVERIFY2(held, "the designer could not be held while it wrote the new file");
        terminateAndCheck(fuse.path(), name, old);
    }

    // The viewer prints a report of 150 pages, each a picture of noise, to the PDF file
    // beside it, which it replaces once the user says so.
    void viewerPrintStopped()
    {
        testsupport::FuseFolder fuse;
        if (!fuse.isUsable())
            QSKIP(qPrintable(fuse.why()));
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
        const QString report = fuse.filePath(QStringLiteral("noise.vor"));
        {
            QImage noise(2000, 2000, QImage::Format_RGB32);
            for (int y = 0; y < noise.height(); ++y) {
                auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
                QRandomGenerator::global()->fillRange(line, noise.width());
            }
            const QString picture = m_session.filePath(QStringLiteral("noise.png"));
            QVERIFY(noise.save(picture, "PNG", 100));
            printfixtures::OneBody f;
            f.report.sConnectionString = QStringLiteral(
                "Provider=SQLite;Data Source=" VOR_TEST_DATA_DIR "/../../examples/example.sqlite");
            f.group->DataSourceType = 1; // its own query
            f.group->GroupDataSet().AddData(
                QStringLiteral("n"), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                    "SELECT i + 1 FROM n WHERE i < 150) SELECT i "
                                                    "FROM n"));
            f.body().Height = 250; // a page each
            auto field = f.body().VorObjs().AddNewField(10, 10, 150, 150, false);
            field->setName(QStringLiteral("Noise"));
            field->FieldType = fieldtype::Picture;
            field->setValue(picture);
            SaveReportFile(f.report, report);
        }
        const QString name = QStringLiteral("noise.pdf");
        const QByteArray old = "%PDF-1.4 the good old document";
        QVERIFY(writeFile(fuse.filePath(name), old));
        QVERIFY2(m_session.launch(ViewerProgram, {report}, fuse.path(), &error), qPrintable(error));
        std::optional<TopWindow> main;
        QVERIFY2(m_session.waitUntil(
                     [&] {
                         main = m_session.titled(report);
                         return main && main->title.contains(QStringLiteral("Page"));
                     },
                     4 * Patience),
                 qPrintable(QStringLiteral("the viewer shows no run (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        // Send to Printer (F5), the Print dialog's OK, the file it offers (the report's
        // name), and Yes to replacing it.
        QVERIFY(m_session.keysTo(*main, QStringLiteral("F5")));
        std::optional<TopWindow> dialog;
        QVERIFY2(m_session.waitUntil([&] {
            return (dialog = m_session.titledAs(QStringLiteral("Print"))).has_value();
        }),
                 qPrintable(QStringLiteral("F5 opened no Print dialog (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.keysTo(*dialog, QStringLiteral("Return")));
        QVERIFY2(m_session.waitUntil([&] {
            return (dialog = m_session.titledAs(QStringLiteral("Print to PDF File"))).has_value();
        }),
                 qPrintable(QStringLiteral("no file dialog for the PDF (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.keysTo(*dialog, QStringLiteral("Return")));
        // The question has the file dialog's title.
        const unsigned long fileDialog = dialog->id;
        QVERIFY2(m_session.waitUntil([&] {
            return (dialog = m_session.window([&](const TopWindow& w) {
                       return w.id != fileDialog &&
                              w.title.startsWith(QStringLiteral("Print to PDF File"));
                   }))
                .has_value();
        }),
                 qPrintable(QStringLiteral("no question before the PDF is replaced (the windows: "
                                           "\"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.keysTo(*dialog, QStringLiteral("alt+y")));
        QVERIFY2(heldWhileWriting(fuse.path(), name, old),
                 "the viewer could not be held while it wrote the PDF");
        terminateAndCheck(fuse.path(), name, old);
    }
};

QTEST_MAIN(TestStoppedSaves)
#include "tst_stoppedsaves.moc"
