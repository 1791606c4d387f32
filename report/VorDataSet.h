#pragma once

#include "platform/vb/Collection.h"
#include "platform/vb/Variant.h"

#include <memory>

class VorDataSet;
class VorGroup;
class Vorbook;

// One named query of a group. Opening and stepping its records come with the
// record loop; here it is the name and the SQL text the report file holds.
class VorData : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("VorData"); }

    QString sName;
    QString sQuery;
    VorDataSet* ParentList = nullptr;

    void Destroy() { ParentList = nullptr; }
};

using VorDataPtr = std::shared_ptr<VorData>;

// A group's named queries, in the order they were added.
class VorDataSet : public vb::Object
{
public:
    ~VorDataSet() override;
    QString typeName() const override { return QStringLiteral("VorDataSet"); }

    VorGroup* ParentGroup = nullptr;
    Vorbook* ParentReport() const;

    int Count() const { return m_items.count(); }
    qint32 Position() const { return m_position; }

    void Clear();
    void Destroy();
    // Validates the name; raises 80040000 "VorDataSet.AddItem" for an invalid one and
    // the collection's duplicate-key error for a name already present.
    void AddData(const QString& spName, const QString& spQuery);
    // By 1-based position (a number) or by name.
    VorDataPtr GetData(const vb::Variant& vpIndex) const;
    void RemoveData(const vb::Variant& vpIndex);

private:
    vb::Collection<VorDataPtr> m_items;
    qint32 m_position = 0;
};
