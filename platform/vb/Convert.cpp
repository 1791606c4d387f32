/*
 * Converts script values (Variant) to and from numbers, text, Booleans and dates by the rules of
 * the language's conversion functions. Number text is read three ways: val takes the leading
 * number of any text, parseNumber takes a whole text under the current locale, and readNotation
 * takes a whole text in the fixed notations stored numbers use. Each of them builds an ASCII
 * string with "." and hands it to readCNumber. Number text is written by plainFloatText, and
 * withLocaleDecimal then adjusts it for text that faces the user. Dates are day serials counted
 * from 1899-12-30 with the time of day as the fraction; an Object is first reduced to its default
 * property, and failures throw Error::runtime carrying a language error number.
 */
#include "platform/vb/Convert.h"

#include "platform/vb/CNumbers.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vb {

namespace {

// The only blanks Val skips are space, tab and line feed; a carriage return stops the number, so
// "1\r2" reads as 1.
bool isValBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// Hex or octal digits after "&H" / "&O": VB gives an Integer when the value fits in
// 16 bits (so "&HFFFF" is -1), a Long when it fits in 32 bits.
bool radixValue(const QString& digits, int radix, double* out)
{
    if (digits.isEmpty())
        return false;
    bool ok = false;
    // The digits are read as one unsigned 64-bit value; a digit outside the radix or a value too
    // large for 64 bits leaves ok false.
    const quint64 v = digits.toULongLong(&ok, radix);
    if (!ok)
        return false;
    // Worked values: "FFFF" is 65535, which becomes -1 as an Integer; "10000" is 65536, kept as
    // the Long 65536; "80000000" becomes the Long -2147483648; anything above 32 bits keeps its
    // unsigned value.
    if (v <= 0xFFFF)
        *out = double(qint16(quint16(v)));
    else if (v <= 0xFFFFFFFFull)
        *out = double(qint32(quint32(v)));
    else
        *out = double(v);
    return true;
}

// Reads a number written with "." whatever the process's C locale says.
double parseAsciiNumber(const QString& s)
{
    return readCNumber(s);
}

QString withLocaleDecimal(QString s)
{
    const QString& dec = locale().decimalSeparator;
    // plainFloatText writes at most one ".", in fixed or exponent form, so this swaps exactly the
    // decimal point and nothing else.
    if (dec != QLatin1String("."))
        s.replace(QLatin1Char('.'), dec);
    return s;
}

// The text of d with `digits` significant digits and "." as the decimal point. Built in
// a buffer of characters: column values of every record come through here.
QString plainFloatText(double d, int digits)
{
    // The comparison is true for -0 as well, so negative zero prints as "0" with no sign, before
    // significantDigits is ever called.
    if (d == 0)
        return QStringLiteral("0");
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("1.#INF") : QStringLiteral("-1.#INF");
    // d rounded to `digits` places: its significant digits and decimal exponent.
    const SignificantDigits sd = significantDigits(d, digits);
    const char* m = sd.digits;
    const int digitCount = sd.count;
    const int exp = sd.exponent;

    // Every layout writes a sign, the digits, a point, padding zeros and at most an exponent,
    // which stays well inside 96 characters.
    char out[96];
    int n = 0;
    const auto put = [&](const char* from, int count) {
        std::copy(from, from + count, out + n);
        n += count;
    };
    const auto zeros = [&](int count) {
        std::fill(out + n, out + n + count, '0');
        n += count;
    };
    if (d < 0)
        out[n++] = '-';
    // Exponent form is chosen when the value needs more places than `digits` or starts past the
    // fourth decimal place; with 15 digits, 1e15 gives "1E+15", 0.0001 gives "0.0001", and 0.00001
    // gives "1E-05".
    if (exp >= digits || exp < -4) {
        out[n++] = m[0];
        if (digitCount > 1) {
            out[n++] = '.';
            put(m + 1, digitCount - 1);
        }
        out[n++] = 'E';
        out[n++] = exp < 0 ? '-' : '+';
        // The exponent always has at least two digits: 5 is written "05".
        if (std::abs(exp) < 10)
            out[n++] = '0';
        // to_chars appends the digits of the exponent, and n is set again from the end pointer it
        // returns.
        n = int(std::to_chars(out + n, out + sizeof out, std::abs(exp)).ptr - out);
    } else if (exp < 0) {
        // A value below 1: for 0.0123 the digits are "123" with exponent -2, giving "0." then one
        // zero then "123".
        put("0.", 2);
        zeros(-exp - 1);
        put(m, digitCount);
    } else if (digitCount <= exp + 1) {
        // A whole number whose digits end before the units place is padded with zeros: digits "12"
        // with exponent 3 give "1200".
        put(m, digitCount);
        zeros(exp + 1 - digitCount);
    } else {
        // Digits on both sides of the point: digits "125" with exponent 1 give "12", ".", "5".
        put(m, exp + 1);
        out[n++] = '.';
        put(m + exp + 1, digitCount - exp - 1);
    }
    return QString::fromLatin1(out, n);
}

QString floatText(double d, int digits)
{
    return withLocaleDecimal(plainFloatText(d, digits));
}

// Day 0 of the serial date; dateFromParts and dateToDateTime both count days from it.
const QDate& epoch()
{
    static const QDate d(1899, 12, 30);
    return d;
}

// Patterns use "/" and ":" as placeholders, and they are replaced here by the locale's own date
// and time separators.
QString localePattern(const QString& pattern)
{
    QString p = pattern;
    p.replace(QLatin1Char('/'), locale().dateSeparator);
    p.replace(QLatin1Char(':'), locale().timeSeparator);
    return p;
}

QString formatTime(const QTime& t)
{
    // Formatting with the C locale makes Qt write "AM"/"PM", which the following lines replace
    // with the locale's designators when those differ.
    QString s = QLocale::c().toString(t, localePattern(locale().longTimePattern));
    if (locale().amDesignator != QLatin1String("AM"))
        s.replace(QLatin1String("AM"), locale().amDesignator);
    if (locale().pmDesignator != QLatin1String("PM"))
        s.replace(QLatin1String("PM"), locale().pmDesignator);
    return s;
}

// An object's value is its default member: a property get with an empty name and no arguments.
Variant defaultValue(const Variant& v)
{
    Object& o = v.object().require();
    return o.invoke(QString(), CallType::PropertyGet, {});
}

// Being [[noreturn]] lets the switch cases that call it end without a return statement.
[[noreturn]] void raise(int number)
{
    throw Error::runtime(number);
}

Date checkedDate(double serial)
{
    // A serial that is not a valid date raises error 6 (Overflow) rather than being returned.
    const Date d{serial};
    if (!d.isValid())
        raise(err::Overflow);
    return d;
}

} // namespace

double val(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && isValBlank(text.at(i)))
            ++i;
    };
    skip();
    // An "&" followed by anything but H or O falls through to the decimal reading, which stops at
    // the "&" and gives 0.
    if (i + 1 < n && text.at(i) == QLatin1Char('&')) {
        const QChar r = text.at(i + 1).toUpper();
        int radix = r == QLatin1Char('H') ? 16 : (r == QLatin1Char('O') ? 8 : 0);
        if (radix) {
            i += 2;
            QString digits;
            // Blanks between digits are skipped, so "&H F F" is 255; the first digit outside the
            // radix ends the run, so "&O19" is 1.
            for (; i < n; ++i) {
                const QChar c = text.at(i);
                if (isValBlank(c))
                    continue;
                const int dv = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
                if (dv < 0 || dv >= radix)
                    break;
                digits += c;
            }
            double out = 0;
            // "&H" with no digits, or digits beyond 64 bits, gives 0 rather than an error.
            return radixValue(digits, radix, &out) ? out : 0;
        }
    }
    QString num;
    // The sign must come right after the leading blanks, but blanks after it are skipped by the
    // loop below, so "- 12" is -12.
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        num += text.at(i);
        ++i;
    }
    bool digits = false;
    bool point = false;
    // A second "." ends the number ("1.2.3" is 1.2), and so does any digit outside ASCII; blanks
    // inside are skipped, so "1 2" is 12.
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (isValBlank(c))
            continue;
        if (c.isDigit() && c.unicode() < 0x80) {
            num += c;
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            num += c;
            point = true;
        } else {
            break;
        }
    }
    // Text such as ".", "-" or "abc" has no digit and gives 0 without looking for an exponent.
    if (!digits)
        return 0;
    // Exponent: E or D, optional sign, digits.
    if (i < n &&
        (text.at(i).toUpper() == QLatin1Char('E') || text.at(i).toUpper() == QLatin1Char('D'))) {
        // "D" is accepted as well as "E" and written as "e"; an exponent without digits is
        // dropped, so "12E" is 12 while "1.5D3" is 1500.
        qsizetype j = i + 1;
        QString e = QStringLiteral("e");
        while (j < n && isValBlank(text.at(j)))
            ++j;
        if (j < n && (text.at(j) == QLatin1Char('-') || text.at(j) == QLatin1Char('+')))
            e += text.at(j++);
        bool expDigits = false;
        for (; j < n; ++j) {
            const QChar c = text.at(j);
            if (isValBlank(c))
                continue;
            if (!(c.isDigit() && c.unicode() < 0x80))
                break;
            e += c;
            expDigits = true;
        }
        if (expDigits)
            num += e;
    }
    const double result = parseAsciiNumber(num);
    // Only overflow raises: "1E400" raises error 6, while a value too small to represent is simply
    // returned.
    if (std::isinf(result))
        raise(err::Overflow);
    return result;
}

double val(QString text, const QString& thousands, const QString& decimal)
{
    // Every thousands separator anywhere in the text is removed first, so with "." for thousands
    // and "," as the decimal separator, "1.234,5" becomes "1234,5" and then "1234.5".
    if (!thousands.isEmpty())
        text.remove(thousands);
    // Every occurrence is replaced, so "1,2,3" becomes "1.2.3", which Val reads as 1.2.
    if (!decimal.isEmpty() && decimal != QLatin1String("."))
        text.replace(decimal, QLatin1String("."));
    return val(text);
}

double localeVal(const QString& text)
{
    return val(text, locale().thousandSeparator, locale().decimalSeparator);
}

double localeNumber(const Variant& v)
{
    return v.isNumber() ? toDouble(v) : localeVal(toString(v));
}

QString invariantNumberText(double d)
{
    return plainFloatText(d, 15);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// An empty view counts as all digits, so callers test for emptiness themselves wherever an empty
// part must be rejected.
bool allDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), isAsciiDigit);
}

// The notations a number text may be read in: the one numbers are written in now, or
// every one the program has written report files in.
enum class Notation
{
    // Plain digits with at most one "."; no comma and no grouping.
    Written,
    // Also the decimal comma and both grouped forms that plainMantissa recognises.
    AnyStored
};

// Digits grouped by `group`: a first group of one to three digits, then groups of three.
bool groupedDigits(QStringView s, QChar group, QString* plain)
{
    // Example with ",": "1,250,000" splits into "1", "250" and "000" and appends "1250000";
    // "12,34" fails on the two-digit second group, and ",250" fails on the empty first group. On
    // failure, plain may already hold some of the groups.
    qsizetype start = 0;
    bool first = true;
    for (;;) {
        const qsizetype end = s.indexOf(group, start);
        const QStringView part = s.mid(start, (end < 0 ? s.size() : end) - start);
        if (!allDigits(part) || part.isEmpty() || part.size() > 3 || (!first && part.size() != 3))
            return false;
        plain->append(part);
        if (end < 0)
            return true;
        first = false;
        start = end + 1;
    }
}

// The digits and separators before the exponent as digits with "." before the
// fraction; false when they are no number in the notation.
bool plainMantissa(QStringView m, Notation notation, QString* plain)
{
    const qsizetype dots = m.count(QLatin1Char('.'));
    const qsizetype commas = m.count(QLatin1Char(','));
    const auto oneSeparator = [&](QChar separator) {
        // Digits on one side at least: "12.", ".5", "12.5".
        const qsizetype at = m.indexOf(separator);
        // Being shorter than two characters rejects a lone "." or ","; because empty sides count
        // as digits, "12." and ".5" are accepted.
        if (m.size() < 2 || !allDigits(m.left(at)) || !allDigits(m.mid(at + 1)))
            return false;
        *plain = m.left(at) + QLatin1Char('.') + m.mid(at + 1);
        return true;
    };
    if (dots == 0 && commas == 0) {
        // Without separators the mantissa must be non-empty digits, so a text that is only a sign
        // or starts with "e" fails.
        if (m.isEmpty() || !allDigits(m))
            return false;
        *plain = m.toString();
        return true;
    }
    if (commas == 0 && dots == 1)
        return oneSeparator(QLatin1Char('.'));
    // In the written notation, any comma or more than one "." makes the text no number.
    if (notation == Notation::Written)
        return false;
    if (dots == 0 && commas == 1)
        return oneSeparator(QLatin1Char(','));
    // Grouped: the last separator is the decimal one when the text holds both kinds.
    QChar decimal;
    QChar group;
    // Only one kind, appearing several times, means grouping with no fraction: "1.250.000" is
    // 1250000. With both kinds, the last one is the decimal separator and must appear once:
    // "1.250,5" works, but "1,2.3.4" fails.
    if (commas == 0 || dots == 0) {
        group = commas == 0 ? QLatin1Char('.') : QLatin1Char(',');
    } else {
        const qsizetype lastDot = m.lastIndexOf(QLatin1Char('.'));
        const qsizetype lastComma = m.lastIndexOf(QLatin1Char(','));
        decimal = lastDot > lastComma ? QLatin1Char('.') : QLatin1Char(',');
        group = lastDot > lastComma ? QLatin1Char(',') : QLatin1Char('.');
        if (m.count(decimal) != 1)
            return false;
    }
    // A null decimal means there is no fraction, and the whole mantissa is read as grouped digits.
    const qsizetype point = decimal.isNull() ? -1 : m.indexOf(decimal);
    const QStringView integer = point < 0 ? m : m.left(point);
    plain->clear();
    if (!groupedDigits(integer, group, plain))
        return false;
    if (point >= 0) {
        const QStringView fraction = m.mid(point + 1);
        // A decimal separator must have digits after it in the grouped forms, so "1.250," fails.
        if (fraction.isEmpty() || !allDigits(fraction))
            return false;
        *plain += QLatin1Char('.') + fraction;
    }
    return true;
}

// Worked trace under AnyStored: " -1.250,5e2 " is trimmed, "-" is kept, the mantissa "1.250,5"
// becomes "1250.5", and "e2" is added, giving -125050. A "+" sign is dropped.
bool readNotation(QStringView text, Notation notation, double* out)
{
    const auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    };
    while (!text.isEmpty() && blank(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && blank(text.back()))
        text.chop(1);
    QString number;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        if (text.front() == QLatin1Char('-'))
            number += QLatin1Char('-');
        text = text.mid(1);
    }
    qsizetype end = 0;
    // The mantissa is the longest run of digits, "." and ","; whatever follows must be exactly an
    // exponent.
    while (end < text.size() && (isAsciiDigit(text.at(end)) || text.at(end) == QLatin1Char('.') ||
                                 text.at(end) == QLatin1Char(',')))
        ++end;
    QString mantissa;
    if (!plainMantissa(text.left(end), notation, &mantissa))
        return false;
    number += mantissa;
    if (end < text.size()) {
        // An exponent: "e" or "E", a sign, digits, and nothing after them.
        QStringView exponent = text.mid(end);
        // Any other trailing text makes the whole text no number, so "12abc" fails here (storedVal
        // then falls back to Val and gets 12).
        if (exponent.front() != QLatin1Char('e') && exponent.front() != QLatin1Char('E'))
            return false;
        exponent = exponent.mid(1);
        number += QLatin1Char('e');
        if (!exponent.isEmpty() &&
            (exponent.front() == QLatin1Char('-') || exponent.front() == QLatin1Char('+'))) {
            number += exponent.front();
            exponent = exponent.mid(1);
        }
        // An exponent needs digits and nothing after them: "1e" and "1e+" fail, and so does a
        // blank inside the exponent.
        if (exponent.isEmpty() || !allDigits(exponent))
            return false;
        number += exponent;
    }
    const double d = readCNumber(number);
    // A result that is not finite, such as one from an exponent too large for a Double, is refused
    // instead of being returned.
    if (!std::isfinite(d))
        return false;
    // out may be null when the caller only wants to know whether the text is a number.
    if (out)
        *out = d;
    return true;
}

} // namespace

bool parseInvariantNumber(const QString& text, double* out)
{
    return readNotation(text, Notation::Written, out);
}

bool parseStoredNumber(QStringView text, double* out)
{
    return readNotation(text, Notation::AnyStored, out);
}

double storedVal(const QString& text)
{
    double d = 0;
    // When the stored notations fail, Val decides, and it can still raise 6: "1e999" fails
    // parseStoredNumber and then overflows in Val.
    return parseStoredNumber(text, &d) ? d : val(text);
}

bool parseDataNumber(const QString& text, double* out)
{
    // The invariant notation wins first, so "1.500" is 1.5 in every locale, even in one whose
    // thousands separator is ".".
    return parseInvariantNumber(text, out) || parseNumber(text, out);
}

double dataVal(const QString& text)
{
    double d = 0;
    // Unlike parseDataNumber this never fails: text outside the invariant notation gets the
    // leading number that localeVal finds, or 0.
    return parseInvariantNumber(text, &d) ? d : localeVal(text);
}

double dataNumber(const Variant& v)
{
    return v.isNumber() ? toDouble(v) : dataVal(toString(v));
}

bool parseNumber(const QString& text, double* out)
{
    const Locale& loc = locale();
    QString s = text;
    // Blanks and tabs around the number are allowed.
    qsizetype a = 0, b = s.size();
    // Only spaces and tabs are trimmed here; a trailing line feed stays and makes the text no
    // number.
    while (a < b && (s.at(a) == QLatin1Char(' ') || s.at(a) == QLatin1Char('\t')))
        ++a;
    while (b > a && (s.at(b - 1) == QLatin1Char(' ') || s.at(b - 1) == QLatin1Char('\t')))
        --b;
    s = s.mid(a, b - a);
    if (s.isEmpty())
        return false;

    // "&H" with no digits is not taken as a radix number and fails later for lack of digits; a
    // character outside the radix, as in "&HFG", makes radixValue return false.
    if (s.size() > 2 && s.at(0) == QLatin1Char('&')) {
        const QChar r = s.at(1).toUpper();
        const int radix = r == QLatin1Char('H') ? 16 : (r == QLatin1Char('O') ? 8 : 0);
        if (radix) {
            double v = 0;
            if (!radixValue(s.mid(2), radix, &v))
                return false;
            if (out)
                *out = v;
            return true;
        }
    }

    bool negative = false;
    // Parentheses mean negative, as in "(12)" giving -12; a minus sign inside flips it back, since
    // each sign toggles negative.
    if (s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'))) {
        negative = true;
        s = s.mid(1, s.size() - 2).trimmed();
    }
    // The currency symbol is removed once before and once after the sign is taken, so both "$-5"
    // and "-$5" reach "5" with negative set. The symbol may stand at the start or at the end.
    auto stripCurrency = [&] {
        const QString& cur = loc.currencySymbol;
        if (cur.isEmpty())
            return;
        if (s.startsWith(cur))
            s = s.mid(cur.size()).trimmed();
        else if (s.endsWith(cur))
            s = s.left(s.size() - cur.size()).trimmed();
    };
    stripCurrency();
    // The sign may also trail the number: "5-" is -5.
    if (!s.isEmpty() && (s.at(0) == QLatin1Char('-') || s.at(0) == QLatin1Char('+'))) {
        if (s.at(0) == QLatin1Char('-'))
            negative = !negative;
        s = s.mid(1).trimmed();
    } else if (!s.isEmpty() && (s.endsWith(QLatin1Char('-')) || s.endsWith(QLatin1Char('+')))) {
        if (s.endsWith(QLatin1Char('-')))
            negative = !negative;
        s.chop(1);
        s = s.trimmed();
    }
    stripCurrency();

    QString num;
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool digits = false;
    bool point = false;
    // Thousands separators count only after a digit and before the decimal point, and their
    // positions are not checked, so with "," for thousands "1,2,3" is 123. The separators may be
    // several characters long.
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isDigit() && c.unicode() < 0x80) {
            num += c;
            digits = true;
            ++i;
        } else if (!point && !loc.decimalSeparator.isEmpty() &&
                   QStringView(s).mid(i).startsWith(loc.decimalSeparator)) {
            num += QLatin1Char('.');
            point = true;
            i += loc.decimalSeparator.size();
        } else if (!point && digits && !loc.thousandSeparator.isEmpty() &&
                   QStringView(s).mid(i).startsWith(loc.thousandSeparator)) {
            i += loc.thousandSeparator.size();
        } else {
            break;
        }
    }
    if (!digits)
        return false;
    // Unlike Val, an exponent marker needs digits and allows no blanks: "1E" and "1E 5" are not
    // numbers.
    if (i < n && (s.at(i).toUpper() == QLatin1Char('E') || s.at(i).toUpper() == QLatin1Char('D'))) {
        ++i;
        num += QLatin1Char('e');
        if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
            num += s.at(i++);
        bool expDigits = false;
        while (i < n && s.at(i).isDigit() && s.at(i).unicode() < 0x80) {
            num += s.at(i++);
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    // Any character left unread, as in "12abc", makes the whole text no number.
    if (i != n)
        return false;
    double v = parseAsciiNumber(num);
    if (std::isinf(v))
        return false;
    if (out)
        *out = negative ? -v : v;
    return true;
}

bool isNumeric(const Variant& v)
{
    // Date, Null and Error fall to the default case and are not numeric.
    switch (v.type()) {
    case VarType::Empty:
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Integer:
    case VarType::Long:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
        return true;
    case VarType::String:
        return parseNumber(v.string(), nullptr);
    // An object is numeric only when its default value is a non-object that is numeric in turn;
    // any Error raised while reading the default value gives false.
    case VarType::Object: {
        try {
            const Variant d = defaultValue(v);
            return !d.isObject() && isNumeric(d);
        } catch (const Error&) {
            return false;
        }
    }
    default:
        return false;
    }
}

double roundHalfEven(double d)
{
    // For example, -2.5 gives -2 and 3.5 gives 4.
    return std::nearbyint(d); // the default rounding mode rounds halves to even
}

double toDouble(const Variant& v)
{
    const auto& s = v.storage();
    switch (v.type()) {
    case VarType::Empty:
        return 0;
    case VarType::Null:
        raise(err::InvalidUseOfNull);
    case VarType::Boolean:
        // True converts to -1, the all-bits-set value of the language.
        return std::get<bool>(s) ? -1 : 0;
    case VarType::Byte:
        return std::get<quint8>(s);
    case VarType::Integer:
        return std::get<qint16>(s);
    case VarType::Long:
        return std::get<qint32>(s);
    case VarType::Single:
        return std::get<float>(s);
    case VarType::Double:
        return std::get<double>(s);
    case VarType::Currency:
        return std::get<Currency>(s).toDouble();
    case VarType::Date:
        return std::get<Date>(s).serial;
    case VarType::String: {
        double d = 0;
        // Text is read by parseNumber under the current locale, so date text such as "1/2/2020"
        // raises 13 here.
        if (!parseNumber(v.string(), &d))
            raise(err::TypeMismatch);
        return d;
    }
    case VarType::Object: {
        const Variant d = defaultValue(v);
        if (d.isObject())
            raise(err::TypeMismatch);
        return toDouble(d);
    }
    default:
        raise(err::TypeMismatch);
    }
}

float toSingle(const Variant& v)
{
    const double d = toDouble(v);
    // Only a magnitude beyond the largest float raises 6; a tiny value such as 1e-50 quietly
    // becomes 0.
    if (std::fabs(d) > double(std::numeric_limits<float>::max()))
        raise(err::Overflow);
    return float(d);
}

namespace {
// A whole number that must fit T: 6 when it does not (NaN included).
template <typename T> T fitting(double d)
{
    // The range is checked after rounding: for an Integer, 32767.4 gives 32767, but 32767.5 rounds
    // to 32768 and raises 6. For a Byte, -0.5 rounds to zero and fits, while -0.6 rounds to -1 and
    // raises.
    if (std::isnan(d) || d < double(std::numeric_limits<T>::min()) ||
        d > double(std::numeric_limits<T>::max()))
        raise(err::Overflow);
    return T(d);
}

template <typename T> T wholeNumber(const Variant& v)
{
    // A Long skips rounding and the double path and needs only the range check, so CInt of the
    // Long 40000 raises 6.
    if (v.type() == VarType::Long)
        return fitting<T>(std::get<qint32>(v.storage()));
    return fitting<T>(roundHalfEven(toDouble(v)));
}
} // namespace

qint32 roundToLong(double d)
{
    return fitting<qint32>(roundHalfEven(d));
}

qint32 toLong(const Variant& v)
{
    return wholeNumber<qint32>(v);
}

qint16 toInteger(const Variant& v)
{
    return wholeNumber<qint16>(v);
}

quint8 toByte(const Variant& v)
{
    // True is all bits set, which in a Byte is 255 (CByte(True) = 255), not -1.
    if (v.isBool())
        return std::get<bool>(v.storage()) ? 255 : 0;
    return wholeNumber<quint8>(v);
}

Currency toCurrency(const Variant& v)
{
    if (v.type() == VarType::Currency)
        return std::get<Currency>(v.storage());
    // The value is scaled to whole Currency units and rounded half to even at the last kept place,
    // so CCur rounds the same way as the other whole-number conversions.
    const double scaled = roundHalfEven(toDouble(v) * Currency::Scale);
    // The limit is 2^63; a value equal to it or beyond would not fit in qint64.
    if (std::isnan(scaled) || std::fabs(scaled) >= 9.2233720368547758e18)
        raise(err::Overflow);
    return Currency{qint64(scaled)};
}

bool toBool(const Variant& v)
{
    switch (v.type()) {
    case VarType::Boolean:
        return std::get<bool>(v.storage());
    case VarType::String: {
        const QString t = v.string().trimmed();
        // The words are matched after trimming, compared through equalsText; the "#TRUE#" and
        // "#FALSE#" forms are accepted beside the plain words.
        if (equalsText(t, QStringLiteral("True")) || equalsText(t, QStringLiteral("#TRUE#")))
            return true;
        if (equalsText(t, QStringLiteral("False")) || equalsText(t, QStringLiteral("#FALSE#")))
            return false;
        double d = 0;
        if (!parseNumber(t, &d))
            raise(err::TypeMismatch);
        return d != 0;
    }
    case VarType::Object: {
        const Variant d = defaultValue(v);
        if (d.isObject())
            raise(err::TypeMismatch);
        return toBool(d);
    }
    default:
        return toDouble(v) != 0;
    }
}

QString toString(const Variant& v)
{
    const auto& s = v.storage();
    switch (v.type()) {
    case VarType::Empty:
        // Empty gives the empty text, while Null raises 94; toText is the variant that does not
        // raise.
        return QString();
    case VarType::Null:
        raise(err::InvalidUseOfNull);
    case VarType::Boolean:
        return std::get<bool>(s) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Byte:
        // Whole-number types are written without any locale grouping or sign conventions.
        return QString::number(std::get<quint8>(s));
    case VarType::Integer:
        return QString::number(std::get<qint16>(s));
    case VarType::Long:
        return QString::number(std::get<qint32>(s));
    case VarType::Single:
        return singleText(std::get<float>(s));
    case VarType::Double:
        return doubleText(std::get<double>(s));
    case VarType::Currency:
        return currencyText(std::get<Currency>(s));
    case VarType::Date:
        return dateText(std::get<Date>(s));
    case VarType::String:
        return v.string();
    case VarType::Error:
        return QStringLiteral("Error %1").arg(std::get<ErrorValue>(s).code);
    case VarType::Object: {
        const Variant d = defaultValue(v);
        if (d.isObject())
            raise(err::TypeMismatch);
        return toString(d);
    }
    default:
        // Any type not listed, such as a type without a text form, raises 13.
        raise(err::TypeMismatch);
    }
}

QString toText(const Variant& v)
{
    if (v.isNull() || v.isEmpty())
        return QString();
    return toString(v);
}

QString doubleText(double d)
{
    return floatText(d, 15);
}

QString singleText(float f)
{
    return floatText(double(f), 7);
}

namespace {
QString currencyWithDecimal(Currency c, const QString& decimal)
{
    const bool negative = c.scaled < 0;
    // The magnitude is taken in unsigned arithmetic, so the most negative scaled value does not
    // overflow when it is negated.
    const quint64 a = negative ? quint64(0) - quint64(c.scaled) : quint64(c.scaled);
    QString s = QString::number(a / 10000);
    QString frac = QString::number(a % 10000).rightJustified(4, QLatin1Char('0'));
    // Trailing zeros of the four fraction digits are dropped: scaled -12500 gives "1" and "25", so
    // the result is "-1.25"; scaled 10000 gives just "1".
    while (frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    if (!frac.isEmpty())
        s += decimal + frac;
    return negative ? QLatin1Char('-') + s : s;
}
} // namespace

QString currencyText(Currency c)
{
    return currencyWithDecimal(c, locale().decimalSeparator);
}

QString invariantText(const Variant& v)
{
    const auto& s = v.storage();
    switch (v.type()) {
    case VarType::Single:
        return plainFloatText(double(std::get<float>(s)), 7);
    case VarType::Double:
        return plainFloatText(std::get<double>(s), 15);
    case VarType::Currency:
        return currencyWithDecimal(std::get<Currency>(s), QStringLiteral("."));
    case VarType::Object: {
        const Variant d = defaultValue(v);
        if (d.isObject())
            raise(err::TypeMismatch);
        return invariantText(d);
    }
    default:
        // Everything else is written as toText writes it, Booleans and dates included, so they
        // still follow the locale.
        return toText(v);
    }
}

Date dateFromParts(int year, int month, int day, int hour, int minute, int second)
{
    // The whole days are counted from the epoch; for dates before it the time fraction is
    // subtracted, so 1899-12-29 06:00 gives -1 - 0.25 = -1.25. The sign counts the days backwards
    // while the fraction stays a time of day.
    const qint64 days = epoch().daysTo(QDate(year, month, day));
    const double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    return Date{days < 0 ? double(days) - frac : double(days) + frac};
}

Date dateFromDateTime(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return dateFromParts(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime dateToDateTime(Date d)
{
    if (!d.isValid())
        raise(err::Overflow);
    // trunc and fabs undo dateFromParts: -1.25 gives whole -1 and fraction 0.25, that is 06:00 on
    // 1899-12-29. The seconds are rounded half to even.
    const double whole = std::trunc(d.serial);
    const double frac = std::fabs(d.serial - whole);
    qint64 secs = qint64(roundHalfEven(frac * 86400.0));
    qint64 days = qint64(whole);
    if (secs >= 86400) {
        // The time rounded up to midnight: the next calendar day, also before 1899
        // where the serial's whole part counts backwards but the time runs forwards.
        secs -= 86400;
        days += 1;
    }
    return QDateTime(epoch().addDays(days), QTime(0, 0).addSecs(int(secs)));
}

QString dateText(Date d)
{
    const QDateTime dt = dateToDateTime(d);
    const double whole = std::trunc(d.serial);
    const bool hasTime = dt.time() != QTime(0, 0);
    // whole is zero for any serial between -1 and 1, so -0.5 also shows only its time.
    if (whole == 0 && hasTime)
        return formatTime(dt.time());
    QString s = QLocale::c().toString(dt.date(), localePattern(locale().shortDatePattern));
    if (hasTime)
        s += QLatin1Char(' ') + formatTime(dt.time());
    return s;
}

namespace {

// The month a word names, 1 to 12, or 0: the full or abbreviated month names of the
// locale's language and of English, the names dates are written with under the C
// locale ("27 Jul 2026").
int monthOfName(const QString& word, const QLocale& names)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The locale's names are tried before the English ones, and the first match wins.
    for (const QLocale* l : {&names, &english}) {
        for (int m = 1; m <= 12; ++m) {
            if (equalsText(word, l->monthName(m, QLocale::LongFormat)) ||
                equalsText(word, l->monthName(m, QLocale::ShortFormat)))
                return m;
        }
    }
    return 0;
}

} // namespace

bool parseDate(const QString& text, Date* out)
{
    const Locale& loc = locale();
    QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    // A literal in "#...#" form is unwrapped; "##" is left as it is and then fails as no date.
    if (s.startsWith(QLatin1Char('#')) && s.endsWith(QLatin1Char('#')) && s.size() > 2)
        s = s.mid(1, s.size() - 2).trimmed();

    // Split into the date part and the time part: the time is the run holding ":".
    QList<int> dateNums;
    QList<int> timeNums;
    int ampm = 0;       // 1 am, 2 pm
    int namedMonth = 0; // a month given by its name
    bool firstIsYear = false;
    QString cur;
    QList<QString> tokens;
    // Tokens are runs of digits or of letters, and a change between the two splits them, so
    // "27Jul" is "27" and "Jul". Every ":" or time-separator character becomes a ":" token, while
    // other punctuation only ends the current token.
    for (QChar c : s) {
        if (c.isDigit() || c.isLetter()) {
            if (!cur.isEmpty() && cur.at(0).isDigit() != c.isDigit()) {
                tokens << cur;
                cur.clear();
            }
            cur += c;
        } else {
            if (!cur.isEmpty())
                tokens << cur;
            cur.clear();
            if (c == QLatin1Char(':') || loc.timeSeparator.contains(c))
                tokens << QStringLiteral(":");
        }
    }
    if (!cur.isEmpty())
        tokens << cur;

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens.at(i);
        if (t == QLatin1String(":"))
            continue;
        // A second month name, or any other word, makes the text no date.
        if (t.at(0).isLetter()) {
            if (equalsText(t, QStringLiteral("AM")) || equalsText(t, QStringLiteral("A")) ||
                equalsText(t, loc.amDesignator))
                ampm = 1;
            else if (equalsText(t, QStringLiteral("PM")) || equalsText(t, QStringLiteral("P")) ||
                     equalsText(t, loc.pmDesignator))
                ampm = 2;
            else if (const int m = monthOfName(t, loc.names); m != 0 && namedMonth == 0)
                namedMonth = m;
            else
                return false;
            continue;
        }
        // Nine digits always fit an int, so t.toInt() below cannot overflow.
        if (t.size() > 9)
            return false; // no date or time number is that long
        // A number standing next to a ":" belongs to the time: "10:30 27/7/2026" gives the time
        // numbers 10 and 30 and the date numbers 27, 7 and 2026.
        const bool timePart = (i + 1 < tokens.size() && tokens.at(i + 1) == QLatin1String(":")) ||
                              (i > 0 && tokens.at(i - 1) == QLatin1String(":"));
        if (timePart) {
            timeNums << t.toInt();
        } else {
            // A first date number with three or more digits marks year-first order, as in
            // "2026-07-27".
            if (dateNums.isEmpty() && t.size() >= 3)
                firstIsYear = true;
            dateNums << t.toInt();
        }
    }
    // A designator alone, as in "PM", leaves every list empty and is no date.
    if (timeNums.size() > 3 || (dateNums.isEmpty() && timeNums.isEmpty() && !namedMonth))
        return false;
    // With the month named, the numbers are the day and the year; otherwise a lone
    // number is no date, with or without a time.
    if (namedMonth ? dateNums.isEmpty() || dateNums.size() > 2
                   : dateNums.size() == 1 || dateNums.size() > 3)
        return false;

    // A text holding only a time keeps the epoch date, so its serial is only the time fraction.
    int year = 1899, month = 12, day = 30;
    if (!dateNums.isEmpty()) {
        const QString& p = loc.shortDatePattern;
        const qsizetype di = p.indexOf(QLatin1Char('d')), mi = p.indexOf(QLatin1Char('M')),
                        yi = p.indexOf(QLatin1Char('y'));
        const int a = dateNums[0];
        const int b = dateNums.value(1);
        if (namedMonth) {
            month = namedMonth;
            if (dateNums.size() == 1) {
                // "Jul 2026" is the first of the month, "27 Jul" a day of this year.
                const bool isYear = firstIsYear || a > 31;
                day = isYear ? 1 : a;
                year = isYear ? a : QDate::currentDate().year();
            } else if (firstIsYear || (a > 31 && b <= 31)) {
                year = a;
                day = b;
            } else {
                day = a;
                year = b;
            }
        } else {
            // Two numbers take the current year; three are ordered as year first, day first or
            // month first by firstIsYear and the order of d, M and y in the locale's short date
            // pattern.
            const int c = dateNums.size() == 3 ? dateNums[2] : QDate::currentDate().year();
            if (dateNums.size() == 3 && (firstIsYear || (yi < mi && yi < di))) {
                year = a;
                month = b;
                day = c;
            } else if (di < mi) {
                day = a;
                month = b;
                year = c;
            } else {
                month = a;
                day = b;
                year = c;
            }
            // A month above 12 with a day that could be a month swaps them: with month-first
            // order, "27/7/2026" becomes July 27.
            if (month > 12 && day <= 12)
                std::swap(month, day);
        }
        // Two-digit years: 0 to 29 become 2000 to 2029, and 30 to 99 become 1930 to 1999.
        if (year < 30)
            year += 2000;
        else if (year < 100)
            year += 1900;
        // Years past 9999 and impossible days such as February 30 are refused.
        if (year > 9999 || !QDate::isValid(year, month, day))
            return false;
    }
    int hour = timeNums.value(0), minute = timeNums.value(1), second = timeNums.value(2);
    if (ampm) {
        // With a designator the hour must be 1 to 12: 12 AM becomes 0 and 1 PM becomes 13.
        if (hour < 1 || hour > 12)
            return false;
        if (ampm == 1 && hour == 12)
            hour = 0;
        else if (ampm == 2 && hour != 12)
            hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    if (out)
        *out = dateFromParts(year, month, day, hour, minute, second);
    return true;
}

Date toDate(const Variant& v)
{
    switch (v.type()) {
    case VarType::Date:
        // A stored Date is still checked, so an out-of-range serial raises 6.
        return checkedDate(std::get<Date>(v.storage()).serial);
    case VarType::Null:
        raise(err::InvalidUseOfNull);
    case VarType::String: {
        Date d;
        // Date text is tried first, so "1.5" is read as a day and month of the current year, not
        // as the serial 1.5, unless "." is the time separator.
        if (parseDate(v.string(), &d))
            return d;
        double n = 0;
        if (parseNumber(v.string(), &n))
            return checkedDate(n);
        raise(err::TypeMismatch);
    }
    case VarType::Object: {
        const Variant d = defaultValue(v);
        if (d.isObject())
            raise(err::TypeMismatch);
        return toDate(d);
    }
    default:
        return checkedDate(toDouble(v));
    }
}

} // namespace vb
