/*
 * Tests ado::ConnectionString, which reads and writes semicolon-separated key=value text. The
 * cases cover trimming, double and single quoting with doubled quotes inside, "==" standing for
 * "=" in a key, and keys that ignore case. A repeated key keeps its first place and takes its last
 * value, and malformed pieces are reported through an error string while the good pairs are kept.
 * Each data-driven test has a _data function that adds rows and a body that fetches them. pairsOf
 * flattens parsed pairs into "key|value" lines, so a whole list, in order, is checked by one
 * QCOMPARE.
 */
#include "platform/ado/ConnectionString.h"

#include <QTest>

using ado::ConnectionString;

class TestConnectionString : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void write_data();
    void write();
    void roundTrip_data();
    void roundTrip();
    void keysIgnoreCase();
    void emptyPasswordIsNotNoPassword();
    void malformedPiecesAreReported_data();
    void malformedPiecesAreReported();
    void displayHidesPasswords();
    void longStringIsReadWhole();
};

// Pairs written as "key|value" lines, in order.
static QStringList pairsOf(const ConnectionString& cs)
{
    QStringList out;
    // pairs() is walked in its own order, so each row also checks where every key sits, not just
    // its value.
    for (const auto& [k, v] : cs.pairs())
        out << k + QLatin1Char('|') + v;
    return out;
}

void TestConnectionString::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");

    QTest::newRow("plain") << "Provider=SQLite;Data Source=/tmp/a.db"
                           << QStringList{"Provider|SQLite", "Data Source|/tmp/a.db"};
    // Blanks go on both sides of the key and the value, and the trailing ";" leaves an empty piece
    // that must add nothing.
    QTest::newRow("blanks around keys and values are trimmed")
        << "  Provider = SQLOLEDB.1 ;  Initial Catalog= Sales ;"
        << QStringList{"Provider|SQLOLEDB.1", "Initial Catalog|Sales"};
    QTest::newRow("inner blanks of a plain value stay")
        << "Data Source=My Server  Name" << QStringList{"Data Source|My Server  Name"};
    QTest::newRow("double-quoted value holds ; and =")
        << "Password=\"a;b=c\";User ID=sa" << QStringList{"Password|a;b=c", "User ID|sa"};
    QTest::newRow("doubled double quote inside")
        << "Password=\"say \"\"hi\"\"\"" << QStringList{"Password|say \"hi\""};
    QTest::newRow("single-quoted value holds double quotes")
        << "Password='x\"y';A=1" << QStringList{"Password|x\"y", "A|1"};
    QTest::newRow("doubled single quote inside")
        << "Password='it''s'" << QStringList{"Password|it's"};
    QTest::newRow("quoted edge blanks are kept")
        << "Password=\"  pw  \"" << QStringList{"Password|  pw  "};
    QTest::newRow("empty quoted value")
        << "Password=\"\";User ID=u" << QStringList{"Password|", "User ID|u"};
    QTest::newRow("empty plain value")
        << "Password=;User ID=u" << QStringList{"Password|", "User ID|u"};
    // A doubled "=" in a key reads as one "=", and the first single "=" ends the key, so "a==b=1"
    // gives key "a=b" and value "1".
    QTest::newRow("== in a key") << "a==b=1" << QStringList{"a=b|1"};
    // Once the key has ended, later "=" signs belong to the value, so no quoting is needed here.
    QTest::newRow("value may hold = unquoted")
        << "Extended Properties=DSN=x" << QStringList{"Extended Properties|DSN=x"};
    QTest::newRow("empty pieces are skipped")
        << ";;Provider=SQLite;;;" << QStringList{"Provider|SQLite"};
    // "provider" matches "Provider" ignoring case, so the pair stays at index 0 with its first
    // spelling and takes the value B.
    QTest::newRow("repeated key keeps its last value in its first place")
        << "Provider=A;User ID=u;provider=B" << QStringList{"Provider|B", "User ID|u"};
    QTest::newRow("repeated key with other blanks and case")
        << " Provider =A;Data Source=f; PROVIDER= B " << QStringList{"Provider|B", "Data Source|f"};
    // Trace: "USER İD" matches "User ID", which takes b and keeps its place; "UID" matches "uıd",
    // which takes d; two pairs remain.
    QTest::newRow("Turkish dotted and dotless I fold with I and i in keys")
        << QString::fromUtf8("User ID=a;uıd=c;USER İD=b;UID=d")
        << QStringList{"User ID|b", QString::fromUtf8("uıd|d")};
    // Only blanks around a key are trimmed; inner blanks are part of it, so "User ID" and "UserID"
    // stay apart.
    QTest::newRow("a key that differs by an inner blank is another key")
        << "User ID=a;UserID=b" << QStringList{"User ID|a", "UserID|b"};
    // Empty text gives no pairs and, as the body checks, no error.
    QTest::newRow("empty text") << "" << QStringList{};
    QTest::newRow("braces are plain text to this grammar")
        << "Driver={PostgreSQL Unicode}" << QStringList{"Driver|{PostgreSQL Unicode}"};
}

void TestConnectionString::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    // Every row here must parse without an error, including the one with empty pieces and the
    // empty text.
    QString error;
    const ConnectionString cs = ConnectionString::parse(text, &error);
    QCOMPARE(pairsOf(cs), pairs);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestConnectionString::write_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "Data Source"
                           << "/tmp/a.db"
                           << "Data Source=/tmp/a.db";
    // A ";" in the value would end the pair early, so it is wrapped in double quotes.
    QTest::newRow("semicolon") << "Password"
                               << "a;b"
                               << "Password=\"a;b\"";
    // A value holding a double quote but no single quote is wrapped in single quotes, so nothing
    // inside needs doubling.
    QTest::newRow("double quote") << "Password"
                                  << "a\"b"
                                  << "Password='a\"b'";
    // With both kinds of quote present, double quotes wrap the value and the inner double quote is
    // doubled.
    QTest::newRow("both quotes") << "Password"
                                 << "a\"b'c"
                                 << "Password=\"a\"\"b'c\"";
    // A single quote alone still makes the writer quote, using double quotes.
    QTest::newRow("single quote") << "Password"
                                  << "it's"
                                  << "Password=\"it's\"";
    // Parse trims blanks at the edges of a plain value, so the writer quotes them to keep them.
    QTest::newRow("leading blank") << "Password"
                                   << " x"
                                   << "Password=\" x\"";
    QTest::newRow("trailing blank") << "Password"
                                    << "x "
                                    << "Password=\"x \"";
    // An empty value is written as two quotes, which parse reads back as a present but empty
    // value.
    QTest::newRow("empty") << "Password"
                           << ""
                           << "Password=\"\"";
    // A leading "=" is quoted as well.
    QTest::newRow("leading equals") << "Password"
                                    << "=hunter2"
                                    << "Password=\"=hunter2\"";
    // A vertical tab and a no-break space count as edge blanks here, just like a space.
    QTest::newRow("trailing vertical tab") << "Password"
                                           << "x\v"
                                           << "Password=\"x\v\"";
    QTest::newRow("leading no-break space") << "Password"
                                            << "\u00A0x"
                                            << "Password=\"\u00A0x\"";
    // An "=" in a key is doubled, the form that parse reads back as one "=".
    QTest::newRow("equals in key") << "a=b"
                                   << "1"
                                   << "a==b=1";
}

void TestConnectionString::write()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, written);
    // A fresh object holds only this one pair, so toString has no ";" to compare.
    ConnectionString cs;
    cs.setValue(key, value);
    QCOMPARE(cs.toString(), written);
}

void TestConnectionString::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    // One value that mixes edge blanks, ";", both quote kinds and "==" at once.
    QTest::newRow("awkward") << QStringLiteral(" ;'\"==\"' ; ");
    QTest::newRow("turkish") << QStringLiteral("şifre;İĞÜ");
    QTest::newRow("only quotes") << QStringLiteral("\"\"");
    QTest::newRow("braces") << QStringLiteral("{a;b}}");
    QTest::newRow("leading equals") << QStringLiteral("=hunter2");
    QTest::newRow("equals only") << QStringLiteral("==");
    // Form feed, vertical tab, no-break space, em space, next line and ideographic space are all
    // trimmed by parse, so the writer must quote them.
    QTest::newRow("white space the parser trims")
        << QStringLiteral("\f\v\u00A0\u2003x\u0085\u3000");
}

void TestConnectionString::roundTrip()
{
    QFETCH(QString, value);
    ConnectionString cs;
    // Password sits between two other pairs, so its quoting must not swallow or split the
    // separators of its neighbours.
    cs.setValue(QStringLiteral("Provider"), QStringLiteral("SQLite"));
    cs.setValue(QStringLiteral("Password"), value);
    cs.setValue(QStringLiteral("Data Source"), QStringLiteral("x"));
    QString error;
    const ConnectionString back = ConnectionString::parse(cs.toString(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Both sides go through pairsOf, so keys, values and order must all come back unchanged.
    QCOMPARE(pairsOf(back), pairsOf(cs));
}

void TestConnectionString::keysIgnoreCase()
{
    ConnectionString cs = ConnectionString::parse(QStringLiteral("PROVIDER=SQLite;data source=f"));
    QCOMPARE(cs.value(QStringLiteral("Provider")), QStringLiteral("SQLite"));
    QCOMPARE(cs.value(QStringLiteral("DATA SOURCE")), QStringLiteral("f"));
    // Setting an existing key in another case replaces only the value; the first spelling "data
    // source" and its place stay, so count is still 2.
    cs.setValue(QStringLiteral("Data Source"), QStringLiteral("g"));
    QCOMPARE(cs.count(), 2);
    QCOMPARE(cs.toString(), QStringLiteral("PROVIDER=SQLite;data source=g"));
    // remove matches keys ignoring case too.
    cs.remove(QStringLiteral("provider"));
    QCOMPARE(cs.toString(), QStringLiteral("data source=g"));
    // The pairs after a removed one are still found, and a new key goes to the end.
    QCOMPARE(cs.value(QStringLiteral("Data Source")), QStringLiteral("g"));
    // An unknown key is appended after the existing ones with the spelling given, while the next
    // line updates "data source" in place.
    cs.setValue(QStringLiteral("provider"), QStringLiteral("MSDASQL"));
    cs.setValue(QStringLiteral("DATA SOURCE"), QStringLiteral("h"));
    QCOMPARE(cs.toString(), QStringLiteral("data source=h;provider=MSDASQL"));
    QVERIFY(!cs.contains(QStringLiteral("User ID")));
}

void TestConnectionString::emptyPasswordIsNotNoPassword()
{
    const ConnectionString with =
        ConnectionString::parse(QStringLiteral("User ID=sa;Password=\"\""));
    QVERIFY(with.contains(QStringLiteral("Password")));
    QCOMPARE(with.value(QStringLiteral("Password"), QStringLiteral("<none>")), QString());
    // Written again, the empty password keeps its quotes rather than disappearing.
    QCOMPARE(with.toString(), QStringLiteral("User ID=sa;Password=\"\""));
    const ConnectionString without = ConnectionString::parse(QStringLiteral("User ID=sa"));
    QVERIFY(!without.contains(QStringLiteral("Password")));
}

void TestConnectionString::malformedPiecesAreReported_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pairs");
    // "junk" has no "=", so it is dropped with an error, and reading goes on with A=1.
    QTest::newRow("token without =")
        << "Provider=SQLite;junk;A=1" << QStringList{"Provider|SQLite", "A|1"};
    // The unterminated quote swallows the rest of the text, so only the pair before it survives.
    QTest::newRow("unterminated quote") << "A=1;Password=\"abc" << QStringList{"A|1"};
    // Text after a closing quote spoils that pair only; the next piece is still read.
    QTest::newRow("text after quote") << "Password=\"a\"b;A=1" << QStringList{"A|1"};
    // A piece with nothing before "=" has an empty key and is dropped.
    QTest::newRow("empty key") << "=x;A=1" << QStringList{"A|1"};
}

void TestConnectionString::malformedPiecesAreReported()
{
    QFETCH(QString, text);
    QFETCH(QStringList, pairs);
    QString error;
    const ConnectionString cs = ConnectionString::parse(text, &error);
    QCOMPARE(pairsOf(cs), pairs);
    // The error is set even though the good pairs were kept.
    QVERIFY(!error.isEmpty());
}

void TestConnectionString::displayHidesPasswords()
{
    // Both the PWD and Password keys must be hidden, and the quoted value holds a ";".
    const ConnectionString cs = ConnectionString::parse(
        QStringLiteral("Provider=MSDASQL;DSN=x;PWD=top;Password=\"se;cret\""));
    const QString shown = cs.toDisplayString();
    QVERIFY(!shown.contains(QLatin1String("top")));
    // Looking for "cret", after the ";", shows the whole quoted value is hidden and not just the
    // part before the separator.
    QVERIFY(!shown.contains(QLatin1String("cret")));
    // Pairs that are not passwords still show as key=value.
    QVERIFY(shown.contains(QLatin1String("DSN=x")));
}

// A string of 400,000 keys (4 MB, well inside what a report file may hold) is read
// whole, with the same rules as a short one: each key found whatever its case, a
// repeated key keeping its last value in its first place. Reading it must not take
// one search of the pairs read so far per key, which took minutes.
void TestConnectionString::longStringIsReadWhole()
{
    constexpr int keys = 400000;
    QString text;
    // Reserving space up front keeps the building of the text from reallocating it over and over.
    text.reserve(keys * 16);
    for (int i = 0; i < keys; ++i)
        text += QStringLiteral("Key%1=v%1;").arg(i);
    // Both keys repeat earlier ones in another case, and the second has blanks, so the count stays
    // 400,000 and only their values change.
    text += QStringLiteral("KEY7=last;kEy399999 = end");
    QString error;
    const ConnectionString cs = ConnectionString::parse(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(cs.count(), keys);
    // Key7 keeps its place at index 7 and its first spelling, but takes the later value "last".
    QCOMPARE(cs.pairs().at(7),
             ConnectionString::Pair(QStringLiteral("Key7"), QStringLiteral("last")));
    QCOMPARE(cs.pairs().back(),
             ConnectionString::Pair(QStringLiteral("Key399999"), QStringLiteral("end")));
    QCOMPARE(cs.value(QStringLiteral("KEY200000")), QStringLiteral("v200000"));
    // The loop stops at Key399999, so this key was never written.
    QVERIFY(!cs.contains(QStringLiteral("Key400000")));
    // Written and read again, it gives the same pairs.
    const ConnectionString back = ConnectionString::parse(cs.toString(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(back.pairs(), cs.pairs());
}

// The test runs without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"
