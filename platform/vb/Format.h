#pragma once

#include "platform/vb/Variant.h"

#include <QString>

namespace vb {

// Format(): a value as text under a pattern, by the rules of VB's Format function.
//
// The pattern is empty (the value's own text, as CStr gives it), a named format
// ("General Number", "Currency", "Fixed", "Standard", "Percent", "Scientific",
// "Yes/No", "True/False", "On/Off", "General Date", "Long Date", "Medium Date",
// "Short Date", "Long Time", "Medium Time", "Short Time"; any case), or a pattern of
// number, date/time or text placeholders in up to four sections separated by ";".
// The first placeholder that belongs to one of the three kinds decides the kind of the
// whole pattern; characters of the other kinds are then plain text.
//
// A text value is taken as a number when it reads as one under the current locale,
// else as a date when it reads as one; otherwise number and date patterns return it
// unchanged. Null gives the empty text (VB gives Null) unless the pattern has a
// section for it: the fourth section of a number pattern, the second of a text
// pattern. Empty takes those sections too, and otherwise formats as zero (number and
// date patterns) or as the empty text (text patterns).
//
// firstDayOfWeek: 0 the locale's, 1 Sunday … 7 Saturday. firstWeekOfYear: 0 or 1 the
// week holding 1 January, 2 the first week with four days in the year, 3 the first
// full week. Other values raise 5; a date outside the VB range raises 6.
QString Format(const Variant& value, const QString& pattern = {}, int firstDayOfWeek = 1,
               int firstWeekOfYear = 1);

// Format of a value the engine itself reads as data (a column's value, a field's
// constant or computed text): a text wholly in the notation numbers are stored in
// ("." before the fraction, no grouping: parseInvariantNumber) is that number on every
// desktop, so "0.5" under "0%" is 50% everywhere; any other value as Format takes it.
QString FormatData(const Variant& value, const QString& pattern, int firstDayOfWeek = 1,
                   int firstWeekOfYear = 1);

// FormatNumber, FormatCurrency, FormatPercent: digits after the decimal point (-1 the
// locale's default, 2); the tristates (-2 the locale's default, -1 true, 0 false) say
// whether a value below 1 shows its leading zero, whether negative values stand in
// parentheses, and whether the thousands are grouped. Null gives the empty text; a
// text that is not a number raises 13.
QString FormatNumber(const Variant& v, int digits = -1, int leadingDigit = -2, int parens = -2,
                     int group = -2);
QString FormatCurrency(const Variant& v, int digits = -1, int leadingDigit = -2, int parens = -2,
                       int group = -2);
QString FormatPercent(const Variant& v, int digits = -1, int leadingDigit = -2, int parens = -2,
                      int group = -2);

// FormatDateTime: 0 general date, 1 long date, 2 short date, 3 long time, 4 short time
// (hh:mm, 24 hours). Null gives the empty text; other named formats raise 5.
QString FormatDateTime(const Variant& v, int namedFormat = 0);

} // namespace vb
