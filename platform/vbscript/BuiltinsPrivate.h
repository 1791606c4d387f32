#pragma once

// Shared by the Builtins*.cpp files only.

#include "platform/vbscript/Builtins.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

namespace vbs::detail {

using Args = std::span<vb::Variant>;

[[noreturn]] inline void fail(int number)
{
    throw vb::Error::runtime(number);
}

inline bool given(Args a, std::size_t i)
{
    return i < a.size() && !isMissingArgument(a[i]);
}

// A whole-number argument (CLng rules); Null raises 94.
inline qint32 longArg(const vb::Variant& v)
{
    if (v.isNull())
        fail(vb::err::InvalidUseOfNull);
    return vb::toLong(v);
}

// A text argument (CStr rules); Null raises 94.
inline QString textArg(const vb::Variant& v)
{
    return vb::toString(v);
}

// vbBinaryCompare (0, the default) or vbTextCompare (1); anything else raises 5.
inline int compareArg(Args a, std::size_t i)
{
    if (!given(a, i))
        return 0;
    const qint32 c = longArg(a[i]);
    if (c != 0 && c != 1)
        fail(vb::err::InvalidProcedureCall);
    return c;
}

// Strings
vb::Variant fnLeft(Args);
vb::Variant fnRight(Args);
vb::Variant fnMid(Args);
vb::Variant fnLen(Args);
vb::Variant fnInStr(Args);
vb::Variant fnInStrRev(Args);
vb::Variant fnReplace(Args);
vb::Variant fnSplit(Args);
vb::Variant fnJoin(Args);
vb::Variant fnFilter(Args);
vb::Variant fnTrim(Args);
vb::Variant fnLTrim(Args);
vb::Variant fnRTrim(Args);
vb::Variant fnUCase(Args);
vb::Variant fnLCase(Args);
vb::Variant fnSpace(Args);
vb::Variant fnString(Args);
vb::Variant fnStrComp(Args);
vb::Variant fnStrReverse(Args);
vb::Variant fnChr(Args);
vb::Variant fnChrW(Args);
vb::Variant fnAsc(Args);
vb::Variant fnAscW(Args);

// Conversions, tests, maths
vb::Variant fnCStr(Args);
vb::Variant fnCInt(Args);
vb::Variant fnCLng(Args);
vb::Variant fnCDbl(Args);
vb::Variant fnCSng(Args);
vb::Variant fnCBool(Args);
vb::Variant fnCByte(Args);
vb::Variant fnCCur(Args);
vb::Variant fnCDate(Args);
vb::Variant fnInt(Args);
vb::Variant fnFix(Args);
vb::Variant fnRound(Args);
vb::Variant fnHex(Args);
vb::Variant fnOct(Args);
vb::Variant fnIsNumeric(Args);
vb::Variant fnIsDate(Args);
vb::Variant fnIsEmpty(Args);
vb::Variant fnIsNull(Args);
vb::Variant fnIsObject(Args);
vb::Variant fnIsArray(Args);
vb::Variant fnTypeName(Args);
vb::Variant fnVarType(Args);
vb::Variant fnAbs(Args);
vb::Variant fnSgn(Args);
vb::Variant fnSqr(Args);
vb::Variant fnExp(Args);
vb::Variant fnLog(Args);
vb::Variant fnSin(Args);
vb::Variant fnCos(Args);
vb::Variant fnTan(Args);
vb::Variant fnAtn(Args);
vb::Variant fnRnd(Args);
vb::Variant fnRandomize(Args);
vb::Variant fnRGB(Args);

// Dates
vb::Variant fnNow(Args);
vb::Variant fnDate(Args);
vb::Variant fnTime(Args);
vb::Variant fnTimer(Args);
vb::Variant fnYear(Args);
vb::Variant fnMonth(Args);
vb::Variant fnDay(Args);
vb::Variant fnHour(Args);
vb::Variant fnMinute(Args);
vb::Variant fnSecond(Args);
vb::Variant fnWeekday(Args);
vb::Variant fnWeekdayName(Args);
vb::Variant fnMonthName(Args);
vb::Variant fnDateAdd(Args);
vb::Variant fnDateDiff(Args);
vb::Variant fnDatePart(Args);
vb::Variant fnDateSerial(Args);
vb::Variant fnTimeSerial(Args);
vb::Variant fnDateValue(Args);
vb::Variant fnTimeValue(Args);

// Formatting
vb::Variant fnFormatNumber(Args);
vb::Variant fnFormatCurrency(Args);
vb::Variant fnFormatPercent(Args);
vb::Variant fnFormatDateTime(Args);

} // namespace vbs::detail
