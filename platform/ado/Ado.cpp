/*
 * Turns the data-access error numbers and type numbers declared in Ado.h into text and facts.
 * error builds a vb::Error and fills in a standard description when the caller gives none.
 * fixedSize and the is…Type predicates classify a type number with a switch. Numbers with no case
 * fall to a default: "Unspecified error", a size of 0, or false.
 */
#include "platform/ado/Ado.h"

namespace ado {

namespace {

// Every err constant has its own text except ProviderError and CommandError. Those two, like any
// unlisted number, get "Unspecified error", so callers raising them pass their own description.
QString standardText(int number)
{
    switch (number) {
    case err::ArgumentsWrong:
        return QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or "
                              "are in conflict with one another.");
    case err::NoCurrentRecord:
        return QStringLiteral("Either BOF or EOF is True, or the current record has been "
                              "deleted. Requested operation requires a current record.");
    case err::NotAllowedInContext:
        return QStringLiteral("Operation is not allowed in this context.");
    case err::NotCapable:
        return QStringLiteral("Object or provider is not capable of performing requested "
                              "operation.");
    case err::ItemNotFound:
        return QStringLiteral("Item cannot be found in the collection corresponding to the "
                              "requested name or ordinal.");
    case err::AlreadyInCollection:
        return QStringLiteral("Object is already in collection. Cannot append.");
    case err::ObjectClosed:
        return QStringLiteral("Operation is not allowed when the object is closed.");
    case err::ObjectOpen:
        return QStringLiteral("Operation is not allowed when the object is open.");
    case err::ProviderNotFound:
        return QStringLiteral("Provider cannot be found. It may not be properly installed.");
    case err::ConnectionInvalid:
        return QStringLiteral("The connection cannot be used to perform this operation. It is "
                              "either closed or invalid in this context.");
    case err::BadInitString:
        return QStringLiteral("Format of the initialization string does not conform to the "
                              "OLE DB connection string grammar.");
    case err::NoBackwardFetch:
        return QStringLiteral("Rowset does not support fetching backward.");
    case err::MultipleStepError:
        return QStringLiteral("Multiple-step operation generated errors. Check each status "
                              "value.");
    default:
        return QStringLiteral("Unspecified error");
    }
}

} // namespace

QString queryTimeoutText()
{
    return QStringLiteral("Query timeout expired");
}

QString connectionTimeoutText()
{
    return QStringLiteral("Connection timeout expired");
}

vb::Error error(int number, const QString& source, const QString& description)
{
    // An empty description selects the standard text: error(err::ObjectClosed, "Connection.Close")
    // carries "Operation is not allowed when the object is closed.", while a given description is
    // kept as it is.
    return vb::Error(number, source, description.isEmpty() ? standardText(number) : description);
}

int fixedSize(int type)
{
    // Variable-size text and binary, adUserDefined, adEmpty and any unknown number all return 0,
    // so a 0 alone does not tell a variable-size type from an unknown one.
    switch (type) {
    case adTinyInt:
    case adUnsignedTinyInt:
        return 1;
    case adSmallInt:
    case adUnsignedSmallInt:
    case adBoolean:
        return 2;
    case adInteger:
    case adUnsignedInt:
    case adSingle:
        return 4;
    case adDouble:
    case adCurrency:
    case adDate:
    case adBigInt:
    case adUnsignedBigInt:
    case adFileTime:
        return 8;
    case adDBDate:
        return 6;
    case adDBTime:
        return 6;
    case adDBTimeStamp:
        return 16;
    case adGUID:
        return 16;
    case adVariant:
        return 16;
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
        return 19;
    default:
        return 0;
    }
}

bool isLongType(int type)
{
    // adBSTR and the bounded variable types are not long; only these three count.
    return type == adLongVarChar || type == adLongVarWChar || type == adLongVarBinary;
}

bool isTextType(int type)
{
    // Covers narrow and wide, fixed, variable and long text, plus adBSTR; adLongVarChar and
    // adLongVarWChar are both text and long.
    switch (type) {
    case adBSTR:
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

bool isBinaryType(int type)
{
    return type == adBinary || type == adVarBinary || type == adLongVarBinary;
}

bool isDateType(int type)
{
    // adFileTime counts as a date, although fixedSize gives it 8 bytes like adDate.
    return type == adDate || type == adFileTime || type == adDBDate || type == adDBTime ||
           type == adDBTimeStamp;
}

bool isKnownType(int type)
{
    // Lists each of the 34 DataType enumerators and nothing else, so a gap in the numbering such
    // as 9 or 13 is unknown.
    switch (type) {
    case adEmpty:
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDate:
    case adBSTR:
    case adBoolean:
    case adVariant:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adFileTime:
    case adGUID:
    case adBinary:
    case adChar:
    case adWChar:
    case adNumeric:
    case adUserDefined:
    case adDBDate:
    case adDBTime:
    case adDBTimeStamp:
    case adVarNumeric:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
    case adVarBinary:
    case adLongVarBinary:
        return true;
    default:
        return false;
    }
}

} // namespace ado
