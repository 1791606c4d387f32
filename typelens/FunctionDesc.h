#pragma once

#include "platform/automation/MemberTable.h"
#include "typelens/description/TypeText.h"

#include <QStringList>

namespace typelens {

// One function of an interface as texts: name, kind, result type and one text per
// parameter (For Each gives them). Filled once when made; one made by a client is
// empty.
class FunctionDesc : public automation::Dispatch<FunctionDesc>
{
public:
    static const automation::MemberTable& members();

    FunctionDesc() = default;
    explicit FunctionDesc(const FuncDesc& function);

    QString Name() const { return m_name; }
    QString FunctionType() const { return m_functionType; }
    QString ReturnType() const { return m_returnType; }
    qint32 ParamCount() const { return m_paramCount; }
    qint32 OptionalParamCount() const { return m_optionalCount; }
    qint32 PermitedReturnCount() const { return 0; }
    const QStringList& paramTexts() const { return m_paramTexts; }

private:
    QVector<vb::Variant> items() const;

    QString m_name;
    QString m_functionType;
    QString m_returnType;
    qint32 m_paramCount = 0;
    qint32 m_optionalCount = 0;
    QStringList m_paramTexts;
};

// One enumeration of a description as texts: its name ("typedef enum Colors"), its
// kind ("enum") and one text per member (For Each gives them).
class EnumDesc : public automation::Dispatch<EnumDesc>
{
public:
    static const automation::MemberTable& members();

    EnumDesc() = default;
    EnumDesc(QString name, QString type, const QList<VarDesc>& members);

    QString Name() const { return m_name; }
    QString Type() const { return m_type; }
    const QStringList& memberTexts() const { return m_memberTexts; }

private:
    QVector<vb::Variant> items() const;

    QString m_name;
    QString m_type;
    QStringList m_memberTexts;
};

} // namespace typelens
