/*
 * Argument checks and conversions shared by the built-in functions, and the declarations of those
 * functions. Each built-in takes the caller's State, used for memory reservations and interrupt
 * checks, and a span of the arguments as written. The helpers here turn a bad argument into a
 * runtime error through fail, so a built-in can validate all its arguments before it builds
 * anything.
 */
#pragma once

// Shared by the Builtins*.cpp files only.

#include "platform/vbscript/Builtins.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

namespace vbs::detail {

using Args = std::span<vb::Variant>;
using State = BuiltinState;

// Because this never returns, a branch that calls it needs no value after it, as in compareArg.
[[noreturn]] inline void fail(int number)
{
    throw vb::Error::runtime(number);
}

inline bool given(Args a, std::size_t i)
{
    // An argument counts as given only if it lies inside the span and is not the missing-argument
    // marker, so an optional argument left off the end and one passed as missing read the same.
    return i < a.size() && !isMissingArgument(a[i]);
}

// Functions whose every argument must be a value: Null anywhere raises 94, before any
// other argument is looked at.
inline void rejectNull(Args a)
{
    // Every argument is checked in order, so a Null raises 94 even when an earlier argument is
    // otherwise invalid.
    for (const vb::Variant& v : a)
        if (v.isNull())
            fail(vb::err::InvalidUseOfNull);
}

// A whole-number argument (CLng rules); Null raises 94.
inline qint32 longArg(const vb::Variant& v)
{
    // Null is refused here with InvalidUseOfNull before toLong sees it.
    if (v.isNull())
        fail(vb::err::InvalidUseOfNull);
    return vb::toLong(v);
}

// A text argument (CStr rules); Null raises 94.
inline QString textArg(const vb::Variant& v)
{
    // Callers that must let a Null text through, such as Left or Len, test isNull before calling
    // this.
    return vb::toString(v);
}

// vbBinaryCompare (0, the default) or vbTextCompare (1); anything else raises 5.
inline int compareArg(Args a, std::size_t i)
{
    if (!given(a, i))
        return 0;
    // An explicit Null compare argument raises 94 through longArg rather than falling back to
    // binary comparison.
    const qint32 c = longArg(a[i]);
    // For example, 2 or -1 raises 5 (InvalidProcedureCall).
    if (c != 0 && c != 1)
        fail(vb::err::InvalidProcedureCall);
    return c;
}

// Strings
vb::Variant fnLeft(State&, Args);
// Each function reads its required positions directly, as in a[1], so the span must hold at least
// that many entries.
vb::Variant fnRight(State&, Args);
vb::Variant fnMid(State&, Args);
vb::Variant fnLen(State&, Args);
vb::Variant fnInStr(State&, Args);
vb::Variant fnInStrRev(State&, Args);
vb::Variant fnReplace(State&, Args);
vb::Variant fnSplit(State&, Args);
vb::Variant fnJoin(State&, Args);
vb::Variant fnFilter(State&, Args);
vb::Variant fnTrim(State&, Args);
vb::Variant fnLTrim(State&, Args);
vb::Variant fnRTrim(State&, Args);
vb::Variant fnUCase(State&, Args);
vb::Variant fnLCase(State&, Args);
vb::Variant fnSpace(State&, Args);
vb::Variant fnString(State&, Args);
vb::Variant fnStrComp(State&, Args);
vb::Variant fnStrReverse(State&, Args);
vb::Variant fnChr(State&, Args);
vb::Variant fnChrW(State&, Args);
vb::Variant fnAsc(State&, Args);
vb::Variant fnAscW(State&, Args);

// Conversions, tests, maths
vb::Variant fnCStr(State&, Args);
vb::Variant fnCInt(State&, Args);
vb::Variant fnCLng(State&, Args);
vb::Variant fnCDbl(State&, Args);
vb::Variant fnCSng(State&, Args);
vb::Variant fnCBool(State&, Args);
vb::Variant fnCByte(State&, Args);
vb::Variant fnCCur(State&, Args);
vb::Variant fnCDate(State&, Args);
vb::Variant fnInt(State&, Args);
vb::Variant fnFix(State&, Args);
vb::Variant fnRound(State&, Args);
vb::Variant fnHex(State&, Args);
vb::Variant fnOct(State&, Args);
vb::Variant fnIsNumeric(State&, Args);
vb::Variant fnIsDate(State&, Args);
vb::Variant fnIsEmpty(State&, Args);
vb::Variant fnIsNull(State&, Args);
vb::Variant fnIsObject(State&, Args);
vb::Variant fnIsArray(State&, Args);
vb::Variant fnTypeName(State&, Args);
vb::Variant fnVarType(State&, Args);
vb::Variant fnAbs(State&, Args);
vb::Variant fnSgn(State&, Args);
vb::Variant fnSqr(State&, Args);
vb::Variant fnExp(State&, Args);
vb::Variant fnLog(State&, Args);
vb::Variant fnSin(State&, Args);
vb::Variant fnCos(State&, Args);
vb::Variant fnTan(State&, Args);
vb::Variant fnAtn(State&, Args);
vb::Variant fnRnd(State&, Args);
vb::Variant fnRandomize(State&, Args);
vb::Variant fnRGB(State&, Args);

// Dates
vb::Variant fnNow(State&, Args);
vb::Variant fnDate(State&, Args);
vb::Variant fnTime(State&, Args);
vb::Variant fnTimer(State&, Args);
vb::Variant fnYear(State&, Args);
vb::Variant fnMonth(State&, Args);
vb::Variant fnDay(State&, Args);
vb::Variant fnHour(State&, Args);
vb::Variant fnMinute(State&, Args);
vb::Variant fnSecond(State&, Args);
vb::Variant fnWeekday(State&, Args);
vb::Variant fnWeekdayName(State&, Args);
vb::Variant fnMonthName(State&, Args);
vb::Variant fnDateAdd(State&, Args);
vb::Variant fnDateDiff(State&, Args);
vb::Variant fnDatePart(State&, Args);
vb::Variant fnDateSerial(State&, Args);
vb::Variant fnTimeSerial(State&, Args);
vb::Variant fnDateValue(State&, Args);
vb::Variant fnTimeValue(State&, Args);

// Formatting
vb::Variant fnFormatNumber(State&, Args);
vb::Variant fnFormatCurrency(State&, Args);
vb::Variant fnFormatPercent(State&, Args);
vb::Variant fnFormatDateTime(State&, Args);

} // namespace vbs::detail
