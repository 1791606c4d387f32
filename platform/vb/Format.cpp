/*
 * Implements VB's Format, FormatData, FormatNumber, FormatCurrency, FormatPercent and
 * FormatDateTime over Variant values. Format and FormatData first sort the value into a Value,
 * whose digits are held as a Decimal so that rounding follows the decimal digits VB shows. They
 * then try the named formats, and otherwise parse the pattern into up to four ';'-separated
 * sections of tokens, typed once as number, date or text and cached per thread. Rendering walks
 * one section's tokens in renderNumber, renderDate or renderText, taking separators, names and
 * designators from locale(). The FormatX functions skip patterns and build number text straight
 * from their digit, leading-zero, parentheses and grouping options.
 */
#include "platform/vb/Format.h"

#include "platform/vb/CNumbers.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <memory>

namespace vb {

namespace {

// ---------------------------------------------------------------------------------
// Decimal digits of a value, so rounding works on the digits VB shows (15 significant
// digits of a Double) rather than on the binary fraction: 1.005 rounds to 1.01.

struct Decimal
{
    QString digits; // significant digits, no leading or trailing zeros; empty for zero
    int point = 0;  // how many of the digits stand before the decimal point (may be <0)

    bool isZero() const { return digits.isEmpty(); }

    // Leading zeros are stripped and the point is moved down with them, so the value stays the
    // same: "00123" with point 5 becomes "123" with point 3. Trailing zeros go without moving the
    // point, because integerDigits pads them back. A value that is all zeros resets point to 0, so
    // every zero compares alike.
    void normalize()
    {
        qsizetype lead = 0;
        while (lead < digits.size() && digits.at(lead) == QLatin1Char('0'))
            ++lead;
        digits.remove(0, lead);
        point -= int(lead);
        while (!digits.isEmpty() && digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.isEmpty())
            point = 0;
    }

    // Rounds to `places` digits after the point, halves away from zero.
    void roundTo(int places)
    {
        // keep is the number of digits that survive. For 1.005 (digits "1005", point 1) with 2
        // places, keep is 3; the cut digit is '5', so "100" rounds up to "101", which is 1.01. A
        // negative keep means the value lies more than one place below the last kept place, so it
        // rounds to zero.
        const int keep = point + places;
        if (isZero() || keep >= digits.size())
            return;
        if (keep < 0) {
            digits.clear();
            point = 0;
            return;
        }
        // With keep 0 the cut digit is the first one: 0.006 (digits "6", point -2) with 2 places
        // truncates to nothing, rounds up and gets "1" prepended with point -1, which is 0.01.
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            qsizetype i = keep - 1;
            // Carries through trailing 9s. For 9.99 with 1 place, "99" becomes "00", a '1' is
            // prepended and point grows to 2; normalize then leaves "1" with point 2, which is 10.
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i < 0) {
                digits.prepend(QLatin1Char('1'));
                ++point;
            } else {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            }
        }
        normalize();
    }

    // The digits before the point ("" when there are none).
    QString integerDigits() const
    {
        // Digits past the stored ones are zeros: digits "12" with point 4 give "1200".
        if (point <= 0)
            return QString();
        QString s = digits.left(point);
        if (s.size() < point)
            s += QString(point - s.size(), QLatin1Char('0'));
        return s;
    }

    // Exactly `places` digits after the point.
    QString fractionDigits(int places) const
    {
        // Places before the first digit or after the last one read as '0': digits "5" with point
        // -1 and 3 places give "050".
        QString s;
        s.reserve(places);
        for (int i = 0; i < places; ++i) {
            const int at = point + i;
            s += (at >= 0 && at < digits.size()) ? digits.at(at) : QLatin1Char('0');
        }
        return s;
    }
};

// Zero, infinity and NaN all give the zero Decimal. significant caps the digits taken: callers
// pass 15 for a Double and 7 for a Single.
Decimal decimalOfDouble(double d, int significant)
{
    Decimal r;
    if (d == 0 || !std::isfinite(d))
        return r;
    const SignificantDigits sd = significantDigits(d, significant);
    r.digits = QString::fromLatin1(sd.digits, sd.count);
    r.point = sd.exponent + 1;
    r.normalize();
    return r;
}

// Reads an integer that was scaled by 10^scale: a Currency stored as 12345 with scale 4 gives
// digits "12345" with point 1, which is 1.2345.
Decimal decimalOfWhole(quint64 magnitude, int scale)
{
    Decimal r;
    r.digits = QString::number(magnitude);
    r.point = int(r.digits.size()) - scale;
    r.normalize();
    return r;
}

// ---------------------------------------------------------------------------------
// The value to format, sorted into the kinds the patterns know.

enum class Kind
{
    Null,
    Empty,
    Number,
    Date,
    Text
};

// A classified value: Kind decides which pattern sections apply, and the sign is kept apart from
// magnitude so that a negative section can render the magnitude alone.
struct Value
{
    Kind kind = Kind::Empty;
    bool negative = false;
    Decimal magnitude;       // numbers (and dates used as numbers)
    double number = 0;       // numbers and dates: the value as a Double (a date's serial)
    QString text;            // the value's own text
    Variant source;          // the value itself (objects replaced by their default value)
    bool numberText = false; // a number read from text, or a Boolean: its text is no number
};

// Arrays cannot be formatted and raise Type mismatch. An object is replaced by the result of its
// unnamed property get. If that result is itself an object it raises too, and an array result
// fails in the recursive call.
Variant resolveObject(const Variant& v)
{
    if (v.isArray())
        throw Error::runtime(err::TypeMismatch);
    if (!v.isObject())
        return v;
    Object& o = v.object().require();
    const Variant d = o.invoke(QString(), CallType::PropertyGet, {});
    if (d.isObject())
        throw Error::runtime(err::TypeMismatch);
    return resolveObject(d);
}

// Currency works from its scaled 64-bit integer, so no binary rounding enters. The magnitude is
// negated through unsigned arithmetic so that the most negative value still gets its full size.
void setNumber(Value* out, const Variant& v)
{
    const auto& s = v.storage();
    out->kind = Kind::Number;
    switch (v.type()) {
    case VarType::Currency: {
        const qint64 c = std::get<Currency>(s).scaled;
        out->negative = c < 0;
        out->magnitude = decimalOfWhole(c < 0 ? quint64(0) - quint64(c) : quint64(c), 4);
        out->number = double(c) / Currency::Scale;
        return;
    }
    case VarType::Single: {
        const float f = std::get<float>(s);
        out->negative = f < 0;
        // A Single is read to 7 significant digits, so the float is not widened and then shown to
        // 15 digits.
        out->magnitude = decimalOfDouble(f, 7);
        out->number = f;
        return;
    }
    default: {
        const double d = toDouble(v);
        out->negative = d < 0;
        out->number = d;
        // Whole numbers and Booleans keep every digit of their absolute value. True, for example,
        // has number -1, is negative, and has magnitude 1.
        if (v.isWholeNumber() || v.isBool())
            out->magnitude = decimalOfWhole(quint64(std::fabs(d)), 0);
        else
            out->magnitude = decimalOfDouble(d, 15);
        return;
    }
    }
}

// Where the thousands separator is also the date separator, "07.02.2026" reads as a
// number (the reading skips thousands separators wherever they stand) although it is
// a date. False when the separators do not stand every three digits.
bool regularGrouping(const QString& text)
{
    const QString& sep = locale().thousandSeparator;
    // With no separator clash, or no separator in the text, the number reading stands.
    if (sep.isEmpty() || sep != locale().dateSeparator || !text.contains(sep))
        return true;
    QString integer = text;
    const qsizetype point = integer.indexOf(locale().decimalSeparator);
    if (point >= 0)
        integer.truncate(point);
    // For "07.02.2026" with "." as both separators, the groups after the first are "02" and
    // "2026", neither three digits long, so the text may be taken as a date. "1.234.567" passes.
    const QStringList groups = integer.split(sep);
    for (qsizetype i = 1; i < groups.size(); ++i) {
        int digits = 0;
        for (QChar c : groups.at(i))
            digits += c.isDigit() ? 1 : 0;
        if (digits != 3)
            return false;
    }
    return true;
}

// Dates and numbers read from text go through here, always at 15 significant digits.
void setSerial(Value* out, Kind kind, double d)
{
    out->kind = kind;
    out->number = d;
    out->negative = d < 0;
    out->magnitude = decimalOfDouble(d, 15);
}

// How a text value is read as a number: as Format reads it (the locale's notation), or
// as the engine reads data (the notation numbers are stored in first).
enum class TextNumbers
{
    Locale,
    Data
};

// Strings and Booleans are flagged numberText, so named formats show them by their Double rather
// than by their own text.
Value classify(const Variant& raw, TextNumbers textNumbers = TextNumbers::Locale)
{
    const Variant v = resolveObject(raw);
    Value out;
    out.source = v;
    out.numberText = v.isString() || v.isBool();
    switch (v.type()) {
    case VarType::Null:
        out.kind = Kind::Null;
        return out;
    case VarType::Empty:
        out.kind = Kind::Empty;
        return out;
    case VarType::Date:
        setSerial(&out, Kind::Date, std::get<Date>(v.storage()).serial);
        return out;
    case VarType::String: {
        out.text = v.string();
        double d = 0;
        Date date;
        // In Data mode parseInvariantNumber is tried before the locale reading, and a text it
        // reads becomes a number at once.
        if (textNumbers == TextNumbers::Data && parseInvariantNumber(out.text, &d)) {
            setSerial(&out, Kind::Number, d);
            return out;
        }
        // A text that reads as a number with irregular grouping and also as a date becomes a date.
        // Otherwise a number wins over a date. Text that is neither stays Text and prints
        // unchanged under number and date patterns.
        const bool number = parseNumber(out.text, &d);
        if (number && !regularGrouping(out.text) && parseDate(out.text, &date))
            setSerial(&out, Kind::Date, date.serial);
        else if (number)
            setSerial(&out, Kind::Number, d);
        else if (parseDate(out.text, &date))
            setSerial(&out, Kind::Date, date.serial);
        else
            out.kind = Kind::Text;
        return out;
    }
    // Error values are formatted only by their text.
    case VarType::Error:
        out.kind = Kind::Text;
        out.text = toString(v);
        return out;
    // Every other type, including integers, Double, Currency, Single and Boolean, becomes a
    // number.
    default:
        setNumber(&out, v);
        return out;
    }
}

// The value's own text, as CStr gives it (made only when a pattern needs it).
QString textOf(const Value& v)
{
    // Strings keep their exact text even when they read as numbers: the string "007" gives "007".
    if (v.kind == Kind::Text || v.source.isString())
        return v.text;
    return toText(v.source);
}

// ---------------------------------------------------------------------------------
// Patterns.

enum class PatternType
{
    Unknown,
    Number,
    Date,
    Text
};

enum class Tok
{
    Literal,
    // numbers
    DigitZero, // 0
    DigitHash, // #
    Decimal,   // the first "."
    Comma,     // ","
    Percent,   // "%" (also shown)
    Exponent,  // E+ E- e+ e-
    // dates
    DateSep,
    TimeSep,
    General,  // c
    Day,      // d … dddddd (count 1-6)
    WeekDay,  // w
    Week,     // ww
    Month,    // m … mmmm (count 1-4)
    Minute,   // n nn, or m mm after an hour
    Quarter,  // q
    Year,     // y (day of year), yy, yyyy (count 1, 2, 4)
    Hour,     // h hh
    Second,   // s ss
    LongTime, // ttttt
    AmPm,     // AM/PM am/pm A/P a/p AMPM (style below)
    // text
    CharOrSpace,   // @
    CharOrNothing, // &
    Lower,         // <
    Upper,         // >
    LeftToRight,   // !
};

enum AmPmStyle
{
    AmPmUpper,
    AmPmLower,
    APUpper,
    APLower,
    AmPmLocale
};

// Fields are reused by kind: count holds a repeat count, an AmPm style, or the exponent's zero
// digits; text is used only by literals.
struct Token
{
    Tok kind = Tok::Literal;
    int count = 0;     // repeat count, AmPm style, exponent: zeros after the sign
    bool flag = false; // exponent: "+" shown; exponent: upper-case E; comma: scales
    // Exponent only: written with an upper-case E.
    bool upper = false;
    int hashes = 0; // exponent: "#" placeholders after the sign
    QString text;   // literal text
};

// One ';'-separated part of a pattern. The number counters are filled by finishNumberSection, and
// the text fields while parsing.
struct Section
{
    QList<Token> tokens;
    // Set by any AM/PM token anywhere in the section, so an hour placed before the marker is also
    // 12-hour.
    bool hour12 = false;
    // numbers
    int intPlaces = 0;     // digit placeholders before the point
    int intZeroFrom = -1;  // index of the first "0" among them, -1 when none
    int fracPlaces = 0;    // digit placeholders after the point
    int fracLastZero = -1; // index of the last "0" among them, -1 when none
    bool hasDecimal = false;
    bool grouping = false;
    // Each comma that scales divides the value by 1000.
    int scaleCommas = 0;
    // Each percent sign multiplies the value by 100.
    int percents = 0;
    bool hasExponent = false;
    // True when the section has any digit placeholder or point. A section without them never shows
    // a minus sign.
    bool hasDigits = false;
    // text
    int placeholders = 0;
    int caseMode = 0; // 1 lower, 2 upper (the first of "<" and ">" wins)
    bool leftToRight = false;

    bool isEmpty() const { return tokens.isEmpty(); }
};

// type applies to all sections: the first character class seen decides it. count is one more than
// the number of ';' characters, and any section beyond it stays empty.
struct Pattern
{
    PatternType type = PatternType::Unknown;
    Section sections[4];
    int count = 1;
};

// Adjacent literal text joins into one token, and empty text adds nothing.
void addLiteral(Section& s, const QString& text)
{
    if (text.isEmpty())
        return;
    if (!s.tokens.isEmpty() && s.tokens.last().kind == Tok::Literal) {
        s.tokens.last().text += text;
        return;
    }
    Token t;
    t.kind = Tok::Literal;
    t.text = text;
    s.tokens.append(t);
}

void addToken(Section& s, Tok kind, int count = 0)
{
    Token t;
    t.kind = kind;
    t.count = count;
    s.tokens.append(t);
}

// c must already be lower-case, since only the pattern side is lowered. At most max characters are
// counted: "ddddddd" gives a run of 6 and then a run of 1.
int runLength(const QString& p, qsizetype i, QChar c, int max)
{
    int n = 0;
    while (i + n < p.size() && n < max && p.at(i + n).toLower() == c)
        ++n;
    return n;
}

// Works out the number layout of a section once its tokens are known.
void finishNumberSection(Section& s)
{
    bool afterPoint = false;
    bool afterExponent = false;
    for (qsizetype i = 0; i < s.tokens.size(); ++i) {
        Token& t = s.tokens[i];
        switch (t.kind) {
        case Tok::DigitZero:
        case Tok::DigitHash:
            if (afterExponent)
                break;
            s.hasDigits = true;
            if (afterPoint) {
                if (t.kind == Tok::DigitZero)
                    s.fracLastZero = s.fracPlaces;
                ++s.fracPlaces;
            } else {
                if (t.kind == Tok::DigitZero && s.intZeroFrom < 0)
                    s.intZeroFrom = s.intPlaces;
                ++s.intPlaces;
            }
            break;
        case Tok::Decimal:
            s.hasDecimal = true;
            s.hasDigits = true;
            afterPoint = true;
            break;
        case Tok::Exponent:
            s.hasExponent = true;
            afterPoint = true;
            afterExponent = true; // later placeholders show nothing
            break;
        case Tok::Percent:
            ++s.percents;
            break;
        case Tok::Comma: {
            // Commas after the point, or after an exponent, neither group nor scale.
            if (afterPoint)
                break;
            // A comma with no digit placeholder after it in the integer part scales by
            // 1000; one between digit placeholders asks for grouping.
            bool digitFollows = false;
            for (qsizetype j = i + 1; j < s.tokens.size(); ++j) {
                const Tok k = s.tokens.at(j).kind;
                if (k == Tok::Decimal || k == Tok::Exponent)
                    break;
                if (k == Tok::DigitZero || k == Tok::DigitHash) {
                    digitFollows = true;
                    break;
                }
            }
            if (digitFollows) {
                s.grouping = true;
            } else {
                t.flag = true;
                ++s.scaleCommas;
            }
            break;
        }
        default:
            break;
        }
    }
}

// Once pat.type is fixed, characters that belong to another type fall through to literal text: in
// "0.00 h" the h is printed as it is. "," and "%" act only after the pattern is already Number, so
// a leading comma is a literal.
Pattern parsePattern(const QString& p)
{
    Pattern pat;
    int index = 0;
    Section* sec = &pat.sections[0];
    bool seenDecimal = false;
    bool lastWasHour = false; // the last date token was an hour: "m" means minutes

    auto couldBe = [&](PatternType t) { return pat.type == PatternType::Unknown || pat.type == t; };
    auto startsWithCi = [&](qsizetype i, QLatin1StringView what) {
        return QStringView(p).mid(i).startsWith(what, Qt::CaseInsensitive);
    };
    auto dateToken = [&](Tok kind, int count) {
        pat.type = PatternType::Date;
        addToken(*sec, kind, count);
        lastWasHour = kind == Tok::Hour;
    };

    qsizetype i = 0;
    const qsizetype n = p.size();
    while (i < n) {
        const QChar c = p.at(i);
        const QChar lc = c.toLower();
        // More than four sections raise Invalid procedure call. Each section gets its own point,
        // and a second "." in a section is a literal.
        if (c == QLatin1Char(';')) {
            ++index;
            if (index > 3)
                throw Error::runtime(err::InvalidProcedureCall);
            sec = &pat.sections[index];
            pat.count = index + 1;
            seenDecimal = false;
            lastWasHour = false;
            ++i;
        } else if (c == QLatin1Char('\\')) {
            // A trailing backslash adds nothing.
            if (i + 1 < n)
                addLiteral(*sec, QString(p.at(i + 1)));
            i += 2;
        } else if (c == QLatin1Char('"')) {
            // A quote with no closing quote takes the rest of the pattern as literal text.
            const qsizetype end = p.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            addLiteral(*sec, p.mid(i + 1, stop - i - 1));
            i = stop + 1;
        } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) &&
                   couldBe(PatternType::Number)) {
            pat.type = PatternType::Number;
            addToken(*sec, c == QLatin1Char('0') ? Tok::DigitZero : Tok::DigitHash);
            ++i;
        } else if (c == QLatin1Char('.') && !seenDecimal && couldBe(PatternType::Number)) {
            pat.type = PatternType::Number;
            seenDecimal = true;
            addToken(*sec, Tok::Decimal);
            ++i;
        } else if (c == QLatin1Char(',') && pat.type == PatternType::Number) {
            addToken(*sec, Tok::Comma);
            ++i;
        } else if (c == QLatin1Char('%') && pat.type == PatternType::Number) {
            addToken(*sec, Tok::Percent);
            ++i;
        } else if (lc == QLatin1Char('e') && pat.type == PatternType::Number && i + 1 < n &&
                   (p.at(i + 1) == QLatin1Char('+') || p.at(i + 1) == QLatin1Char('-'))) {
            Token t;
            t.kind = Tok::Exponent;
            t.upper = c == QLatin1Char('E');
            t.flag = p.at(i + 1) == QLatin1Char('+');
            i += 2;
            while (i < n && (p.at(i) == QLatin1Char('0') || p.at(i) == QLatin1Char('#'))) {
                if (p.at(i) == QLatin1Char('0'))
                    ++t.count;
                else
                    ++t.hashes;
                ++i;
            }
            sec->tokens.append(t);
        } else if (couldBe(PatternType::Date) && c == QLatin1Char('/')) {
            pat.type = PatternType::Date;
            addToken(*sec, Tok::DateSep);
            ++i;
        } else if (couldBe(PatternType::Date) && c == QLatin1Char(':')) {
            pat.type = PatternType::Date;
            addToken(*sec, Tok::TimeSep);
            ++i;
        } else if (couldBe(PatternType::Date) && startsWithCi(i, QLatin1StringView("am/pm"))) {
            dateToken(Tok::AmPm, c == QLatin1Char('A') ? AmPmUpper : AmPmLower);
            sec->hour12 = true;
            i += 5;
        } else if (couldBe(PatternType::Date) && startsWithCi(i, QLatin1StringView("a/p"))) {
            dateToken(Tok::AmPm, c == QLatin1Char('A') ? APUpper : APLower);
            sec->hour12 = true;
            i += 3;
        } else if (couldBe(PatternType::Date) && startsWithCi(i, QLatin1StringView("ampm"))) {
            dateToken(Tok::AmPm, AmPmLocale);
            sec->hour12 = true;
            i += 4;
        } else if (couldBe(PatternType::Date) && startsWithCi(i, QLatin1StringView("ttttt"))) {
            dateToken(Tok::LongTime, 0);
            i += 5;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('c')) {
            dateToken(Tok::General, 0);
            ++i;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('d')) {
            const int k = runLength(p, i, lc, 6);
            dateToken(Tok::Day, k);
            i += k;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('w')) {
            const int k = runLength(p, i, lc, 2);
            dateToken(k == 2 ? Tok::Week : Tok::WeekDay, k);
            i += k;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('m')) {
            const int k = runLength(p, i, lc, 4);
            // lastWasHour survives separators, which go through addToken, so in "hh:mm" the m's
            // are minutes; in "mm/dd" they are a month. A run of three or more m's is always a
            // month.
            if (k <= 2 && lastWasHour)
                dateToken(Tok::Minute, k);
            else
                dateToken(Tok::Month, k);
            i += k;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('n')) {
            const int k = runLength(p, i, lc, 2);
            dateToken(Tok::Minute, k);
            i += k;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('q')) {
            dateToken(Tok::Quarter, 1);
            ++i;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('y')) {
            int k = runLength(p, i, lc, 4);
            // A run of exactly three is read as two, leaving the third y for the next step.
            if (k == 3)
                k = 2; // "yyy" reads as "yy" then "y"
            dateToken(Tok::Year, k);
            i += k;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('h')) {
            const int k = runLength(p, i, lc, 2);
            dateToken(Tok::Hour, k);
            i += k;
        } else if (couldBe(PatternType::Date) && lc == QLatin1Char('s')) {
            const int k = runLength(p, i, lc, 2);
            dateToken(Tok::Second, k);
            i += k;
        } else if (couldBe(PatternType::Text) &&
                   (c == QLatin1Char('@') || c == QLatin1Char('&') || c == QLatin1Char('<') ||
                    c == QLatin1Char('>') || c == QLatin1Char('!'))) {
            pat.type = PatternType::Text;
            if (c == QLatin1Char('@')) {
                addToken(*sec, Tok::CharOrSpace);
                ++sec->placeholders;
            } else if (c == QLatin1Char('&')) {
                addToken(*sec, Tok::CharOrNothing);
                ++sec->placeholders;
            } else if (c == QLatin1Char('<')) {
                if (!sec->caseMode)
                    sec->caseMode = 1;
            } else if (c == QLatin1Char('>')) {
                if (!sec->caseMode)
                    sec->caseMode = 2;
            } else {
                sec->leftToRight = true;
            }
            ++i;
        } else {
            addLiteral(*sec, QString(c));
            ++i;
        }
    }
    // Literal-only (Unknown) patterns get a number layout too, since they may be used to render
    // numbers.
    if (pat.type == PatternType::Number || pat.type == PatternType::Unknown)
        for (Section& s : pat.sections)
            finishNumberSection(s);
    return pat;
}

// Patterns repeat for every record of a report: parse each one once per thread.
std::shared_ptr<const Pattern> cachedPattern(const QString& p)
{
    thread_local QHash<QString, std::shared_ptr<const Pattern>> cache;
    auto it = cache.constFind(p);
    if (it != cache.constEnd())
        return it.value();
    auto parsed = std::make_shared<const Pattern>(parsePattern(p));
    if (cache.size() >= 256)
        cache.clear();
    cache.insert(p, parsed);
    return parsed;
}

// ---------------------------------------------------------------------------------
// Numbers.

void appendGrouped(QString& out, const QString& digits, qsizetype fromRight, qsizetype downTo,
                   bool grouping)
{
    // Digits are counted from the right (0 = units); emits fromRight … downTo.
    const QString& sep = locale().thousandSeparator;
    // Requires fromRight < digits.size(). For "1234567" from 6 down to 0 with grouping, separators
    // follow positions 6 and 3, giving "1,234,567".
    for (qsizetype j = fromRight; j >= downTo; --j) {
        out += digits.at(digits.size() - 1 - j);
        if (grouping && j > 0 && j % 3 == 0)
            out += sep;
    }
}

QString renderNumber(const Section& s, Decimal value, bool negative)
{
    // Each % moves the point two places right and each scaling comma three places left: 1234567
    // under "0.0," becomes 1234.567 and rounds to 1234.6.
    value.point += 2 * s.percents - 3 * s.scaleCommas;
    int exponent = 0;
    if (s.hasExponent) {
        if (!value.isZero()) {
            // The point is moved so that intPlaces digits stand before it. 12345 under "0.00E+00"
            // gets exponent 4 and becomes 1.2345, which rounds to 1.23 and prints "1.23E+04".
            exponent = value.point - s.intPlaces;
            value.point = s.intPlaces;
            value.roundTo(s.fracPlaces);
            if (value.point > s.intPlaces) { // 9.99 rounded up to 10.0
                ++exponent;
                value.point = s.intPlaces;
            }
        }
    } else {
        value.roundTo(s.fracPlaces);
    }

    QString intDigits = value.integerDigits();
    QString frac = value.fractionDigits(s.fracPlaces);
    // A value that rounds to nothing shows no minus sign: "-0.00" reads as an error.
    if (value.isZero())
        negative = false;

    // minInt counts the integer places from the first "0" onward, which are always shown: "#,##0"
    // forces one digit, so zero prints "0". Trailing fraction zeros past the last "0" placeholder
    // are dropped: 1.5 under "0.0#" gives "1.5".
    const int minInt = s.intZeroFrom < 0 ? 0 : s.intPlaces - s.intZeroFrom;
    if (intDigits.size() < minInt)
        intDigits = QString(minInt - intDigits.size(), QLatin1Char('0')) + intDigits;
    const int minFrac = s.fracLastZero + 1;
    while (frac.size() > minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    const qsizetype len = intDigits.size();
    int intIndex = 0;  // placeholders of the integer part passed so far
    int fracIndex = 0; // placeholders of the fraction passed so far
    bool afterPoint = false;
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Tok::Literal:
            out += t.text;
            break;
        case Tok::DigitZero:
        case Tok::DigitHash:
            if (afterPoint) {
                if (fracIndex < frac.size())
                    out += frac.at(fracIndex);
                ++fracIndex;
            } else {
                // The leftmost integer placeholder also takes every digit that does not fit: 12345
                // under "00" puts "1234" at the first placeholder and "5" at the second. #
                // placeholders beyond the digits print nothing.
                const int k = s.intPlaces - 1 - intIndex; // position counted from the right
                if (k == s.intPlaces - 1) {
                    if (len > k)
                        appendGrouped(out, intDigits, len - 1, k, s.grouping);
                } else if (k < len) {
                    appendGrouped(out, intDigits, k, k, s.grouping);
                }
                ++intIndex;
            }
            break;
        case Tok::Decimal:
            // With no integer placeholders, as in ".00", the integer digits still print before the
            // point: 12.5 gives "12.50".
            if (s.intPlaces == 0 && len > 0)
                appendGrouped(out, intDigits, len - 1, 0, s.grouping);
            out += locale().decimalSeparator;
            afterPoint = true;
            break;
        case Tok::Percent:
            out += QLatin1Char('%');
            break;
        case Tok::Exponent: {
            afterPoint = true;
            out += QLatin1Char(t.upper ? 'E' : 'e');
            if (exponent < 0)
                out += QLatin1Char('-');
            else if (t.flag)
                out += QLatin1Char('+');
            out += QString::number(std::abs(exponent)).rightJustified(t.count, QLatin1Char('0'));
            fracIndex = s.fracPlaces; // later digit placeholders show nothing
            break;
        }
        default:
            break;
        }
    }
    // Negative values rendered by a negative section arrive with negative false, so only that
    // section's own literals show a sign.
    if (negative && s.hasDigits)
        out.prepend(QLatin1Char('-'));
    return out;
}

// Sections are used as positive, negative, zero and null. pick skips sections that were not given
// or are empty, so ";;" leaves the zero section to the first one.
QString formatNumberValue(const Pattern& pat, const Value& v)
{
    const Section& first = pat.sections[0];
    auto pick = [&](int index) -> const Section* {
        if (index < pat.count && !pat.sections[index].isEmpty())
            return &pat.sections[index];
        return nullptr;
    };
    // A null section serves both Null and Empty. Without one, Null gives an empty string and Empty
    // is rendered as zero.
    if (v.kind == Kind::Null || v.kind == Kind::Empty) {
        if (const Section* s = pick(3))
            return renderNumber(*s, Decimal(), false);
        if (v.kind == Kind::Null)
            return QString();
        const Section* zero = pick(2);
        return renderNumber(zero ? *zero : first, Decimal(), false);
    }
    // The zero test comes before rounding, so a value that merely rounds to zero still uses the
    // positive or negative section.
    if (v.magnitude.isZero()) {
        const Section* zero = pick(2);
        return renderNumber(zero ? *zero : first, Decimal(), false);
    }
    if (v.negative) {
        if (const Section* neg = pick(1))
            return renderNumber(*neg, v.magnitude, false);
    }
    // A pattern that begins with ';' has an empty first section, so the value's plain text is
    // shown, with a date shown by its serial.
    if (first.isEmpty())
        return v.kind == Kind::Date ? doubleText(v.number) : textOf(v);
    return renderNumber(first, v.magnitude, v.negative);
}

// ---------------------------------------------------------------------------------
// Dates.

// Raises Overflow outside the years 100 to 9999.
QDateTime dateTimeOf(double serial)
{
    return dateToDateTime(Date{serial});
}

// Weekday 1-7 counted from firstDay (1 Sunday … 7 Saturday).
int weekdayFrom(const QDate& d, int firstDay)
{
    // QDate numbers Monday 1 to Sunday 7, and %7+1 turns that into Sunday 1 to Saturday 7. The
    // shift then makes firstDay 1: a Monday with firstDay 2 gives (2-2+7)%7+1 = 1.
    const int sundayBased = d.dayOfWeek() % 7 + 1;
    return (sundayBased - firstDay + 7) % 7 + 1;
}

QDate firstWeekStart(int year, int firstDay, int firstWeek)
{
    const QDate jan1(year, 1, 1);
    // start is the first day of the week holding January 1, and daysInYear is how many of that
    // week's days fall in the new year. For a Thursday January 1 with weeks starting Monday, start
    // is December 29 and daysInYear is 4: rule 2 keeps that week, rule 3 moves one week on.
    const QDate start = jan1.addDays(-(weekdayFrom(jan1, firstDay) - 1));
    const qint64 daysInYear = 7 - start.daysTo(jan1);
    switch (firstWeek) {
    case 2:
        return daysInYear >= 4 ? start : start.addDays(7);
    case 3:
        return daysInYear == 7 ? start : start.addDays(7);
    default:
        return start;
    }
}

int weekOfYear(const QDate& d, int firstDay, int firstWeek)
{
    QDate start = firstWeekStart(d.year(), firstDay, firstWeek);
    // Days before this year's first week are counted in the last year's weeks.
    if (d < start) {
        start = firstWeekStart(d.year() - 1, firstDay, firstWeek);
    } else if (firstWeek != 1) {
        // Late December days can open the next year's first week.
        const QDate next = firstWeekStart(d.year() + 1, firstDay, firstWeek);
        if (d >= next)
            start = next;
    }
    return int(start.daysTo(d) / 7) + 1;
}

QString two(int n)
{
    // rightJustified pads but does not cut: 7 gives "07" and 123 stays "123".
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString monthName(int month, bool abbreviated)
{
    return locale().names.monthName(month,
                                    abbreviated ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString dayName(const QDate& d, bool abbreviated)
{
    return locale().names.dayName(d.dayOfWeek(),
                                  abbreviated ? QLocale::ShortFormat : QLocale::LongFormat);
}

QString amPm(const QTime& t, bool upper)
{
    const bool pm = t.hour() >= 12;
    const QString& designator = pm ? locale().pmDesignator : locale().amDesignator;
    // The locale's designator, lower-cased when upper is false.
    return upper ? designator : designator.toLower();
}

// A Qt date/time pattern (the locale's short and long date, long time), with "/" and
// ":" standing for the locale's separators and names taken from the locale.
QString renderQtPattern(const QString& p, const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // Any 'a' or 'A' anywhere in the pattern makes 'h' a 12-hour field, while 'H' stays 24-hour.
    // Runs of the same character are handled together.
    const bool hasAmPm = p.contains(QLatin1Char('A'), Qt::CaseInsensitive);
    QString out;
    qsizetype i = 0;
    const qsizetype n = p.size();
    while (i < n) {
        const QChar c = p.at(i);
        int k = 0;
        while (i + k < n && p.at(i + k) == c)
            ++k;
        switch (c.unicode()) {
        case u'd':
            if (k >= 4)
                out += dayName(d, false);
            else if (k == 3)
                out += dayName(d, true);
            else
                out += k == 2 ? two(d.day()) : QString::number(d.day());
            break;
        case u'M':
            if (k >= 4)
                out += monthName(d.month(), false);
            else if (k == 3)
                out += monthName(d.month(), true);
            else
                out += k == 2 ? two(d.month()) : QString::number(d.month());
            break;
        case u'y':
            if (k >= 4)
                out += QString::number(d.year());
            else
                out += two(d.year() % 100);
            break;
        case u'h':
        case u'H': {
            int h = t.hour();
            if (c == QLatin1Char('h') && hasAmPm) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += k >= 2 ? two(h) : QString::number(h);
            break;
        }
        case u'm':
            out += k >= 2 ? two(t.minute()) : QString::number(t.minute());
            break;
        case u's':
            out += k >= 2 ? two(t.second()) : QString::number(t.second());
            break;
        // Fields with no VB counterpart print nothing.
        case u'z':
        case u't':
            break;
        case u'A':
        case u'a': {
            const bool upper = c == QLatin1Char('A');
            out += amPm(t, upper);
            // "AP" and "ap" are one designator.
            if (i + 1 < n && p.at(i + 1).toLower() == QLatin1Char('p')) {
                i += 2;
                continue;
            }
            break;
        }
        case u'/':
            for (int j = 0; j < k; ++j)
                out += locale().dateSeparator;
            break;
        case u':':
            for (int j = 0; j < k; ++j)
                out += locale().timeSeparator;
            break;
        case u'\'': {
            // Quoted text; two quotes stand for one.
            if (k >= 2 && k % 2 == 0) {
                out += QString(k / 2, QLatin1Char('\''));
                break;
            }
            const qsizetype end = p.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += p.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        default:
            // Any other run is copied as literal text.
            out += QString(k, c);
            break;
        }
        i += k;
    }
    return out;
}

QString longDate(const QDateTime& dt)
{
    return renderQtPattern(locale().longDatePattern, dt);
}

QString shortDate(const QDateTime& dt)
{
    return renderQtPattern(locale().shortDatePattern, dt);
}

QString longTime(const QDateTime& dt)
{
    return renderQtPattern(locale().longTimePattern, dt);
}

QString shortTime(const QDateTime& dt)
{
    // Always 24-hour, two-digit hour and minute with the locale's separator: 9:05 gives "09:05".
    return two(dt.time().hour()) + locale().timeSeparator + two(dt.time().minute());
}

QString renderDate(const Section& s, double serial, int firstDay, int firstWeek)
{
    const QDateTime dt = dateTimeOf(serial);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out;
    for (const Token& tok : s.tokens) {
        switch (tok.kind) {
        case Tok::Literal:
            out += tok.text;
            break;
        case Tok::DateSep:
            out += locale().dateSeparator;
            break;
        case Tok::TimeSep:
            out += locale().timeSeparator;
            break;
        case Tok::General:
            out += dateText(Date{serial});
            break;
        case Tok::Day:
            // Counts 5 and 6 give the locale's whole short and long date.
            switch (tok.count) {
            case 1:
                out += QString::number(d.day());
                break;
            case 2:
                out += two(d.day());
                break;
            case 3:
                out += dayName(d, true);
                break;
            case 4:
                out += dayName(d, false);
                break;
            case 5:
                out += shortDate(dt);
                break;
            default:
                out += longDate(dt);
                break;
            }
            break;
        case Tok::WeekDay:
            out += QString::number(weekdayFrom(d, firstDay));
            break;
        case Tok::Week:
            out += QString::number(weekOfYear(d, firstDay, firstWeek));
            break;
        case Tok::Month:
            switch (tok.count) {
            case 1:
                out += QString::number(d.month());
                break;
            case 2:
                out += two(d.month());
                break;
            case 3:
                out += monthName(d.month(), true);
                break;
            default:
                out += monthName(d.month(), false);
                break;
            }
            break;
        case Tok::Minute:
            out += tok.count == 2 ? two(t.minute()) : QString::number(t.minute());
            break;
        case Tok::Quarter:
            // The quarter comes from the month: May gives (5-1)/3+1 = 2.
            out += QString::number((d.month() - 1) / 3 + 1);
            break;
        case Tok::Year:
            // A single y gives the day of the year: February 1 gives 32.
            if (tok.count == 1)
                out += QString::number(d.dayOfYear());
            else if (tok.count == 2)
                out += two(d.year() % 100);
            else
                out += QString::number(d.year());
            break;
        case Tok::Hour: {
            int h = t.hour();
            if (s.hour12) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += tok.count == 2 ? two(h) : QString::number(h);
            break;
        }
        case Tok::Second:
            out += tok.count == 2 ? two(t.second()) : QString::number(t.second());
            break;
        case Tok::LongTime:
            out += longTime(dt);
            break;
        case Tok::AmPm: {
            const bool pm = t.hour() >= 12;
            // The explicit styles print fixed English letters, while AMPM takes the locale's
            // designator.
            switch (tok.count) {
            case AmPmUpper:
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                break;
            case AmPmLower:
                out += pm ? QStringLiteral("pm") : QStringLiteral("am");
                break;
            case APUpper:
                out += QLatin1Char(pm ? 'P' : 'A');
                break;
            case APLower:
                out += QLatin1Char(pm ? 'p' : 'a');
                break;
            default:
                out += amPm(t, true);
                break;
            }
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------
// Text.

QString renderText(const Section& s, QString text)
{
    if (s.caseMode == 1)
        text = lcase(text);
    else if (s.caseMode == 2)
        text = ucase(text);
    // For "@@@@" with "ab", the two blank slots come first, giving "  ab"; with "!" the result is
    // "ab  ". A & slot that is blank prints nothing, so "&&&&" gives "ab".
    const qsizetype len = text.size();
    const qsizetype slots = s.placeholders;
    // Shorter texts fill the placeholders from the right unless "!" asks for the left.
    const qsizetype blanks = len >= slots ? 0 : slots - len;
    qsizetype slot = 0;
    qsizetype next = 0;
    QString out;
    for (const Token& t : s.tokens) {
        if (t.kind == Tok::Literal) {
            out += t.text;
            continue;
        }
        if (t.kind != Tok::CharOrSpace && t.kind != Tok::CharOrNothing)
            continue;
        // With left-to-right filling the blank slots are the last ones; otherwise they are the
        // first ones.
        const bool empty = s.leftToRight ? slot >= slots - blanks : slot < blanks;
        ++slot;
        if (empty) {
            if (t.kind == Tok::CharOrSpace)
                out += QLatin1Char(' ');
        } else {
            out += text.at(next++);
        }
    }
    // What the placeholders did not take follows at the end.
    if (next < len)
        out += text.mid(next);
    return out;
}

QString formatTextValue(const Pattern& pat, const Value& v)
{
    // A second section serves Null, Empty and zero-length strings. Without one, Null gives an
    // empty string, and Empty goes through the first section as empty text.
    const bool nothing =
        v.kind == Kind::Null || v.kind == Kind::Empty || (v.source.isString() && v.text.isEmpty());
    if (nothing && pat.count > 1 && !pat.sections[1].isEmpty())
        return renderText(pat.sections[1], QString());
    if (v.kind == Kind::Null)
        return QString();
    return renderText(pat.sections[0], textOf(v));
}

// ---------------------------------------------------------------------------------
// FormatNumber, FormatCurrency, FormatPercent.

enum class NumberStyle
{
    Plain,
    Currency,
    Percent
};

bool tristate(int value, bool byDefault)
{
    // -2 asks for the default; 0 means false and any other value means true, so -1 is true.
    if (value == -2)
        return byDefault;
    return value != 0;
}

// 'n' becomes the number and '¤' the currency symbol; every other character is copied. "¤n" with
// "1,234.50" and symbol "$" gives "$1,234.50".
QString applyLayout(const QString& layout, const QString& number)
{
    QString out;
    for (QChar c : layout) {
        if (c == QLatin1Char('n'))
            out += number;
        else if (c == QChar(u'¤'))
            out += locale().currencySymbol;
        else
            out += c;
    }
    return out;
}

QString formatNumberStyle(const Variant& raw, int digits, int leadingDigit, int parens, int group,
                          NumberStyle style)
{
    // digits -1 means 2 places, and anything below -1 raises.
    if (digits < -1)
        throw Error::runtime(err::InvalidProcedureCall);
    const Variant v = resolveObject(raw);
    if (v.isNull())
        return QString();
    Value val;
    // A string must read as a number in the locale's notation, or Type mismatch is raised. Empty
    // formats as zero, and a date by its serial.
    if (v.isString()) {
        double d = 0;
        if (!parseNumber(v.string(), &d))
            throw Error::runtime(err::TypeMismatch);
        val.negative = d < 0;
        val.magnitude = decimalOfDouble(d, 15);
    } else if (v.isEmpty()) {
        val.magnitude = Decimal();
    } else if (v.isDate()) {
        const double d = std::get<Date>(v.storage()).serial;
        val.negative = d < 0;
        val.magnitude = decimalOfDouble(d, 15);
    } else if (v.type() == VarType::Error) {
        throw Error::runtime(err::TypeMismatch);
    } else {
        setNumber(&val, v);
    }
    const int places = digits == -1 ? 2 : digits;
    Decimal m = val.magnitude;
    // Percent moves the point before rounding: 0.12345 gives 12.35 and then "12.35%".
    if (style == NumberStyle::Percent)
        m.point += 2;
    m.roundTo(places);
    // A value that rounds to zero loses its sign: -0.004 with 2 places gives "0.00". When there
    // are no integer digits, a leading "0" is added unless leadingDigit is false, so 0.5 can give
    // ".50".
    const bool negative = val.negative && !m.isZero();

    QString intDigits = m.integerDigits();
    QString body;
    if (intDigits.isEmpty()) {
        if (tristate(leadingDigit, true))
            body = QStringLiteral("0");
    } else {
        appendGrouped(body, intDigits, intDigits.size() - 1, 0, tristate(group, true));
    }
    if (places > 0)
        body += locale().decimalSeparator + m.fractionDigits(places);

    if (style == NumberStyle::Currency) {
        const QString& negLayout = locale().currencyNegativeFormat;
        const bool localeParens = negLayout.startsWith(QLatin1Char('('));
        QString positive = applyLayout(locale().currencyFormat, body);
        if (!negative)
            return positive;
        // -2 uses the locale's negative layout. True wraps the positive form in parentheses. False
        // uses a minus before the positive form when the locale's negative layout uses
        // parentheses, and that layout otherwise.
        if (parens == -2)
            return applyLayout(negLayout, body);
        if (tristate(parens, false))
            return QLatin1Char('(') + positive + QLatin1Char(')');
        return localeParens ? QLatin1Char('-') + positive : applyLayout(negLayout, body);
    }
    if (style == NumberStyle::Percent)
        body += QLatin1Char('%');
    if (!negative)
        return body;
    if (tristate(parens, false))
        return QLatin1Char('(') + body + QLatin1Char(')');
    return QLatin1Char('-') + body;
}

// ---------------------------------------------------------------------------------
// Named formats.

QString formatWithPattern(const Pattern& pat, const Value& v, int firstDay, int firstWeek);

const Pattern& builtinPattern(const char* text)
{
    // A small, fixed set of names fills this per-thread map, so it is never cleared. The returned
    // reference stays valid because each Pattern lives in its own shared_ptr, which survives
    // rehashing.
    thread_local QHash<QString, std::shared_ptr<const Pattern>> patterns;
    const QString key = QString::fromLatin1(text);
    auto it = patterns.constFind(key);
    if (it == patterns.constEnd())
        it = patterns.insert(key, std::make_shared<const Pattern>(parsePattern(key)));
    return *it.value();
}

// Names match case-insensitively. It returns false for any other text, so the caller then treats
// that text as a pattern. Null and Text values print their own text under every name here.
bool namedFormat(const QString& name, const Value& v, int firstDay, int firstWeek, QString* out)
{
    auto is = [&](const char* n) {
        return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0;
    };
    auto viaPattern = [&](const char* pattern) {
        *out = formatWithPattern(builtinPattern(pattern), v, firstDay, firstWeek);
        return true;
    };
    const bool blank = v.kind == Kind::Null || v.kind == Kind::Text;
    // Empty gives "0", while dates, Booleans and strings read as numbers give their Double: True
    // gives "-1".
    if (is("General Number")) {
        if (blank)
            *out = v.text;
        else if (v.kind == Kind::Empty)
            *out = QStringLiteral("0");
        else if (v.kind == Kind::Date || v.numberText)
            *out = doubleText(v.number);
        else
            *out = textOf(v);
        return true;
    }
    if (is("Currency")) {
        // A number read from text goes on as the number it was read as.
        const Variant amount = v.kind == Kind::Number && v.source.isString()
                                   ? Variant::fromDouble(v.number)
                                   : v.source;
        *out = blank ? v.text : formatNumberStyle(amount, -1, -2, -2, -2, NumberStyle::Currency);
        return true;
    }
    if (is("Fixed"))
        return viaPattern("0.00");
    if (is("Standard"))
        return viaPattern("#,##0.00");
    if (is("Percent"))
        return viaPattern("0.00%");
    if (is("Scientific"))
        return viaPattern("0.00E+00");
    const char* const booleans[][3] = {
        {"Yes/No", "Yes", "No"}, {"True/False", "True", "False"}, {"On/Off", "On", "Off"}};
    for (const auto& b : booleans) {
        if (is(b[0])) {
            if (blank)
                *out = v.text;
            else
                *out = QString::fromLatin1(v.number != 0 ? b[1] : b[2]);
            return true;
        }
    }
    const char* const dates[] = {"General Date", "Long Date",   "Medium Date", "Short Date",
                                 "Long Time",    "Medium Time", "Short Time"};
    for (int i = 0; i < 7; ++i) {
        if (!is(dates[i]))
            continue;
        if (blank) {
            *out = v.text;
            return true;
        }
        // Empty is treated as serial 0.
        const double serial = v.kind == Kind::Empty ? 0 : v.number;
        const QDateTime dt = dateTimeOf(serial);
        switch (i) {
        case 0:
            *out = dateText(Date{serial});
            break;
        case 1:
            *out = longDate(dt);
            break;
        case 2:
            return viaPattern("dd-mmm-yy");
        case 3:
            *out = shortDate(dt);
            break;
        case 4:
            *out = longTime(dt);
            break;
        case 5:
            return viaPattern("hh:mm AMPM");
        default:
            *out = shortTime(dt);
            break;
        }
        return true;
    }
    return false;
}

QString formatWithPattern(const Pattern& pat, const Value& v, int firstDay, int firstWeek)
{
    PatternType type = pat.type;
    // A pattern of only literals takes its type from the value.
    if (type == PatternType::Unknown) {
        // Only literal text: the value's kind chooses how the sections are used.
        if (v.kind == Kind::Text)
            type = PatternType::Text;
        else if (v.kind == Kind::Date)
            type = PatternType::Date;
        else
            type = PatternType::Number;
    }
    switch (type) {
    case PatternType::Text:
        return formatTextValue(pat, v);
    case PatternType::Date:
        // Text and Null values pass through date patterns unchanged, and only the first section is
        // used for dates.
        if (v.kind == Kind::Text || v.kind == Kind::Null)
            return v.text;
        return renderDate(pat.sections[0], v.kind == Kind::Empty ? 0 : v.number, firstDay,
                          firstWeek);
    default:
        if (v.kind == Kind::Text)
            return v.text;
        return formatNumberValue(pat, v);
    }
}

} // namespace

namespace {

QString formatValue(const Variant& value, const QString& pattern, int firstDayOfWeek,
                    int firstWeekOfYear, TextNumbers textNumbers)
{
    // firstDayOfWeek must be 0 to 7 and firstWeekOfYear 0 to 3, or Invalid procedure call is
    // raised.
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7 || firstWeekOfYear < 0 || firstWeekOfYear > 3)
        throw Error::runtime(err::InvalidProcedureCall);
    if (firstDayOfWeek == 0)
        firstDayOfWeek = int(locale().firstDayOfWeek) % 7 + 1;
    if (firstWeekOfYear == 0)
        firstWeekOfYear = 1;

    // An empty pattern gives the value's plain text without classifying it.
    if (pattern.isEmpty())
        return toText(resolveObject(value));
    const Value v = classify(value, textNumbers);
    QString out;
    // Named formats come first, then the pattern cached for this thread.
    if (namedFormat(pattern, v, firstDayOfWeek, firstWeekOfYear, &out))
        return out;
    return formatWithPattern(*cachedPattern(pattern), v, firstDayOfWeek, firstWeekOfYear);
}

} // namespace

// Reads text values in the locale's notation, as VB's Format does.
QString Format(const Variant& value, const QString& pattern, int firstDayOfWeek,
               int firstWeekOfYear)
{
    return formatValue(value, pattern, firstDayOfWeek, firstWeekOfYear, TextNumbers::Locale);
}

// Reads text values in the notation the data is stored in first, then in the locale's.
QString FormatData(const Variant& value, const QString& pattern, int firstDayOfWeek,
                   int firstWeekOfYear)
{
    return formatValue(value, pattern, firstDayOfWeek, firstWeekOfYear, TextNumbers::Data);
}

// Thin wrappers: the style alone decides how formatNumberStyle lays out the number.
QString FormatNumber(const Variant& v, int digits, int leadingDigit, int parens, int group)
{
    return formatNumberStyle(v, digits, leadingDigit, parens, group, NumberStyle::Plain);
}

QString FormatCurrency(const Variant& v, int digits, int leadingDigit, int parens, int group)
{
    return formatNumberStyle(v, digits, leadingDigit, parens, group, NumberStyle::Currency);
}

QString FormatPercent(const Variant& v, int digits, int leadingDigit, int parens, int group)
{
    return formatNumberStyle(v, digits, leadingDigit, parens, group, NumberStyle::Percent);
}

QString FormatDateTime(const Variant& raw, int namedFormat)
{
    // Named formats are 0 general, 1 long date, 2 short date, 3 long time and 4 short time. Null
    // gives an empty string, and other values go through toDate.
    if (namedFormat < 0 || namedFormat > 4)
        throw Error::runtime(err::InvalidProcedureCall);
    const Variant v = resolveObject(raw);
    if (v.isNull())
        return QString();
    const Date d = toDate(v);
    const QDateTime dt = dateTimeOf(d.serial);
    switch (namedFormat) {
    case 1:
        return longDate(dt);
    case 2:
        return shortDate(dt);
    case 3:
        return longTime(dt);
    case 4:
        return shortTime(dt);
    default:
        return dateText(d);
    }
}

} // namespace vb
