#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"
#include "propcache/PropertyItem.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// An ordered collection of named values, looked up by 1-based position or by name
// without regard to case. Items are shared: a caller may keep an item after the
// cache dropped it. For Each visits the items in order.
class PropertyCache : public automation::Dispatch<PropertyCache>
{
public:
    using ItemPtr = std::shared_ptr<PropertyItem>;

    static const automation::MemberTable& members();

    // Adds an item, or updates the one already stored under the name (ignoring case):
    // that item keeps its first spelling and its place; its caption and data type are
    // replaced. Returns the item. Never raises.
    ItemPtr Add(const QString& spName, const vb::Variant& spValue, const QString& spType = {},
                const QString& spCaption = {});

    int Count() const { return int(m_items.size()); }

    // A number (or text that reads as one) is a 1-based position, anything else a
    // name. A miss gives a new detached item with Index -1 that is not added. Never
    // raises.
    ItemPtr Item(const vb::Variant& vpIndex) const;
    bool ItemExists(const vb::Variant& vpIndex) const;

    void Clear();

    // A 16- or 32-bit integer removes by position; any other value by name (so the
    // text "2" removes the item named "2"). A miss removes nothing. Never raises.
    void Remove(const vb::Variant& vpIndex);

    // The ITEM fragment: NAME, VALUE and DATATYPE of every item, CR LF line ends.
    // Raises when a value has no text form (Null).
    QString SaveNew() const;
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

private:
    ItemPtr lookup(const vb::Variant& vpIndex) const;
    void renumber();

    std::vector<ItemPtr> m_items;
    QStringList m_itemKeys;     // the key each item was stored under, by position
    QHash<QString, int> m_keys; // key -> 0-based position
};

// Registers "Vorlanelib.PropertyCache" and "Vorlanelib.PropertyItem" with the class
// registry (loading the library does it too; calling it again does no harm).
void RegisterVorlanelibClasses();
