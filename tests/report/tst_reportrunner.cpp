#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportFixtures.h"

#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/ado/Provider.h"
#include "platform/vb/Locale.h"
#include "report/ReportFile.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "tests/support/DataSupport.h"
#include "tests/support/FileNodes.h"
#include "tests/support/FuseFolder.h"
#include "tests/support/PdfFile.h"
#include "tests/support/ReportRunner.h"
#include "tests/support/Sanitizer.h"
#include "tests/support/SmallDisk.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <sys/resource.h>

#include <csignal>
#include <optional>

#include <sys/resource.h>

using namespace printfixtures;

class TestReportRunner : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_report;
    QString m_picture;

    static QString vorrun() { return QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"); }

    QStringList run(const QStringList& args, int* exitCode, QString* err = nullptr,
                    const QString& folder = QString())
    {
        QProcess p;
        if (!folder.isEmpty())
            p.setWorkingDirectory(folder);
        p.start(vorrun(), args);
        // Generous: under the sanitizers on a busy machine a long report takes minutes.
        // A run that never ends is what some tests look for, so it is stopped and
        // reported rather than read half-done.
        if (!p.waitForFinished(600000)) {
            p.kill();
            p.waitForFinished();
            *exitCode = -2;
            if (err)
                *err = QStringLiteral("vorrun did not finish within 10 minutes");
            return {};
        }
        *exitCode = p.exitCode();
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput())
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::setUpEnvironment(m_dir);
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
        m_picture = m_dir.filePath(QStringLiteral("red.PNG"));
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(m_picture, "PNG"));

        OneBody f;
        f.report.Parameters().Add(QStringLiteral("Who"), QStringLiteral("nobody"), {}, {}, {},
                                  false, false);
        auto title = f.body().VorObjs().AddNewField(10, 10, 150, 20, false);
        title->setName(QStringLiteral("Title"));
        title->setValue(QStringLiteral("Quarterly Sales Ledger"));
        title->TextFont().Name = QStringLiteral("DejaVu Sans");
        title->TextFont().Size = 14;
        auto pic = f.body().VorObjs().AddNewField(10, 30, 30, 50, false);
        pic->setName(QStringLiteral("Logo"));
        pic->FieldType = fieldtype::Picture;
        pic->ExpandTabs = 1;
        pic->setValue(m_picture);
        f.body().VorObjs().AddNewShape(1, 0, 60, 100, 70, false);
        m_report = m_dir.filePath(QStringLiteral("simple.vor"));
        SaveReportFile(f.report, m_report);
    }

    void copiesAsJsonLines()
    {
        int code = -1;
        const QStringList lines = run({m_report}, &code);
        QCOMPARE(code, 0);
        QCOMPARE(lines.size(), 3);
        const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
        QCOMPARE(first.value("page").toInt(), 1);
        QCOMPARE(first.value("kind").toString(), QStringLiteral("Field"));
        QCOMPARE(first.value("name").toString(), QStringLiteral("Title"));
        QCOMPARE(first.value("X1").toInt(), 10);
        QCOMPARE(first.value("Y2").toInt(), 20);
        QCOMPARE(first.value("text").toString(), QStringLiteral("Quarterly Sales Ledger"));
        const QJsonObject shape = QJsonDocument::fromJson(lines[2].toUtf8()).object();
        QCOMPARE(shape.value("kind").toString(), QStringLiteral("Shape"));
        QVERIFY(!shape.contains("text"));
    }

    // A report whose fields show page tokens, a number in words, a formatted number and
    // a picture; a long growing field gives it several pages.
    QString shownReport()
    {
        OneBody f;
        auto add = [&](const QString& name, const QString& value, int y,
                       int type = fieldtype::Constant) {
            auto fld = f.body().VorObjs().AddNewField(10, y, 150, y + 5, false);
            fld->setName(name);
            fld->FieldType = type;
            fld->setValue(value);
            return fld;
        };
        add(QStringLiteral("PageNo"), QStringLiteral("Page @pagenumber@ of @pagecount@"), 0,
            fieldtype::Variable);
        add(QStringLiteral("Year"), QStringLiteral("2003"), 6)->TextFormat =
            QStringLiteral("NUMBERTEXT");
        add(QStringLiteral("Amount"), QStringLiteral("1234"), 12)->TextFormat =
            QStringLiteral("#,##0.00");
        add(QStringLiteral("Logo"), m_picture, 18)->FieldType = fieldtype::Picture;
        auto body = add(QStringLiteral("Long"), QStringLiteral("word ").repeated(2500), 30);
        body->MultiLine = 1;
        body->NoClip = 1;
        body->WordBreak = 1;
        body->TextFont().Name = QStringLiteral("DejaVu Sans");
        const QString path = m_dir.filePath(QStringLiteral("shown.vor"));
        SaveReportFile(f.report, path);
        return path;
    }

    // A field copy's text is what its page shows when drawn: page tokens finished,
    // numbers in words, formats applied in the engine's locale; a picture field gives
    // its picture's file.
    void fieldTextIsWhatThePageShows_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("amount");
        QTest::newRow("en_US") << false << "1,234.00";
        QTest::newRow("tr_TR") << true << "1.234,00";
    }
    void fieldTextIsWhatThePageShows()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, amount);
        const QString path = shownReport();
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        vortest::ReportRunner runner;
        runner.load(path);
        const bool ran = runner.run();
        const QList<vortest::PageCopy> copies = runner.copies();
        vb::setLocale(vb::Locale::english());
        QVERIFY(ran);
        const int pages = runner.pageCount();
        QVERIFY(pages > 1);
        QStringList shown;
        for (const vortest::PageCopy& c : copies) {
            if (c.name != QLatin1String("Long"))
                shown << c.name + QLatin1Char('=') + c.text;
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("PageNo=Page 1 of %1").arg(pages),
                                     QString::fromUtf8("Year=İkibinüç"), "Amount=" + amount,
                                     "Logo=" + m_picture}));
    }

    // vorrun prints those texts.
    void vorrunPrintsTheShownText()
    {
        int code = -1;
        QString error;
        const QStringList lines = run({shownReport()}, &code, &error);
        QVERIFY2(code == 0, qPrintable(error));
        QHash<QString, QString> shown;
        int lastPage = 0;
        for (const QString& line : lines) {
            const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
            lastPage = o.value("page").toInt();
            shown.insert(o.value("name").toString(), o.value("text").toString());
        }
        QVERIFY(lastPage > 1);
        QCOMPARE(shown.value("PageNo"), QStringLiteral("Page 1 of %1").arg(lastPage));
        QCOMPARE(shown.value("Year"), QString::fromUtf8("İkibinüç"));
        QCOMPARE(shown.value("Logo"), m_picture);
    }

    // --save writes the file as the program does: windows-1254, with a character
    // reference for what that code page lacks, and it reads back the same.
    void saveWritesTheProgramsFile()
    {
        OneBody f;
        const QString name = QString::fromUtf8("Şahin ğüı ā");
        f.report.Name = name;
        const QString path = m_dir.filePath(QStringLiteral("turkish.vor"));
        QString error;
        SaveReportFile(f.report, path);
        const QString out = m_dir.filePath(QStringLiteral("resaved.vor"));
        int code = -1;
        run({path, QStringLiteral("--save"), out}, &code, &error);
        QVERIFY2(code == 0, qPrintable(error));
        const QByteArray bytes = testsupport::readBytes(out);
        QCOMPARE(bytes, testsupport::readBytes(path));
        QVERIFY(bytes.contains("<Name>\xDE"
                               "ahin \xF0\xFC\xFD &#257;</Name>"));
        Vorbook back;
        QVERIFY(LoadReportFile(back, out, &error));
        QCOMPARE(back.Name, name);
    }

    // --save on a full disk fails, says why and leaves the file that was there.
    void saveOnAFullDiskKeepsTheFile()
    {
        testsupport::SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        OneBody f;
        f.report.Name = QStringLiteral("Old");
        const QString out = disk.filePath(QStringLiteral("out.vor"));
        SaveReportFile(f.report, out);
        const QByteArray old = testsupport::readBytes(out);
        QVERIFY(disk.fill());
        int code = -1;
        QString error;
        run({m_report, QStringLiteral("--save"), out}, &code, &error);
        QCOMPARE(code, 1);
        QVERIFY2(error.contains(QStringLiteral("ERROR 61 Report.Save: Cannot write \"") + out) &&
                     error.contains(QLatin1String("No space left on device")),
                 qPrintable(error));
        QCOMPARE(testsupport::readBytes(out), old);
        QCOMPARE(disk.entries(), QStringList{"out.vor"});
    }

    // --save over a file marked read-only (as a check-in leaves it) fails with 70 and
    // leaves the file, also here, where the run could write it anyway (root).
    void saveOverAReadOnlyFileFails()
    {
        OneBody f;
        f.report.Name = QStringLiteral("Checked in");
        const QString out = m_dir.filePath(QStringLiteral("checked-in.vor"));
        SaveReportFile(f.report, out);
        const QByteArray old = testsupport::readBytes(out);
        QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ReadGroup));
        int code = -1;
        QString error;
        run({m_report, QStringLiteral("--save"), out}, &code, &error);
        QCOMPARE(code, 1);
        QVERIFY2(error.contains(QStringLiteral("ERROR 70 Report.Save: Cannot write \"") + out +
                                QStringLiteral("\": Permission denied.")),
                 qPrintable(error));
        QCOMPARE(testsupport::readBytes(out), old);
        QVERIFY(!(QFile::permissions(out) & QFile::WriteOwner));
    }

    // --save and --pdf onto what is no regular file (a device, a FIFO, a folder, a link
    // to one) fail before anything is written, and say why; the node stays as it was and
    // nothing is left beside it. A device that fails every write is not removed.
    void outputOntoANodeRefused_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("kind");
        for (const char* option : {"--save", "--pdf"}) {
            for (const char* kind :
                 {"null device", "full device", "FIFO", "link to null device", "folder"}) {
                // Built here: GCC's -O3 warns that addRow's format could overflow its buffer.
                const QByteArray name = QByteArray(option) + " onto a " + kind;
                QTest::newRow(name.constData()) << option << kind;
            }
        }
    }
    void outputOntoANodeRefused()
    {
        QFETCH(QString, option);
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("out"));
        QString why;
        if (!testsupport::makeFileNode(kind, out, &why))
            QSKIP(qPrintable(why));
        const QDir::Filters all =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList entries = QDir(folder.path()).entryList(all);
        const testsupport::FileNode node = testsupport::fileNodeAt(out);
        const testsupport::FileNode real = testsupport::fileNodeAt(out + QStringLiteral(".real"));
        int code = -1;
        QString err;
        run({m_report, option, out}, &code, &err);
        QCOMPARE(code, 1);
        const QString expected =
            option == u"--save"
                ? QStringLiteral("ERROR 75 Report.Save: Cannot write \"%1\": Not a regular file. "
                                 "The file on disk was left as it was.\n")
                : QStringLiteral("GDIPrinter.StartDocument: Cannot write the PDF file \"%1\": Not "
                                 "a regular file\n");
        QVERIFY2(err.endsWith(expected.arg(out)), qPrintable(err));
        QVERIFY(testsupport::fileNodeAt(out) == node);
        QVERIFY(testsupport::fileNodeAt(out + QStringLiteral(".real")) == real);
        QCOMPARE(QDir(folder.path()).entryList(all), entries);
    }

    // A report quick to lay out and slow to print: each of its pages shows a large
    // picture of noise, which is read and drawn as the page is printed.
    QString slowToPrint() { return noisyReport(QStringLiteral("slow-to-print"), 150, 2000); }

    // A report of `pages` pages, each showing a picture of noise `side` pixels square.
    QString noisyReport(const QString& name, int pages, int side)
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".vor"));
        if (QFile::exists(path))
            return path;
        QImage noise(side, side, QImage::Format_RGB32);
        for (int y = 0; y < noise.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
            QRandomGenerator::global()->fillRange(line, noise.width());
        }
        const QString picture = m_dir.filePath(name + QStringLiteral(".png"));
        if (!noise.save(picture, "PNG", 100))
            return {};
        OneBody f;
        f.report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=" VOR_TEST_DATA_DIR
                                                    "/../../examples/example.sqlite");
        f.group->DataSourceType = 1; // its own query
        f.group->GroupDataSet().AddData(
            QStringLiteral("n"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) SELECT i FROM n")
                .arg(pages));
        f.body().Height = 250; // a page each
        auto field = f.body().VorObjs().AddNewField(10, 10, 150, 150, false);
        field->setName(QStringLiteral("Noise"));
        field->FieldType = fieldtype::Picture;
        field->setValue(picture);
        SaveReportFile(f.report, path);
        return path;
    }

    static int signalNamed(const QString& name)
    {
        for (int signal = 1; signal < SIGRTMIN; ++signal) {
            if (const char* abbreviation = sigabbrev_np(signal);
                abbreviation && name == QLatin1String("SIG") + QLatin1String(abbreviation))
                return signal;
        }
        return 0;
    }

    // A PDF run that does not complete leaves the PDF that was there exactly as it was
    // and no new file beside it: one stopped by --timeout while it prints (the process
    // ends at once, as nothing interrupts printing), one stopped by SIGTERM or SIGINT
    // while it writes, and one killed while it writes. The new file has no name until it
    // is complete, so none leaves one; on a file system without unnamed files (a FUSE
    // folder here, as a FAT stick or a network share) it is named from the start, and
    // the run removes it as it is stopped. Only a killed run cannot.
    void stoppedPdfRunKeepsTheOldPdf_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("fuse");
        for (const bool fuse : {false, true}) {
            const char* where = fuse ? "FUSE folder" : "folder";
            QTest::addRow("--timeout, %s", where) << "timeout" << fuse;
            QTest::addRow("SIGTERM, %s", where) << "SIGTERM" << fuse;
            QTest::addRow("SIGINT, %s", where) << "SIGINT" << fuse;
            if (!fuse)
                QTest::addRow("killed, %s", where) << "SIGKILL" << fuse;
        }
        // Every other signal whose default action ends the process removes the new file
        // too: a few of them, where it has a name.
        for (const char* signal : {"SIGHUP", "SIGQUIT", "SIGUSR1", "SIGALRM", "SIGPIPE", "SIGXCPU"})
            QTest::addRow("%s, FUSE folder", signal) << signal << true;
    }
    void stoppedPdfRunKeepsTheOldPdf()
    {
        QFETCH(QString, stop);
        QFETCH(bool, fuse);
        if (stop == u"SIGINT") {
            struct sigaction inherited = {};
            ::sigaction(SIGINT, nullptr, &inherited);
            if (inherited.sa_handler == SIG_IGN)
                QSKIP("SIGINT is ignored in this process (started in the background), and so "
                      "in vorrun");
        }
        const QString report = slowToPrint();
        QVERIFY(!report.isEmpty());
        QTemporaryDir ordinary;
        std::optional<testsupport::FuseFolder> fuseFolder;
        if (fuse) {
            fuseFolder.emplace();
            if (!fuseFolder->isUsable())
                QSKIP(qPrintable(fuseFolder->why()));
        }
        const QString folder = fuse ? fuseFolder->path() : ordinary.path();
        const QString out = QDir(folder).filePath(QStringLiteral("report.pdf"));
        const QByteArray old = "%PDF-1.4 the good old document";
        {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        const QDir::Filters all =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        if (stop == u"timeout") {
            int code = -1;
            QString err;
            run({report, QStringLiteral("--pdf"), out, QStringLiteral("--timeout"),
                 QStringLiteral("1")},
                &code, &err);
            QCOMPARE(code, 1);
            QVERIFY2(err.endsWith(QStringLiteral("vorrun: stopped after 1 s (--timeout)\n"
                                                 "ERROR 18 vorrun: the run did not finish in "
                                                 "time\n")),
                     qPrintable(err));
        } else {
            QProcess p;
            // A signal that dumps core (SIGQUIT, SIGXCPU) leaves none.
            p.setChildProcessModifier([] {
                const struct rlimit noCore = {0, 0};
                ::setrlimit(RLIMIT_CORE, &noCore);
            });
            p.start(vorrun(), {report, QStringLiteral("--pdf"), out});
            QVERIFY(p.waitForStarted());
            // Once the run holds a file open in the output's folder, it writes the PDF.
            const QString fds = QStringLiteral("/proc/%1/fd").arg(p.processId());
            auto writing = [&] {
                const QFileInfoList list = QDir(fds).entryInfoList(QDir::Files | QDir::System);
                return std::any_of(list.begin(), list.end(), [&](const QFileInfo& fd) {
                    return fd.symLinkTarget().startsWith(folder + QLatin1Char('/'));
                });
            };
            QDeadlineTimer bound(std::chrono::minutes(5));
            while (p.state() == QProcess::Running && !writing() && !bound.hasExpired())
                QThread::msleep(1);
            // Held still, it is seen still writing, then stopped.
            ::kill(pid_t(p.processId()), SIGSTOP);
            QVERIFY2(p.state() == QProcess::Running && writing(),
                     "the run ended, or did not start writing the PDF within 5 minutes, "
                     "before it could be stopped while writing it");
            if (fuse) {
                // The folder has no unnamed files: the new file is there under its name.
                const QStringList meanwhile = QDir(folder).entryList(all);
                QVERIFY2(meanwhile.size() == 2 && meanwhile
                                                          .filter(QRegularExpression(QStringLiteral(
                                                              "^\\.report\\.pdf\\.[0-9a-f]{"
                                                              "8}\\.tmp$")))
                                                          .size() == 1,
                         qPrintable(meanwhile.join(u' ')));
            }
            const int signal = signalNamed(stop);
            QVERIFY(signal > 0);
            ::kill(pid_t(p.processId()), signal);
            ::kill(pid_t(p.processId()), SIGCONT);
            QVERIFY2(p.waitForFinished(60000), "vorrun did not end within 60 s of the signal");
            QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(testsupport::readBytes(out), old);
        QCOMPARE(QDir(folder).entryList(all), QStringList{"report.pdf"});
    }

    // A run whose time is up while it prints either fails with error 18 and leaves the
    // PDF that was there as it was, or has put its complete PDF in place first and
    // succeeds: never the new PDF with a failure. The run is held (SIGSTOP) as it prints
    // until its time is up, then let go: it finishes printing well within the moment
    // the bound leaves a run still going, so the time and the new file race to the end.
    void timeoutWhilePrintingDecidesOnce()
    {
        const QString report = noisyReport(QStringLiteral("quick-to-print"), 12, 700);
        QVERIFY(!report.isEmpty());
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("report.pdf"));
        const QByteArray old = "%PDF-1.4 the good old document";
        const QDir::Filters all =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        constexpr int seconds = 1;
        bool held = false;
        for (int attempt = 0; attempt < 5 && !held; ++attempt) {
            {
                QFile f(out);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(old);
            }
            QProcess p;
            p.start(vorrun(), {report, QStringLiteral("--pdf"), out, QStringLiteral("--timeout"),
                               QString::number(seconds)});
            QVERIFY(p.waitForStarted());
            const QString fds = QStringLiteral("/proc/%1/fd").arg(p.processId());
            auto writing = [&] {
                const QFileInfoList list = QDir(fds).entryInfoList(QDir::Files | QDir::System);
                return std::any_of(list.begin(), list.end(), [&](const QFileInfo& fd) {
                    return fd.symLinkTarget().startsWith(folder.path() + QLatin1Char('/'));
                });
            };
            QDeadlineTimer bound(std::chrono::minutes(5));
            while (p.state() == QProcess::Running && !writing() && !bound.hasExpired())
                QThread::msleep(1);
            ::kill(pid_t(p.processId()), SIGSTOP);
            held = p.state() == QProcess::Running && writing();
            // Its time runs out while it is held: the bound started before it printed.
            if (held)
                QThread::msleep(seconds * 1000 + 500);
            ::kill(pid_t(p.processId()), SIGCONT);
            QVERIFY2(p.waitForFinished(120000), "vorrun did not end within 2 minutes");
            const QString err = QString::fromUtf8(p.readAllStandardError());
            const QByteArray now = testsupport::readBytes(out);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            if (p.exitCode() == 0) {
                QVERIFY2(now != old && now.startsWith("%PDF-"), qPrintable(err));
                QCOMPARE(vortest::pdfPageCount(out), 12);
            } else {
                QCOMPARE(p.exitCode(), 1);
                QVERIFY2(err.endsWith(QStringLiteral("vorrun: stopped after 1 s (--timeout)\n"
                                                     "ERROR 18 vorrun: the run did not finish in "
                                                     "time\n")),
                         qPrintable(err));
                QVERIFY2(now == old, "the run failed and the PDF is not the old one");
            }
            QCOMPARE(QDir(folder.path()).entryList(all), QStringList{"report.pdf"});
        }
        QVERIFY2(held, "in 5 runs, none was still printing when the test could hold it");
    }

    // A PDF file that cannot be written fails the run before the report runs (here a
    // report whose script never ends), naming the file and why: a name longer than the
    // folder takes, a folder that is not there.
    void pdfFileCheckedBeforeTheRun_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("why");
        QTest::newRow("name of 256 bytes")
            << QString(252, u'n') + QStringLiteral(".pdf")
            << QStringLiteral("File name too long (256 bytes; the folder takes at most 255)");
        QTest::newRow("name of 256 bytes, two-byte letters")
            << QString(126, QChar(0x015F)) + QStringLiteral(".pdf")
            << QStringLiteral("File name too long (256 bytes; the folder takes at most 255)");
        QTest::newRow("missing folder")
            << QStringLiteral("no/such/out.pdf") << QStringLiteral("No such file or directory");
    }
    void pdfFileCheckedBeforeTheRun()
    {
        QFETCH(QString, name);
        QFETCH(QString, why);
        QTemporaryDir folder;
        const QString out = folder.filePath(name);
        int code = -1;
        QString err;
        run({QStringLiteral(VOR_TEST_DATA_DIR "/report/script-endless.vor"),
             QStringLiteral("--pdf"), out, QStringLiteral("--timeout"), QStringLiteral("3")},
            &code, &err);
        QCOMPARE(code, 1);
        QVERIFY2(!err.contains(QStringLiteral("--timeout")) &&
                     !err.contains(QStringLiteral("Script")),
                 qPrintable(err));
        QVERIFY2(err.endsWith(QStringLiteral("GDIPrinter.StartDocument: Cannot write the PDF file "
                                             "\"%1\": %2\n")
                                  .arg(out, why)),
                 qPrintable(err));
        QCOMPARE(
            QDir(folder.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList());
    }

    // An error whose text ends a line with a lone CR prints it as a line break: on a
    // terminal the CR would write the next line over the source.
    void errorTextLineBreaks()
    {
        int code = 0;
        QString err;
        run({QStringLiteral(VOR_TEST_DATA_DIR "/report/script-raise-cr.vor")}, &code, &err);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("First line\nsecond line\n")), qPrintable(err));
        QVERIFY2(!err.contains(QRegularExpression(QStringLiteral("\r(?!\n)"))), qPrintable(err));
    }

    // The example names its database relative to itself: it runs from any folder.
    void exampleRunsFromAnyFolder()
    {
        int code = -1;
        QString err;
        const QStringList lines =
            run({QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/invoices.vor")}, &code, &err,
                m_dir.path());
        QVERIFY2(code == 0, qPrintable(err));
        QVERIFY(lines.size() > 100);
    }

    void errorsExitNonZero()
    {
        int code = 0;
        QString err;
        run({m_dir.filePath(QStringLiteral("missing.vor"))}, &code, &err);
        QVERIFY(code != 0);
        QVERIFY2(err.contains(QRegularExpression(QStringLiteral("(^|\n)ERROR "))), qPrintable(err));
        run({m_report, QStringLiteral("--param"), QStringLiteral("novalue")}, &code, &err);
        QVERIFY(code != 0);
        QVERIFY2(err.contains(QStringLiteral("ERROR 5 vorrun: --param takes name=value")),
                 qPrintable(err));
    }

    // A syntax error in the report's Script, which the run itself never calls, stops
    // the run before its first script: vorrun fails, names the script, line and column.
    void syntaxErrorInTheReportScript()
    {
        int code = 0;
        QString err;
        const QStringList out =
            run({QStringLiteral(VOR_TEST_DATA_DIR "/report/script-syntax.vor")}, &code, &err);
        QCOMPARE(code, 1);
        QVERIFY(out.isEmpty());
        QVERIFY2(err.contains(QRegularExpression(QStringLiteral(
                     "(^|\n)ERROR [1-9][0-9]* Vorlane\\.PrintToPages->Report\\(Syntax\\)\\."
                     "RunScript\\(ShowScript\\): \r\nLine: 2\r\nColumn: 11\r\n"))),
                 qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("\r\nText: total = 1 +\r\n")), qPrintable(err));
    }

    // A report script that never ends is stopped by --timeout with a clear error.
    void timeoutStopsEndlessScript()
    {
        int code = 0;
        QString err;
        run({QStringLiteral(VOR_TEST_DATA_DIR "/report/script-endless.vor"),
             QStringLiteral("--timeout"), QStringLiteral("1")},
            &code, &err);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("vorrun: stopped after 1 s (--timeout)\nERROR 18 "
                                             "Vorlane.PrintToPages->Report(Endless).RunScript("
                                             "PreScript): \r\nLine: 1\r\n")),
                 qPrintable(err));
        QVERIFY2(err.endsWith(QStringLiteral("The script was interrupted\n")), qPrintable(err));
        run({m_report, QStringLiteral("--timeout"), QStringLiteral("soon")}, &code, &err);
        QVERIFY2(
            err.contains(QStringLiteral("ERROR 5 vorrun: --timeout takes a number of seconds")),
            qPrintable(err));
    }

    // A report script that passes the bound on what the report's scripts hold together
    // (its services' scriptMemoryLimit, here vorrun's --memory-limit) ends the run with
    // "Out of memory" at its line. The process runs in an address space of its own size,
    // so memory the bound did not count would fail an allocation, which must not abort it.
    void scriptPastTheMemoryBound_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("globals ExecuteGlobal makes")
            << QStringLiteral("Dim parts(9999)\r\nFor k = 0 To 100000\r\n For j = 0 To 9999\r\n"
                              "  parts(j) = \"Dim v\" & k & \"_\" & j & \" : v\" & k & \"_\" & j & "
                              "\" = String(1000, \"\"x\"\") & \" & k\r\n Next\r\n"
                              " ExecuteGlobal Join(parts, \":\")\r\nNext")
            << QStringList{QStringLiteral("1"), QStringLiteral("6")};
        QTest::newRow("PropertyCache items")
            << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\r\n"
                              "For i = 1 To 100000000\r\n c.Add \"k\" & i, i\r\nNext")
            << QStringList{QStringLiteral("3")};
    }
    void scriptPastTheMemoryBound()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, lines);
        OneBody f;
        f.report.PreScript = script;
        f.body().VorObjs().AddNewField(10, 10, 60, 15, false)->setValue(QStringLiteral("Hello"));
        const QString path = m_dir.filePath(QStringLiteral("memory-bound.vor"));
        SaveReportFile(f.report, path);
        QProcess p;
        // The sanitizer reserves terabytes of address space for itself.
        if (!testsupport::UnderSanitizer)
            p.setChildProcessModifier([] {
                constexpr rlim_t bytes = rlim_t(2048) * 1024 * 1024;
                const rlimit limit{bytes, bytes};
                setrlimit(RLIMIT_AS, &limit);
            });
        p.start(vorrun(), {path, QStringLiteral("--memory-limit"), QStringLiteral("256")});
        QVERIFY2(p.waitForFinished(600000), "vorrun did not finish within 10 minutes");
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(err));
        QCOMPARE(p.exitCode(), 1);
        // The line text of code ExecuteGlobal ran can be long: the message is shown cut.
        const QString shown = err.left(600);
        static const QRegularExpression error(
            QStringLiteral(
                "ERROR 7 Vorlane\\.PrintToPages->Report\\(R\\)\\.RunScript\\(PreScript\\): "
                "\\r?\\nLine: (\\d+)\\r?\\n.*\\nOut of memory\\n$"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = error.match(err);
        QVERIFY2(m.hasMatch(), qPrintable(shown));
        QVERIFY2(lines.contains(m.captured(1)), qPrintable(shown));
    }

    // A timeout that lands while a Class_Terminate runs fails the run with error 18,
    // wherever the instance was released, and nothing is printed.
    void timeoutStopsClassTerminate_data()
    {
        QTest::addColumn<QString>("release");
        QTest::newRow("by a statement") << "Dim o : Set o = New C : Set o = Nothing";
        QTest::newRow("at the end of the script") << "Dim o : Set o = New C";
        QTest::newRow("by the reset after the script") << "ExecuteGlobal \"Set g = New C\"";
    }
    void timeoutStopsClassTerminate()
    {
        QFETCH(QString, release);
        OneBody f;
        f.report.PreScript =
            QStringLiteral("ExecuteGlobal \"Class C : Private Sub Class_Terminate() : Do : Loop : "
                           "End Sub : End Class\"\r\n") +
            release;
        f.body().VorObjs().AddNewField(10, 10, 60, 15, false)->setValue(QStringLiteral("Hello"));
        const QString path = m_dir.filePath(QStringLiteral("endless-terminate.vor"));
        SaveReportFile(f.report, path);
        for (const QStringList& output :
             {QStringList{},
              QStringList{QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("t.pdf"))}}) {
            int code = 0;
            QString err;
            const QStringList lines =
                run(QStringList{path, QStringLiteral("--timeout"), QStringLiteral("1")} + output,
                    &code, &err);
            QCOMPARE(code, 1);
            QVERIFY2(err.contains(QStringLiteral("vorrun: stopped after 1 s (--timeout)\nERROR 18 "
                                                 "Vorlane.PrintToPages->Report(")),
                     qPrintable(err));
            QVERIFY2(err.endsWith(QStringLiteral("The script was interrupted\n")), qPrintable(err));
            QVERIFY(lines.isEmpty());
        }
    }

    // A database file named through the SQLite ODBC driver that is not there fails the
    // run, as with Provider=SQLite, and is not made: not beside the report, not in the
    // current folder.
    void missingOdbcSqliteFileIsNotMade()
    {
        if (!ado::registeredOdbcDrivers().contains(QStringLiteral("SQLite3")))
            QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs "
                  "it)");
        QTemporaryDir reports;
        QTemporaryDir current;
        OneBody f;
        f.report.sConnectionString = QStringLiteral("Driver={SQLite3};Database=missing.sqlite");
        f.group->DataSourceType = 1; // its own query
        f.group->GroupDataSet().AddData(QStringLiteral("n"), QStringLiteral("SELECT 1 AS c"));
        const QString path = reports.filePath(QStringLiteral("odbc-sqlite.vor"));
        SaveReportFile(f.report, path);
        int code = 0;
        QString err;
        const QStringList lines = run({path}, &code, &err, current.path());
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("SQLite3: the database file \"missing.sqlite\" does "
                                             "not exist")),
                 qPrintable(err));
        QVERIFY(lines.isEmpty());
        QVERIFY(!QFile::exists(reports.filePath(QStringLiteral("missing.sqlite"))));
        QVERIFY(!QFile::exists(current.filePath(QStringLiteral("missing.sqlite"))));
    }

    // A run whose database server never answers (a local socket that takes connections
    // and says nothing) fails with the connection's error, having tried to connect once:
    // its ConnectionTimeout is spent once, not once for the group's data set and again
    // for its query. The connections are counted where they arrive.
    void silentServerIsConnectedToOnce()
    {
        if (!ado::registeredOdbcDrivers().contains(QStringLiteral("PostgreSQL Unicode")))
            QSKIP("the PostgreSQL ODBC driver is not installed");
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        OneBody f;
        f.report.sConnectionString =
            QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;"
                           "Port=%1;Database=vor;UID=vor;PWD=vor-pw")
                .arg(silent.serverPort());
        f.report.iConnectionTimeout = 2;
        f.group->DataSourceType = 1; // its own query
        f.group->GroupDataSet().AddData(QStringLiteral("n"), QStringLiteral("SELECT 1 AS c"));
        const QString path = m_dir.filePath(QStringLiteral("silent-server.vor"));
        SaveReportFile(f.report, path);
        int code = 0;
        QString err;
        run({path}, &code, &err);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral("timeout")), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("vor-pw")), qPrintable(err));
        int connections = 0;
        while (silent.waitForNewConnection(0) || silent.hasPendingConnections()) {
            delete silent.nextPendingConnection();
            ++connections;
        }
        QCOMPARE(connections, 1);
    }

    // --timeout bounds the whole run, not only scripts: a run still busy when the time
    // is up (here its query, which nothing interrupts) is stopped with error 18.
    void timeoutStopsTheWholeRun()
    {
        OneBody f;
        f.report.sConnectionString = QStringLiteral("Provider=SQLite;Data Source=" VOR_TEST_DATA_DIR
                                                    "/../../examples/example.sqlite");
        f.report.iCommandTimeout = 0;
        f.group->DataSourceType = 1; // its own query
        f.group->GroupDataSet().AddData(
            QStringLiteral("n"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 1000000000000) SELECT count(*) AS c FROM n"));
        auto field = f.body().VorObjs().AddNewField(10, 10, 60, 15, false);
        field->setName(QStringLiteral("Count"));
        field->FieldType = 2;
        field->setValue(QStringLiteral("[c]"));
        const QString path = m_dir.filePath(QStringLiteral("endless-query.vor"));
        SaveReportFile(f.report, path);
        for (const QStringList& output :
             {QStringList{},
              QStringList{QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("q.pdf"))}}) {
            int code = 0;
            QString err;
            const QStringList lines =
                run(QStringList{path, QStringLiteral("--timeout"), QStringLiteral("1")} + output,
                    &code, &err);
            QCOMPARE(code, 1);
            QVERIFY2(err.endsWith(QStringLiteral("vorrun: stopped after 1 s (--timeout)\n"
                                                 "ERROR 18 vorrun: the run did not finish in "
                                                 "time\n")),
                     qPrintable(err));
            QVERIFY(lines.isEmpty());
        }
    }

    // A rich text of 40,000 lines prints, every line once, over as many pages as it
    // takes: as page copies and to PDF.
    void longRichTextPrints()
    {
        constexpr int lines = 40000;
        OneBody f;
        auto rtf = f.body().VorObjs().AddNewRTF(10, 5, 100, 25, false);
        rtf->setName(QStringLiteral("Long"));
        rtf->Value = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
                                    "\\f0\\fs24 ") +
                     QStringLiteral("x\\par ").repeated(lines - 1) + QStringLiteral("x}");
        const QString path = m_dir.filePath(QStringLiteral("long-rtf.vor"));
        SaveReportFile(f.report, path);

        int code = -1;
        QString err;
        const QStringList copies = run({path}, &code, &err);
        QVERIFY2(code == 0, qPrintable(err));
        QVERIFY(copies.size() > 100);
        for (int i = 0; i < copies.size(); ++i) {
            const QJsonObject o = QJsonDocument::fromJson(copies.at(i).toUtf8()).object();
            QCOMPARE(o.value("name").toString(), QStringLiteral("Long"));
            QCOMPARE(o.value("page").toInt(), i + 1);
        }

        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils are not installed");
        const QString pdf = m_dir.filePath(QStringLiteral("long-rtf.pdf"));
        run({path, QStringLiteral("--pdf"), pdf}, &code, &err);
        QVERIFY2(code == 0, qPrintable(err));
        QMap<int, int> perPage;
        int words = 0;
        for (const vortest::PdfWord& w : vortest::pdfWords(pdf)) {
            QCOMPARE(w.text, QStringLiteral("x"));
            ++perPage[w.page];
            ++words;
        }
        QCOMPARE(words, lines);
        QCOMPARE(perPage.size(), copies.size());
        QCOMPARE(perPage.lastKey(), copies.size());
        // The pages it continues on alike; the first holds less (the text starts below
        // the top), the last the rest.
        const int full = perPage.value(2);
        QVERIFY(perPage.first() > 0 && perPage.first() <= full);
        for (int page = 2; page < perPage.size(); ++page)
            QCOMPARE(perPage.value(page), full);
        QVERIFY(perPage.last() > 0 && perPage.last() <= full);
    }

    // A section script may close its wrapper and define a class; one whose
    // Class_Terminate makes a new instance of itself fails the run instead of the process.
    void terminateRecursionFailsTheRun()
    {
        int code = 0;
        QString err;
        run({QStringLiteral(VOR_TEST_DATA_DIR "/report/script-terminate-recursion.vor")}, &code,
            &err);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QStringLiteral(
                     "ERROR 28 Vorlane.PrintToPages->MAIN Body.RunScript(PreScript): ")),
                 qPrintable(err));
        QVERIFY2(err.endsWith(QStringLiteral("Out of stack space\n")), qPrintable(err));
    }

    void unusableConnectionIsAnError()
    {
        int code = 0;
        QString err;
        run({m_report, QStringLiteral("--connection"),
             QStringLiteral("Provider=SQLite;Data Source=") +
                 m_dir.filePath("none/missing.sqlite")},
            &code, &err);
        QVERIFY(code != 0);
        QVERIFY2(err.contains(QRegularExpression(QStringLiteral("(^|\\n)ERROR -?\\d+ "))),
                 qPrintable(err));
    }

    // A comment in the middle of a group's query is left out and the rest of the query
    // kept: the WHERE after it still picks one customer of three.
    void commentInsideTheQueryKeepsTheWhere()
    {
        const QString folder = m_dir.filePath(QStringLiteral("querycomment"));
        QVERIFY(QDir().mkpath(folder));
        const QString report = folder + QStringLiteral("/query-comment.vor");
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/report/query-comment.vor"), report));
        const QString script = folder + QStringLiteral("/customers.sql");
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);\n"
                    "INSERT INTO customers VALUES (1, 'Alice');\n"
                    "INSERT INTO customers VALUES (2, 'Bob');\n"
                    "INSERT INTO customers VALUES (3, 'Carol');\n");
        }
        QVERIFY(testsupport::buildSqlite(script, folder + QStringLiteral("/customers.sqlite")));
        int code = -1;
        QString err;
        const QStringList lines = run({report}, &code, &err);
        QVERIFY2(code == 0, qPrintable(err));
        QStringList names;
        for (const QString& line : lines)
            names << QJsonDocument::fromJson(line.toUtf8()).object().value("text").toString();
        QCOMPARE(names, QStringList{QStringLiteral("Bob")});
    }

    void saveWritesReportText()
    {
        int code = -1;
        const QString out = m_dir.filePath(QStringLiteral("saved.txt"));
        run({m_report, QStringLiteral("--save"), out, QStringLiteral("--param"),
             QStringLiteral("Who=me")},
            &code);
        QCOMPARE(code, 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Quarterly Sales Ledger"));
    }

    void pdfHasTheText()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        int code = -1;
        const QString pdf = m_dir.filePath(QStringLiteral("out.pdf"));
        QString err;
        run({m_report, QStringLiteral("--pdf"), pdf}, &code, &err);
        QVERIFY2(code == 0, qPrintable(err));
        QVERIFY(vortest::pdfText(pdf).contains("Quarterly Sales Ledger"));
    }

    void pngShowsPictureAndText()
    {
        vortest::ReportRunner runner(800, 1100, 96);
        runner.load(m_report);
        QVERIFY(runner.run());
        QCOMPARE(runner.pageCount(), 1);
        const QString png = m_dir.filePath(QStringLiteral("page1.png"));
        QVERIFY(runner.renderPng(1, png));
        QImage img(png);
        QVERIFY(!img.isNull());
        // The stretched picture fills its box (10..30 mm across, 30..50 mm down).
        const double pxPerMm = 96 / 25.4;
        QCOMPARE(img.pixelColor(int(20 * pxPerMm), int(40 * pxPerMm)), QColor(Qt::red));
        // Some dark text pixels in the title's box.
        int dark = 0;
        for (int y = int(10 * pxPerMm); y < int(20 * pxPerMm); ++y)
            for (int x = int(10 * pxPerMm); x < int(150 * pxPerMm); ++x)
                dark += img.pixelColor(x, y).lightness() < 100;
        QVERIFY(dark > 50);
    }

    void pictureSizing_data()
    {
        QTest::addColumn<int>("noClip");
        QTest::addColumn<int>("expandTabs");
        QTest::addColumn<bool>("redOutsideBox");
        QTest::addColumn<bool>("redAtBoxCorner");
        QTest::newRow("own size spills") << 1 << 0 << true << true;
        QTest::newRow("clipped to box") << 0 << 0 << false << true;
        QTest::newRow("stretched into box") << 0 << 1 << false << true;
    }
    void pictureSizing()
    {
        QFETCH(int, noClip);
        QFETCH(int, expandTabs);
        QFETCH(bool, redOutsideBox);
        QFETCH(bool, redAtBoxCorner);
        // 200 px at 96 dpi is about 53 mm: larger than the 20 mm box.
        const QString big = m_dir.filePath(QStringLiteral("big.png"));
        QImage red(200, 200, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(big, "PNG"));
        vortest::ReportRunner runner(800, 1100, 96);
        Vorbook& r = runner.report();
        r.InitNewReport();
        VorGroup* g = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto pic = g->Body()->VorObjs().AddNewField(10, 10, 30, 30, false);
        pic->FieldType = fieldtype::Picture;
        pic->NoClip = noClip;
        pic->ExpandTabs = expandTabs;
        pic->setValue(big);
        QVERIFY(runner.run());
        const QString png = m_dir.filePath(QStringLiteral("pic.png"));
        QVERIFY(runner.renderPng(1, png));
        const QImage img(png);
        const double px = 96 / 25.4;
        QCOMPARE(img.pixelColor(int(28 * px), int(28 * px)) == QColor(Qt::red), redAtBoxCorner);
        QCOMPARE(img.pixelColor(int(40 * px), int(40 * px)) == QColor(Qt::red), redOutsideBox);
    }

    // A report whose one field holds a long text of words: on one line, or wrapped,
    // clipped to its box either way.
    QString longTextReport(const QString& name, const QString& text, bool wrapped)
    {
        OneBody f;
        auto field = f.body().VorObjs().AddNewField(10, 10, 100, 16, false);
        field->setName(QStringLiteral("Note"));
        field->TextFont().Name = QStringLiteral("DejaVu Sans");
        field->MultiLine = wrapped ? 1 : 0;
        field->WordBreak = wrapped ? 1 : 0;
        field->setValue(text);
        const QString path = m_dir.filePath(name);
        SaveReportFile(f.report, path);
        return path;
    }

    static QString words(qsizetype length)
    {
        static const char* const list[] = {"alpha", "beta",  "gamma", "delta",  "report", "page",
                                           "order", "total", "line",  "column", "group",  "sum"};
        QString text;
        for (int i = 0; text.size() < length; ++i)
            text += QLatin1String(list[(i * 7) % 12]) + QLatin1Char(' ');
        return text.left(length);
    }

    // A field holding 300,000 characters shows what the same field holding only its
    // first thousand shows, on the screen and in a PDF, and its copy still carries the
    // whole text. The PDF gets the glyphs near the box only: the rest of a line the box
    // cuts off is neither shaped nor written (pdftotext would not tell: it leaves out
    // what lies off the page).
    void longTextShowsItsStart_data()
    {
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("one line") << false;
        QTest::newRow("wrapped") << true;
    }
    void longTextShowsItsStart()
    {
        QFETCH(bool, wrapped);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext missing");
        const QString text = words(300000);
        const QString longer = longTextReport(QStringLiteral("long.vor"), text, wrapped);
        const QString start = longTextReport(QStringLiteral("start.vor"), text.left(1000), wrapped);

        int code = -1;
        QString err;
        const QStringList lines = run({longer}, &code, &err);
        QVERIFY2(code == 0, qPrintable(err));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(lines[0].toUtf8()).object().value("text").toString(),
                 text);

        QImage shown[2], printed[2];
        QString pdfText[2];
        qint64 pdfSize[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const QString report = i == 0 ? longer : start;
            vortest::ReportRunner runner(400, 200, 96);
            runner.load(report);
            QVERIFY(runner.run());
            const QString png = m_dir.filePath(QStringLiteral("text%1.png").arg(i));
            QVERIFY(runner.renderPng(1, png));
            shown[i] = QImage(png);
            const QString pdf = m_dir.filePath(QStringLiteral("text%1.pdf").arg(i));
            run({report, QStringLiteral("--pdf"), pdf}, &code, &err);
            QVERIFY2(code == 0, qPrintable(err));
            pdfText[i] = vortest::pdfText(pdf).simplified();
            pdfSize[i] = QFileInfo(pdf).size();
            printed[i] = vortest::pdfPageImage(pdf, 1, 100);
        }
        QCOMPARE(shown[0], shown[1]);
        QVERIFY(!printed[1].isNull());
        QCOMPARE(printed[0], printed[1]);
        QVERIFY(!pdfText[1].isEmpty());
        QVERIFY(pdfText[0].startsWith(pdfText[1].left(100)));
        // A few thousand glyphs past the box at most (they compress to a kilobyte or
        // two), not the 300,000 of the whole line.
        QVERIFY2(pdfSize[0] < pdfSize[1] + 16 * 1024,
                 qPrintable(QStringLiteral("%1 bytes against %2").arg(pdfSize[0]).arg(pdfSize[1])));
    }

    // A copy's JSON line is what QJsonDocument writes for it, however long its text and
    // whatever it holds.
    void copyJsonWritesTheDocument_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        const QString field = QStringLiteral("Field");
        QTest::newRow("empty") << field << QString();
        QTest::newRow("escapes") << field
                                 << QStringLiteral("q\" b\\ s/ t\t n\n r\r \u0007 \u007f \u001f");
        QTest::newRow("turkish") << field << QString::fromUtf8("İğüşçö ĞÜŞİÖÇ");
        QTest::newRow("surrogate pair") << field << QStringLiteral("a\U0001F600b");
        QTest::newRow("half a pair")
            << field << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00);
        // A pair across the place where a long text is cut into pieces.
        QTest::newRow("long, a pair at a piece's end")
            << field << QString(65535, u'a') + QStringLiteral("\U0001F600") + QString(70000, u'"');
        QTest::newRow("long escapes") << field << QStringLiteral("\\\n\u0001").repeated(50000);
        QTest::newRow("rich text") << QStringLiteral("RTF") << QStringLiteral("{\\rtf1 x}");
        QTest::newRow("shape") << QStringLiteral("Shape") << QString();
    }
    void copyJsonWritesTheDocument()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        vortest::PageCopy c;
        c.page = 3;
        c.kind = kind;
        c.name = QStringLiteral("Note \"1\"");
        c.x1 = -5;
        c.y1 = 10;
        c.x2 = 200;
        c.y2 = 2147483647;
        c.text = text;
        QJsonObject o;
        o.insert(QStringLiteral("page"), c.page);
        o.insert(QStringLiteral("kind"), c.kind);
        o.insert(QStringLiteral("name"), c.name);
        o.insert(QStringLiteral("X1"), c.x1);
        o.insert(QStringLiteral("Y1"), c.y1);
        o.insert(QStringLiteral("X2"), c.x2);
        o.insert(QStringLiteral("Y2"), c.y2);
        if (kind != QStringLiteral("Shape"))
            o.insert(QStringLiteral("text"), c.text);
        QCOMPARE(vortest::copyJson(c), QJsonDocument(o).toJson(QJsonDocument::Compact));
    }

    void missingPictureDrawsFrameOnly()
    {
        vortest::ReportRunner runner(400, 400, 96);
        Vorbook& r = runner.report();
        r.InitNewReport();
        VorGroup* g = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto pic = g->Body()->VorObjs().AddNewField(10, 10, 30, 30, false);
        pic->FieldType = fieldtype::Picture;
        pic->setValue(m_dir.filePath(QStringLiteral("nothing.tif")));
        QVERIFY(runner.run());
        QVERIFY(runner.renderPng(1, m_dir.filePath(QStringLiteral("none.png"))));
    }
};

QTEST_MAIN(TestReportRunner)
#include "tst_reportrunner.moc"
