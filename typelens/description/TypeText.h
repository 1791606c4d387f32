#pragma once

#include "platform/vb/Variant.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

// Types, functions and constants as data, and the texts the script editor shows for
// them. Types are described by variant type numbers, the numbering type descriptions
// use everywhere; the texts depend on nothing else.
namespace typelens {

// Variant type numbers used here by name (the others appear only as numbers).
constexpr quint16 VT_VOID = 24;
constexpr quint16 VT_I2 = 2;
constexpr quint16 VT_I4 = 3;
constexpr quint16 VT_R4 = 4;
constexpr quint16 VT_R8 = 5;
constexpr quint16 VT_CY = 6;
constexpr quint16 VT_DATE = 7;
constexpr quint16 VT_BSTR = 8;
constexpr quint16 VT_DISPATCH = 9;
constexpr quint16 VT_BOOL = 11;
constexpr quint16 VT_VARIANT = 12;
constexpr quint16 VT_UI1 = 17;
constexpr quint16 VT_UI2 = 18;
constexpr quint16 VT_UI4 = 19;
constexpr quint16 VT_I8 = 20;
constexpr quint16 VT_UI8 = 21;
constexpr quint16 VT_PTR = 26;
constexpr quint16 VT_SAFEARRAY = 27;
constexpr quint16 VT_CARRAY = 28;
constexpr quint16 VT_USERDEFINED = 29;
constexpr quint16 VT_BYREF = 0x4000;

// One type: a variant type number and, for the composite ones, what they are made of.
struct TypeDesc
{
    quint16 vt = 0;
    // VT_PTR: the type pointed to; VT_SAFEARRAY and VT_CARRAY: the element type.
    std::shared_ptr<const TypeDesc> element;
    // VT_CARRAY: the element count of each dimension, in order.
    QList<quint32> dims;
    // VT_USERDEFINED: whether the referenced type was found, and its name (none when
    // it could not be read).
    bool refFound = true;
    std::optional<QString> refName;

    static TypeDesc of(quint16 vt);
    static TypeDesc pointerTo(TypeDesc type);
    static TypeDesc safeArrayOf(TypeDesc element);
    static TypeDesc cArrayOf(TypeDesc element, QList<quint32> dims);
    static TypeDesc userDefined(QString name);
};

// The name of a variant type: "long", "BSTR", "VARIANT" ... The by-reference, array and
// vector flags are ignored; numbers above 72 give "BAD VARTYPE", unnamed ones "".
QString VarTypeToText(quint16 vt);

// The text of a type: "long*", "short[10]*", "SAFEARRAY(BSTR)", a user type's name.
QString TypeDescToText(const TypeDesc& type);

// Parameter flag bits.
constexpr quint16 PARAMFLAG_FIN = 0x1;
constexpr quint16 PARAMFLAG_FOUT = 0x2;
constexpr quint16 PARAMFLAG_FLCID = 0x4;
constexpr quint16 PARAMFLAG_FRETVAL = 0x8;
constexpr quint16 PARAMFLAG_FOPT = 0x10;
constexpr quint16 PARAMFLAG_FHASDEFAULT = 0x20;

struct ParamDesc
{
    QString name;
    TypeDesc type;
    quint16 flags = 0;
};

// How a function is called.
constexpr int INVOKE_FUNC = 1;
constexpr int INVOKE_PROPERTYGET = 2;
constexpr int INVOKE_PROPERTYPUT = 4;
constexpr int INVOKE_PROPERTYPUTREF = 8;

// One function of an interface: a method or one accessor of a property.
struct FuncDesc
{
    QString name;
    int invokeKind = INVOKE_FUNC;
    TypeDesc result = TypeDesc::of(VT_VOID);
    QList<ParamDesc> params;
    // How many of the last parameters may be left out; -1: the last one takes a
    // variable argument list.
    int optionalCount = 0;
};

// "method", "propget", "propput", or "" (put by reference and anything else).
QString InvokeKindText(int invokeKind);

// Whether parameter k of paramCount counts as optional under the function's optional
// count.
bool CountsAsOptional(int k, int paramCount, int optionalCount);

// The text of one parameter: its flags in brackets, its type and its name, as in
// "[in] BSTR name", "[out, retval] long* pVal", "[in[optional] VARIANT index" or
// "] long count" (the closing bracket always comes, the opening one only with flags).
QString ParamText(const ParamDesc& param, bool optional);

// Variable kinds.
constexpr int VAR_PERINSTANCE = 0;
constexpr int VAR_CONST = 2;

// One member variable or constant of an enumeration, structure or module.
struct VarDesc
{
    QString name;
    int varKind = VAR_CONST;
    TypeDesc type;
    vb::Variant value; // constants only
};

// "const long clrRed = 255", "const BSTR Title = 'Report'"; members that are not
// constants give "const  Name = ". The value is the script engine's text of it (so
// fractions follow the engine's locale); one without a text gives "".
QString VarDescToText(const VarDesc& var);

} // namespace typelens
