#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"
#include "platform/vb/HashTable.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"
#include "propcache/PropertyItem.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// An ordered collection of named values, looked up by 1-based position or by name
// without regard to case. Items are shared: a caller may keep an item after the
// cache dropped it. For Each visits the items in order.
class PropertyCache : public automation::Dispatch<PropertyCache>, public automation::BudgetedObject
{
public:
    using ItemPtr = std::shared_ptr<PropertyItem>;

    static const automation::MemberTable& members();

    // Adds an item, or updates the one already stored under the name (ignoring case):
    // that item keeps its first spelling and its place; its caption and data type are
    // replaced. Returns the item. Raises only "Out of memory" (7), past the bound of
    // the engine whose script created the cache (see setMemoryBudget).
    ItemPtr Add(const QString& spName, const vb::Variant& spValue, const QString& spType = {},
                const QString& spCaption = {});

    int Count() const { return int(m_items.size()); }

    // A number (or text that reads as one) is a 1-based position, anything else a
    // name. A miss gives a new detached item with Index -1 that is not added. Raises
    // only "Out of memory" (7), as Add does.
    ItemPtr Item(const vb::Variant& vpIndex) const;
    bool ItemExists(const vb::Variant& vpIndex) const;

    void Clear();

    // A 16- or 32-bit integer removes by position; any other value by name (so the
    // text "2" removes the item named "2"). A miss removes nothing. Never raises.
    void Remove(const vb::Variant& vpIndex);

    // The ITEM fragment: NAME, VALUE and DATATYPE of every item, CR LF line ends.
    // Raises when a value has no text form (Null), and "Out of memory" (7) where the
    // text a script asked for would pass its engine's bound.
    QString SaveNew() const;
    // The same fragment added to `out`, charged to out's budget as it grows.
    void saveTo(automation::BudgetedText& out) const;
    // Reads the ITEM children of dNode (a null node stands for Nothing). Values come
    // back as text.
    void LoadNew(const xml::Node& dNode, bool fpClearItems = true);
    // Adds every item of src (values shared, not duplicated). Copying a cache into
    // itself leaves it as it is.
    void CopyFrom(const PropertyCache* src, bool fpClearItems = true);
    // Adds the name and value of every field of rs.Fields, reached by member name.
    void CacheResultSet(vb::Object& rs);

    // The items in order.
    const std::vector<ItemPtr>& items() const { return m_items; }

    // A cache a script created charges what it holds to the script engine's bound from
    // then on, its items and the items it makes for a miss included: adding an item
    // that does not fit raises "Out of memory" (7) and adds nothing. A cache keeps the
    // first budget it is given.
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget) override;

private:
    ItemPtr lookup(const vb::Variant& vpIndex) const;
    void renumber();
    // What an item's place in the cache holds beside the item: its slots in the lists
    // and the index (with room to grow) and its key's text.
    static qint64 entryBytes(const QString& key);
    ItemPtr newItem() const;

    std::vector<ItemPtr> m_items;
    QStringList m_itemKeys;           // the key each item was stored under, by position
    vb::HashMap<QString, int> m_keys; // key -> 0-based position
    automation::MemoryCharge m_charge;
};

// Registers "Vorlanelib.PropertyCache" and "Vorlanelib.PropertyItem" with the class
// registry (loading the library does it too; calling it again does no harm).
void RegisterVorlanelibClasses();
