#pragma once

#include "platform/ado/Ado.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <span>

// Helpers for the hand-written member dispatch of these objects.
namespace ado::args {

inline bool is(const QString& name, const char* member)
{
    return name.compare(QLatin1String(member), Qt::CaseInsensitive) == 0;
}

// An argument left out: beyond the end, or the "missing" marker of optional arguments.
inline bool missing(std::span<vb::Variant> args, std::size_t i)
{
    if (i >= args.size())
        return true;
    const vb::Variant& v = args[i];
    return v.type() == vb::VarType::Error &&
           std::get<vb::ErrorValue>(v.storage()).code == static_cast<qint32>(0x80020004u);
}

inline QString text(std::span<vb::Variant> args, std::size_t i, const QString& def = QString())
{
    return missing(args, i) ? def : vb::toText(args[i]);
}

inline int number(std::span<vb::Variant> args, std::size_t i, int def)
{
    return missing(args, i) ? def : vb::toLong(args[i]);
}

// The value of a property assignment (the last argument).
inline const vb::Variant& assigned(std::span<vb::Variant> args, const QString& source)
{
    if (args.empty())
        throw vb::Error::runtime(vb::err::WrongArgumentCount, source);
    return args.back();
}

inline bool isGet(vb::CallType t)
{
    return t == vb::CallType::PropertyGet || t == vb::CallType::Method;
}

inline bool isLet(vb::CallType t)
{
    return t == vb::CallType::PropertyLet || t == vb::CallType::PropertySet;
}

// One item of a Properties collection: a name and a value taken when asked.
class NamedValue : public vb::Object
{
public:
    NamedValue(QString name, vb::Variant value) : m_name(std::move(name)), m_value(std::move(value))
    {}
    QString typeName() const override { return QStringLiteral("Property"); }
    vb::Variant invoke(const QString& name, vb::CallType type, std::span<vb::Variant>) override
    {
        if (isGet(type) && (name.isEmpty() || is(name, "Value")))
            return m_value;
        if (isGet(type) && is(name, "Name"))
            return m_name;
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }

private:
    QString m_name;
    vb::Variant m_value;
};

} // namespace ado::args
