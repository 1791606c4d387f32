/*
 * Builds the function list an Identify exposes, either from a description file's functions passed
 * to the constructor or from the member table of a live object. describeMember maps each member
 * table entry into the same FuncDesc form a description file gives: typeOfScriptName turns script
 * type names into variant types and invokeKindOf turns member kinds into invoke kinds. Each
 * FuncDesc becomes a shared FunctionDesc; the enumerator wraps these for For Each, and Clear
 * empties the list.
 */
#include "typelens/Identify.h"

#include "platform/vb/Text.h"

#include <QApplication>
#include <QMessageBox>

namespace typelens {

namespace {

// Objects that do not describe their members answer this, as an object without type
// information does when asked for it.
constexpr int kNoDescription = static_cast<int>(0x8002000Bu);

// An empty name stands for no value (void), a name found in kTypes gives its variant type, and any
// other name falls through to a user-defined type rather than failing.
TypeDesc typeOfScriptName(const QString& name)
{
    static const struct
    {
        const char* name;
        quint16 vt;
    } kTypes[] = {
        {"String", VT_BSTR},  {"Long", VT_I4},         {"Integer", VT_I2},      {"Byte", VT_UI1},
        {"Boolean", VT_BOOL}, {"Double", VT_R8},       {"Single", VT_R4},       {"Date", VT_DATE},
        {"Currency", VT_CY},  {"Variant", VT_VARIANT}, {"Object", VT_DISPATCH},
    };
    if (name.isEmpty())
        return TypeDesc::of(VT_VOID);
    for (const auto& t : kTypes)
        if (vb::equalsText(name, QLatin1String(t.name)))
            return TypeDesc::of(t.vt);
    // A class or enumeration of the object model, named as the member table names it.
    return TypeDesc::userDefined(name);
}

int invokeKindOf(automation::MemberKind kind)
{
    switch (kind) {
    case automation::MemberKind::Method:
        return INVOKE_FUNC;
    case automation::MemberKind::PropertyGet:
        return INVOKE_PROPERTYGET;
    case automation::MemberKind::PropertyLet:
        return INVOKE_PROPERTYPUT;
    case automation::MemberKind::PropertySet:
        return INVOKE_PROPERTYPUTREF;
    }
    // Reached only for a kind outside the four enumerators, which is then described as a plain
    // method.
    return INVOKE_FUNC;
}

// A member of a member table as a function: its invoke kind, its types as variant
// types, and its parameters with their flags (ByRef ones in and out).
FuncDesc describeMember(const automation::MemberInfo& member)
{
    FuncDesc f;
    f.name = member.name;
    f.invokeKind = invokeKindOf(member.kind);
    f.result = typeOfScriptName(member.returnType);
    for (const automation::ParamInfo& p : member.params) {
        ParamDesc param;
        param.name = p.name;
        param.type = typeOfScriptName(p.type);
        // Every parameter is an in parameter; a ByRef Long, for example, becomes a pointer to
        // VT_I4 flagged both in and out.
        param.flags = PARAMFLAG_FIN;
        if (p.byRef) {
            param.type = TypeDesc::pointerTo(param.type);
            param.flags |= PARAMFLAG_FOUT;
        }
        if (p.optional)
            param.flags |= PARAMFLAG_FOPT;
        if (p.hasDefault)
            param.flags |= PARAMFLAG_FHASDEFAULT;
        f.params.append(param);
    }
    // Counted from the declared parameters only: three parameters with one required give 2.
    f.optionalCount = int(member.params.size()) - member.requiredCount();
    if (member.paramArray) {
        // Any number of arguments: one array parameter that takes the list.
        f.params.append(ParamDesc{QStringLiteral("args"),
                                  TypeDesc::safeArrayOf(TypeDesc::of(VT_VARIANT)), PARAMFLAG_FIN});
        // Replaces the count computed above once the args array has been appended after the
        // declared parameters.
        f.optionalCount = -1;
    }
    return f;
}

} // namespace

Identify::Identify(QString name, QString type, const QList<FuncDesc>& functions)
    : m_name(std::move(name)), m_type(std::move(type))
{
    for (const FuncDesc& f : functions)
        m_functions.append(std::make_shared<FunctionDesc>(f));
}

void Identify::ObjectDispatch(const vb::Variant& pDispatch)
{
    static const QString source = QStringLiteral("Identify.ObjectDispatch");
    // A Variant that holds no object and one whose object pointer is null both end in
    // ObjectRequired.
    const vb::Object* object = pDispatch.isObject() ? pDispatch.object().get() : nullptr;
    if (!object)
        throw vb::Error::runtime(vb::err::ObjectRequired, source);
    // Both checks run before the loop appends anything; moving the loop above either check would
    // let a failing call leave part of the list behind.
    const automation::MemberTable* table = automation::memberTableOf(object);
    if (!table)
        throw vb::Error(kNoDescription, source,
                        QStringLiteral("The object does not describe its members."));
    // Members are appended in the table's order, after any functions already held.
    for (const automation::MemberEntry& e : table->members())
        m_functions.append(std::make_shared<FunctionDesc>(describeMember(e.info)));
}

void Identify::About()
{
    // The cast gives null when no application exists or when it is a QCoreApplication without
    // widgets, where a message box cannot be shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About Typelens"),
                    QStringLiteral("Typelens 1.0\nDescribes the members of objects and of "
                                   "description files for the script editor."),
                    QMessageBox::Ok);
    // Application modal, so other windows take no input while exec runs its own event loop until
    // Ok is pressed.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QVector<vb::Variant> Identify::items() const
{
    // Each call builds a new list that wraps the held FunctionDesc objects in their stored order.
    QVector<vb::Variant> items;
    items.reserve(m_functions.size());
    for (const std::shared_ptr<FunctionDesc>& f : m_functions)
        items.append(vb::Variant::fromObject(f));
    return items;
}

const automation::MemberTable& Identify::members()
{
    using M = automation::Members<Identify>;
    using automation::Param;
    // Built on the first call; scripts can call only the five names listed here, and
    // ObjectDispatch declares its one parameter as an Object.
    static const automation::MemberTable table(
        QStringLiteral("IIdentify"),
        {
            M::method<&Identify::ObjectDispatch>("ObjectDispatch",
                                                 {Param("pDispatch").as("Object")}),
            M::method<&Identify::Clear>("Clear"),
            M::method<&Identify::About>("About"),
            M::get<&Identify::Name>("Name"),
            M::get<&Identify::Type>("Type"),
        },
        QString(), M::enumerator<&Identify::items>(), {.countArguments = true});
    return table;
}

} // namespace typelens
