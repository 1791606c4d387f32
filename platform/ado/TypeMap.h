#pragma once

#include "platform/vb/Variant.h"

#include <QString>

class QSqlField;
class QVariant;

namespace ado {

namespace native {
struct ColumnDesc;
}

// What a Field describes: name, ADO type number, sizes and attribute bits.
struct FieldInfo
{
    QString name;
    int type = 0;
    qint32 definedSize = 0;
    int precision = 255;
    int numericScale = 255;
    int attributes = 0;
};

// A column of an SQLite statement, from its declared type ("VARCHAR(40)" gives
// adVarChar of size 40; "TEXT" a long text). Columns without a declared type
// (expressions) take the type of their first value.
FieldInfo fieldFromSqlite(const native::ColumnDesc& column);

// A column of an ODBC statement, from its SQL type code, size and digits.
FieldInfo fieldFromOdbc(const native::ColumnDesc& column);
FieldInfo fieldFromOdbc(const QSqlField& field);

// Fills in what a field appended by a caller leaves open: the byte size of fixed
// types, the long-data bit of the long types, the precision of numbers.
FieldInfo completeField(FieldInfo info);

// A value read from the database as the field's type gives it to callers. Values that
// do not fit the declared type (SQLite holds any value in any column) come back as
// they are.
vb::Variant valueFromDatabase(const QVariant& value, int type);

// A value assigned to a field of a fabricated recordset, converted to the field's
// type as VB converts (an empty text into a number or a date raises Type mismatch).
vb::Variant valueForField(const vb::Variant& value, const FieldInfo& field);

// A byte array as VB holds it (an array of Byte, lower bound 0) and back.
vb::Variant byteArray(const QByteArray& bytes);
QByteArray bytesOf(const vb::Variant& value);

} // namespace ado
