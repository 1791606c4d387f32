/*
 * Builds type descriptions and turns types, parameters and constants into the texts the editor
 * shows. Composite types hold their element through a shared pointer to a const TypeDesc, and
 * TypeDescToText recurses down that chain until it reaches a plain variant type. Plain names come
 * from two tables indexed by the low 12 bits of the variant number, with a gap between them.
 */
#include "typelens/description/TypeText.h"

#include "platform/vb/Convert.h"
#include "typelens/description/Logging.h"

namespace typelens {

namespace {

// Names by the low 12 bits of a variant type: 0 to 31 and 64 to 72; 15 and 32 to 63
// have none.
const char* const kLowNames[] = {
    "void",           "null",          "short",   "long",       "single", "double",
    "CURRENCY",       "DATE",          "BSTR",    "IDispatch*", "SCODE",  "boolean",
    "VARIANT",        "IUnknown*",     "wchar_t", "",           "char",   "unsigned char",
    "unsigned short", "unsigned long", "int64",   "uint64",     "int",    "unsigned int",
    "void",           "HRESULT",       "PTR",     "SAFEARRAY",  "CARRAY", "USERDEFINED",
    "LPSTR",          "LPWSTR"};
// Names for 64 upward: kHighNames[i] names kHighStart + i, so 72 maps to index 8.
const char* const kHighNames[] = {
    "FILETIME",      "BLOB",        "STREAM", "STORAGE", "STREAMED_OBJECT",
    "STORED_OBJECT", "BLOB_OBJECT", "CF",     "CLSID"};
constexpr quint16 kHighStart = 64;

// A missing element reads as an empty type with vt 0, so a bare VT_PTR prints as "void*" rather
// than failing.
TypeDesc element(const TypeDesc& type)
{
    return type.element ? *type.element : TypeDesc();
}

} // namespace

TypeDesc TypeDesc::of(quint16 vt)
{
    TypeDesc t;
    t.vt = vt;
    return t;
}

TypeDesc TypeDesc::pointerTo(TypeDesc type)
{
    TypeDesc t = of(VT_PTR);
    // Copies of the result share the pointed-to type instead of duplicating it; being const, it is
    // never changed through them.
    t.element = std::make_shared<const TypeDesc>(std::move(type));
    return t;
}

TypeDesc TypeDesc::safeArrayOf(TypeDesc element)
{
    TypeDesc t = of(VT_SAFEARRAY);
    t.element = std::make_shared<const TypeDesc>(std::move(element));
    return t;
}

TypeDesc TypeDesc::cArrayOf(TypeDesc element, QList<quint32> dims)
{
    TypeDesc t = of(VT_CARRAY);
    t.element = std::make_shared<const TypeDesc>(std::move(element));
    t.dims = std::move(dims);
    return t;
}

TypeDesc TypeDesc::userDefined(QString name)
{
    TypeDesc t = of(VT_USERDEFINED);
    t.refName = std::move(name);
    return t;
}

QString VarTypeToText(quint16 vt)
{
    // Masking keeps the low 12 bits, so VT_BYREF | VT_I4, which is 0x4003, gives index 3 and
    // "long".
    const quint16 index = vt & 0xFFF;
    if (index < std::size(kLowNames))
        return QString::fromLatin1(kLowNames[index]);
    // Indexes 32 to 63 lie between the two tables and yield an empty text.
    if (index < kHighStart)
        return QString();
    if (index < kHighStart + std::size(kHighNames))
        return QString::fromLatin1(kHighNames[index - kHighStart]);
    return QStringLiteral("BAD VARTYPE");
}

QString TypeDescToText(const TypeDesc& type)
{
    // Each pointer level appends one "*": a pointer to a pointer to long gives "long**".
    if (type.vt == VT_PTR)
        return TypeDescToText(element(type)) + QLatin1Char('*');
    if ((type.vt & 0xFFF) == VT_CARRAY) {
        QString text = TypeDescToText(element(type));
        // Dimensions follow in stored order: short with dims {2, 3} gives "short[2][3]".
        for (quint32 count : type.dims)
            text += QLatin1Char('[') + QString::number(count) + QLatin1Char(']');
        return text;
    }
    if ((type.vt & 0xFFF) == VT_SAFEARRAY)
        return QStringLiteral("SAFEARRAY(") + TypeDescToText(element(type)) + QLatin1Char(')');
    if (type.vt == VT_USERDEFINED) {
        // A failed lookup is reported before a missing name; the name shows only when both are
        // present.
        if (!type.refFound)
            return QStringLiteral("<GetRefTypeInfo failed>");
        if (!type.refName)
            return QStringLiteral("ITypeInfo::GetDocumentation() failed in VT_USERDEFINED");
        return *type.refName;
    }
    return VarTypeToText(type.vt);
}

QString InvokeKindText(int invokeKind)
{
    switch (invokeKind) {
    case INVOKE_FUNC:
        return QStringLiteral("method");
    case INVOKE_PROPERTYGET:
        return QStringLiteral("propget");
    case INVOKE_PROPERTYPUT:
        return QStringLiteral("propput");
    default:
        return QString();
    }
}

bool CountsAsOptional(int k, int paramCount, int optionalCount)
{
    // Example: 3 parameters with optionalCount 1 make only k 2 optional; with -1 the first test
    // never holds, so again only the last one, k 2, is optional.
    return k >= paramCount - optionalCount || (optionalCount == -1 && k == paramCount - 1);
}

QString ParamText(const ParamDesc& param, bool optional)
{
    // "in" never sets the separator mark, so "[in" runs straight into what follows.
    QString text;
    bool separate = false;
    // Prefixes ", " once any earlier word has set the mark, then sets it for the next word.
    auto add = [&](const char* word) {
        if (separate)
            text += QStringLiteral(", ");
        text += QLatin1String(word);
        separate = true;
    };
    if (param.flags != 0)
        text += QLatin1Char('[');
    if (param.flags & PARAMFLAG_FIN)
        text += QStringLiteral("in");
    // Setting the mark here makes later words separate: flags 0xA give "[out, retval] ".
    if (param.flags & PARAMFLAG_FOUT) {
        text += QStringLiteral("out");
        separate = true;
    }
    if (param.flags & PARAMFLAG_FLCID)
        add("lcid");
    if (param.flags & PARAMFLAG_FRETVAL)
        add("retval");
    if (optional)
        add("[optional");
    return text + QStringLiteral("] ") + TypeDescToText(param.type) + QLatin1Char(' ') + param.name;
}

QString VarDescToText(const VarDesc& var)
{
    if (var.varKind != VAR_CONST)
        return QStringLiteral("const  ") + var.name + QStringLiteral(" = ");
    QString value;
    try {
        value = vb::toString(var.value);
    } catch (const vb::Error& e) {
        // Null, objects and arrays have no text: the value stays empty.
        qCDebug(lcTypelens) << "constant" << var.name << "has no text:" << e.what();
    }
    // Quotes are added after conversion, so a string constant Report shows as 'Report'.
    if (var.value.isString())
        value = QLatin1Char('\'') + value + QLatin1Char('\'');
    return QStringLiteral("const ") + TypeDescToText(var.type) + QLatin1Char(' ') + var.name +
           QStringLiteral(" = ") + value;
}

} // namespace typelens
