#pragma once

// For tests that call every member of a member table by name: a row names an object,
// a member, the kind of call and its arguments, and the outcome written as text.

#include "platform/automation/MemberTable.h"
#include "platform/vb/Convert.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <initializer_list>
#include <utility>

namespace membercases {

inline QString literal(const vb::Variant& v)
{
    return v.isString() ? QLatin1Char('"') + v.string() + QLatin1Char('"') : vb::toText(v);
}

// A member as lists describe it:
// "method Add(spName As String, [spType As String = \"\"]) As PropertyItem".
inline QString signature(const automation::MemberInfo& m)
{
    QStringList params;
    for (const automation::ParamInfo& p : m.params) {
        QString s = (p.byRef ? QStringLiteral("ByRef ") : QString()) + p.name +
                    QStringLiteral(" As ") + p.type;
        if (p.hasDefault)
            s += QStringLiteral(" = ") + literal(p.defaultValue);
        params << (p.optional ? QLatin1Char('[') + s + QLatin1Char(']') : s);
    }
    if (m.paramArray)
        params << QStringLiteral("ParamArray");
    QString out = automation::memberKindText(m.kind) + QLatin1Char(' ') + m.name +
                  QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!m.returnType.isEmpty())
        out += QStringLiteral(" As ") + m.returnType;
    if (m.isDefault)
        out += QStringLiteral(" default");
    return out;
}

inline QStringList signatures(const automation::MemberTable& table)
{
    QStringList out;
    for (const automation::MemberInfo& m : table.memberInfos())
        out << signature(m);
    return out;
}

// A value as rows write it: text, "Null", "<TypeName>" for an object, "#n" for error n.
inline QString outcome(const std::function<vb::Variant()>& call)
{
    try {
        const vb::Variant v = call();
        if (v.isObject())
            return v.object().get()
                       ? QLatin1Char('<') + v.object().get()->typeName() + QLatin1Char('>')
                       : QStringLiteral("<Nothing>");
        if (v.isNull())
            return QStringLiteral("Null");
        if (v.isArray())
            return QStringLiteral("<array>");
        return vb::toText(v);
    } catch (const vb::Error& e) {
        return QLatin1Char('#') + QString::number(e.number());
    }
}

// One late-bound call: on which object, what, and what comes back. After the call,
// `readBack` ("Member" or "Member(text)") is read from the same object and its outcome
// follows a "|".
struct Case
{
    const char* tag;
    const char* object;
    const char* member;
    vb::CallType type;
    QList<vb::Variant> args;
    const char* readBack;
    const char* expected;
};

// The outcome of a case called on `target` with `args` (the case's, made ready).
inline QString run(const vb::Variant& target, const Case& c, std::vector<vb::Variant> args)
{
    QString got = outcome([&] {
        return automation::invokeMember(target, QString::fromUtf8(c.member), c.type, args);
    });
    const QString readBack = QString::fromUtf8(c.readBack);
    if (readBack.isEmpty())
        return got;
    const qsizetype open = readBack.indexOf(u'(');
    std::vector<vb::Variant> index;
    if (open > 0)
        index.push_back(vb::Variant(readBack.mid(open + 1).chopped(1)));
    return got + QLatin1Char('|') + outcome([&] {
               return automation::invokeMember(target, readBack.left(open), vb::CallType::Method,
                                               index);
           });
}

// A fixture gives the object a case names (`object(key)`) and makes the case's
// arguments ready (`argument(value)`).
template <class Fixture> QString run(const Fixture& fixture, const Case& c)
{
    std::vector<vb::Variant> args;
    for (const vb::Variant& v : c.args)
        args.push_back(fixture.argument(v));
    return run(fixture.object(QString::fromUtf8(c.object)), c, std::move(args));
}

// Test rows for the cases: each row holds its case's index.
inline void addRows(const QList<Case>& cases)
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].tag) << i;
}

// Script rows: statements to run, then an expression whose outcome is compared.
inline void addScriptColumns()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
}

inline void addScriptRow(const char* tag, const char* code, const char* expression,
                         const char* expected)
{
    QTest::newRow(tag) << QString::fromUtf8(code) << QString::fromUtf8(expression)
                       << QString::fromUtf8(expected);
}

template <class Script>
QString scriptOutcome(Script& script, const QString& code, const QString& expression)
{
    return outcome([&] {
        if (!code.isEmpty())
            script.ExecuteStatement(code);
        return expression.isEmpty() ? vb::Variant() : script.Eval(expression);
    });
}

// Runs the current script row (addScriptColumns) in a new Script that holds the
// fixture's objects of those names, and compares its outcome with the row's.
template <class Script, class Fixture>
void checkScriptRow(const Fixture& fixture, std::initializer_list<const char*> names)
{
    QFETCH(QString, code);
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    Script script;
    for (const char* name : names)
        script.AddObject(QLatin1String(name), fixture.object(QLatin1String(name)));
    QCOMPARE(scriptOutcome(script, code, expression), expected);
}

inline automation::MemberKind kindOf(vb::CallType type)
{
    switch (type) {
    case vb::CallType::Method:
        return automation::MemberKind::Method;
    case vb::CallType::PropertyGet:
        return automation::MemberKind::PropertyGet;
    case vb::CallType::PropertyLet:
        return automation::MemberKind::PropertyLet;
    case vb::CallType::PropertySet:
        return automation::MemberKind::PropertySet;
    }
    return automation::MemberKind::Method;
}

// The entries of `table` that no call names with a call of their kind.
inline QStringList unreached(const automation::MemberTable& table,
                             const QList<std::pair<QString, vb::CallType>>& calls)
{
    QStringList out;
    for (const automation::MemberInfo& m : table.memberInfos()) {
        bool reached = false;
        for (const auto& [name, type] : calls)
            reached = reached ||
                      (name.compare(m.name, Qt::CaseInsensitive) == 0 && kindOf(type) == m.kind);
        if (!reached)
            out << signature(m);
    }
    return out;
}

// The entries of `table` that no case calls on an object of the table's type.
template <class Fixture>
QStringList unreached(const automation::MemberTable& table, const QList<Case>& cases,
                      const Fixture& fixture)
{
    QList<std::pair<QString, vb::CallType>> calls;
    for (const Case& c : cases) {
        const vb::Variant o = fixture.object(QString::fromUtf8(c.object));
        if (o.object().get()->typeName() == table.typeName())
            calls.append({QString::fromUtf8(c.member), c.type});
    }
    return unreached(table, calls);
}

} // namespace membercases
