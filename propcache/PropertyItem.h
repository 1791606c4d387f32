#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/vb/Variant.h"

#include <QString>

// One named value of a PropertyCache: a name, a value, a caption and a one-letter
// data type ("T", "N", "D" or "B"). Held by std::shared_ptr: the cache and any
// caller may hold the same item.
class PropertyItem : public automation::Dispatch<PropertyItem>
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

private:
    QString m_caption;
    QString m_name;
    vb::Variant m_value;
    QString m_dataType;
    int m_index = 0;
};
