// Every member of PropertyCache and PropertyItem, as their member tables list it and
// as a late-bound call by name (or a script) reaches it.
#include "platform/ado/Recordset.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "tests/support/MemberCases.h"

#include <QTest>

using membercases::Case;
using vb::CallType;

namespace {

// Wraps UTF-8 text as a string Variant for the case table.
vb::Variant text(const char* s)
{
    return vb::Variant(QString::fromUtf8(s));
}

// A Long Variant, the type the cases use for counts and positions.
vb::Variant num(qint32 n)
{
    return vb::Variant::fromLong(n);
}

// Passed for an argument that is left out. In a required place it raises #449, and in an optional
// place Add accepts it.
const vb::Variant Missing = automation::missing();

// Arguments written "@key" are fixture objects.
QList<Case> cases()
{
    // Short names for the four call types so each row stays compact.
    const CallType get = CallType::PropertyGet;
    const CallType let = CallType::PropertyLet;
    const CallType set = CallType::PropertySet;
    const CallType call = CallType::Method;
    // A row gives its name, the fixture object, the member ("" for the default), the call type,
    // the arguments, a member read afterwards, and the expected text. "#n" is the error number
    // raised, and the text after '|' is what the member read afterwards gives. The cache starts
    // with Total and Name, so Add of a new name reads Count 3. Add of "TOTAL" matches Total and
    // still reads 2. "cache a row" adds id and label for 4, and " date" stores D.
    return {
        // PropertyCache (cache: Total = 5, Name = "x"; other: one item)
        {"add", "cache", "Add", call, {text("New"), num(1)}, "Count", "<PropertyItem>|3"},
        {"add typed",
         "cache",
         "Add",
         call,
         {text("D"), text("1"), text("number"), text("Cap")},
         "ItemExists(d)",
         "<PropertyItem>|True"},
        {"add existing",
         "cache",
         "Add",
         call,
         {text("TOTAL"), num(6)},
         "Count",
         "<PropertyItem>|2"},
        {"add type missing",
         "cache",
         "Add",
         call,
         {text("New"), num(1), Missing, text("C")},
         "Count",
         "<PropertyItem>|3"},
        {"add left out", "cache", "Add", call, {text("only")}, "", "#450"},
        {"add missing", "cache", "Add", call, {Missing, num(1)}, "", "#449"},
        {"add too many",
         "cache",
         "Add",
         call,
         {text("a"), num(1), text(""), text(""), text("")},
         "",
         "#450"},
        {"count", "cache", "Count", get, {}, "", "2"},
        {"count read-only", "cache", "Count", let, {num(1)}, "", "#438"},
        {"count with argument", "cache", "Count", get, {num(1)}, "", "#450"},
        {"item", "cache", "Item", call, {text("total")}, "", "<PropertyItem>"},
        {"cache(name)", "cache", "", get, {text("TOTAL")}, "", "<PropertyItem>"},
        {"cache(position)", "cache", "", get, {num(2)}, "", "<PropertyItem>"},
        {"cache(name) miss", "cache", "", get, {text("none")}, "Count", "<PropertyItem>|2"},
        {"item left out", "cache", "Item", call, {}, "", "#450"},
        {"item missing", "cache", "Item", call, {Missing}, "", "#449"},
        {"cache(name) = v", "cache", "", let, {text("Total"), num(9)}, "", "#438"},
        {"clear", "cache", "Clear", call, {}, "Count", "|0"},
        {"remove by position", "cache", "Remove", call, {num(1)}, "Count", "|1"},
        {"remove by name", "cache", "Remove", call, {text("name")}, "Count", "|1"},
        {"remove text of digits", "cache", "Remove", call, {text("1")}, "Count", "|2"},
        {"item exists", "cache", "ItemExists", call, {text("Total")}, "", "True"},
        {"item exists not", "cache", "ItemExists", call, {num(3)}, "", "False"},
        {"save",
         "cache",
         "SaveNew",
         call,
         {},
         "",
         "<ITEM>\r\n<NAME>Total</NAME>\r\n<VALUE>5</VALUE>\r\n<DATATYPE>N</DATATYPE>\r\n"
         "</ITEM>\r\n<ITEM>\r\n<NAME>Name</NAME>\r\n<VALUE>x</VALUE>\r\n<DATATYPE>T</DATATYPE>"
         "\r\n</ITEM>\r\n"},
        {"load nothing", "cache", "LoadNew", call, {vb::Variant::nothing()}, "Count", "|0"},
        {"load keeping items",
         "cache",
         "LoadNew",
         call,
         {vb::Variant::nothing(), vb::Variant(false)},
         "Count",
         "|2"},
        {"load not a node", "cache", "LoadNew", call, {num(5)}, "", "#13"},
        {"load left out", "cache", "LoadNew", call, {}, "", "#450"},
        {"copy", "cache", "CopyFrom", call, {text("@other")}, "Count", "|1"},
        {"copy adding",
         "cache",
         "CopyFrom",
         call,
         {text("@other"), vb::Variant(false)},
         "Count",
         "|3"},
        {"copy nothing", "cache", "CopyFrom", call, {vb::Variant::nothing()}, "Count", "|0"},
        {"copy an item", "cache", "CopyFrom", call, {text("@item")}, "", "#13"},
        {"copy text", "cache", "CopyFrom", call, {text("other")}, "", "#13"},
        {"cache a row",
         "cache",
         "CacheResultSet",
         call,
         {text("@rs")},
         "ItemExists(LABEL)",
         "|True"},
        {"cache a row adds", "cache", "CacheResultSet", call, {text("@rs")}, "Count", "|4"},
        {"cache not a recordset", "cache", "CacheResultSet", call, {num(1)}, "", "#424"},
        {"cache nothing", "cache", "CacheResultSet", call, {vb::Variant::nothing()}, "", "#424"},
        {"cache unknown", "cache", "NewEnum", call, {}, "", "#438"},

        // PropertyItem (item: cache("Total"), caption "Cap", type "N")
        {"caption", "item", "Caption", get, {}, "", "Cap"},
        {"caption set", "item", "Caption", let, {text("C2")}, "Caption", "|C2"},
        {"caption Null", "item", "Caption", let, {vb::Variant::null()}, "", "#94"},
        {"caption with argument", "item", "Caption", get, {num(1)}, "", "#450"},
        {"caption set left out", "item", "Caption", let, {}, "", "#450"},
        {"name", "item", "Name", get, {}, "", "Total"},
        {"name set", "item", "Name", let, {text("Sum")}, "Name", "|Sum"},
        {"value", "item", "Value", get, {}, "", "5"},
        {"value set", "item", "Value", let, {num(6)}, "Value", "|6"},
        {"value set object", "item", "Value", set, {text("@other")}, "Value", "|<PropertyCache>"},
        {"item default", "item", "", get, {}, "", "5"},
        {"item default set", "item", "", let, {num(7)}, "Value", "|7"},
        {"data type", "item", "DataType", get, {}, "", "N"},
        {"data type set", "item", "DataType", let, {text(" date")}, "DataType", "|D"},
        {"data type other", "item", "DataType", let, {text("x")}, "DataType", "|T"},
        {"index", "item", "Index", get, {}, "", "1"},
        {"index read-only", "item", "Index", let, {num(3)}, "", "#438"},
        {"item unknown", "item", "Colour", get, {}, "", "#438"},
    };
}

// Splits a raw signature block into lines, dropping empty ones so no blank entry is compared.
QStringList lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The objects the rows call, made afresh for each row.
class Fixture
{
public:
    // cache holds Total = 5 typed N with caption Cap, then Name = "x" with no type, and other
    // holds one item. rs gets an id and a label field, is opened, and gets one new row with id 4.
    // The row expectations count on this order and these values.
    Fixture()
    {
        m_cache->Add(QStringLiteral("Total"), num(5), QStringLiteral("N"), QStringLiteral("Cap"));
        m_cache->Add(QStringLiteral("Name"), text("x"));
        m_other->Add(QStringLiteral("Other"), num(1));
        m_rs->fields().append(QStringLiteral("id"), ado::adInteger);
        m_rs->fields().append(QStringLiteral("label"), ado::adVarChar, 10);
        m_rs->open();
        m_rs->addNew();
        m_rs->fields().item(0).setValue(num(4));
    }

    // Maps a key to a fixture object, and any other key to Nothing.
    vb::Variant object(const QString& key) const
    {
        if (key == u"cache")
            return vb::Variant::fromObject(m_cache);
        if (key == u"other")
            return vb::Variant::fromObject(m_other);
        // Looks Total up again on each call, so it follows whatever item currently has that name.
        if (key == u"item")
            return vb::Variant::fromObject(m_cache->Item(text("Total")));
        if (key == u"rs")
            return vb::Variant::fromObject(m_rs);
        return vb::Variant::nothing();
    }

    vb::Variant argument(const vb::Variant& v) const
    {
        // Only strings that start with '@' are swapped for objects, so "copy text" passes the
        // plain text "other" and gets #13.
        return v.isString() && v.string().startsWith(u'@') ? object(v.string().mid(1)) : v;
    }

private:
    // Held by shared_ptr so object() can hand them out through vb::Variant::fromObject.
    std::shared_ptr<PropertyCache> m_cache = std::make_shared<PropertyCache>();
    std::shared_ptr<PropertyCache> m_other = std::make_shared<PropertyCache>();
    std::shared_ptr<ado::Recordset> m_rs = std::make_shared<ado::Recordset>();
};

} // namespace

class TestCacheMembers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void interfaces();
    void lateBound_data();
    void lateBound();
    void everyMemberReached();
    void throughScripts_data();
    void throughScripts();
};

// Both member tables must report their type name and the exact signature lines. Only the cache
// enumerates, which the For Each script row relies on.
void TestCacheMembers::interfaces()
{
    const automation::MemberTable& cache = PropertyCache::members();
    QCOMPARE(cache.typeName(), QStringLiteral("PropertyCache"));
    QVERIFY(cache.canEnumerate());
    QCOMPARE(
        membercases::signatures(cache),
        lines(
            R"(method Add(spName As String, spValue As Variant, [spType As String = ""], [spCaption As String = ""]) As PropertyItem
propget Count() As Long
method Item(ByRef vpIndex As Variant) As PropertyItem default
method Clear()
method Remove(ByRef vpIndex As Variant) As Variant
method ItemExists(ByRef vpIndex As Variant) As Boolean
method SaveNew() As String
method LoadNew(dNode As Object, [fpClearItems As Boolean = True])
method CopyFrom(pSrcProp As PropertyCache, [fpClearItems As Boolean = True])
method CacheResultSet(rs As Object))"));

    const automation::MemberTable& item = PropertyItem::members();
    QCOMPARE(item.typeName(), QStringLiteral("PropertyItem"));
    QVERIFY(!item.canEnumerate());
    QCOMPARE(membercases::signatures(item), lines(R"(propget Caption() As String
propput Caption(value As String)
propget Name() As String
propput Name(value As String)
propget Value() As Variant default
propput Value(value As Variant) default
propputref Value(value As Variant) default
propget DataType() As String
propput DataType(value As String)
propget Index() As Long)"));

    // The classes answer with these tables.
    PropertyCache c;
    // The address comparison shows that memberTableOf returns the static table itself.
    QCOMPARE(automation::memberTableOf(&c), &cache);
    // Item(1) on an empty cache gives an item that belongs to no cache, and it still answers with
    // the item table.
    QCOMPARE(automation::memberTableOf(c.Item(num(1)).get()), &item);
}

void TestCacheMembers::lateBound_data()
{
    // addRows makes one row per case, and lateBound reads the row's index back.
    membercases::addRows(cases());
}

void TestCacheMembers::lateBound()
{
    QFETCH(int, index);
    // A fresh Fixture per row keeps Clear or Remove in one row from changing what the next row
    // sees. For example, "remove text of digits" keeps Count at 2, because the text "1" is taken
    // as a name, not a position.
    const Case c = cases().at(index);
    QCOMPARE(membercases::run(Fixture(), c), QString::fromUtf8(c.expected));
}

void TestCacheMembers::everyMemberReached()
{
    const Fixture fixture;
    // Every member of both tables must be reached by some case, so a member added to a table needs
    // a row here before this passes.
    QCOMPARE(membercases::unreached(PropertyCache::members(), cases(), fixture), QStringList());
    QCOMPARE(membercases::unreached(PropertyItem::members(), cases(), fixture), QStringList());
}

void TestCacheMembers::throughScripts_data()
{
    // A script row has a name, statements run first, an expression whose value is compared, and
    // the expected text, with "#n" for an error.
    membercases::addScriptColumns();
    const auto add = membercases::addScriptRow;
    add("cache(name)", "", "cache(\"total\") + 1", "6");
    add("cache(position).Name", "", "cache(2).Name", "Name");
    add("cache.Item(name).Value", "", "cache.Item(\"TOTAL\").Value", "5");
    // A missed name gives an item with Index -1 and leaves Count at 2, which reads "-12".
    add("detached item", "", "cache(\"none\").Index & cache.Count", "-12");
    add("for each", "s = \"\" : For Each i In cache : s = s & i.Name & \"=\" & i & \";\" : Next",
        "s", "Total=5;Name=x;");
    add("add and read", "cache.Add \"k\", 1, \"n\"", "cache(\"K\").DataType & cache.Count", "N3");
    // The held item keeps Value 5 and Index 1 after Clear while Count drops to 0, which reads
    // "510".
    add("item kept", "Set t = cache(\"Total\") : cache.Clear", "t.Value & t.Index & cache.Count",
        "510");
    add("item value set", "cache(\"Total\").Value = 8", "cache(\"Total\") & \"\"", "8");
    add("object value", "Set cache(\"Total\").Value = other", "cache(\"Total\").Value.Count", "1");
    add("nested cache", "Set cache(\"Total\").Value = other",
        "cache(\"Total\").Value(\"Other\") & \"\"", "1");
    // CopyFrom other with False appends Other for 3 items, and removing "name" leaves 2.
    add("copy and remove", "cache.CopyFrom other, False : cache.Remove \"name\"",
        "cache.Count & cache.ItemExists(\"Other\")", "2True");
    // CreateObject by the class name gives a cache whose default member reads items and whose
    // TypeName results are the class names.
    add("created by name", "Set c = CreateObject(\"Vorlanelib.PropertyCache\") : c.Add \"a\", 2",
        "c(\"a\") & TypeName(c) & TypeName(c(\"a\"))", "2PropertyCachePropertyItem");

    add("unknown member", "", "cache.Nope", "#438");
    add("too few arguments", "cache.Add \"x\"", "", "#450");
    add("argument left out", "cache.Add , 1", "", "#449");
    add("too many arguments", "", "cache.Count(1)", "#450");
    add("assignment to the cache", "cache(\"Total\") = 9", "", "#438");
    add("read-only index", "cache(\"Total\").Index = 3", "", "#438");
    add("copy from an item", "cache.CopyFrom cache(1)", "", "#13");
}

void TestCacheMembers::throughScripts()
{
    // Runs each row in a ScriptControl, with the fixture's cache and other objects published under
    // those names.
    membercases::checkScriptRow<vbs::ScriptControl>(Fixture(), {"cache", "other"});
}

QTEST_GUILESS_MAIN(TestCacheMembers)
#include "tst_cachemembers.moc"
