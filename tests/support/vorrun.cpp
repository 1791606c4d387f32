// Runs a report file headless and writes its page copies as JSON lines, prints it
// to a PDF file, or writes the report text back.
#include "common/ErrorReport.h"
#include "platform/vb/Convert.h"
#include "platform/vb/TemporaryFiles.h"
#include "platform/vb/Text.h"
#include "platform/vbscript/RunLimits.h"
#include "platform/vbscript/ScriptControl.h"
#include "report/ReportFile.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/ReportServices.h"
#include "tests/support/ReportRunner.h"

#include <QGuiApplication>
#include <QTextStream>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

// Bounds the whole run from a thread of its own. A run that has put its PDF or report
// file in place by the time it is up has done its work and ends with success. Else the
// run fails with error 18 and leaves the file that was there as it was: its file is no
// longer put in place (TemporaryFiles::stop()) and its scripts are interrupted, so a
// script that never ends fails it. When the run is still going a moment later (a query,
// layout or printing that takes the time, which nothing interrupts), the process is
// stopped with error 18, and the named new file being written is removed first.
class Watchdog
{
public:
    // What is left to the run once its scripts are interrupted.
    static constexpr std::chrono::seconds Grace{2};

    Watchdog(vbs::ScriptControl& engine, vb::TemporaryFiles& temporaries, int seconds)
        : m_thread([this, &engine, &temporaries, seconds] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_over; }))
                  return;
              // Whichever comes first, the time or the file put in place, decides.
              if (!temporaries.stop())
                  return;
              m_fired = true;
              engine.Interrupt();
              if (m_done.wait_for(lock, Grace, [this] { return m_over; }))
                  return;
              // The lock stays held: the run can no longer report an end of its own.
              temporaries.removeAll();
              const QByteArray text = QStringLiteral("vorrun: stopped after %1 s (--timeout)\n"
                                                     "ERROR 18 vorrun: the run did not finish "
                                                     "in time\n")
                                          .arg(seconds)
                                          .toLocal8Bit();
              std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
              std::fflush(stderr);
              std::_Exit(1);
          })
    {}
    ~Watchdog()
    {
        finish();
        m_thread.join();
    }
    // The run has ended, well or with an error it reports itself.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_all();
    }
    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    bool m_fired = false;
    std::thread m_thread; // last: it starts once the rest is set up
};

// The --param values. A number parameter's value is written as the report file writes
// it ("1250.5"; what earlier versions wrote, "1250,5", reads too), the same on every
// desktop; one that is no number fails the run, naming it.
Vorbook::ParameterValues parameterValues(Vorbook& report,
                                         const QList<std::pair<QString, QString>>& given)
{
    Vorbook::ParameterValues values;
    for (const auto& [name, text] : given) {
        const ReportParameterDefPtr p = report.Parameters().Item(vb::Variant(name));
        double d = 0;
        if (!p || p->DataType() != u"N" || vb::trimBlanks(text).isEmpty()) {
            vortest::addParameter(values, name, vb::Variant(text));
        } else if (vb::parseStoredNumber(text, &d)) {
            vortest::addParameter(values, name, vb::Variant::fromDouble(d));
        } else {
            throw vb::Error(5, QStringLiteral("vorrun"),
                            QStringLiteral("--param %1=%2: the value of a number parameter is a "
                                           "number written as the report file writes it, "
                                           "such as 1250.5")
                                .arg(name, text));
        }
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    QString file, connection, pdf, save;
    bool haveConnection = false;
    int timeout = 0;
    qint64 memoryLimit = 0;
    // The named new files of what is being written, removed when the run is stopped by
    // a signal or by --timeout; before the runner, which writes them.
    vb::ProgramSaves saves;
    vb::TemporaryFiles& temporaries = saves.files();
    // Its one file in place, the run has done its work: a stop after that is let go.
    temporaries.setDoneOnceReplaced(true);
    // Before the watchdog: its thread may still interrupt the report's scripts until
    // it is joined.
    vortest::ReportRunner runner;
    runner.setTemporaryFiles(&temporaries);
    std::unique_ptr<Watchdog> watchdog;
    QList<std::pair<QString, QString>> given; // --param name=value, in order
    try {
        for (int i = 1; i < args.size(); ++i) {
            const QString& a = args.at(i);
            auto next = [&]() -> QString {
                if (i + 1 >= args.size())
                    throw vb::Error(5, QStringLiteral("vorrun"),
                                    a + QStringLiteral(" needs a value"));
                return args.at(++i);
            };
            if (a == QLatin1String("--connection")) {
                connection = next();
                haveConnection = true;
            } else if (a == QLatin1String("--param")) {
                const QString p = next();
                const qsizetype eq = p.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    throw vb::Error(5, QStringLiteral("vorrun"),
                                    QStringLiteral("--param takes name=value"));
                given.append({p.left(eq), p.mid(eq + 1)});
            } else if (a == QLatin1String("--pdf")) {
                pdf = next();
            } else if (a == QLatin1String("--save")) {
                save = next();
            } else if (a == QLatin1String("--timeout")) {
                bool ok = false;
                timeout = next().toInt(&ok);
                if (!ok || timeout <= 0)
                    throw vb::Error(5, QStringLiteral("vorrun"),
                                    QStringLiteral("--timeout takes a number of seconds"));
            } else if (a == QLatin1String("--memory-limit")) {
                bool ok = false;
                const qint64 mebibytes = next().toLongLong(&ok);
                if (!ok || mebibytes <= 0 || mebibytes > (qint64(1) << 40))
                    throw vb::Error(5, QStringLiteral("vorrun"),
                                    QStringLiteral("--memory-limit takes a number of MiB"));
                memoryLimit = mebibytes * 1024 * 1024;
            } else if (file.isEmpty()) {
                file = a;
            } else {
                throw vb::Error(5, QStringLiteral("vorrun"), QStringLiteral("unexpected ") + a);
            }
        }
        if (file.isEmpty()) {
            err << "usage: vorrun REPORT [--connection TEXT] [--param name=value]... "
                   "[--timeout SECONDS] [--memory-limit MIB] [--pdf FILE | --save FILE]\n";
            return 2;
        }
        if (memoryLimit > 0) {
            // What the report's scripts may hold together, as a program sets it.
            auto services = std::make_shared<ReportServices>(*engineReportServices());
            services->scriptMemoryLimit = memoryLimit;
            runner.report().setServices(services);
        }
        if (timeout > 0)
            watchdog = std::make_unique<Watchdog>(runner.report().runtime().scriptControl(),
                                                  temporaries, timeout);
        runner.load(file);
        if (haveConnection)
            runner.connect(connection);
        const Vorbook::ParameterValues params = parameterValues(runner.report(), given);
        if (!save.isEmpty()) {
            // Written as the program writes report files: windows-1254, atomically.
            SaveReportFile(runner.report(), save, &temporaries);
            return 0;
        }
        // A run whose scripts were interrupted fails, also when nothing of the script
        // raised it (a Class_Terminate that let it pass).
        const auto finishInTime = [&] {
            if (!watchdog)
                return;
            watchdog->finish();
            if (watchdog->fired())
                throw vb::Error(18, QStringLiteral("vorrun"),
                                QStringLiteral("the run did not finish in time"));
        };
        // A PDF file that cannot be written fails the run before it starts.
        if (!pdf.isEmpty())
            runner.checkPdf(pdf);
        if (!runner.run(false, &params)) {
            finishInTime();
            return 0;
        }
        if (!pdf.isEmpty()) {
            runner.printPdf(pdf);
            finishInTime();
            return 0;
        }
        finishInTime();
        // Written as the bytes they are: a copy may hold megabytes of text, which a
        // text stream would hold twice more while it encodes them.
        out.flush();
        for (const vortest::PageCopy& c : runner.copies()) {
            const QByteArray json = vortest::copyJson(c);
            std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
        return 0;
    } catch (const vb::Error& e) {
        if (watchdog)
            watchdog->finish();
        out.flush();
        if (watchdog && watchdog->fired()) {
            err << "vorrun: stopped after " << timeout << " s (--timeout)\n";
            // What a stopped script raised says where it stopped; anything else that
            // failed once the time was up (the file no longer put in place) failed
            // because of it.
            if (e.number() != vbs::RunLimits::StoppedError) {
                err << "ERROR 18 vorrun: the run did not finish in time\n";
                return 1;
            }
        }
        err << "ERROR " << e.number() << ' ' << e.source() << ": "
            << withLineBreaks(e.description()) << '\n';
        return 1;
    }
}
