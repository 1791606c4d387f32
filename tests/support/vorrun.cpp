// Runs a report file headless and writes its page copies as JSON lines, prints it
// to a PDF file, or writes the report text back.
#include "report/ReportFile.h"
#include "tests/support/ReportRunner.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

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
    Vorbook::ParameterValues params;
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
                vortest::addParameter(params, p.left(eq), p.mid(eq + 1));
            } else if (a == QLatin1String("--pdf")) {
                pdf = next();
            } else if (a == QLatin1String("--save")) {
                save = next();
            } else if (file.isEmpty()) {
                file = a;
            } else {
                throw vb::Error(5, QStringLiteral("vorrun"), QStringLiteral("unexpected ") + a);
            }
        }
        if (file.isEmpty()) {
            err << "usage: vorrun REPORT [--connection TEXT] [--param name=value]... "
                   "[--pdf FILE | --save FILE]\n";
            return 2;
        }
        vortest::ReportRunner runner;
        runner.load(file);
        if (haveConnection)
            runner.connect(connection);
        if (!save.isEmpty()) {
            // Written as the program writes report files: windows-1254, atomically.
            SaveReportFile(runner.report(), save);
            return 0;
        }
        if (!runner.run(false, &params))
            return 0;
        if (!pdf.isEmpty()) {
            runner.printPdf(pdf);
            return 0;
        }
        for (const vortest::PageCopy& c : runner.copies())
            out << vortest::copyJson(c) << '\n';
        return 0;
    } catch (const vb::Error& e) {
        out.flush();
        err << "ERROR " << e.number() << ' ' << e.source() << ": " << e.description() << '\n';
        return 1;
    }
}
