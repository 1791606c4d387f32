#pragma once

#include "typelens/description/TypeText.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Description files: what a type library is to the script editor, read as data. A file
// is a D-Bus introspection document (interfaces with their methods, properties and
// arguments), which may also hold enumerations in this form:
//
//   <enum name="Colors" type="i">          (type: a D-Bus type signature, "i" when left out)
//     <member name="clrRed" value="255"/>
//   </enum>
//
// Nothing in a file is run or fetched: document type declarations with entities or a
// DTD, files that are not regular files and files over kMaxDescriptionSize are refused.
namespace typelens {

constexpr qint64 kMaxDescriptionSize = 4 * 1024 * 1024;

// One type a file describes.
struct DescribedType
{
    enum class Kind
    {
        Interface,
        Enum
    };
    Kind kind = Kind::Interface;
    QString name;
    QList<FuncDesc> functions; // an interface's methods and property accessors
    QList<VarDesc> members;    // an enumeration's constants
};

// The types of a file in document order, each name once (the first wins). Raises
// TypeLibraryError when the file cannot be read or is not a description.
QList<DescribedType> readDescriptionFile(const QString& path);
QList<DescribedType> readDescription(const QByteArray& data);

// What a file that is no description raises, as a type library that does not load.
constexpr int TypeLibraryError = static_cast<int>(0x80029C4Au);

// A D-Bus type signature of one complete type as a type: "i" long, "s" BSTR, "as"
// SAFEARRAY(BSTR), "a{sv}" SAFEARRAY(VARIANT), a structure VARIANT; anything that is
// not one complete type gives VARIANT.
TypeDesc typeOfSignature(const QString& signature);

} // namespace typelens
