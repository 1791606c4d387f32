#pragma once

#include "platform/automation/MemoryBudget.h"
#include "platform/vb/Collection.h"
#include "platform/vb/HashTable.h"
#include "platform/vb/Variant.h"

#include <memory>
#include <vector>

namespace ado {
class Field;
class Recordset;
} // namespace ado
namespace automation {
class MemberTable;
}
class VorDataSet;
class VorGroup;
class Vorbook;

// One named query of a group: its recordset, its record position and a stack of
// one-row copies of its current record (the record cache).
class VorData : public vb::Object
{
public:
    ~VorData() override;
    QString typeName() const override { return QStringLiteral("VorData"); }

    QString sName;
    QString sQuery;
    VorDataSet* ParentList = nullptr;

    // Null while closed.
    std::shared_ptr<ado::Recordset> rsData() const { return m_rs; }
    // False while a cached copy is in use; raise 91 without a recordset. (EOF is a C
    // macro, hence the underscore.)
    bool BOF() const;
    bool EOF_() const;
    qint32 Position() const { return m_position; }
    // The column's value in the current record, or in the copy in use. A numeric
    // index is a 0-based field index. A copy taken while there was no current record
    // reads as empty text.
    vb::Variant Fields(const vb::Variant& vpIndex) const;

    void Destroy();
    void OpenRS(bool fpForSchemaAccess);
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    // Looks one record ahead on the live recordset, also while a copy is in use.
    bool IsLastData();
    void CloseRS();

    bool UseCache() const { return m_inUse >= 0; }
    void setUseCache(bool use);
    void PushRecord();
    void PopRecord();
    // Back to how a run finds it: closed, no cached copies, none in use.
    void resetRunState();
    // Copies on the cache stack.
    int cacheDepth() const { return int(m_cache.size()); }
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    struct CachedRecord
    {
        std::shared_ptr<ado::Recordset> rs; // one row, or no row when hasRecord is false
        bool hasRecord = false;
    };
    ado::Recordset& live(const char* member) const;
    // The column an index names in a recordset (see m_columns).
    ado::Field& column(ado::Recordset& rs, const vb::Variant& index) const;

    std::shared_ptr<ado::Recordset> m_rs;
    qint32 m_position = 0;
    std::vector<CachedRecord> m_cache;
    int m_inUse = -1; // index into m_cache
    // Column positions by the name they were asked by, with the name of the column found
    // there: a name is folded and looked up once, not on every record, and looked up
    // again when the column at that position is another (a recordset opened anew).
    mutable vb::HashMap<QString, std::pair<int, QString>> m_columns;
};

using VorDataPtr = std::shared_ptr<VorData>;

// A group's named queries, opened together and stepped in lockstep by one common
// record position.
// Once a script reached the set, the queries it adds, and the rows their recordsets
// read, are charged to that script engine's bound.
class VorDataSet : public vb::Object, public automation::BudgetedList
{
public:
    ~VorDataSet() override;
    QString typeName() const override { return QStringLiteral("VorDataSet"); }
    QVector<vb::Variant> enumerate() override;

    VorGroup* ParentGroup = nullptr;
    Vorbook* ParentReport() const;

    int Count() const { return m_items.count(); }
    qint32 Position() const { return m_position; }

    bool BOF() const;
    bool EOF_() const;
    // vpIndex: a column name or 0-based index, or "column!query"; vpDataIndex: a
    // 1-based query position or a query name (callers pass 1).
    vb::Variant Fields(const vb::Variant& vpIndex,
                       const vb::Variant& vpDataIndex = vb::Variant::fromLong(1)) const;

    void Clear();
    void Destroy();
    bool IsDataAvailable() const;
    bool IsFirstData();
    bool IsLastData();
    void OpenSet(bool fpForSchemaAccess);
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void CloseSet();

    // Validates the name; raises 80040000 "VorDataSet.AddItem" for an invalid one and
    // the collection's duplicate-key error for a name already present.
    void AddData(const QString& spName, const QString& spQuery);
    // By 1-based position (a number) or by name.
    VorDataPtr GetData(const vb::Variant& vpIndex) const;
    void RemoveData(const vb::Variant& vpIndex);

    // The record cache of every query, kept in step.
    bool UseCache() const;
    void setUseCache(bool use);
    void PushRecords();
    void PopRecords();
    // Back to how a run finds it: every query closed with its record cache emptied, at
    // no position. A run that failed may have left them open, cached or in use.
    void resetRunState();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    void requireQuery(const char* member) const;
    static qint64 entryBytes(const QString& name, const QString& query);
    vb::Variant fieldsOf(const vb::Variant& column, const vb::Variant& query) const;

    vb::Collection<VorDataPtr> m_items;
    qint32 m_position = 0;
    // What a column name asked of the first query resolves to ("column!query" split,
    // numbers as indexes): worked out once per name while the set is open.
    mutable vb::HashMap<QString, std::pair<vb::Variant, vb::Variant>> m_references;
};
