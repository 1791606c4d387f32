// Stand-in for the built-in function table (see BuiltinsStub.h). Built only while
// Builtins.h is not part of the tree.
#include "platform/vbscript/BuiltinsStub.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"

#include <QHash>

namespace vbs {

namespace {

using vb::Variant;

// Any Error-typed value reads as missing, so an Error passed as the dimension argument is treated
// as if it were left out.
bool missing(const Variant& v)
{
    return v.type() == vb::VarType::Error;
}

// An object is replaced by its default property, read by invoking an empty name as a PropertyGet
// with no arguments. Any other value is returned unchanged.
Variant value(const Variant& v)
{
    if (!v.isObject())
        return v;
    return v.object().require().invoke(QString(), vb::CallType::PropertyGet, {});
}

// The argument is not passed through value, so an object reports its own type name rather than
// that of its default property.
QString typeName(const Variant& v)
{
    switch (v.type()) {
    case vb::VarType::Empty:
        return QStringLiteral("Empty");
    case vb::VarType::Null:
        return QStringLiteral("Null");
    case vb::VarType::Integer:
        return QStringLiteral("Integer");
    case vb::VarType::Long:
        return QStringLiteral("Long");
    case vb::VarType::Single:
        return QStringLiteral("Single");
    case vb::VarType::Double:
        return QStringLiteral("Double");
    case vb::VarType::Currency:
        return QStringLiteral("Currency");
    case vb::VarType::Date:
        return QStringLiteral("Date");
    case vb::VarType::String:
        return QStringLiteral("String");
    case vb::VarType::Boolean:
        return QStringLiteral("Boolean");
    case vb::VarType::Byte:
        return QStringLiteral("Byte");
    case vb::VarType::Error:
        return QStringLiteral("Error");
    case vb::VarType::Array:
        // Every array is named Variant() whatever its elements hold.
        return QStringLiteral("Variant()");
    case vb::VarType::Object: {
        vb::Object* o = v.object().get();
        // A null object reference is named Nothing.
        return o ? o->typeName() : QStringLiteral("Nothing");
    }
    default:
        return QStringLiteral("Unknown");
    }
}

const vb::Array& arrayArg(const Variant& v)
{
    // An array variant with no storage behind it is refused with TypeMismatch, the same as a value
    // that is no array.
    if (!v.isArray() || !v.array())
        throw vb::Error::runtime(vb::err::TypeMismatch);
    return *v.array();
}

int dimensionArg(const vb::Array& a, std::span<Variant> args)
{
    // The dimension is 1-based and defaults to 1. The result is 0-based: for a two-dimensional
    // array, 2 gives index 1, while 0 or 3 raises SubscriptOutOfRange.
    const int d = missing(args[1]) ? 1 : vb::toLong(args[1]);
    if (d < 1 || d > a.bounds.size())
        throw vb::Error::runtime(vb::err::SubscriptOutOfRange);
    return d - 1;
}

// Each entry gives the name, the minimum and maximum argument counts, and the function that
// computes the result.
const Builtin kBuiltins[] = {
    {"Len", 1, 1,
     [](std::span<Variant> a) -> Variant {
         // The argument is read through its default property first, so Null gives Null; any other
         // value gives the length of its text.
         const Variant v = value(a[0]);
         if (v.isNull())
             return Variant::null();
         return Variant::fromLong(qint32(vb::toText(v).size()));
     }},
    {"CStr", 1, 1, [](std::span<Variant> a) { return Variant(vb::toString(value(a[0]))); }},
    {"CInt", 1, 1,
     [](std::span<Variant> a) { return Variant::fromInteger(vb::toInteger(value(a[0]))); }},
    {"CLng", 1, 1, [](std::span<Variant> a) { return Variant::fromLong(vb::toLong(value(a[0]))); }},
    {"CDbl", 1, 1,
     [](std::span<Variant> a) { return Variant::fromDouble(vb::toDouble(value(a[0]))); }},
    {"CBool", 1, 1, [](std::span<Variant> a) { return Variant(vb::toBool(value(a[0]))); }},
    {"UCase", 1, 1,
     [](std::span<Variant> a) -> Variant {
         const Variant v = value(a[0]);
         return v.isNull() ? v : Variant(vb::ucase(vb::toText(v)));
     }},
    {"TypeName", 1, 1, [](std::span<Variant> a) { return Variant(typeName(a[0])); }},
    {"VarType", 1, 1,
     [](std::span<Variant> a) { return Variant::fromInteger(qint16(a[0].varType())); }},
    {"IsObject", 1, 1, [](std::span<Variant> a) { return Variant(a[0].isObject()); }},
    {"IsNull", 1, 1, [](std::span<Variant> a) { return Variant(a[0].isNull()); }},
    {"IsEmpty", 1, 1, [](std::span<Variant> a) { return Variant(a[0].isEmpty()); }},
    {"IsArray", 1, 1, [](std::span<Variant> a) { return Variant(a[0].isArray()); }},
    {"UBound", 1, 2,
     [](std::span<Variant> a) {
         const vb::Array& arr = arrayArg(a[0]);
         // dimensionArg has already checked the index, so the bounds lookup stays in range.
         return Variant::fromLong(arr.bounds[dimensionArg(arr, a)].upper);
     }},
    {"LBound", 1, 2,
     [](std::span<Variant> a) {
         const vb::Array& arr = arrayArg(a[0]);
         return Variant::fromLong(arr.bounds[dimensionArg(arr, a)].lower);
     }},
    {"Array", 0, -1,
     [](std::span<Variant> a) {
         // The result is a one-dimensional array starting at 0. With no arguments its bounds are 0
         // to -1, an empty array.
         auto arr = std::make_shared<vb::Array>();
         arr->bounds.push_back({0, qint32(a.size()) - 1});
         arr->data.assign(a.begin(), a.end());
         return Variant(std::move(arr));
     }},
};

} // namespace

const Builtin* findBuiltin(const QString& name)
{
    // The index is built on the first call and keyed by lowercased name, so lookups ignore case.
    static const QHash<QString, const Builtin*> table = [] {
        QHash<QString, const Builtin*> t;
        for (const Builtin& b : kBuiltins)
            t.insert(QString::fromLatin1(b.name).toLower(), &b);
        return t;
    }();
    // A name that is not in the table gives nullptr.
    return table.value(name.toLower());
}

bool findConstant(const QString& name, vb::Variant* out)
{
    // The keys are stored lowercase to match the lowercased name looked up below.
    static const QHash<QString, Variant> table = {
        {QStringLiteral("vbcrlf"), Variant(QStringLiteral("\r\n"))},
        {QStringLiteral("vbcr"), Variant(QStringLiteral("\r"))},
        {QStringLiteral("vblf"), Variant(QStringLiteral("\n"))},
        {QStringLiteral("vbtab"), Variant(QStringLiteral("\t"))},
    };
    const auto it = table.constFind(name.toLower());
    // When the name is unknown, false is returned and *out is left untouched.
    if (it == table.cend())
        return false;
    *out = *it;
    return true;
}

} // namespace vbs
