#pragma once

#include <QStringView>

namespace vb {

// The one place the program turns binary numbers into decimal digits and digits back
// into numbers with the C library. Both hold to the C conventions ("." as the decimal
// point, no grouping) whatever the process's locale says: Qt sets LC_NUMERIC (and
// LC_TIME, LC_MONETARY) from the environment at start, and a Turkish or German one would
// make printf write "," and strtod stop at ".". Which conventions a number shown to the
// user follows is vb::locale()'s to say; everything else (files, SQL, script text) uses
// these, or Qt's number conversions, which are the C locale's too.

// The decimal digits of |d| rounded to `significant` significant digits (1 to 17),
// without trailing zeros, and the power of ten of the first digit: 1234.5 gives "12345"
// and 3, 0.05 gives "5" and -2. d must be finite and not zero.
struct SignificantDigits
{
    char digits[17] = {};
    int count = 0;
    int exponent = 0;
};
SignificantDigits significantDigits(double d, int significant);

// Reads a number in the C conventions: an optional sign, digits with an optional ".",
// an optional exponent ("e", a sign, digits). Text after the number is ignored; no
// number gives 0. A value too large gives an infinity, as strtod does.
double readCNumber(QStringView text);

} // namespace vb
