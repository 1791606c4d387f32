/*
 * Checks PropertyCache and PropertyItem through their C++ methods. It covers how Add, Item, Remove
 * and ItemExists treat names and positions, how indexes follow removals, SaveNew's exact text,
 * LoadNew from XML, CopyFrom, CacheResultSet and the late-bound invoke path. Small recordset,
 * fields and field classes answer late-bound calls by name, so CacheResultSet can read a row
 * without a database. The vb locale is set to English before each test, because number and date
 * texts follow it and saveNewExactText switches to Turkish.
 */
#include "platform/automation/ClassRegistry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"
#include "platform/xml/Dom.h"
#include "propcache/PropertyCache.h"

#include <QtTest>

using ItemPtr = PropertyCache::ItemPtr;

// Lets vb::Variant serve as a QTest data column, as in itemLookup_data and remove_data.
Q_DECLARE_METATYPE(vb::Variant)

namespace {

vb::Variant text(const char* s)
{
    return vb::Variant(QString::fromUtf8(s));
}

// Item names in the cache's order, used to check both order and spelling.
QStringList namesOf(const PropertyCache& c)
{
    QStringList out;
    for (const ItemPtr& i : c.items())
        out << i->Name();
    return out;
}

// Every item's Index equals its position.
bool indexesInOrder(const PropertyCache& c)
{
    // Asks for each position by Long, so a wrong Index shows even when the names are in order; an
    // empty cache passes.
    for (int i = 1; i <= c.Count(); ++i)
        if (c.Item(vb::Variant(qint32(i)))->Index() != i)
            return false;
    return true;
}

QString fixture(const char* name)
{
    // VOR_TEST_DATA_DIR is pasted before the path, so it must be a string literal. A missing file
    // stops the whole run with qFatal.
    QFile f(QStringLiteral(VOR_TEST_DATA_DIR "/propcache/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return QString::fromUtf8(f.readAll());
}

// A stand-in for a recordset row: Fields answers For Each (or, when told, only Count
// and a 0-based Item, as ADO numbers fields), each field has Name and Value.
class FakeField : public vb::Object
{
public:
    // With failing set, every read of Value throws 3021, which cacheResultSetFailures uses to
    // break a row midway.
    FakeField(QString name, vb::Variant value, bool failing = false)
        : m_name(std::move(name)), m_value(std::move(value)), m_failing(failing)
    {}
    QString typeName() const override { return QStringLiteral("Field"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant>) override
    {
        if (vb::equalsText(name, QStringLiteral("Name")))
            return vb::Variant(m_name);
        // An empty name is the default member and reads like Value.
        if (vb::equalsText(name, QStringLiteral("Value")) || name.isEmpty()) {
            if (m_failing)
                throw vb::Error(3021, QStringLiteral("Field.Value"),
                                QStringLiteral("No current record"));
            return m_value;
        }
        // Every other member name raises ObjectDoesNotSupport.
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }

private:
    QString m_name;
    vb::Variant m_value;
    bool m_failing;
};

class FakeFields : public vb::Object
{
public:
    // The row's fields, in the order setRow gave them.
    std::vector<std::shared_ptr<FakeField>> fields;
    // When false, For Each fails with ObjectNotCollection, leaving only Count and Item to reach
    // the fields.
    bool enumerable = true;
    QString typeName() const override { return QStringLiteral("Fields"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        if (vb::equalsText(name, QStringLiteral("Count")))
            return vb::Variant(qint32(fields.size()));
        if (vb::equalsText(name, QStringLiteral("Item")) || name.isEmpty())
            return vb::Variant::fromObject(fields.at(std::size_t(vb::toLong(args[0]))));
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }
    QVector<vb::Variant> enumerate() override
    {
        if (!enumerable)
            throw vb::Error::runtime(vb::err::ObjectNotCollection);
        QVector<vb::Variant> out;
        for (const auto& f : fields)
            out.append(vb::Variant::fromObject(f));
        return out;
    }
};

class FakeRecordset : public vb::Object
{
public:
    std::shared_ptr<FakeFields> fields = std::make_shared<FakeFields>();
    // When false, Fields is an unknown member too and raises ObjectDoesNotSupport.
    bool hasFields = true;
    QString typeName() const override { return QStringLiteral("Recordset"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant>) override
    {
        if (hasFields && vb::equalsText(name, QStringLiteral("Fields")))
            return vb::Variant::fromObject(fields);
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }
    // Replaces all fields with non-failing ones, in the given order.
    void setRow(std::initializer_list<std::pair<const char*, vb::Variant>> row)
    {
        fields->fields.clear();
        for (const auto& [n, v] : row)
            fields->fields.push_back(std::make_shared<FakeField>(QString::fromUtf8(n), v));
    }
};

// An object with no members of its own, used as an object value and as the wrong kind of object
// for CopyFrom.
class Plain : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("Plain"); }
};

} // namespace

class TestPropertyCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, and cleanupTestCase calls it once more after the last.
    void init() { vb::setLocale(vb::Locale::english()); }
    void cleanupTestCase() { init(); }

    void addUpdatesInPlace();
    void dataType_data();
    void dataType();
    void orderAndFirstSpelling();
    void renamedItemKeepsKey();
    void itemLookup_data();
    void itemLookup();
    void detachedItems();
    void numericNameQuirk();
    void remove_data();
    void remove();
    void removedItemStaysWithHolder();
    void saveNewExactText();
    void saveNewNullRaises();
    void loadNew();
    void loadNewMerge();
    void loadNewNothing();
    void saveLoadRoundTripGivesText();
    void copyFrom();
    void copyFromItself();
    void copyFromNothing();
    void cacheResultSet();
    void cacheResultSetFailures();
    void lateBound();
    void creatableByClassName();
};

// Adding a name that already exists in another case returns the same item and keeps its first
// spelling and position. Value, type and caption are replaced by what this call gives.
void TestPropertyCache::addUpdatesInPlace()
{
    PropertyCache c;
    const ItemPtr first = c.Add(QStringLiteral("Total"), vb::Variant(qint32(1)));
    const ItemPtr second = c.Add(QStringLiteral("TOTAL"), vb::Variant(qint32(2)),
                                 QStringLiteral("N"), QStringLiteral("Sum"));
    QCOMPARE(first.get(), second.get());
    QCOMPARE(c.Count(), 1);
    QCOMPARE(second->Name(), QStringLiteral("Total"));
    QVERIFY(second->Value() == vb::Variant(qint32(2)));
    QCOMPARE(second->DataType(), QStringLiteral("N"));
    QCOMPARE(second->Caption(), QStringLiteral("Sum"));
    QCOMPARE(second->Index(), 1);
    // The caption is replaced by the empty default too.
    c.Add(QStringLiteral("total"), vb::Variant(qint32(3)));
    QCOMPARE(first->Caption(), QString());
    // With no type given it stores "T", as the empty row of dataType_data does.
    QCOMPARE(first->DataType(), QStringLiteral("T"));
}

void TestPropertyCache::dataType_data()
{
    // In these rows, leading spaces are skipped and a following n, d or b in any case is stored
    // upper-cased. Anything else, including a tab first, empty text or blanks only, stores "T".
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    QTest::newRow("number") << "number"
                            << "N";
    QTest::newRow("x") << "x"
                       << "T";
    QTest::newRow("empty") << ""
                           << "T";
    QTest::newRow("blank then d") << " d"
                                  << "D";
    QTest::newRow("b") << "b"
                       << "B";
    QTest::newRow("Text") << "Text"
                          << "T";
    QTest::newRow("blanks only") << "   "
                                 << "T";
    QTest::newRow("tab first") << "\tN"
                               << "T";
}

void TestPropertyCache::dataType()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    PropertyCache c;
    QCOMPARE(c.Add(QStringLiteral("a"), vb::Variant(), given)->DataType(), stored);
    // A PropertyItem made on its own starts with an empty DataType and Index 0, and setDataType
    // follows the same rule as Add.
    PropertyItem item;
    QCOMPARE(item.DataType(), QString());
    QCOMPARE(item.Index(), 0);
    item.setDataType(given);
    QCOMPARE(item.DataType(), stored);
}

void TestPropertyCache::orderAndFirstSpelling()
{
    PropertyCache c;
    c.Add(QStringLiteral("Beta"), vb::Variant(qint32(1)));
    c.Add(QStringLiteral("alpha"), vb::Variant(qint32(2)));
    // Names compare without case even for ı and ş, so "IŞIK" updates "Işık" and "ışık" finds it,
    // while the first spelling stays.
    c.Add(QString::fromUtf8("Işık"), vb::Variant(qint32(3)));
    c.Add(QStringLiteral("BETA"), vb::Variant(qint32(4)));
    c.Add(QString::fromUtf8("IŞIK"), vb::Variant(qint32(5)));
    QCOMPARE(namesOf(c), QStringList({"Beta", "alpha", QString::fromUtf8("Işık")}));
    QVERIFY(indexesInOrder(c));
    QVERIFY(c.Item(text("beta"))->Value() == vb::Variant(qint32(4)));
    QVERIFY(c.Item(text("ışık"))->Value() == vb::Variant(qint32(5)));
    QStringList enumerated;
    // enumerate yields the items in the same order as items().
    for (const vb::Variant& v : c.enumerate())
        enumerated << static_cast<PropertyItem*>(v.object().get())->Name();
    QCOMPARE(enumerated, namesOf(c));
}

void TestPropertyCache::renamedItemKeepsKey()
{
    PropertyCache c;
    c.Add(QStringLiteral("a"), vb::Variant(qint32(1)));
    c.Add(QStringLiteral("b"), vb::Variant(qint32(2)));
    // setName changes only the shown name. Lookups still use "a", the key it was added under, and
    // "z" is not found.
    c.Item(text("a"))->setName(QStringLiteral("z"));
    QVERIFY(c.ItemExists(text("A")));
    QVERIFY(!c.ItemExists(text("z")));
    // Integer 2 is a position, so this removes "b" and leaves "a" alone at position 1.
    c.Remove(vb::Variant::fromInteger(2));
    // Renumbering after a removal keeps the stored keys.
    QVERIFY(c.ItemExists(text("a")));
    QCOMPARE(c.Item(text("a"))->Name(), QStringLiteral("z"));
}

void TestPropertyCache::itemLookup_data()
{
    QTest::addColumn<vb::Variant>("index");
    QTest::addColumn<QString>("found"); // empty: a miss
    // "found" is the name expected at that position or key, with positions 1-based. Long, Integer
    // and numeric text all count as positions. A Double rounds half to even, so 2.5 and 1.5 both
    // reach position 2.
    QTest::newRow("Long position") << vb::Variant(qint32(2)) << "two";
    QTest::newRow("Integer position") << vb::Variant::fromInteger(3) << "three";
    QTest::newRow("text position") << text("2") << "two";
    QTest::newRow("text position with blanks") << text(" 1 ") << "one";
    QTest::newRow("half rounds to even down") << vb::Variant(2.5) << "two";
    QTest::newRow("half rounds to even up") << vb::Variant(1.5) << "two";
    QTest::newRow("position 0") << vb::Variant(qint32(0)) << "";
    QTest::newRow("beyond count") << vb::Variant(qint32(4)) << "";
    QTest::newRow("negative") << vb::Variant(qint32(-1)) << "";
    QTest::newRow("too large to convert") << vb::Variant(1e20) << "";
    QTest::newRow("name any case") << text("THREE") << "three";
    QTest::newRow("missing name") << text("four") << "";
    // Empty converts to 0 and True to -1, both outside 1..Count, so they miss like any bad
    // position.
    QTest::newRow("Empty is position 0") << vb::Variant() << "";
    QTest::newRow("Null") << vb::Variant::null() << "";
    QTest::newRow("True is -1") << vb::Variant(true) << "";
    QTest::newRow("Nothing") << vb::Variant::nothing() << "";
}

void TestPropertyCache::itemLookup()
{
    QFETCH(vb::Variant, index);
    QFETCH(QString, found);
    PropertyCache c;
    c.Add(QStringLiteral("one"), vb::Variant(qint32(1)));
    c.Add(QStringLiteral("two"), vb::Variant(qint32(2)));
    c.Add(QStringLiteral("three"), vb::Variant(qint32(3)));
    // Item never returns null: a miss gives an item with Index -1, and Count stays at 3.
    const ItemPtr item = c.Item(index);
    QVERIFY(item);
    QCOMPARE(c.ItemExists(index), !found.isEmpty());
    if (found.isEmpty())
        QCOMPARE(item->Index(), -1);
    else
        QCOMPARE(item->Name(), found);
    QCOMPARE(c.Count(), 3);
}

void TestPropertyCache::detachedItems()
{
    ItemPtr detached;
    {
        PropertyCache c;
        c.Add(QStringLiteral("one"), vb::Variant(qint32(1)));
        // Each miss makes a new item that the cache does not keep, so two lookups of the same
        // missing name give two objects.
        detached = c.Item(text("missing"));
        const ItemPtr again = c.Item(text("missing"));
        QVERIFY(detached.get() != again.get());
        QCOMPARE(c.Count(), 1);
        QVERIFY(!c.ItemExists(text("missing")));
    }
    // Owned by the caller alone: usable after the cache is gone, freed with the pointer.
    QCOMPARE(detached->Index(), -1);
    QVERIFY(detached->Value().isEmpty());
    QCOMPARE(detached->Name(), QString());
    QCOMPARE(detached->Caption(), QString());
    QCOMPARE(detached->DataType(), QString());
    detached->setValue(vb::Variant(qint32(5)));
    // Only detached holds the item, so the item is freed with that pointer.
    QCOMPARE(detached.use_count(), 1);
}

void TestPropertyCache::numericNameQuirk()
{
    PropertyCache c;
    c.Add(QStringLiteral("first"), vb::Variant(qint32(0)));
    c.Add(QStringLiteral("2003"), vb::Variant(QStringLiteral("by name")));
    // Text that reads as a number is a position.
    QCOMPARE(c.Item(text("2003"))->Index(), -1);
    QVERIFY(!c.ItemExists(text("2003")));
    // Adds n3..n2003 at positions 3..2003, so position 2003 now exists and holds n2003.
    for (int i = 3; i <= 2003; ++i)
        c.Add(QStringLiteral("n%1").arg(i), vb::Variant(qint32(i)));
    QCOMPARE(c.Item(text("2003"))->Name(), QStringLiteral("n2003"));
    // Remove takes text as a key.
    c.Remove(text("2003"));
    QCOMPARE(c.Count(), 2002);
    QCOMPARE(c.Item(vb::Variant(qint32(2)))->Name(), QStringLiteral("n3"));
    QVERIFY(indexesInOrder(c));
}

void TestPropertyCache::remove_data()
{
    QTest::addColumn<vb::Variant>("index");
    QTest::addColumn<QStringList>("left");
    // The cache holds a, 2, 3, c. Here only Long and Integer are positions; text, Double and Byte
    // are taken as names, so 2.0 removes "2" and Byte 3 removes "3". A missing name, a position
    // past the end or Null removes nothing and raises no error.
    QTest::newRow("Long position") << vb::Variant(qint32(2)) << QStringList{"a", "3", "c"};
    QTest::newRow("Integer position") << vb::Variant::fromInteger(1) << QStringList{"2", "3", "c"};
    QTest::newRow("text of digits is a key") << text("3") << QStringList{"a", "2", "c"};
    QTest::newRow("Double is a key") << vb::Variant(2.0) << QStringList{"a", "3", "c"};
    QTest::newRow("Byte is a key") << vb::Variant::fromByte(3) << QStringList{"a", "2", "c"};
    QTest::newRow("name any case") << text("C") << QStringList{"a", "2", "3"};
    QTest::newRow("missing name") << text("zz") << QStringList{"a", "2", "3", "c"};
    QTest::newRow("position beyond count")
        << vb::Variant(qint32(9)) << QStringList{"a", "2", "3", "c"};
    QTest::newRow("Null") << vb::Variant::null() << QStringList{"a", "2", "3", "c"};
}

void TestPropertyCache::remove()
{
    QFETCH(vb::Variant, index);
    QFETCH(QStringList, left);
    PropertyCache c;
    for (const char* n : {"a", "2", "3", "c"})
        c.Add(QString::fromLatin1(n), vb::Variant());
    c.Remove(index);
    QCOMPARE(namesOf(c), left);
    QVERIFY(indexesInOrder(c));
}

void TestPropertyCache::removedItemStaysWithHolder()
{
    PropertyCache c;
    // The holder's pointer keeps the item alive after Remove and Clear.
    const ItemPtr held = c.Add(QStringLiteral("a"), vb::Variant(qint32(7)));
    c.Remove(text("a"));
    c.Clear();
    QVERIFY(held->Value() == vb::Variant(qint32(7)));
    QCOMPARE(c.Count(), 0);
}

void TestPropertyCache::saveNewExactText()
{
    PropertyCache c;
    // An empty cache saves as the empty string.
    QCOMPARE(c.SaveNew(), QString());
    c.Add(QStringLiteral("Name"), text("a&b<c>~amp;"), QStringLiteral("T"),
          QStringLiteral("not saved"));
    c.Add(QStringLiteral("Flag"), vb::Variant(true), QStringLiteral("B"));
    c.Add(QStringLiteral("Num"), vb::Variant(1.5), QStringLiteral("N"));
    // Items appear in insertion order, and each line ends in CR LF. &, < and > are escaped,
    // "~amp;" is written as "&amp;", True becomes 1, and the caption is not written.
    const QString expected = QStringLiteral(
        "<ITEM>\r\n<NAME>Name</NAME>\r\n<VALUE>a&amp;b&lt;c&gt;&amp;</VALUE>\r\n"
        "<DATATYPE>T</DATATYPE>\r\n</ITEM>\r\n"
        "<ITEM>\r\n<NAME>Flag</NAME>\r\n<VALUE>1</VALUE>\r\n<DATATYPE>B</DATATYPE>\r\n</ITEM>\r\n"
        "<ITEM>\r\n<NAME>Num</NAME>\r\n<VALUE>1.5</VALUE>\r\n<DATATYPE>N</DATATYPE>\r\n</"
        "ITEM>\r\n");
    QCOMPARE(c.SaveNew(), expected);
    // Numbers follow the locale.
    vb::setLocale(vb::Locale::turkish());
    // The same 1.5 is written as 1,5 under the Turkish locale; init restores English for the next
    // test.
    QVERIFY(c.SaveNew().contains(QLatin1String("<VALUE>1,5</VALUE>")));
}

void TestPropertyCache::saveNewNullRaises()
{
    PropertyCache c;
    // A Null value makes SaveNew throw vb::Error 94.
    c.Add(QStringLiteral("n"), vb::Variant::null());
    try {
        c.SaveNew();
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 94);
    }
}

void TestPropertyCache::loadNew()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(fixture("extended.xml")));
    const xml::Node ext =
        doc.documentElement().selectSingleNode(QStringLiteral("ExtentedProperties"));
    PropertyCache c;
    c.Add(QStringLiteral("old"), vb::Variant(qint32(1)));
    // LoadNew clears first by default, so "old" is gone.
    c.LoadNew(ext);
    QCOMPARE(namesOf(c), QStringList({"Caption", "Flag", "Empty", "NoType"}));
    QVERIFY(indexesInOrder(c));
    const ItemPtr caption = c.Item(text("CAPTION"));
    // The later "caption" overwrote the first in place; its type "x" became "T".
    QVERIFY(caption->Value() == text("second spelling"));
    QCOMPARE(caption->DataType(), QStringLiteral("T"));
    QCOMPARE(caption->Caption(), QString());
    // Values are text whatever their type.
    QVERIFY(c.Item(text("Flag"))->Value() == text("1"));
    QCOMPARE(c.Item(text("Flag"))->DataType(), QStringLiteral("B"));
    QVERIFY(c.Item(text("Empty"))->Value() == text(""));
    QCOMPARE(c.Item(text("Empty"))->DataType(), QStringLiteral("N"));
    QVERIFY(c.Item(text("NoType"))->Value() == text("12,5"));
    QCOMPARE(c.Item(text("NoType"))->DataType(), QStringLiteral("T"));
    // Nested elements do not become items.
    QVERIFY(!c.ItemExists(text("Nested")));
}

void TestPropertyCache::loadNewMerge()
{
    xml::Document doc;
    QVERIFY(doc.loadXML(QStringLiteral("<P><ITEM><NAME>B</NAME><VALUE>new b</VALUE></ITEM>"
                                       "<ITEM><NAME>c</NAME><VALUE>new c</VALUE></ITEM></P>")));
    PropertyCache c;
    c.Add(QStringLiteral("a"), vb::Variant(qint32(1)));
    const ItemPtr b = c.Add(QStringLiteral("b"), vb::Variant(qint32(2)), QStringLiteral("N"));
    // With false, the existing items stay. B matches b in place and takes the new value as text
    // with type T, since no DATATYPE is given, and c is appended.
    c.LoadNew(doc.documentElement(), false);
    QCOMPARE(namesOf(c), QStringList({"a", "b", "c"}));
    QVERIFY(c.Item(text("b")).get() == b.get());
    QVERIFY(b->Value() == text("new b"));
    QCOMPARE(b->DataType(), QStringLiteral("T"));
    QVERIFY(c.Item(text("a"))->Value() == vb::Variant(qint32(1)));
    QVERIFY(indexesInOrder(c));
}

void TestPropertyCache::loadNewNothing()
{
    PropertyCache c;
    c.Add(QStringLiteral("a"), vb::Variant(qint32(1)));
    // A null node loads nothing. With false the items stay; by default they are still cleared.
    c.LoadNew(xml::Node(), false);
    QCOMPARE(c.Count(), 1);
    c.LoadNew(xml::Node());
    QCOMPARE(c.Count(), 0);
}

void TestPropertyCache::saveLoadRoundTripGivesText()
{
    PropertyCache c;
    c.Add(QStringLiteral("Flag"), vb::Variant(true), QStringLiteral("B"));
    c.Add(QStringLiteral("Markup"), text("<&>~amp;"), QStringLiteral("T"));
    c.Add(QStringLiteral("Lines"), text("a\r\nb"), QStringLiteral("T"));
    c.Add(QStringLiteral("When"), vb::Variant(vb::dateFromParts(2003, 2, 1, 13, 5, 9)),
          QStringLiteral("D"));
    c.Add(QStringLiteral("Empty"), text(""), QStringLiteral("N"));
    xml::Document doc;
    // SaveNew writes only ITEM elements, so a root element is wrapped round them before parsing.
    QVERIFY(doc.loadXML(QLatin1String("<ExtentedProperties>\r\n") + c.SaveNew() +
                        QLatin1String("</ExtentedProperties>\r\n")));
    PropertyCache back;
    back.LoadNew(doc.documentElement());
    QCOMPARE(namesOf(back), namesOf(c));
    // Every value comes back as text: True as "1", the markup unescaped with "~amp;" turned into
    // "&", and 1 February 2003 as 01/02/2003 13:05:09.
    QVERIFY(back.Item(text("Flag"))->Value() == text("1"));
    QVERIFY(back.Item(text("Markup"))->Value() == text("<&>&"));
    // Line feeds are not turned back into CR LF.
    QVERIFY(back.Item(text("Lines"))->Value() == text("a\nb"));
    QVERIFY(back.Item(text("When"))->Value() == text("01/02/2003 13:05:09"));
    QVERIFY(back.Item(text("Empty"))->Value() == text(""));
    QCOMPARE(back.Item(text("When"))->DataType(), QStringLiteral("D"));
}

void TestPropertyCache::copyFrom()
{
    // shared sits in src's Obj value and must be the very same object in dst after the copy.
    auto shared = std::make_shared<Plain>();
    PropertyCache src;
    src.Add(QStringLiteral("Obj"), vb::Variant::fromObject(shared), QStringLiteral("T"),
            QStringLiteral("Cap"));
    src.Add(QStringLiteral("n"), vb::Variant(qint32(2)), QStringLiteral("N"));

    PropertyCache dst;
    const ItemPtr keep = dst.Add(QStringLiteral("N"), vb::Variant(qint32(9)), QStringLiteral("B"),
                                 QStringLiteral("Old"));
    dst.Add(QStringLiteral("z"), vb::Variant(qint32(0)));
    // With false, dst's items stay and matches are updated in place. N takes n's value 2, type N
    // and empty caption, and Obj is appended.
    dst.CopyFrom(&src, false);
    QCOMPARE(namesOf(dst), QStringList({"N", "z", "Obj"}));
    QVERIFY(dst.Item(text("n")).get() == keep.get());
    QVERIFY(keep->Value() == vb::Variant(qint32(2)));
    QCOMPARE(keep->DataType(), QStringLiteral("N"));
    QCOMPARE(keep->Caption(), QString());
    // Object values are shared, not duplicated; items are not.
    QCOMPARE(dst.Item(text("obj"))->Value().object().get(), shared.get());
    QVERIFY(dst.Item(text("obj")).get() != src.Item(text("obj")).get());
    QCOMPARE(dst.Item(text("obj"))->Caption(), QStringLiteral("Cap"));

    // By default dst is cleared first and gets src's items in src's order and spelling.
    dst.CopyFrom(&src);
    QCOMPARE(namesOf(dst), QStringList({"Obj", "n"}));
    QVERIFY(indexesInOrder(dst));
}

void TestPropertyCache::copyFromItself()
{
    PropertyCache c;
    const ItemPtr a = c.Add(QStringLiteral("a"), vb::Variant(qint32(1)), QStringLiteral("N"),
                            QStringLiteral("A"));
    c.Add(QStringLiteral("b"), text("x"));
    const QString before = c.SaveNew();
    // Copying a cache onto itself, with or without clearing, leaves the same items, item objects
    // and saved text.
    c.CopyFrom(&c);
    QCOMPARE(c.Count(), 2);
    QCOMPARE(c.SaveNew(), before);
    QVERIFY(c.Item(vb::Variant(qint32(1))).get() == a.get());
    QCOMPARE(a->Caption(), QStringLiteral("A"));
    c.CopyFrom(&c, false);
    QCOMPARE(c.SaveNew(), before);
}

void TestPropertyCache::copyFromNothing()
{
    PropertyCache c;
    c.Add(QStringLiteral("a"), vb::Variant(qint32(1)));
    // A null source with false changes nothing; by default it still clears.
    c.CopyFrom(nullptr, false);
    QCOMPARE(c.Count(), 1);
    c.CopyFrom(nullptr);
    QCOMPARE(c.Count(), 0);
}

void TestPropertyCache::cacheResultSet()
{
    FakeRecordset rs;
    rs.setRow(
        {{"ID", vb::Variant(qint32(1))}, {"Name", text("Ayşe")}, {"Price", vb::Variant(2.5)}});
    PropertyCache c;
    c.Add(QStringLiteral("Keep"), vb::Variant(qint32(0)), QStringLiteral("N"));
    // Existing items stay, and each field becomes an item in field order, typed T with no caption
    // whatever the value's type.
    c.CacheResultSet(rs);
    QCOMPARE(namesOf(c), QStringList({"Keep", "ID", "Name", "Price"}));
    QVERIFY(c.Item(text("id"))->Value() == vb::Variant(qint32(1)));
    QCOMPARE(c.Item(text("price"))->DataType(), QStringLiteral("T"));
    QCOMPARE(c.Item(text("price"))->Caption(), QString());
    const ItemPtr name = c.Item(text("NAME"));

    // The next row overwrites the values in place; new fields are appended.
    rs.setRow(
        {{"name", text("Mehmet")}, {"ID", vb::Variant(qint32(2))}, {"Extra", vb::Variant::null()}});
    // Forces CacheResultSet to walk the fields by Count and Item instead of For Each.
    rs.fields->enumerable = false; // Count and 0-based Item only
    c.CacheResultSet(rs);
    // Fields match items by name in any case. Name and ID are updated in place, Price keeps its
    // old value since this row lacks it, and Extra is appended holding Null.
    QCOMPARE(namesOf(c), QStringList({"Keep", "ID", "Name", "Price", "Extra"}));
    QVERIFY(c.Item(text("NAME")).get() == name.get());
    QVERIFY(name->Value() == text("Mehmet"));
    QVERIFY(c.Item(text("Price"))->Value() == vb::Variant(2.5));
    QVERIFY(c.Item(text("Extra"))->Value().isNull());
}

void TestPropertyCache::cacheResultSetFailures()
{
    FakeRecordset noFields;
    noFields.hasFields = false;
    PropertyCache c;
    try {
        // Reading Fields itself fails on this recordset.
        c.CacheResultSet(noFields);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 438);
    }
    FakeRecordset rs;
    rs.setRow({{"a", vb::Variant(qint32(1))}, {"b", vb::Variant(qint32(2))}});
    // A third field whose Value throws 3021, added after the first two.
    rs.fields->fields.push_back(
        std::make_shared<FakeField>(QStringLiteral("c"), vb::Variant(), true));
    try {
        // The field's 3021 reaches the caller unchanged.
        c.CacheResultSet(rs);
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 3021);
    }
    // What was added before the failure stays.
    QCOMPARE(namesOf(c), QStringList({"a", "b"}));
}

void TestPropertyCache::lateBound()
{
    auto cache = std::make_shared<PropertyCache>();
    // Wraps invoke with a Latin-1 member name; the calls below vary its case to show lookups
    // ignore case.
    auto call = [](vb::Object& o, const char* name, vb::CallType type,
                   std::vector<vb::Variant> args = {}) {
        return o.invoke(QString::fromLatin1(name), type, std::span<vb::Variant>(args));
    };
    // The error value this test names missing, passed where an optional argument is left out.
    const vb::ErrorValue missing{qint32(0x80020004u)};
    const vb::Variant item =
        call(*cache, "add", vb::CallType::Method,
             {text("Total"), vb::Variant(qint32(5)), vb::Variant(missing), text("Cap")});
    // The Variant returned by the late-bound Add owns its object.
    QVERIFY(item.object().isOwning());
    auto* p = static_cast<PropertyItem*>(item.object().get());
    // The missing type gives the default T.
    QCOMPARE(p->DataType(), QStringLiteral("T"));
    QCOMPARE(p->Caption(), QStringLiteral("Cap"));
    QVERIFY(call(*cache, "COUNT", vb::CallType::PropertyGet) == vb::Variant(qint32(1)));
    // The default member of the cache is Item, of the item its Value.
    const vb::Variant viaDefault = call(*cache, "", vb::CallType::PropertyGet, {text("total")});
    QCOMPARE(viaDefault.object().get(), p);
    // An empty name on the item reads Value, and toLong converts the item Variant itself through
    // that default to 5.
    QVERIFY(call(*p, "", vb::CallType::PropertyGet) == vb::Variant(qint32(5)));
    QVERIFY(vb::toLong(item) == 5);
    call(*p, "Value", vb::CallType::PropertyLet, {vb::Variant(qint32(6))});
    call(*p, "name", vb::CallType::PropertyLet, {text("Renamed")});
    // "date" is stored as D, as in dataType_data.
    call(*p, "DataType", vb::CallType::PropertyLet, {text("date")});
    QVERIFY(call(*p, "Value", vb::CallType::PropertyGet) == vb::Variant(qint32(6)));
    QVERIFY(call(*p, "NAME", vb::CallType::PropertyGet) == text("Renamed"));
    QVERIFY(call(*p, "datatype", vb::CallType::PropertyGet) == text("D"));
    QVERIFY(call(*p, "Index", vb::CallType::PropertyGet) == vb::Variant(qint32(1)));
    QVERIFY(call(*cache, "ItemExists", vb::CallType::Method, {text("TOTAL")}) == vb::Variant(true));
    QVERIFY(call(*cache, "SaveNew", vb::CallType::Method).isString());

    auto other = std::make_shared<PropertyCache>();
    // Missing in the clearing flag acts as its default, so other ends with only cache's one item.
    call(*other, "CopyFrom", vb::CallType::Method,
         {vb::Variant::fromObject(cache), vb::Variant(missing)});
    QCOMPARE(other->Count(), 1);
    call(*other, "CopyFrom", vb::CallType::Method, {vb::Variant::nothing()});
    QCOMPARE(other->Count(), 0);
    call(*cache, "Remove", vb::CallType::Method, {vb::Variant(qint32(1))});
    QCOMPARE(cache->Count(), 0);

    FakeRecordset rs;
    rs.setRow({{"f", vb::Variant(qint32(1))}});
    // A borrowed Variant passes the stack object without handing over ownership.
    call(*cache, "CacheResultSet", vb::CallType::Method, {vb::Variant::fromBorrowed(&rs)});
    QCOMPARE(cache->Count(), 1);
    // Nothing with False leaves the one cached field in place.
    call(*cache, "LoadNew", vb::CallType::Method, {vb::Variant::nothing(), vb::Variant(false)});
    QCOMPARE(cache->Count(), 1);
    call(*cache, "Clear", vb::CallType::Method);
    QCOMPARE(cache->Count(), 0);

    // QFAIL runs only if the call did not throw; otherwise the error number is compared.
    auto expectError = [&](vb::Object& o, const char* name, vb::CallType type,
                           std::vector<vb::Variant> args, int number) {
        try {
            call(o, name, type, std::move(args));
            QFAIL(name);
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), number);
        }
    };
    expectError(*p, "Index", vb::CallType::PropertyLet, {vb::Variant(qint32(3))}, 438);
    expectError(*cache, "NoSuchMember", vb::CallType::Method, {}, 438);
    expectError(*cache, "Add", vb::CallType::Method, {text("only name")}, 450);
    // A Plain is not a PropertyCache, so CopyFrom raises 13.
    expectError(*cache, "CopyFrom", vb::CallType::Method,
                {vb::Variant::fromObject(std::make_shared<Plain>())}, 13);
    QCOMPARE(cache->typeName(), QStringLiteral("PropertyCache"));
    QCOMPARE(p->typeName(), QStringLiteral("PropertyItem"));
}

// Scripts create both classes by their class names, in any case.
void TestPropertyCache::creatableByClassName()
{
    // Class names match in any case.
    const vb::Variant cache = automation::createObject(QStringLiteral("vorlanelib.propertycache"));
    QVERIFY(dynamic_cast<PropertyCache*>(cache.object().get()));
    const vb::Variant item = automation::createObject(QStringLiteral("Vorlanelib.PropertyItem"));
    auto* p = dynamic_cast<PropertyItem*>(item.object().get());
    QVERIFY(p);
    // A created item has Index 0 like any item made on its own, unlike the -1 of a missed lookup.
    QCOMPARE(p->Index(), 0);
}

QTEST_GUILESS_MAIN(TestPropertyCache)
#include "tst_propertycache.moc"
