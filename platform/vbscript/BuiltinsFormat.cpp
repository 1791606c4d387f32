/*
 * Checks the optional arguments of FormatNumber, FormatCurrency, FormatPercent and FormatDateTime,
 * then hands them to the vb formatting functions. A Null expression raises TypeMismatch instead of
 * passing Null on.
 */
#include "platform/vb/Format.h"
#include "platform/vbscript/BuiltinsPrivate.h"
#include "platform/vbscript/Operators.h"

namespace vbs::detail {

namespace {

// FormatNumber(Expression [, NumDigitsAfterDecimal [, IncludeLeadingDigit
//              [, UseParensForNegativeNumbers [, GroupDigits]]]])
vb::Variant numberFormat(Args a, QString (*format)(const vb::Variant&, int, int, int, int))
{
    // Defaults are -1 for the digit count and -2 for each of the three tristate options. A given
    // digit count must be -1 or more and a tristate -2 through 0; anything else raises
    // InvalidProcedureCall.
    int opts[4] = {-1, -2, -2, -2};
    for (std::size_t i = 0; i < 4; ++i) {
        if (given(a, i + 1)) {
            opts[i] = longArg(a[i + 1]);
            if (i == 0 ? opts[i] < -1 : (opts[i] < -2 || opts[i] > 0))
                fail(vb::err::InvalidProcedureCall);
        }
    }
    checkStringLength(opts[0]); // as many digits as that
    if (a[0].isNull())          // no number to format: a wrong type, not Null passed on
        fail(vb::err::TypeMismatch);
    return format(a[0], opts[0], opts[1], opts[2], opts[3]);
}

} // namespace

vb::Variant fnFormatNumber(State&, Args a)
{
    return numberFormat(a, vb::FormatNumber);
}

vb::Variant fnFormatCurrency(State&, Args a)
{
    return numberFormat(a, vb::FormatCurrency);
}

vb::Variant fnFormatPercent(State&, Args a)
{
    return numberFormat(a, vb::FormatPercent);
}

vb::Variant fnFormatDateTime(State&, Args a)
{
    int named = 0;
    if (given(a, 1)) {
        named = longArg(a[1]);
        // Only named formats 0 through 4 are accepted.
        if (named < 0 || named > 4)
            fail(vb::err::InvalidProcedureCall);
    }
    if (a[0].isNull())
        fail(vb::err::TypeMismatch);
    return vb::FormatDateTime(a[0], named);
}

} // namespace vbs::detail
