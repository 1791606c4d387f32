#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/ado/Connection.h"
#include "propcache/PropertyCache.h"
#include "report/ScriptBinding.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

using scriptbinding::typed;

// ---------------------------------------------------------------------------------------
// VorObject: the state every report object shares

namespace {

void objectVisible(VorObject& o, qint32 v)
{
    o.Visible = scriptbinding::yesNo(v);
}

// The link to the owning collection is not an owning one, so a script may only set it
// to the collection that holds the object (or clear it): a foreign collection could go
// away while the object still points at it.
void objectVorObjs(VorObject& o, const vb::Variant& objs)
{
    if (!objs.isObject())
        throw vb::Error::runtime(vb::err::TypeMismatch);
    if (objs.object().isNothing()) {
        o.setVorObjs(nullptr);
        return;
    }
    auto* list = dynamic_cast<VorObjects*>(&objs.object().require());
    if (!list)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    for (const IVorObjectPtr& item : list->list()) {
        if (&item->VorObj() == &o) {
            o.setVorObjs(list);
            return;
        }
    }
    throw vb::Error::runtime(vb::err::InvalidProcedureCall);
}

// The report's connection, without connecting; Nothing when the object has no
// section, the section no group or the group no report.
ado::Connection* objectDbData(VorObject& o)
{
    VorSection* section = o.ParentSection;
    VorGroup* group = section ? section->ParentGroup : nullptr;
    Vorbook* report = group ? group->ParentReport() : nullptr;
    return report ? report->dbData(false) : nullptr;
}

// A bare VorObject or a report object's inner one; 13 for anything else.
VorObject& innerObject(vb::Object* obj)
{
    VorObject* inner = dynamic_cast<VorObject*>(obj);
    if (!inner) {
        if (auto* concrete = dynamic_cast<IVorObject*>(obj))
            inner = &concrete->VorObj();
    }
    if (!inner)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    return *inner;
}

void objectDupplicateTo(VorObject& o, vb::Object* obj, bool fpCopyName)
{
    o.DupplicateTo(innerObject(obj), fpCopyName);
}
QString objectSaveNew(VorObject& o, vb::Object* opDefObj, bool fpDefaults)
{
    return o.SaveNew(innerObject(opDefObj), fpDefaults);
}
bool objectIsPointInSizeIcon(VorObject& o, double X, double Y, vb::Variant& code)
{
    QString text = vb::toText(code);
    const bool hit = o.IsPointInSizeIcon(X, Y, text);
    code = vb::Variant(text);
    return hit;
}
} // namespace

const automation::MemberTable& VorObject::members()
{
    using M = automation::Members<VorObject>;
    static const automation::MemberTable table(
        QStringLiteral("VorObject"),
        {
            VOR_VAR_GET(VorObject, Name, "String"),
            M::let<&VorObject::setName>("Name"),
            VOR_VAR_GET(VorObject, Index, "Long"),
            VOR_VAR_LET(VorObject, Index),
            VOR_VAR_GET(VorObject, ParentSection, "VorSection"),
            VOR_VAR_GET(VorObject, X1, "Long"),
            VOR_VAR_LET(VorObject, X1),
            VOR_VAR_GET(VorObject, Y1, "Long"),
            VOR_VAR_LET(VorObject, Y1),
            VOR_VAR_GET(VorObject, X2, "Long"),
            VOR_VAR_LET(VorObject, X2),
            VOR_VAR_GET(VorObject, Y2, "Long"),
            VOR_VAR_LET(VorObject, Y2),
            VOR_VAR_GET(VorObject, ForeColor, "Long"),
            VOR_VAR_LET(VorObject, ForeColor),
            VOR_VAR_GET(VorObject, FillColor, "Long"),
            VOR_VAR_LET(VorObject, FillColor),
            VOR_VAR_GET(VorObject, DrawWidth, "Byte"),
            VOR_VAR_LET(VorObject, DrawWidth),
            VOR_VAR_GET(VorObject, DrawStyle, "DrawStyleConstants"),
            VOR_VAR_LET(VorObject, DrawStyle),
            VOR_VAR_GET(VorObject, FillStyle, "FillStyleConstants"),
            VOR_VAR_LET(VorObject, FillStyle),
            VOR_VAR_GET(VorObject, RunTimeSectionID, "Long"),
            VOR_VAR_LET(VorObject, RunTimeSectionID),
            VOR_VAR_GET(VorObject, Visible, "EvetHayirEnum"),
            M::let<&objectVisible>("Visible"),
            typed(M::method<&objectVorObjs>("VorObjs", {""}), "", {"VorObjects"}),
            typed(M::get<&objectDbData>("dbData"), "Connection"),
            typed(M::get<&VorObject::Left>("Left"), "Long"),
            M::let<&VorObject::setLeft>("Left"),
            M::let<&VorObject::setLeftX>("LeftX"),
            typed(M::get<&VorObject::Right>("Right"), "Long"),
            M::let<&VorObject::setRight>("Right"),
            M::let<&VorObject::setRightX>("RightX"),
            typed(M::get<&VorObject::Top>("Top"), "Long"),
            M::let<&VorObject::setTop>("Top"),
            M::let<&VorObject::setTopX>("TopX"),
            typed(M::get<&VorObject::Bottom>("Bottom"), "Long"),
            M::let<&VorObject::setBottom>("Bottom"),
            M::let<&VorObject::setBottomX>("BottomX"),
            typed(M::get<&VorObject::Width>("Width"), "Long"),
            M::let<&VorObject::setWidth>("Width"),
            typed(M::get<&VorObject::Height>("Height"), "Long"),
            M::let<&VorObject::setHeight>("Height"),
            typed(M::get<&VorObject::Center>("Center"), "Double"),
            M::let<&VorObject::setCenter>("Center"),
            typed(M::get<&VorObject::Middle>("Middle"), "Double"),
            M::let<&VorObject::setMiddle>("Middle"),
            typed(M::method<&objectDupplicateTo>("DupplicateTo", {"obj", "fpCopyName"}), "",
                  {"VorObject", "Boolean"}),
            typed(M::method<&VorObject::Destroy>("Destroy"), ""),
            // Beyond the script editor's reference document. The section link stays
            // the collection's: scripts read it only.
            M::set<&objectVorObjs>("VorObjs"),
            VOR_VAR(VorObject, fMoving, "Boolean"),
            VOR_VAR_GET(VorObject, ExtentedProperties, "PropertyCache"),
            VOR_CACHE_SET(VorObject, ExtentedProperties),
            typed(M::get<&VorObject::Selected>("Selected"), "Long"),
            M::let<&VorObject::setSelected>("Selected"),
            typed(M::method<&VorObject::DrawSelection>("DrawSelection"), ""),
            typed(M::method<&VorObject::Draw>("Draw", {"fpDrawSelection", "fpRefreshCanvas"}), ""),
            typed(M::method<&VorObject::Move>("Move", {"left", "top", "width", "height"}), ""),
            typed(M::method<&VorObject::IsPointIn>("IsPointIn", {"X", "Y", "fpIsShape"}),
                  "Boolean"),
            typed(M::method<&objectIsPointInSizeIcon>("IsPointInSizeIcon", {"X", "Y", "code"}),
                  "Boolean", {"Long", "Long", "String"}),
            automation::builds(
                typed(M::method<&objectSaveNew>("SaveNew", {"opDefObj", "fpDefaults"}), "String",
                      {"VorObject", "Boolean"})),
        });
    return table;
}

vb::Variant VorObject::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// Members every concrete object has

namespace {

void concreteVisible(IVorObject& o, qint32 v)
{
    o.setVisible(quint8(scriptbinding::yesNo(v)));
}
VorObject* concreteInner(IVorObject& o)
{
    return &o.VorObj();
}

ado::Connection* concreteDbData(IVorObject& o)
{
    return objectDbData(o.VorObj());
}

// Name, Visible, ParentSection, ParentReport and VorObj, in that order.
#define VOR_CONCRETE_MEMBERS                                                                       \
    typed(M::get<&IVorObject::Name>("Name"), "String"), M::let<&IVorObject::setName>("Name"),      \
        typed(M::get<&IVorObject::Visible>("Visible"), "Byte"),                                    \
        M::let<&concreteVisible>("Visible"),                                                       \
        typed(M::get<&IVorObject::ParentSection>("ParentSection"), "VorSection"),                  \
        typed(M::get<&IVorObject::ParentReport>("ParentReport"), "Vorbook"),                       \
        typed(M::get<&concreteInner>("VorObj"), "VorObject")
// The inner object's connection, public on every report object.
#define VOR_CONCRETE_DBDATA typed(M::get<&concreteDbData>("VorObject_dbData"), "Connection")

// Split as scripts call it: a copy a script cuts is cut as a first part, never as the
// continuation of a text from an earlier page.
template <class T> QString splitFirstPart(T& copy)
{
    return copy.Split(false);
}

// VorField

KelFont* fieldFont(VorField& f)
{
    return &f.TextFont();
}
template <qint32 VorField::*P> void fieldYesNo(VorField& f, qint32 v)
{
    f.*P = scriptbinding::yesNo(v);
}

} // namespace

const automation::MemberTable& VorField::members()
{
    using M = automation::Members<VorField>;
    static const automation::MemberTable table(
        QStringLiteral("VorField"),
        {
            VOR_VAR_GET(VorField, FieldType, "FieldTypeEnum"),
            VOR_VAR_LET(VorField, FieldType),
            VOR_VAR_GET(VorField, TextColor, "Long"),
            VOR_VAR_LET(VorField, TextColor),
            VOR_VAR_GET(VorField, TextFormat, "String"),
            VOR_VAR_LET(VorField, TextFormat),
            typed(M::get<&fieldFont>("TextFont"), "KelFont"),
            VOR_VAR_GET(VorField, FontAngle, "Long"),
            VOR_VAR_LET(VorField, FontAngle),
            VOR_VAR_GET(VorField, HorzAlign, "HorizontalAlignmentEnum"),
            VOR_VAR_LET(VorField, HorzAlign),
            VOR_VAR_GET(VorField, VertAlign, "VerticalAlignmentEnum"),
            VOR_VAR_LET(VorField, VertAlign),
            VOR_VAR_GET(VorField, MultiLine, "EvetHayirEnum"),
            VOR_YESNO_LET(VorField, MultiLine),
            VOR_VAR_GET(VorField, NoClip, "EvetHayirEnum"),
            VOR_YESNO_LET(VorField, NoClip),
            VOR_VAR_GET(VorField, WordBreak, "EvetHayirEnum"),
            VOR_YESNO_LET(VorField, WordBreak),
            VOR_VAR_GET(VorField, ExpandTabs, "EvetHayirEnum"),
            VOR_YESNO_LET(VorField, ExpandTabs),
            VOR_VAR_GET(VorField, CaseFormat, "CaseFormatEnum"),
            VOR_VAR_LET(VorField, CaseFormat),
            typed(M::get<&IVorObject::Name>("Name"), "String"),
            M::let<&IVorObject::setName>("Name"),
            typed(M::get<&VorField::Value>("Value"), ""),
            M::let<&VorField::setValue>("Value"),
            typed(M::get<&IVorObject::Visible>("Visible"), "Byte"),
            M::let<&concreteVisible>("Visible"),
            typed(M::get<&IVorObject::ParentSection>("ParentSection"), "VorSection"),
            typed(M::get<&IVorObject::ParentReport>("ParentReport"), "Vorbook"),
            typed(M::get<&concreteInner>("VorObj"), "VorObject"),
            automation::builds(typed(M::get<&VorField::CalcValue>("CalcValue"), "")),
            M::let<&VorField::setCalcValue>("CalcValue"),
            typed(M::get<&VorField::CalcHeight>("CalcHeight"), "Long"),
            automation::builds(
                typed(M::get<&VorField::FormattedValue>("FormattedValue"), "String")),
            automation::builds(
                typed(M::method<&VorField::CalculateValue>("CalculateValue"), "String")),
            typed(M::method<&VorField::Reset>("Reset"), ""),
            // Beyond the script editor's reference document.
            VOR_CONCRETE_DBDATA,
            VOR_VAR(VorField, RaisePostEvent, "Long"),
            VOR_VAR(VorField, RaisePostEventParameter, "String"),
            VOR_VAR(VorField, CrossTabValues, "String"),
            VOR_VAR(VorField, CrossTabRole, "Long"),
            VOR_VAR(VorField, ExcelCol, "Long"),
            VOR_VAR(VorField, IsPrintingComplete, "Boolean"),
            VOR_VAR(VorField, HeightOfPrintedPart, "Long"),
            automation::builds(typed(M::method<&splitFirstPart<VorField>>("Split"), "String")),
            typed(M::method<&VorField::CalcCrossValue>("CalcCrossValue", {"columnValue"}), ""),
        });
    return table;
}

vb::Variant VorField::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// VorShape, VorRTF

const automation::MemberTable& VorShape::members()
{
    using M = automation::Members<VorShape>;
    static const automation::MemberTable table(
        QStringLiteral("VorShape"), {
                                        VOR_VAR_GET(VorShape, ExtendTo, "ExtendToEnum"),
                                        VOR_VAR_LET(VorShape, ExtendTo),
                                        VOR_VAR_GET(VorShape, ShapeType, "ShapeTypeEnum"),
                                        VOR_VAR_LET(VorShape, ShapeType),
                                        VOR_CONCRETE_MEMBERS,
                                        VOR_CONCRETE_DBDATA,
                                    });
    return table;
}

vb::Variant VorShape::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

const automation::MemberTable& VorRTF::members()
{
    using M = automation::Members<VorRTF>;
    static const automation::MemberTable table(
        QStringLiteral("VorRTF"),
        {
            VOR_VAR_GET(VorRTF, Value, "String"),
            VOR_VAR_LET(VorRTF, Value),
            VOR_VAR_GET(VorRTF, CanShrink, "EvetHayirEnum"),
            VOR_YESNO_LET(VorRTF, CanShrink),
            VOR_VAR_GET(VorRTF, CanExpand, "EvetHayirEnum"),
            VOR_YESNO_LET(VorRTF, CanExpand),
            VOR_VAR_GET(VorRTF, CanSplit, "EvetHayirEnum"),
            VOR_YESNO_LET(VorRTF, CanSplit),
            VOR_VAR_GET(VorRTF, EvaluateValue, "EvetHayirEnum"),
            VOR_YESNO_LET(VorRTF, EvaluateValue),
            typed(M::method<&VorRTF::LoadFile>("LoadFile", {"spFileName"}), "Boolean"),
            VOR_CONCRETE_MEMBERS,
            // Beyond the script editor's reference document.
            VOR_CONCRETE_DBDATA,
            VOR_VAR(VorRTF, IsPrintingComplete, "Boolean"),
            VOR_VAR(VorRTF, HeightOfPrintedPart, "Long"),
            typed(M::method<&VorRTF::CalcHeight>("CalcHeight"), "Long"),
            typed(M::method<&splitFirstPart<VorRTF>>("Split"), "String"),
            typed(M::method<&VorRTF::CalculateValue>("CalculateValue"), "String"),
            typed(M::get<&VorRTF::CalcValue>("CalcValue"), "String"),
            M::let<&VorRTF::setCalcValue>("CalcValue"),
            typed(M::method<&VorRTF::Reset>("Reset"), ""),
        });
    return table;
}

vb::Variant VorRTF::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

// ---------------------------------------------------------------------------------------
// VorObjects

namespace {

IVorObject* objectsObjects(VorObjects& l, qint32 ipIndex)
{
    return l.Objects(ipIndex).get();
}
VorField* objectsFields(VorObjects& l, const vb::Variant& vpIndex)
{
    return l.Fields(vpIndex).get();
}
VorRTF* objectsRTFs(VorObjects& l, const vb::Variant& vpIndex)
{
    return l.RTFs(vpIndex).get();
}
VorShape* objectsShapes(VorObjects& l, const vb::Variant& vpIndex)
{
    return l.Shapes(vpIndex).get();
}
// CountObjects and CountSelObjects: five Integer counters written back by reference.
using Counter = void (VorObjects::*)(qint16&, qint16&, qint16&, qint16&, qint16&) const;
template <Counter Count>
void objectsCounts(VorObjects& l, vb::Variant& ipFieldCount, vb::Variant& ipRTFCount,
                   vb::Variant& ipLineCount, vb::Variant& ipRectCount, vb::Variant& ipCircleCount)
{
    qint16 f = 0, r = 0, li = 0, re = 0, c = 0;
    (l.*Count)(f, r, li, re, c);
    ipFieldCount = vb::Variant::fromInteger(f);
    ipRTFCount = vb::Variant::fromInteger(r);
    ipLineCount = vb::Variant::fromInteger(li);
    ipRectCount = vb::Variant::fromInteger(re);
    ipCircleCount = vb::Variant::fromInteger(c);
}
void objectsCalcHeight(VorObjects& l, vb::Variant& ipMinHeight, vb::Variant& ipMaxHeight)
{
    qint32 lo = 0, hi = 0;
    l.CalcHeight(lo, hi);
    ipMinHeight = vb::Variant::fromLong(lo);
    ipMaxHeight = vb::Variant::fromLong(hi);
}
VorField* objectsAddNewField(VorObjects& l, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, bool fpDraw)
{
    return l.AddNewField(X1, Y1, X2, Y2, fpDraw).get();
}
VorRTF* objectsAddNewRTF(VorObjects& l, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, bool fpDraw)
{
    return l.AddNewRTF(X1, Y1, X2, Y2, fpDraw).get();
}
VorShape* objectsAddNewShape(VorObjects& l, qint32 ipShapeType, qint32 X1, qint32 Y1, qint32 X2,
                             qint32 Y2, bool fpDraw)
{
    return l.AddNewShape(ipShapeType, X1, Y1, X2, Y2, fpDraw).get();
}
IVorObject* objectsItem(VorObjects& l, qint32 Index)
{
    return l.Item(Index).get();
}
qint32 objectsCount(VorObjects& l)
{
    return l.Count();
}
IVorObject* objectsSelectedObject(VorObjects& l)
{
    return l.SelectedObject().get();
}
IVorObject* objectsHitTest(VorObjects& l, qint32 X, qint32 Y)
{
    return l.HitTest(X, Y).get();
}
// The reference object of a nearest-neighbour search: one of this collection's
// objects, or none (left out, Nothing, or an object held elsewhere).
IVorObjectPtr listedObject(VorObjects& l, const vb::Variant& opRefObj)
{
    if (!opRefObj.isObject() || opRefObj.object().isNothing())
        return nullptr;
    vb::Object* given = &opRefObj.object().require();
    for (const IVorObjectPtr& o : l.list()) {
        if (o.get() == given || &o->VorObj() == given)
            return o;
    }
    return nullptr;
}
template <IVorObjectPtr (VorObjects::*Find)(IVorObjectPtr) const>
IVorObject* objectsNearest(VorObjects& l, const vb::Variant& opRefObj)
{
    return (l.*Find)(listedObject(l, opRefObj)).get();
}

QVector<vb::Variant> objectsEnumerate(VorObjects& l)
{
    QVector<vb::Variant> out;
    out.reserve(qsizetype(l.list().size()));
    for (const IVorObjectPtr& o : l.list())
        out.append(vb::Variant::fromBorrowed(o.get()));
    return out;
}

} // namespace

const automation::MemberTable& VorObjects::members()
{
    using M = automation::Members<VorObjects>;
    static const automation::MemberTable table(
        QStringLiteral("VorObjects"),
        {
            VOR_VAR_GET(VorObjects, ParentSection, "VorSection"),
            typed(M::get<&VorObjects::ParentReport>("ParentReport"), "Vorbook"),
            typed(M::get<&objectsObjects>("Objects", {"ipIndex"}), "VorObject"),
            typed(M::get<&objectsFields>("Fields", {"vpIndex"}), "VorField"),
            typed(M::get<&objectsRTFs>("RTFs", {"vpIndex"}), "VorRTF"),
            typed(M::get<&objectsShapes>("Shapes", {"vpIndex"}), "VorShape"),
            typed(M::method<&objectsCounts<&VorObjects::CountObjects>>(
                      "CountObjects", {"ipFieldCount", "ipRTFCount", "ipLineCount", "ipRectCount",
                                       "ipCircleCount"}),
                  "", {"Integer", "Integer", "Integer", "Integer", "Integer"}),
            typed(M::method<&objectsCalcHeight>("CalcHeight", {"ipMinHeight", "ipMaxHeight"}), "",
                  {"Long", "Long"}),
            typed(M::method<&VorObjects::CalcMinHeight>("CalcMinHeight"), "Long"),
            automation::adds(typed(
                M::method<&objectsAddNewField>("AddNewField", {"X1", "Y1", "X2", "Y2", "fpDraw"}),
                "VorField", {"Single", "Single", "Single", "Single", "Boolean"})),
            automation::adds(
                typed(M::method<&objectsAddNewRTF>("AddNewRTF", {"X1", "Y1", "X2", "Y2", "fpDraw"}),
                      "VorRTF", {"Single", "Single", "Single", "Single", "Boolean"})),
            automation::adds(typed(
                M::method<&objectsAddNewShape>("AddNewShape",
                                               {"ipShapeType", "X1", "Y1", "X2", "Y2", "fpDraw"}),
                "VorShape", {"ShapeTypeEnum", "Single", "Single", "Single", "Single", "Boolean"})),
            typed(M::method<&VorObjects::Clear>("Clear"), ""),
            typed(M::method<&objectsItem>("Item", {"Index"}), "VorObject"),
            typed(M::method<&objectsCount>("Count"), "Long"),
            typed(M::method<&VorObjects::CalculateValues>("CalculateValues"), ""),
            typed(M::method<&VorObjects::ResetFields>("ResetFields"), ""),
            // Beyond the script editor's reference document.
            VOR_VAR(VorObjects, SizeIcon, "String"),
            typed(M::get<&VorObjects::SelCount>("SelCount"), "Integer"),
            typed(M::get<&VorObjects::SelFieldCount>("SelFieldCount"), "Integer"),
            typed(M::get<&VorObjects::SelRTFCount>("SelRTFCount"), "Integer"),
            typed(M::get<&VorObjects::SelLineCount>("SelLineCount"), "Integer"),
            typed(M::get<&VorObjects::SelRectCount>("SelRectCount"), "Integer"),
            typed(M::get<&VorObjects::SelCircleCount>("SelCircleCount"), "Integer"),
            typed(M::get<&VorObjects::SelShapeCount>("SelShapeCount"), "Integer"),
            typed(M::get<&objectsSelectedObject>("SelectedObject"), "VorObject"),
            typed(M::method<&objectsNearest<&VorObjects::NearestLeft>>(
                      "NearestLeft", {automation::optional("opRefObj")}),
                  "VorObject", {"VorObject"}),
            typed(M::method<&objectsNearest<&VorObjects::NearestRight>>(
                      "NearestRight", {automation::optional("opRefObj")}),
                  "VorObject", {"VorObject"}),
            typed(M::method<&objectsNearest<&VorObjects::NearestUp>>(
                      "NearestUp", {automation::optional("opRefObj")}),
                  "VorObject", {"VorObject"}),
            typed(M::method<&objectsNearest<&VorObjects::NearestDown>>(
                      "NearestDown", {automation::optional("opRefObj")}),
                  "VorObject", {"VorObject"}),
            typed(M::method<&objectsCounts<&VorObjects::CountSelObjects>>(
                      "CountSelObjects", {"ipSelFieldCount", "ipSelRTFCount", "ipSelLineCount",
                                          "ipSelRectCount", "ipSelCircleCount"}),
                  "", {"Integer", "Integer", "Integer", "Integer", "Integer"}),
            typed(M::method<&VorObjects::SelectObjectsInRange>("SelectObjectsInRange",
                                                               {"X1", "Y1", "X2", "Y2", "Shift"}),
                  ""),
            typed(M::method<&objectsHitTest>("HitTest", {"X", "Y"}), "VorObject"),
            automation::builds(typed(M::method<&VorObjects::SaveNew>("SaveNew"), "String")),
            typed(M::method<&VorObjects::CalcCrossValues>("CalcCrossValues", {"ForValue"}), ""),
        },
        QString(), M::enumerator<&objectsEnumerate>());
    return table;
}

vb::Variant VorObjects::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    return members().invoke(this, name, type, args);
}

QVector<vb::Variant> VorObjects::enumerate()
{
    return members().enumerate(this);
}
