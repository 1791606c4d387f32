// The same recordset table on a SQLite file made here and on the PostgreSQL server of
// the test run (through its ODBC driver, Provider=MSDASQL).
#include "VariantPrint.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Provider.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "tests/support/Errors.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

using namespace ado;

namespace {

using vortest::errorNumber;

// Tests the ado Connection, Recordset and Field layer against two databases that hold the same
// data: a SQLite file created in a temporary folder, and a PostgreSQL server named by the
// VOR_TEST_PG_* environment variables. initTestCase must run first: it builds the ado_t table
// (three rows) and the ado_v view on each database through Qt SQL, and every later test reads
// them. Data-driven tests get a "backend" row from backends() and open through openConnection,
// which reports when PostgreSQL is not configured so the test can skip. The tests check field
// metadata, values and Nulls, cursor moves, streamed client cursors, schema rowsets, error numbers
// and descriptions, and how SQL text and command time-outs are handled.
const QString LongText = [] {
    QString s;
    for (int i = 0; i < 700; ++i)
        s += QStringLiteral("line %1 ğüşİ;").arg(i, 4, 10, QLatin1Char('0'));
    return s;
}();

QString env(const char* name)
{
    // An unset variable gives an empty string, which havePostgres treats as "no server".
    return qEnvironmentVariable(name);
}

bool havePostgres()
{
    // Only host and port decide whether PostgreSQL tests run; database, user and password are used
    // as given, even when empty.
    return !env("VOR_TEST_PG_HOST").isEmpty() && !env("VOR_TEST_PG_PORT").isEmpty();
}

QString postgresString(const QString& password)
{
    // Only the password goes through ConnectionString::quoteValue;
    // wrongPasswordFailsWithoutShowingIt passes one containing ';' and '"'. BoolsAsChar=0 and
    // ByteaAsLongVarBinary=1 are driver options that make booleans and bytea report the adBoolean
    // and adLongVarBinary types the Columns table expects.
    return QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                          "Database=%3;User ID=%4;Password=%5;BoolsAsChar=0;ByteaAsLongVarBinary=1")
        .arg(env("VOR_TEST_PG_HOST"), env("VOR_TEST_PG_PORT"), env("VOR_TEST_PG_DB"),
             env("VOR_TEST_PG_USER"), ConnectionString::quoteValue(password));
}

// Expected description of one result column. Columns lists them in table order because
// fieldsDescribeColumns matches fields to entries by index. type is an ado type constant; long
// types expect a defined size of 2147483647.
struct Column
{
    const char* name;
    int type;
    qint32 definedSize;
    bool nullable;
};

// The columns of the test table, as both databases must describe them.
const Column Columns[] = {
    {"id", adInteger, 4, false},
    {"name", adVarWChar, 40, true},
    {"amount", adDouble, 8, true},
    {"price", adNumeric, 19, true},
    {"born", adDBDate, 6, true},
    {"stamp", adDBTimeStamp, 16, true},
    {"flag", adBoolean, 2, true},
    {"notes", adLongVarWChar, 2147483647, true},
    {"small", adSmallInt, 2, true},
    {"big", adBigInt, 8, true},
    {"data", adLongVarBinary, 2147483647, true},
};

} // namespace

// QtTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without the suffix.
class TestRecordset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    // The _data slots that only call backends() run their test once on SQLite and once on
    // PostgreSQL.
    void fieldsDescribeColumns_data() { backends(); }
    void fieldsDescribeColumns();
    void staticValuesAndNulls_data() { backends(); }
    void staticValuesAndNulls();
    void staticNavigationBothWays_data() { backends(); }
    void staticNavigationBothWays();
    void forwardOnlyStreams_data() { backends(); }
    void forwardOnlyStreams();
    void streamedClientCursorMatchesFullRead_data();
    void streamedClientCursorMatchesFullRead();
    void schemaOnlyOpen_data() { backends(); }
    void schemaOnlyOpen();
    void emptyResultFormOnlyWhereItHolds_data() { backends(); }
    void emptyResultFormOnlyWhereItHolds();
    void longTextByChunks_data() { backends(); }
    void longTextByChunks();
    void tablesRowset_data() { backends(); }
    void tablesRowset();
    void connectionProperties_data() { backends(); }
    void connectionProperties();
    void unknownFieldName_data() { backends(); }
    void unknownFieldName();
    void badSqlIsReportedWithoutSecrets_data() { backends(); }
    void badSqlIsReportedWithoutSecrets();
    void reachedByMemberName_data() { backends(); }
    void reachedByMemberName();
    // Slots with no _data slot run once. They check havePostgres themselves or use SQLite
    // directly, because openConnection needs a "backend" column.
    void wrongPasswordFailsWithoutShowingIt();
    void sqliteOwnTablesAreSystemTables();
    void sqliteQueriesStayInTheirDatabase_data();
    void sqliteQueriesStayInTheirDatabase();
    void textRunsAsWritten_data();
    void textRunsAsWritten();
    void oneStatementOnly_data() { backends(); }
    void oneStatementOnly();
    void serverStatementTimesOut();
    void queryBoundedWhenTheDatabaseStopsAnswering_data();
    void queryBoundedWhenTheDatabaseStopsAnswering();

private:
    // Adds the "backend" column with rows "sqlite" and "postgresql".
    void backends();
    QString connectionString(const QString& backend);
    // Opens c on the current row's backend. Returns false, leaving c unopened, only when that
    // backend is PostgreSQL and no server is configured.
    bool openConnection(Connection& c);

    // Holds the SQLite file for the whole run; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_sqliteFile;
};

void TestRecordset::backends()
{
    QTest::addColumn<QString>("backend");
    // The postgresql row is always added; whether it runs is decided per test by openConnection.
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    QTest::newRow("postgresql") << QStringLiteral("postgresql");
}

QString TestRecordset::connectionString(const QString& backend)
{
    // The SQLite provider is given a password only so badSqlIsReportedWithoutSecrets can check
    // that "sqlite-secret" never appears in an error description.
    if (backend == QLatin1String("sqlite"))
        return QStringLiteral("Provider=SQLite;Data Source=%1;Password=sqlite-secret")
            .arg(m_sqliteFile);
    return postgresString(env("VOR_TEST_PG_PASSWORD"));
}

bool TestRecordset::openConnection(Connection& c)
{
    // QFETCH requires the running test to have a "backend" data column, so only data-driven tests
    // can call this.
    QFETCH(QString, backend);
    // Returns a flag instead of skipping here, because QSKIP inside a helper would end only the
    // helper; each caller skips on false.
    if (backend == QLatin1String("postgresql") && !havePostgres())
        return false;
    c.open(connectionString(backend));
    return true;
}

// Recreates ado_t and ado_v from scratch, so reruns start from the same three rows.
static void createTable(QSqlDatabase db, bool sqlite)
{
    QSqlQuery q(db);
    // The view is dropped before the table because PostgreSQL refuses to drop a table that a view
    // still depends on.
    const QStringList statements = {
        QStringLiteral("DROP VIEW IF EXISTS ado_v"),
        QStringLiteral("DROP TABLE IF EXISTS ado_t"),
        QStringLiteral("CREATE TABLE ado_t (id INTEGER NOT NULL, name %1, amount DOUBLE PRECISION, "
                       "price NUMERIC(10,2), born DATE, stamp TIMESTAMP, flag BOOLEAN, notes %2, "
                       "small SMALLINT, big BIGINT, data %3)")
            .arg(sqlite ? QStringLiteral("NVARCHAR(40)") : QStringLiteral("VARCHAR(40)"),
                 sqlite ? QStringLiteral("NTEXT") : QStringLiteral("TEXT"),
                 sqlite ? QStringLiteral("BLOB") : QStringLiteral("BYTEA")),
        QStringLiteral("INSERT INTO ado_t VALUES (1, 'Ayşe', 12.5, 1234.56, '2024-02-29', "
                       "'2024-02-29 13:45:10', true, '%1', 7, 5000000000, %2)")
            .arg(LongText,
                 sqlite ? QStringLiteral("X'0102FF'") : QStringLiteral("'\\x0102ff'::bytea")),
        QStringLiteral("INSERT INTO ado_t (id, name) VALUES (2, '')"),
        QStringLiteral("INSERT INTO ado_t VALUES (3, 'Zed', -0.25, 0, '1999-12-31', "
                       "'1999-12-31 23:59:59', false, 'short', -3, -1, NULL)"),
        QStringLiteral("CREATE VIEW ado_v AS SELECT id, name FROM ado_t"),
    };
    // A failing statement is reported with its text and the database's error.
    for (const QString& s : statements)
        QVERIFY2(q.exec(s), qPrintable(s + QLatin1String(": ") + q.lastError().text()));
}

void TestRecordset::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Every SQLite connection in the tests opens this path.
    m_sqliteFile = m_dir.filePath(QStringLiteral("test.db"));
    {
        // The named "setup" connection is created inside a block so that the QSqlDatabase handle
        // is gone before removeDatabase; Qt warns when a connection is removed while still
        // referenced.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(m_sqliteFile);
        QVERIFY(db.open());
        createTable(db, true);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // Without a configured server, the PostgreSQL tables are not touched.
    if (havePostgres()) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("setup"));
            // Qt's QODBC driver takes a plain ODBC string, not the ado provider string.
            db.setDatabaseName(
                QStringLiteral(
                    "DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                    .arg(env("VOR_TEST_PG_HOST"), env("VOR_TEST_PG_PORT"), env("VOR_TEST_PG_DB"),
                         env("VOR_TEST_PG_USER"), env("VOR_TEST_PG_PASSWORD")));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            createTable(db, false);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    }
}

void TestRecordset::cleanupTestCase() {}

void TestRecordset::fieldsDescribeColumns()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Metadata must match under both a forward-only and a static cursor.
    for (int cursor : {adOpenForwardOnly, adOpenStatic}) {
        Recordset rs;
        rs.open(QStringLiteral("SELECT * FROM ado_t ORDER BY id"), c, cursor, adLockReadOnly);
        QCOMPARE(rs.fields().count(), int(std::size(Columns)));
        for (int i = 0; i < rs.fields().count(); ++i) {
            const Field& f = rs.fields().item(i);
            const Column& col = Columns[i];
            QCOMPARE(f.name(), QLatin1String(col.name));
            // On a mismatch, the message shows the field and the type the driver reported.
            QVERIFY2(f.type() == col.type,
                     qPrintable(QStringLiteral("%1: type %2").arg(f.name()).arg(f.type())));
            QVERIFY2(f.definedSize() == col.definedSize,
                     qPrintable(QStringLiteral("%1: size %2").arg(f.name()).arg(f.definedSize())));
            // adFldLong must be set exactly for the types isLongType accepts, and adFldIsNullable
            // must match the NOT NULL on id.
            QCOMPARE(bool(f.attributes() & adFldLong), isLongType(col.type));
            QCOMPARE(bool(f.attributes() & adFldIsNullable), col.nullable);
        }
        // NUMERIC(10,2) must report precision 10 and scale 2, while its defined size stays 19.
        QCOMPARE(rs.fields().item(QStringLiteral("price")).precision(), 10);
        QCOMPARE(rs.fields().item(QStringLiteral("price")).numericScale(), 2);
    }
}

void TestRecordset::staticValuesAndNulls()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    // A client cursor location turns the requested keyset cursor into a static one, as the next
    // check shows, so the row count is known at once.
    rs.setCursorLocation(adUseClient);
    rs.open(QStringLiteral("SELECT * FROM ado_t ORDER BY id"), c, adOpenKeyset, adLockReadOnly);
    QCOMPARE(rs.cursorType(), int(adOpenStatic));
    QCOMPARE(rs.recordCount(), qint64(3));

    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(1));
    // The upper-case name finds the column "name": field lookup ignores case.
    QCOMPARE_V(rs.value(QStringLiteral("NAME")), vb::Variant(QStringLiteral("Ayşe")));
    QCOMPARE_V(rs.value(QStringLiteral("amount")), vb::Variant::fromDouble(12.5));
    // price and big are compared as doubles, so the test does not fix the Variant subtype the
    // driver chooses for them.
    QCOMPARE(vb::toDouble(rs.value(QStringLiteral("price"))), 1234.56);
    QCOMPARE_V(rs.value(QStringLiteral("born")), vb::Variant(vb::dateFromParts(2024, 2, 29)));
    QCOMPARE_V(rs.value(QStringLiteral("stamp")),
               vb::Variant(vb::dateFromParts(2024, 2, 29, 13, 45, 10)));
    QCOMPARE_V(rs.value(QStringLiteral("flag")), vb::Variant(true));
    QCOMPARE_V(rs.value(QStringLiteral("notes")), vb::Variant(LongText));
    QCOMPARE_V(rs.value(QStringLiteral("small")), vb::Variant::fromInteger(7));
    QCOMPARE(vb::toDouble(rs.value(QStringLiteral("big"))), 5000000000.0);
    const vb::Variant data = rs.value(QStringLiteral("data"));
    QVERIFY(data.isArray());
    QCOMPARE(bytesOf(data), QByteArray("\x01\x02\xff", 3));

    // Row 2 was inserted with only id and name = '', so every column checked below is Null.
    rs.moveNext();
    // The empty text and Null stay apart.
    QCOMPARE_V(rs.value(QStringLiteral("name")), vb::Variant(QString()));
    QVERIFY(rs.value(QStringLiteral("name")).isString());
    for (const char* n :
         {"amount", "price", "born", "stamp", "flag", "notes", "small", "big", "data"})
        QVERIFY2(rs.value(QLatin1String(n)).isNull(), n);
    // A Null long field reports an actual size of 0.
    QCOMPARE(rs.fields().item(QStringLiteral("notes")).actualSize(), 0);

    // Row 3 holds the negative and false values.
    rs.moveNext();
    QCOMPARE_V(rs.value(QStringLiteral("flag")), vb::Variant(false));
    QCOMPARE_V(rs.value(QStringLiteral("small")), vb::Variant::fromInteger(-3));
    QCOMPARE_V(rs.value(QStringLiteral("big")), vb::Variant::fromLong(-1));
    QCOMPARE_V(rs.value(QStringLiteral("stamp")),
               vb::Variant(vb::dateFromParts(1999, 12, 31, 23, 59, 59)));
}

void TestRecordset::staticNavigationBothWays()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    rs.open(QStringLiteral("SELECT id FROM ado_t ORDER BY id"), c, adOpenStatic, adLockReadOnly);
    QVERIFY(!rs.bof());
    QVERIFY(!rs.eof());
    // moveLast goes to id 3; a further moveNext leaves EOF set with no current record.
    rs.moveLast();
    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(3));
    rs.moveNext();
    QVERIFY(rs.eof());
    QCOMPARE(errorNumber([&] { rs.value(0); }), err::NoCurrentRecord);
    // At EOF, another moveNext fails in the same way as reading a value.
    QCOMPARE(errorNumber([&] { rs.moveNext(); }), err::NoCurrentRecord);
    // Back from EOF lands on the last row.
    rs.movePrevious();
    QVERIFY(!rs.eof());
    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(3));
    // Two steps back from id 3 reach id 1; one more step sets BOF.
    rs.movePrevious();
    rs.movePrevious();
    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(1));
    rs.movePrevious();
    QVERIFY(rs.bof());
    QCOMPARE(errorNumber([&] { rs.movePrevious(); }), err::NoCurrentRecord);
    // From BOF, moveNext lands on the first row again.
    rs.moveNext();
    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(1));
    rs.moveNext();
    rs.moveFirst();
    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(1));

    // On an empty static result, BOF and EOF are both true at open, and every move, moveFirst
    // included, fails with NoCurrentRecord.
    Recordset empty;
    empty.open(QStringLiteral("SELECT id FROM ado_t WHERE id > 100"), c, adOpenStatic,
               adLockReadOnly);
    QVERIFY(empty.bof());
    QVERIFY(empty.eof());
    QCOMPARE(errorNumber([&] { empty.moveFirst(); }), err::NoCurrentRecord);
    QCOMPARE(errorNumber([&] { empty.moveNext(); }), err::NoCurrentRecord);
    QCOMPARE(errorNumber([&] { empty.movePrevious(); }), err::NoCurrentRecord);
}

void TestRecordset::forwardOnlyStreams()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    // With no cursor arguments, open gives a forward-only cursor, whose RecordCount is -1 because
    // it does not know the number of rows.
    rs.open(QStringLiteral("SELECT id, name FROM ado_t ORDER BY id"), c);
    QCOMPARE(rs.cursorType(), int(adOpenForwardOnly));
    QCOMPARE(rs.recordCount(), qint64(-1));
    QStringList seen;
    while (!rs.eof()) {
        seen << vb::toText(rs.value(0)) + QLatin1Char(':') + vb::toText(rs.value(1));
        rs.moveNext();
    }
    // Row 2's empty name turns into nothing after the colon: "2:".
    QCOMPARE(seen, (QStringList{"1:Ayşe", "2:", "3:Zed"}));
    QCOMPARE(errorNumber([&] { rs.moveNext(); }), err::NoCurrentRecord);
    // Going backward is refused for this cursor type as such (NoBackwardFetch), not because no
    // record is current.
    QCOMPARE(errorNumber([&] { rs.movePrevious(); }), err::NoBackwardFetch);
    // MoveFirst runs the query again.
    rs.moveFirst();
    QCOMPARE_V(rs.value(0), vb::Variant::fromLong(1));
    // After close, even reading EOF fails with ObjectClosed.
    rs.close();
    QCOMPARE(rs.state(), int(adStateClosed));
    QCOMPARE(errorNumber([&] { rs.eof(); }), err::ObjectClosed);
}

// A client cursor that reads its rows as it moves answers every move as the one that
// read them all at open: stepping back within the rows it keeps, and beyond them
// (the query runs again), MoveFirst, MoveLast and RecordCount.
void TestRecordset::streamedClientCursorMatchesFullRead_data()
{
    // moves is a script of cursor calls; stillStreaming is what the streamed recordset's
    // streaming() must report after the script.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<bool>("stillStreaming");
    const QStringList backendNames = {QStringLiteral("sqlite"), QStringLiteral("postgresql")};
    for (const QString& b : backendNames) {
        const QByteArray tag = b.toLatin1();
        // n: MoveNext, p: MovePrevious, f: MoveFirst, l: MoveLast, c: RecordCount.
        QTest::addRow("%s: forward, one back at a time", tag.constData())
            << b << "nnnnnnpnnpnnnnnnnnnnnnnnnnpn" << true;
        // Twenty n from row 1 reach EOF on the twentieth, then p goes back to row 20, n returns to
        // EOF and p to row 20.
        QTest::addRow("%s: the walk's look-ahead past the end", tag.constData())
            << b << QString(20, u'n') + "pnp" << true;
        QTest::addRow("%s: back beyond the kept rows", tag.constData())
            << b << "nnnnnnnnnnpppppppnnn" << false;
        QTest::addRow("%s: back to before the first row", tag.constData())
            << b << "nnnnnnnnnpppppppppppnn" << false;
        QTest::addRow("%s: first again", tag.constData()) << b << "nnnnnnnnnnnnfnnnpn" << true;
        // Six n reach row 7, l jumps to row 20 and two p end on row 18. Going to the last row
        // reads every row, so streaming must end.
        QTest::addRow("%s: last", tag.constData()) << b << "nnnnnnlpp" << false;
        // c logs RecordCount into the trace, so both walks must give the same count in the middle
        // of the moves.
        QTest::addRow("%s: count", tag.constData()) << b << "nnnnnnnnnncnnnpppppppp" << false;
    }
}

void TestRecordset::streamedClientCursorMatchesFullRead()
{
    QFETCH(QString, moves);
    QFETCH(bool, stillStreaming);
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // A recursive CTE makes 20 rows without a table, and the same text works on both backends.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 20) "
        "SELECT n, 'row ' || n AS t FROM s ORDER BY n");
    // Runs the moves on one recordset and logs its state after each move, then the cursor type.
    // stream selects between reading rows as the cursor moves and reading them all at open.
    const auto walk = [&](bool stream, bool* streamingAtEnd) {
        Recordset rs;
        rs.setStreamRows(stream);
        rs.open(sql, c, adOpenKeyset, adLockReadOnly);
        QStringList log;
        // Logs "B", "E", "BE", or the row's two values such as "3/row 3", so any difference in
        // position or data between the two walks changes the log.
        const auto state = [&] {
            log << ((rs.bof() ? QStringLiteral("B") : QString()) +
                    (rs.eof() ? QStringLiteral("E") : QString()) +
                    (rs.bof() || rs.eof()
                         ? QString()
                         : vb::toText(rs.value(0)) + u'/' + vb::toText(rs.value(1))));
        };
        state();
        for (QChar m : moves) {
            // A move past either end fails the same way in both.
            const int failed = errorNumber([&] {
                switch (m.unicode()) {
                case 'n':
                    rs.moveNext();
                    break;
                case 'p':
                    rs.movePrevious();
                    break;
                case 'f':
                    rs.moveFirst();
                    break;
                case 'l':
                    rs.moveLast();
                    break;
                case 'c':
                    log << QString::number(rs.recordCount());
                    break;
                }
            });
            if (failed)
                log << QString::number(failed);
            state();
        }
        // The cursor type closes the log, so the streamed cursor must report the same type as the
        // full read.
        log << QString::number(rs.cursorType());
        *streamingAtEnd = rs.streaming();
        return log;
    };
    bool streamed = false;
    // Starts as true so that the check below proves the full read reported itself as not
    // streaming.
    bool full = true;
    const QStringList expected = walk(false, &full);
    QVERIFY(!full);
    // The streamed walk must give exactly the full read's log, failures and counts included.
    QCOMPARE(walk(true, &streamed), expected);
    QCOMPARE(streamed, stillStreaming);
}

void TestRecordset::schemaOnlyOpen()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // All three texts yield no rows; the extra spaces before ORDER BY and the comment holding an
    // apostrophe, a colon and a question mark must not change the result.
    for (const QString& sql :
         {QStringLiteral("SELECT * FROM ado_t WHERE 1=2"),
          QStringLiteral("SELECT id, name FROM ado_t WHERE  1=2  ORDER BY name"),
          QStringLiteral("SELECT id, name FROM ado_t -- it's 'a' :x ?\nWHERE 1=2")}) {
        Recordset rs;
        rs.open(sql, c, adOpenKeyset, adLockReadOnly);
        QVERIFY(rs.bof() && rs.eof());
        // SELECT * gives all eleven columns and the other texts two, so column 1 is "name" in
        // every case.
        QVERIFY(rs.fields().count() >= 2);
        QCOMPARE(rs.fields().item(1).name(), QStringLiteral("name"));
        QCOMPARE(rs.fields().item(1).type(), int(adVarWChar));
        QCOMPARE(rs.fields().item(1).definedSize(), 40);
    }
}

void TestRecordset::emptyResultFormOnlyWhereItHolds()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    // An aggregate over no rows still returns one row with 0, so a text containing WHERE 1=2
    // cannot be treated as an empty result from its wording.
    rs.open(QStringLiteral("SELECT count(*) FROM ado_t WHERE 1=2"), c, adOpenStatic,
            adLockReadOnly);
    QVERIFY(!rs.eof());
    QCOMPARE(vb::toLong(rs.value(0)), 0);

    // Only the second part of a union is empty.
    Recordset both;
    // Only the second branch is empty; the union still has ids 1, 2 and 3.
    both.open(QStringLiteral("SELECT id FROM ado_t UNION SELECT id FROM ado_t WHERE 1=2"), c,
              adOpenStatic, adLockReadOnly);
    QCOMPARE(both.recordCount(), qint64(3));
    Recordset inner;
    // The empty subquery does not empty the result: id = 3 still matches, giving one row.
    inner.open(
        QStringLiteral("SELECT id FROM ado_t WHERE id IN (SELECT id FROM ado_t WHERE 1=2) OR "
                       "id = 3"),
        c, adOpenStatic, adLockReadOnly);
    QCOMPARE(inner.recordCount(), qint64(1));
}

void TestRecordset::longTextByChunks()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    rs.open(QStringLiteral("SELECT notes FROM ado_t WHERE id = 1"), c, adOpenStatic,
            adLockReadOnly);
    Field& notes = rs.fields().item(0);
    QVERIFY(notes.attributes() & adFldLong);
    // The field already knows its full length of 10500 characters before any chunk is read.
    QCOMPARE(notes.actualSize(), qint32(LongText.size()));
    QString joined;
    for (;;) {
        // With 10500 characters, ten chunks of 1000 and one of 500 are returned, then a Null chunk
        // marks the end of the value.
        const vb::Variant chunk = notes.getChunk(1000);
        if (chunk.isNull())
            break;
        joined += chunk.string();
    }
    QCOMPARE(joined, LongText);
    // Moving, even back to the same record, starts the value over.
    rs.moveFirst();
    // After the move, reading starts at offset 0 again, and the second call continues at offset
    // 10.
    QCOMPARE_V(notes.getChunk(10), vb::Variant(LongText.left(10)));
    QCOMPARE_V(notes.getChunk(5), vb::Variant(LongText.mid(10, 5)));
    rs.moveFirst();
    QCOMPARE_V(notes.getChunk(10), vb::Variant(LongText.left(10)));
    // The query-field way: its actual size at once, on a fresh record position.
    Recordset again;
    again.open(QStringLiteral("SELECT notes FROM ado_t WHERE id = 1"), c, adOpenStatic,
               adLockReadOnly);
    // On a freshly opened recordset, the actual size can serve as the chunk length and returns the
    // whole text in one call.
    Field& f = again.fields().item(0);
    QCOMPARE_V(f.getChunk(f.actualSize()), vb::Variant(LongText));
}

void TestRecordset::tablesRowset()
{
    QFETCH(QString, backend);
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Walks every row of the tables rowset and keeps the type and schema reported for ado_t and
    // ado_v.
    auto rs = c.openSchema(adSchemaTables);
    QStringList names;
    QString tableType, viewType;
    vb::Variant schema;
    for (; !rs->eof(); rs->moveNext()) {
        const QString name = vb::toText(rs->value(QStringLiteral("TABLE_NAME")));
        names << name;
        if (name == QLatin1String("ado_t")) {
            tableType = vb::toText(rs->value(QStringLiteral("TABLE_TYPE")));
            schema = rs->value(QStringLiteral("TABLE_SCHEMA"));
        }
        if (name == QLatin1String("ado_v"))
            viewType = vb::toText(rs->value(QStringLiteral("TABLE_TYPE")));
    }
    QCOMPARE(tableType, QStringLiteral("TABLE"));
    QCOMPARE(viewType, QStringLiteral("VIEW"));
    // SQLite has no schemas, so TABLE_SCHEMA is Null; PostgreSQL places the table in "public".
    if (backend == QLatin1String("sqlite"))
        QVERIFY(schema.isNull());
    else
        QCOMPARE_V(schema, vb::Variant(QStringLiteral("public")));

    // Restricted to one table name.
    auto one =
        c.openSchema(adSchemaTables, {QString(), QString(), QStringLiteral("ado_v"), QString()});
    QCOMPARE(one->recordCount(), qint64(1));
    QCOMPARE_V(one->value(QStringLiteral("TABLE_TYPE")), vb::Variant(QStringLiteral("VIEW")));
    // A schema number this connection does not support is refused with NotCapable.
    QCOMPARE(errorNumber([&] { c.openSchema(4); }), err::NotCapable);
}

void TestRecordset::connectionProperties()
{
    QFETCH(QString, backend);
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    QCOMPARE(c.state(), int(adStateOpen));
    // Empty login arguments keep the login of the string.
    Connection again;
    again.open(connectionString(backend), QStringLiteral(""), QStringLiteral(""));
    QCOMPARE(again.state(), int(adStateOpen));
    if (backend == QLatin1String("sqlite")) {
        QCOMPARE_V(c.property(QStringLiteral("DBMS Name")), vb::Variant(QStringLiteral("SQLite")));
        QCOMPARE(c.provider(), QStringLiteral("SQLite"));
    } else {
        // The property name in lower case still finds "DBMS Name": property lookup ignores case.
        QCOMPARE_V(c.property(QStringLiteral("dbms name")),
                   vb::Variant(QStringLiteral("PostgreSQL")));
        // The user name property reports the login taken from the connection string.
        QCOMPARE_V(c.property(QStringLiteral("User Name")), vb::Variant(env("VOR_TEST_PG_USER")));
        QCOMPARE(c.provider(), QStringLiteral("MSDASQL"));
    }
    // An unknown property name fails with ItemNotFound.
    QCOMPARE(errorNumber([&] { c.property(QStringLiteral("No Such Property")); }),
             err::ItemNotFound);
    c.close();
    QCOMPARE(c.state(), int(adStateClosed));
}

void TestRecordset::unknownFieldName()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    rs.open(QStringLiteral("SELECT id FROM ado_t"), c);
    // The result has one column, so index 1 lies past the end; it and -1 fail with ItemNotFound,
    // just like an unknown name.
    QCOMPARE(errorNumber([&] { rs.fields().item(QStringLiteral("nope")); }), err::ItemNotFound);
    QCOMPARE(errorNumber([&] { rs.fields().item(1); }), err::ItemNotFound);
    QCOMPARE(errorNumber([&] { rs.fields().item(-1); }), err::ItemNotFound);
}

void TestRecordset::badSqlIsReportedWithoutSecrets()
{
    QFETCH(QString, backend);
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Recordset rs;
    try {
        // "SELEC" is a deliberate typo, so the database rejects the text.
        rs.open(QStringLiteral("SELEC id FROM ado_t"), c, adOpenStatic);
        QFAIL("bad SQL opened");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::CommandError);
        QVERIFY(!e.description().isEmpty());
        // The secret checked is the password of the connection string used for this backend.
        const QString secret = backend == QLatin1String("sqlite") ? QStringLiteral("sqlite-secret")
                                                                  : env("VOR_TEST_PG_PASSWORD");
        QVERIFY(!e.description().contains(secret));
        // The failure is also added to the connection's errors collection, as a single entry.
        QCOMPARE(c.errors().size(), 1);
    }
    // A failed open leaves the recordset closed, and the same object opens again on the same
    // connection below.
    QCOMPARE(rs.state(), int(adStateClosed));
    // The connection is still usable.
    rs.open(QStringLiteral("SELECT id FROM ado_t"), c);
    QVERIFY(!rs.eof());
}

void TestRecordset::reachedByMemberName()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // A shared_ptr lets a weak_ptr watch, at the end, when the recordset is freed.
    auto rs = std::make_shared<Recordset>();
    vb::Variant rsv = vb::Variant::fromObject(rs);
    vb::Variant cv = vb::Variant::fromBorrowed(&c);
    std::array<vb::Variant, 3> loc{vb::Variant::fromLong(adUseClient)};
    // Sets CursorLocation through its member name, as a script would; only the first element of
    // loc is passed.
    rs->invoke(QStringLiteral("CursorLocation"), vb::CallType::PropertyLet,
               std::span(loc.data(), 1));
    std::array<vb::Variant, 4> openArgs{QStringLiteral("SELECT id, name FROM ado_t ORDER BY id"),
                                        cv, vb::Variant::fromLong(adOpenStatic),
                                        vb::Variant::fromLong(adLockReadOnly)};
    // The lower-case "open" reaches the Open method: member names ignore case.
    rs->invoke(QStringLiteral("open"), vb::CallType::Method, openArgs);

    // What the property cache does with a recordset: Fields by name, each field's Name
    // and Value.
    vb::Variant fields = rs->invoke(QStringLiteral("Fields"), vb::CallType::PropertyGet, {});
    QCOMPARE(vb::toLong(fields.object().require().invoke(QStringLiteral("count"),
                                                         vb::CallType::PropertyGet, {})),
             2);
    QStringList pairs;
    for (const vb::Variant& f : fields.object().require().enumerate()) {
        vb::Object& field = f.object().require();
        pairs << vb::toText(field.invoke(QStringLiteral("Name"), vb::CallType::PropertyGet, {})) +
                     QLatin1Char('=') +
                     vb::toText(field.invoke(QString(), vb::CallType::PropertyGet, {}));
    }
    QCOMPARE(pairs, (QStringList{"id=1", "name=Ayşe"}));

    // rs("name") is the field; its default member the value.
    std::array<vb::Variant, 1> key{QStringLiteral("NAME")};
    // Calling the recordset's default member with a name returns the field object itself, not its
    // value.
    vb::Variant field = rs->invoke(QString(), vb::CallType::Method, key);
    QCOMPARE_V(
        field.object().require().invoke(QStringLiteral("Value"), vb::CallType::PropertyGet, {}),
        vb::Variant(QStringLiteral("Ayşe")));
    // After MoveNext, the field object already held reads row 2's empty name: it follows the
    // recordset's current record.
    rs->invoke(QStringLiteral("MoveNext"), vb::CallType::Method, {});
    QCOMPARE_V(field.object().require().invoke(QString(), vb::CallType::PropertyGet, {}),
               vb::Variant(QString()));
    QCOMPARE_V(rs->invoke(QStringLiteral("EOF"), vb::CallType::PropertyGet, {}),
               vb::Variant(false));

    // Properties("User Name") through the connection's members.
    std::array<vb::Variant, 1> prop{QStringLiteral("DBMS Name")};
    vb::Variant p = c.invoke(QStringLiteral("Properties"), vb::CallType::PropertyGet, prop);
    QVERIFY(!vb::toText(p.object().require().invoke(QString(), vb::CallType::PropertyGet, {}))
                 .isEmpty());

    // A field held keeps its recordset alive when nothing else does, as a script's
    // `OpenRS(...).Fields(0).Value` needs; once the recordset is closed the field answers
    // "closed", never touching freed memory; let go, it frees the recordset.
    fields = vb::Variant();
    const std::weak_ptr<Recordset> alive = rs;
    rs.reset();
    rsv = vb::Variant();
    QVERIFY(!alive.expired());
    QCOMPARE_V(
        field.object().require().invoke(QStringLiteral("Name"), vb::CallType::PropertyGet, {}),
        vb::Variant(QStringLiteral("name")));
    // Closes the recordset through the weak_ptr while the field still holds it.
    alive.lock()->close();
    QCOMPARE(errorNumber([&] {
                 field.object().require().invoke(QString(), vb::CallType::PropertyGet, {});
             }),
             err::ObjectClosed);
    // Dropping the last field reference frees the recordset, which the expired weak_ptr confirms.
    field = vb::Variant();
    QVERIFY(alive.expired());
}

void TestRecordset::wrongPasswordFailsWithoutShowingIt()
{
    // Runs only against PostgreSQL, since the check depends on the server's "password
    // authentication failed" message.
    if (!havePostgres())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // The semicolon and double quote test that a password needing quotes in the connection string
    // is still treated as one value and left out of the error.
    const QString wrong = QStringLiteral("Wr0ng;Pa\"ss");
    Connection c;
    try {
        c.open(postgresString(wrong));
        QFAIL("opened with a wrong password");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::ProviderError);
        QVERIFY2(e.description().contains(QLatin1String("password authentication failed")),
                 qPrintable(e.description()));
        QVERIFY(!e.description().contains(QLatin1String("Wr0ng")));
        // what() is checked as well as description(), since either can end up printed.
        QVERIFY(!QString::fromUtf8(e.what()).contains(QLatin1String("Wr0ng")));
    }
    QCOMPARE(c.state(), int(adStateClosed));
    // A failed open leaves the connection closed, with one entry in its errors collection.
    QCOMPARE(c.errors().size(), 1);
    // The user name given as a separate argument wins over the string, and is what the
    // server answers to; the password in the argument is never shown either.
    Connection d;
    try {
        // Both arguments start with "s3cr3t", so the single check below covers the user name and
        // the password.
        d.open(postgresString(env("VOR_TEST_PG_PASSWORD")), QStringLiteral("s3cr3t-user"),
               QStringLiteral("s3cr3t-user"));
        QFAIL("opened with a wrong login");
    } catch (const vb::Error& e) {
        QVERIFY2(!e.description().contains(QLatin1String("s3cr3t")), qPrintable(e.description()));
    }
}

void TestRecordset::sqliteOwnTablesAreSystemTables()
{
    Connection c;
    // Uses no backend row, so it opens SQLite directly instead of calling openConnection.
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + m_sqliteFile);
    auto rs = c.openSchema(adSchemaTables,
                           {QString(), QString(), QStringLiteral("sqlite_master"), QString()});
    // The restriction matches exactly one entry, sqlite_master, which is reported as SYSTEM TABLE
    // rather than TABLE.
    QCOMPARE(rs->recordCount(), qint64(1));
    QCOMPARE_V(rs->value(QStringLiteral("TABLE_TYPE")),
               vb::Variant(QStringLiteral("SYSTEM TABLE")));
}

void TestRecordset::sqliteQueriesStayInTheirDatabase_data()
{
    // why is a phrase that the error description must contain.
    QTest::addColumn<QString>("sql"); // %1: a file in a fresh folder
    QTest::addColumn<QString>("why");
    const QString attach = QStringLiteral("cannot attach or detach a database");
    QTest::newRow("attach") << "ATTACH DATABASE '%1' AS other" << attach;
    QTest::newRow("attach by uri") << "ATTACH 'file:%1?mode=rwc' AS other" << attach;
    QTest::newRow("attach lower case") << "attach '%1' as other" << attach;
    // VACUUM INTO writes a copy of the database to a new file and is refused with the same message
    // as ATTACH.
    QTest::newRow("vacuum into") << "VACUUM INTO '%1'" << attach;
    // This text has no %1, so the path passed to arg() is not used.
    QTest::newRow("detach") << "DETACH DATABASE main" << attach;
    QTest::newRow("load extension") << "SELECT load_extension('%1')"
                                    << "cannot load extensions";
}

// A query reaches only the database file its connection opened: attaching another
// file, writing a copy of the database anywhere and loading an extension are refused
// with an error that says so, and no file appears.
void TestRecordset::sqliteQueriesStayInTheirDatabase()
{
    QFETCH(QString, sql);
    QFETCH(QString, why);
    // A fresh, empty folder: after the refusal it must still be empty.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("made.db"));
    Connection c;
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + m_sqliteFile);
    Recordset rs;
    try {
        // The statement must fail with CommandError, and its description must name why.
        rs.open(sql.arg(target), c, adOpenStatic);
        QFAIL("the statement ran");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), err::CommandError);
        QVERIFY2(e.description().contains(why), qPrintable(e.description()));
    }
    // Both the named target and any other entry in the folder are checked, in case a file appeared
    // under a different name.
    QVERIFY(!QFile::exists(target));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
    // The connection goes on with its own database.
    rs.open(QStringLiteral("SELECT count(*) FROM ado_t"), c, adOpenStatic);
    QCOMPARE_V(rs.fields().item(0).value(), vb::Variant::fromLong(3));
}

// The text goes to the database as it is written, read by the database alone: a quote
// in a comment, ":30" or ":name" in a string, "?" in strings and comments. Every kind
// of cursor, also where the query runs again (MoveFirst of a forward-only cursor,
// MoveLast of a streamed one).
void TestRecordset::textRunsAsWritten_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rows"); // the first column of every row, "|" between
    for (const char* b : {"sqlite", "postgresql"}) {
        // Adds one row per backend, tagged with the backend name and a label.
        const auto row = [&](const char* name, const char* sql, const char* rows) {
            QTest::addRow("%s: %s", b, name)
                << QString::fromLatin1(b) << QString::fromUtf8(sql) << QString::fromUtf8(rows);
        };
        row("apostrophe in a comment, colon in a string",
            "SELECT id, name FROM ado_t -- customer's rows\nWHERE name <> '10:30' ORDER BY id",
            "1|2|3");
        // The apostrophe inside the comment must not start a string that would hide the real
        // '10:30' literal.
        row("colon in a string after an apostrophe in a comment",
            "SELECT t FROM (SELECT 1 AS k -- customer's rows\n, '10:30' AS t) AS s", "10:30");
        row("colon names in strings", "SELECT ':name' || ' :1 ::x' AS t FROM ado_t WHERE id = 1",
            ":name :1 ::x");
        row("question marks in strings and comments",
            "SELECT '?' || name AS t FROM ado_t /* ? it's :x ? */ WHERE name = 'Zed' -- ?\n",
            "?Zed");
        row("quoted name", "SELECT id AS \"it's :x\" FROM ado_t WHERE name <> ':y' ORDER BY id",
            "1|2|3");
        // A closing ";" followed only by comments is a single statement, unlike the texts of
        // oneStatementOnly, and yields id 2.
        row("closing semicolon and comments", "SELECT id FROM ado_t WHERE id = 2; -- it's\n/* */",
            "2");
    }
}

void TestRecordset::textRunsAsWritten()
{
    QFETCH(QString, sql);
    QFETCH(QString, rows);
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Reads the first column of each remaining row, joined with "|", from the current position to
    // EOF.
    const auto read = [](Recordset& rs) {
        QStringList seen;
        for (; !rs.eof(); rs.moveNext())
            seen << vb::toText(rs.value(0));
        return seen.join(QLatin1Char('|'));
    };
    Recordset forward;
    // A forward-only cursor, opened with no cursor argument.
    forward.open(sql, c);
    QCOMPARE(read(forward), rows);
    forward.moveFirst(); // runs the text again
    QCOMPARE(read(forward), rows);

    Recordset all;
    // A static cursor, which reads all rows at open.
    all.open(sql, c, adOpenStatic);
    QCOMPARE(read(all), rows);

    Recordset streamed;
    streamed.setStreamRows(true);
    // A streamed cursor that reads rows as it moves.
    streamed.open(sql, c, adOpenKeyset);
    streamed.moveLast(); // reads every row: runs the text again
    // section(-1) takes the last entry, for example "3" from "1|2|3".
    QCOMPARE(vb::toText(streamed.value(0)), rows.section(QLatin1Char('|'), -1));
    // moveFirst after moveLast must again give every row in order.
    streamed.moveFirst();
    QCOMPARE(read(streamed), rows);
}

// A text that holds a second statement after ";" is refused before anything runs, with
// an error that says what and why; the table the second statement names survives.
void TestRecordset::oneStatementOnly()
{
    Connection c;
    if (!openConnection(c))
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    // Sets up ado_keep with one row (7) through the recordset itself; the same object runs each
    // statement in turn.
    Recordset ddl;
    for (const char* statement :
         {"DROP TABLE IF EXISTS ado_keep", "CREATE TABLE ado_keep (id INTEGER)",
          "INSERT INTO ado_keep VALUES (7)"})
        ddl.open(QLatin1String(statement), c);
    // The second statement follows in every text: with a space, with no space and a trailing ";",
    // after an empty first result, and after a ";" inside a string, a line comment and a block
    // comment.
    const QStringList texts = {
        QStringLiteral("SELECT id FROM ado_t WHERE id = 1; DROP TABLE ado_keep"),
        QStringLiteral("SELECT id FROM ado_t WHERE id = 1;DROP TABLE ado_keep;"),
        QStringLiteral("SELECT id FROM ado_t WHERE 1=2; DROP TABLE ado_keep"),
        QStringLiteral("SELECT ';' AS x -- it's; \n; /* ; */ DROP TABLE ado_keep"),
    };
    for (const QString& sql : texts) {
        for (const int cursor : {adOpenForwardOnly, adOpenStatic}) {
            Recordset rs;
            try {
                // Each text is tried on both a forward-only and a static cursor.
                rs.open(sql, c, cursor);
                QFAIL(qPrintable(QLatin1String("ran: ") + sql));
            } catch (const vb::Error& e) {
                QCOMPARE(e.number(), err::CommandError);
                QCOMPARE(e.source(), QStringLiteral("Recordset.Open"));
                QVERIFY2(e.description().startsWith(QLatin1String(
                             "Only one SQL statement can run at a time: the text holds a second "
                             "statement after \";\", so nothing was run")),
                         qPrintable(e.description()));
                // The description quotes the start of the second statement.
                QVERIFY2(e.description().contains(QLatin1String("\"DROP TABLE ado_keep")),
                         qPrintable(e.description()));
            }
            // A refused text leaves the recordset closed.
            QCOMPARE(rs.state(), int(adStateClosed));
        }
    }
    Recordset kept;
    // ado_keep still exists and still holds its row 7, so no DROP ran.
    kept.open(QStringLiteral("SELECT id FROM ado_keep"), c, adOpenStatic);
    QCOMPARE(kept.recordCount(), qint64(1));
    QCOMPARE(vb::toLong(kept.value(0)), 7);
}

// The command time-out holds on the server too, where the driver makes the statement;
// the server's own message for it is not shown, the query's time-out is.
void TestRecordset::serverStatementTimesOut()
{
    if (!havePostgres())
        QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
    Connection c;
    c.open(postgresString(env("VOR_TEST_PG_PASSWORD")));
    // One second against a sixty-second sleep makes the time-out certain to fire.
    c.setCommandTimeout(1);
    for (const int cursor : {adOpenForwardOnly, adOpenStatic}) {
        Recordset rs;
        try {
            rs.open(QStringLiteral("SELECT pg_sleep(60)"), c, cursor);
            QFAIL("a statement ran past its time-out");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), err::CommandError);
            // The description is exactly the query time-out message, with no server text added.
            QCOMPARE(e.description(), QStringLiteral("Query timeout expired"));
        }
    }
    // 0 is 30 seconds, not 1 second left behind.
    c.setCommandTimeout(0);
    Recordset rs;
    // A 1.5-second sleep must finish under a time-out of 0, which means 30 seconds.
    rs.open(QStringLiteral("SELECT 2 AS n FROM (SELECT pg_sleep(1.5)) AS s"), c);
    QCOMPARE(vb::toLong(rs.value(0)), 2);
}

// A query on a database that stops answering ends at the connection's CommandTimeout
// with "Query timeout expired", where the driver's own timeout cannot end it: the
// PostgreSQL server process running it is stopped (SIGSTOP) as it runs, so it takes no
// cancel and its statement timeout never fires; the SQLite ODBC driver has no query
// timeout of its own and runs a query of a billion rows. The call returns while the
// server is still stopped, or the query still running, with no time measured: a call that
// did not would wait for the test to let the server go on, 60 s later, or for the count.
void TestRecordset::queryBoundedWhenTheDatabaseStopsAnswering_data()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("PostgreSQL, server process stopped") << "postgresql";
    QTest::newRow("SQLite ODBC driver, endless query") << "sqlite odbc";
}

void TestRecordset::queryBoundedWhenTheDatabaseStopsAnswering()
{
    QFETCH(QString, backend);
    // Any backend value other than "postgresql" means the SQLite ODBC driver.
    const bool postgres = backend == u"postgresql";
    Connection c;
    if (postgres) {
        if (!havePostgres())
            QSKIP("VOR_TEST_PG_* not set: no PostgreSQL server for this run");
        c.open(postgresString(env("VOR_TEST_PG_PASSWORD")));
    } else {
        // The ODBC row skips when the SQLite3 driver is not registered.
        if (!registeredOdbcDrivers().contains(QStringLiteral("SQLite3")))
            QSKIP("the SQLite3 ODBC driver is not installed (scripts/install-deps.sh installs "
                  "it)");
        // Opens the same SQLite file as initTestCase, this time through the ODBC provider.
        c.open(QStringLiteral("Provider=MSDASQL;Driver={SQLite3};Database=") + m_sqliteFile);
    }
    // Two seconds is the bound the query must return within.
    c.setCommandTimeout(2);

    // The server process of the query, found by its text from a connection of its own,
    // is stopped as the query runs, and let go once the query returned, or 60 s later.
    std::atomic<bool> returned{false};
    std::atomic<bool> stopped{false};
    std::atomic<bool> letGo{false};
    std::thread holder;
    if (postgres) {
        // The holder uses its own QSqlDatabase connection, created, used and removed inside this
        // thread.
        holder = std::thread([&] {
            const QString name = QStringLiteral("holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
                db.setDatabaseName(
                    QStringLiteral(
                        "DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                        .arg(env("VOR_TEST_PG_HOST"), env("VOR_TEST_PG_PORT"),
                             env("VOR_TEST_PG_DB"), env("VOR_TEST_PG_USER"),
                             env("VOR_TEST_PG_PASSWORD")));
                qint64 pid = 0;
                if (db.open()) {
                    QSqlQuery q(db);
                    // Polls up to 400 times every 50 ms, about 20 seconds, for the process running
                    // the marked query. It excludes its own process, because its own text also
                    // contains the marker.
                    for (int i = 0; i < 400 && pid == 0 && !returned; ++i) {
                        if (q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE query "
                                                  "LIKE '%vor-held-query%' AND pid <> "
                                                  "pg_backend_pid()")) &&
                            q.next())
                            pid = q.value(0).toLongLong();
                        else
                            std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    }
                }
                // Once the process is found and stopped, waits up to 600 × 100 ms = 60 s for the
                // query call to return, and always sends SIGCONT afterwards so the server process
                // does not stay stopped.
                if (pid > 0 && ::kill(pid_t(pid), SIGSTOP) == 0) {
                    stopped = true;
                    for (int i = 0; i < 600 && !returned; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    // letGo is true only if the 60 s wait ran out before the query call returned.
                    letGo = !returned;
                    ::kill(pid_t(pid), SIGCONT);
                }
                // The database is closed and its handle leaves the block before removeDatabase, as
                // Qt requires.
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        });
    }
    // The literal 'vor-held-query' is in the select list so the holder can find the statement in
    // pg_stat_activity.
    const QString sql = postgres ? QStringLiteral("SELECT 'vor-held-query', pg_sleep(120)")
                                 // Endless as far as the bound goes; a run that is not
                                 // bounded ends, some minute later, with its count.
                                 : QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                                                  "SELECT x + 1 FROM n WHERE x < 1000000000) "
                                                  "SELECT count(*) FROM n");
    QString description;
    Recordset rs;
    try {
        // If open succeeds, description stays empty and the final comparison fails.
        rs.open(sql, c, adOpenStatic);
    } catch (const vb::Error& e) {
        description = e.description();
    }
    // Set before the join so the holder stops waiting and resumes the server process at once.
    returned = true;
    // Only the PostgreSQL row started a thread to join.
    if (holder.joinable())
        holder.join();
    if (postgres) {
        // Without a stopped process, a time-out here would show nothing about a database that
        // stops answering.
        QVERIFY2(stopped, "the server process of the query was not found and stopped");
        QVERIFY2(!letGo, "the query returned only once the server process went on");
    }
    QCOMPARE(description, QStringLiteral("Query timeout expired"));
}

QTEST_GUILESS_MAIN(TestRecordset)
#include "tst_recordset.moc"
