#pragma once

#include "platform/automation/MemberTable.h"
#include "platform/vb/Error.h"

#include <QString>

// Constants and error numbers of the data access objects, with the numbers the
// report files, scripts and callers use.
namespace ado {

enum DataType : int
{
    adEmpty = 0,
    adSmallInt = 2,
    adInteger = 3,
    adSingle = 4,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBSTR = 8,
    adBoolean = 11,
    adVariant = 12,
    adDecimal = 14,
    adTinyInt = 16,
    adUnsignedTinyInt = 17,
    adUnsignedSmallInt = 18,
    adUnsignedInt = 19,
    adBigInt = 20,
    adUnsignedBigInt = 21,
    adFileTime = 64,
    adGUID = 72,
    adBinary = 128,
    adChar = 129,
    adWChar = 130,
    adNumeric = 131,
    adUserDefined = 132,
    adDBDate = 133,
    adDBTime = 134,
    adDBTimeStamp = 135,
    adVarNumeric = 139,
    adVarChar = 200,
    adLongVarChar = 201,
    adVarWChar = 202,
    adLongVarWChar = 203,
    adVarBinary = 204,
    adLongVarBinary = 205,
};

enum CursorType : int
{
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3,
};

enum LockType : int
{
    adLockUnspecified = -1,
    adLockReadOnly = 1,
    adLockPessimistic = 2,
    adLockOptimistic = 3,
    adLockBatchOptimistic = 4,
};

enum CursorLocation : int
{
    adUseServer = 2,
    adUseClient = 3,
};

enum ObjectState : int
{
    adStateClosed = 0,
    adStateOpen = 1,
};

enum FieldAttribute : int
{
    adFldUnspecified = -1,
    adFldIsNullable = 0x20,
    adFldMayBeNull = 0x40,
    adFldLong = 0x80,
};

enum SchemaType : int
{
    adSchemaTables = 20,
};

// Error numbers raised by these objects.
namespace err {
constexpr int ArgumentsWrong = 3001;      // wrong type, out of range or conflicting
constexpr int NoCurrentRecord = 3021;     // BOF or EOF is True
constexpr int NotAllowedInContext = 3219; // operation not allowed in this context
constexpr int NotCapable = 3251;          // provider cannot do it (update, schema)
constexpr int ItemNotFound = 3265;        // no such name or ordinal
constexpr int AlreadyInCollection = 3367; // Fields.Append of a name already there
constexpr int ObjectClosed = 3704;        // the object is closed
constexpr int ObjectOpen = 3705;          // the object is open
constexpr int ProviderNotFound = 3706;    // unknown provider
constexpr int ConnectionInvalid = 3709;   // no usable connection
constexpr int ProviderError = static_cast<int>(0x80004005u);     // driver reported failure
constexpr int CommandError = static_cast<int>(0x80040E14u);      // statement failed
constexpr int BadInitString = static_cast<int>(0x80040E73u);     // malformed connection string
constexpr int NoBackwardFetch = static_cast<int>(0x80040E24u);   // forward-only cursor
constexpr int MultipleStepError = static_cast<int>(0x80040E21u); // value not accepted by a field
} // namespace err

// What a connection waits for its database unless told otherwise, in seconds, and what a
// time-out below 1 second is taken as: however a time-out is set (a report file, the
// report dialog, a script, a Connection's ConnectionTimeout or CommandTimeout), every wait
// on a database stays bounded.
constexpr int DefaultTimeout = 30;
constexpr int boundedTimeout(int seconds)
{
    return seconds < 1 ? DefaultTimeout : seconds;
}
// What a query, and a connect, that reached its bound fail with.
QString queryTimeoutText();
QString connectionTimeoutText();

// Late-bound calls of these objects count their arguments as the type library does:
// too few raise 450.
constexpr automation::CallRules memberRules{.countArguments = true};

// An error of these objects with its standard text; `source` names the class and
// member, such as "Recordset.MoveNext".
vb::Error error(int number, const QString& source, const QString& description = {});

// Byte size of a fixed-size type; 0 for the variable-size types.
int fixedSize(int type);
// True for the long types (text and binary without a declared limit).
bool isLongType(int type);
bool isTextType(int type);
bool isBinaryType(int type);
bool isDateType(int type);
// True for every type number these objects know.
bool isKnownType(int type);

} // namespace ado
