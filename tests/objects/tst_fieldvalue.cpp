/*
 * Tests how a VorField computes its value during a print run and what happens around that
 * computation. It covers which states and field types trigger a computation, how expression errors
 * surface, how add-ins post-process a value, and how state is saved and restored. It also covers
 * how query fields read a database, which picture files load, and how page tokens are deferred to
 * page copies. A Report fixture holds a Vorbook with group "Orders", its body section and field
 * "Total"; printing(true) sets a Device as the destination, and only then does CalculateValue
 * compute. ValueState goes from 0 to 1 once a value is computed, or to 2 while page tokens wait,
 * and Reset brings it back to 0 for the next instance. Query tests build a fresh SQLite file in a
 * temporary directory.
 */
#include "objects/VorField.h"
#include "objects/VorFieldValue.h"
#include "objects/VorObjects.h"
#include "platform/ado/Connection.h"
#include "platform/gdi/Picture.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/ReportParameters.h"
#include "report/ReportRuntime.h"
#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Something to stand for the output device: the report prints while one is set.
class Device : public vb::Object
{
public:
    // Only the type name is implemented; the tests use the object as a non-null destination.
    QString typeName() const override { return QStringLiteral("GDIScreen"); }
};

// An add-in that appends its mark to the value it is given, or fails.
class Addin : public vb::Object
{
public:
    explicit Addin(QString mark, bool fail = false) : m_mark(std::move(mark)), m_fail(fail) {}
    QString typeName() const override { return QStringLiteral("Addin"); }
    // The test reads the arguments this way: args[0] must hold a PropertyCache, args[1] is the
    // value so far, and args[2] names the caller ("FIELD" in addinsChain). The result is that
    // value with the mark appended.
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        // Logged before any check, so calls that then throw are still counted.
        calls << name + QLatin1Char(' ') + args[2].string();
        if (!args[0].isObject() || !dynamic_cast<PropertyCache*>(args[0].object().get()))
            throw vb::Error(5, QStringLiteral("Addin"), QStringLiteral("no properties"));
        if (m_fail) {
            // The value argument is overwritten before throwing; addinsChain shows that the chain
            // goes on from the value before this add-in, so 'spoiled' never shows.
            args[1] = vb::Variant(QStringLiteral("spoiled"));
            throw vb::Error(5, QStringLiteral("Addin"), QStringLiteral("failed"));
        }
        return vb::Variant(QString(args[1].string() + m_mark));
    }
    QStringList calls;

private:
    QString m_mark;
    bool m_fail;
};

struct Report
{
    Vorbook report;
    Device device;
    VorGroup* group = nullptr;
    std::shared_ptr<VorField> field;
    Report()
    {
        group = report.InsertNewGroup(QStringLiteral("Orders"), nullptr);
        // The group has no body at first; one is set so that a field can be added to it.
        group->setBody(std::make_unique<VorSection>());
        field = group->Body()->VorObjs().AddNewField(0, 0, 20, 5, false);
        field->setName(QStringLiteral("Total"));
    }
    // Any non-null destination counts as a print run, and nullptr ends it.
    void printing(bool on) { report.setDestination(on ? &device : nullptr); }
};

// The description every failed field computation carries, naming field "Total" and group "Orders"
// from the fixture on CRLF-separated lines.
const QString kFieldError = QStringLiteral(
    "Error while calculating field value.\r\nField Name: Total\r\nGroup Name: Orders");

} // namespace

class TestFieldValue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vb::setLocale(vb::Locale::english()); }

    void stateMachine_data();
    void stateMachine();
    void expressionError();
    void expressionIsRestricted();
    void expressionSeesNoScript();
    void calcValueLet();
    void expressionFromRunningScript();
    void addinsChain();
    void addinsNeedProperties();
    void saveAndRestore();
    void queryValue_data();
    void queryValue();
    void queryLongText();
    void queryWithoutConnection();
    void queryField_data();
    void queryField();
    void pictureFiles();
    void deferredPageTokens();
    void deferredDataNotReadAgain();
    void deferredExpression();
    void deferredCopy();
    void bracesReadFormattedValue();
    void expressionValuesStayInTheirLiteral_data();
    void expressionValuesStayInTheirLiteral();
};

// Printing or not, the value state on entry and the field type decide whether the value
// is computed. A preset calculated value "old" shows where nothing is computed.
void TestFieldValue::stateMachine_data()
{
    QTest::addColumn<bool>("printing");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("stateAfter");
    auto row = [](const char* tag, bool p, int s, int t, const char* v, const char* e, int a) {
        QTest::newRow(tag) << p << s << t << QString::fromUtf8(v) << QString::fromUtf8(e) << a;
    };
    // When idle nothing is computed: the preset 'old' and the state both stay as set.
    row("idle, state 0, constant", false, 0, 0, "abc", "old", 0);
    row("idle, state 0, expression", false, 0, 3, "1+2", "old", 0);
    row("idle, state 1, query", false, 1, 1, "select 1", "old", 1);
    row("idle, state 2, variable", false, 2, 2, "x", "old", 2);
    // States 1 and 2 already count as computed for this instance, so 'old' comes back even while
    // printing.
    row("printing, state 1, constant", true, 1, 0, "abc", "old", 1);
    row("printing, state 1, expression", true, 1, 3, "1+2", "old", 1);
    row("printing, state 2, constant (final pass)", true, 2, 0, "abc", "old", 2);
    // Only state 0 while printing computes; afterwards the state is 1.
    row("printing, state 0, constant", true, 0, 0, "abc", "abc", 1);
    // A query field with no connection gives empty text, not 'old', and still ends in state 1.
    row("printing, state 0, query without connection", true, 0, 1, "select 1", "", 1);
    row("printing, state 0, variable", true, 0, 2, "plain text", "plain text", 1);
    row("printing, state 0, expression", true, 0, 3, "1+2*3", "7", 1);
    row("printing, state 0, expression text", true, 0, 3, "\"a\" & UCase(\"b\")", "aB", 1);
    row("printing, state 0, expression boolean", true, 0, 3, "2>1", "True", 1);
    row("printing, state 0, picture", true, 0, 4, "/pictures/logo.png", "/pictures/logo.png", 1);
    // Unknown type 7 computes nothing and leaves 'old', yet the state still moves to 1.
    row("printing, state 0, unknown type", true, 0, 7, "abc", "old", 1);
}

void TestFieldValue::stateMachine()
{
    QFETCH(bool, printing);
    QFETCH(int, state);
    QFETCH(int, fieldType);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(int, stateAfter);
    Report r;
    VorField& f = *r.field;
    f.FieldType = fieldType;
    f.setValue(value);
    f.setCalculatedValue(QStringLiteral("old"));
    f.setValueState(quint8(state));
    r.printing(printing);
    QCOMPARE(f.CalculateValue(), expected);
    QCOMPARE(int(f.ValueState()), stateAfter);
    // Asked again, the value does not change.
    QCOMPARE(f.CalculateValue(), expected);
    // CalcValue returns the same cached result as CalculateValue.
    QCOMPARE(f.CalcValue(), expected);
}

void TestFieldValue::expressionError()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 3;
    f.setValue(QStringLiteral("10 / 0"));
    r.printing(true);
    try {
        f.CalculateValue();
        QFAIL("no error raised");
    } catch (const vb::Error& e) {
        // The error number and the description are both fixed, whatever went wrong in the
        // expression.
        QCOMPARE(e.number(), int(0x80040000u));
        QCOMPARE(e.description(), kFieldError);
    }
    // Once per instance: then the expression's text, without a new error.
    QCOMPARE(int(f.ValueState()), 1);
    // The second call returns the expression's text unevaluated, because state 1 stops any
    // recomputation.
    QCOMPARE(f.CalculateValue(), QStringLiteral("10 / 0"));
    // The next instance computes again and fails again.
    f.Reset();
    QVERIFY_THROWS_EXCEPTION(vb::Error, f.CalculateValue());

    // A syntax error and a Null result fail the same way.
    for (const char* expr : {"1 +", "Null"}) {
        f.setValue(QString::fromLatin1(expr));
        try {
            f.CalculateValue();
            QFAIL(expr);
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(), kFieldError);
        }
    }
}

void TestFieldValue::expressionIsRestricted()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 3;
    // CreateObject and Eval are both refused inside a field expression.
    f.setValue(QStringLiteral("CreateObject(\"VBScript.RegExp\").Pattern"));
    r.printing(true);
    QVERIFY_THROWS_EXCEPTION(vb::Error, f.CalculateValue());
    f.setValue(QStringLiteral("Eval(\"1+1\")"));
    QVERIFY_THROWS_EXCEPTION(vb::Error, f.CalculateValue());
    // The engine is back in its ordinary mode for the scripts that follow.
    vbs::ScriptControl& engine = r.report.runtime().scriptControl();
    QVERIFY(!engine.Restricted());
    engine.Reset();
    // A function added after the refused evaluations still runs, so the engine left its restricted
    // mode.
    engine.AddCode(QStringLiteral("Function Two()\r\nTwo = 2\r\nEnd Function"));
    QCOMPARE(vb::toText(engine.Run(QStringLiteral("Two"))), QStringLiteral("2"));
    engine.Reset();
}

void TestFieldValue::expressionSeesNoScript()
{
    Report r;
    VorField& f = *r.field;
    vbs::ScriptControl& engine = r.report.runtime().scriptControl();
    engine.Reset();
    // Neither this script function nor the object added below is reachable from a field
    // expression.
    engine.AddCode(QStringLiteral("Function Secret()\r\nSecret = 42\r\nEnd Function"));
    engine.AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(&r.report));
    f.FieldType = 3;
    f.setValue(QStringLiteral("Secret()"));
    r.printing(true);
    QVERIFY_THROWS_EXCEPTION(vb::Error, f.CalculateValue());
    f.setValue(QStringLiteral("VorT.Name"));
    // Reset makes the second expression compute afresh instead of returning the state-1 text.
    f.Reset();
    QVERIFY_THROWS_EXCEPTION(vb::Error, f.CalculateValue());
    engine.Reset();
}

namespace {
// What a script holds to read a field's value.
class FieldRef : public vb::Object
{
public:
    // The field is held by reference, so it must outlive this object; within one test it does.
    explicit FieldRef(VorField& f) : m_field(f) {}
    QString typeName() const override { return QStringLiteral("VorField"); }
    vb::Variant invoke(const QString&, vb::CallType, std::span<vb::Variant>) override
    {
        // Any member call, such as Fld.Value, computes the field's value; the member name is
        // ignored.
        return vb::Variant(m_field.CalculateValue());
    }

private:
    VorField& m_field;
};
} // namespace

// A script that reads an expression field goes on with its own code and objects.
void TestFieldValue::expressionFromRunningScript()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 3;
    f.setValue(QStringLiteral("6*7"));
    r.printing(true);
    FieldRef ref(f);
    vbs::ScriptControl& engine = r.report.runtime().scriptControl();
    engine.Reset();
    engine.AddObject(QStringLiteral("Fld"), vb::Variant::fromBorrowed(&ref));
    engine.AddCode(QStringLiteral("Function Helper(x)\r\nHelper = x & \"!\"\r\nEnd Function\r\n"
                                  "Function Main()\r\nDim v\r\nv = Fld.Value\r\n"
                                  "Main = Helper(v) & TypeName(Fld)\r\nEnd Function"));
    // 42 comes from the field's 6*7, '!' from the script's own Helper, and 'VorField' from
    // TypeName of the added object. So after the field's evaluation inside Main, the script still
    // has its own functions and objects.
    QCOMPARE(vb::toText(engine.Run(QStringLiteral("Main"))), QStringLiteral("42!VorField"));
    QVERIFY(!engine.Restricted());
    engine.Reset();
}

void TestFieldValue::calcValueLet()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 3;
    f.setValue(QStringLiteral("1+1"));
    // setCalcValue stores the given value and sets state 1, so the next CalcValue returns it
    // without computing.
    f.setCalcValue(QStringLiteral("given"));
    QCOMPARE(int(f.ValueState()), 1);
    r.printing(true);
    QCOMPARE(f.CalcValue(), QStringLiteral("given"));
    f.Reset();
    // After Reset the expression 1+1 is computed.
    QCOMPARE(f.CalcValue(), QStringLiteral("2"));
    f.IsPrintingComplete = true;
    f.Reset();
    // Reset also clears IsPrintingComplete.
    QCOMPARE(int(f.ValueState()), 0);
    QVERIFY(!f.IsPrintingComplete);
}

void TestFieldValue::addinsChain()
{
    Report r;
    VorField& f = *r.field;
    f.setValue(QStringLiteral("x"));
    // Add-ins are asked only when the field has extended properties; addinsNeedProperties covers a
    // field without them.
    f.VorObj().ExtentedProperties = std::make_shared<PropertyCache>();
    auto first = std::make_shared<Addin>(QStringLiteral("+A"));
    auto failing = std::make_shared<Addin>(QStringLiteral("+F"), true);
    auto second = std::make_shared<Addin>(QStringLiteral("+B"));
    auto list = std::make_unique<Vorbook::AddinList>();
    // The list order is the calling order: First, Failing, Second.
    for (const auto& [name, obj] :
         {std::pair{"First", first}, std::pair{"Failing", failing}, std::pair{"Second", second}}) {
        auto entry = std::make_shared<PropertyCache>();
        entry->Add(QStringLiteral("NAME"), vb::Variant(QString::fromLatin1(name)));
        entry->Add(QStringLiteral("OBJECT"), vb::Variant::fromObject(obj));
        list->add(entry, QString::fromLatin1(name));
    }
    // An entry whose add-in was released is passed over.
    auto released = std::make_shared<PropertyCache>();
    released->Add(QStringLiteral("NAME"), vb::Variant(QStringLiteral("Gone")));
    // An entry whose OBJECT is nothing is passed over without a call.
    released->Add(QStringLiteral("OBJECT"), vb::Variant::nothing());
    list->add(released, QStringLiteral("Gone"));
    r.report.setAddins(std::move(list));
    r.printing(true);
    // '+A' comes from First, and Failing's error is swallowed together with its spoiled value.
    // Second then appends '+B' to 'x+A', and no error reaches the caller.
    QCOMPARE(f.CalculateValue(), QStringLiteral("x+A+B"));
    // First was called exactly once, for CalculateValue, with FIELD as its third argument.
    QCOMPARE(first->calls, QStringList{QStringLiteral("CalculateValue FIELD")});
    QCOMPARE(failing->calls.size(), 1);
    // Only a fresh computation asks the add-ins.
    QCOMPARE(f.CalculateValue(), QStringLiteral("x+A+B"));
    QCOMPARE(first->calls.size(), 1);
}

void TestFieldValue::addinsNeedProperties()
{
    Report r;
    VorField& f = *r.field;
    f.setValue(QStringLiteral("x"));
    auto addin = std::make_shared<Addin>(QStringLiteral("+A"));
    auto list = std::make_unique<Vorbook::AddinList>();
    auto entry = std::make_shared<PropertyCache>();
    entry->Add(QStringLiteral("OBJECT"), vb::Variant::fromObject(addin));
    list->add(entry, QStringLiteral("A"));
    r.report.setAddins(std::move(list));
    r.printing(true);
    // Without extended properties the value stays 'x' and the add-in is never called.
    QCOMPARE(f.CalculateValue(), QStringLiteral("x"));
    QVERIFY(addin->calls.isEmpty());
}

void TestFieldValue::saveAndRestore()
{
    Report r;
    VorField& f = *r.field;
    // Restoring before any save throws.
    QVERIFY_THROWS_EXCEPTION(vb::Error, f.RestoreState());
    f.FieldType = 3;
    f.setValue(QStringLiteral("1+1"));
    r.printing(true);
    QCOMPARE(f.CalculateValue(), QStringLiteral("2"));
    // Saves the value '1+1', state 1 and the computed '2'.
    f.SaveState();
    f.setValue(QStringLiteral("5*5"));
    // The new value makes the next call compute again, giving 25.
    QCOMPARE(f.CalculateValue(), QStringLiteral("25"));
    // Restore brings back the value and state 1, so the next call returns '2' without computing.
    f.RestoreState();
    QCOMPARE(f.Value(), QStringLiteral("1+1"));
    QCOMPARE(int(f.ValueState()), 1);
    QCOMPARE(f.CalculateValue(), QStringLiteral("2"));
    // A save is used up by one restore, and a second restore throws with a fixed number and text.
    try {
        f.RestoreState();
        QFAIL("restored twice");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), int(0x80040000u));
        QCOMPARE(e.description(), QStringLiteral("Unable to restore state when it is not saved !"));
    }
    // A state saved before computing comes back as "not computed".
    f.Reset();
    f.SaveState();
    f.CalculateValue();
    f.RestoreState();
    QCOMPARE(int(f.ValueState()), 0);
}

namespace {
// Writes fields.sqlite with table t, holding two rows where the id 2 row has a NULL note, and
// table big, holding one long text. It returns an empty string if the file cannot be opened. The
// "mk" connection is removed only after db has left its scope, because Qt warns when a connection
// is removed while a QSqlDatabase handle to it still exists.
QString makeDatabase(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("fields.sqlite"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(path);
        if (!db.open())
            return QString();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, amount REAL, note TEXT)"));
        // The id 2 row is inserted before id 1, so a query that needs a fixed order must say ORDER
        // BY.
        q.exec(QStringLiteral("INSERT INTO t VALUES (2, 'İkinci', 12.5, NULL)"));
        q.exec(QStringLiteral("INSERT INTO t VALUES (1, 'Birinci', 3, 'x')"));
        q.exec(QStringLiteral("CREATE TABLE big (body TEXT)"));
        q.prepare(QStringLiteral("INSERT INTO big VALUES (?)"));
        // 100000 'z' followed by 'end' makes 100003 characters, the length queryLongText expects.
        q.addBindValue(QString(QString(100000, QLatin1Char('z')) + QStringLiteral("end")));
        q.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    return path;
}
} // namespace

void TestFieldValue::queryValue_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Only the first column of the first row is taken: ORDER BY id puts id 1 first, and name is
    // the first column, giving 'Birinci'.
    QTest::newRow("first column of first row")
        << QStringLiteral("SELECT name, id FROM t ORDER BY id") << QStringLiteral("Birinci");
    // A REAL column comes back as text, 12.5 written with '.'.
    QTest::newRow("number as text")
        << QStringLiteral("SELECT amount FROM t WHERE id = 2") << QStringLiteral("12.5");
    QTest::newRow("null") << QStringLiteral("SELECT note FROM t WHERE id = 2") << QString();
    QTest::newRow("no row") << QStringLiteral("SELECT name FROM t WHERE id = 99") << QString();
    // Errors in the SQL, like no row and NULL, give empty text rather than an exception.
    QTest::newRow("bad statement") << QStringLiteral("SELEC name FROM t") << QString();
    QTest::newRow("missing table") << QStringLiteral("SELECT x FROM nowhere") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestFieldValue::queryValue()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    QVERIFY(!path.isEmpty());
    ado::Connection c;
    // An ado-style connection string, in which the provider selects SQLite.
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    QCOMPARE(FieldQueryValue(&c, sql), expected);
}

void TestFieldValue::queryLongText()
{
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    ado::Connection c;
    c.open(QStringLiteral("Provider=SQLite;Data Source=") + path);
    const QString v = FieldQueryValue(&c, QStringLiteral("SELECT body FROM big"));
    // The full 100003 characters come back, ending in 'zend', so nothing truncates long text.
    QCOMPARE(v.size(), 100003);
    QVERIFY(v.endsWith(QStringLiteral("zend")));
}

void TestFieldValue::queryWithoutConnection()
{
    // A null connection pointer and a connection that was never opened both give empty text.
    QCOMPARE(FieldQueryValue(nullptr, QStringLiteral("SELECT 1")), QString());
    ado::Connection closed;
    QCOMPARE(FieldQueryValue(&closed, QStringLiteral("SELECT 1")), QString());
}

// A query field through the report's connection, with a parameter in its SQL.
void TestFieldValue::queryField_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // @Id@ is replaced by the report parameter Id, which is 2, so the query returns 'İkinci'.
    QTest::newRow("parameter in the query")
        << QStringLiteral("SELECT name FROM t WHERE id = @Id@") << QStringLiteral("İkinci");
    // 2 + 10 = 12 matches no row, which gives empty text.
    QTest::newRow("no row") << QStringLiteral("SELECT name FROM t WHERE id = @Id@ + 10")
                            << QString();
    QTest::newRow("bad statement") << QStringLiteral("SELECT FROM WHERE @Id@") << QString();
}

void TestFieldValue::queryField()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = makeDatabase(dir);
    Report r;
    r.report.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + path);
    r.report.Parameters().Add(QStringLiteral("Id"), QStringLiteral("2"), QStringLiteral("N"),
                              QString(), QString(), false, true);
    VorField& f = *r.field;
    f.FieldType = 1;
    f.setValue(sql);
    r.printing(true);
    QCOMPARE(f.CalculateValue(), expected);
    // Even an empty result counts as computed.
    QCOMPARE(int(f.ValueState()), 1);
}

void TestFieldValue::pictureFiles()
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(png));
    auto pic = LoadFieldPicture(png);
    QVERIFY(pic);
    QCOMPARE(pic->image().size(), QSize(7, 5));

    // A link to a picture is followed; the file behind it is regular.
    const QString link = dir.filePath(QStringLiteral("link.png"));
    // A symbolic link to the PNG loads, because the file it points to is a regular file.
    QVERIFY(QFile::link(png, link));
    QVERIFY(LoadFieldPicture(link));

    QVERIFY(!LoadFieldPicture(QString()));
    QVERIFY(!LoadFieldPicture(dir.filePath(QStringLiteral("missing.png"))));
    // A directory and a device file are both refused, like an empty path and a missing file.
    QVERIFY(!LoadFieldPicture(dir.path()));
    QVERIFY(!LoadFieldPicture(QStringLiteral("/dev/zero")));
    // A FIFO would block a reader forever.
    const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!LoadFieldPicture(fifo));
    // Beyond the size limit nothing is read.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QFile::copy(png, huge);
    QFile h(huge);
    QVERIFY(h.open(QIODevice::ReadWrite));
    // One byte past MaxFieldPictureBytes is enough for the file to be refused.
    QVERIFY(h.resize(MaxFieldPictureBytes + 1));
    h.close();
    QVERIFY(!LoadFieldPicture(huge));
    // Not a picture.
    const QString text = dir.filePath(QStringLiteral("text.png"));
    QFile t(text);
    QVERIFY(t.open(QIODevice::WriteOnly));
    // Content that is not an image is refused despite the .png name.
    t.write("hello");
    t.close();
    QVERIFY(!LoadFieldPicture(text));
}

namespace {
// Numbers the report's pages: "page of count" from here on.
void numberPages(Vorbook& report, qint32 page, qint32 count)
{
    // Both hooks return fixed numbers whatever report they are given; a later call replaces the
    // services, so a test can change page numbers mid-run.
    auto pages = std::make_shared<ReportServices>();
    pages->pageNumber = [page](const Vorbook&) { return page; };
    pages->pageCount = [count](const Vorbook&) { return count; };
    report.setServices(pages);
}
} // namespace

// A page token waits: the field ends in state 2, its stored value keeps the tokens, and
// each reader during the run gets them resolved with what is known then.
void TestFieldValue::deferredPageTokens()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 2;
    f.setValue(QStringLiteral("Page @pagenumber@ of @PageCount@"));
    r.printing(true);
    numberPages(r.report, 3, 3);
    // Reading resolves the tokens with the current numbers, 3 of 3, while the stored
    // calculatedValue keeps the tokens.
    QCOMPARE(f.CalculateValue(), QStringLiteral("Page 3 of 3"));
    QCOMPARE(int(f.ValueState()), 2);
    QCOMPARE(f.calculatedValue(), QStringLiteral("Page @pagenumber@ of @PageCount@"));
    // New numbers give a new result from the same stored text: 4 of 5.
    numberPages(r.report, 4, 5);
    QCOMPARE(f.CalculateValue(), QStringLiteral("Page 4 of 5"));
    QCOMPARE(f.FormattedValue(), QStringLiteral("Page 4 of 5"));
}

// Data around a waiting token (a parameter value, another field's value) is never read
// as placeholders again.
void TestFieldValue::deferredDataNotReadAgain()
{
    Report r;
    r.report.Parameters().Add(QStringLiteral("Mail"), QStringLiteral("ali@example.com"),
                              QStringLiteral("S"), QString(), QString(), false, true);
    auto other = r.group->Body()->VorObjs().AddNewField(0, 10, 20, 15, false);
    other->setName(QStringLiteral("Other"));
    other->setValue(QStringLiteral("@pagenumber@ [x] {y}")); // a constant: plain data
    VorField& f = *r.field;
    f.FieldType = 2;
    f.setValue(QStringLiteral("@Mail@ {Other} @pagecount@"));
    r.printing(true);
    numberPages(r.report, 2, 9);
    // @Mail@ and {Other} are filled in now, and the field's own @pagecount@ gives 9. The
    // '@pagenumber@', '[x]' and '{y}' inserted from Other stay as literal text.
    QCOMPARE(f.CalculateValue(), QStringLiteral("ali@example.com @pagenumber@ [x] {y} 9"));
    QCOMPARE(int(f.ValueState()), 2);
    VorField copy;
    copy.VorObj().ParentSection = r.group->Body();
    // DupplicateTo and then DeferToCopy hand the waiting value to a copy whose parent section is
    // the body.
    f.DupplicateTo(copy, true);
    f.DeferToCopy(copy);
    numberPages(r.report, 2, 10);
    // Only @pagecount@ changes, to 10; the inserted data is still not read as tokens.
    QCOMPARE(copy.CalculateValue(), QStringLiteral("ali@example.com @pagenumber@ [x] {y} 10"));
}

// An expression that holds a page token is evaluated once the token is resolved.
void TestFieldValue::deferredExpression()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 3;
    f.setValue(QStringLiteral("@pagenumber@ * 10 + @pagecount@"));
    r.printing(true);
    numberPages(r.report, 2, 3);
    // 2 * 10 + 3 = 23.
    QCOMPARE(f.CalculateValue(), QStringLiteral("23"));
    QCOMPARE(int(f.ValueState()), 2);
    VorField copy;
    copy.VorObj().ParentSection = r.group->Body();
    f.DupplicateTo(copy, true);
    f.DeferToCopy(copy);
    numberPages(r.report, 2, 4);
    // The copy evaluates again with the new count: 2 * 10 + 4 = 24.
    QCOMPARE(copy.CalculateValue(), QStringLiteral("24"));

    // A failing expression names the field once; then its resolved text shows.
    f.setValue(QStringLiteral("@pagenumber@ / 0"));
    try {
        f.CalculateValue();
        QFAIL("no error raised");
    } catch (const vb::Error& e) {
        QCOMPARE(e.description(), kFieldError);
    }
    // The next call returns the text with its token resolved, '2 / 0', and raises no new error.
    QCOMPARE(f.CalculateValue(), QStringLiteral("2 / 0"));
}

// A page copy takes sums now and page numbers when drawn.
void TestFieldValue::deferredCopy()
{
    Report r;
    VorField& f = *r.field;
    f.FieldType = 2;
    f.setValue(QStringLiteral("@pagenumber@/@pagecount@"));
    r.printing(true);
    numberPages(r.report, 1, 1);
    f.CalculateValue();
    VorField copy;
    copy.VorObj().ParentSection = r.group->Body();
    f.DupplicateTo(copy, true);
    f.DeferToCopy(copy);
    // The copy keeps type 2 and the unresolved token text as its value.
    QCOMPARE(copy.FieldType, 2);
    QCOMPARE(copy.Value(), QStringLiteral("@pagenumber@/@pagecount@"));
    numberPages(r.report, 1, 6);
    // When drawn, the copy uses the numbers set now: 1 of 6.
    QCOMPARE(copy.FormattedValue(), QStringLiteral("1/6"));
    // Outside the run nothing is computed.
    r.printing(false);
    // Outside the run the stored token text comes back unresolved.
    QCOMPARE(copy.CalculateValue(), QStringLiteral("@pagenumber@/@pagecount@"));
}

// Braces read the other field's formatted value.
void TestFieldValue::bracesReadFormattedValue()
{
    Report r;
    auto other = r.group->Body()->VorObjs().AddNewField(0, 10, 20, 15, false);
    other->setName(QStringLiteral("Amount"));
    other->setValue(QStringLiteral("1234.5"));
    other->TextFormat = QStringLiteral("#,##0.00");
    VorField& f = *r.field;
    f.FieldType = 2;
    f.setValue(QStringLiteral("Total: {Amount}"));
    r.printing(true);
    // {Amount} gives '1,234.50', the other field's value through its #,##0.00 pattern, not the raw
    // 1234.5.
    QCOMPARE(f.CalculateValue(), QStringLiteral("Total: 1,234.50"));
    // A field that names itself reads its own last value instead of looping.
    f.setValue(QStringLiteral("again {Total}"));
    // {Total} names this field, so it gives the field's last computed value, 'Total: 1,234.50'.
    QCOMPARE(f.CalculateValue(), QStringLiteral("again Total: 1,234.50"));
}

// Values placed into an expression's string literal are text, never code: their
// double quotes are doubled. Outside a literal a value is a piece of the expression.
void TestFieldValue::expressionValuesStayInTheirLiteral_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // The Who value tries to close the literal and call UCase; with its quotes doubled it stays
    // text and shows exactly as written.
    QTest::newRow("parameter") << "\"Hi @Who@\""
                               << "x\" & UCase(\"y\") & \""
                               << ""
                               << "Hi x\" & UCase(\"y\") & \"";
    // The Amount text tries the same trick through a field reference and also shows verbatim,
    // followed by '!'.
    QTest::newRow("field reference") << "\"{Amount}!\""
                                     << ""
                                     << "\" & 1+1 & \""
                                     << "\" & 1+1 & \"!";
    // 'ab"c' becomes 'ab""c' inside the literal, which the language reads as 4 characters, so Len
    // gives 4.
    QTest::newRow("inside a call") << "Len(\"@Who@\")"
                                   << "ab\"c"
                                   << ""
                                   << "4";
    // The doubled quotes already in the expression do not end the literal, so the value placed
    // after them is still doubled.
    QTest::newRow("after doubled quotes") << "\"say \"\"hi\"\" @Who@\""
                                          << "\""
                                          << ""
                                          << "say \"hi\" \"";
    // Outside quotes the value 21 becomes part of the code, so 21 * 2 = 42.
    QTest::newRow("outside a literal, a piece of the expression") << "@Who@ * 2"
                                                                  << "21"
                                                                  << ""
                                                                  << "42";
    // Values after a page token in the same literal are still doubled; @pagenumber@ becomes 2.
    QTest::newRow("after a page token") << "\"p@pagenumber@ @Who@ {Amount}\""
                                        << "\"q\""
                                        << "\"r\""
                                        << "p2 \"q\" \"r\"";
    // The quote from Who does not end the literal, so the tokens later in it are still found: page
    // 2 of 3.
    QTest::newRow("page token in a literal after a value")
        << "\"@Who@ p@pagenumber@ of @pagecount@\" & \"!\""
        << "\""
        << ""
        << "\" p2 of 3!";
}

void TestFieldValue::expressionValuesStayInTheirLiteral()
{
    QFETCH(QString, expression);
    QFETCH(QString, who);
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    Report r;
    // Adds parameter Who with the row's value, passing empty strings for the two arguments these
    // rows do not use.
    r.report.Parameters().Add(QStringLiteral("Who"), who, QStringLiteral("T"), {}, {}, false, true);
    auto other = r.group->Body()->VorObjs().AddNewField(0, 10, 20, 15, false);
    other->setName(QStringLiteral("Amount"));
    other->setValue(amount);
    VorField& f = *r.field;
    f.FieldType = 3;
    f.setValue(expression);
    r.printing(true);
    // Page 2 of 3, for the rows that hold page tokens.
    numberPages(r.report, 2, 3);
    QCOMPARE(f.CalculateValue(), expected);
}

QTEST_GUILESS_MAIN(TestFieldValue)
#include "tst_fieldvalue.moc"
