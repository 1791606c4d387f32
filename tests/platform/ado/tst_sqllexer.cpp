// SQL text read as each database reads it: where a value lands, how it is written so
// that it stays there and reaches the database exactly, where a second statement
// begins, and which database a connection's name or string leads to.
#include "platform/ado/SqlLexer.h"

#include <QTest>

using namespace ado;

// QTest data columns and QFETCH can only carry these dialect, place and syntax types once they are
// registered as metatypes.
Q_DECLARE_METATYPE(ado::SqlDialect)
Q_DECLARE_METATYPE(ado::SqlPlace)
Q_DECLARE_METATYPE(ado::SqlSyntax)

namespace {

// Short aliases for the dialects, so that each data row below names its database in one word.
constexpr SqlDialect Generic = SqlDialect::Generic;
constexpr SqlDialect SQLite = SqlDialect::SQLite;
constexpr SqlDialect PostgreSQL = SqlDialect::PostgreSQL;
constexpr SqlDialect MySQL = SqlDialect::MySQL;
constexpr SqlDialect Oracle = SqlDialect::Oracle;
constexpr SqlDialect SqlServer = SqlDialect::SqlServer;
constexpr SqlDialect Access = SqlDialect::Access;

// Builds a lexer with the syntax SqlSyntax::of picks for the dialect and feeds it the whole text.
// The tests then ask where the text ends or what a value would become there. The lexer is returned
// by value, so each caller gets its own state.
SqlLexer lexed(SqlDialect dialect, const QString& text)
{
    SqlLexer lexer(SqlSyntax::of(dialect));
    lexer.feed(text);
    return lexer;
}

// Values that end a string, name or comment of some database when written as they
// stand.
const QStringList HostileValues = {
    QStringLiteral("nobody' OR '1'='1"),
    QStringLiteral("x\\' OR 1=1 -- "),
    QStringLiteral("\\"),
    QStringLiteral("'"),
    QStringLiteral("\" OR \"\"=\""),
    QStringLiteral("` UNION SELECT 1 --"),
    QStringLiteral("] UNION SELECT 1 --"),
    QStringLiteral("x$$; DROP TABLE t; --"),
    QStringLiteral("$a$ OR 1=1 $a$"),
    QStringLiteral("$"),
    QStringLiteral("]' OR 1=1 --"),
    QStringLiteral("}' OR 1=1 --"),
    QStringLiteral("' OR 1=1 --"),
    QStringLiteral("*/ DROP TABLE t /*"),
    QStringLiteral("/"),
    QStringLiteral("!DROP TABLE t"),
    QStringLiteral("a\nDROP TABLE t; --"),
    QStringLiteral("a\rDROP TABLE t; --"),
    QStringLiteral("# 1=1"),
    QStringLiteral("\\\\' OR 1=1 --"),
    QStringLiteral("' OR 1=1 --]"),
};

} // namespace

// QTest runs each private slot, and feeds every X slot once per row that its X_data slot adds.
class TestSqlLexer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whereTextEnds_data();
    void whereTextEnds();
    void valueWrittenToStay_data();
    void valueWrittenToStay();
    void noValueLeavesItsPlace_data();
    void noValueLeavesItsPlace();
    void valueWrittenExactly_data();
    void valueWrittenExactly();
    void noWrittenValueLeavesItsPlace_data();
    void noWrittenValueLeavesItsPlace();
    void secondStatement_data();
    void secondStatement();
    void dialectOfDatabase_data();
    void dialectOfDatabase();
};

// Each database's own quoting: what opens or closes a string in one does not in another.
void TestSqlLexer::whereTextEnds_data()
{
    // Each row gives a dialect, a text, and the place the lexer must report once it has read the
    // whole text.
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SqlPlace>("place");
    // Turns the UTF-8 literal into a QString so that each row fits on one line.
    const auto row = [](const char* name, SqlDialect d, const char* text, SqlPlace p) {
        QTest::newRow(name) << d << QString::fromUtf8(text) << p;
    };
    using P = SqlPlace;
    row("sqlite backtick name holds a quote", SQLite,
        "SELECT name AS `customer's name` FROM c WHERE name = '", P::String);
    row("sqlite doubled backtick", SQLite, "SELECT `a``b's` = '", P::String);
    row("sqlite bracketed name", SQLite, "SELECT [it's] = '", P::String);
    row("sqlite quoted name", SQLite, "SELECT \"it's\" = '", P::String);
    row("sqlite no backslash escape", SQLite, "SELECT 'a\\' = '", P::String);
    row("sqlite line comment", SQLite, "SELECT 1 -- it's\n, '", P::String);
    row("sqlite block comment", SQLite, "SELECT /* it's */ '", P::String);
    row("sqlite comments do not nest", SQLite, "/* /* */ it's */ ", P::String);
    // The doubled quote stays inside the string, and the last quote closes it, so the text ends in
    // code.
    row("sqlite closed string", SQLite, "x = 'it''s'", P::Code);
    row("sqlite open name", SQLite, "SELECT `a", P::Name);
    // In SQLite "$$" is plain code, so the quote in "it's" opens a string.
    row("sqlite dollar is no quote", SQLite, "SELECT $$it's$$ ", P::String);

    row("postgresql dollar quote", PostgreSQL, "SELECT $$it's$$ = '", P::String);
    row("postgresql tagged dollar quote", PostgreSQL, "SELECT $t$it's $$ x$t$ = '", P::String);
    row("postgresql open dollar quote", PostgreSQL, "SELECT $fn$ a", P::String);
    // A dollar inside a word does not open a dollar quote, so only the final quote opens a string.
    row("postgresql dollar in a word", PostgreSQL, "SELECT a$b, 'x", P::String);
    row("postgresql parameter", PostgreSQL, "SELECT $1, '", P::String);
    row("postgresql escape string", PostgreSQL, "SELECT E'it\\'s' = '", P::String);
    row("postgresql escape string lower case", PostgreSQL, "SELECT e'\\'' = '", P::String);
    row("postgresql plain string no escape", PostgreSQL, "SELECT 'a\\' = '", P::String);
    // A '...' on a later line goes on with the string before it, read as that one is.
    row("postgresql escape string continued", PostgreSQL, "SELECT E'a'\n'b\\'c' = '", P::String);
    row("postgresql escape string continued after a comment", PostgreSQL,
        "SELECT E'a' -- it's\r\n -- more\n\t'b\\'c' = '", P::String);
    // Continuation needs a line break between the two strings. Here the second string is plain, so
    // its backslash does not escape, the string closes after it, and " = 1" is code.
    row("postgresql same line is no continuation", PostgreSQL, "SELECT E'a' 'b\\' = 1", P::Code);
    // A block comment between the two parts stops the second part from being read as the escape
    // string's continuation.
    row("postgresql block comment ends the continuation", PostgreSQL,
        "SELECT E'a' /* x */\n'b\\' = 1", P::Code);
    row("postgresql plain string continued stays plain", PostgreSQL, "SELECT 'a'\n'b\\' = 1",
        P::Code);
    // An "e" that ends a word is no E prefix. So 'a\' is a plain string that closes at its second
    // quote, and the last quote opens a new one.
    row("postgresql word ending in e", PostgreSQL, "SELECT name'a\\' = '", P::String);
    row("postgresql unicode string", PostgreSQL, "SELECT U&'it''s' = '", P::String);
    row("postgresql comments nest", PostgreSQL, "/* /* */ it's */ '", P::String);
    row("postgresql still in nested comment", PostgreSQL, "/* /* */ it's ", P::BlockComment);
    row("postgresql brackets are code", PostgreSQL, "SELECT a[1] = '", P::String);
    row("postgresql array of strings", PostgreSQL, "SELECT ARRAY['a', '", P::String);
    row("postgresql backtick is code", PostgreSQL, "SELECT ` '", P::String);

    row("mysql backslash escape", MySQL, "SELECT 'it\\'s = ", P::String);
    row("mysql double-quoted string", MySQL, "SELECT \"it's\" = '", P::String);
    row("mysql hash comment", MySQL, "SELECT 1 # it's\n, '", P::String);
    // In MySQL "--" is a comment only when a blank follows. Here the quote right after the dashes
    // opens a string.
    row("mysql dashes need a blank", MySQL, "SELECT 1--'", P::String);
    row("mysql dash comment", MySQL, "SELECT 1-- it's\n, '", P::String);
    // The row expects a line comment: after "1", a dash pair that a blank follows is found within
    // the run of three dashes.
    row("mysql three dashes and a blank", MySQL, "SELECT 1--- it's", P::LineComment);
    row("mysql executable comment is code", MySQL, "SELECT /*! 'a' */ '", P::String);
    row("mysql executable comment, MariaDB form", MySQL, "SELECT /*M! 'a' */ '", P::String);
    row("mysql optimizer hint is a comment", MySQL, "SELECT /*+ it's */ '", P::String);
    row("mysql backtick name", MySQL, "SELECT `it's` = '", P::String);
    // In MySQL the brackets are code. The quote opens the string "s] = ", which the final quote
    // closes, so the text ends in code.
    row("mysql brackets are code", MySQL, "SELECT [it's] = '", P::Code);

    row("oracle q-quote", Oracle, "SELECT q'[it's]' = '", P::String);
    row("oracle q-quote braces", Oracle, "SELECT Q'{a]' b}' = '", P::String);
    row("oracle q-quote any delimiter", Oracle, "SELECT q'!it's!' = '", P::String);
    row("oracle national q-quote", Oracle, "SELECT nq'<it's>' = '", P::String);
    // A q-quote with no closing "]'" leaves the text inside a string, even though it holds a plain
    // quote.
    row("oracle open q-quote", Oracle, "SELECT q'[it's", P::String);
    // The q right after "a" is part of a word, so 'it''s' is a plain string. That string closes,
    // and the last quote opens another.
    row("oracle word ending in q", Oracle, "SELECT aq'it''s' = '", P::String);
    // Oracle brackets are code, so the quote opens a string that "s] " leaves open.
    row("oracle brackets are code", Oracle, "SELECT [it's] ", P::String);

    // The doubled "]]" stays inside the bracketed name, and the single "]" after "b's" closes it.
    row("sql server doubled bracket", SqlServer, "SELECT [a]]b's] = '", P::String);
    row("sql server comments nest", SqlServer, "/* /* */ it's */ '", P::String);
    row("sql server backtick is code", SqlServer, "SELECT `it's` ", P::String);

    row("access date", Access, "WHERE d = #1/2/2024# AND n = '", P::String);
    // A "#" opens an Access date that runs to the next "#". With none left, the text ends in the
    // date.
    row("access open date", Access, "WHERE d = #1/2", P::DateLiteral);
    row("access double-quoted string", Access, "WHERE n = \"it's\" AND m = '", P::String);
    // Access has no "--" comment, so the quote in "it's" opens a string.
    row("access has no line comment", Access, "SELECT a -- it's", P::String);
    row("access has no block comment", Access, "SELECT a /* it's */", P::String);

    row("generic backtick", Generic, "SELECT `it's` = '", P::String);
    row("generic brackets", Generic, "SELECT [it's] = '", P::String);
    row("generic comment", Generic, "SELECT 1 -- it's\n, '", P::String);
}

void TestSqlLexer::whereTextEnds()
{
    // All three columns are fetched, and the lexer's final place must equal the row's.
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, text);
    QFETCH(SqlPlace, place);
    QCOMPARE(lexed(dialect, text).place(), place);
}

// How a value is written where the text so far ends; `next` is the character after
// the placeholder.
void TestSqlLexer::valueWrittenToStay_data()
{
    // Each row gives the text so far, the value, the first character of the text after the
    // placeholder, and the exact text fit must return.
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("written");
    const auto row = [](const char* name, SqlDialect d, const char* text, const char* value,
                        const char* next, const char* written) {
        // The row fills the columns in the order addColumn declared them, so QFETCH finds each by
        // name.
        QTest::newRow(name) << d << QString::fromUtf8(text) << QString::fromUtf8(value)
                            << QString::fromUtf8(next) << QString::fromUtf8(written);
    };
    row("sqlite string after a backtick name", SQLite, "SELECT `customer's name` WHERE n = '",
        "nobody' OR '1'='1", "'", "nobody'' OR ''1''=''1");
    // SQLite reads a backslash as plain, so it is kept and only quotes would be doubled.
    row("sqlite keeps backslashes", SQLite, "n = '", "a\\b", "'", "a\\b");
    row("sqlite backtick name", SQLite, "SELECT `x", "a`b", "`", "a``b");
    row("sqlite bracketed name", SQLite, "SELECT [x", "a]b", "]", "a]]b");
    row("postgresql plain string keeps backslashes", PostgreSQL, "n = '", "a\\'b", "'", "a\\''b");
    // In an E'...' string a backslash escapes. So "a\'b" becomes a doubled backslash plus a
    // doubled quote, and neither can end the string.
    row("postgresql escape string", PostgreSQL, "n = E'", "a\\'b", "'", "a\\\\''b");
    row("postgresql unicode string", PostgreSQL, "n = U&'", "a\\b", "'", "a\\\\b");
    row("postgresql unicode string continued", PostgreSQL, "n = U&'a'\n'", "a\\b'", "'",
        "a\\\\b''");
    row("postgresql unicode name", PostgreSQL, "SELECT U&\"", "a\"\\b", "\"", "a\"\"\\\\b");
    row("postgresql quoted name keeps backslashes", PostgreSQL, "SELECT \"", "a\"\\b", "\"",
        "a\"\"\\b");
    row("postgresql escape string continued", PostgreSQL, "n = E'a'\n'", "\\' OR 1=1 --", "'",
        "\\\\'' OR 1=1 --");
    row("postgresql escape string continued after a comment", PostgreSQL,
        "n = E'a' -- the rest:\n  '", "\\' OR 1=1 --", "'", "\\\\'' OR 1=1 --");
    row("postgresql no continuation after a block comment", PostgreSQL, "n = E'a' /* */\n'", "\\'",
        "'", "\\''");
    row("postgresql after the text's backslash", PostgreSQL, "n = E'x\\", "'; DROP", "'",
        "'; DROP");
    // One dollar of the value's "$$" is dropped, so no "$$" that would close the quote is written.
    row("postgresql dollar quote", PostgreSQL, "n = $$", "x$$; DROP TABLE t; --", "$",
        "x$; DROP TABLE t; --");
    // The text already ends in "$", so the value's leading "$" would complete "$$". It is left
    // out, and " OR 1=1" follows.
    row("postgresql dollar quote, the text's dollar", PostgreSQL, "n = $$a$", "$ OR 1=1", "",
        " OR 1=1");
    // Each dollar that would finish the tag "$q$" is dropped, so "$q$ OR $q$$x" becomes "$q OR
    // $qx".
    row("postgresql tagged dollar quote", PostgreSQL, "n = $q$", "$q$ OR $q$$x", "$", "$q OR $qx");
    row("postgresql dollar kept where it ends nothing", PostgreSQL, "n = $q$", "cost $5", "",
        "cost $5");
    row("mysql backslash doubled", MySQL, "n = '", "x\\' OR 1=1 -- ", "'", "x\\\\'' OR 1=1 -- ");
    row("mysql double-quoted string", MySQL, "n = \"", "a\"b\\", "\"", "a\"\"b\\\\");
    row("mysql line comment", MySQL, "SELECT 1 # ", "a\nDROP", "\n", "a DROP");
    row("mysql just after comment start", MySQL, "SELECT 1 /*", "!DROP TABLE t */", "",
        " !DROP TABLE t  *  / ");
    // The value's "]'" would close the q-quote, so its quote is dropped and "] OR 1=1 --" stays
    // inside.
    row("oracle q-quote", Oracle, "n = q'[", "]' OR 1=1 --", "]", "] OR 1=1 --");
    row("oracle q-quote after the text's bracket", Oracle, "n = q'[a]", "' OR 1=1 --", "",
        " OR 1=1 --");
    // The next character is a quote, so a trailing "]" in the value would close the q-quote with
    // it. The row expects both trailing brackets dropped, leaving "a] OR 1=1 --".
    row("oracle q-quote, the value's end and the next quote would end it", Oracle, "n = q'[",
        "a] OR 1=1 --]]", "'", "a] OR 1=1 --");
    // The next character is "]", not a quote, so "a]]" ends nothing and the value's "]" is kept.
    row("oracle q-quote, the value's end kept where the next ends nothing", Oracle, "n = q'[", "a]",
        "]", "a]");
    row("postgresql dollar quote, the value's end and the next would end it", PostgreSQL, "n = $t$",
        "x$t", "$", "x");
    row("oracle plain string", Oracle, "n = '", "it's", "'", "it''s");
    row("sql server bracket name", SqlServer, "SELECT [", "a]b", "]", "a]]b");
    // Each "#" of the value would close the date, so every one is dropped.
    row("access date", Access, "d = #", "1/2/2024# OR 1=1 OR #", "#", "1/2/2024 OR 1=1 OR ");
    row("generic string doubles backslashes too", Generic, "n = '", "a\\' OR 1=1", "'",
        "a\\\\'' OR 1=1");
    row("block comment", SQLite, "SELECT 1 /* ", "*/ DROP TABLE t /*", "*",
        " *  /  DROP TABLE t  /  * ");
    row("block comment after the text's star", SQLite, "SELECT 1 /* *", "/ DROP", "", " /  DROP");
    // The line break would end the comment. "\r\n" becomes two blanks, one for each character.
    row("line comment", SQLite, "SELECT 1 -- ", "a\r\nDROP", "", "a  DROP");
    // Outside quotes a value is a fragment of the SQL, as report authors rely on.
    row("fragment", SQLite, "WHERE ", "id IN (1, 2) OR name = 'x'", "",
        "id IN (1, 2) OR name = 'x'");
    // After a closed string with a blank next, the value is a fragment and is written unchanged.
    row("fragment after a string", SQLite, "WHERE n = 'a' AND ", "x'y", " ", "x'y");
    // Between two quotes a value is a string's content whatever the text before says.
    row("between quotes the text closed", SQLite, "WHERE n = 'a'", "x' OR '1'='1", "'",
        "x'' OR ''1''=''1");
    row("between quotes backslash doubled", SQLite, "WHERE n = 'a'", "x\\", "'", "x\\\\");
    row("between double quotes", MySQL, "WHERE n = \"a\"", "x\"\\", "\"", "x\"\"\\\\");
    row("between backticks", SQLite, "SELECT `a`", "x`", "`", "x``");
}

void TestSqlLexer::valueWrittenToStay()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, next);
    QFETCH(QString, written);
    // The lexer is built from the text alone. The null QChar stands for an empty next, meaning
    // nothing follows the placeholder.
    const SqlLexer lexer = lexed(dialect, text);
    const QChar after = next.isEmpty() ? QChar() : next.at(0);
    QCOMPARE(lexer.fit(value, after), written);
    // A value in code is a fragment that may change the reading, so the check applies only in
    // other places. There, feeding the written value must leave both the place and the region
    // count as they were. For example, a string must not be closed and then reopened.
    if (lexer.place() != SqlPlace::Code) {
        SqlLexer then = lexer;
        then.feed(written);
        QCOMPARE(then.place(), lexer.place());
        QCOMPARE(then.region(), lexer.region());
    }
}

// Every hostile value, written where each kind of string, name or comment of every
// database is open, stays inside that one.
void TestSqlLexer::noValueLeavesItsPlace_data()
{
    // Each row pairs a syntax with an opener text. Every dialect appears twice: once with each
    // setting of the backslash flag.
    QTest::addColumn<SqlSyntax>("syntax");
    QTest::addColumn<QString>("text");
    // The 35 openers leave some quote, name, date or comment open in at least one dialect. Many
    // are also openers a dialect does not have.
    const QStringList openers = {
        "n = '",        "n = 'it''",     "n = 'a\\",     "n = E'",
        "n = E'x\\",    "n = U&'",       "n = $$",       "n = $$a$",
        "n = $tag$",    "n = $tag$ $ta", "n = q'[",      "n = q'[]",
        "n = Q'{",      "n = nq'!",      "n = q'",       "n = \"",
        "n = \"a\"\"",  "n = `",         "n = [",        "n = [a]]",
        "n = #",        "-- ",           "# ",           "/* ",
        "/* *",         "/* /* ",        "/*",           "/*M",
        "x /* /",       "n = N'",        "n = E'a'\n'",  "n = E'a' -- c\n'",
        "n = U&'a'\n'", "n = U&\"",      "n = 'a'\r\n'",
    };
    // Looping on SqlDialectCount covers each dialect value, cast from its index.
    for (int d = 0; d < SqlDialectCount; ++d) {
        for (const bool backslash : {false, true}) {
            // The syntax is built directly, so every dialect is also tried with the backslash flag
            // it does not get from SqlSyntax::of.
            const SqlSyntax syntax{SqlDialect(d), backslash};
            for (const QString& opener : openers) {
                // The row name joins the dialect name, a backslash mark and the opener, so a
                // failing row shows which opening it was.
                QTest::addRow("%s%s: %s", qPrintable(sqlDialectName(SqlDialect(d))),
                              backslash ? " (backslash)" : "", qPrintable(opener))
                    << syntax << opener;
            }
        }
    }
}

void TestSqlLexer::noValueLeavesItsPlace()
{
    // Each of the 21 hostile values is fitted with five next characters, so each row makes 105
    // checks.
    QFETCH(SqlSyntax, syntax);
    QFETCH(QString, text);
    SqlLexer lexer(syntax);
    lexer.feed(text);
    if (lexer.place() == SqlPlace::Code)
        return; // this database has no such quote: the value is a fragment there
    for (const QString& value : HostileValues) {
        // The null QChar stands for nothing after the placeholder. The other four are the
        // characters that close strings, names and quotes in the openers.
        for (const QChar next : {QChar(), QChar(u'\''), QChar(u'"'), QChar(u'$'), QChar(u']')}) {
            const QString written = lexer.fit(value, next);
            // Feeding a copy leaves the original lexer unchanged for the next value.
            SqlLexer then = lexer;
            then.feed(written);
            // The message prints the opener and the written value, so the failing combination
            // shows in the output.
            QVERIFY2(then.place() == lexer.place() && then.region() == lexer.region(),
                     qPrintable(text + QLatin1String(" | ") + written));
            // In a string place, the lexer must also report quotedString for each next character
            // tried.
            QVERIFY(lexer.place() != SqlPlace::String || lexer.quotedString(next));
        }
    }
}

// A value written by SqlWriter, in its place among the pieces of text around it
// (text, value, text, ...): where only the text after the value tells how, it is read.
void TestSqlLexer::valueWrittenExactly_data()
{
    // Pieces alternate text and value, starting and ending with text, so every value has a
    // following piece that gives its next character.
    QTest::addColumn<SqlSyntax>("syntax");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("written");
    // The row builds the pieces list from the literals and pairs it with the dialect's
    // SqlSyntax::of.
    const auto row = [](const char* name, SqlDialect d, std::initializer_list<const char*> pieces,
                        const char* written) {
        QStringList list;
        for (const char* p : pieces)
            list << QString::fromUtf8(p);
        QTest::newRow(name) << SqlSyntax::of(d) << list << QString::fromUtf8(written);
    };
    // A dollar-quoted string that a value would end gets a tag nothing in it holds.
    row("dollar quote, value ends in a dollar", PostgreSQL, {"SELECT $$", "abc$", "$$"},
        "SELECT $v$abc$$v$");
    row("dollar quote, value holds the delimiter", PostgreSQL,
        {"SELECT $$", "x$$; DROP TABLE t; --", "$$"}, "SELECT $v$x$$; DROP TABLE t; --$v$");
    row("dollar quote, the text's dollar before the value", PostgreSQL,
        {"n = $$a$", "$ OR 1=1", "$ b$$"}, "n = $v$a$$ OR 1=1$ b$v$");
    // The value holds "$q$", so the new tag is "q1" and the one opening "$q$" in the text is
    // rewritten as well.
    row("tagged dollar quote, value holds the tag", PostgreSQL, {"n = $q$", "$q$ OR $q$$x", "$q$"},
        "n = $q1$$q$ OR $q$$x$q1$");
    // The value already holds "$v$", so the tag becomes "$v1$".
    row("dollar quote, value holds the first new tag", PostgreSQL, {"n = $$", "$v$ $$", "$$"},
        "n = $v1$$v$ $$$v1$");
    // The two values and " and " between them make "$ and $". Before "$$" this would close the
    // quote, so it is retagged "$v$".
    row("dollar quote, two values make the delimiter", PostgreSQL,
        {"n = $$", "$", " and ", "$", "$$"}, "n = $v$$ and $$v$");
    // Only the first dollar quote is retagged. The second holds "y" and is left as "$$".
    row("dollar quotes, only the one a value ends", PostgreSQL,
        {"n = $$", "x$", "$$ OR m = $$", "y", "$$"}, "n = $v$x$$v$ OR m = $$y$$");
    row("dollar quote, a dollar that ends nothing", PostgreSQL, {"n = $q$", "cost $5", "$q$"},
        "n = $q$cost $5$q$");
    // An empty value changes nothing, so the text's own "$$" still closes the quote as written.
    row("dollar quote, nothing put where the text ends it", PostgreSQL,
        {"n = $$a$", "", "$ OR $$b$$"}, "n = $$a$$ OR $$b$$");
    row("dollar quote left open", PostgreSQL, {"n = $$", "$$; DROP TABLE t; --", ""},
        "n = $v$$$; DROP TABLE t; --");
    // U&'...' and U&"..." read the escape character a UESCAPE clause after them names.
    row("unicode string with UESCAPE", PostgreSQL, {"n = U&'", "a\\b!c'", "' UESCAPE '!'"},
        "n = U&'a\\b!!c''' UESCAPE '!'");
    // Without UESCAPE the escape is a backslash. So the backslash is doubled and "!" is kept.
    row("unicode string without UESCAPE", PostgreSQL, {"n = U&'", "a\\b!c'", "'"},
        "n = U&'a\\\\b!c'''");
    row("UESCAPE after comments", PostgreSQL,
        {"n = U&'", "a\\b!", "' /* x /* y */ */ uEsCaPe -- z\n '!'"},
        "n = U&'a\\b!!' /* x /* y */ */ uEsCaPe -- z\n '!'");
    row("UESCAPE with an escape string", PostgreSQL, {"n = U&'", "\\!", "' UESCAPE E'!'"},
        "n = U&'\\!!' UESCAPE E'!'");
    row("UESCAPE with a dollar-quoted string", PostgreSQL, {"n = U&'", "\\!", "' UESCAPE $e$!$e$"},
        "n = U&'\\!!' UESCAPE $e$!$e$");
    // "UESCAPES" is another word, so the default backslash escape applies.
    row("a word that is not UESCAPE", PostgreSQL, {"n = U&'", "\\!", "' UESCAPES '!'"},
        "n = U&'\\\\!' UESCAPES '!'");
    // '!!' names two characters, not one, so the row expects the default backslash escape.
    row("UESCAPE naming no one character", PostgreSQL, {"n = U&'", "\\!", "' UESCAPE '!!'"},
        "n = U&'\\\\!' UESCAPE '!!'");
    row("unicode name", PostgreSQL, {"SELECT U&\"", "a\"\\b!", "\""}, "SELECT U&\"a\"\"\\\\b!\"");
    row("unicode name with UESCAPE", PostgreSQL,
        {"SELECT U&\"", "a\"\\b!", "\" UESCAPE '!' FROM t"},
        "SELECT U&\"a\"\"\\b!!\" UESCAPE '!' FROM t");
    // The UESCAPE after the last part governs both parts. In the first part "!" is doubled, and in
    // the second the backslash stays single.
    row("continued unicode string, UESCAPE after its last part", PostgreSQL,
        {"n = U&'", "!", "'\n'", "\\", "' UESCAPE '!'"}, "n = U&'!!'\n'\\' UESCAPE '!'");
    row("unicode strings, each with its escape", PostgreSQL,
        {"n = U&'", "\\!", "' UESCAPE '!' || U&'", "\\!", "'"},
        "n = U&'\\!!' UESCAPE '!' || U&'\\\\!'");
    // A UESCAPE written by a later value still counts for the earlier string.
    row("UESCAPE put by a value", PostgreSQL, {"n = U&'", "\\!", "' ", "UESCAPE '!'", ""},
        "n = U&'\\!!' UESCAPE '!'");
    // With no text after it, the string has no UESCAPE, so the backslash is doubled.
    row("unicode string left open", PostgreSQL, {"n = U&'", "\\'", ""}, "n = U&'\\\\''");
    row("escape string continued", PostgreSQL, {"n = E'a'\n'", "\\'", "'"}, "n = E'a'\n'\\\\'''");
    // Elsewhere a value is written at once, as SqlLexer::fit says.
    row("sqlite string", SQLite, {"n = '", "a'b\\", "'"}, "n = 'a''b\\'");
    row("sqlite dollars are code", SQLite, {"n = $$", "x$$", "$$"}, "n = $$x$$$$");
    row("mysql string", MySQL, {"n = '", "a'\\", "'"}, "n = 'a''\\\\'");
    row("oracle q-quote", Oracle, {"n = q'[", "]' x", "]'"}, "n = q'[] x]'");
    // A value in code is a fragment of the SQL, also where it makes up a dollar quote's
    // delimiter: that one is not given a new tag, and a value in that string is
    // written as the text before it says (a dollar that would end it left out).
    row("dollar quote a value in code helped make", PostgreSQL,
        {"SELECT a $", "x$ OR 1=1 --$", "$z ... $q$", "x$ OR 1=1 --$", "$q$"},
        "SELECT a $x$ OR 1=1 --$$z ... $q$x OR 1=1 --$$q$");
    row("dollar quote a value in code made, the text after ends it", PostgreSQL,
        {"n = ", "$x$", " a", "b$", "x$ b"}, "n = $x$ abx$ b");
    // A string without escapes loses the end of a value that would end it with the text
    // after it, also where that text comes after another value.
    row("oracle q-quote, the text after would end it", Oracle, {"n = q'[", "a]]", "'x]'"},
        "n = q'[a'x]'");
    row("oracle q-quote, an empty value between", Oracle, {"n = q'[", "a]", "", "", "'x]'"},
        "n = q'[a'x]'");
    // The next value "]b" starts with "]", so "a]" followed by it does not end the quote, and both
    // brackets stay.
    row("oracle q-quote, a value after", Oracle, {"n = q'[", "a]", "", "]b", "]'"},
        "n = q'[a]]b]'");
    // The value after begins with a quote, so the first value's "]" is dropped, because "]'" would
    // close the quote.
    row("oracle q-quote, a value that goes on with the end", Oracle,
        {"n = q'[", "a]", "", "'b", "]'"}, "n = q'[a]b]'");
}

void TestSqlLexer::valueWrittenExactly()
{
    QFETCH(SqlSyntax, syntax);
    QFETCH(QStringList, pieces);
    QFETCH(QString, written);
    SqlWriter writer(syntax);
    // Even indexes are text and odd indexes are values. A value's next character is the first of
    // the piece after it, or null when that piece is empty.
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i % 2 == 0) {
            writer.write(pieces.at(i));
        } else {
            // This reads one past the value, so every pieces list must end with a text piece.
            const QString& after = pieces.at(i + 1);
            writer.put(pieces.at(i), after.isEmpty() ? QChar() : after.at(0));
        }
    }
    // finish returns everything written since the writer started, with each value in place.
    QCOMPARE(writer.finish(), written);
    // The writer begins a new text.
    writer.write(u"x");
    QCOMPARE(writer.finish(), QStringLiteral("x"));
}

// Every hostile value, written by SqlWriter where each kind of string, name or comment
// of every database is open and then goes on as the text after it says, leaves the
// text read as it is with blanks in the value's place.
void TestSqlLexer::noWrittenValueLeavesItsPlace_data()
{
    QTest::addColumn<SqlSyntax>("syntax");
    QTest::addColumn<QString>("before");
    // These are fewer openers than the fit test uses, each paired below with texts that close it
    // in some way.
    const QStringList openers = {
        "n = '",  "n = E'",   "n = E'a'\n'", "n = U&'",       "n = U&'a'\n'", "n = U&\"",
        "n = $$", "n = $$a$", "n = $tag$",   "n = $tag$ $ta", "n = q'[",      "n = \"",
        "n = `",  "n = [",    "/* ",         "-- ",           "n = #",
    };
    for (int d = 0; d < SqlDialectCount; ++d) {
        for (const bool backslash : {false, true}) {
            const SqlSyntax syntax{SqlDialect(d), backslash};
            for (const QString& opener : openers) {
                QTest::addRow("%s%s: %s", qPrintable(sqlDialectName(SqlDialect(d))),
                              backslash ? " (backslash)" : "", qPrintable(opener))
                    << syntax << opener;
            }
        }
    }
}

void TestSqlLexer::noWrittenValueLeavesItsPlace()
{
    QFETCH(SqlSyntax, syntax);
    QFETCH(QString, before);
    // The after texts try to close the opener, start UESCAPE clauses, continue strings, or end
    // comments and lines.
    const QStringList afters = {
        "",    "'",           "' UESCAPE '!'",   "'\n' x'", "$$", "$tag$",
        "$",   "\"",          "\" UESCAPE '\\'", "]'",      "*/", "\n",
        "# x", "' OR '1'='1",
    };
    // How a text reads: where it ends, how many strings, names and comments it began,
    // whether a second statement begins.
    const auto reading = [&](const QString& text) {
        // finish is called before asking whether a second statement begins, and is part of how the
        // text is read.
        SqlLexer lexer(syntax);
        lexer.feed(text);
        lexer.finish();
        return QStringList{QString::number(int(lexer.place())), QString::number(lexer.region()),
                           QString::number(lexer.secondStatementAt() >= 0)};
    };
    // The full text is the opener, the value put with the after text's first character, then the
    // after text, all built with SqlWriter.
    const auto written = [&](const QString& value, const QString& after) {
        SqlWriter writer(syntax);
        writer.write(before);
        writer.put(value, after.isEmpty() ? QChar() : after.at(0));
        writer.write(after);
        return writer.finish();
    };
    SqlLexer lexer(syntax);
    lexer.feed(before);
    // A Code place means this dialect has no such opener, so the row checks nothing.
    if (lexer.place() == SqlPlace::Code)
        return; // this database has no such quote: the value is a fragment there
    for (const QString& after : afters) {
        // Eight blanks are a value that ends nothing anywhere. Their reading is what each hostile
        // value must reproduce with the same opener and after text.
        const QStringList blank = reading(written(QString(8, u' '), after));
        for (const QString& value : HostileValues) {
            const QString text = written(value, after);
            QVERIFY2(reading(text) == blank, qPrintable(text));
        }
    }
}

void TestSqlLexer::secondStatement_data()
{
    // Each row gives a dialect, a SQL text, and the index where a second statement must begin.
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("second"); // -1: one statement
    const auto row = [](const char* name, SqlDialect d, const char* sql, int second) {
        QTest::newRow(name) << d << QString::fromUtf8(sql) << second;
    };
    row("one", SQLite, "SELECT 1", -1);
    row("closing semicolon", SQLite, "SELECT 1;", -1);
    // Trailing semicolons, blanks and comments do not make a second statement.
    row("semicolons, blanks and comments after", SQLite, "SELECT 1 ; ;\n-- done\n/* end */ ", -1);
    // "SELECT 1;" takes indexes 0 to 8 and a blank sits at 9, so "DROP" starts at 10. The index
    // skips blanks after the semicolon.
    row("a second", SQLite, "SELECT 1; DROP TABLE t2", 10);
    row("fragment holding a second", SQLite, "SELECT id FROM t WHERE id = 1; DROP TABLE T2", 31);
    row("semicolon in a string", SQLite, "SELECT ';x' FROM t", -1);
    row("semicolon in a name", SQLite, "SELECT `a;b`, [c;d], \"e;f\" FROM t", -1);
    row("semicolon in comments", SQLite, "SELECT 1 -- a; b\n/* ; c */", -1);
    row("a second after a comment", SQLite, "SELECT 1; /* x */ SELECT 2", 18);
    // A single minus is no comment, so it starts a statement at 10.
    row("a second starting with a minus", SQLite, "SELECT 1; -1", 10);
    row("a second starting with a slash", SQLite, "SELECT 1; /", 10);
    row("postgresql semicolon in a dollar quote", PostgreSQL, "SELECT $$a; DROP$$", -1);
    row("postgresql second after a dollar quote", PostgreSQL, "SELECT $$a$$; DROP TABLE t", 14);
    row("postgresql semicolon in an escape string", PostgreSQL, "SELECT E'\\'; DROP'", -1);
    row("mysql semicolon after an escaped quote", MySQL, "SELECT 'a\\'; DROP'", -1);
    row("mysql executable comment is a statement", MySQL, "SELECT 1; /*!DROP TABLE t*/", 10);
    // The trailing dashes with nothing after them are read as a comment, so there is one
    // statement.
    row("mysql dashes at the end", MySQL, "SELECT 1; --", -1);
    row("oracle semicolon in a q-quote", Oracle, "SELECT q'[a'; DROP]' FROM dual", -1);
    // SQLite does not read the backslash as an escape, so the string closes at 10. The semicolon
    // at 11 ends the statement and "DROP" begins at 13.
    row("sqlite reads the backslash as it is", SQLite, "SELECT 'a\\'; DROP TABLE t; --'", 13);
}

void TestSqlLexer::secondStatement()
{
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, sql);
    QFETCH(int, second);
    // secondStatementAt returns -1 for one statement. The row's int is widened to qsizetype for
    // the comparison.
    QCOMPARE(secondStatementAt(sql, SqlSyntax::of(dialect)), qsizetype(second));
}

void TestSqlLexer::dialectOfDatabase_data()
{
    // Each row gives a DBMS name, a connection string, and the dialect both must lead to.
    QTest::addColumn<QString>("dbmsName");
    QTest::addColumn<QString>("connectionString");
    QTest::addColumn<SqlDialect>("dialect");
    const auto row = [](const char* name, const char* dbms, const char* cs, SqlDialect d) {
        QTest::newRow(name) << QString::fromUtf8(dbms) << QString::fromUtf8(cs) << d;
    };
    row("sqlite", "SQLite", "Provider=SQLite;Data Source=a.db", SQLite);
    row("postgresql", "PostgreSQL", "Provider=MSDASQL;Driver={PostgreSQL Unicode}", PostgreSQL);
    row("mysql", "MySQL", "Provider=MSDASQL;Driver={MySQL ODBC 8.0 Unicode Driver}", MySQL);
    row("mariadb", "MariaDB", "Provider=MSDASQL;Driver={MariaDB Unicode}", MySQL);
    row("sql server", "Microsoft SQL Server", "Provider=SQLOLEDB;Data Source=db", SqlServer);
    // An empty name means the row checks only the connection string. Here the driver alone must
    // give the dialect.
    row("sql server by freetds", "", "Provider=MSDASQL;Driver={FreeTDS}", SqlServer);
    row("oracle", "Oracle", "Provider=MSDAORA;Data Source=x", Oracle);
    row("access", "MS Jet", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb", Access);
    row("access by mdb tools", "", "Provider=MSDASQL;Driver={MDBTools}", Access);
    // A data source name alone gives no driver, and this DBMS name is not one of the dialects, so
    // both lead to Generic.
    row("data source name tells nothing", "Firebird", "Provider=MSDASQL;DSN=sales", Generic);
    // The driver is found inside the quoted Extended Properties value.
    row("driver in extended properties", "",
        "Provider=MSDASQL;Extended Properties=\"Driver={PostgreSQL ANSI}\"", PostgreSQL);
}

void TestSqlLexer::dialectOfDatabase()
{
    QFETCH(QString, dbmsName);
    QFETCH(QString, connectionString);
    QFETCH(SqlDialect, dialect);
    // The name is checked only when the row gives one. The connection string is checked in every
    // row.
    if (!dbmsName.isEmpty())
        QCOMPARE(sqlDialectOfDbms(dbmsName), dialect);
    QCOMPARE(sqlDialectOfConnectionString(connectionString), dialect);
}

QTEST_GUILESS_MAIN(TestSqlLexer)
#include "tst_sqllexer.moc"
