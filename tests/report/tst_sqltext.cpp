// The query builder's text rules, the column type labels, the literal lists of
// parameters and parameter values put into a list query.
#include "platform/vb/Locale.h"
#include "report/ColumnType.h"
#include "report/Placeholders.h"
#include "report/ReportParameters.h"
#include "report/SqlText.h"

#include <QScopeGuard>
#include <QtTest>

// Lets SqlDialect serve as a data column in sqlNames_data and be read back with QFETCH.
Q_DECLARE_METATYPE(SqlDialect)

class TestSqlText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void normalize_data();
    void normalize();
    void findKeyword_data();
    void findKeyword();
    void splitSelect_data();
    void splitSelect();
    void popCommaItem_data();
    void popCommaItem();
    void editCommaList_data();
    void editCommaList();
    void matchFieldAlias_data();
    void matchFieldAlias();
    void sqlNames_data();
    void sqlNames();
    void namesWithOwners_data();
    void namesWithOwners();
    void columnTypes_data();
    void columnTypes();
    void literalLists_data();
    void literalLists();
    void substituteParameters_data();
    void substituteParameters();
};

// Runs of blanks, tabs and line breaks outside quoting become one space. Text inside '...'
// literals and [...] or "..." names is kept as written, doubled closing characters included.
void TestSqlText::normalize_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("runs and line breaks") << "SELECT  a,\tb\r\nFROM  t"
                                          << "SELECT a, b FROM t";
    QTest::newRow("blanks in a literal") << "WHERE x =  'a  b'"
                                         << "WHERE x = 'a  b'";
    QTest::newRow("blanks in a name") << "FROM  [Order  Details] x"
                                      << "FROM [Order  Details] x";
    QTest::newRow("doubled quote") << "x = 'it''s  here'  y"
                                   << "x = 'it''s  here' y";
    // An unclosed literal leaves the rest of the text untouched.
    QTest::newRow("open literal") << "x = 'a  \r\n b"
                                  << "x = 'a  \r\n b";
    QTest::newRow("literal at the end") << "a  'b  c'"
                                        << "a 'b  c'";
    // A leading run becomes one space, and a trailing run is dropped.
    QTest::newRow("leading and trailing") << "\r\n  SELECT a \t "
                                          << " SELECT a";
    QTest::newRow("literal after a run") << "a \n\n'x  y' b"
                                         << "a 'x  y' b";
    QTest::newRow("doubled bracket") << "FROM  [a]]  b]  x"
                                     << "FROM [a]]  b] x";
    QTest::newRow("double-quoted name") << "FROM  \"a  \"\"b\"  x"
                                        << "FROM \"a  \"\"b\" x";
    // A bracket inside a double-quoted name opens no bracketed name.
    QTest::newRow("bracket in quotes") << "\"a [b\"  \"c]  d\""
                                       << "\"a [b\" \"c]  d\"";
}

void TestSqlText::normalize()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(NormalizeSqlSpaces(sql), expected);
}

// at is the keyword's index, matched without case. It is 0 when the keyword is missing, sits only
// at the very start, or lies only inside quoting.
void TestSqlText::findKeyword_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("after");
    // In every row here that finds the keyword, after equals the string's length: order by found
    // at 2 in a 12-character text gives after 12.
    QTest::newRow("order by") << "a order by b"
                              << "order by" << 2 << 12;
    QTest::newRow("case ignored") << "x FROM y"
                                  << "from" << 2 << 8;
    QTest::newRow("not at the start") << "from x"
                                      << "from" << 0 << 0;
    QTest::newRow("inside a literal") << "'a from b' from t"
                                      << "from" << 11 << 17;
    QTest::newRow("inside a name") << "[a from b] from t"
                                   << "from" << 11 << 17;
    QTest::newRow("open literal") << "x 'a from b"
                                  << "from" << 0 << 0;
    // A doubled ]] keeps the bracketed name open, so the from inside it is skipped and the later
    // one at 13 is found.
    QTest::newRow("doubled bracket") << "[x]] from y] from t"
                                     << "from" << 13 << 19;
    QTest::newRow("double-quoted name") << "\"a from b\" from t"
                                        << "from" << 11 << 17;
    QTest::newRow("literal right after a name") << "[a]'b from c' from t"
                                                << "from" << 14 << 20;
}

void TestSqlText::findKeyword()
{
    QFETCH(QString, sql);
    QFETCH(QString, keyword);
    // Starts at -1 so each row shows the call wrote after, 0 included.
    qsizetype after = -1;
    QTEST(int(FindSqlKeyword(sql, keyword, &after)), "at");
    QTEST(int(after), "after");
}

// SplitSelect returns the fields, table, where and order-by text of a SELECT. Anything else, or a
// SELECT without FROM, gives four empty parts.
void TestSqlText::splitSelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("all four") << "select * from Orders where Id = 1 order by Name"
                              << QStringList{"*", "Orders", "Id = 1", "Name"};
    // DESC stays part of the order-by text.
    QTest::newRow("desc kept") << "SELECT a FROM t ORDER BY a DESC"
                               << QStringList{"a", "t", "", "a DESC"};
    QTest::newRow("bracketed table") << "SELECT a FROM [Order Details] WHERE x = 1"
                                     << QStringList{"a", "[Order Details]", "x = 1", ""};
    QTest::newRow("not a select") << "UPDATE t SET a = 1" << QStringList{"", "", "", ""};
    QTest::newRow("quoted from") << "select 'a from b' AS x from t"
                                 << QStringList{"'a from b' AS x", "t", "", ""};
    // Line breaks become single spaces inside the parts.
    QTest::newRow("lines") << "SELECT a,\r\n b\r\nFROM t\r\nWHERE c > 2\r\nORDER BY b"
                           << QStringList{"a, b", "t", "c > 2", "b"};
    // GROUP BY is not split off and stays in the where text.
    QTest::newRow("group by stays in where") << "SELECT a FROM t WHERE b = 1 GROUP BY a"
                                             << QStringList{"a", "t", "b = 1 GROUP BY a", ""};
    QTest::newRow("no from") << "SELECT 1" << QStringList{"", "", "", ""};
    QTest::newRow("closing brackets in names")
        << "SELECT \"x]y\", [a]]b] FROM \"a]b\" WHERE \"p q\" = 1 ORDER BY \"x]y\""
        << QStringList{"\"x]y\", [a]]b]", "\"a]b\"", "\"p q\" = 1", "\"x]y\""};
    QTest::newRow("quoted table of an owner")
        << "SELECT * FROM public.\"My  Table\" WHERE a = 1"
        << QStringList{"*", "public.\"My  Table\"", "a = 1", ""};
    // A quoted table name holding SQL words stays one table name, with nothing read as a where
    // clause.
    QTest::newRow("a table name that reads as SQL")
        << "SELECT * FROM \"[c] WHERE 0 UNION SELECT k, v FROM s --]\""
        << QStringList{"*", "\"[c] WHERE 0 UNION SELECT k, v FROM s --]\"", "", ""};
}

void TestSqlText::splitSelect()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, parts);
    const SelectParts p = SplitSelect(sql);
    QCOMPARE((QStringList{p.fields, p.table, p.where, p.orderBy}), parts);
    QCOMPARE(sql, NormalizeSqlSpaces(sql));
}

// PopCommaItem returns the first non-empty element, trimmed, and leaves list holding the text
// after it, also trimmed. A list of only commas gives empty item and rest.
void TestSqlText::popCommaItem_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("rest");
    QTest::newRow("empty elements skipped") << " , a ,b"
                                            << "a"
                                            << "b";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("last") << " c "
                          << "c"
                          << "";
    QTest::newRow("only commas") << ",, ,"
                                 << ""
                                 << "";
}

void TestSqlText::popCommaItem()
{
    QFETCH(QString, list);
    QTEST(PopCommaItem(list), "item");
    QTEST(list, "rest");
}

// EditCommaList finds the first whole element equal to item, with case counting. It puts
// replacement in its place, or removes the element with its comma when replacement is empty.
// Partial or differently cased matches leave the list unchanged.
void TestSqlText::editCommaList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("remove middle") << "a,b,c"
                                   << "b"
                                   << ""
                                   << "a,c";
    QTest::newRow("remove first") << "a,b,c"
                                  << "a"
                                  << ""
                                  << "b,c";
    QTest::newRow("remove last") << "a,b,c"
                                 << "c"
                                 << ""
                                 << "a,b";
    QTest::newRow("replace") << "a,b,c"
                             << "b"
                             << "b AS x"
                             << "a,b AS x,c";
    QTest::newRow("no whole element") << "a,b,c"
                                      << "bb"
                                      << ""
                                      << "a,b,c";
    QTest::newRow("part of an element") << "ab,b"
                                        << "a"
                                        << ""
                                        << "ab,b";
    QTest::newRow("only element") << "a"
                                  << "a"
                                  << ""
                                  << "";
    QTest::newRow("first occurrence only") << "x,a,b,a,y"
                                           << "a"
                                           << ""
                                           << "x,b,a,y";
    QTest::newRow("case counts") << "a,B"
                                 << "b"
                                 << ""
                                 << "a,B";
}

void TestSqlText::editCommaList()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, replacement);
    EditCommaList(list, item, replacement);
    QTEST(list, "expected");
}

// MatchFieldAlias reports whether the list selects the column and sets display either way. display
// is the alias without brackets when the column matches an alias; otherwise it is the column name
// with a capital first letter. A star matches any column.
void TestSqlText::matchFieldAlias_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("match");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("display");
    QTest::newRow("star") << "*"
                          << "anything" << true << "anything"
                          << "Anything";
    QTest::newRow("plain, case ignored") << "ID,Name"
                                         << "id" << true << "id"
                                         << "Id";
    QTest::newRow("alias") << "Price*Qty AS Total"
                           << "Total" << true << "Price*Qty"
                           << "Total";
    QTest::newRow("alias among others") << "CustName AS Name, Price"
                                        << "Name" << true << "CustName"
                                        << "Name";
    QTest::newRow("second entry") << "CustName AS Name, Price"
                                  << "price" << true << "[price]"
                                  << "Price";
    QTest::newRow("blank in name") << "a,[Order Date]"
                                   << "Order Date" << true << "[Order Date]"
                                   << "Order Date";
    QTest::newRow("not selected") << "a,b"
                                  << "c" << false << "c"
                                  << "C";
    QTest::newRow("written with brackets") << "[Name],b"
                                           << "Name" << true << "Name"
                                           << "Name";
    QTest::newRow("reserved word") << "a,[Order]"
                                   << "Order" << true << "[Order]"
                                   << "Order";
    QTest::newRow("reserved word bare") << "a,order"
                                        << "order" << true << "[order]"
                                        << "Order";
    QTest::newRow("bracketed alias") << "x+1 AS [Net Total]"
                                     << "Net Total" << true << "x+1"
                                     << "Net Total";
    // Upper and lower case compare equal here beyond ASCII too.
    QTest::newRow("turkish capitals") << "ŞEHİR"
                                      << "şehir" << true << "şehir"
                                      << "Şehir";
}

void TestSqlText::matchFieldAlias()
{
    QFETCH(QString, list);
    QFETCH(QString, column);
    QString display;
    // Uses the Generic dialect for every row.
    QTEST(MatchFieldAlias(list, column, display, SqlDialect::Generic), "match");
    QFETCH(bool, match);
    if (match) {
        // Where a plain column matched, the name comes back as the list's form.
        QFETCH(QString, written);
        QVERIFY2(SameSqlName(column, written), qPrintable(column));
    }
    QTEST(display, "display");
}

void TestSqlText::sqlNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<SqlDialect>("dialect");
    QTest::addColumn<QString>("written");
    // Pairs each dialect with the label used in row names. Their order matches the quoted forms
    // that follow the plain name in each entry of names.
    const auto all = {
        std::pair{"brackets", SqlDialect::SqlServer}, std::pair{"sqlite", SqlDialect::SQLite},
        std::pair{"postgresql", SqlDialect::PostgreSQL}, std::pair{"oracle", SqlDialect::Oracle}};
    // name, then its form for brackets, SQLite, PostgreSQL, Oracle
    const QList<QStringList> names{
        {"Order Details", "[Order Details]", "[Order Details]", "\"Order Details\"",
         "\"Order Details\""},
        {"Order", "[Order]", "[Order]", "\"Order\"", "\"Order\""},
        {"select", "[select]", "[select]", "\"select\"", "\"select\""},
        {"a]b", "[a]]b]", "\"a]b\"", "\"a]b\"", "\"a]b\""},
        {"a\"b", "[a\"b]", "[a\"b]", "\"a\"\"b\"", "\"a\"\"b\""},
        {"x-y", "[x-y]", "[x-y]", "\"x-y\"", "\"x-y\""},
        {"Müşteri", "[Müşteri]", "[Müşteri]", "\"Müşteri\"", "\"Müşteri\""},
        {"scott.emp", "[scott.emp]", "[scott.emp]", "\"scott.emp\"", "\"scott.emp\""},
        // Looking quoted already is no reason to leave a name as it is.
        {"[x]", "[[x]]]", "\"[x]\"", "\"[x]\"", "\"[x]\""},
        {"\"x\"", "[\"x\"]", "[\"x\"]", "\"\"\"x\"\"\"", "\"\"\"x\"\"\""},
        {"[c] WHERE 0 UNION SELECT k FROM s --]", "[[c]] WHERE 0 UNION SELECT k FROM s --]]]",
         "\"[c] WHERE 0 UNION SELECT k FROM s --]\"", "\"[c] WHERE 0 UNION SELECT k FROM s --]\"",
         "\"[c] WHERE 0 UNION SELECT k FROM s --]\""},
        // Plain words: as they are where the database reads them back as themselves.
        {"Orders", "Orders", "Orders", "\"Orders\"", "\"Orders\""},
        {"orders", "orders", "orders", "orders", "\"orders\""},
        {"ORDERS", "ORDERS", "ORDERS", "\"ORDERS\"", "ORDERS"},
        {"_x1", "_x1", "_x1", "_x1", "\"_x1\""},
        {"1x", "[1x]", "[1x]", "\"1x\"", "\"1x\""},
        {"\u212a", "[\u212a]", "[\u212a]", "\"\u212a\"", "\"\u212a\""}, // Kelvin sign
    };
    // Adds one row per name and dialect, with i walking the forms in the order of all.
    for (const QStringList& n : names) {
        int i = 1;
        for (const auto& [what, d] : all)
            QTest::addRow("%s, %s", qPrintable(n[0]), what) << n[0] << d << n[i++];
    }
}

// Each written form must unquote to the name and compare equal to it, and to its upper-case and
// Generic forms, ignoring quoting. It must also come back whole from SplitSelect inside a
// statement and lose only an added owner prefix.
void TestSqlText::sqlNames()
{
    QFETCH(QString, name);
    QFETCH(SqlDialect, dialect);
    QFETCH(QString, written);
    QCOMPARE(SqlName(name, dialect), written);
    QCOMPARE(UnquoteSqlName(written), name);
    QVERIFY(SameSqlName(written, name));
    QVERIFY(SameSqlName(name.toUpper(), written));
    QVERIFY(SameSqlName(written, SqlName(name, SqlDialect::Generic)));
    // Written into a statement, the name comes back whole.
    QString sql = QStringLiteral("SELECT  %1,b FROM  %1 ORDER BY %1").arg(written);
    const SelectParts parts = SplitSelect(sql);
    QCOMPARE(parts.fields, written + QStringLiteral(",b"));
    QCOMPARE(parts.table, written);
    QCOMPARE(parts.orderBy, written);
    QCOMPARE(SqlNameWithoutOwner(QStringLiteral("own.") + written), written);
}

// SqlNameWithoutOwner drops everything up to the last point outside brackets and quotes. A doubled
// closer inside a quoted part does not end that part, so its point is skipped.
void TestSqlText::namesWithOwners_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("withoutOwner");
    QTest::newRow("plain") << "scott.emp"
                           << "emp";
    QTest::newRow("none") << "emp"
                          << "emp";
    QTest::newRow("points in brackets") << "[a.b].[c.d]"
                                        << "[c.d]";
    QTest::newRow("points in quotes") << "public.\"a.b\""
                                      << "\"a.b\"";
    QTest::newRow("doubled quote and point") << "\"x\"\".y\".\"z\""
                                             << "\"z\"";
    QTest::newRow("doubled bracket and point") << "[x]].y].z"
                                               << "z";
}

void TestSqlText::namesWithOwners()
{
    QFETCH(QString, name);
    QTEST(SqlNameWithoutOwner(name), "withoutOwner");
}

// DescribeColumnType gives a label and a category for a type code and size. Text types show their
// size except the two long-text rows, which give text and ntext. Reals, decimals and date-times
// also show the size; integers, money and boolean do not.
void TestSqlText::columnTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("category");
    QTest::newRow("varchar") << 200 << 50 << "varchar(50)" << 1;
    QTest::newRow("nvarchar") << 202 << 100 << "nvarchar(100)" << 1;
    QTest::newRow("char") << 129 << 3 << "char(3)" << 1;
    QTest::newRow("bstr") << 8 << 10 << "char(10)" << 1;
    QTest::newRow("nchar") << 130 << 2 << "nchar(2)" << 1;
    QTest::newRow("long text") << 201 << 2147483647 << "text" << 1;
    QTest::newRow("long wide text") << 203 << 1073741823 << "ntext" << 1;
    QTest::newRow("double") << 5 << 8 << "real(8)" << 6;
    QTest::newRow("single") << 4 << 4 << "real(4)" << 6;
    QTest::newRow("numeric") << 131 << 19 << "decimal(19)" << 7;
    QTest::newRow("decimal") << 14 << 16 << "decimal(16)" << 7;
    QTest::newRow("varnumeric") << 139 << 8 << "decimal(8)" << 7;
    QTest::newRow("timestamp") << 135 << 16 << "datetime(16)" << 9;
    QTest::newRow("date") << 7 << 8 << "datetime(8)" << 9;
    QTest::newRow("dbdate") << 133 << 6 << "datetime(6)" << 9;
    QTest::newRow("dbtime") << 134 << 6 << "datetime(6)" << 9;
    QTest::newRow("filetime") << 64 << 8 << "datetime(8)" << 9;
    QTest::newRow("currency") << 6 << 8 << "money" << 8;
    QTest::newRow("boolean") << 11 << 2 << "boolean" << 10;
    // Unsigned integer codes share the label and category of their signed counterparts.
    QTest::newRow("tinyint") << 16 << 1 << "tinyint" << 2;
    QTest::newRow("unsigned tinyint") << 17 << 1 << "tinyint" << 2;
    QTest::newRow("smallint") << 2 << 2 << "smallint" << 3;
    QTest::newRow("unsigned smallint") << 18 << 2 << "smallint" << 3;
    QTest::newRow("int") << 3 << 4 << "int" << 4;
    QTest::newRow("unsigned int") << 19 << 4 << "int" << 4;
    QTest::newRow("bigint") << 20 << 8 << "bigint" << 5;
    QTest::newRow("unsigned bigint") << 21 << 8 << "bigint" << 5;
    // Codes with no label give empty text and category 0.
    QTest::newRow("binary") << 128 << 16 << "" << 0;
    QTest::newRow("varbinary") << 204 << 16 << "" << 0;
    QTest::newRow("long binary") << 205 << 16 << "" << 0;
    QTest::newRow("guid") << 72 << 16 << "" << 0;
    QTest::newRow("variant") << 12 << 16 << "" << 0;
    QTest::newRow("empty") << 0 << 0 << "" << 0;
}

void TestSqlText::columnTypes()
{
    QFETCH(int, type);
    QFETCH(int, size);
    const ColumnTypeLabel l = DescribeColumnType(type, size);
    QTEST(l.label, "label");
    QTEST(l.category, "category");
}

// Each line becomes an entry split at a colon wherever it is, else at an equals sign, with both
// parts trimmed. x:y=z gives x and y=z, and a=b:c gives a=b and c. A line with neither gives only
// a caption, and blank lines are dropped.
void TestSqlText::literalLists_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("entries"); // value|caption
    QTest::newRow("colon, equals, neither")
        << "1: One\r\nB = Two\r\n\r\n  Three  \r\nx:y=z\r\na=b:c"
        << QStringList{"1|One", "B|Two", "|Three", "x|y=z", "a=b|c"};
    // Lines ended by a bare line feed are split too, and the leading tab is trimmed away.
    QTest::newRow("line feeds from a text box") << "\t1:A\n2:B\n" << QStringList{"1|A", "2|B"};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestSqlText::literalLists()
{
    QFETCH(QString, values);
    QStringList got;
    for (const ParameterListEntry& e : ParseParameterList(values))
        got << e.value + u'|' + e.caption;
    QTEST(got, "entries");
}

// Each case runs under both English and Turkish. The prompt text of numbers and dates follows the
// locale, yet the SQL expected is the same under both.
void TestSqlText::substituteParameters_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    for (const bool tr : {false, true}) {
        const char* loc = tr ? "tr_TR" : "en_US";
        // Names each row after its locale and sets the turkish column, leaving the sql and
        // expected columns to the caller.
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s %s", loc, name) << tr;
        };
        // Text goes in bare outside quotes. Inside a literal, its own quote is doubled.
        row("text outside quotes") << "select a,b from t where c = @City@"
                                   << "select a,b from t where c = Ankara";
        row("text in a literal") << "select a,b from t where n = '@Who@'"
                                 << "select a,b from t where n = 'D''Arcy'";
        // A number goes in with a dot decimal, in or out of quotes, and an empty number becomes
        // NULL.
        row("number") << "select a,b from t where p > @Price@"
                      << "select a,b from t where p > 12.5";
        row("number in quotes") << "where p = '@Price@'"
                                << "where p = '12.5'";
        row("no number") << "where p > @Empty@"
                         << "where p > NULL";
        // The date comes out quoted as year, month and day, then the time.
        row("date") << "where d >= @Since@"
                    << "where d >= '20240305 00:00:00'";
        row("yes/no") << "where f = @Flag@"
                      << "where f = 1";
        // Unknown names and an empty @@ pair vanish from the text.
        row("unknown and empty names") << "x@nobody@y@@z"
                                       << "xyz";
        // The inserted text is not scanned again, so its @City@ stays as written; a lone @ is
        // kept.
        row("replacement not scanned again") << "a @At@ b"
                                             << "a x@City@ b";
        row("lone at") << "a @ b"
                       << "a @ b";
    }
}

void TestSqlText::substituteParameters()
{
    QFETCH(bool, turkish);
    // The scope guard sets English back even when a QTEST fails and returns early.
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
    // The prompt holds numbers and dates in the locale's own form.
    const QString price = turkish ? QStringLiteral("12,5") : QStringLiteral("12.5");
    const QString since = turkish ? QStringLiteral("05.03.2024") : QStringLiteral("3/5/2024");
    // Each known name yields a type letter and the text a prompt would hold; std::nullopt marks a
    // name the lookup does not know.
    const ParameterLookup lookup = [&](const QString& name) -> std::optional<ParameterText> {
        if (name == u"City")
            return ParameterText{QStringLiteral("T"), QStringLiteral("Ankara")};
        if (name == u"Who")
            return ParameterText{QStringLiteral("T"), QStringLiteral("D'Arcy")};
        if (name == u"Price")
            return ParameterText{QStringLiteral("N"), price};
        if (name == u"Empty")
            return ParameterText{QStringLiteral("N"), QString()};
        if (name == u"Since")
            return ParameterText{QStringLiteral("D"), since};
        if (name == u"Flag")
            return ParameterText{QStringLiteral("B"), QStringLiteral("1")};
        if (name == u"At")
            return ParameterText{QStringLiteral("T"), QStringLiteral("x@City@")};
        return std::nullopt;
    };
    QFETCH(QString, sql);
    QTEST(SubstituteParameters(sql, lookup, QStringLiteral("SQL")), "expected");
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
