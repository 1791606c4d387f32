/*
 * Turns a function description or a list of enumeration members into fixed texts when constructed,
 * and shows them to scripts through one static member table per class. The constructor fills the
 * fields once. The getters return them, and the enumerator hands out the stored texts one Variant
 * each. A default-constructed object has empty texts, zero counts and no items.
 */
#include "typelens/FunctionDesc.h"

namespace typelens {

namespace {

// The texts as For Each gives them: a fresh String per text, so what a client holds
// never changes with the object.
QVector<vb::Variant> textItems(const QStringList& texts)
{
    // Reserved to the text count, so appending one Variant per text never reallocates.
    QVector<vb::Variant> items;
    items.reserve(texts.size());
    for (const QString& t : texts)
        items.append(vb::Variant(t));
    return items;
}

} // namespace

FunctionDesc::FunctionDesc(const FuncDesc& function)
    : m_name(function.name), m_functionType(InvokeKindText(function.invokeKind)),
      m_returnType(TypeDescToText(function.result)), m_paramCount(qint32(function.params.size())),
      m_optionalCount(function.optionalCount)
{
    // Each parameter text is built knowing whether it counts as optional, judged from its index
    // and the two counts; m_paramCount is the full size of the parameter list, so it includes the
    // args array that describeMember appends for a parameter array.
    for (qsizetype k = 0; k < function.params.size(); ++k)
        m_paramTexts.append(ParamText(function.params.at(k),
                                      CountsAsOptional(int(k), m_paramCount, m_optionalCount)));
}

QVector<vb::Variant> FunctionDesc::items() const
{
    return textItems(m_paramTexts);
}

const automation::MemberTable& FunctionDesc::members()
{
    using M = automation::Members<FunctionDesc>;
    // Built on the first call and shared by every FunctionDesc after that; PermitedReturnCount is
    // listed, though its getter always returns 0.
    static const automation::MemberTable table(
        QStringLiteral("IFunctionDesc"),
        {
            M::get<&FunctionDesc::Name>("Name"),
            M::get<&FunctionDesc::FunctionType>("FunctionType"),
            M::get<&FunctionDesc::ReturnType>("ReturnType"),
            M::get<&FunctionDesc::ParamCount>("ParamCount"),
            M::get<&FunctionDesc::OptionalParamCount>("OptionalParamCount"),
            M::get<&FunctionDesc::PermitedReturnCount>("PermitedReturnCount"),
        },
        QString(), M::enumerator<&FunctionDesc::items>(), {.countArguments = true});
    return table;
}

EnumDesc::EnumDesc(QString name, QString type, const QList<VarDesc>& members)
    : m_name(std::move(name)), m_type(std::move(type))
{
    for (const VarDesc& v : members)
        m_memberTexts.append(VarDescToText(v));
}

QVector<vb::Variant> EnumDesc::items() const
{
    return textItems(m_memberTexts);
}

const automation::MemberTable& EnumDesc::members()
{
    using M = automation::Members<EnumDesc>;
    static const automation::MemberTable table(QStringLiteral("IEnumDesc"),
                                               {
                                                   M::get<&EnumDesc::Name>("Name"),
                                                   M::get<&EnumDesc::Type>("Type"),
                                               },
                                               QString(), M::enumerator<&EnumDesc::items>(),
                                               {.countArguments = true});
    return table;
}

} // namespace typelens
