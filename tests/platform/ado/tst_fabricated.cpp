// Recordsets built by hand: Fields.Append, Open without a source, AddNew, Update, and
// values converted to the field types as VB converts them.
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "tests/support/Errors.h"

#include "VariantPrint.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ado;

namespace {

using vortest::errorNumber;

// Invokes a member by name, as late-bound script code does; the initializer list is copied into a
// vector because invoke takes a span over contiguous values.
vb::Variant call(vb::Object& o, const char* name, std::initializer_list<vb::Variant> args = {},
                 vb::CallType type = vb::CallType::Method)
{
    std::vector<vb::Variant> a(args);
    return o.invoke(QLatin1String(name), type, std::span(a.data(), a.size()));
}

// An error-typed variant, passed in builtByMemberName as a fourth Append argument next to three
// given ones.
const vb::Variant Missing = vb::Variant(vb::ErrorValue{static_cast<qint32>(0x80020004u)});

} // namespace

class TestFabricated : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assignmentConverts_data();
    void assignmentConverts();
    void navigationOfBuiltRows();
    void emptyFabricatedRecordset();
    void copyOfACurrentRecord();
    void builtByMemberName();
    void refusals();
};

void TestFabricated::assignmentConverts_data()
{
    // error is 0 on rows where the assignment must succeed, or else the error number it must
    // raise.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<vb::Variant>("assigned");
    QTest::addColumn<vb::Variant>("stored");
    QTest::addColumn<int>("error");

    // Even with no nullable flag, a refused assignment leaves the new row's field reading Null, as
    // the body checks.
    const int nullable = adFldIsNullable;
    const vb::Variant none;
    QTest::newRow("text into integer") << int(adInteger) << 0 << vb::Variant(QStringLiteral("12"))
                                       << vb::Variant::fromLong(12) << 0;
    // 12.5 lies halfway between 12 and 13 and rounds to the even 12, not up to 13.
    QTest::newRow("halves go to even") << int(adInteger) << 0 << vb::Variant(QStringLiteral("12.5"))
                                       << vb::Variant::fromLong(12) << 0;
    // Empty text is refused as a type mismatch even on a nullable field; it does not become Null
    // or 0.
    QTest::newRow("empty text into integer") << int(adInteger) << nullable << vb::Variant(QString())
                                             << none << int(vb::err::TypeMismatch);
    QTest::newRow("word into integer") << int(adInteger) << 0 << vb::Variant(QStringLiteral("abc"))
                                       << none << int(vb::err::TypeMismatch);
    // 40000 is above the largest two-byte signed value, 32767.
    QTest::newRow("smallint overflow")
        << int(adSmallInt) << 0 << vb::Variant(QStringLiteral("40000")) << none
        << int(vb::err::Overflow);
    // 200 lies outside the one-byte signed range of adTinyInt, -128 to 127.
    QTest::newRow("tinyint overflow")
        << int(adTinyInt) << 0 << vb::Variant::fromLong(200) << none << int(vb::err::Overflow);
    QTest::newRow("text into double") << int(adDouble) << 0 << vb::Variant(QStringLiteral("1.5"))
                                      << vb::Variant::fromDouble(1.5) << 0;
    // Currency keeps four decimal places as a scaled integer, so 1.23456 rounds to 1.2346, held as
    // 12346.
    QTest::newRow("text into currency")
        << int(adCurrency) << 0 << vb::Variant(QStringLiteral("1.23456"))
        << vb::Variant(vb::Currency{12346}) << 0;
    QTest::newRow("text into date") << int(adDate) << 0 << vb::Variant(QStringLiteral("2024-01-31"))
                                    << vb::Variant(vb::dateFromParts(2024, 1, 31)) << 0;
    QTest::newRow("empty text into date")
        << int(adDate) << nullable << vb::Variant(QString()) << none << int(vb::err::TypeMismatch);
    QTest::newRow("text into boolean")
        << int(adBoolean) << 0 << vb::Variant(QStringLiteral("True")) << vb::Variant(true) << 0;
    QTest::newRow("number into text") << int(adVarChar) << 0 << vb::Variant::fromLong(12)
                                      << vb::Variant(QStringLiteral("12")) << 0;
    QTest::newRow("empty text stays text")
        << int(adVarWChar) << 0 << vb::Variant(QString()) << vb::Variant(QString()) << 0;
    QTest::newRow("Null into a nullable field")
        << int(adInteger) << nullable << vb::Variant::null() << vb::Variant::null() << 0;
    // This refusal comes from the recordset layer, not from the VB conversions used above.
    QTest::newRow("Null into a field that takes none")
        << int(adInteger) << 0 << vb::Variant::null() << none << err::MultipleStepError;
}

void TestFabricated::assignmentConverts()
{
    QFETCH(int, type);
    QFETCH(int, attributes);
    QFETCH(vb::Variant, assigned);
    QFETCH(vb::Variant, stored);
    QFETCH(int, error);
    Recordset rs;
    // The defined size 10 is passed for every type, and only text types could make use of it.
    rs.fields().append(QStringLiteral("f"), type, 10, attributes);
    // Open with no source builds an empty recordset from the appended fields, and addNew gives it
    // a current row to assign to.
    rs.open();
    rs.addNew();
    // errorNumber runs the lambda and gives the number of any error it raised, and that is
    // compared with 0 on rows that expect success.
    const int number = errorNumber([&] { rs.fields().item(0).setValue(assigned); });
    QCOMPARE(number, error);
    if (!error)
        QCOMPARE_V(rs.value(0), stored);
    else
        QVERIFY(rs.value(0).isNull());
}

void TestFabricated::navigationOfBuiltRows()
{
    Recordset rs;
    rs.fields().append(QStringLiteral("Name"), adVarChar, 20);
    rs.fields().append(QStringLiteral("N"), adInteger);
    rs.open();
    for (int i = 1; i <= 3; ++i) {
        rs.addNew();
        // "name" finds the field "Name": field lookup ignores case.
        rs.fields().item(QStringLiteral("name")).setValue(QStringLiteral("row %1").arg(i));
        // The texts "10", "20" and "30" are converted to integers on assignment.
        rs.fields().item(1).setValue(vb::Variant(QString::number(i * 10)));
        // update commits each row before the next addNew starts another.
        rs.update();
    }
    QCOMPARE(rs.recordCount(), qint64(3));
    rs.moveFirst();
    QCOMPARE_V(rs.value(QStringLiteral("NAME")), vb::Variant(QStringLiteral("row 1")));
    rs.moveLast();
    QCOMPARE_V(rs.value(1), vb::Variant::fromLong(30));
    rs.moveNext();
    // Moving past the last row sets EOF, and movePrevious then lands on the last row again.
    QVERIFY(rs.eof());
    rs.movePrevious();
    QCOMPARE_V(rs.value(1), vb::Variant::fromLong(30));
    QCOMPARE(rs.fields().item(0).definedSize(), 20);
    // adInteger was appended with no size, yet it reports 4, while the text field keeps the 20 it
    // was given.
    QCOMPARE(rs.fields().item(1).definedSize(), 4);
}

void TestFabricated::emptyFabricatedRecordset()
{
    Recordset rs;
    rs.fields().append(QStringLiteral("a"), adVarChar, 5);
    rs.open();
    QVERIFY(rs.bof());
    // An opened recordset with no rows is at BOF and at EOF at once.
    QVERIFY(rs.eof());
    QCOMPARE(errorNumber([&] { rs.moveFirst(); }), err::NoCurrentRecord);
    // With no row added there is no record to write into either.
    QCOMPARE(errorNumber([&] { rs.fields().item(0).setValue(QStringLiteral("x")); }),
             err::NoCurrentRecord);
}

void TestFabricated::copyOfACurrentRecord()
{
    // The record cache of a group: a one-row copy with the same names, types, sizes and
    // values, every field nullable.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("c.db"));
    {
        // A separate named Qt SQL connection creates the data; the block ends the handle before
        // removeDatabase, which Qt wants no handle left open for.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE t (a VARCHAR(30), b INTEGER, c DATETIME, d NUMERIC(8,3), e TEXT)")));
        QVERIFY(q.exec(
            QStringLiteral("INSERT INTO t VALUES ('x', 5, '2020-05-06 07:08:09', 1.25, NULL)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    Connection c;
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + file);
    Recordset src;
    // The data is read through the ado layer as a keyset cursor with a read-only lock.
    src.open(QStringLiteral("SELECT * FROM t"), c, adOpenKeyset, adLockReadOnly);
    Recordset copy;
    for (int i = 0; i < src.fields().count(); ++i) {
        const Field& f = src.fields().item(i);
        // Every copied field is made nullable, so the Null in column e can be stored.
        copy.fields().append(f.name(), f.type(), f.definedSize(), adFldIsNullable);
        // append is given no precision here, so it is set afterwards from the source.
        copy.fields().item(i).setPrecision(f.precision());
    }
    copy.open();
    copy.addNew();
    for (int i = 0; i < src.fields().count(); ++i)
        copy.fields().item(i).setValue(src.value(i));
    copy.update();
    for (int i = 0; i < src.fields().count(); ++i) {
        QCOMPARE(copy.fields().item(i).name(), src.fields().item(i).name());
        QCOMPARE(copy.fields().item(i).type(), src.fields().item(i).type());
        QCOMPARE(copy.fields().item(i).definedSize(), src.fields().item(i).definedSize());
        QCOMPARE(copy.fields().item(i).precision(), src.fields().item(i).precision());
        QCOMPARE_V(copy.value(i), src.value(i));
    }
    QVERIFY(copy.value(4).isNull());
    // The copy was appended with only adFldIsNullable, so adFldLong must follow from the field's
    // type or size.
    QVERIFY(copy.fields().item(4).attributes() & adFldLong);
}

void TestFabricated::builtByMemberName()
{
    // The XML data source fills a recordset this way.
    auto rs = std::make_shared<Recordset>();
    // Fields is read as a property and comes back as an object variant; require takes the object
    // out of it.
    vb::Variant fields = call(*rs, "Fields", {}, vb::CallType::PropertyGet);
    vb::Object& f = fields.object().require();
    call(f, "Append",
         {QStringLiteral("Expression"), vb::Variant::fromLong(adVarChar),
          vb::Variant::fromLong(50)});
    // The lower-case "append" reaches the same member, as member names ignore case here.
    call(
        f, "append",
        {QStringLiteral("When"), vb::Variant::fromLong(adDate), vb::Variant::fromLong(0), Missing});
    // Open with no arguments is the late-bound form of rs.open() with no source.
    call(*rs, "Open");
    for (int i = 0; i < 2; ++i) {
        call(*rs, "AddNew");
        vb::Variant field = call(f, "Item", {vb::Variant::fromLong(0)});
        call(field.object().require(), "Value", {QStringLiteral("v%1").arg(i)},
             vb::CallType::PropertyLet);
        // An empty member name calls the default member: on the recordset with a name it gives the
        // field, and on that field a PropertyLet sets its value.
        vb::Variant when = call(*rs, "", {QStringLiteral("WHEN")});
        call(when.object().require(), "", {vb::Variant(vb::dateFromParts(2001, 2, 3 + i))},
             vb::CallType::PropertyLet);
        call(*rs, "Update");
    }
    call(*rs, "MoveFirst");
    // Collect reads the current row by field name, ignoring case, or by index.
    QCOMPARE_V(call(*rs, "Collect", {QStringLiteral("expression")}),
               vb::Variant(QStringLiteral("v0")));
    QCOMPARE_V(call(*rs, "Collect", {vb::Variant::fromLong(1)}),
               vb::Variant(vb::dateFromParts(2001, 2, 3)));
    QCOMPARE(vb::toLong(call(f, "Count", {}, vb::CallType::PropertyGet)), 2);
    QCOMPARE(vb::toLong(call(*rs, "RecordCount", {}, vb::CallType::PropertyGet)), 2);
    // enumerate yields the field objects in their appended order.
    const QVector<vb::Variant> items = f.enumerate();
    QCOMPARE(items.size(), 2);
    QCOMPARE_V(call(items[1].object().require(), "Name", {}, vb::CallType::PropertyGet),
               vb::Variant(QStringLiteral("When")));
    QCOMPARE_V(call(items[1].object().require(), "Type", {}, vb::CallType::PropertyGet),
               vb::Variant::fromLong(adDate));
    QCOMPARE_V(call(items[0].object().require(), "DefinedSize", {}, vb::CallType::PropertyGet),
               vb::Variant::fromLong(50));
}

void TestFabricated::refusals()
{
    Recordset rs;
    // A recordset with no fields cannot be opened.
    QCOMPARE(errorNumber([&] { rs.open(); }), err::NotAllowedInContext);
    rs.fields().append(QStringLiteral("a"), adInteger);
    // Names that differ only in case count as the same field.
    QCOMPARE(errorNumber([&] { rs.fields().append(QStringLiteral("A"), adInteger); }),
             err::AlreadyInCollection);
    // 999 is not a field type, so it is refused.
    QCOMPARE(errorNumber([&] { rs.fields().append(QStringLiteral("b"), 999); }),
             err::ArgumentsWrong);
    rs.open();
    // Once the recordset is open, no more fields can be appended.
    QCOMPARE(errorNumber([&] { rs.fields().append(QStringLiteral("c"), adInteger); }),
             err::NotAllowedInContext);
    QCOMPARE(errorNumber([&] { rs.open(); }), err::ObjectOpen);

    // Rows read from a database are not written to.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    Recordset q;
    // The connection string is passed directly rather than a Connection, and an optimistic lock
    // still does not allow writes to database rows.
    q.open(QStringLiteral("SELECT a FROM t"), QStringLiteral("Provider=SQLite;Data Source=") + file,
           adOpenStatic, adLockOptimistic);
    QCOMPARE(errorNumber([&] { q.fields().item(0).setValue(vb::Variant::fromLong(2)); }),
             err::NotCapable);
    QCOMPARE(errorNumber([&] { q.addNew(); }), err::NotCapable);
    // The refused assignment left the stored value as it was.
    QCOMPARE_V(q.value(0), vb::Variant::fromLong(1));
}

QTEST_GUILESS_MAIN(TestFabricated)
#include "tst_fabricated.moc"
