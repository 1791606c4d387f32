// Every member of the objects scripts reach, as their member tables list it and as a
// late-bound call by name reaches it: default members, collections, argument counts
// and the errors of the operations themselves.
#include "platform/ado/Collections.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vbscript/ScriptControl.h"
#include "tests/support/MemberCases.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace ado;
using membercases::Case;
using vb::CallType;

namespace {

using Args = QList<vb::Variant>;

// Converts from UTF-8, so literals such as "Ayşe" in the rows and expectations keep their
// non-ASCII letters.
vb::Variant text(const char* s)
{
    return vb::Variant(QString::fromUtf8(s));
}

// Makes a Long Variant; the rows also use it to pass enum constants such as adSchemaTables or
// adInteger.
vb::Variant num(qint32 n)
{
    return vb::Variant::fromLong(n);
}

// Builds a one-dimensional Variant array whose lower bound is 0, like a script's Array(...); for
// example, two items give bounds {0, 1}.
vb::Variant array(Args items)
{
    auto a = std::make_shared<vb::Array>();
    // The upper bound is size minus one, so an empty list would give bounds {0, -1}.
    a->bounds = {{0, qint32(items.size()) - 1}};
    a->data.assign(items.begin(), items.end());
    return vb::Variant(a);
}

// Stands for an optional argument that was left out. The rows pass it explicitly to tell "argument
// given as missing" (#449) apart from "argument not given at all" (#450).
const vb::Variant Missing = automation::missing();

// Arguments written "@key" are fixture objects; "$CS" is the database's connection string.
QList<Case> cases()
{
    // Short aliases keep each row of the table on a readable width.
    const CallType get = CallType::PropertyGet;
    const CallType let = CallType::PropertyLet;
    const CallType call = CallType::Method;
    // A placeholder rather than the real string: Fixture::argument swaps "$CS" for the database's
    // connection string, and lateBound does the same in the expected text.
    const vb::Variant cs = text("$CS");
    // Each row gives a name, the fixture key of the object, the member name (empty for the default
    // member), the call type, the arguments, a member read afterwards, and the expected text.
    // Going by the rows, "#n" is an error number, "<Type>" is an object of that type, and "a|b" is
    // the call's own result before the bar and the follow-up read after it. For example,
    // GetChunk(4) then GetChunk(5) on "long text" gives "long| text".
    return {
        // Connection
        {"cn string", "conn", "ConnectionString", get, {}, "", "$CS"},
        {"cn string set",
         "closed",
         "ConnectionString",
         let,
         {text("Provider=SQLite")},
         "ConnectionString",
         "|Provider=SQLite"},
        {"cn string Null",
         "closed",
         "ConnectionString",
         let,
         {vb::Variant::null()},
         "ConnectionString",
         "|"},
        {"cn string open", "conn", "ConnectionString", let, {cs}, "", "#3705"},
        {"cn timeout", "conn", "ConnectionTimeout", get, {}, "", "15"},
        {"cn timeout set", "closed", "ConnectionTimeout", let, {num(5)}, "ConnectionTimeout", "|5"},
        // A time-out below 1 second is taken as 30, as everywhere one is set.
        {"cn timeout negative",
         "closed",
         "ConnectionTimeout",
         let,
         {num(-1)},
         "ConnectionTimeout",
         "|30"},
        {"cn timeout 0", "closed", "ConnectionTimeout", let, {num(0)}, "ConnectionTimeout", "|30"},
        {"cn command timeout", "conn", "CommandTimeout", get, {}, "", "30"},
        {"cn command timeout set", "conn", "CommandTimeout", let, {num(7)}, "CommandTimeout", "|7"},
        {"cn command timeout 0", "conn", "CommandTimeout", let, {num(0)}, "CommandTimeout", "|30"},
        {"cn command timeout negative",
         "conn",
         "CommandTimeout",
         let,
         {num(-4)},
         "CommandTimeout",
         "|30"},
        {"cn provider", "conn", "Provider", get, {}, "", "SQLite"},
        {"cn provider set", "closed", "Provider", let, {text("MSDASQL")}, "Provider", "|MSDASQL"},
        {"cn state", "conn", "State", get, {}, "", "1"},
        {"cn state read-only", "conn", "State", let, {num(0)}, "", "#438"},
        {"cn open", "closed", "Open", call, {}, "State", "|1"},
        {"cn open with string",
         "closed",
         "Open",
         call,
         {cs, text(""), text(""), num(-1)},
         "State",
         "|1"},
        {"cn open unknown provider", "closed", "Open", call, {text("Provider=Nope")}, "", "#3706"},
        {"cn open twice", "conn", "Open", call, {}, "", "#3705"},
        {"cn open too many",
         "closed",
         "Open",
         call,
         {cs, text(""), text(""), num(-1), num(0)},
         "",
         "#450"},
        {"cn close", "conn", "Close", call, {}, "State", "|0"},
        {"cn close closed", "closed", "Close", call, {}, "", "#3704"},
        {"cn properties", "conn", "Properties", get, {}, "", "<Properties>"},
        {"cn properties by name",
         "conn",
         "Properties",
         get,
         {text("provider name")},
         "",
         "<Property>"},
        {"cn properties unknown", "conn", "Properties", get, {text("Nope")}, "", "#3265"},
        {"cn schema", "conn", "OpenSchema", call, {num(adSchemaTables)}, "", "<Recordset>"},
        {"cn schema restricted",
         "conn",
         "OpenSchema",
         call,
         {num(adSchemaTables), array({Missing, Missing, text("t"), Missing})},
         "",
         "<Recordset>"},
        {"cn schema left out", "conn", "OpenSchema", call, {}, "", "#450"},
        {"cn schema missing", "conn", "OpenSchema", call, {Missing}, "", "#449"},
        {"cn schema other", "conn", "OpenSchema", call, {num(4)}, "", "#3251"},
        {"cn schema bad restrictions",
         "conn",
         "OpenSchema",
         call,
         {num(adSchemaTables), text("t")},
         "",
         "#3001"},
        {"cn errors", "conn", "Errors", get, {}, "", "<Errors>"},
        {"cn unknown", "conn", "Nope", call, {}, "", "#438"},
        {"cn close with argument", "conn", "Close", call, {num(1)}, "", "#450"},

        // Recordset (rs: static, on its first row; fab: built by hand; fresh: closed)
        {"rs fields", "rs", "Fields", get, {}, "", "<Fields>"},
        {"rs(name)", "rs", "", get, {text("name")}, "", "<Field>"},
        {"rs.Fields(0)", "rs", "Fields", get, {num(0)}, "", "<Field>"},
        {"rs(name) unknown", "rs", "", get, {text("nope")}, "", "#3265"},
        {"rs collect", "rs", "Collect", get, {text("NAME")}, "", "Ayşe"},
        {"rs collect left out", "rs", "Collect", get, {}, "", "#450"},
        {"rs collect missing", "rs", "Collect", get, {Missing}, "", "#449"},
        {"rs collect set", "fab", "Collect", let, {text("b"), text("y")}, "Collect(b)", "|y"},
        {"rs(name) = v", "fab", "", let, {text("b"), text("z")}, "Collect(b)", "|z"},
        {"rs.Fields(name) = v", "fab", "Fields", let, {text("a"), num(9)}, "Collect(a)", "|9"},
        {"rs(name) = v read-only", "rs", "", let, {text("name"), text("z")}, "", "#3251"},
        {"rs bof", "rs", "BOF", get, {}, "", "False"},
        {"rs eof", "rs", "EOF", get, {}, "", "False"},
        {"rs move next", "rs", "MoveNext", call, {}, "Collect(name)", "|Bob"},
        {"rs move next too many", "rs", "MoveNext", call, {num(1)}, "", "#450"},
        {"rs move previous", "rs", "MovePrevious", call, {}, "BOF", "|True"},
        {"rs move last", "rs", "MoveLast", call, {}, "Collect(name)", "|Bob"},
        {"rs move first", "rs", "MoveFirst", call, {}, "Collect(name)", "|Ayşe"},
        {"rs move closed", "fresh", "MoveFirst", call, {}, "", "#3704"},
        {"rs state", "rs", "State", get, {}, "", "1"},
        {"rs record count", "rs", "RecordCount", get, {}, "", "2"},
        {"rs add new", "fab", "AddNew", call, {}, "RecordCount", "|2"},
        {"rs add new with value", "fab", "AddNew", call, {text("a"), num(5)}, "Collect(a)", "|5"},
        {"rs add new with lists",
         "fab",
         "AddNew",
         call,
         {array({text("a"), text("b")}), array({num(7), text("q")})},
         "Collect(b)",
         "|q"},
        {"rs add new lists differ",
         "fab",
         "AddNew",
         call,
         {array({text("a"), text("b")}), array({num(7)})},
         "",
         "#3001"},
        {"rs add new without values", "fab", "AddNew", call, {text("a")}, "", "#3001"},
        {"rs add new read-only", "rs", "AddNew", call, {}, "", "#3251"},
        {"rs update", "fab", "Update", call, {}, "Collect(b)", "|x"},
        {"rs update with value", "fab", "Update", call, {text("b"), text("w")}, "Collect(b)", "|w"},
        {"rs update read-only", "rs", "Update", call, {}, "", "#3251"},
        {"rs close", "rs", "Close", call, {}, "State", "|0"},
        {"rs close closed", "fresh", "Close", call, {}, "", "#3704"},
        {"rs cursor location", "rs", "CursorLocation", get, {}, "", "2"},
        {"rs cursor location set",
         "fresh",
         "CursorLocation",
         let,
         {num(adUseClient)},
         "CursorLocation",
         "|3"},
        {"rs cursor location open", "rs", "CursorLocation", let, {num(adUseClient)}, "", "#3705"},
        {"rs cursor type", "rs", "CursorType", get, {}, "", "3"},
        {"rs cursor type set", "fresh", "CursorType", let, {num(adOpenStatic)}, "CursorType", "|3"},
        {"rs cursor type open", "rs", "CursorType", let, {num(adOpenStatic)}, "", "#3705"},
        {"rs cursor type unknown", "fresh", "CursorType", let, {num(9)}, "", "#3001"},
        {"rs lock type", "rs", "LockType", get, {}, "", "1"},
        {"rs lock type set", "fresh", "LockType", let, {num(adLockOptimistic)}, "LockType", "|3"},
        {"rs lock type open", "rs", "LockType", let, {num(adLockOptimistic)}, "", "#3705"},
        {"rs source", "rs", "Source", get, {}, "", "SELECT id, name, note, amount FROM t"},
        {"rs source set", "fresh", "Source", let, {text("SELECT 1")}, "Source", "|SELECT 1"},
        {"rs source open", "rs", "Source", let, {text("SELECT 1")}, "", "#3705"},
        {"rs open",
         "fresh",
         "Open",
         call,
         {text("SELECT id FROM t"), text("@conn")},
         "RecordCount",
         "|-1"},
        {"rs open static",
         "fresh",
         "Open",
         call,
         {text("SELECT id FROM t"), text("@conn"), num(adOpenStatic)},
         "RecordCount",
         "|2"},
        {"rs open on a string",
         "fresh",
         "Open",
         call,
         {text("SELECT id FROM t"), cs, Missing},
         "State",
         "|1"},
        {"rs open built", "built", "Open", call, {}, "State", "|1"},
        {"rs open nothing built", "fresh", "Open", call, {}, "", "#3219"},
        {"rs open without connection", "fresh", "Open", call, {text("SELECT 1")}, "", "#3709"},
        {"rs open on another object",
         "fresh",
         "Open",
         call,
         {text("SELECT 1"), text("@fields")},
         "",
         "#3001"},
        {"rs open bad sql",
         "fresh",
         "Open",
         call,
         {text("SELEC"), text("@conn")},
         "",
         "#-2147217900"},
        {"rs unknown", "rs", "Nope", get, {}, "", "#438"},

        // Fields
        {"fields count", "fields", "Count", get, {}, "", "4"},
        {"fields item", "fields", "Item", get, {num(1)}, "", "<Field>"},
        {"fields(name)", "fields", "", get, {text("NAME")}, "", "<Field>"},
        {"fields item left out", "fields", "Item", get, {}, "", "#450"},
        {"fields item unknown", "fields", "Item", get, {text("zz")}, "", "#3265"},
        {"fields item past the end", "fields", "Item", get, {num(4)}, "", "#3265"},
        {"fields append",
         "builtfields",
         "Append",
         call,
         {text("c"), num(adInteger)},
         "Count",
         "|2"},
        {"fields append all",
         "builtfields",
         "Append",
         call,
         {text("c"), num(adVarChar), num(5), num(adFldIsNullable), Missing},
         "Count",
         "|2"},
        {"fields append twice",
         "builtfields",
         "Append",
         call,
         {text("A"), num(adInteger)},
         "",
         "#3367"},
        {"fields append left out", "builtfields", "Append", call, {text("c")}, "", "#450"},
        {"fields append missing",
         "builtfields",
         "Append",
         call,
         {Missing, num(adInteger)},
         "",
         "#449"},
        {"fields append unknown type",
         "builtfields",
         "Append",
         call,
         {text("c"), num(999)},
         "",
         "#3001"},
        {"fields append open", "fields", "Append", call, {text("c"), num(adInteger)}, "", "#3219"},
        {"fields refresh", "fields", "Refresh", call, {}, "Count", "|4"},
        {"fields unknown", "fields", "Delete", call, {text("id")}, "", "#438"},

        // Field
        {"field value", "field", "Value", get, {}, "", "Ayşe"},
        {"field default", "field", "", get, {}, "", "Ayşe"},
        {"field value set", "fabfield", "Value", let, {text("v")}, "Value", "|v"},
        {"field default set", "fabfield", "", let, {text("u")}, "Value", "|u"},
        {"field value read-only", "field", "Value", let, {text("v")}, "", "#3251"},
        {"field value not a number", "fab", "", let, {text("a"), text("abc")}, "", "#13"},
        {"field name", "field", "Name", get, {}, "", "name"},
        {"field type", "field", "Type", get, {}, "", "200"},
        {"field type read-only", "field", "Type", let, {num(3)}, "", "#438"},
        {"field defined size", "field", "DefinedSize", get, {}, "", "20"},
        {"field defined size set",
         "builtfield",
         "DefinedSize",
         let,
         {num(30)},
         "DefinedSize",
         "|30"},
        {"field defined size open", "field", "DefinedSize", let, {num(5)}, "", "#3219"},
        {"field precision", "amount", "Precision", get, {}, "", "10"},
        {"field precision set", "builtfield", "Precision", let, {num(5)}, "Precision", "|5"},
        {"field scale", "amount", "NumericScale", get, {}, "", "2"},
        {"field scale set", "builtfield", "NumericScale", let, {num(2)}, "NumericScale", "|2"},
        {"field attributes", "field", "Attributes", get, {}, "", "96"},
        {"field actual size", "field", "ActualSize", get, {}, "", "4"},
        {"field chunk", "note", "GetChunk", call, {num(4)}, "GetChunk(5)", "long| text"},
        {"field chunk left out", "note", "GetChunk", call, {}, "", "#450"},
        {"field chunk negative", "note", "GetChunk", call, {num(-1)}, "", "#3001"},
        {"field original", "field", "OriginalValue", get, {}, "", "Ayşe"},
        {"field underlying", "field", "UnderlyingValue", get, {}, "", "Ayşe"},
        {"field value with argument", "field", "Value", get, {num(1)}, "", "#450"},

        // Properties and Property
        {"properties count", "properties", "Count", get, {}, "", "5"},
        {"properties item", "properties", "Item", get, {num(4)}, "", "<Property>"},
        {"properties(name)", "properties", "", get, {text("PROVIDER NAME")}, "", "<Property>"},
        {"properties item unknown", "properties", "Item", get, {text("x")}, "", "#3265"},
        {"properties item left out", "properties", "Item", get, {}, "", "#450"},
        {"property name", "property", "Name", get, {}, "", "Provider Name"},
        {"property value", "property", "Value", get, {}, "", "SQLite"},
        {"property default", "property", "", get, {}, "", "SQLite"},
        {"property read-only", "property", "Value", let, {text("x")}, "", "#438"},

        // Errors and Error
        {"errors count", "errors", "Count", get, {}, "", "1"},
        {"errors item", "errors", "Item", get, {num(0)}, "", "<Error>"},
        {"errors(0)", "errors", "", get, {num(0)}, "", "<Error>"},
        {"errors item past the end", "errors", "Item", get, {num(1)}, "", "#3265"},
        {"errors item left out", "errors", "Item", get, {}, "", "#450"},
        {"errors clear", "errors", "Clear", call, {}, "Count", "|0"},
        {"error description", "error", "Description", get, {}, "", "no such table: nowhere"},
        {"error default", "error", "", get, {}, "", "no such table: nowhere"},
        {"error number", "error", "Number", get, {}, "", "-2147217900"},
        {"error source", "error", "Source", get, {}, "", "Recordset.Open"},
        {"error native", "error", "NativeError", get, {}, "", "0"},
        {"error state", "error", "SQLState", get, {}, "", ""},
        {"error read-only", "error", "Number", let, {num(1)}, "", "#438"},
    };
}

// The member tables and what their classes answer to, as the type library describes
// them.
struct Interface
{
    // Points at a class's member table returned by its static members(); the struct does not own
    // it.
    const automation::MemberTable* table;
    // One expected signature per line, in table order, because interfaces() compares the whole
    // list at once.
    QStringList signatures;
};

// Pairs each scriptable class with its expected signatures. In these lines "default" marks the
// default member, and bracketed parameters are optional, some with their default value.
QList<Interface> memberInterfaces()
{
    // Splits a raw string into lines. SkipEmptyParts drops blank entries, so a stray newline in a
    // raw string does not add an empty signature.
    const auto list = [](const char* text) {
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // Order matters only within each list; the entries themselves are reached by index from
    // interfaces_data.
    return {
        {&Connection::members(), list(R"(propget ConnectionString() As String
propput ConnectionString(value As String)
propget ConnectionTimeout() As Long
propput ConnectionTimeout(value As Long)
propget CommandTimeout() As Long
propput CommandTimeout(value As Long)
propget Provider() As String
propput Provider(value As String)
propget State() As Long
method Open([ConnectionString As String = ""], [UserID As String = ""], [Password As String = ""], [Options As Long = -1])
method Close()
propget Properties() As Properties
method OpenSchema(Schema As SchemaEnum, [Restrictions As Variant], [SchemaID As Variant]) As Recordset
propget Errors() As Errors)")},
        {&Recordset::members(), list(R"(propget Fields() As Fields default
propget Collect(Index As Variant) As Variant
propput Collect(Index As Variant, value As Variant)
propget BOF() As Boolean
propget EOF() As Boolean
method MoveNext()
method MovePrevious()
method MoveFirst()
method MoveLast()
propget State() As Long
propget RecordCount() As Long
method AddNew([FieldList As Variant], [Values As Variant])
method Update([Fields As Variant], [Values As Variant])
method Close()
propget CursorLocation() As CursorLocationEnum
propput CursorLocation(value As CursorLocationEnum)
propget CursorType() As CursorTypeEnum
propput CursorType(value As CursorTypeEnum)
propget LockType() As LockTypeEnum
propput LockType(value As LockTypeEnum)
propget Source() As String
propput Source(value As String)
method Open([Source As Variant], [ActiveConnection As Variant], [CursorType As CursorTypeEnum = -1], [LockType As LockTypeEnum = -1], [Options As Long = -1]))")},
        {&Fields::members(), list(R"(propget Count() As Long
propget Item(Index As Variant) As Field default
method Append(Name As String, Type As DataTypeEnum, [DefinedSize As Long = 0], [Attrib As FieldAttributeEnum = -1], [FieldValue As Variant])
method Refresh())")},
        {&Field::members(), list(R"(propget Value() As Variant default
propput Value(value As Variant) default
propget Name() As String
propget Type() As DataTypeEnum
propget DefinedSize() As Long
propput DefinedSize(value As Long)
propget Precision() As Byte
propput Precision(value As Byte)
propget NumericScale() As Byte
propput NumericScale(value As Byte)
propget Attributes() As Long
propget ActualSize() As Long
method GetChunk(Length As Long) As Variant
propget OriginalValue() As Variant
propget UnderlyingValue() As Variant)")},
        {&Properties::members(), list(R"(propget Count() As Long
propget Item(Index As Variant) As Property default)")},
        {&Property::members(), list(R"(propget Name() As String
propget Value() As Variant default)")},
        {&Errors::members(), list(R"(propget Count() As Long
propget Item(Index As Variant) As Error default
method Clear())")},
        {&ErrorObject::members(), list(R"(propget Description() As String default
propget Number() As Long
propget Source() As String
propget NativeError() As Long
propget SQLState() As String)")},
    };
}

// The objects the rows call, made afresh for each row.
class Fixture
{
public:
    // m_cs is declared first and the shared pointers are created by their default member
    // initialisers, so all of them exist before this body runs. The steps below depend on m_conn
    // being opened first.
    explicit Fixture(const QString& connectionString) : m_cs(connectionString)
    {
        // The open connection is the one that the rs fixture and the failed query below both use.
        m_conn->open(m_cs);
        // The "closed" connection only gets the string and stays closed, which is why rows such as
        // "cn open" and "cn close closed" start from it.
        m_closed->setConnectionString(m_cs);
        // A static cursor is what gives rs a RecordCount of 2, lets MovePrevious reach BOF, and
        // makes CursorType read 3 in the rows.
        m_rs->open(QStringLiteral("SELECT id, name, note, amount FROM t"), *m_conn, adOpenStatic);
        // fab is built by hand: fields are appended before it is opened with no source, so its
        // rows are writable. Contrast this with rs, whose writes the rows expect to fail with
        // #3251.
        m_fab->fields().append(QStringLiteral("a"), adInteger);
        m_fab->fields().append(QStringLiteral("b"), adVarChar, 10);
        m_fab->open();
        // One row is added and its field b (index 1) is set to "x". This is why "rs update" reads
        // back "x", and why "rs add new" and the script "add new with values" see a RecordCount of
        // 2.
        m_fab->addNew();
        m_fab->fields().item(1).setValue(text("x"));
        // built gets one VarChar field named "a" and is never opened. This is why "rs open built"
        // can open it, "fields append open" on the opened rs fails instead, and appending "A" is
        // expected to fail with #3367.
        m_built->fields().append(QStringLiteral("a"), adVarChar, 10);
        // A failed query leaves its error with the connection.
        Recordset failed;
        // The query names a table that does not exist, so it throws. Catching the error leaves
        // exactly one entry in the connection's Errors, with the description, number and source
        // that the "error ..." rows expect. The Recordset itself goes away when the constructor
        // returns.
        try {
            failed.open(QStringLiteral("SELECT x FROM nowhere"), *m_conn);
        } catch (const vb::Error&) {
        }
    }

    // Maps a row's fixture key to the object it calls. A key it does not know gives Nothing rather
    // than an error.
    vb::Variant object(const QString& key) const
    {
        // A late-bound property get. The arguments are copied into a std::vector because that is
        // the form invokeMember takes.
        const auto member = [](const vb::Variant& on, const char* name, Args args = {}) {
            std::vector<vb::Variant> a(args.begin(), args.end());
            return automation::invokeMember(on, QLatin1String(name), CallType::PropertyGet, a);
        };
        // Built once and reused, because properties, property, errors and error are all reached
        // through the connection's own late-bound members.
        const vb::Variant conn = vb::Variant::fromObject(m_conn);
        if (key == u"conn")
            return conn;
        if (key == u"closed")
            return vb::Variant::fromObject(m_closed);
        if (key == u"rs")
            return vb::Variant::fromObject(m_rs);
        if (key == u"fab")
            return vb::Variant::fromObject(m_fab);
        if (key == u"fresh")
            return vb::Variant::fromObject(m_fresh);
        if (key == u"built")
            return vb::Variant::fromObject(m_built);
        // fieldsRef and itemRef hand out the recordset's own objects, so a write through "fields"
        // or "fabfield" shows up when the recordset is read.
        if (key == u"fields")
            return vb::Variant::fromObject(m_rs->fieldsRef());
        if (key == u"builtfields")
            return vb::Variant::fromObject(m_built->fieldsRef());
        // "field" is the name column; "amount" and "note" are column names themselves and are
        // looked up by that string. In the rows, note supplies GetChunk's text and amount supplies
        // precision 10 and scale 2.
        if (key == u"field" || key == u"amount" || key == u"note")
            return vb::Variant::fromObject(
                m_rs->fieldsRef()->itemRef(key == u"field" ? text("name") : vb::Variant(key)));
        if (key == u"fabfield")
            return vb::Variant::fromObject(m_fab->fieldsRef()->itemRef(text("b")));
        // Index 0 is the only field that built has, the VarChar "a" appended in the constructor.
        if (key == u"builtfield")
            return vb::Variant::fromObject(m_built->fieldsRef()->itemRef(num(0)));
        if (key == u"properties")
            return member(conn, "Properties");
        if (key == u"property")
            return member(conn, "Properties", {text("Provider Name")});
        if (key == u"errors")
            return member(conn, "Errors");
        // Item 0 exists only because the constructor's failed query left an error behind.
        if (key == u"error")
            return member(member(conn, "Errors"), "Item", {num(0)});
        return vb::Variant::nothing();
    }

    // Rewrites one argument before the call. Non-strings and ordinary strings pass through
    // unchanged, "$CS" becomes the connection string, and "@key" becomes the fixture object, so
    // "@conn" passes the open connection.
    vb::Variant argument(const vb::Variant& v) const
    {
        if (!v.isString())
            return v;
        if (v.string() == u"$CS")
            return vb::Variant(m_cs);
        // Because of this rule, a plain text argument that starts with '@' cannot be passed
        // through this path.
        if (v.string().startsWith(u'@'))
            return object(v.string().mid(1));
        return v;
    }

private:
    QString m_cs;
    // The two Connections and four Recordsets are each created by these initialisers. m_fresh is
    // never touched in the constructor and stays closed for the rows that open or configure it.
    std::shared_ptr<Connection> m_conn = std::make_shared<Connection>();
    std::shared_ptr<Connection> m_closed = std::make_shared<Connection>();
    std::shared_ptr<Recordset> m_rs = std::make_shared<Recordset>();
    std::shared_ptr<Recordset> m_fab = std::make_shared<Recordset>();
    std::shared_ptr<Recordset> m_fresh = std::make_shared<Recordset>();
    std::shared_ptr<Recordset> m_built = std::make_shared<Recordset>();
};

} // namespace

// QTest runs initTestCase first and then each test slot, filling data-driven ones from their _data
// slot. Each row of lateBound and throughScripts builds its own Fixture from m_cs.
class TestMembers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void interfaces_data();
    void interfaces();
    void lateBound_data();
    void lateBound();
    void everyMemberReached();
    void throughScripts_data();
    void throughScripts();

private:
    // Holds the SQLite file; the directory and the file in it are removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Set by initTestCase and read by every test, both for the fixtures and to expand "$CS" in
    // expectations.
    QString m_cs;
};

// Creates the database through Qt's own QSQLITE driver under a separate connection name, so the
// code under test opens the file only through its own connection string.
void TestMembers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString file = m_dir.filePath(QStringLiteral("members.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The declared column types are what the rows read back: VARCHAR(20) gives DefinedSize 20,
        // and NUMERIC(10, 2) gives Precision 10 and NumericScale 2.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER, name VARCHAR(20), note TEXT, "
                                      "amount NUMERIC(10, 2))")));
        // The first row supplies "Ayşe", whose ActualSize the rows expect to be 4 (characters, not
        // UTF-8 bytes), and the nine-character note that GetChunk reads in two pieces.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1, 'Ayşe', 'long text', 12.5)")));
        // The second row gives rs its RecordCount of 2 and "Bob" as the value after MoveNext or
        // MoveLast; its note is NULL.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (2, 'Bob', NULL, 3)")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    // The same string is passed to Connection::open, stored in the "closed" fixture, and compared
    // by the "cn string" row.
    m_cs = QStringLiteral("Provider=SQLite;Data Source=") + file;
}

// Each row is named by the table's typeName and carries only an index, and interfaces() rebuilds
// the list to fetch the entry.
void TestMembers::interfaces_data()
{
    QTest::addColumn<int>("index");
    const QList<Interface> all = memberInterfaces();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].table->typeName())) << i;
}

// Compares the rendered signatures with the expected lines as whole lists, so order, spelling and
// defaults must all match.
void TestMembers::interfaces()
{
    QFETCH(int, index);
    const Interface i = memberInterfaces().at(index);
    QCOMPARE(membercases::signatures(*i.table), i.signatures);
}

// lateBound fetches an int "index" column, so the rows that addRows adds must supply one, pointing
// into cases().
void TestMembers::lateBound_data()
{
    membercases::addRows(cases());
}

// A new Fixture per row means state changes such as Close, MoveNext or AddNew cannot leak into
// later rows. Replacing "$CS" in the expectation lets "cn string" compare against the real path.
void TestMembers::lateBound()
{
    QFETCH(int, index);
    const Case c = cases().at(index);
    QCOMPARE(membercases::run(Fixture(m_cs), c),
             QString::fromUtf8(c.expected).replace(QStringLiteral("$CS"), m_cs));
}

// Comparing with an empty list makes a failure print the members of each table that unreached
// reports for these cases.
void TestMembers::everyMemberReached()
{
    const Fixture fixture(m_cs);
    for (const Interface& i : memberInterfaces())
        QCOMPARE(membercases::unreached(*i.table, cases(), fixture), QStringList());
}

// Each row gives a name, statements to run, an expression, and the expected text. An empty
// expression with a "#n" expectation means the statements themselves must raise that error number.
void TestMembers::throughScripts_data()
{
    membercases::addScriptColumns();
    // A local alias so each script row below stays on one or two lines.
    const auto add = membercases::addScriptRow;
    add("rs(name)", "", "rs(\"name\") & \"\"", "Ayşe");
    // Index 0 is the id column, so the first row gives "1"; appending "" turns the Field's default
    // value into text.
    add("rs.Fields(0)", "", "rs.Fields(0) & \"\"", "1");
    add("rs(1).Value", "", "rs(1).Value", "Ayşe");
    add("rs.Fields.Item(name).Name", "", "rs.Fields.Item(\"NAME\").Name", "name");
    // The expected order follows the SELECT list that the rs fixture was opened with.
    add("for each field", "s = \"\" : For Each f In rs.Fields : s = s & f.Name & \";\" : Next", "s",
        "id;name;note;amount;");
    // Starting at the first row and stopping at EOF visits both table rows, giving "1;2;".
    add("while not eof",
        "s = \"\" : Do While Not rs.EOF : s = s & rs(\"id\") & \";\" : rs.MoveNext : Loop", "s",
        "1;2;");
    add("rs(name) = v", "fab(\"b\") = \"s\"", "fab(\"b\").Value", "s");
    add("rs.Fields(name) = v", "fab.Fields(\"b\") = \"t\"", "fab.Collect(\"b\")", "t");
    add("field value set", "fab.Fields(\"b\").Value = \"w\"", "fab(\"b\") & \"\"", "w");
    // The script sets a to 3 and reads it back plus one, which shows the stored value is numeric:
    // 3 + 1 gives "4".
    add("collect set", "fab.Collect(\"a\") = 3", "fab(\"a\") + 1", "4");
    // fab already holds one row, so adding a second gives a RecordCount of 2, and with a = 8 and b
    // = "e" the concatenation reads "28e".
    add("add new with values", "fab.AddNew Array(\"a\", \"b\"), Array(8, \"e\")",
        "fab.RecordCount & fab(\"a\") & fab(\"b\")", "28e");
    // A static cursor chosen before Open gives a count of 2, where "rs open" without it expects
    // -1.
    add("cursor type before open", "fresh.CursorType = 3 : fresh.Open \"SELECT id FROM t\", conn",
        "fresh.RecordCount", "2");
    // Source is left out of Open, so the statement set beforehand is the one that runs, and
    // fresh(0) is the first id, 1.
    add("source before open", "fresh.Source = \"SELECT id FROM t\" : fresh.Open , conn",
        "fresh(0) & \"\"", "1");
    // 200 is the type number that the "field type" row expects for the VARCHAR column. After one
    // Append, AddNew and a write, the expression reads "v" and a count of 1.
    add("built by member name",
        "fresh.Fields.Append \"k\", 200, 5 : fresh.Open : fresh.AddNew : fresh(\"k\") = \"v\"",
        "fresh(\"k\") & fresh.Fields.Count", "v1");
    add("connection property", "", "conn.Properties(\"Provider Name\") & \"\"", "SQLite");
    // Provider Name comes fifth, which matches the Count of 5 and the "properties item" row
    // fetching index 4.
    add("for each property",
        "s = \"\" : For Each p In conn.Properties : s = s & p.Name & \";\" : Next", "s",
        "DBMS Name;DBMS Version;User Name;Data Source;Provider Name;");
    // On Error Resume Next swallows the failed Open, so the Errors collection is all that the
    // expression inspects.
    add("errors after a failure",
        "On Error Resume Next : fresh.Open \"SELECT x FROM nowhere\", conn : On Error GoTo 0",
        "conn.Errors.Count & conn.Errors(0).Source", "1Recordset.Open");
    add("for each error",
        "On Error Resume Next : fresh.Open \"SELEC\", conn : On Error GoTo 0 : s = \"\" : "
        "For Each e In conn.Errors : s = s & e.Number : Next",
        "s", "-2147217900");
    // The restriction array has four slots, and the fourth narrows the list to tables, so only t
    // remains, giving "t1".
    add("schema rowset", "Set tables = conn.OpenSchema(20, Array(Empty, Empty, Empty, \"TABLE\"))",
        "tables(\"TABLE_NAME\") & tables.RecordCount", "t1");
    add("type name", "", "TypeName(rs) & TypeName(rs.Fields) & TypeName(rs(0)) & TypeName(conn)",
        "RecordsetFieldsFieldConnection");

    // Errors as scripts see them.
    add("unknown member", "", "rs.Nope", "#438");
    // MoveNext takes no arguments, so passing one raises #450, like the "rs move next too many"
    // row.
    add("too many arguments", "rs.MoveNext 1", "", "#450");
    add("too few arguments", "", "rs.Fields.Item()", "#450");
    // Leaving out the first argument but giving the second makes the name missing, #449, rather
    // than a count error.
    add("argument left out", "fresh.Fields.Append , 3", "", "#449");
    add("required left out of a schema", "", "conn.OpenSchema()", "#450");
    add("read-only recordset", "rs(\"name\") = \"x\"", "", "#3251");
    add("no such field", "", "rs(\"nope\")", "#3265");
    // RecordCount has only a getter, so assigning to it reports #438, as State does in "cn state
    // read-only".
    add("read-only property", "rs.RecordCount = 1", "", "#438");
    // Changing CursorType on an already opened recordset is expected to fail with #3705.
    add("open recordset", "rs.CursorType = 1", "", "#3705");
    // A Recordset is not enumerable, unlike Fields, Properties and Errors, so For Each over it
    // raises #451.
    add("not a collection", "For Each x In rs : Next", "", "#451");
}

void TestMembers::throughScripts()
{
    // The four keys are the names the script texts use; each is resolved through Fixture::object
    // on a fixture made for this row.
    membercases::checkScriptRow<vbs::ScriptControl>(Fixture(m_cs), {"conn", "rs", "fab", "fresh"});
}

// Runs the test without a GUI application object.
QTEST_GUILESS_MAIN(TestMembers)
#include "tst_members.moc"
