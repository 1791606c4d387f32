/*
 * Implements the date and time built-ins on top of vb::Date serial numbers. Each date is first
 * turned into Parts: seconds on one straight line from the epoch, the whole day number, the Qt
 * calendar date and the time of day. Arithmetic and differences work on those seconds or day
 * numbers, and fromLinear turns the result back into a serial. Dates built by DateAdd, DateSerial
 * and TimeSerial go through checkedRange, which raises InvalidProcedureCall outside the years 100
 * through 9999. The firstdayofweek and firstweekofyear arguments are checked before a Null date is
 * passed through, so a bad option raises even then.
 */
#include "platform/vbscript/BuiltinsPrivate.h"
#include "platform/vbscript/Operators.h"

#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace vbs::detail {

namespace {

// Day 0 of the serial numbers; every day number in this file counts from it.
const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// A date as seconds on one straight line from the epoch. The serial number is not
// straight before the epoch: -1.25 is 29 December 1899, 06:00 (the fraction is the
// time of day whatever the sign), so arithmetic goes through this form.
qint64 linearSeconds(vb::Date d)
{
    const double whole = std::trunc(d.serial);
    const double frac = std::fabs(d.serial - whole);
    // The fraction counts forward from midnight even for a negative serial, so -1.25 gives -86400
    // + 21600 = -64800 seconds; rounding to whole seconds drops any part of a second.
    return qint64(whole) * 86400 + qint64(vb::roundHalfEven(frac * 86400.0));
}

// Division that rounds toward minus infinity, so negative seconds land in the day before the
// epoch: floorDiv(-64800, 86400) is -1 where plain division gives 0. Every caller here passes a
// positive constant as b.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Inverse of linearSeconds: it splits the seconds into a floored day and a non-negative remainder,
// and puts the fraction away from zero for negative days. For -64800 that is day -1, fraction
// 0.25, serial -1.25.
vb::Date fromLinear(qint64 secs)
{
    const qint64 days = floorDiv(secs, 86400);
    const double frac = double(secs - days * 86400) / 86400.0;
    return vb::Date{days < 0 ? double(days) - frac : double(days) + frac};
}

// A date computed once by partsOf: its calendar date, time of day, whole day number and seconds
// from the epoch, so callers never redo the serial conversion.
struct Parts
{
    QDate date;
    int hour = 0, minute = 0, second = 0;
    qint64 day = 0; // whole days from the epoch
    // Seconds from the epoch as linearSeconds gives them; linear - day * 86400 always lies in 0
    // through 86399.
    qint64 linear = 0;
};

// The time fields come from the seconds of the day, which floorDiv keeps non-negative. For -64800
// that is day -1 (29 December 1899) with 21600 seconds left, which is hour 6.
Parts partsOf(vb::Date d)
{
    Parts p;
    p.linear = linearSeconds(d);
    p.day = floorDiv(p.linear, 86400);
    const qint64 secs = p.linear - p.day * 86400;
    p.date = epoch().addDays(p.day);
    p.hour = int(secs / 3600);
    p.minute = int(secs / 60 % 60);
    p.second = int(secs % 60);
    return p;
}

vb::Date dateArg(const vb::Variant& v)
{
    return vb::toDate(ops::valueOf(v));
}

// A calendar date plus a number of seconds into it, as a serial. Raises InvalidProcedureCall for
// an invalid date or a year outside 100 through 9999.
vb::Date checkedRange(const QDate& date, qint64 secsOfDay)
{
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        fail(vb::err::InvalidProcedureCall);
    return fromLinear(epoch().daysTo(date) * 86400 + secsOfDay);
}

// Range-checks a linear second count by splitting it into its floored day and the seconds of that
// day.
vb::Date checkedLinear(qint64 secs)
{
    const qint64 days = floorDiv(secs, 86400);
    return checkedRange(epoch().addDays(days), secs - days * 86400);
}

// Sunday = 1 ... Saturday = 7, as VB numbers days.
int vbDayOfWeek(const QDate& d)
{
    return d.dayOfWeek() % 7 + 1;
}

// The first day of the week of the engine's locale, never the process environment's.
int systemFirstDay()
{
    return int(vb::locale().firstDayOfWeek) % 7 + 1;
}

// firstdayofweek argument: vbSunday (default) ... vbSaturday, 0 for the system's.
int firstDayArg(Args a, std::size_t i, int byDefault = 1)
{
    int f = byDefault;
    if (given(a, i))
        f = longArg(a[i]);
    // Values outside 0 through 7 raise InvalidProcedureCall. byDefault is 1 (Sunday) for all
    // callers except WeekdayName, whose default of 0 means the locale's first day.
    if (f < 0 || f > 7)
        fail(vb::err::InvalidProcedureCall);
    return f == 0 ? systemFirstDay() : f;
}

// firstweekofyear argument: 1 is the week of 1 January (also the default, and what 0 becomes), 2
// is the first week with four days in the year, 3 is the first full week. Anything else raises
// InvalidProcedureCall.
int firstWeekArg(Args a, std::size_t i)
{
    int f = 1;
    if (given(a, i))
        f = longArg(a[i]);
    if (f < 0 || f > 3)
        fail(vb::err::InvalidProcedureCall);
    return f == 0 ? 1 : f;
}

// Position 1 through 7 of d in a week that starts on firstDay, both in Sunday = 1 numbering. A
// Wednesday (4) with Monday (2) first gives (4 - 2 + 7) % 7 + 1 = 3.
int weekdayFrom(const QDate& d, int firstDay)
{
    return (vbDayOfWeek(d) - firstDay + 7) % 7 + 1;
}

// Day number (from the epoch) on which week 1 of `year` starts.
qint64 firstWeekStart(int year, int firstDay, int firstWeek)
{
    const QDate jan1(year, 1, 1);
    const qint64 day = epoch().daysTo(jan1);
    const int wd = weekdayFrom(jan1, firstDay);
    // wd is the position of 1 January in its week, so 8 - wd days of that week fall in the new
    // year. Under rule 2, wd = 5 leaves three days, so week 1 starts at day + 3; wd = 3 leaves
    // five, so it starts two days back in December.
    switch (firstWeek) {
    case 2: // the first week with at least four days in the new year
        return 8 - wd >= 4 ? day - (wd - 1) : day + (8 - wd);
    case 3: // the first full week
        return wd == 1 ? day : day + (8 - wd);
    default: // the week of 1 January
        return day - (wd - 1);
    }
}

int weekOfYear(const Parts& p, int firstDay, int firstWeek)
{
    qint64 start = firstWeekStart(p.date.year(), firstDay, firstWeek);
    // A date before week 1 of its own year, such as 1 January under rule 3, is counted from week 1
    // of the year before and so gets that year's last week number.
    if (p.day < start)
        start = firstWeekStart(p.date.year() - 1, firstDay, firstWeek);
    return int((p.day - start) / 7 + 1);
}

enum class Interval
{
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Weekday,
    Week,
    Hour,
    Minute,
    Second
};

Interval intervalArg(const vb::Variant& v)
{
    const QString s = vb::lcase(textArg(v));
    static const struct
    {
        const char* name;
        Interval interval;
    } names[] = {
        {"yyyy", Interval::Year},   {"q", Interval::Quarter}, {"m", Interval::Month},
        {"y", Interval::DayOfYear}, {"d", Interval::Day},     {"w", Interval::Weekday},
        {"ww", Interval::Week},     {"h", Interval::Hour},    {"n", Interval::Minute},
        {"s", Interval::Second},
    };
    // Lower-cased exact match, so "ww" and "w" never match each other whatever the order; an
    // unknown interval raises InvalidProcedureCall.
    for (const auto& n : names)
        if (s == QLatin1String(n.name))
            return n.interval;
    fail(vb::err::InvalidProcedureCall);
}

// Shared by Year through Second. A Null argument comes back unchanged; any other argument becomes
// Parts, and the chosen field is returned as an Integer.
vb::Variant partFunction(Args a, int (*part)(const Parts&))
{
    if (a[0].isNull())
        return a[0];
    return vb::Variant::fromInteger(qint16(part(partsOf(dateArg(a[0])))));
}

// Differences are computed in 64 bits and raise Overflow only when the result does not fit a Long.
vb::Variant longResult(qint64 v)
{
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        fail(vb::err::Overflow);
    return vb::Variant::fromLong(qint32(v));
}

} // namespace

vb::Variant fnNow(State&, Args)
{
    return vb::Variant(vb::dateFromDateTime(QDateTime::currentDateTime()));
}

vb::Variant fnDate(State&, Args)
{
    // Today at midnight, so the serial has no fraction.
    return vb::Variant(vb::dateFromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0))));
}

vb::Variant fnTime(State&, Args)
{
    const QTime t = QTime::currentTime();
    // Whole seconds only: milliseconds are dropped, and the serial is a fraction of a day with no
    // date part.
    return vb::Variant(vb::Date{(t.hour() * 3600 + t.minute() * 60 + t.second()) / 86400.0});
}

vb::Variant fnTimer(State&, Args)
{
    // Seconds since midnight, milliseconds included, as a Single.
    return vb::Variant::fromSingle(float(QTime::currentTime().msecsSinceStartOfDay() / 1000.0));
}

vb::Variant fnYear(State&, Args a)
{
    return partFunction(a, [](const Parts& p) { return p.date.year(); });
}
vb::Variant fnMonth(State&, Args a)
{
    return partFunction(a, [](const Parts& p) { return p.date.month(); });
}
vb::Variant fnDay(State&, Args a)
{
    return partFunction(a, [](const Parts& p) { return p.date.day(); });
}
vb::Variant fnHour(State&, Args a)
{
    return partFunction(a, [](const Parts& p) { return p.hour; });
}
vb::Variant fnMinute(State&, Args a)
{
    return partFunction(a, [](const Parts& p) { return p.minute; });
}
vb::Variant fnSecond(State&, Args a)
{
    return partFunction(a, [](const Parts& p) { return p.second; });
}

vb::Variant fnWeekday(State&, Args a)
{
    const int firstDay = firstDayArg(a, 1);
    if (a[0].isNull())
        return a[0];
    return vb::Variant::fromInteger(qint16(weekdayFrom(partsOf(dateArg(a[0])).date, firstDay)));
}

// Day and month names come from the engine's locale, as the first day of the week does.
vb::Variant fnWeekdayName(State&, Args a)
{
    rejectNull(a);
    const qint32 weekday = longArg(a[0]);
    const bool abbreviate = given(a, 1) && vb::toBool(a[1]);
    const int firstDay = firstDayArg(a, 2, 0);
    if (weekday < 1 || weekday > 7)
        fail(vb::err::InvalidProcedureCall);
    // weekday counts from firstDay: weekday 1 with Monday (2) first gives (0 + 1) % 7 + 1 = 2,
    // Monday. qtDay then maps Sunday = 1 ... Saturday = 7 onto Qt's Monday = 1 ... Sunday = 7.
    const int vbDay = (weekday - 1 + firstDay - 1) % 7 + 1; // Sunday = 1
    const int qtDay = vbDay == 1 ? 7 : vbDay - 1;
    return vb::locale().names.dayName(qtDay,
                                      abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

vb::Variant fnMonthName(State&, Args a)
{
    rejectNull(a);
    const qint32 month = longArg(a[0]);
    const bool abbreviate = given(a, 1) && vb::toBool(a[1]);
    if (month < 1 || month > 12)
        fail(vb::err::InvalidProcedureCall);
    return vb::locale().names.monthName(month,
                                        abbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}

vb::Variant fnDateAdd(State&, Args a)
{
    const Interval interval = intervalArg(a[0]);
    const qint64 n = longArg(a[1]);
    if (a[2].isNull())
        return a[2];
    const Parts p = partsOf(dateArg(a[2]));
    // Results built from months keep the time of day unchanged.
    const qint64 secsOfDay = p.linear - p.day * 86400;
    switch (interval) {
    case Interval::Year:
    case Interval::Quarter:
    case Interval::Month: {
        const qint64 months = interval == Interval::Year      ? n * 12
                              : interval == Interval::Quarter ? n * 3
                                                              : n;
        // Year and quarter counts are turned into months first. For 31 January 2024 plus one
        // month, total is 2024 * 12 + 0 + 1, which gives year 2024 and month 2, and the day is cut
        // to 29.
        const qint64 total = qint64(p.date.year()) * 12 + (p.date.month() - 1) + months;
        const qint64 year = floorDiv(total, 12);
        // Checked before the int cast and before QDate is built, because a large n can move the
        // year far out of range.
        if (year < 100 || year > 9999)
            fail(vb::err::InvalidProcedureCall);
        const int month = int(total - year * 12) + 1;
        // The day stays, cut to the last day of a shorter month.
        const int day = std::min(p.date.day(), QDate(int(year), month, 1).daysInMonth());
        return vb::Variant(checkedRange(QDate(int(year), month, day), secsOfDay));
    }
    case Interval::DayOfYear:
    case Interval::Day:
    case Interval::Weekday:
        // d, y and w all add whole days. These and the remaining intervals add a fixed number of
        // seconds to the linear form, so the time of day can carry across midnight.
        return vb::Variant(checkedLinear(p.linear + n * 86400));
    case Interval::Week:
        return vb::Variant(checkedLinear(p.linear + n * 7 * 86400));
    case Interval::Hour:
        return vb::Variant(checkedLinear(p.linear + n * 3600));
    case Interval::Minute:
        return vb::Variant(checkedLinear(p.linear + n * 60));
    case Interval::Second:
        return vb::Variant(checkedLinear(p.linear + n));
    }
    return {};
}

vb::Variant fnDateDiff(State&, Args a)
{
    const Interval interval = intervalArg(a[0]);
    const int firstDay = firstDayArg(a, 3);
    // Called only so that a bad value raises; the value itself changes no difference.
    firstWeekArg(a, 4);
    if (a[1].isNull() || a[2].isNull())
        return vb::Variant::null();
    const Parts p1 = partsOf(dateArg(a[1]));
    const Parts p2 = partsOf(dateArg(a[2]));
    // Counts calendar boundaries crossed, not time elapsed: 31 December 2023 to 1 January 2024 is
    // one year, one month and one day apart.
    switch (interval) {
    case Interval::Year:
        return longResult(p2.date.year() - p1.date.year());
    case Interval::Quarter:
        return longResult((p2.date.year() * 4 + (p2.date.month() - 1) / 3) -
                          (p1.date.year() * 4 + (p1.date.month() - 1) / 3));
    case Interval::Month:
        return longResult((p2.date.year() * 12 + p2.date.month()) -
                          (p1.date.year() * 12 + p1.date.month()));
    case Interval::DayOfYear:
    case Interval::Day:
        return longResult(p2.day - p1.day);
    case Interval::Weekday:
        // Whole seven-day spans, truncated toward zero, so ten days back gives -1.
        return longResult((p2.day - p1.day) / 7);
    case Interval::Week: {
        // Each date moves back to the start of its firstDay week, so Week counts the week starts
        // crossed: Saturday to the following Sunday is 1 when Sunday comes first.
        const qint64 w1 = p1.day - (weekdayFrom(p1.date, firstDay) - 1);
        const qint64 w2 = p2.day - (weekdayFrom(p2.date, firstDay) - 1);
        return longResult((w2 - w1) / 7);
    }
    case Interval::Hour:
        // floorDiv keeps hour and minute boundaries right before the epoch, where plain division
        // would round toward zero.
        return longResult(floorDiv(p2.linear, 3600) - floorDiv(p1.linear, 3600));
    case Interval::Minute:
        return longResult(floorDiv(p2.linear, 60) - floorDiv(p1.linear, 60));
    case Interval::Second:
        return longResult(p2.linear - p1.linear);
    }
    return {};
}

vb::Variant fnDatePart(State&, Args a)
{
    const Interval interval = intervalArg(a[0]);
    const int firstDay = firstDayArg(a, 2);
    const int firstWeek = firstWeekArg(a, 3);
    if (a[1].isNull())
        return a[1];
    const Parts p = partsOf(dateArg(a[1]));
    int r = 0;
    switch (interval) {
    case Interval::Year:
        r = p.date.year();
        break;
    case Interval::Quarter:
        r = (p.date.month() - 1) / 3 + 1;
        break;
    case Interval::Month:
        r = p.date.month();
        break;
    case Interval::DayOfYear:
        r = p.date.dayOfYear();
        break;
    case Interval::Day:
        r = p.date.day();
        break;
    case Interval::Weekday:
        r = weekdayFrom(p.date, firstDay);
        break;
    case Interval::Week:
        r = weekOfYear(p, firstDay, firstWeek);
        break;
    case Interval::Hour:
        r = p.hour;
        break;
    case Interval::Minute:
        r = p.minute;
        break;
    case Interval::Second:
        r = p.second;
        break;
    }
    return vb::Variant::fromInteger(qint16(r));
}

vb::Variant fnDateSerial(State&, Args a)
{
    qint64 year = vb::toInteger(a[0]);
    const qint64 month = vb::toInteger(a[1]);
    const qint64 day = vb::toInteger(a[2]);
    // Two-digit years: 0 through 29 become 2000 through 2029, and 30 through 99 become 1930
    // through 1999. Negative years are left as they are.
    if (year >= 0 && year < 30)
        year += 2000;
    else if (year >= 30 && year < 100)
        year += 1900;
    // Months and days outside their ranges carry into the year and month.
    const qint64 total = year * 12 + (month - 1);
    // DateSerial(2024, 14, 1) gives total 2024 * 12 + 13, so y is 2025 and m is 2.
    const qint64 y = floorDiv(total, 12);
    const int m = int(total - y * 12) + 1;
    // Checked before QDate is built; checkedRange checks again once the day offset is added.
    if (y < 100 || y > 9999)
        fail(vb::err::InvalidProcedureCall);
    // The day goes through addDays, so 0 is the last day of the month before: DateSerial(2024, 3,
    // 0) is 29 February 2024.
    return vb::Variant(checkedRange(QDate(int(y), m, 1).addDays(day - 1), 0));
}

vb::Variant fnTimeSerial(State&, Args a)
{
    const qint64 h = vb::toInteger(a[0]);
    const qint64 m = vb::toInteger(a[1]);
    const qint64 s = vb::toInteger(a[2]);
    // Seconds carry into minutes, hours and days, and a negative total lands before the epoch.
    // TimeSerial(25, 0, 0) is day 1 at 01:00.
    return vb::Variant(checkedLinear(h * 3600 + m * 60 + s));
}

vb::Variant fnDateValue(State&, Args a)
{
    if (a[0].isNull())
        return a[0];
    const Parts p = partsOf(dateArg(a[0]));
    // Keeps only the date: midnight of the argument's day, also for serials before the epoch.
    return vb::Variant(fromLinear(p.day * 86400));
}

vb::Variant fnTimeValue(State&, Args a)
{
    if (a[0].isNull())
        return a[0];
    const Parts p = partsOf(dateArg(a[0]));
    // Keeps only the time of day, always a fraction from 0 up to but not including 1, with no
    // date.
    return vb::Variant(fromLinear(p.linear - p.day * 86400));
}

} // namespace vbs::detail
