/*
 * Implements a cache item's release of its value, its one-time charge against a memory budget, the
 * normalising of its data type and the member table through which scripts reach it. Scripts read
 * and write Caption, Name, Value and DataType through that table and may only read Index, which
 * the cache sets; Value is the default member, so a bare item reference in a script means its
 * value.
 */
#include "propcache/PropertyItem.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"

// m_value is moved out before the call, so the member is already empty when its own destructor
// runs afterwards and has nothing left to release.
PropertyItem::~PropertyItem()
{
    // Scripts can chain caches through item values a million deep: released one
    // after the other, not one inside the other.
    std::vector<vb::Variant> value(1);
    value[0] = std::move(m_value);
    vb::releaseValues(value);
}

void PropertyItem::setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget)
{
    // A null budget returns before anything is charged, so the item stays uncharged and a later
    // call with a real budget can still take it.
    if (m_charge.budget() || !budget)
        return;
    // The charge is built on a local and moved into m_charge only after add returns, so if add
    // raises the item is left with no budget at all.
    automation::MemoryCharge charge(std::move(budget));
    // The item and its shared pointer's count in one block, and its data type's text.
    charge.add(qint64(sizeof(PropertyItem)) + 16 + automation::AllocationOverhead +
               automation::textBytes(1));
    m_charge = std::move(charge);
}

void PropertyItem::setDataType(const QString& type)
{
    // " date " trims to "date", upper-cases to "DATE" and keeps "D"; "x" becomes "X" and falls
    // back to "T"; an empty or all-blank text leaves an empty first character and also gives "T".
    const QString t = vb::ucase(vb::trimBlanks(type)).left(1);
    if (t == QLatin1String("T") || t == QLatin1String("N") || t == QLatin1String("D") ||
        t == QLatin1String("B"))
        m_dataType = t;
    else
        m_dataType = QStringLiteral("T");
}

const automation::MemberTable& PropertyItem::members()
{
    using M = automation::Members<PropertyItem>;
    // Value has both a let and a set entry, so a script may assign a plain value or an object
    // reference; Index is listed with a getter only.
    static const automation::MemberTable table(QStringLiteral("PropertyItem"),
                                               {
                                                   M::get<&PropertyItem::Caption>("Caption"),
                                                   M::let<&PropertyItem::setCaption>("Caption"),
                                                   M::get<&PropertyItem::Name>("Name"),
                                                   M::let<&PropertyItem::setName>("Name"),
                                                   M::get<&PropertyItem::Value>("Value"),
                                                   M::let<&PropertyItem::setValue>("Value"),
                                                   M::set<&PropertyItem::setValue>("Value"),
                                                   M::get<&PropertyItem::DataType>("DataType"),
                                                   M::let<&PropertyItem::setDataType>("DataType"),
                                                   // Set by the cache only.
                                                   M::get<&PropertyItem::Index>("Index"),
                                               },
                                               QStringLiteral("Value"), nullptr,
                                               {.countArguments = true});
    return table;
}
