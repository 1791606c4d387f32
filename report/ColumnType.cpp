/*
 * Maps an ADO field type number to a short SQL-style label and the data-type category listed
 * beside ColumnTypeLabel. Sized labels append the column's defined size in parentheses; any type
 * not listed gives an empty label with category 0.
 */
#include "report/ColumnType.h"

#include "platform/ado/Recordset.h"

ColumnTypeLabel DescribeColumnType(int adoType, qint32 definedSize)
{
    // With definedSize 50, sized("varchar(", 1) gives label "varchar(50)" and category 1.
    const auto sized = [definedSize](const char* prefix, int category) {
        return ColumnTypeLabel{QLatin1String(prefix) + QString::number(definedSize) + u')',
                               category};
    };
    switch (adoType) {
    case 2:  // adSmallInt
    case 18: // adUnsignedSmallInt
        return {QStringLiteral("smallint"), 3};
    case 3:  // adInteger
    case 19: // adUnsignedInt
        return {QStringLiteral("int"), 4};
    case 4: // adSingle
    case 5: // adDouble
        // Single and double share one label; a double of defined size 8 gives "real(8)" with
        // category 6.
        return sized("real(", 6);
    case 6: // adCurrency
        return {QStringLiteral("money"), 8};
    case 7:   // adDate
    case 64:  // adFileTime
    case 133: // adDBDate
    case 134: // adDBTime
    case 135: // adDBTimeStamp
        return sized("datetime(", 9);
    // A BSTR column is labelled like a fixed-length char column and falls in the text category.
    case 8:   // adBSTR
    case 129: // adChar
        return sized("char(", 1);
    case 11: // adBoolean
        return {QStringLiteral("boolean"), 10};
    case 14:  // adDecimal
    case 131: // adNumeric
    case 139: // adVarNumeric
        return sized("decimal(", 7);
    case 16: // adTinyInt
    case 17: // adUnsignedTinyInt
        return {QStringLiteral("tinyint"), 2};
    case 20: // adBigInt
    case 21: // adUnsignedBigInt
        return {QStringLiteral("bigint"), 5};
    case 130: // adWChar
        return sized("nchar(", 1);
    case 200: // adVarChar
        return sized("varchar(", 1);
    // The long text types carry no size in their label.
    case 201: // adLongVarChar
        return {QStringLiteral("text"), 1};
    case 202: // adVarWChar
        return sized("nvarchar(", 1);
    case 203: // adLongVarWChar
        return {QStringLiteral("ntext"), 1};
    // An empty label with category 0, the unbound category.
    default:
        return {};
    }
}

ColumnTypeLabel DescribeColumnType(const ado::Field& field)
{
    // Reads the type and defined size from the field and labels them as the number overload does.
    return DescribeColumnType(field.type(), field.definedSize());
}
