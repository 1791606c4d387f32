// The bound on what a run's script values hold, as a process meets it: vbsrun runs each
// way a script can make memory pile up under `--memory-limit` (64 MiB, see
// tests/support/MemoryBound.h), in an address space four times that size, and the run
// must end with "Out of memory" (7) at the line that asked for more, neither aborting
// (an allocation failure that left the engine) nor holding far more than the bound
// (memory the bound did not count). Under On Error Resume Next the same error is
// trapped and the script goes on.

#include "tests/support/MemoryBound.h"
#include "tests/support/Sanitizer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <sys/resource.h>

namespace {

using testsupport::childrenPeakMiB;
using testsupport::MiB;
using testsupport::UnderSanitizer;

const qint64 BoundMiB = testsupport::memoryBoundMiB();
// Memory the bound did not count runs into this before the machine's: the allocation
// that fails then must not abort the process.
const qint64 AddressSpaceMiB = 4 * BoundMiB;
constexpr int TimeoutMs = 240'000;

struct Outcome
{
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

Outcome runScript(const QString& code)
{
    QProcess p;
    if (!UnderSanitizer)
        p.setChildProcessModifier([] {
            const rlimit limit{rlim_t(AddressSpaceMiB * MiB), rlim_t(AddressSpaceMiB * MiB)};
            setrlimit(RLIMIT_AS, &limit);
        });
    p.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vbsrun"),
            {QStringLiteral("--memory-limit"), QString::number(BoundMiB), QStringLiteral("-")});
    Outcome o;
    if (!p.waitForStarted())
        return o;
    p.write(code.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(TimeoutMs)) {
        p.kill();
        p.waitForFinished();
        return o;
    }
    o.finished = true;
    o.crashed = p.exitStatus() == QProcess::CrashExit;
    o.exitCode = p.exitCode();
    o.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (o.lines.last().isEmpty())
        o.lines.removeLast();
    o.errors = QString::fromUtf8(p.readAllStandardError());
    return o;
}

// The code as a string literal of the language.
QString literal(const QString& code)
{
    QString text = code;
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    text.replace(QLatin1Char('\n'), QStringLiteral("\" & vbLf & \""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

class TestMemory : public QObject
{
    Q_OBJECT

    // vbsrun's own resident set, running a script that holds next to nothing.
    qint64 m_baselineMiB = 0;

private Q_SLOTS:
    void initTestCase();
    void everyWayStopsAtTheBound_data();
    void everyWayStopsAtTheBound();
};

void TestMemory::initTestCase()
{
    const Outcome idle = runScript(QStringLiteral("x = 1"));
    QVERIFY2(idle.finished && idle.exitCode == 0, qPrintable(idle.errors));
    m_baselineMiB = childrenPeakMiB();
}

void TestMemory::everyWayStopsAtTheBound_data()
{
    // `lines`: where the run may stop. Inside text that ExecuteGlobal or Execute runs,
    // the line is that text's, all on line 1 here; the statement that runs it stops
    // when the text itself no longer fits.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("globals ExecuteGlobal makes")
        << QStringLiteral("Dim parts(9999)\nFor k = 0 To 100000\n For j = 0 To 9999\n"
                          "  parts(j) = \"Dim v\" & k & \"_\" & j & \" : v\" & k & \"_\" & j & "
                          "\" = String(1000, \"\"x\"\") & \" & k\n Next\n"
                          " ExecuteGlobal Join(parts, \":\")\nNext")
        << QList<int>{1, 6};
    QTest::newRow("short texts in globals ExecuteGlobal makes")
        << QStringLiteral("Dim parts(9999)\nFor k = 0 To 100000\n For j = 0 To 9999\n"
                          "  parts(j) = \"s\" & k & \"_\" & j & \" = Left(String(1020, \"\"x\"\"), "
                          "1000 + \" & (j Mod 20) & \")\"\n Next\n"
                          " ExecuteGlobal Join(parts, \":\")\nNext")
        << QList<int>{1, 6};
    QTest::newRow("variables Execute makes in a procedure")
        << QStringLiteral(
               "Sub Make(k)\n Dim parts(9999), j\n For j = 0 To 9999\n"
               "  parts(j) = \"w\" & k & \"_\" & j & \" = Space(1000) & \" & j\n Next\n"
               " Execute Join(parts, \":\")\nEnd Sub\nFor k = 0 To 100000\n Make k\nNext")
        << QList<int>{1, 6};
    QTest::newRow("locals of a procedure ExecuteGlobal makes")
        << QStringLiteral("Dim parts(4999)\nFor j = 0 To 4999\n"
                          " parts(j) = \"Dim a\" & j & \" : a\" & j & \" = String(1000, \"\"x\"\") "
                          "& n\"\nNext\n"
                          "ExecuteGlobal \"Sub R(n)\" & vbLf & Join(parts, \":\") & vbLf & "
                          "\"If n > 0 Then R n - 1\" & vbLf & \"End Sub\"\nR 390")
        << QList<int>{2, 3};
    QTest::newRow("instances of a class ExecuteGlobal declares")
        << QStringLiteral("Dim parts(9999)\nFor j = 0 To 9999 : parts(j) = \"Public f\" & j : "
                          "Next\nExecuteGlobal \"Class Wide\" & vbLf & Join(parts, vbLf) & vbLf & "
                          "\"End Class\"\nReDim keep(100000)\nFor k = 0 To 100000\n"
                          " Set keep(k) = New Wide\nNext")
        << QList<int>{6};
    QTest::newRow("procedures ExecuteGlobal defines")
        << QStringLiteral("For k = 0 To 100000000\n"
                          " ExecuteGlobal \"Sub P\" & k & \"(x) : x = x + 1 : End Sub\"\nNext")
        << QList<int>{1, 2};
    QTest::newRow("String in globals")
        << QStringLiteral("For k = 0 To 100000\n"
                          " ExecuteGlobal \"t\" & k & \" = String(3000000, \"\"y\"\")\"\nNext")
        << QList<int>{1, 2};
    QTest::newRow("UCase in globals")
        << QStringLiteral("s = String(2000000, \"q\")\nFor k = 0 To 100000\n"
                          " ExecuteGlobal \"u\" & k & \" = UCase(s)\"\nNext")
        << QList<int>{1, 3};
    QTest::newRow("Space") << QStringLiteral(
                                  "ReDim a(100000)\nFor k = 0 To 100000\n a(k) = Space(3000000)\n"
                                  "Next")
                           << QList<int>{3};
    QTest::newRow("concatenation")
        << QStringLiteral("s = Space(1000000)\nReDim a(100000)\nFor k = 0 To 100000\n"
                          " a(k) = s & s & s & k\nNext")
        << QList<int>{4};
    QTest::newRow("Replace")
        << QStringLiteral("s = String(1000000, \"a\")\nReDim a(100000)\nFor k = 0 To 100000\n"
                          " a(k) = Replace(s, \"a\", \"bcd\")\nNext")
        << QList<int>{4};
    QTest::newRow("Join")
        << QStringLiteral("Dim p(999)\nFor j = 0 To 999 : p(j) = String(1000, \"z\") : Next\n"
                          "ReDim a(100000)\nFor k = 0 To 100000\n a(k) = Join(p, \"--\")\nNext")
        << QList<int>{5};
    QTest::newRow("ReDim Preserve")
        << QStringLiteral("ReDim a(0)\nFor k = 1 To 100000\n ReDim Preserve a(k * 1000000)\nNext")
        << QList<int>{3};
    QTest::newRow("a list of class instances")
        << QStringLiteral("Class N : Public Nx, T : End Class\nSet h = Nothing\n"
                          "For i = 1 To 100000000\n Set x = New N : Set x.Nx = h : Set h = x\nNext")
        << QList<int>{4};
    QTest::newRow("PropertyCache items with small values")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100000000\n c.Add \"k\" & i, i\nNext")
        << QList<int>{3};
    QTest::newRow("PropertyCache items with large values")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100000000\n c.Add \"k\" & i, Space(100000)\nNext")
        << QList<int>{3};
    QTest::newRow("values set through PropertyCache.Item")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100000000\n c.Add \"k\" & i, 0\n"
                          " c.Item(\"k\" & i).Value = String(500, \"v\") & i\nNext")
        << QList<int>{3, 4};
    QTest::newRow("items PropertyCache.Item makes for a miss")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "ReDim a(2000000)\nFor i = 0 To 2000000\n"
                          " Set a(i) = c.Item(\"missing \" & i)\nNext")
        << QList<int>{4};
    QTest::newRow("copies of a PropertyCache")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 10000 : c.Add \"k\" & i, i : Next\nReDim a(100000)\n"
                          "For i = 0 To 100000\n"
                          " Set a(i) = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          " a(i).CopyFrom c\nNext")
        << QList<int>{5, 6};
    // Half the bound in values that escaping makes five times as long.
    QTest::newRow("the XML of a PropertyCache")
        << QStringLiteral("Set c = CreateObject(\"Vorlanelib.PropertyCache\")\n"
                          "For i = 1 To 100 : c.Add \"k\" & i, String(%1, \"&\") : Next\n"
                          "s = c.SaveNew")
               .arg(BoundMiB * MiB / 400)
        << QList<int>{3};
    QTest::newRow("PropertyItem objects")
        << QStringLiteral("ReDim a(2000000)\nFor i = 0 To 2000000\n"
                          " Set a(i) = CreateObject(\"Vorlanelib.PropertyItem\")\nNext")
        << QList<int>{3};
    QTest::newRow("matches of a regular expression")
        << QStringLiteral(
               "Set r = New RegExp\nr.Pattern = \".\"\nr.Global = True\n"
               "ReDim a(1000)\nFor i = 0 To 1000\n Set a(i) = r.Execute(Space(1000000))\n"
               "Next")
        << QList<int>{6};
}

void TestMemory::everyWayStopsAtTheBound()
{
    QFETCH(QString, code);
    QFETCH(QList<int>, lines);

    const Outcome stopped = runScript(code);
    QVERIFY2(stopped.finished, "vbsrun did not finish");
    QVERIFY2(!stopped.crashed, qPrintable(QStringLiteral("vbsrun aborted: ") + stopped.errors));
    QCOMPARE(stopped.exitCode, 1);
    QCOMPARE(stopped.lines.size(), 1);
    static const QRegularExpression errorLine(
        QStringLiteral("^ERROR 7 Out of memory \\(line (\\d+), column \\d+\\)$"));
    const QRegularExpressionMatch m = errorLine.match(stopped.lines.at(0));
    QVERIFY2(m.hasMatch(), qPrintable(stopped.lines.at(0)));
    QVERIFY2(lines.contains(m.captured(1).toInt()), qPrintable(stopped.lines.at(0)));
    // Beside what the process holds of its own, the bound and half as much again: the
    // allocator's slack and the value being made; far past that, something was not
    // counted.
    const qint64 peakMiB = m_baselineMiB + BoundMiB * 3 / 2;
    if (!UnderSanitizer)
        QVERIFY2(
            childrenPeakMiB() <= peakMiB,
            qPrintable(
                QStringLiteral("peak %1 MiB, at most %2").arg(childrenPeakMiB()).arg(peakMiB)));

    // Trapped: the script goes on after the statement that failed (and logs what it
    // has, as the values it made still fill the bound).
    const Outcome trapped =
        runScript(QStringLiteral("On Error Resume Next\nExecuteGlobal ") + literal(code) +
                  QStringLiteral("\nRec.Log Err.Number, Err.Description"));
    QVERIFY2(trapped.finished, "vbsrun did not finish");
    QVERIFY2(!trapped.crashed, qPrintable(QStringLiteral("vbsrun aborted: ") + trapped.errors));
    QCOMPARE(trapped.lines, QStringList{QStringLiteral("7 Out of memory")});
    QCOMPARE(trapped.exitCode, 0);
}

QTEST_GUILESS_MAIN(TestMemory)
#include "tst_memory.moc"
