// The language as report authors wrote it: small scripts under tests/data/vbscript/cases,
// one file per feature or built-in family, each holding what it must print.
//
//   Rec.Log InStr("abcd", "bc")      ' expect: 2
//   x = Mid("abc", 1, Null)          ' expect error: 94
//
// A line "'---" starts a new case; each case runs on its own in a fresh engine
// through vbsrun, with the other cases blanked so reported lines are the file's. Each
// "' expect:" comment is one printed line, in order; "' expect error: n" ends the
// case with error n on that line. "' locale: tr_TR" runs the case under that locale.
// A case that does not finish within a few seconds fails: the bound is here, not in
// the engine.

#include "tests/support/ProcessLocaleCheck.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

constexpr int kTimeoutMs = 10000;

struct Case
{
    QString name;
    QString text; // the whole file with the other cases' lines left empty
    QString locale = QStringLiteral("en_US");
    QStringList output;
    int errorNumber = 0;
    int errorLine = 0;
};

QList<Case> casesOf(const QString& fileName, const QString& content)
{
    QList<Case> cases;
    const QStringList lines = content.split(QLatin1Char('\n'));
    static const QRegularExpression expectRe(QStringLiteral("' expect( error)?: ?(.*?)\\r?$"));
    static const QRegularExpression localeRe(QStringLiteral("^\\s*' locale: (\\S+)"));
    auto startCase = [&](int line, const QString& title) {
        Case c;
        c.name = QStringLiteral("%1:%2 %3").arg(fileName).arg(line).arg(title).trimmed();
        cases.append(c);
    };
    QList<QPair<int, int>> ranges; // first and last line (0-based) of each case
    // Lines before the first "'---" describe the file; without any, the file is one case.
    const bool split =
        content.contains(QLatin1String("\n'---")) || content.startsWith(QLatin1String("'---"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines.at(i);
        if (l.startsWith(QLatin1String("'---"))) {
            if (!ranges.isEmpty())
                ranges.last().second = i - 1;
            startCase(i + 1, l.mid(4).trimmed());
            ranges.append({i, lines.size() - 1});
            continue;
        }
        if (cases.isEmpty()) {
            if (split)
                continue;
            startCase(1, QString());
            ranges.append({0, lines.size() - 1});
        }
        Case& c = cases.last();
        const QRegularExpressionMatch loc = localeRe.match(l);
        if (loc.hasMatch())
            c.locale = loc.captured(1);
        const qsizetype at = l.lastIndexOf(QLatin1String("' expect"));
        if (at < 0)
            continue;
        const QRegularExpressionMatch m = expectRe.match(l, at);
        if (!m.hasMatch())
            continue;
        if (m.capturedLength(1) > 0) {
            c.errorNumber = m.captured(2).toInt();
            c.errorLine = i + 1;
        } else {
            c.output << m.captured(2);
        }
    }
    for (int k = 0; k < cases.size(); ++k) {
        QStringList kept = lines;
        for (int i = 0; i < kept.size(); ++i)
            if (i < ranges[k].first || i > ranges[k].second)
                kept[i].clear();
        cases[k].text = kept.join(QLatin1Char('\n'));
    }
    return cases;
}

} // namespace

class TestVbsCases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { VOR_CHECK_PROCESS_LOCALE(); }
    void cases_data();
    void cases();
};

void TestVbsCases::cases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<int>("errorLine");
    const QDir dir(QStringLiteral(VOR_TEST_DATA_DIR "/vbscript/cases"));
    const QStringList files = dir.entryList({QStringLiteral("*.vbs")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const Case& c : casesOf(f, QString::fromUtf8(file.readAll())))
            QTest::newRow(qPrintable(c.name))
                << c.text << c.locale << c.output << c.errorNumber << c.errorLine;
    }
}

void TestVbsCases::cases()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QStringList, output);
    QFETCH(int, errorNumber);
    QFETCH(int, errorLine);

    QProcess p;
    // A process environment that disagrees with the engine's locale: what a script
    // prints must follow the engine's setting only.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vbsrun"),
            {QStringLiteral("--locale"), locale, QStringLiteral("-")});
    QVERIFY(p.waitForStarted());
    p.write(text.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(kTimeoutMs)) {
        p.kill();
        p.waitForFinished();
        QFAIL("the script did not finish (a loop that never ends?)");
    }
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(stderrText.isEmpty(), qPrintable(stderrText));

    if (errorNumber == 0) {
        QCOMPARE(lines, output);
        QCOMPARE(p.exitCode(), 0);
        return;
    }
    QVERIFY2(!lines.isEmpty(), "expected an error, got no output");
    const QString last = lines.takeLast();
    QCOMPARE(lines, output);
    QCOMPARE(p.exitCode(), 1);
    static const QRegularExpression errRe(QStringLiteral("^ERROR (-?\\d+) .*\\(line (\\d+), "));
    const QRegularExpressionMatch m = errRe.match(last);
    QVERIFY2(m.hasMatch(), qPrintable(last));
    QCOMPARE(m.captured(1).toInt(), errorNumber);
    QCOMPARE(m.captured(2).toInt(), errorLine);
}

QTEST_GUILESS_MAIN(TestVbsCases)
#include "tst_vbscases.moc"
