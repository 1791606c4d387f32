#pragma once

#include "platform/automation/MemoryBudget.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <functional>
#include <memory>

namespace automation {
class MemberTable;
}

class VorList;

// One node of a VorList: a name, a payload and an optional sorted, unique sub-list.
class VorListItem : public vb::Object
{
public:
    VorListItem() = default;
    ~VorListItem() override;
    QString typeName() const override { return QStringLiteral("VorListItem"); }

    const QString& Name() const { return m_name; }
    vb::Variant Value;

    std::shared_ptr<VorListItem> NextItem() const { return m_next; }
    std::shared_ptr<VorListItem> PrevItem() const { return m_prev.lock(); }
    // The sub-list, made on first use (sorted and unique).
    VorList& Values();
    bool hasValues() const { return bool(m_values); }
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    friend class VorList;
    void SetName(const QString& name) { m_name = name; }
    void ResetItem();

    QString m_name;
    std::shared_ptr<VorListItem> m_next;
    std::weak_ptr<VorListItem> m_prev;
    std::unique_ptr<VorList> m_values;
    qint64 m_charged = 0; // what its list charged for it
};

using VorListItemPtr = std::shared_ptr<VorListItem>;

// A doubly linked list of named items; also a stack with an optional size limit that
// drops the oldest items, raising StackChanged after each push and each real pop. Once
// a script reached the list, the items it adds are charged to that script engine's
// bound.
class VorList : public vb::Object, public automation::BudgetedList
{
public:
    VorList() = default;
    ~VorList() override;
    VorList(const VorList&) = delete;
    VorList& operator=(const VorList&) = delete;
    QString typeName() const override { return QStringLiteral("VorList"); }

    int iMaxItems = 0;
    bool fSorted = false;
    bool fUnique = false;
    // StackChanged(fpPushed).
    std::function<void(bool)> StackChanged;

    int Count() const { return m_count; }
    VorListItemPtr FirstItem() const { return m_first; }
    VorListItemPtr LastItem() const { return m_last; }

    VorListItemPtr AddItem(const QString& spName, bool fpUniqueName = false);
    VorListItemPtr RenameItem(const QString& spName, const QString& spNewName);
    void RemoveItem(const QString& spName);
    VorListItemPtr FindItem(const QString& spName);
    int CountItems(const QString& spName);
    VorListItemPtr PushItem(const QString& spName, VorListItemPtr opItem = nullptr,
                            const vb::Variant* vpValue = nullptr);
    VorListItemPtr PopItem();
    void Clear();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    void TrimToMaxItems();
    VorListItemPtr InsertSorted(const QString& name);
    void append(const VorListItemPtr& item);
    VorListItemPtr findNoTrim(const QString& name) const;
    // A new item of that name, charged before it is made.
    VorListItemPtr newItem(const QString& name);
    // An item leaves the list: what was charged for it goes back.
    void released(VorListItem& item) noexcept;

    VorListItemPtr m_first;
    VorListItemPtr m_last;
    int m_count = 0;
};
