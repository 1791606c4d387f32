/*
 * Keeps an ordered collection of PropertyItems that scripts reach by 1-based position or by
 * case-folded name, and writes it to and reads it from ITEM elements. Three stores move together:
 * m_items holds the items in order, m_itemKeys holds the key each was stored under at the same
 * position, and m_keys maps a key to its 0-based position. renumber rebuilds m_keys and the items'
 * indexes after any removal. Once a memory budget is set, the cache and each entry are charged to
 * it, and removals give the bytes back. The member table and the registration at load time expose
 * the cache and its items to scripts.
 */
#include "propcache/PropertyCache.h"

#include "common/XmlText.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Enumerate.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/Logging.h"

#include <utility>

namespace {

QString keyOf(const QString& name)
{
    // Upper-casing and then folding makes "Name", "NAME" and "name" one key.
    return vb::foldCase(vb::ucase(name));
}

// The cache itself, as its budget counts it.
constexpr qint64 CacheBytes = qint64(sizeof(PropertyCache)) + 16 + automation::AllocationOverhead;

} // namespace

qint64 PropertyCache::entryBytes(const QString& key)
{
    // The charge depends on the key's capacity, so Remove and setMemoryBudget price an entry with
    // the very key stored in m_itemKeys and give back what Add charged.
    constexpr qint64 slots = 2 * (qint64(sizeof(ItemPtr)) + qint64(sizeof(QString)) + 48);
    return slots + automation::textBytes(key.capacity());
}

void PropertyCache::setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget)
{
    // Only the first non-null budget takes effect; later calls, and a null budget, change nothing.
    if (m_charge.budget() || !budget)
        return;
    // Everything already held is charged in one sum on a local charge. That charge becomes the
    // cache's only after the items also have the budget, so a failing add leaves the cache without
    // one.
    automation::MemoryCharge charge(budget);
    qint64 bytes = CacheBytes;
    for (const QString& key : std::as_const(m_itemKeys))
        bytes += entryBytes(key);
    charge.add(bytes);
    for (const ItemPtr& item : m_items)
        item->setMemoryBudget(budget);
    m_charge = std::move(charge);
}

PropertyCache::ItemPtr PropertyCache::newItem() const
{
    auto item = std::make_shared<PropertyItem>();
    // Each item is charged to the same budget as the cache, or to none while the cache has none.
    item->setMemoryBudget(m_charge.budget());
    return item;
}

PropertyCache::ItemPtr PropertyCache::Add(const QString& spName, const vb::Variant& spValue,
                                          const QString& spType, const QString& spCaption)
{
    const QString key = keyOf(spName);
    ItemPtr item;
    const auto it = m_keys.constFind(key);
    // An existing key updates the stored item in place, and its name stays as first added.
    // Example: Add "Foo" then Add "FOO" leaves one item named Foo with the new caption, type and
    // value.
    if (it != m_keys.cend()) {
        item = m_items[std::size_t(*it)];
    } else {
        // Charged before it is stored: an item that does not fit is not added.
        item = newItem();
        m_charge.add(entryBytes(key));
        item->setName(spName);
    }
    item->setCaption(spCaption);
    item->setDataType(spType);
    item->setValue(spValue);
    // A new item is stored only after its fields are set, and its index is 1-based, so the first
    // item gets 1.
    if (it == m_keys.cend()) {
        m_items.push_back(item);
        m_itemKeys.append(key);
        m_keys.insert(key, int(m_items.size()) - 1);
        item->setIndex(int(m_items.size()));
    }
    return item;
}

PropertyCache::ItemPtr PropertyCache::lookup(const vb::Variant& vpIndex) const
{
    try {
        // Numbers are 1-based positions; 0 or a position past Count finds nothing and is not tried
        // as a key.
        if (vb::isNumeric(vpIndex)) {
            const qint32 pos = vb::toLong(vpIndex);
            if (pos >= 1 && pos <= Count())
                return m_items[std::size_t(pos - 1)];
            return nullptr;
        }
        const auto it = m_keys.constFind(keyOf(vb::toString(vpIndex)));
        if (it != m_keys.cend())
            return m_items[std::size_t(*it)];
    } catch (const vb::Error& e) {
        // An index that is neither a position nor a key finds nothing, as an unknown key.
        qCDebug(lcPropcache) << "no item for that index:" << e.what();
    }
    return nullptr;
}

PropertyCache::ItemPtr PropertyCache::Item(const vb::Variant& vpIndex) const
{
    if (ItemPtr found = lookup(vpIndex))
        return found;
    // The result is never null. An unknown index gives a new item with index -1 that is not
    // stored, so setting its value adds nothing to the cache.
    ItemPtr detached = newItem();
    detached->setIndex(-1);
    return detached;
}

bool PropertyCache::ItemExists(const vb::Variant& vpIndex) const
{
    return lookup(vpIndex) != nullptr;
}

void PropertyCache::Clear()
{
    // Gives back every entry's charge but keeps CacheBytes, which stays charged while the budget
    // is held.
    if (m_charge.budget())
        m_charge.remove(m_charge.bytes() - CacheBytes);
    m_items.clear();
    m_itemKeys.clear();
    m_keys.clear();
}

void PropertyCache::Remove(const vb::Variant& vpIndex)
{
    try {
        const vb::VarType t = vpIndex.type();
        // Only Integer and Long are positions here. Any other type, including Double, is turned
        // into text and looked up as a key, unlike lookup's numeric test.
        if (t == vb::VarType::Integer || t == vb::VarType::Long) {
            const qint32 pos = vb::toLong(vpIndex);
            if (pos >= 1 && pos <= Count()) {
                m_charge.remove(entryBytes(m_itemKeys.at(pos - 1)));
                m_items.erase(m_items.begin() + (pos - 1));
                m_itemKeys.removeAt(pos - 1);
            }
        } else {
            const auto it = m_keys.constFind(keyOf(vb::toString(vpIndex)));
            if (it != m_keys.cend()) {
                const int pos = *it;
                m_charge.remove(entryBytes(m_itemKeys.at(pos)));
                m_items.erase(m_items.begin() + pos);
                m_itemKeys.removeAt(pos);
            }
        }
    } catch (const vb::Error& e) {
        // Removing what cannot be named removes nothing, as for an unknown key.
        qCDebug(lcPropcache) << "nothing removed for that index:" << e.what();
    }
    // Runs even when nothing was removed.
    renumber();
}

void PropertyCache::renumber()
{
    // Positions after a removed item shift down, so the hash is rebuilt from scratch. Example:
    // removing the 2nd of 3 items gives the old 3rd item index 2 and hash position 1.
    m_keys.clear();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_items[i]->setIndex(int(i) + 1);
        // A renamed item keeps the key it was stored under.
        m_keys.insert(m_itemKeys.at(qsizetype(i)), int(i));
    }
}

QString PropertyCache::SaveNew() const
{
    // The text is charged to the cache's budget as it grows.
    automation::BudgetedText out(m_charge.budget());
    saveTo(out);
    return out.take();
}

void PropertyCache::saveTo(automation::BudgetedText& out) const
{
    const vb::Variant none{QString()};
    // Writes one ITEM element per item, in order, holding NAME, VALUE and DATATYPE. The caption is
    // not written, so it does not survive a save and load.
    for (const ItemPtr& item : m_items) {
        XmlAppendElement(out, QStringLiteral("ITEM"), none, false);
        XmlAppendElement(out, QStringLiteral("NAME"), vb::Variant(item->Name()), true);
        XmlAppendElement(out, QStringLiteral("VALUE"), item->Value(), true);
        XmlAppendElement(out, QStringLiteral("DATATYPE"), vb::Variant(item->DataType()), true);
        XmlAppendElement(out, QStringLiteral("/ITEM"), none, false);
    }
}

void PropertyCache::LoadNew(const xml::Node& dNode, bool fpClearItems)
{
    if (fpClearItems)
        Clear();
    // A null node adds nothing, so the call at most clears.
    if (dNode.isNull())
        return;
    const vb::Variant empty{QString()};
    for (const xml::Node& itemNode : dNode.selectNodes(QStringLiteral("ITEM"))) {
        const vb::Variant name = XmlNodeText(itemNode, QStringLiteral("NAME"), empty);
        const vb::Variant value = XmlNodeText(itemNode, QStringLiteral("VALUE"), empty);
        // A missing DATATYPE reads as "T", and a missing NAME or VALUE as empty text. Each item
        // goes through Add, so repeated names in the XML update one item and the last value wins;
        // no caption is read.
        const vb::Variant type =
            XmlNodeText(itemNode, QStringLiteral("DATATYPE"), vb::Variant(QStringLiteral("T")));
        Add(vb::toText(name), value, vb::toText(type));
    }
}

void PropertyCache::CopyFrom(const PropertyCache* src, bool fpClearItems)
{
    if (src == this)
        return; // its own items, added again, would change nothing
    // Taken before clearing, so the source's items stay alive through the copy.
    const std::vector<ItemPtr> source = src ? src->m_items : std::vector<ItemPtr>();
    if (fpClearItems)
        Clear();
    // Copies name, value, type and caption into this cache's own items, so no item object is
    // shared, and a name already present updates the existing item. A null source copies nothing,
    // so the call then only clears when asked.
    for (const ItemPtr& item : source)
        Add(item->Name(), item->Value(), item->DataType(), item->Caption());
}

void PropertyCache::CacheResultSet(vb::Object& rs)
{
    const vb::Variant fields = rs.invoke(QStringLiteral("Fields"), vb::CallType::PropertyGet, {});
    vb::Object& fieldsObject = fields.object().require();
    auto addField = [this](const vb::Variant& field) {
        vb::Object& f = field.object().require();
        const vb::Variant name = f.invoke(QStringLiteral("Name"), vb::CallType::PropertyGet, {});
        const vb::Variant value = f.invoke(QStringLiteral("Value"), vb::CallType::PropertyGet, {});
        // Each field becomes an item named by its Name, holding its Value, with Add's default type
        // and caption.
        Add(vb::toString(name), value);
    };
    QVector<vb::Variant> list;
    bool enumerable = true;
    try {
        list = fieldsObject.enumerate();
    } catch (const vb::Error& e) {
        // Only the not-a-collection error switches to the Count/Item path; any other error from
        // enumerating is passed on.
        if (e.number() != vb::err::ObjectNotCollection)
            throw;
        enumerable = false;
    }
    if (enumerable) {
        for (const vb::Variant& field : list)
            addField(field);
        return;
    }
    // A Fields object without For Each: Count and the 0-based Item, as ADO numbers them.
    const qint32 count =
        vb::toLong(fieldsObject.invoke(QStringLiteral("Count"), vb::CallType::PropertyGet, {}));
    for (qint32 i = 0; i < count; ++i) {
        vb::Variant index = vb::Variant(i);
        addField(fieldsObject.invoke(QStringLiteral("Item"), vb::CallType::PropertyGet,
                                     std::span<vb::Variant>(&index, 1)));
    }
}

namespace {

// Members that take their arguments as scripts pass them (the index by reference).

PropertyCache::ItemPtr cacheItem(PropertyCache& c, vb::Variant& vpIndex)
{
    return c.Item(vpIndex);
}

vb::Variant cacheRemove(PropertyCache& c, vb::Variant& vpIndex)
{
    c.Remove(vpIndex);
    return {};
}

bool cacheItemExists(PropertyCache& c, vb::Variant& vpIndex)
{
    return c.ItemExists(vpIndex);
}

void cacheLoadNew(PropertyCache& c, const vb::Variant& dNode, bool fpClearItems)
{
    // Only Nothing can be given from outside: DOM nodes are not script objects.
    if (!dNode.isObject() || !dNode.object().isNothing())
        throw vb::Error::runtime(vb::err::TypeMismatch);
    // Nothing reaches LoadNew as a null node, so from a script this call can only clear the cache.
    c.LoadNew(xml::Node(), fpClearItems);
}

void cacheCopyFrom(PropertyCache& c, const vb::Variant& pSrcProp, bool fpClearItems)
{
    if (!pSrcProp.isObject())
        throw vb::Error::runtime(vb::err::TypeMismatch);
    const vb::ObjectRef& ref = pSrcProp.object();
    const PropertyCache* src = nullptr;
    // Nothing becomes a null source; any object that is not a PropertyCache is a type mismatch.
    if (!ref.isNothing()) {
        src = dynamic_cast<const PropertyCache*>(ref.get());
        if (!src)
            throw vb::Error::runtime(vb::err::TypeMismatch);
    }
    c.CopyFrom(src, fpClearItems);
}

void cacheResultSet(PropertyCache& c, const vb::ObjectRef& rs)
{
    c.CacheResultSet(rs.require());
}

QVector<vb::Variant> cacheItems(PropertyCache& c)
{
    return automation::objectValues(c.items());
}

} // namespace

const automation::MemberTable& PropertyCache::members()
{
    using M = automation::Members<PropertyCache>;
    using automation::optional;
    using automation::Param;
    // Built on the first call and kept from then on; the enumerator hands scripts the items as
    // values.
    static const automation::MemberTable table(
        QStringLiteral("PropertyCache"),
        {
            automation::adds(M::method<&PropertyCache::Add>(
                "Add",
                {"spName", "spValue", optional("spType", vb::Variant(QString())),
                 optional("spCaption", vb::Variant(QString()))},
                "PropertyItem")),
            M::get<&PropertyCache::Count>("Count"),
            M::method<&cacheItem>("Item", {"vpIndex"}, "PropertyItem"),
            M::method<&PropertyCache::Clear>("Clear"),
            M::method<&cacheRemove>("Remove", {"vpIndex"}),
            M::method<&cacheItemExists>("ItemExists", {"vpIndex"}),
            automation::builds(M::method<&PropertyCache::SaveNew>("SaveNew")),
            M::method<&cacheLoadNew>("LoadNew",
                                     {Param("dNode").as("Object"), optional("fpClearItems", true)}),
            M::method<&cacheCopyFrom>("CopyFrom", {Param("pSrcProp").as("PropertyCache"),
                                                   optional("fpClearItems", true)}),
            M::method<&cacheResultSet>("CacheResultSet", {"rs"}),
        },
        QStringLiteral("Item"), M::enumerator<&cacheItems>(), {.countArguments = true});
    return table;
}

void RegisterVorlanelibClasses()
{
    auto& registry = automation::ClassRegistry::instance();
    // Each class name gets a factory that makes a new, empty object, and a new cache has no budget
    // until setMemoryBudget.
    registry.registerClass(QStringLiteral("Vorlanelib.PropertyCache"),
                           [] { return std::make_shared<PropertyCache>(); });
    registry.registerClass(QStringLiteral("Vorlanelib.PropertyItem"),
                           [] { return std::make_shared<PropertyItem>(); });
}

namespace {
// Scripts and add-ins create the library's two classes by their class names as soon as
// the library is loaded.
[[maybe_unused]] const bool registeredAtStart = (RegisterVorlanelibClasses(), true);
} // namespace
