/*
 * Exposes the report's objects to the scripting engine and picks the member table for any object a
 * script holds. Each class's members() builds one static table on first call. The table lists
 * getters, setters and methods by script name, with their type names. Free helper functions in
 * anonymous namespaces adapt members whose C++ form differs from what scripts see: they turn
 * references and shared pointers into raw pointers, write by-reference Variant arguments back, and
 * wrap borrowed cache lists as collections. invoke hands a named call to that table, scriptClasses
 * and scriptMemberTable match a live object to its table, and scriptMemberDocs reduces a table to
 * one documentation entry per name.
 */
#include "report/ScriptBinding.h"

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "output/VorPages.h"
#include "platform/ado/Collections.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/KelFont.h"
#include "report/RectClass.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"

using automation::optional;
using scriptbinding::typed;

namespace scriptbinding {

// Sets script-facing type names on an entry built by the automation members helpers. A null
// returnType keeps what the entry had, while "" is not null and sets an empty type, as the
// Sub-like methods below pass. Parameter types go on by position. For OpenRS with params {spSql,
// ipCursorType, ipLockType} and types {"String", "CursorTypeEnum", "LockTypeEnum"}, all three get
// a type; a shorter list leaves the remaining parameters as they were, and extra types are
// dropped.
automation::MemberEntry typed(automation::MemberEntry e, const char* returnType,
                              std::initializer_list<const char*> paramTypes)
{
    if (returnType)
        e.info.returnType = QString::fromLatin1(returnType);
    // i advances for every given type, even past the last parameter, so each type stays paired
    // with the parameter at its own position.
    qsizetype i = 0;
    for (const char* t : paramTypes) {
        if (i < e.info.params.size())
            e.info.params[i].type = QString::fromLatin1(t);
        ++i;
    }
    return e;
}

// Checks a value a script assigns to a PropertyCache property (VOR_CACHE_SET members,
// RaiseCalculateFieldValue). A non-object raises type mismatch. Nothing returns null, which clears
// the property. An object of another class raises type mismatch. The result is shared ownership,
// so the property keeps the cache even after the script drops its reference.
std::shared_ptr<PropertyCache> assignedCache(const vb::Variant& value)
{
    if (!value.isObject())
        throw vb::Error::runtime(vb::err::TypeMismatch);
    const vb::ObjectRef& ref = value.object();
    if (ref.isNothing())
        return nullptr;
    // The class is checked through require() before shared ownership is asked for, so a wrong
    // class reports type mismatch and not invalid procedure call.
    if (!dynamic_cast<PropertyCache*>(&ref.require()))
        throw vb::Error::runtime(vb::err::TypeMismatch);
    // The class is already known to be right, so a null here means the reference yields no shared
    // pointer to it; that case is rejected as an invalid procedure call.
    auto cache = std::dynamic_pointer_cast<PropertyCache>(ref.shared());
    if (!cache)
        throw vb::Error::runtime(vb::err::InvalidProcedureCall);
    return cache;
}

namespace {

// Script "Collection" over a CacheList that another object owns. It keeps only a borrowed
// reference to that owner and fetches the list through m_list on every access, so a list the owner
// replaces later is the one that is read.
class ScriptCacheList : public automation::Dispatch<ScriptCacheList>
{
public:
    // owner is borrowed, not owned: the collection does not keep it alive, and items() refuses
    // access once it is gone.
    ScriptCacheList(vb::Object& owner, std::function<const CacheList*()> list)
        : m_owner(vb::ObjectRef::borrowed(&owner)), m_list(std::move(list))
    {}
    static const automation::MemberTable& members();

    qint32 Count() const { return items().count(); }
    // A numeric index picks by position through vb::toLong; any other value is turned into text
    // and picks by name. So Item(2) and Item("Total") reach different CacheList lookups.
    vb::Variant Item(const vb::Variant& vpIndex) const
    {
        const CacheList& l = items();
        const bool position = vpIndex.isNumber();
        return vb::Variant::fromObject(position ? l.item(vb::toLong(vpIndex))
                                                : l.item(vb::toString(vpIndex)));
    }
    // Backs For Each: it copies the caches into Variants at the moment enumeration starts, so
    // changes to the list during the loop do not change what is visited.
    QVector<vb::Variant> all() const
    {
        QVector<vb::Variant> out;
        for (const std::shared_ptr<PropertyCache>& c : items())
            out.append(vb::Variant::fromObject(c));
        return out;
    }

private:
    // The owner must still be there (424 otherwise); a list it dropped reads empty.
    const CacheList& items() const
    {
        // A function-local static, so a reference can be returned when the callback yields null
        // without handing out a dangling temporary.
        static const CacheList none;
        m_owner.require();
        const CacheList* l = m_list();
        return l ? *l : none;
    }
    vb::ObjectRef m_owner;
    // Called on each access; it returns the owner's current list or null, and is not stored as a
    // pointer to the list itself.
    std::function<const CacheList*()> m_list;
};

// Named "Collection", with Item as the default member, so list(2) in a script calls Item(2), and
// all() as the enumerator.
const automation::MemberTable& ScriptCacheList::members()
{
    using M = automation::Members<ScriptCacheList>;
    static const automation::MemberTable table(
        QStringLiteral("Collection"),
        {
            typed(M::get<&ScriptCacheList::Count>("Count"), "Long"),
            typed(M::method<&ScriptCacheList::Item>("Item", {"vpIndex"}), "PropertyCache"),
        },
        QStringLiteral("Item"), M::enumerator<&ScriptCacheList::all>());
    return table;
}

} // namespace

// The returned object shares nothing with owner: the callback's captures decide whether the list
// itself outlives a change on the owner (see bookAddins and groupCrossTabValues).
vb::Variant cacheList(vb::Object& owner, std::function<const CacheList*()> list)
{
    return vb::Variant::fromObject(std::make_shared<ScriptCacheList>(owner, std::move(list)));
}

const automation::MemberTable& cacheListMembers()
{
    return ScriptCacheList::members();
}

// The matcher scriptClasses uses to map these collections to cacheListMembers.
bool isCacheList(const vb::Object* object)
{
    return dynamic_cast<const ScriptCacheList*>(object) != nullptr;
}

} // namespace scriptbinding

// Builds one entry per member name, the first entry seen for a name deciding it, since tables hold
// separate get and let entries under one name. Names are compared with vb::equalsText. The
// duplicate check rescans the output list for every entry. Example: Vorbook's Name has a get typed
// "String" and a let, which gives one property entry "Name" with return type "String".
QList<ScriptMemberDoc> scriptMemberDocs(const automation::MemberTable& table)
{
    using automation::MemberKind;
    QList<ScriptMemberDoc> docs;
    for (const automation::MemberEntry& e : table.members()) {
        const automation::MemberInfo& info = e.info;
        bool seen = false;
        for (const ScriptMemberDoc& d : docs)
            seen = seen || vb::equalsText(d.name, info.name);
        if (seen)
            continue;
        ScriptMemberDoc d;
        d.name = info.name;
        // Any kind other than Method, such as get, let or set, counts as a property.
        d.isProperty = info.kind != MemberKind::Method;
        if (d.isProperty) {
            // The return type comes only from a real PropertyGet entry. A property that has only a
            // let or set, or whose lookup lands on another kind, keeps an empty return type rather
            // than taking a setter's.
            const automation::MemberEntry* get = table.find(info.name, vb::CallType::PropertyGet);
            if (get && get->info.kind == MemberKind::PropertyGet)
                d.returnType = get->info.returnType;
        } else {
            QStringList params;
            // Example: OpenRS gives "spSql As String, ipCursorType As CursorTypeEnum, ipLockType
            // As LockTypeEnum".
            for (const automation::ParamInfo& p : info.params)
                params.append(p.name + QStringLiteral(" As ") + p.type);
            d.params = params.join(QStringLiteral(", "));
            d.returnType = info.returnType;
        }
        docs.append(d);
    }
    return docs;
}

// ---------------------------------------------------------------------------------------
// Vorbook ("VorT")

namespace {

// Returns the address of the book's own list, so what a script changes through it changes the
// report, not a copy.
ReportParameters* bookParameters(Vorbook& b)
{
    return &b.Parameters();
}
// The address of the member itself: Margins.Left = 100 in a script writes the book's margins.
RectClass* bookMargins(Vorbook& b)
{
    return &b.Margins;
}
// The script passes a Long; scriptbinding::yesNo turns it into the field's own type before it is
// stored.
void bookUsePrinterMargins(Vorbook& b, qint32 v)
{
    b.UsePrinterMargins = scriptbinding::yesNo(v);
}
// The report keeps its connection; scripts borrow it.
ado::Connection* bookDbData(Vorbook& b, bool fpEstablishIfNothing)
{
    return b.dbData(fpEstablishIfNothing);
}
// Gives Nothing while the book has no addin list. Otherwise it gives a collection that calls
// b.Addins() again on every access, so it follows the book's current list.
vb::Variant bookAddins(Vorbook& b)
{
    if (!b.Addins())
        return vb::Variant::nothing();
    // b is captured by reference; items() checks the borrowed owner before the callback runs, so
    // once the book is gone an access raises instead of reading it.
    return scriptbinding::cacheList(b, [&b] { return b.Addins(); });
}
// Where output goes: the page store while a run paginates. The drawing devices are
// not script objects, so while pages are drawn scripts see none.
VorPages* bookDestination(Vorbook& b)
{
    return b.DestinationPages();
}
VorList* bookStackRedo(Vorbook& b)
{
    // Hands scripts the list the book owns; the pointer is valid only while the book keeps that
    // list.
    return b.stackRedo.get();
}
VorList* bookStackUndo(Vorbook& b)
{
    return b.stackUndo.get();
}
void bookIsDirty(Vorbook& b, bool v)
{
    b.setIsDirty(v);
}
QString bookConnectionString(Vorbook& b)
{
    return b.ConnectionString();
}
QString bookFileName(Vorbook& b)
{
    return b.FileName();
}
// Adapts the ByRef arguments. value is turned into text with vb::toText and handed to the event,
// and the possibly changed text is written back. So a script that passes 12 gets the String "12"
// back even if no handler changed it.
void bookRaiseCalculateFieldValue(Vorbook& b, const QString& spFieldName,
                                  const QString& spEventParameter, vb::Variant& value,
                                  vb::Variant& opExtendedProperties)
{
    QString text = vb::toText(value);
    std::shared_ptr<PropertyCache> props;
    // Only an object argument is checked as a cache. Empty or any other non-object goes in as
    // null, and after the call it comes back as Nothing unless the event supplied a cache.
    if (opExtendedProperties.isObject())
        props = scriptbinding::assignedCache(opExtendedProperties);
    b.RaiseCalculateFieldValue(spFieldName, spEventParameter, text, props);
    value = vb::Variant(text);
    // Writes back what the event left in props, so a handler that created or replaced the cache is
    // seen by the script.
    opExtendedProperties = props ? vb::Variant::fromObject(props) : vb::Variant::nothing();
}

} // namespace

const automation::MemberTable& Vorbook::members()
{
    using M = automation::Members<Vorbook>;
    // Built once on first call and shared by every Vorbook. A name with only a get entry, such as
    // p_FileName, sSSIniFile, FieldDefaults or sXmlDataSource, is read-only to scripts. PageWidth,
    // PageHeight, IsDirty and ConnectionString write through setter functions instead of fields.
    // Pages is published under the script name "VorPages", and Groups is a parameterized get that
    // takes GrpName. RaiseCalculateFieldValue's types say how scripts should pass its arguments,
    // while bookRaiseCalculateFieldValue above does the conversions.
    static const automation::MemberTable table(
        QStringLiteral("Vorbook"),
        {
            VOR_VAR_GET(Vorbook, Name, "String"),
            VOR_VAR_LET(Vorbook, Name),
            VOR_VAR_GET(Vorbook, sConnectionString, "String"),
            VOR_VAR_LET(Vorbook, sConnectionString),
            VOR_VAR_GET(Vorbook, iConnectionTimeout, "Long"),
            VOR_VAR_LET(Vorbook, iConnectionTimeout),
            VOR_VAR_GET(Vorbook, iCommandTimeout, "Long"),
            VOR_VAR_LET(Vorbook, iCommandTimeout),
            VOR_VAR_GET(Vorbook, PreferredPrinter, "String"),
            VOR_VAR_LET(Vorbook, PreferredPrinter),
            VOR_VAR_GET(Vorbook, Orientation, "OrientationEnum"),
            VOR_VAR_LET(Vorbook, Orientation),
            VOR_VAR_GET(Vorbook, PaperSize, "Integer"),
            VOR_VAR_LET(Vorbook, PaperSize),
            typed(M::get<&bookParameters>("Parameters"), "ReportParameters"),
            VOR_VAR_GET(Vorbook, UsePrinterMargins, "EvetHayirEnum"),
            M::let<&bookUsePrinterMargins>("UsePrinterMargins"),
            VOR_VAR_GET(Vorbook, UserMarginLeft, "Long"),
            VOR_VAR_LET(Vorbook, UserMarginLeft),
            VOR_VAR_GET(Vorbook, UserMarginTop, "Long"),
            VOR_VAR_LET(Vorbook, UserMarginTop),
            VOR_VAR_GET(Vorbook, CurrentCopy, "Integer"),
            VOR_VAR_LET(Vorbook, CurrentCopy),
            typed(M::get<&Vorbook::FirstGroup>("FirstGroup"), "VorGroup"),
            typed(M::get<&bookMargins>("Margins"), "RectClass"),
            VOR_VAR_GET(Vorbook, PageStart, "Long"),
            VOR_VAR_LET(Vorbook, PageStart),
            VOR_VAR_GET(Vorbook, PageEnd, "Long"),
            VOR_VAR_LET(Vorbook, PageEnd),
            typed(M::get<&Vorbook::Pages>("VorPages"), "VorPages"),
            typed(M::get<&Vorbook::Variables>("Variables"), "PropertyCache"),
            typed(M::get<&Vorbook::PageWidth>("PageWidth"), "Long"),
            M::let<&Vorbook::setPageWidth>("PageWidth"),
            typed(M::get<&Vorbook::PageHeight>("PageHeight"), "Long"),
            M::let<&Vorbook::setPageHeight>("PageHeight"),
            typed(M::get<&Vorbook::PrintablePageWidth>("PrintablePageWidth"), "Long"),
            typed(M::get<&Vorbook::PrintablePageHeight>("PrintablePageHeight"), "Long"),
            typed(M::get<&Vorbook::PageHeightRemained>("PageHeightRemained"), "Long"),
            typed(M::method<&bookDbData>("dbData", {"fpEstablishIfNothing"}), "Connection"),
            typed(M::get<&Vorbook::Groups>("Groups", {"GrpName"}), "VorGroup"),
            typed(M::get<&Vorbook::CurrentPageNumber>("CurrentPageNumber"), "Long"),
            typed(M::get<&Vorbook::TotalPageCount>("TotalPageCount"), "Long"),
            typed(M::method<&Vorbook::OpenRS>("OpenRS", {"spSql", "ipCursorType", "ipLockType"}),
                  "Recordset", {"String", "CursorTypeEnum", "LockTypeEnum"}),
            // Beyond the script editor's reference document. The file name and the
            // addresses the program later writes to or sends the connection to (the
            // source-control store, the XML data source) are read-only here, and the
            // source-control password is not shown at all.
            VOR_VAR(Vorbook, CharacterMap, "String"),
            VOR_VAR_GET(Vorbook, p_FileName, "String"),
            VOR_VAR(Vorbook, p_DBType, "String"),
            VOR_VAR(Vorbook, PreScript, "String"),
            VOR_VAR(Vorbook, Script, "String"),
            VOR_VAR(Vorbook, PagePostScript, "String"),
            VOR_VAR(Vorbook, PreScriptObject, "String"),
            VOR_VAR(Vorbook, fObjectsLocked, "Boolean"),
            VOR_VAR(Vorbook, ExcelGraphExtend, "String"),
            VOR_VAR(Vorbook, TargetDevice, "Long"),
            VOR_VAR_GET(Vorbook, sSSIniFile, "String"),
            VOR_VAR(Vorbook, sSSProject, "String"),
            VOR_VAR(Vorbook, sSSUserName, "String"),
            VOR_VAR_GET(Vorbook, FieldDefaults, "VorField"),
            VOR_VAR_GET(Vorbook, ShapeDefaults, "VorShape"),
            VOR_VAR_GET(Vorbook, RTFDefaults, "VorRTF"),
            VOR_VAR(Vorbook, NumberOfCopies, "Integer"),
            VOR_VAR(Vorbook, CollateCopies, "Long"),
            typed(M::get<&bookAddins>("Addins"), "Collection"),
            VOR_VAR_GET(Vorbook, sXmlDataSource, "String"),
            VOR_VAR(Vorbook, Status, "Long"),
            VOR_VAR(Vorbook, ScaleFactor, "Double"),
            VOR_VAR(Vorbook, AutoRunning, "Integer"),
            VOR_VAR_GET(Vorbook, ScriptObjects, "PropertyCache"),
            VOR_CACHE_SET(Vorbook, ScriptObjects),
            typed(M::get<&bookStackRedo>("stackRedo"), "VorList"),
            typed(M::get<&bookStackUndo>("stackUndo"), "VorList"),
            typed(M::get<&bookDestination>("Destination"), "VorPages"),
            typed(M::get<&Vorbook::HistoryOfCurrentPage>("HistoryOfCurrentPage"), "VorList"),
            typed(M::get<&Vorbook::PrinterHorzSize>("PrinterHorzSize"), "Long"),
            typed(M::get<&Vorbook::PrinterVertSize>("PrinterVertSize"), "Long"),
            typed(M::get<&Vorbook::PhysicalPageWidth>("PhysicalPageWidth"), "Long"),
            typed(M::get<&Vorbook::PhysicalPageHeight>("PhysicalPageHeight"), "Long"),
            typed(M::get<&Vorbook::fPrinting>("fPrinting"), "Boolean"),
            typed(M::get<&Vorbook::FileTitle>("FileTitle"), "String"),
            typed(M::get<&Vorbook::DBType>("DBType"), "String"),
            typed(M::get<&Vorbook::ReportTime>("ReportTime"), "Long"),
            typed(M::get<&Vorbook::IsDirty>("IsDirty"), "Boolean"),
            M::let<&bookIsDirty>("IsDirty"),
            typed(M::get<&bookFileName>("FileName"), "String"),
            typed(M::get<&bookConnectionString>("ConnectionString"), "String"),
            M::let<&Vorbook::setConnectionString>("ConnectionString"),
            typed(M::method<&Vorbook::OpenConnection>("OpenConnection", {"fpOnDemand"}), ""),
            typed(M::method<&Vorbook::ApplyCharacterMap>("ApplyCharacterMap", {"text"}), "String"),
            automation::builds(typed(M::method<&Vorbook::SaveNew>("SaveNew"), "String")),
            typed(M::method<&Vorbook::NextRunTimeSectionID>("NextRunTimeSectionID"), "Long"),
            typed(M::method<&bookRaiseCalculateFieldValue>(
                      "RaiseCalculateFieldValue",
                      {"spFieldName", "spEventParameter", "value", "opExtendedProperties"}),
                  "", {"String", "String", "String", "PropertyCache"}),
        });
    return table;
}

// Name lookup, call-type matching and argument binding are all done by the table; a name it does
// not hold is the table's error to report.
vb::Variant Vorbook::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// VorGroup ("VorG")

namespace {

VorDataSet* groupDataSet(VorGroup& g)
{
    // Address of the group's own data set, so scripts move the same cursor the engine reads.
    return &g.GroupDataSet();
}
VorField* groupFields(VorGroup& g, const vb::Variant& FldName)
{
    // FldName goes to VorGroup::Fields as a Variant, so it may be a name or an index as that
    // method accepts; the shared pointer is reduced to a raw one for the table.
    return g.Fields(FldName).get();
}
// The matrix of the group's last run; a script keeps the one it read.
vb::Variant groupCrossTabValues(VorGroup& g)
{
    if (!g.CrossTabValues)
        return vb::Variant::nothing();
    // The lambda copies the shared pointer, so the collection keeps the matrix it was made from
    // even after the group assigns a new one in a later run. The group itself must still exist,
    // because items() requires the owner.
    return scriptbinding::cacheList(g, [matrix = g.CrossTabValues] { return matrix.get(); });
}
// ByRef Long in and out: the script's value is read as a Long and passed by reference, and
// whatever the method leaves is written back. For example, if the script passes 1200 and the
// method sets 1500, the script's variable then holds 1500.
void groupChildIsPrintingAlignedFooter(VorGroup& g, vb::Variant& ipFooterStart)
{
    qint32 start = vb::toLong(ipFooterStart);
    g.ChildIsPrintingAlignedFooter(start);
    ipFooterStart = vb::Variant::fromLong(start);
}

} // namespace

const automation::MemberTable& VorGroup::members()
{
    using M = automation::Members<VorGroup>;
    // QueryString's get takes index and its let takes index and value, so QueryString(2) = "..."
    // is a parameterized property write. ParentReport, ParentGroup, Header, Footer and Body have
    // getters only. FieldSums and the cross-tab headers take assigned caches through the
    // VOR_CACHE_SET entries.
    static const automation::MemberTable table(
        QStringLiteral("VorGroup"),
        {
            typed(M::get<&VorGroup::Name>("Name"), "String"),
            M::let<&VorGroup::setName>("Name"),
            typed(M::get<&VorGroup::ParentReport>("ParentReport"), "Vorbook"),
            typed(M::get<&VorGroup::ParentGroup>("ParentGroup"), "VorGroup"),
            typed(M::get<&VorGroup::GroupCounter>("GroupCounter"), "Long"),
            typed(M::get<&VorGroup::SubGroup>("SubGroup"), "VorGroup"),
            typed(M::get<&VorGroup::SubGroupCount>("SubGroupCount"), "Long"),
            typed(M::get<&VorGroup::rsGroup>("rsGroup"), "VorDataSet"),
            typed(M::get<&groupDataSet>("GroupDataSet"), "VorDataSet"),
            typed(M::get<&VorGroup::EndOfData>("EndOfData"), "Boolean"),
            typed(M::get<&VorGroup::QueryString>("QueryString", {"index"}), "String"),
            M::let<&VorGroup::setQueryString>("QueryString", {"index", "value"}),
            typed(M::get<&VorGroup::Header>("Header"), "VorSection"),
            typed(M::get<&VorGroup::Footer>("Footer"), "VorSection"),
            typed(M::get<&VorGroup::Body>("Body"), "VorSection"),
            typed(M::get<&VorGroup::GroupByFields>("GroupByFields"), "String"),
            M::let<&VorGroup::setGroupByFields>("GroupByFields"),
            typed(M::method<&VorGroup::IsLastBodyData>("IsLastBodyData"), "Boolean"),
            typed(M::method<&VorGroup::IsLastData>("IsLastData"), "Boolean"),
            automation::adds(typed(M::method<&VorGroup::NewPage>("NewPage"), "")),
            typed(M::get<&groupFields>("Fields", {"FldName"}), "VorField"),
            // Beyond the script editor's reference document. The sections and the
            // report stay the chain's: scripts read them but do not replace them.
            VOR_VAR(VorGroup, PreScript, "String"),
            VOR_VAR(VorGroup, Script, "String"),
            VOR_VAR(VorGroup, DataSourceType, "DataSourceTypeEnum"),
            VOR_VAR_GET(VorGroup, FieldSums, "PropertyCache"),
            VOR_CACHE_SET(VorGroup, FieldSums),
            VOR_VAR(VorGroup, CrossTabType, "CrossTabTypeEnum"),
            VOR_VAR(VorGroup, CrossTabCellsField, "String"),
            VOR_VAR(VorGroup, CrossTabRowsField, "String"),
            VOR_VAR(VorGroup, CrossTabColsField, "String"),
            typed(M::get<&groupCrossTabValues>("CrossTabValues"), "Collection"),
            VOR_VAR(VorGroup, CrossTabCurrentRow, "Long"),
            VOR_VAR_GET(VorGroup, CrossTabRowHeaders, "PropertyCache"),
            VOR_CACHE_SET(VorGroup, CrossTabRowHeaders),
            VOR_VAR_GET(VorGroup, CrossTabColHeaders, "PropertyCache"),
            VOR_CACHE_SET(VorGroup, CrossTabColHeaders),
            typed(M::get<&VorGroup::IsCrossTab>("IsCrossTab"), "Boolean"),
            typed(M::method<&groupChildIsPrintingAlignedFooter>("ChildIsPrintingAlignedFooter",
                                                                {"ipFooterStart"}),
                  "", {"Long"}),
            typed(M::method<&VorGroup::SectionVisibilityChanged>("SectionVisibilityChanged",
                                                                 {"ipSectionType"}),
                  ""),
            typed(M::method<&VorGroup::InitAddins>("InitAddins"), ""),
            automation::builds(typed(M::method<&VorGroup::SaveNew>("SaveNew"), "String")),
        });
    return table;
}

vb::Variant VorGroup::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// VorSection ("VorS")

namespace {

VorObjects* sectionObjs(VorSection& s)
{
    // Address of the section's own object list, not a copy.
    return &s.VorObjs();
}
void sectionIsAutoSize(VorSection& s, qint32 v)
{
    // As with UsePrinterMargins, the Long from the script passes through scriptbinding::yesNo
    // before it is stored.
    s.IsAutoSize = scriptbinding::yesNo(v);
}
// vpIndex goes on unchanged, so what counts as a valid index or name is VorSection::Fields' rule;
// Shapes and RTFs below work the same way.
VorField* sectionFields(VorSection& s, const vb::Variant& vpIndex)
{
    return s.Fields(vpIndex).get();
}
VorShape* sectionShapes(VorSection& s, const vb::Variant& vpIndex)
{
    return s.Shapes(vpIndex).get();
}
VorRTF* sectionRTFs(VorSection& s, const vb::Variant& vpIndex)
{
    return s.RTFs(vpIndex).get();
}
// Five ByRef outputs. The script's incoming values are ignored: locals start at 0, CountObjects
// fills them, and each argument comes back as an Integer. So a script's variables hold the counts
// after the call even if they held text before.
void sectionCountObjects(VorSection& s, vb::Variant& ipFieldCount, vb::Variant& ipRTFCount,
                         vb::Variant& ipLineCount, vb::Variant& ipRectCount,
                         vb::Variant& ipCircleCount)
{
    qint16 f = 0, r = 0, l = 0, re = 0, c = 0;
    s.CountObjects(f, r, l, re, c);
    ipFieldCount = vb::Variant::fromInteger(f);
    ipRTFCount = vb::Variant::fromInteger(r);
    ipLineCount = vb::Variant::fromInteger(l);
    ipRectCount = vb::Variant::fromInteger(re);
    ipCircleCount = vb::Variant::fromInteger(c);
}
VorSectionMenus* sectionMenus(VorSection& s)
{
    return &s.Menus();
}
// Returns CalcHeight's result as the function value and writes the minimum and maximum heights it
// computed back into the two ByRef arguments as Longs; the incoming values are not read.
qint32 sectionCalcHeight(VorSection& s, vb::Variant& ipMinHeight, vb::Variant& ipMaxHeight)
{
    qint32 lo = 0, hi = 0;
    const qint32 result = s.CalcHeight(lo, hi);
    ipMinHeight = vb::Variant::fromLong(lo);
    ipMaxHeight = vb::Variant::fromLong(hi);
    return result;
}

} // namespace

const automation::MemberTable& VorSection::members()
{
    using M = automation::Members<VorSection>;
    // Built once and shared by every section. SectionType, Height, AutoSizeGap and most flags are
    // read and write; ParentReport, ParentGroup and rsSection have getters only. CalcHeight's
    // types mark its two arguments as Long so member lists show them as the outputs
    // sectionCalcHeight writes.
    static const automation::MemberTable table(
        QStringLiteral("VorSection"),
        {
            VOR_VAR_GET(VorSection, SectionType, "SectionTypeEnum"),
            VOR_VAR_LET(VorSection, SectionType),
            VOR_VAR_GET(VorSection, Height, "Long"),
            VOR_VAR_LET(VorSection, Height),
            VOR_VAR_GET(VorSection, IsAutoSize, "EvetHayirEnum"),
            M::let<&sectionIsAutoSize>("IsAutoSize"),
            VOR_VAR_GET(VorSection, AutoSizeGap, "Integer"),
            VOR_VAR_LET(VorSection, AutoSizeGap),
            VOR_VAR_GET(VorSection, ParentReport, "Vorbook"),
            VOR_VAR_GET(VorSection, ParentGroup, "VorGroup"),
            VOR_VAR_GET(VorSection, rsSection, "VorDataSet"),
            typed(M::get<&sectionObjs>("VorObjs"), "VorObjects"),
            typed(M::get<&VorSection::IsVisible>("IsVisible"), "EvetHayirEnum"),
            M::let<&VorSection::setIsVisible>("IsVisible"),
            typed(M::get<&VorSection::CurrentHorzRepeat>("CurrentHorzRepeat"), "Byte"),
            typed(M::get<&VorSection::Visible>("Visible"), "EvetHayirEnum"),
            M::let<&VorSection::setVisible>("Visible"),
            typed(M::get<&VorSection::IsAligned>("IsAligned"), "EvetHayirEnum"),
            M::let<&VorSection::setIsAligned>("IsAligned"),
            typed(M::get<&VorSection::ForceNewPage>("ForceNewPage"), "EvetHayirEnum"),
            M::let<&VorSection::setForceNewPage>("ForceNewPage"),
            typed(M::get<&VorSection::RepeatEveryPage>("RepeatEveryPage"), "EvetHayirEnum"),
            M::let<&VorSection::setRepeatEveryPage>("RepeatEveryPage"),
            typed(M::get<&VorSection::KeepTogether>("KeepTogether"), "EvetHayirEnum"),
            M::let<&VorSection::setKeepTogether>("KeepTogether"),
            typed(M::get<&VorSection::SectionTypeName>("SectionTypeName"), "String"),
            typed(M::get<&VorSection::Name>("Name"), "String"),
            typed(M::get<&VorSection::HorizontalPosition>("HorizontalPosition"), "Long"),
            typed(M::get<&VorSection::RepeatCount>("RepeatCount"), "Long"),
            M::let<&VorSection::setRepeatCount>("RepeatCount"),
            typed(M::get<&VorSection::RepeatWidth>("RepeatWidth"), "Long"),
            M::let<&VorSection::setRepeatWidth>("RepeatWidth"),
            typed(M::get<&sectionFields>("Fields", {"vpIndex"}), "VorField"),
            typed(M::get<&sectionShapes>("Shapes", {"vpIndex"}), "VorShape"),
            typed(M::get<&sectionRTFs>("RTFs", {"vpIndex"}), "VorRTF"),
            typed(M::get<&VorSection::FieldCount>("FieldCount"), "Integer"),
            typed(M::get<&VorSection::RTFCount>("RTFCount"), "Integer"),
            typed(M::get<&VorSection::ShapeCount>("ShapeCount"), "Integer"),
            typed(M::method<&sectionCountObjects>("CountObjects",
                                                  {"ipFieldCount", "ipRTFCount", "ipLineCount",
                                                   "ipRectCount", "ipCircleCount"}),
                  "", {"Integer", "Integer", "Integer", "Integer", "Integer"}),
            typed(M::method<&VorSection::ResetHorizontalPosition>("ResetHorizontalPosition"), ""),
            typed(M::method<&VorSection::CalculateValues>("CalculateValues"), ""),
            typed(M::method<&VorSection::ResetFields>("ResetFields"), ""),
            typed(M::method<&sectionCalcHeight>("CalcHeight", {"ipMinHeight", "ipMaxHeight"}),
                  "Long", {"Long", "Long"}),
            typed(M::method<&VorSection::CalcMinHeight>("CalcMinHeight"), "Long"),
            // Beyond the script editor's reference document. The links to the group,
            // the report and the data set stay the engine's: scripts read them only.
            VOR_VAR(VorSection, PreScript, "String"),
            VOR_VAR(VorSection, Script, "String"),
            VOR_VAR(VorSection, InterfaceID, "Long"),
            typed(M::get<&sectionMenus>("Menus"), "VorSectionMenus"),
            typed(M::method<&VorSection::NextHorizontalPosition>("NextHorizontalPosition"),
                  "Boolean"),
            typed(M::method<&VorSection::CalcCrossValues>("CalcCrossValues", {"ForValue"}), ""),
            automation::builds(typed(M::method<&VorSection::SaveNew>("SaveNew"), "String")),
        });
    return table;
}

vb::Variant VorSection::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    // Same dispatch as Vorbook::invoke, against the section table.
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// Parameters

namespace {

ReportParameterDef* paramPrev(ReportParameterDef& p)
{
    // Prev and Next are read through the definition's own accessors and given to scripts as raw
    // pointers; the table offers no setter for them.
    return p.PrevParam().get();
}
ReportParameterDef* paramNext(ReportParameterDef& p)
{
    return p.NextParam().get();
}

ReportParameterDef* paramsFirst(ReportParameters& l)
{
    return l.FirstParam().get();
}
ReportParameterDef* paramsLast(ReportParameters& l)
{
    return l.LastParam().get();
}
// All seven arguments go to ReportParameters::Add in order, and the new definition comes back to
// the script.
ReportParameterDef* paramsAdd(ReportParameters& l, const QString& spName, const QString& spValue,
                              const QString& spDataType, const QString& spCaption,
                              const QString& spValues, bool fpRequired, bool fpVisible)
{
    return l.Add(spName, spValue, spDataType, spCaption, spValues, fpRequired, fpVisible).get();
}
ReportParameterDef* paramsItem(ReportParameters& l, const vb::Variant& vpIndex)
{
    return l.Item(vpIndex).get();
}
// The list holds its definitions; a script passes one back by reference. A
// definition of another list is left alone.
ReportParameterDefPtr listedParam(ReportParameters& l, vb::Object* param)
{
    auto* def = dynamic_cast<ReportParameterDef*>(param);
    if (!def)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    for (int i = 1; i <= l.Count(); ++i) {
        ReportParameterDefPtr p = l.Item(vb::Variant(qint32(i)));
        if (p.get() == def)
            return p;
    }
    return nullptr;
}
// One wrapper for each list operation that takes a definition: Remove, MoveUp and MoveDown all get
// the same membership check and the same silent skip.
template <void (ReportParameters::*Op)(const ReportParameterDefPtr&)>
void paramsListOp(ReportParameters& l, vb::Object* param)
{
    if (ReportParameterDefPtr p = listedParam(l, param))
        (l.*Op)(p);
}
// Same membership check as paramsListOp, with the new name passed on; a definition not in this
// list is not renamed.
void paramsRename(ReportParameters& l, vb::Object* param, const QString& NewName)
{
    if (ReportParameterDefPtr p = listedParam(l, param))
        l.Rename(p, NewName);
}

} // namespace

const automation::MemberTable& ReportParameterDef::members()
{
    using M = automation::Members<ReportParameterDef>;
    // Name, Value, Values and DataType write through setters; Caption, Required and Visible
    // through fields. PrevParam and NextParam are read-only.
    static const automation::MemberTable table(
        QStringLiteral("ReportParameterDef"),
        {
            typed(M::get<&paramPrev>("PrevParam"), "ReportParameterDef"),
            typed(M::get<&paramNext>("NextParam"), "ReportParameterDef"),
            VOR_VAR_GET(ReportParameterDef, Name, "String"),
            M::let<&ReportParameterDef::setName>("Name"),
            VOR_VAR_GET(ReportParameterDef, Caption, "String"),
            VOR_VAR_LET(ReportParameterDef, Caption),
            typed(M::get<&ReportParameterDef::Value>("Value"), "String"),
            M::let<&ReportParameterDef::setValue>("Value"),
            typed(M::get<&ReportParameterDef::Values>("Values"), "String"),
            M::let<&ReportParameterDef::setValues>("Values"),
            typed(M::get<&ReportParameterDef::DataType>("DataType"), "String"),
            M::let<&ReportParameterDef::setDataType>("DataType"),
            VOR_VAR_GET(ReportParameterDef, Required, "Boolean"),
            VOR_VAR_LET(ReportParameterDef, Required),
            VOR_VAR_GET(ReportParameterDef, Visible, "Boolean"),
            VOR_VAR_LET(ReportParameterDef, Visible),
            // Beyond the script editor's reference document; the list links stay the
            // list's.
            VOR_VAR_GET(ReportParameterDef, ExtentedProperties, "PropertyCache"),
            VOR_CACHE_SET(ReportParameterDef, ExtentedProperties),
        });
    return table;
}

vb::Variant ReportParameterDef::invoke(const QString& name, vb::CallType type,
                                       std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

const automation::MemberTable& ReportParameters::members()
{
    using M = automation::Members<ReportParameters>;
    // Remove, MoveUp, MoveDown and Rename take a definition object as param and go through
    // listedParam, so a stray object never reaches the list's own methods.
    static const automation::MemberTable table(
        QStringLiteral("ReportParameters"),
        {
            typed(M::get<&ReportParameters::Count>("Count"), "Long"),
            typed(M::get<&paramsFirst>("FirstParam"), "ReportParameterDef"),
            typed(M::get<&paramsLast>("LastParam"), "ReportParameterDef"),
            automation::adds(
                typed(M::method<&paramsAdd>("Add", {"spName", "spValue", "spDataType", "spCaption",
                                                    "spValues", "fpRequired", "fpVisible"}),
                      "ReportParameterDef")),
            typed(M::method<&paramsListOp<&ReportParameters::Remove>>("Remove", {"param"}), "",
                  {"ReportParameterDef"}),
            typed(M::method<&ReportParameters::Clear>("Clear"), ""),
            typed(M::method<&ReportParameters::CountVisible>("CountVisible", {"fpVisible"}),
                  "Long"),
            typed(M::method<&paramsItem>("Item", {"vpIndex"}), "ReportParameterDef"),
            // Beyond the script editor's reference document.
            typed(M::method<&paramsRename>("Rename", {"param", "NewName"}), "",
                  {"ReportParameterDef", "String"}),
            typed(M::method<&paramsListOp<&ReportParameters::MoveUp>>("MoveUp", {"param"}), "",
                  {"ReportParameterDef"}),
            typed(M::method<&paramsListOp<&ReportParameters::MoveDown>>("MoveDown", {"param"}), "",
                  {"ReportParameterDef"}),
            automation::builds(typed(M::method<&ReportParameters::SaveNew>("SaveNew"), "String")),
        });
    return table;
}

vb::Variant ReportParameters::invoke(const QString& name, vb::CallType type,
                                     std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// KelFont, RectClass

const automation::MemberTable& KelFont::members()
{
    using M = automation::Members<KelFont>;
    // One get and one let per font attribute; scripts change the font object in place.
    static const automation::MemberTable table(QStringLiteral("KelFont"),
                                               {
                                                   VOR_VAR_GET(KelFont, Name, "String"),
                                                   VOR_VAR_LET(KelFont, Name),
                                                   VOR_VAR_GET(KelFont, Size, "Single"),
                                                   VOR_VAR_LET(KelFont, Size),
                                                   VOR_VAR_GET(KelFont, Bold, "Boolean"),
                                                   VOR_VAR_LET(KelFont, Bold),
                                                   VOR_VAR_GET(KelFont, Italic, "Boolean"),
                                                   VOR_VAR_LET(KelFont, Italic),
                                                   VOR_VAR_GET(KelFont, Underline, "Boolean"),
                                                   VOR_VAR_LET(KelFont, Underline),
                                                   VOR_VAR_GET(KelFont, Strikethrough, "Boolean"),
                                                   VOR_VAR_LET(KelFont, Strikethrough),
                                                   VOR_VAR_GET(KelFont, CharSet, "Integer"),
                                                   VOR_VAR_LET(KelFont, CharSet),
                                               });
    return table;
}

vb::Variant KelFont::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

const automation::MemberTable& RectClass::members()
{
    using M = automation::Members<RectClass>;
    // Plain Long edges with get and let. Book margins reach scripts through this table (see
    // bookMargins).
    static const automation::MemberTable table(QStringLiteral("RectClass"),
                                               {
                                                   VOR_VAR_GET(RectClass, Left, "Long"),
                                                   VOR_VAR_LET(RectClass, Left),
                                                   VOR_VAR_GET(RectClass, Top, "Long"),
                                                   VOR_VAR_LET(RectClass, Top),
                                                   VOR_VAR_GET(RectClass, Right, "Long"),
                                                   VOR_VAR_LET(RectClass, Right),
                                                   VOR_VAR_GET(RectClass, Bottom, "Long"),
                                                   VOR_VAR_LET(RectClass, Bottom),
                                               });
    return table;
}

vb::Variant RectClass::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// The property cache library's classes answer scripts themselves; these tables describe
// the same members (and call the same functions) for member lists.

namespace {

// Gives Add one fixed signature for the table to bind; spType and spCaption arrive as empty
// strings when the script leaves them out (see propertyCacheMembers).
std::shared_ptr<PropertyItem> cacheAdd(PropertyCache& c, const QString& spName,
                                       const vb::Variant& spValue, const QString& spType,
                                       const QString& spCaption)
{
    return c.Add(spName, spValue, spType, spCaption);
}
qint32 cacheCount(PropertyCache& c)
{
    return c.Count();
}
std::shared_ptr<PropertyItem> cacheItem(PropertyCache& c, const vb::Variant& vpIndex)
{
    return c.Item(vpIndex);
}
// Remove has no value, so an empty Variant is returned, matching the "Variant" return type the
// table gives it.
vb::Variant cacheRemove(PropertyCache& c, const vb::Variant& vpIndex)
{
    c.Remove(vpIndex);
    return {};
}
// Enumerator for For Each over a cache; what each element holds is PropertyCache::enumerate's
// choice.
QVector<vb::Variant> cacheEnumerate(PropertyCache& c)
{
    return c.enumerate();
}

vb::Variant itemValue(PropertyItem& i)
{
    return i.Value();
}
qint32 itemIndex(PropertyItem& i)
{
    return i.Index();
}

} // namespace

const automation::MemberTable& propertyCacheMembers()
{
    using M = automation::Members<PropertyCache>;
    // Item is the default member, so cache("x") means cache.Item("x"), and cacheEnumerate serves
    // For Each. The optional entries give spType and spCaption an empty String default, so Add
    // "Name", value works with two arguments.
    static const automation::MemberTable table(
        QStringLiteral("PropertyCache"),
        {
            automation::adds(
                typed(M::method<&cacheAdd>("Add", {"spName", "spValue",
                                                   optional("spType", vb::Variant(QString())),
                                                   optional("spCaption", vb::Variant(QString()))}),
                      "PropertyItem")),
            typed(M::get<&cacheCount>("Count"), "Long"),
            typed(M::method<&cacheItem>("Item", {"vpIndex"}), "PropertyItem"),
            typed(M::method<&PropertyCache::Clear>("Clear"), ""),
            typed(M::method<&cacheRemove>("Remove", {"vpIndex"}), "Variant"),
            typed(M::method<&PropertyCache::ItemExists>("ItemExists", {"vpIndex"}), "Boolean"),
        },
        QStringLiteral("Item"), M::enumerator<&cacheEnumerate>());
    return table;
}

const automation::MemberTable& propertyItemMembers()
{
    using M = automation::Members<PropertyItem>;
    // Value has both a let and a set bound to setValue, so item.Value = 5 and Set item.Value = obj
    // both reach the same setter. Value is also the default member, so item = 5 assigns Value.
    static const automation::MemberTable table(
        QStringLiteral("PropertyItem"),
        {
            typed(M::get<&PropertyItem::Caption>("Caption"), "String"),
            M::let<&PropertyItem::setCaption>("Caption"),
            typed(M::get<&PropertyItem::Name>("Name"), "String"),
            M::let<&PropertyItem::setName>("Name"),
            typed(M::get<&itemValue>("Value"), "Variant"),
            M::let<&PropertyItem::setValue>("Value"),
            M::set<&PropertyItem::setValue>("Value"),
            typed(M::get<&PropertyItem::DataType>("DataType"), "String"),
            M::let<&PropertyItem::setDataType>("DataType"),
            typed(M::get<&itemIndex>("Index"), "Long"),
        },
        QStringLiteral("Value"));
    return table;
}

// ---------------------------------------------------------------------------------------

QList<ScriptInterface> scriptInterfaces()
{
    // The thirteen interfaces listed by script name, built afresh on each call. RectClass, the
    // menus, lists, pages, data sets and ado classes are matched by scriptClasses but have no
    // entry here.
    return {
        {QStringLiteral("Vorbook"), &Vorbook::members()},
        {QStringLiteral("VorGroup"), &VorGroup::members()},
        {QStringLiteral("VorSection"), &VorSection::members()},
        {QStringLiteral("VorObjects"), &VorObjects::members()},
        {QStringLiteral("VorObject"), &VorObject::members()},
        {QStringLiteral("VorField"), &VorField::members()},
        {QStringLiteral("VorShape"), &VorShape::members()},
        {QStringLiteral("VorRTF"), &VorRTF::members()},
        {QStringLiteral("PropertyCache"), &propertyCacheMembers()},
        {QStringLiteral("PropertyItem"), &propertyItemMembers()},
        {QStringLiteral("ReportParameterDef"), &ReportParameterDef::members()},
        {QStringLiteral("ReportParameters"), &ReportParameters::members()},
        {QStringLiteral("KelFont"), &KelFont::members()},
    };
}

namespace {

// Matches an object by dynamic type, so a subclass of T matches too.
template <class T> bool isA(const vb::Object* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

} // namespace

// Built once. scriptMemberTable stops at the first entry whose matcher accepts the object, so an
// object that several matchers accept gets the table of the earliest such entry. The cache-list
// collections are matched through scriptbinding::isCacheList; every other entry uses isA.
const QList<ScriptClass>& scriptClasses()
{
    // In the order an object is matched: a class before those it derives from.
    static const QList<ScriptClass> classes{
        {&Vorbook::members(), isA<Vorbook>},
        {&VorGroup::members(), isA<VorGroup>},
        {&VorSection::members(), isA<VorSection>},
        {&VorObjects::members(), isA<VorObjects>},
        {&VorObject::members(), isA<VorObject>},
        {&VorField::members(), isA<VorField>},
        {&VorShape::members(), isA<VorShape>},
        {&VorRTF::members(), isA<VorRTF>},
        {&ReportParameterDef::members(), isA<ReportParameterDef>},
        {&ReportParameters::members(), isA<ReportParameters>},
        {&KelFont::members(), isA<KelFont>},
        {&RectClass::members(), isA<RectClass>},
        {&propertyCacheMembers(), isA<PropertyCache>},
        {&propertyItemMembers(), isA<PropertyItem>},
        {&VorSectionMenus::members(), isA<VorSectionMenus>},
        {&VorSectionMenu::members(), isA<VorSectionMenu>},
        {&VorList::members(), isA<VorList>},
        {&VorListItem::members(), isA<VorListItem>},
        {&VorPages::members(), isA<VorPages>},
        {&VorPage::members(), isA<VorPage>},
        {&VorDataSet::members(), isA<VorDataSet>},
        {&VorData::members(), isA<VorData>},
        {&scriptbinding::cacheListMembers(), scriptbinding::isCacheList},
        {&ado::Connection::members(), isA<ado::Connection>},
        {&ado::Recordset::members(), isA<ado::Recordset>},
        {&ado::Fields::members(), isA<ado::Fields>},
        {&ado::Field::members(), isA<ado::Field>},
        {&ado::Errors::members(), isA<ado::Errors>},
        {&ado::ErrorObject::members(), isA<ado::ErrorObject>},
        {&ado::Properties::members(), isA<ado::Properties>},
        {&ado::Property::members(), isA<ado::Property>},
    };
    return classes;
}

const automation::MemberTable* scriptMemberTable(const vb::Object* object)
{
    // A null object has no table.
    if (!object)
        return nullptr;
    // A linear scan with a dynamic_cast for each of the 31 entries until one matches.
    for (const ScriptClass& c : scriptClasses())
        if (c.is(object))
            return c.table;
    // Objects of a class none of the entries match take the table that automation::memberTableOf
    // gives, which may be null.
    return automation::memberTableOf(object);
}
