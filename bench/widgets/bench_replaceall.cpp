// Replace All of the find dialog in the script editor control, on scripts of growing
// size: one replacement a line, lines of about 70 characters (20,000 replacements in
// 1.4 MB). Shows that the time grows with the text, not with the text times the number of
// replacements, and checks the result and that one Undo takes the whole of it back.
//
//   bench_replaceall [--match-case] [--whole-word] [replacements ...]
//                    (default 2000 5000 20000; runs offscreen unless a platform is set)
#include "widgets/ScriptEditor.h"
#include "widgets/frmFindText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>

#include <QString>
#include <cstdio>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString script(int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text +=
            QStringLiteral("    total%1 = VorT.Fields(\"amount_due\").Value * rate ' line %1\r\n")
                .arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    bool matchCase = false;
    bool wholeWord = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a == u"--match-case")
            matchCase = true;
        else if (a == u"--whole-word")
            wholeWord = true;
        else
            counts << a.toInt();
    }
    if (counts.isEmpty())
        counts = {2000, 5000, 20000};
    std::fputs(qPrintable(QString::asprintf("%-12s %10s %10s %10s %s\n", "replacements", "text KB",
                                            "wall s", "CPU s", "result, undo")),
               stdout);
    for (int n : counts) {
        const QString text = script(n);
        ScriptEditor editor;
        editor.setScript(text);
        frmFindText dialog;
        dialog.setAsk([](const QString&, int, const QString&) { return 1; });
        dialog.prepare(editor.textBox(), QStringLiteral("rate"), true);
        dialog.replaceBox()->setEditText(QStringLiteral("factor"));
        dialog.matchCaseBox()->setChecked(matchCase);
        dialog.wholeWordBox()->setChecked(wholeWord);
        const QString before = editor.script();
        QElapsedTimer wall;
        wall.start();
        const double cpu = cpuSeconds();
        dialog.replaceAll();
        const double cpuUsed = cpuSeconds() - cpu;
        const double wallUsed = double(wall.nsecsElapsed()) / 1e9;
        QString expected = before;
        expected.replace(QStringLiteral("rate"), QStringLiteral("factor"));
        const bool right = editor.script() == expected;
        editor.textBox()->undo();
        const bool oneStep = editor.script() == before;
        std::fputs(qPrintable(QString::asprintf("%-12d %10lld %10.3f %10.3f %s, %s\n", n,
                                                qint64(text.size() / 1024), wallUsed, cpuUsed,
                                                right ? "right" : "WRONG",
                                                oneStep ? "one step" : "NOT ONE STEP")),
                   stdout);
        std::fflush(stdout);
        if (!right || !oneStep)
            return 1;
    }
    return 0;
}
