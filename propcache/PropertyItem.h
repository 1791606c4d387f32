#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/automation/MemoryBudget.h"
#include "platform/vb/Variant.h"

#include <QString>

// One named value of a PropertyCache: a name, a value, a caption and a one-letter
// data type ("T", "N", "D" or "B"). Held by std::shared_ptr: the cache and any
// caller may hold the same item.
class PropertyItem : public automation::Dispatch<PropertyItem>, public automation::BudgetedObject
{
public:
    static const automation::MemberTable& members();

    PropertyItem() = default;
    ~PropertyItem() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }

    QString Name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // The default member. Object references are stored as they are (shared).
    const vb::Variant& Value() const { return m_value; }
    void setValue(const vb::Variant& value) { m_value = value; }

    // Stores "T", "N", "D" or "B" from the first character of the trimmed text in
    // upper case; "T" for anything else, the empty text included.
    QString DataType() const { return m_dataType; }
    void setDataType(const QString& type);

    // 1-based position in the cache; -1 for a detached item that Item() made for a
    // miss; 0 for an item created outside any cache.
    int Index() const { return m_index; }
    // Set by the cache only.
    void setIndex(int index) { m_index = index; }

    // An item a script created, or that a cache a script created made, charges what it
    // holds to the script engine's bound; raises 7 when that does not fit. An item
    // keeps the first budget it is given.
    void setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget) override;
    const std::shared_ptr<automation::MemoryBudget>& memoryBudget() const
    {
        return m_charge.budget();
    }

private:
    QString m_caption;
    QString m_name;
    vb::Variant m_value;
    QString m_dataType;
    int m_index = 0;
    automation::MemoryCharge m_charge;
};
