/*
 * Builds the script member tables for section menus and for the linked lists and stacks of items.
 * The helpers in the anonymous namespace adapt fields, owning pointers and yes/no values to the
 * function signatures the tables take. Each members() builds its table once in a static and
 * returns it after that. invoke and enumerate pass the script's call to that table. Section menus
 * reach scripts as borrowed raw pointers, while list items reach them as owning references, so a
 * popped item stays alive as long as the script holds it.
 */
#include "report/ScriptBinding.h"
#include "report/VorList.h"
#include "report/VorSectionMenus.h"

using automation::optional;
using scriptbinding::typed;

// ---------------------------------------------------------------------------------------
// Section menus

namespace {

// Makes the ValueFromField property store only 0 or 1, so a script that assigns True (-1) stores
// 1. The get entry then reads that 1 directly from the field.
void menuValueFromField(VorSectionMenu& m, qint32 v)
{
    m.ValueFromField = scriptbinding::yesNo(v);
}

VorSectionMenu* menusAdd(VorSectionMenus& l, const QString& spMenuType, const QString& spName,
                         const QString& spMenuCaption, const QString& spValue,
                         qint32 fpValueFromField)
{
    // The flag is reduced with yesNo before Add sees it, so Add(..., True) stores 1, the same as
    // assigning the property would.
    return l.Add(spMenuType, spName, spMenuCaption, spValue, scriptbinding::yesNo(fpValueFromField))
        .get();
}
// The Variant index is passed through unchanged, and the script receives only the raw pointer, not
// the owning one.
VorSectionMenu* menusItem(VorSectionMenus& l, const vb::Variant& vpIndex)
{
    return l.Item(vpIndex).get();
}
qint32 menusCount(VorSectionMenus& l)
{
    return l.Count();
}
// For Each works on a snapshot taken here. It calls Item for positions 1 through Count, so with
// three menus it reads Item(1), Item(2) and Item(3). Each menu is wrapped as borrowed, so the loop
// owns none of them, and menus added after the snapshot is taken are not visited.
QVector<vb::Variant> menusEnumerate(VorSectionMenus& l)
{
    QVector<vb::Variant> out;
    for (int i = 1; i <= l.Count(); ++i)
        out.append(vb::Variant::fromBorrowed(l.Item(vb::Variant(qint32(i))).get()));
    return out;
}

} // namespace

// ValueFromField reads through the generic getter, but it is written through menuValueFromField so
// that the yesNo rule applies. The other four members are plain string fields that can be read and
// written.
const automation::MemberTable& VorSectionMenu::members()
{
    using M = automation::Members<VorSectionMenu>;
    static const automation::MemberTable table(
        QStringLiteral("VorSectionMenu"), {
                                              VOR_VAR_GET(VorSectionMenu, MenuType, "String"),
                                              VOR_VAR_LET(VorSectionMenu, MenuType),
                                              VOR_VAR_GET(VorSectionMenu, Name, "String"),
                                              VOR_VAR_LET(VorSectionMenu, Name),
                                              VOR_VAR_GET(VorSectionMenu, MenuCaption, "String"),
                                              VOR_VAR_LET(VorSectionMenu, MenuCaption),
                                              VOR_VAR_GET(VorSectionMenu, Value, "String"),
                                              VOR_VAR_LET(VorSectionMenu, Value),
                                              VOR_VAR_GET(VorSectionMenu, ValueFromField, "Long"),
                                              M::let<&menuValueFromField>("ValueFromField"),
                                          });
    return table;
}

vb::Variant VorSectionMenu::invoke(const QString& name, vb::CallType type,
                                   std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

const automation::MemberTable& VorSectionMenus::members()
{
    using M = automation::Members<VorSectionMenus>;
    // The enumerator passed as the last argument is what gives scripts For Each over the menus.
    // ItemExists, MoveUp and MoveDown find a menu by its type together with its name, not by an
    // index.
    static const automation::MemberTable table(
        QStringLiteral("VorSectionMenus"),
        {
            automation::adds(
                typed(M::method<&menusAdd>("Add", {"spMenuType", "spName", "spMenuCaption",
                                                   "spValue", "fpValueFromField"}),
                      "VorSectionMenu")),
            typed(M::get<&menusCount>("Count"), "Long"),
            typed(M::method<&menusItem>("Item", {"vpIndex"}), "VorSectionMenu"),
            typed(M::method<&VorSectionMenus::Clear>("Clear"), ""),
            typed(M::method<&VorSectionMenus::Remove>("Remove", {"vpIndex"}), ""),
            typed(M::method<&VorSectionMenus::ItemExists>("ItemExists", {"spMenuType", "spName"}),
                  "Boolean"),
            typed(M::method<&VorSectionMenus::MoveUp>("MoveUp", {"spMenuType", "spName"}),
                  "Boolean"),
            typed(M::method<&VorSectionMenus::MoveDown>("MoveDown", {"spMenuType", "spName"}),
                  "Boolean"),
        },
        QString(), M::enumerator<&menusEnumerate>());
    return table;
}

vb::Variant VorSectionMenus::invoke(const QString& name, vb::CallType type,
                                    std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// Goes through the table's enumerator, which means menusEnumerate builds the snapshot.
QVector<vb::Variant> VorSectionMenus::enumerate()
{
    return members().enumerate(this);
}

// ---------------------------------------------------------------------------------------
// Lists and stacks. Items are shared: a popped item belongs to whoever holds it, so
// items are handed out as owning references; a sub-list belongs to its item.

namespace {

// The sub-list belongs to the item, so this pointer stays valid only while the item is alive.
VorList* itemValues(VorListItem& i)
{
    return &i.Values();
}
vb::Variant itemValue(VorListItem& i)
{
    return i.Value;
}
// This one setter serves both the let and the set entry, so Value can hold a plain value or an
// object reference.
void itemSetValue(VorListItem& i, const vb::Variant& v)
{
    i.Value = v;
}

qint32 listCount(VorList& l)
{
    return l.Count();
}
// Only new items are pushed from scripts: an item taken from a list still carries the
// links of that list.
VorListItemPtr listPushItem(VorList& l, const QString& spName, const vb::Variant& opItem,
                            const vb::Variant& vpValue)
{
    // An item counts as absent when opItem is left out or passed as Nothing. PushItem("a") and
    // PushItem("a", Nothing, 3) go ahead, but PushItem("a", someItem) raises error 5.
    const bool noItem =
        automation::isMissing(opItem) || (opItem.isObject() && opItem.object().isNothing());
    if (!noItem)
        throw vb::Error::runtime(vb::err::InvalidProcedureCall);
    // A value that is left out is passed as nullptr rather than as an empty Variant, so PushItem
    // can tell an omitted value apart from one the script gave.
    return l.PushItem(spName, nullptr, automation::isMissing(vpValue) ? nullptr : &vpValue);
}

} // namespace

const automation::MemberTable& VorListItem::members()
{
    using M = automation::Members<VorListItem>;
    static const automation::MemberTable table(
        QStringLiteral("VorListItem"),
        {
            typed(M::get<&VorListItem::Name>("Name"), "String"),
            typed(M::get<&itemValue>("Value"), "Variant"),
            M::let<&itemSetValue>("Value"),
            M::set<&itemSetValue>("Value"),
            typed(M::get<&VorListItem::NextItem>("NextItem"), "VorListItem"),
            typed(M::get<&VorListItem::PrevItem>("PrevItem"), "VorListItem"),
            typed(M::get<&itemValues>("Values"), "VorList"),
        });
    return table;
}

vb::Variant VorListItem::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

const automation::MemberTable& VorList::members()
{
    using M = automation::Members<VorList>;
    // iMaxItems, fSorted and fUnique are stored just as the script assigns them, because no yesNo
    // step applies to them. AddItem's fpUniqueName defaults to false. PushItem is given its editor
    // types explicitly because its signature takes opItem and vpValue as Variants, and the editor
    // should list opItem as a VorListItem.
    static const automation::MemberTable table(
        QStringLiteral("VorList"),
        {
            VOR_VAR_GET(VorList, iMaxItems, "Long"),
            VOR_VAR_LET(VorList, iMaxItems),
            VOR_VAR_GET(VorList, fSorted, "Boolean"),
            VOR_VAR_LET(VorList, fSorted),
            VOR_VAR_GET(VorList, fUnique, "Boolean"),
            VOR_VAR_LET(VorList, fUnique),
            typed(M::get<&listCount>("Count"), "Long"),
            typed(M::get<&VorList::FirstItem>("FirstItem"), "VorListItem"),
            typed(M::get<&VorList::LastItem>("LastItem"), "VorListItem"),
            automation::adds(typed(M::method<&VorList::AddItem>(
                                       "AddItem", {"spName", optional("fpUniqueName", false)}),
                                   "VorListItem")),
            typed(M::method<&VorList::RenameItem>("RenameItem", {"spName", "spNewName"}),
                  "VorListItem"),
            typed(M::method<&VorList::RemoveItem>("RemoveItem", {"spName"}), ""),
            typed(M::method<&VorList::FindItem>("FindItem", {"spName"}), "VorListItem"),
            typed(M::method<&VorList::CountItems>("CountItems", {"spName"}), "Long"),
            automation::adds(
                typed(M::method<&listPushItem>("PushItem",
                                               {"spName", optional("opItem"), optional("vpValue")}),
                      "VorListItem", {"String", "VorListItem", "Variant"})),
            typed(M::method<&VorList::PopItem>("PopItem"), "VorListItem"),
            typed(M::method<&VorList::Clear>("Clear"), ""),
        });
    return table;
}

// Dispatches through the list's table in the same way as the other invoke methods.
vb::Variant VorList::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}
