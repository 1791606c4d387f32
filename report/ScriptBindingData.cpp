/*
 * Builds the tables that map the names scripts use on VorData and VorDataSet to getters, setters
 * and methods, along with the type names the script editor shows. Each class's members() builds
 * its table once, in a function-local static on the first call, and returns that same table on
 * every later call. Each invoke hands a script call on this object to the table, by name and call
 * type. The helpers in the anonymous namespace turn fields and owning pointers into plain
 * functions, so they fit the signatures the table takes.
 */
#include "platform/ado/Recordset.h"
#include "report/ScriptBinding.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/Vorbook.h"

using scriptbinding::typed;

// A group's data sets and their queries as scripts reach them through rsGroup,
// GroupDataSet and rsSection. The members the print engine alone uses (the record
// cache) stay out of reach.

// ---------------------------------------------------------------------------------------
// VorData

namespace {

// The query keeps its recordset; scripts borrow it.
ado::Recordset* dataRs(VorData& d)
{
    return d.rsData().get();
}
// ParentList is a plain field, so this function gives M::get something to call.
VorDataSet* dataParentList(VorData& d)
{
    return d.ParentList;
}

} // namespace

const automation::MemberTable& VorData::members()
{
    using M = automation::Members<VorData>;
    // Only sName and sQuery have both read and write entries. Every other entry is read-only or a
    // method, and an empty return type marks a method that gives back nothing.
    static const automation::MemberTable table(
        QStringLiteral("VorData"),
        {
            VOR_VAR_GET(VorData, sName, "String"),
            VOR_VAR_LET(VorData, sName),
            VOR_VAR_GET(VorData, sQuery, "String"),
            VOR_VAR_LET(VorData, sQuery),
            typed(M::get<&dataParentList>("ParentList"), "VorDataSet"),
            typed(M::get<&dataRs>("rsData"), "Recordset"),
            typed(M::get<&VorData::BOF>("BOF"), "Boolean"),
            typed(M::get<&VorData::EOF_>("EOF"), "Boolean"),
            typed(M::get<&VorData::Position>("Position"), "Long"),
            typed(M::get<&VorData::Fields>("Fields", {"vpIndex"}), "Variant"),
            typed(M::method<&VorData::Destroy>("Destroy"), ""),
            typed(M::method<&VorData::OpenRS>("OpenRS", {"fpForSchemaAccess"}), ""),
            typed(M::method<&VorData::MoveFirst>("MoveFirst"), ""),
            typed(M::method<&VorData::MoveNext>("MoveNext"), ""),
            typed(M::method<&VorData::MovePrevious>("MovePrevious"), ""),
            typed(M::method<&VorData::IsLastData>("IsLastData"), "Boolean"),
            typed(M::method<&VorData::CloseRS>("CloseRS"), ""),
        });
    return table;
}

// Hands the call to the shared table with this object as the target, so adding a member to the
// table is enough to make it callable.
vb::Variant VorData::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// VorDataSet

namespace {

// ParentGroup is a field, so it gets a wrapper just as ParentList does.
VorGroup* setParentGroup(VorDataSet& s)
{
    return s.ParentGroup;
}
qint32 setCount(VorDataSet& s)
{
    return s.Count();
}
// The table fills in vpDataIndex when the script leaves it out, so a script call Fields("Name")
// arrives here as vpIndex "Name" and vpDataIndex 1.
vb::Variant setFields(VorDataSet& s, const vb::Variant& vpIndex, const vb::Variant& vpDataIndex)
{
    return s.Fields(vpIndex, vpDataIndex);
}
// The set keeps its queries; scripts borrow them.
VorData* setGetData(VorDataSet& s, const vb::Variant& vpIndex)
{
    // GetData returns an owning pointer, and only its raw pointer reaches the script.
    return s.GetData(vpIndex).get();
}

} // namespace

const automation::MemberTable& VorDataSet::members()
{
    using M = automation::Members<VorDataSet>;
    // The optional vpDataIndex defaults to the Long 1, which matches the Fields example above.
    // GetData and RemoveData both take the same Variant index and pass it through unchanged.
    static const automation::MemberTable table(
        QStringLiteral("VorDataSet"),
        {
            typed(M::get<&setParentGroup>("ParentGroup"), "VorGroup"),
            typed(M::get<&VorDataSet::ParentReport>("ParentReport"), "Vorbook"),
            typed(M::get<&setCount>("Count"), "Long"),
            typed(M::get<&VorDataSet::Position>("Position"), "Long"),
            typed(M::get<&VorDataSet::BOF>("BOF"), "Boolean"),
            typed(M::get<&VorDataSet::EOF_>("EOF"), "Boolean"),
            typed(M::get<&setFields>(
                      "Fields",
                      {"vpIndex", automation::optional("vpDataIndex", vb::Variant::fromLong(1))}),
                  "Variant"),
            typed(M::method<&VorDataSet::Clear>("Clear"), ""),
            typed(M::method<&VorDataSet::Destroy>("Destroy"), ""),
            typed(M::method<&VorDataSet::IsDataAvailable>("IsDataAvailable"), "Boolean"),
            typed(M::method<&VorDataSet::IsFirstData>("IsFirstData"), "Boolean"),
            typed(M::method<&VorDataSet::IsLastData>("IsLastData"), "Boolean"),
            typed(M::method<&VorDataSet::OpenSet>("OpenSet", {"fpForSchemaAccess"}), ""),
            typed(M::method<&VorDataSet::MoveFirst>("MoveFirst"), ""),
            typed(M::method<&VorDataSet::MoveNext>("MoveNext"), ""),
            typed(M::method<&VorDataSet::MovePrevious>("MovePrevious"), ""),
            typed(M::method<&VorDataSet::CloseSet>("CloseSet"), ""),
            automation::adds(
                typed(M::method<&VorDataSet::AddData>("AddData", {"spName", "spQuery"}), "")),
            typed(M::method<&setGetData>("GetData", {"vpIndex"}), "VorData"),
            typed(M::method<&VorDataSet::RemoveData>("RemoveData", {"vpIndex"}), ""),
        });
    return table;
}

// Same dispatch as VorData::invoke: the name and call type choose the entry, and this object is
// the target.
vb::Variant VorDataSet::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}
