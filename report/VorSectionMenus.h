#pragma once

#include "platform/automation/MemoryBudget.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"

#include <memory>

namespace automation {
class MemberTable;
}

// One popup-menu entry of a section.
class VorSectionMenu : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("VorSectionMenu"); }

    QString MenuType;
    QString Name;
    QString MenuCaption;
    QString Value;
    qint32 ValueFromField = 0;
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
};

using VorSectionMenuPtr = std::shared_ptr<VorSectionMenu>;

// A section's menu entries, keyed by MenuType "-" Name (case ignored), in order. Once
// a script reached the list, what it adds is charged to that script engine's bound.
class VorSectionMenus : public vb::Object, public automation::BudgetedList
{
public:
    QString typeName() const override { return QStringLiteral("VorSectionMenus"); }

    VorSectionMenuPtr Add(const QString& spMenuType, const QString& spName,
                          const QString& spMenuCaption, const QString& spValue,
                          qint32 fpValueFromField);
    int Count() const { return m_items.count(); }
    VorSectionMenuPtr Item(const vb::Variant& vpIndex) const;
    void Clear()
    {
        m_items = {};
        unchargeAll();
    }
    void Remove(const vb::Variant& vpIndex);
    bool ItemExists(const QString& spMenuType, const QString& spName) const;
    bool MoveUp(const QString& spMenuType, const QString& spName);
    bool MoveDown(const QString& spMenuType, const QString& spName);
    // The MENUS element (empty without menus), charged as ReportParameters::SaveNew.
    QString SaveNew() const;
    void saveTo(automation::BudgetedText& out) const;
    void LoadNew(const xml::Node& dNode);
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    QVector<vb::Variant> enumerate() override;

private:
    int exactPosition(const QString& type, const QString& name) const;
    static qint64 entryBytes(const QString& key);
    void move(int from, int to);
    vb::Collection<VorSectionMenuPtr> m_items;
};
