#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/vb/Collection.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <type_traits>

class PropertyCache;

// The script object model: the members scripts reach on "VorT", "VorG", "VorS" and the
// objects behind them, as member tables, and the same members as the script editor
// lists them.

// One member as the script editor shows it: a property (get, let or set) or a method,
// the parameter text of its call tip ("spSql As String, ...", empty for properties)
// and the type it returns (empty for none).
struct ScriptMemberDoc
{
    QString name;
    bool isProperty = false;
    QString params;
    QString returnType;

    friend bool operator==(const ScriptMemberDoc&, const ScriptMemberDoc&) = default;
};

// The members of a table in table order, one entry per name.
QList<ScriptMemberDoc> scriptMemberDocs(const automation::MemberTable& table);

// One interface of the script object model.
struct ScriptInterface
{
    QString name;
    const automation::MemberTable* table = nullptr;
};

// The interfaces scripts meet, in the order the script editor lists them: Vorbook,
// VorGroup, VorSection, VorObjects, VorObject, VorField, VorShape, VorRTF,
// PropertyCache, PropertyItem, ReportParameterDef, ReportParameters and KelFont.
QList<ScriptInterface> scriptInterfaces();

// The members of the property cache library's PropertyCache and PropertyItem, which
// answer scripts themselves.
const automation::MemberTable& propertyCacheMembers();
const automation::MemberTable& propertyItemMembers();

// One class of the script object model: its member table, and whether an object is
// one of it.
struct ScriptClass
{
    const automation::MemberTable* table = nullptr;
    bool (*is)(const vb::Object*) = nullptr;
};

// Every class a report script can reach from VorT, VorG and VorS and the objects their
// members give: the interfaces above, the lists and their items, the pages, the data
// sets and their queries, the connection and recordsets, the collections of property
// caches. A class scripts reach is added here; scriptMemberTable reads this list.
const QList<ScriptClass>& scriptClasses();

// The member table of one of the report's script-visible objects, or nullptr.
const automation::MemberTable* scriptMemberTable(const vb::Object* object);

namespace scriptbinding {

// Sets the type names the script editor shows: the return type (nullptr keeps the
// one taken from the signature) and the parameters' types in order.
automation::MemberEntry typed(automation::MemberEntry e, const char* returnType,
                              std::initializer_list<const char*> paramTypes = {});

// Yes/no settings: any non-zero value, True (-1) included, stores 1.
inline qint32 yesNo(qint32 v)
{
    return v != 0 ? 1 : 0;
}

// Plain public variables read and written by scripts.
template <class C, class T, T C::*P> T varGet(C& c)
{
    return c.*P;
}
template <class C, class T, T C::*P> void varLet(C& c, T v)
{
    c.*P = std::move(v);
}
template <class C, qint32 C::*P> void yesNoLet(C& c, qint32 v)
{
    c.*P = yesNo(v);
}

// The cache a script assigns to a PropertyCache member: Nothing clears the member and
// a cache the script holds is shared; a cache that another object owns cannot be
// taken over (5), and anything else is a type mismatch (13).
std::shared_ptr<PropertyCache> assignedCache(const vb::Variant& value);
template <class C, std::shared_ptr<PropertyCache> C::*P> void cacheSet(C& c, const vb::Variant& v)
{
    c.*P = assignedCache(v);
}

// A keyed collection of property caches (a report's add-ins, a cross-tab's columns) as
// scripts read it: Count, Item by position or key (the default member), For Each. It
// reads the collection through its owner, so it never outlives what it shows.
using CacheList = vb::Collection<std::shared_ptr<PropertyCache>>;
vb::Variant cacheList(vb::Object& owner, std::function<const CacheList*()> list);
// Its members, and whether an object is one.
const automation::MemberTable& cacheListMembers();
bool isCacheList(const vb::Object* object);

} // namespace scriptbinding

// Read and write entries for a public variable `m` of class C; M is Members<C>.
#define VOR_VAR_GET(C, m, type)                                                                    \
    scriptbinding::typed(M::get<&scriptbinding::varGet<C, decltype(C::m), &C::m>>(#m), type)
#define VOR_VAR_LET(C, m) M::let<&scriptbinding::varLet<C, decltype(C::m), &C::m>>(#m)
#define VOR_VAR(C, m, type) VOR_VAR_GET(C, m, type), VOR_VAR_LET(C, m)
#define VOR_YESNO_LET(C, m) M::let<&scriptbinding::yesNoLet<C, &C::m>>(#m)
#define VOR_CACHE_SET(C, m) M::set<&scriptbinding::cacheSet<C, &C::m>>(#m)
