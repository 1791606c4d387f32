#pragma once

#include "platform/vb/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

namespace vb {

// Val(): the leading number of a text, read with "." as the decimal point. Blanks,
// tabs and line feeds are skipped wherever they stand; "&H" and "&O" prefixes are
// read as hexadecimal and octal. A text that does not start with a number gives 0.
double val(const QString& text);

// Val of a text written with the given separators: every thousands separator is
// dropped and the decimal separator read as "."; an empty separator changes nothing.
double val(QString text, const QString& thousands, const QString& decimal);

// Val with the separators of the current locale: how a number the program wrote as
// text itself (CStr, Format) is read back, so no fraction is lost in a locale whose
// decimal separator is not ".".
double localeVal(const QString& text);

// A value as a number the way running sums and cross-tab cells add it: a number as
// it is, anything else as its text read with localeVal (Empty gives 0, Null raises 94).
double localeNumber(const Variant& v);

// A number as text that no locale changes: "." as the decimal point, no grouping,
// the 15 significant digits of CStr. Numbers kept as text inside the program use
// it, so a change of locale cannot change them.
QString invariantNumberText(double d);
// Reads such a text back whole: blanks around, a sign, digits with at most one "."
// (at least one digit), an exponent ("e" or "E", a sign, digits). False for any other
// text, "inf" and "nan" included, and for a number too large for a Double.
bool parseInvariantNumber(const QString& text, double* out);

// A number as report files hold it, read the same on every desktop: in each notation
// the program has written them in, never by the reading desktop's conventions. The
// whole text (blanks around, a sign, an exponent allowed) is one of:
//   "1250.5", "1.25"           "." before the fraction, no grouping (how they are written);
//   "1250,5", "1,25"           a decimal comma, no grouping (earlier versions under a
//                              comma locale);
//   "1.250,5", "1.250.000"     "." between the thousands, "," before the fraction;
//   "1,250.5", "1,250,000"     "," between the thousands, "." before the fraction.
// A lone separator is the decimal one; two kinds, the last is. Groups after the first
// hold three digits. False for any other text and for a number too large for a Double.
bool parseStoredNumber(QStringView text, double* out);
// The number of an element of a report file: parseStoredNumber's, else the leading
// number (Val), so "12abc" is 12 and a text without a number 0. Raises 6 as Val does.
double storedVal(const QString& text);

// A text the engine itself reads as a number where it is data (a column's value, a
// field's constant or computed text, a sum's running text): text wholly in the notation
// numbers are stored in (parseInvariantNumber) is read in it on every desktop; any other
// text by the desktop's conventions, as parseNumber and localeVal read it. Scripts keep
// the language's own rules and never come here.
bool parseDataNumber(const QString& text, double* out);
double dataVal(const QString& text);
// A number as it is, anything else as its text read with dataVal (Empty gives 0, Null
// raises 94).
double dataNumber(const Variant& v);
// A value as toText gives it, but a number (Single, Double, Currency) with "." as the
// decimal point whatever the locale: how a value is written into program text that is
// read back as a number (a script expression, SQL).
QString invariantText(const Variant& v);

// Reads a whole text as a number the way CDbl and IsNumeric do under the current
// locale: blanks around, a sign or parentheses, the currency symbol, thousands
// separators, the locale's decimal separator, an exponent, or "&H"/"&O".
// Returns false when the text is not a number.
bool parseNumber(const QString& text, double* out);

// IsNumeric(): numbers, Booleans and Empty are numeric; text when parseNumber reads it.
bool isNumeric(const Variant& v);

// Rounds halves to the even neighbour (12.5 -> 12, 13.5 -> 14).
double roundHalfEven(double d);

// The conversions of CDbl, CSng, CLng, CInt, CByte, CCur, CBool, CStr, CDate.
// Null raises 94, a text that is not a number raises 13, a value outside the
// target's range raises 6. Whole-number targets round halves to even.
double toDouble(const Variant& v);
float toSingle(const Variant& v);
qint32 toLong(const Variant& v);
// CLng of a Double, without making a Variant of it: halves to even, 6 outside the range.
qint32 roundToLong(double d);
qint16 toInteger(const Variant& v);
quint8 toByte(const Variant& v);
Currency toCurrency(const Variant& v);
bool toBool(const Variant& v);
QString toString(const Variant& v);
Date toDate(const Variant& v);

// Like toString, but Null and Empty give the empty text instead of raising.
QString toText(const Variant& v);

// The text forms CStr gives: 15 significant digits for Double, 7 for Single,
// exponent form outside the plain range, the locale's decimal separator.
QString doubleText(double d);
QString singleText(float f);
QString currencyText(Currency c);
// CStr of a date: the short date, the long time, or both; midnight shows no time and
// a date of day 0 shows only the time.
QString dateText(Date d);

// Dates: the serial day number and Qt's date-time, in local wall-clock terms.
Date dateFromDateTime(const QDateTime& dt);
Date dateFromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
QDateTime dateToDateTime(Date d);
// Reads a date text as CDate does under the current locale; false when it is none.
bool parseDate(const QString& text, Date* out);

} // namespace vb
