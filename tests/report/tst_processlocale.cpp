// vorrun under the locales of the users' desktops. Qt sets the C library's locale and
// its own default from LC_ALL and LANG at start; the program's numbers must follow the
// VB runtime's conventions (taken from the same locale) and nothing else: the same
// report gives each number as under C with the locale's separators, stored values keep
// ".", and what a script or a query reads as a number is one.
#include "tests/support/DataSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>

namespace {

QString vorrun()
{
    return QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun");
}

QString examplesDir()
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/../../examples");
}

// The environment of a desktop session in `locale`: every category from LC_ALL/LANG.
QProcessEnvironment desktop(const QString& locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith(QLatin1String("LC_")) || name == QLatin1String("LANGUAGE"))
            env.remove(name);
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QStringLiteral("LC_ALL"), locale);
    return env;
}

struct Run
{
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Run run(const QProcessEnvironment& env, const QStringList& args, const QString& folder = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(vorrun(), args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("vorrun did not finish within 2 minutes");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QList<QJsonObject> copies(const QByteArray& out)
{
    QList<QJsonObject> list;
    for (const QByteArray& line : out.split('\n'))
        if (!line.isEmpty())
            list << QJsonDocument::fromJson(line).object();
    return list;
}

// A text shown under C as it shows under another locale: every number with the
// separators of `numbers` ("." between the thousands, "," before the fraction), every
// month and day name in the language of `names`; nothing else.
QString asShownIn(const QString& text, const QLocale& numbers, const QLocale& names)
{
    static const QRegularExpression number(QStringLiteral("\\d+(,\\d{3})*(\\.\\d+)?"));
    const QLocale c = QLocale::c();
    QString out;
    qsizetype at = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        QString n = m.captured();
        n.replace(u',', u'\x01')
            .replace(u'.', numbers.decimalPoint())
            .replace(u'\x01', numbers.groupSeparator());
        out += n;
        at = m.capturedEnd();
    }
    out += text.mid(at);
    for (int m = 1; m <= 12; ++m)
        out.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(c.monthName(m))),
                    names.monthName(m));
    for (int d = 1; d <= 7; ++d)
        out.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(c.dayName(d))),
                    names.dayName(d));
    return out;
}

bool installed(const char* locale)
{
    const locale_t l = newlocale(LC_ALL_MASK, locale, locale_t(nullptr));
    if (l)
        freelocale(l);
    return l != locale_t(nullptr);
}

} // namespace

class TestProcessLocale : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_db;
    // What each example printed under C, run once for all the locales it is compared in.
    QHash<QString, Run> m_underC;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* l : {"C.UTF-8", "tr_TR.UTF-8", "de_DE.UTF-8"})
            QVERIFY2(installed(l), qPrintable(QStringLiteral("the locale %1 is not installed: "
                                                             "scripts/install-deps.sh generates "
                                                             "it")
                                                  .arg(QLatin1String(l))));
        m_db = m_dir.filePath(QStringLiteral("amounts.sqlite"));
        QFile script(m_dir.filePath(QStringLiteral("amounts.sql")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Amounts held as numbers, and amounts and dates held as text, as a database
        // holds them whatever the desktop.
        script.write("CREATE TABLE amounts (amount REAL);\nINSERT INTO amounts VALUES (1234.5);\n"
                     "CREATE TABLE text_amounts (id INTEGER, region TEXT, amount TEXT, "
                     "placed TEXT);\n"
                     "INSERT INTO text_amounts VALUES (1, 'A', '3000.1', '2024-12-24'), "
                     "(2, 'A', '1234.56', '2024-12-25'), (3, 'B', '0.5', '2025-01-02'), "
                     "(4, 'B', '104532.61', '2025-01-31');\n");
        script.close();
        QVERIFY(testsupport::buildSqlite(script.fileName(), m_db));
    }

    // Every example report: under a Turkish or German desktop each number shows as under
    // C with that locale's separators, month names in its language, and nothing else
    // changes. Under LC_NUMERIC alone the numbers change so and nothing else.
    void examplesAsUnderC_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("numericOnly");
        const QStringList reports =
            QDir(examplesDir()).entryList({QStringLiteral("*.vor")}, QDir::Files, QDir::Name);
        QVERIFY(!reports.isEmpty());
        for (const QString& r : reports) {
            QTest::newRow(qPrintable(r + QStringLiteral(" tr_TR"))) << r << "tr_TR.UTF-8" << false;
            QTest::newRow(qPrintable(r + QStringLiteral(" de_DE"))) << r << "de_DE.UTF-8" << false;
            QTest::newRow(qPrintable(r + QStringLiteral(" LC_NUMERIC tr_TR")))
                << r << "tr_TR.UTF-8" << true;
        }
    }
    void examplesAsUnderC()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        QFETCH(bool, numericOnly);
        if (!m_underC.contains(file))
            m_underC.insert(file, run(desktop(QStringLiteral("C.UTF-8")), {file}, examplesDir()));
        const Run c = m_underC.value(file);
        QVERIFY2(c.exitCode == 0, qPrintable(c.err));
        QProcessEnvironment env = desktop(numericOnly ? QStringLiteral("C.UTF-8") : locale);
        if (numericOnly) {
            env.remove(QStringLiteral("LC_ALL"));
            env.insert(QStringLiteral("LC_NUMERIC"), locale);
        }
        const Run there = run(env, {file}, examplesDir());
        QVERIFY2(there.exitCode == 0, qPrintable(there.err));
        const QList<QJsonObject> expected = copies(c.out);
        const QList<QJsonObject> got = copies(there.out);
        QCOMPARE(got.size(), expected.size());
        const QLocale local = QLocale(locale.left(5));
        const QLocale names = numericOnly ? QLocale::c() : local;
        for (qsizetype i = 0; i < got.size(); ++i) {
            QJsonObject want = expected.at(i);
            if (want.contains(QLatin1String("text"))) {
                const QString text = want.value(QLatin1String("text")).toString();
                want.insert(QStringLiteral("text"), asShownIn(text, local, names));
            }
            QVERIFY2(
                got.at(i) == want,
                qPrintable(QStringLiteral("copy %1: %2 under %3, %4 under C")
                               .arg(i)
                               .arg(QString::fromUtf8(
                                   QJsonDocument(got.at(i)).toJson(QJsonDocument::Compact)))
                               .arg(locale)
                               .arg(QString::fromUtf8(
                                   QJsonDocument(expected.at(i)).toJson(QJsonDocument::Compact)))));
        }
    }

    // A report saved without an edit is the same file under every locale: the numbers
    // it holds keep ".". Every example report, and one with a fractional font size and
    // a parameter of each type.
    void savedAsUnderC_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("locale");
        QStringList reports;
        for (const QString& r :
             QDir(examplesDir()).entryList({QStringLiteral("*.vor")}, QDir::Files, QDir::Name))
            reports << examplesDir() + u'/' + r;
        reports << QStringLiteral(VOR_TEST_DATA_DIR "/report/full.vor")
                << QStringLiteral(VOR_TEST_DATA_DIR "/report/locale-numbers.vor");
        for (const QString& r : reports)
            for (const char* l : {"tr_TR.UTF-8", "de_DE.UTF-8"})
                QTest::newRow(qPrintable(QFileInfo(r).fileName() + u' ' + QLatin1String(l)))
                    << r << l;
    }
    void savedAsUnderC()
    {
        QFETCH(QString, file);
        QFETCH(QString, locale);
        const QString name = QFileInfo(file).completeBaseName();
        const QString c = m_dir.filePath(name + QStringLiteral("-C.vor"));
        const QString there = m_dir.filePath(name + u'-' + locale + QStringLiteral(".vor"));
        if (!QFile::exists(c)) {
            const Run a =
                run(desktop(QStringLiteral("C.UTF-8")), {file, QStringLiteral("--save"), c});
            QVERIFY2(a.exitCode == 0, qPrintable(a.err));
        }
        const Run b = run(desktop(locale), {file, QStringLiteral("--save"), there});
        QVERIFY2(b.exitCode == 0, qPrintable(b.err));
        QFile underC(c), underThere(there);
        QVERIFY(underC.open(QIODevice::ReadOnly) && underThere.open(QIODevice::ReadOnly));
        const QList<QByteArray> expected = underC.readAll().split('\n');
        const QList<QByteArray> got = underThere.readAll().split('\n');
        for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
            QVERIFY2(got.at(i) == expected.at(i),
                     qPrintable(QStringLiteral("line %1: %2 under %3, %4 under C")
                                    .arg(i + 1)
                                    .arg(QString::fromLatin1(got.at(i).trimmed()), locale,
                                         QString::fromLatin1(expected.at(i).trimmed()))));
        QCOMPARE(got.size(), expected.size());
    }

    // A report over amounts a database holds as text ('3000.1') and dates held as text,
    // with a constant 0.5 shown as a percentage: the same numbers under C, C.UTF-8,
    // POSIX, tr_TR and de_DE, with each locale's separators, and the group sums follow.
    // The dates' format "dd/mm/yyyy" writes "/" under C and POSIX, the locales of
    // services and cron jobs (not a blank).
    void dataInEachLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("date");
        QTest::newRow("C.UTF-8") << "C.UTF-8"
                                 << "."
                                 << ","
                                 << "/";
        QTest::newRow("C") << "C"
                           << "."
                           << ","
                           << "/";
        QTest::newRow("POSIX") << "POSIX"
                               << "."
                               << ","
                               << "/";
        QTest::newRow("tr_TR") << "tr_TR.UTF-8"
                               << ","
                               << "."
                               << ".";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << ","
                               << "."
                               << ".";
    }
    void dataInEachLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, decimal);
        QFETCH(QString, group);
        QFETCH(QString, date);
        const QString report = QStringLiteral(VOR_TEST_DATA_DIR "/report/data-numbers.vor");
        const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + m_db;
        const Run r = run(desktop(locale), {report, QStringLiteral("--connection"), connection});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QStringList shown;
        for (const QJsonObject& o : copies(r.out))
            shown << o.value(QLatin1String("name")).toString() + u'=' +
                         o.value(QLatin1String("text")).toString();
        // A number as under C, with the locale's separators; a date with its separator.
        auto n = [&](QString text) {
            text.replace(u',', u'\x01').replace(u'.', decimal).replace(u'\x01', group);
            return text;
        };
        auto d = [&](QString text) { return text.replace(u'/', date); };
        const QStringList expected = {
            n("amount=3,000.10"),       n("Twice=6000.2"),         QStringLiteral("Half=50%"),
            d("Placed=24/12/2024"),     n("amount=1,234.56"),      n("Twice=2469.12"),
            QStringLiteral("Half=50%"), d("Placed=25/12/2024"),    n("Total=4,234.66"),
            n("amount=0.50"),           QStringLiteral("Twice=1"), QStringLiteral("Half=50%"),
            d("Placed=02/01/2025"),     n("amount=104,532.61"),    n("Twice=209065.22"),
            QStringLiteral("Half=50%"), d("Placed=31/01/2025"),    n("Total=104,533.11")};
        QCOMPARE(shown, expected);
    }

    // vorrun --param takes a number as the report file writes it, on every desktop:
    // 1250.5 is twelve hundred and fifty and a half under tr_TR too, as is 1250,5 as
    // earlier versions wrote it; a value that is no number fails the run, saying so.
    void paramAsTheFileWritesIt_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("C.UTF-8") << "C.UTF-8"
                                 << "1250.5"
                                 << ".";
        QTest::newRow("tr_TR") << "tr_TR.UTF-8"
                               << "1250.5"
                               << ",";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << "1250.5"
                               << ",";
        QTest::newRow("C.UTF-8, decimal comma") << "C.UTF-8"
                                                << "1250,5"
                                                << ".";
        QTest::newRow("tr_TR, grouped") << "tr_TR.UTF-8"
                                        << "1.250,5"
                                        << ",";
    }
    void paramAsTheFileWritesIt()
    {
        QFETCH(QString, locale);
        QFETCH(QString, given);
        QFETCH(QString, decimal);
        const QString report = QStringLiteral(VOR_TEST_DATA_DIR "/report/locale-numbers.vor");
        const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + m_db;
        const Run r =
            run(desktop(locale), {report, QStringLiteral("--connection"), connection,
                                  QStringLiteral("--param"), QStringLiteral("Limit=") + given});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QMap<QString, QString> shown;
        for (const QJsonObject& o : copies(r.out))
            shown.insert(o.value(QLatin1String("name")).toString(),
                         o.value(QLatin1String("text")).toString());
        QCOMPARE(shown.value(QStringLiteral("Limit")), QStringLiteral("1250") + decimal + u'5');
        QCOMPARE(shown.value(QStringLiteral("Twice")), QStringLiteral("2501"));
        QCOMPARE(shown.value(QStringLiteral("LimitDoubled")), QStringLiteral("2501"));
    }
    void paramThatIsNoNumberRefused()
    {
        const QString report = QStringLiteral(VOR_TEST_DATA_DIR "/report/locale-numbers.vor");
        const Run r = run(desktop(QStringLiteral("tr_TR.UTF-8")),
                          {report, QStringLiteral("--param"), QStringLiteral("Limit=12,5x")});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(QStringLiteral("ERROR 5 vorrun: --param Limit=12,5x: the value of "
                                               "a number parameter is a number written as the "
                                               "report file writes it, such as 1250.5")),
                 qPrintable(r.err));
    }

    // A number parameter stored as 1250.5: the query doubles 1250.5, the field shows it
    // in the locale's notation, an expression computes with the number, a query field
    // reads the column's number, and a save writes the value back as it was.
    void numbersInEachLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("C") << "C.UTF-8"
                           << ".";
        QTest::newRow("tr_TR") << "tr_TR.UTF-8"
                               << ",";
        QTest::newRow("de_DE") << "de_DE.UTF-8"
                               << ",";
    }
    void numbersInEachLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, decimal);
        const QString report = QStringLiteral(VOR_TEST_DATA_DIR "/report/locale-numbers.vor");
        const QString connection = QStringLiteral("Provider=SQLite;Data Source=") + m_db;
        const Run r = run(desktop(locale), {report, QStringLiteral("--connection"), connection});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QMap<QString, QString> shown;
        for (const QJsonObject& o : copies(r.out))
            shown.insert(o.value(QLatin1String("name")).toString(),
                         o.value(QLatin1String("text")).toString());
        auto d = [&](const char* text) { return QString::fromLatin1(text).replace(u'.', decimal); };
        QCOMPARE(shown.value(QStringLiteral("Twice")), QStringLiteral("2501"));
        QCOMPARE(shown.value(QStringLiteral("Limit")), d("1250.5"));
        QCOMPARE(shown.value(QStringLiteral("Doubled")), QStringLiteral("2469"));
        QCOMPARE(shown.value(QStringLiteral("LimitDoubled")), QStringLiteral("2501"));
        QCOMPARE(shown.value(QStringLiteral("InText")), QStringLiteral("Amount: ") + d("1234.5"));
        QCOMPARE(shown.value(QStringLiteral("Queried")), QStringLiteral("2469"));
        QCOMPARE(shown.value(QStringLiteral("Formatted")),
                 decimal == u"." ? QStringLiteral("1,234.50") : QStringLiteral("1.234,50"));

        // Saved without an edit, the file keeps the value as it was.
        const QString saved = m_dir.filePath(QStringLiteral("saved-%1.vor").arg(locale));
        const Run s = run(desktop(locale), {report, QStringLiteral("--save"), saved});
        QVERIFY2(s.exitCode == 0, qPrintable(s.err));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY2(text.contains("<Value>1250.5</Value>"), text.constData());
    }
};

QTEST_GUILESS_MAIN(TestProcessLocale)
#include "tst_processlocale.moc"
