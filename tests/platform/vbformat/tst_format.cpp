/*
 * Qt Test cases for the vb formatting functions: Format with patterns, named formats and sections,
 * the FormatNumber, FormatCurrency and FormatPercent family, FormatDateTime, week numbering and
 * error numbers. Each check runs under English or Turkish conventions, under a locale built from a
 * QLocale, or under the process's own locale. Most suites are data-driven. A *_data slot fills a
 * table and the matching slot fetches one row, installs that row's locale through useLocale and
 * compares the output text. The pattern tables share patternColumns and checkPattern. The runtime
 * locale is process-wide state, so cleanup puts English back after each test and one row's
 * setLocale never leaks into the next.
 */
#include "platform/vb/Convert.h"
#include "platform/vb/Format.h"
#include "platform/vb/Locale.h"
#include "tests/support/Errors.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QDate>
#include <QLocale>
#include <QTest>

// Registers vb::Variant as a metatype so it can serve as a QTest column type and be read back with
// QFETCH.
Q_DECLARE_METATYPE(vb::Variant)

namespace {

using vortest::errorNumber;

// Short wrappers that make Variants of each kind, so each data row fits on one line.
vb::Variant dbl(double d)
{
    return vb::Variant(d);
}

vb::Variant str(const char16_t* s)
{
    return vb::Variant(s);
}

// Time parts default to midnight; "c date only" and "general date only" rely on a zero time
// printing no time part.
vb::Variant date(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return vb::Variant(vb::dateFromParts(y, m, d, h, n, s));
}

// Takes the already scaled integer: cur(12345678) prints as 1,234.5678, so one unit is a
// ten-thousandth.
vb::Variant cur(qint64 scaled)
{
    return vb::Variant(vb::Currency{scaled});
}

// Any name other than "tr" selects English conventions, so "en" and any unknown tag both give
// English.
void useLocale(const QString& name)
{
    vb::setLocale(name == QLatin1String("tr") ? vb::Locale::turkish() : vb::Locale::english());
}

} // namespace

class TestFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test starts with the process-locale check. Each test ends by restoring English, because
    // setLocale changes state that every later Format call reads.
    void init() { VOR_CHECK_PROCESS_LOCALE(); }
    void cleanup() { vb::setLocale(vb::Locale::english()); }

    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void text_data();
    void text();
    void named_data();
    void named();
    void sections_data();
    void sections();
    void formatNumberFamily_data();
    void formatNumberFamily();
    void formatDateTime_data();
    void formatDateTime();
    void weeks_data();
    void weeks();
    void errors();
    void localeFromQt();
    void posixConventions();
    void paperOfTheCountry_data();
    void paperOfTheCountry();
    void processConventions_data();
    void processConventions();
};

// Columns shared by the pattern tables: locale, value, pattern, expected text.
static void patternColumns()
{
    // These column names must match the QFETCH names in checkPattern exactly, or the fetch fails
    // at run time.
    QTest::addColumn<QString>("loc");
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
}

static void checkPattern()
{
    QFETCH(QString, loc);
    QFETCH(vb::Variant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    useLocale(loc);
    // The locale is installed before the call because Format reads separators, names and currency
    // from the current runtime locale rather than from an argument.
    QCOMPARE(vb::Format(value, pattern), expected);
}

void TestFormat::numbers_data()
{
    patternColumns();
    const QString en = QStringLiteral("en"), tr = QStringLiteral("tr");
    // Builds one row from UTF-16 literals so that non-ASCII expected text, such as Turkish names,
    // survives intact.
    auto row = [](const char* tag, const QString& loc, const vb::Variant& v, const char16_t* p,
                  const char16_t* e) {
        QTest::newRow(tag) << loc << v << QString::fromUtf16(p) << QString::fromUtf16(e);
    };
    // Numeric text is converted before formatting. "0.0#" asks for at least one and at most two
    // decimals, so 1234 gives 1,234.0.
    row("designer #,##0.0# text", en, str(u"1234"), u"#,##0.0#", u"1,234.0");
    row("designer #,##0.0# two places", en, dbl(1234.567), u"#,##0.0#", u"1,234.57");
    // A 0 after a # still forces its place: "#,##0.#0" gives two decimals, so 1.5 prints 1.50.
    row("designer #,##0.#0", en, dbl(1.5), u"#,##0.#0", u"1.50");
    row("designer #,##0", en, dbl(1234567.5), u"#,##0", u"1,234,568");
    row("tr #,##0.00", tr, dbl(1234567.891), u"#,##0.00", u"1.234.567,89");
    row("tr text read with comma", tr, str(u"1.234,5"), u"#,##0.00", u"1.234,50");
    // The pattern's '.' always marks the decimal place and is printed as the locale's separator, a
    // comma under Turkish.
    row("tr dot is decimal placeholder", tr, dbl(0.5), u"0.0", u"0,5");
    row("zero padding", en, dbl(1), u"#00000000", u"00000001");
    // A 0 anywhere in the digit run pads: six placeholders, so 1 becomes 000001.
    row("zero after hash", en, dbl(1), u"000###", u"000001");
    row("mixed run", en, dbl(1), u"#00##00#0", u"00000001");
    // A literal digit in the pattern is copied as is. "1" then "#####0000" pads 1 to four digits,
    // giving 1 followed by 0001.
    row("literal digit", en, dbl(1), u"1#####0000", u"10001");
    row("letters are literal", en, dbl(1), u"##abcdmy", u"1abcdmy");
    row("grouped zeros", en, dbl(1), u"0,000,000,000", u"0,000,000,001");
    // The blanks are literals between placeholder runs; the digits still fill each run, giving
    // 123, 456, 789.
    row("grouping with blanks", en, dbl(123456789), u"###, ###, ###", u"123, 456, 789");
    // Zero with only # placeholders prints nothing; a decimal point in the pattern still prints
    // alone.
    row("hash zero is empty", en, dbl(0), u"#", u"");
    row("hash point", en, dbl(0), u"#.#", u".");
    row("no leading zero", en, dbl(0.17), u"#.00", u".17");
    // Decimals run up to the last 0 placeholder and drop the # places after it: eight places here,
    // ten in the next row.
    row("trailing hash trimmed", en, dbl(9.8), u"#0.#0#0#0#0#", u"9.80000000");
    row("many places", en, dbl(0.00000008), u"#0.#0#0#0#0#0", u"0.0000000800");
    // Rounding 9.9999999 to six places carries into the integer part: 10.000000.
    row("round carries", en, dbl(9.9999999), u"#0.000000", u"10.000000");
    // Halves round away from zero, both positive and negative.
    row("round half up", en, dbl(2.5), u"0", u"3");
    row("round half up negative", en, dbl(-2.5), u"0", u"-3");
    // Rounding works on decimal digits: the double nearest 1.005 lies just below it, yet the
    // result is 1.01.
    row("decimal digits not binary", en, dbl(1.005), u"0.00", u"1.01");
    // Integer digits beyond the placeholders all go into the first one: 123456 with ##-## gives
    // 1234-56.
    row("extra digits at first placeholder", en, dbl(123456), u"##-##", u"1234-56");
    row("phone", en, dbl(5551234567.0), u"(###) ###-####", u"(555) 123-4567");
    // Placeholders with no digit to fill print nothing while the literals stay: "() -1234".
    row("short phone", en, dbl(1234), u"(###) ###-####", u"() -1234");
    // A comma just before the end or the point divides by 1000 per comma: 1234567 becomes
    // 1234.567, printed as 1,235; two commas give 1.2.
    row("scale by thousand", en, dbl(1234567), u"#,##0,", u"1,235");
    row("scale by million", en, dbl(1234567), u"0,,.0", u"1.2");
    // The percent sign multiplies by 100 first: 0.256 becomes 25.6.
    row("percent", en, dbl(0.256), u"0.0%", u"25.6%");
    row("percent tr", tr, dbl(0.256), u"0.0%", u"25,6%");
    // E+ always prints the exponent sign. 1234.5 = 1.2345 × 10^3, printed as 1.23E+03. E- prints
    // the sign only for negative exponents.
    row("scientific", en, dbl(1234.5), u"0.00E+00", u"1.23E+03");
    row("scientific small", en, dbl(0.000123), u"0.0E-0", u"1.2E-4");
    row("scientific minus hides plus", en, dbl(1234.5), u"0.00E-00", u"1.23E03");
    row("scientific lower", en, dbl(1.7), u"0.0000e+000", u"1.7000e+000");
    // The mantissa keeps as many integer digits as there are integer placeholders, so 86.936849
    // with "#0" needs exponent 000.
    row("scientific two integer digits", en, dbl(86.936849), u"#0.000000e-000", u"86.936849e000");
    // The mantissa 9.999 rounds to 10.00 and is then normalised to 1.00 with the exponent raised
    // to 01.
    row("scientific round carry", en, dbl(9.999), u"0.00E+00", u"1.00E+01");
    // With no integer placeholder the mantissa sits below 1: 47.11 = .4711 × 10^2.
    row("scientific no integer digit", en, dbl(47.11), u".0000E+0", u".4711E+2");
    row("scientific zero", en, dbl(0), u"0.00E+00", u"0.00E+00");
    // A backslash makes the next character literal; "00" pads 1 to 01.
    row("escaped", en, dbl(1), u"00\\c\\o\\p\\y", u"01copy");
    row("quoted", en, dbl(5), u"0\" adet\"", u"5 adet");
    // The minus sign goes before leading literals such as "$", not next to the digits.
    row("currency sign literal", en, dbl(-1234.5), u"$#,##0.00", u"-$1,234.50");
    row("minus before literals", en, dbl(-0.1), u".#", u"-.1");
    // A negative value that rounds to all zeros loses its minus sign.
    row("rounds to zero no minus", en, dbl(-0.001), u"0.00", u"0.00");
    // Only the first '.' marks the decimals; a later one is literal and splits the decimal digits
    // 2 and 5.
    row("second point literal", en, dbl(1.25), u"0.0.0", u"1.2.5");
    row("currency value exact", en, cur(12345678), u"#,##0.0000", u"1,234.5678");
    row("long value", en, vb::Variant(qint32(-42)), u"000", u"-042");
    // Boolean True formats as the number -1.
    row("boolean true", en, vb::Variant(true), u"0", u"-1");
    // Dates format as their serial day count: 1 Jan 2020 is day 43831.
    row("date as number", en, date(2020, 1, 1), u"0.00", u"43831.00");
    // Text that is not numeric comes back unchanged. Empty text gives empty output.
    row("text not a number", en, str(u"abc"), u"#,##0.00", u"abc");
    row("empty text", en, str(u""), u"0.00", u"");
    row("date text as number", en, str(u"1/1/2020"), u"0", u"43831");
    // Large values print every integer digit, grouped, never in exponent form.
    row("big number", en, dbl(1e20), u"#,##0", u"100,000,000,000,000,000,000");
}

void TestFormat::numbers()
{
    checkPattern();
}

void TestFormat::dates_data()
{
    patternColumns();
    const QString en = QStringLiteral("en"), tr = QStringLiteral("tr");
    auto row = [](const char* tag, const QString& loc, const vb::Variant& v, const char16_t* p,
                  const char16_t* e) {
        QTest::newRow(tag) << loc << v << QString::fromUtf16(p) << QString::fromUtf16(e);
    };
    const vb::Variant d = date(2026, 2, 7, 17, 4, 9);      // a Saturday
    const vb::Variant noon = vb::Variant::fromDate(2.525); // 1 Jan 1900 12:36
    row("designer dd/mm/yy", en, d, u"dd/mm/yy", u"07/02/26");
    row("designer dd/mm/yyyy tr", tr, d, u"dd/mm/yyyy", u"07.02.2026");
    row("designer dd/mm/yyyy hh:mm", en, d, u"dd/mm/yyyy hh:mm", u"07/02/2026 17:04");
    row("designer dd/mm/yyyy hh:mm tr", tr, d, u"dd/mm/yyyy hh:mm", u"07.02.2026 17:04");
    // "y" is the day of the year: 7 February is 31 + 7 = 38. Single letters print without padding.
    row("d m y", en, d, u"d-m-y", u"7-2-38");
    row("upper case letters", en, d, u"DD/MM/YYYY", u"07/02/2026");
    row("ddd dddd", en, d, u"ddd dddd", u"Sat Saturday");
    row("ddd dddd tr", tr, d, u"ddd dddd", u"Cmt Cumartesi");
    row("mmm mmmm", en, d, u"mmm mmmm", u"Feb February");
    row("mmm mmmm tr", tr, d, u"mmm mmmm", u"Şub Şubat");
    // "ddddd" is the locale's short date and "dddddd" its long date, so the layout follows the
    // locale.
    row("ddddd", en, d, u"ddddd", u"2/7/2026");
    row("ddddd tr", tr, d, u"ddddd", u"07.02.2026");
    row("dddddd", en, d, u"dddddd", u"Saturday, February 7, 2026");
    row("dddddd tr", tr, d, u"dddddd", u"7 Şubat 2026 Cumartesi");
    // With the default first day, Sunday is 1, so Saturday is 7. "q" is the quarter.
    row("w sunday first", en, d, u"w", u"7");
    row("q", en, d, u"q", u"1");
    row("y day of year", en, d, u"y", u"38");
    // "yyy" reads as "yy" then "y": for 1 Jan 1900 that is "00" followed by day of year "1".
    row("yyy is yy then y", en, noon, u"yyy", u"001");
    row("h n s", en, d, u"h:n:s", u"17:4:9");
    row("hh nn ss", en, d, u"hh:nn:ss", u"17:04:09");
    // An "m" right after an hour token means minutes. An "m" anywhere else means the month.
    row("m after h is minutes", en, noon, u"dd mm yyyy hh:mm:ss", u"01 01 1900 12:36:00");
    row("m not after h is month", en, noon, u"mm :ss:mm", u"01 :00:01");
    // Only the first "m" run after the hour is minutes; the later "mm" is the month again.
    row("only the m after h", en, noon, u"hh:mm :ss:mm", u"12:36 :00:01");
    // A day token between the hour and the "m" breaks the link, so both "mm" print the month.
    row("d breaks the hour", en, noon, u"hh:dd :mm:mm", u"12:01 :01:01");
    // "mmm" is always the month name, even after an hour.
    row("mmm after h is month", en, d, u"h mmm", u"17 Feb");
    // An AM/PM marker switches the hours to a 12-hour clock: 17 becomes 05, and 00:30 prints as
    // 12:30.
    row("AM/PM", en, d, u"hh:nn AM/PM", u"05:04 PM");
    row("am/pm", en, d, u"h:nn am/pm", u"5:04 pm");
    row("A/P", en, date(2026, 2, 7, 0, 30), u"h:nn A/P", u"12:30 A");
    row("a/p", en, d, u"h:nn a/p", u"5:04 p");
    // "AMPM" takes the locale's own strings, so Turkish prints ÖS.
    row("AMPM locale", en, d, u"hh:nn AMPM", u"05:04 PM");
    row("AMPM locale tr", tr, d, u"hh:nn AMPM", u"05:04 ÖS");
    row("ttttt", en, d, u"ttttt", u"5:04:09 PM");
    row("ttttt tr", tr, d, u"ttttt", u"17:04:09");
    // "c" is the general date; at midnight the time part is left out.
    row("c", en, d, u"c", u"2/7/2026 5:04:09 PM");
    row("c date only", en, date(2026, 2, 7), u"c", u"2/7/2026");
    // The pattern's '/' and ':' print as the locale's date and time separators, '.' for Turkish
    // dates.
    row("separators tr", tr, d, u"hh:nn dd/mm", u"17:04 07.02");
    row("literal text", en, d, u"\"Day \"d", u"Day 7");
    row("escaped letter", en, d, u"\\d d", u"d 7");
    // A number is read as a serial date: the fraction .5 is noon.
    row("number as date", en, dbl(43831.5), u"dd/mm/yyyy hh:nn", u"01/01/2020 12:00");
    // 0.11 of a day is 2.64 hours, that is 2 h 38.4 min, shown as 02:38.
    row("numeric text as date", en, str(u"39697.11"), u"hh:mm", u"02:38");
    row("date text", en, str(u"2/7/2026"), u"dd mmmm yyyy", u"07 February 2026");
    row("date text tr", tr, str(u"07.02.2026"), u"d mmmm yyyy dddd", u"7 Şubat 2026 Cumartesi");
    row("text not a date", en, str(u"hello"), u"dd/mm/yyyy", u"hello");
    // Under Turkish the '.' groups thousands, so "40.000" is 40000, which as a serial date is 6
    // July 2009.
    row("tr grouped text is a number", tr, str(u"40.000"), u"dd/mm/yyyy", u"06.07.2009");
    // English commas are grouping, so "4,0,0" reads as 400 rather than a date.
    row("en commas stay a number", en, str(u"4,0,0"), u"0", u"400");
    // Day 0 of the serial count is 30 Dec 1899; 0.75 adds 18 hours.
    row("time only", en, vb::Variant::fromDate(0.75), u"dd/mm/yyyy hh:nn", u"30/12/1899 18:00");
    // For negative serials the fraction counts forward from the whole day: -1.25 is day -1 (29
    // Dec) at 06:00, not 28 Dec at 18:00.
    row("before 1899", en, vb::Variant::fromDate(-1.25), u"dd/mm/yyyy hh:nn", u"29/12/1899 06:00");
}

void TestFormat::dates()
{
    checkPattern();
}

void TestFormat::text_data()
{
    patternColumns();
    const QString en = QStringLiteral("en"), tr = QStringLiteral("tr");
    auto row = [](const char* tag, const QString& loc, const vb::Variant& v, const char16_t* p,
                  const char16_t* e) {
        QTest::newRow(tag) << loc << v << QString::fromUtf16(p) << QString::fromUtf16(e);
    };
    const vb::Variant t = str(u"testing");
    row("@", en, t, u"@", u"testing");
    row("&", en, t, u"&", u"testing");
    // Placeholders fill left to right and the last one takes the rest of the text: x, t, x, then
    // "esting".
    row("rest at the end", en, t, u"\\x@\\x@", u"xtxesting");
    row("rest after literal", en, t, u"@\\x", u"txesting");
    // With more @ than characters the text is right-aligned and padded with blanks; "&" never
    // pads; "!" fills from the left and pads on the right.
    row("fill from right", en, t, u"@@@@@@@@", u" testing");
    row("fill from right amp", en, t, u"&&&&&&&&", u"testing");
    row("fill from left", en, t, u"!@@@@@@@@", u"testing ");
    row("upper", en, t, u">&&", u"TESTING");
    row("lower", en, str(u"TeSt"), u"<&", u"test");
    // Only the first case mark counts: "<" makes the later ">" have no effect.
    row("first case mark wins", en, t, u"<&>&", u"testing");
    row("upper turkish", tr, str(u"ılık"), u">", u"ILIK");
    row("phone from text", en, str(u"5551234567"), u"(@@@) @@@-@@@@", u"(555) 123-4567");
    // Right-aligned fill puts "1234" in the last four placeholders, and the unused @ show as
    // blanks.
    row("short text right aligned", en, str(u"1234"), u"(@@@) @@@-@@@@", u"(   )    -1234");
    row("short text left aligned", en, str(u"1234"), u"!(@@@) @@@-@@@@", u"(123) 4  -    ");
    // Numbers are first turned into their text ("12.5"), then padded like any text.
    row("number as text", en, dbl(12.5), u"@@@@@@", u"  12.5");
    // Numeric text keeps its own spelling; "007" is not reformatted as a number.
    row("numeric text keeps its text", en, str(u"007"), u"@@@@", u" 007");
    row("date as text", en, date(2026, 2, 7), u"&", u"2/7/2026");
    // In a text pattern the second section serves both empty text and null.
    row("second section for empty text", en, str(u""), u"@;\"(none)\"", u"(none)");
    row("second section for null", en, vb::Variant::null(), u"@;\"(none)\"", u"(none)");
    row("null without section", en, vb::Variant::null(), u"@", u"");
    // An empty Variant is treated as empty text, so three @ give three blanks.
    row("empty pads", en, vb::Variant(), u"@@@", u"   ");
    // A pattern with literals but no placeholder still appends the whole text after them.
    row("literal only pattern", en, t, u"\"x\"", u"xtesting");
}

void TestFormat::text()
{
    checkPattern();
}

void TestFormat::named_data()
{
    patternColumns();
    const QString en = QStringLiteral("en"), tr = QStringLiteral("tr");
    auto row = [](const char* tag, const QString& loc, const vb::Variant& v, const char16_t* p,
                  const char16_t* e) {
        QTest::newRow(tag) << loc << v << QString::fromUtf16(p) << QString::fromUtf16(e);
    };
    const vb::Variant d = date(2026, 2, 7, 17, 4, 9);
    const vb::Variant morning = date(2026, 2, 7, 9, 5, 0);
    // "General Number" prints without grouping, using the locale's decimal separator; Turkish text
    // is parsed first.
    row("General Number", en, dbl(1234.5), u"General Number", u"1234.5");
    row("General Number tr", tr, dbl(1234.5), u"General Number", u"1234,5");
    row("General Number text", tr, str(u"1.234,5"), u"General Number", u"1234,5");
    row("Currency", en, dbl(1234.5), u"Currency", u"$1,234.50");
    // English currency puts negatives in parentheses, while Turkish uses a minus and a "TL"
    // suffix.
    row("Currency negative", en, dbl(-1234.5), u"Currency", u"($1,234.50)");
    row("Currency tr", tr, dbl(1234.5), u"Currency", u"1.234,50 TL");
    row("Currency negative tr", tr, dbl(-1234.5), u"Currency", u"-1.234,50 TL");
    row("Fixed", en, dbl(1234.567), u"Fixed", u"1234.57");
    row("Fixed small", en, dbl(0.5), u"Fixed", u"0.50");
    row("Fixed tr", tr, dbl(1234.567), u"Fixed", u"1234,57");
    row("Standard", en, dbl(1234.567), u"Standard", u"1,234.57");
    row("Standard tr", tr, dbl(-1234.567), u"Standard", u"-1.234,57");
    row("Percent", en, dbl(0.1234), u"Percent", u"12.34%");
    row("Scientific", en, dbl(1234.5), u"Scientific", u"1.23E+03");
    // Yes/No, True/False and On/Off test for nonzero; numeric text such as "0" is converted first.
    row("Yes/No yes", en, dbl(5), u"Yes/No", u"Yes");
    row("Yes/No no", en, dbl(0), u"Yes/No", u"No");
    row("True/False", en, vb::Variant(true), u"True/False", u"True");
    row("True/False false", en, vb::Variant(false), u"True/False", u"False");
    row("On/Off", en, dbl(-1), u"On/Off", u"On");
    row("On/Off text zero", en, str(u"0"), u"On/Off", u"Off");
    // Named formats match whatever the case.
    row("name any case", en, dbl(1), u"yes/no", u"Yes");
    row("General Date", en, d, u"General Date", u"2/7/2026 5:04:09 PM");
    row("General Date tr", tr, d, u"General Date", u"07.02.2026 17:04:09");
    row("Long Date", en, d, u"Long Date", u"Saturday, February 7, 2026");
    row("Long Date tr", tr, d, u"Long Date", u"7 Şubat 2026 Cumartesi");
    // "Medium Date" uses a dd-mmm-yy layout with the locale's month abbreviation.
    row("Medium Date", en, d, u"Medium Date", u"07-Feb-26");
    row("Medium Date tr", tr, d, u"Medium Date", u"07-Şub-26");
    row("Short Date", en, d, u"Short Date", u"2/7/2026");
    row("Short Date tr", tr, d, u"Short Date", u"07.02.2026");
    row("Long Time", en, d, u"Long Time", u"5:04:09 PM");
    row("Long Time tr", tr, d, u"Long Time", u"17:04:09");
    row("Medium Time", en, morning, u"Medium Time", u"09:05 AM");
    row("Medium Time tr", tr, d, u"Medium Time", u"05:04 ÖS");
    // "Short Time" is always 24-hour hh:nn, even under English.
    row("Short Time", en, d, u"Short Time", u"17:04");
    row("short time lower case", en, vb::Variant::fromDate(2.525), u"short time", u"12:36");
    // A named date or number format applied to non-numeric text returns the text as is.
    row("date name on text", en, str(u"abc"), u"Long Date", u"abc");
    row("number name on text", en, str(u"abc"), u"Standard", u"abc");
    // With no pattern the value is printed in its general form: locale number, general date, True,
    // or empty for null.
    row("no pattern number", tr, dbl(1234.5), u"", u"1234,5");
    row("no pattern date", en, d, u"", u"2/7/2026 5:04:09 PM");
    row("no pattern boolean", en, vb::Variant(true), u"", u"True");
    row("no pattern null", en, vb::Variant::null(), u"", u"");
}

void TestFormat::named()
{
    checkPattern();
}

void TestFormat::sections_data()
{
    patternColumns();
    const QString en = QStringLiteral("en");
    auto row = [&](const char* tag, const vb::Variant& v, const char16_t* p, const char16_t* e) {
        QTest::newRow(tag) << en << v << QString::fromUtf16(p) << QString::fromUtf16(e);
    };
    // Four sections cover positive, negative, zero and null values in that order.
    const char16_t* four = u"0.00;(0.00);\"zero\";\"null\"";
    row("positive", dbl(1.5), four, u"1.50");
    // The negative section gets the absolute value, so only its own parentheses show.
    row("negative", dbl(-1.5), four, u"(1.50)");
    row("zero", dbl(0), four, u"zero");
    row("null", vb::Variant::null(), four, u"null");
    // With a null section, an empty Variant takes it too.
    row("empty takes the null section", vb::Variant(), four, u"null");
    // The section is chosen from the unrounded value: 0.001 is positive, so the first section
    // prints 0.00.
    row("small positive is not zero", dbl(0.001), four, u"0.00");
    row("numeric text negative", str(u"-3"), four, u"(3.00)");
    row("two sections", dbl(-7), u"#,##0;[#,##0]", u"[7]");
    row("three sections zero", dbl(0), u"0;-0;\"-\"", u"-");
    // An empty negative section falls back to the first section, which then adds a minus sign.
    row("empty negative section", dbl(-5), u"0;;\"Z\"", u"-5");
    // An empty zero section also falls back to the first section.
    row("empty zero section", dbl(0), u"0.0;-0.0;", u"0.0");
    // Without a null section a null prints nothing, while an empty Variant counts as zero and
    // takes the zero section.
    row("null without null section", vb::Variant::null(), u"0;-0;\"Z\"", u"");
    row("empty without null section", vb::Variant(), u"0;-0;\"Z\"", u"Z");
    // With one section an empty Variant formats as 0.
    row("empty one section", vb::Variant(), u"0.00", u"0.00");
    row("literal sections positive", dbl(1), u"\"pos\";\"neg\";\"zero\"", u"pos");
    row("literal sections negative", dbl(-1), u"\"pos\";\"neg\";\"zero\"", u"neg");
    row("literal sections zero", dbl(0), u"\"pos\";\"neg\";\"zero\"", u"zero");
    // With only two sections, zero uses the first section.
    row("literal two sections zero", dbl(0), u"\"pos\";\"neg\"", u"pos");
    // Date patterns use only the text before the first ';'.
    row("date pattern uses first section", date(2026, 2, 7), u"dd/mm;yyyy", u"07/02");
    row("null with date pattern", vb::Variant::null(), u"dd/mm/yyyy", u"");
    // Empty formats as serial 0, which is 30 Dec 1899.
    row("empty with date pattern", vb::Variant(), u"dd/mm/yyyy", u"30/12/1899");
}

void TestFormat::sections()
{
    checkPattern();
}

void TestFormat::formatNumberFamily_data()
{
    QTest::addColumn<QString>("loc");
    QTest::addColumn<int>("kind"); // 0 number, 1 currency, 2 percent
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("leading");
    QTest::addColumn<int>("parens");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("expected");
    const QString en = QStringLiteral("en"), tr = QStringLiteral("tr");
    auto row = [](const char* tag, const QString& loc, int kind, const vb::Variant& v, int d, int l,
                  int p, int g, const char16_t* e) {
        QTest::newRow(tag) << loc << kind << v << d << l << p << g << QString::fromUtf16(e);
    };
    // From these rows: digits -1 gives the locale's two places. The three flags take -1 for on, 0
    // for off and -2 for the locale default.
    row("number default", en, 0, dbl(1234.5), -1, -2, -2, -2, u"1,234.50");
    row("number tr", tr, 0, dbl(1234.5), -1, -2, -2, -2, u"1.234,50");
    // No digits: 2.5 rounds half away from zero to 3.
    row("number no digits", en, 0, dbl(2.5), 0, -2, -2, -2, u"3");
    row("number no group", en, 0, dbl(1234.5), 1, -2, -2, 0, u"1234.5");
    row("number no leading zero", en, 0, dbl(0.5), 2, 0, -2, -2, u".50");
    row("number leading zero", en, 0, dbl(0.5), 2, -1, -2, -2, u"0.50");
    row("number negative", en, 0, dbl(-1), 2, -2, -2, -2, u"-1.00");
    row("number parens", en, 0, dbl(-1), 2, -2, -1, -2, u"(1.00)");
    row("number parens off", en, 0, dbl(-1), 2, -2, 0, -2, u"-1.00");
    row("number text", en, 0, str(u"1"), 2, -2, -2, -2, u"1.00");
    // Empty formats as zero, null as empty text.
    row("number empty", en, 0, vb::Variant(), -1, -2, -2, -2, u"0.00");
    row("number null", en, 0, vb::Variant::null(), -1, -2, -2, -2, u"");
    row("number rounds to zero", en, 0, dbl(-0.001), 2, -2, -2, -2, u"0.00");
    // cur(-12345) is -1.2345 and prints all four places.
    row("number currency value", en, 0, cur(-12345), 4, -2, -2, -2, u"-1.2345");
    row("currency default", en, 1, dbl(1234.5), -1, -2, -2, -2, u"$1,234.50");
    // The default negative currency form is parentheses in English and a minus in Turkish; passing
    // parens -1 forces parentheses there.
    row("currency negative default", en, 1, dbl(-1234.5), -1, -2, -2, -2, u"($1,234.50)");
    row("currency negative no parens", en, 1, dbl(-1234.5), -1, -2, 0, -2, u"-$1,234.50");
    row("currency tr", tr, 1, dbl(1234.5), -1, -2, -2, -2, u"1.234,50 TL");
    row("currency tr negative", tr, 1, dbl(-1234.5), -1, -2, -2, -2, u"-1.234,50 TL");
    row("currency tr parens", tr, 1, dbl(-1234.5), -1, -2, -1, -2, u"(1.234,50 TL)");
    row("currency no digits", en, 1, dbl(0.4), 0, -2, -2, -2, u"$0");
    row("percent default", en, 2, dbl(0.256), -1, -2, -2, -2, u"25.60%");
    row("percent tr", tr, 2, dbl(0.256), 1, -2, -2, -2, u"25,6%");
    row("percent negative parens", en, 2, dbl(-0.5), 0, -2, -1, -2, u"(50%)");
    // 12.345 × 100 = 1234.5, rounded with no digits to 1235 and grouped.
    row("percent group", en, 2, dbl(12.345), 0, -2, -2, -2, u"1,235%");
}

void TestFormat::formatNumberFamily()
{
    QFETCH(QString, loc);
    QFETCH(int, kind);
    QFETCH(vb::Variant, value);
    QFETCH(int, digits);
    QFETCH(int, leading);
    QFETCH(int, parens);
    QFETCH(int, group);
    QFETCH(QString, expected);
    useLocale(loc);
    QString got;
    // The kind column picks the function and the other columns pass through unchanged.
    if (kind == 0)
        got = vb::FormatNumber(value, digits, leading, parens, group);
    else if (kind == 1)
        got = vb::FormatCurrency(value, digits, leading, parens, group);
    else
        got = vb::FormatPercent(value, digits, leading, parens, group);
    QCOMPARE(got, expected);
}

void TestFormat::formatDateTime_data()
{
    QTest::addColumn<QString>("loc");
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<int>("named");
    QTest::addColumn<QString>("expected");
    const QString en = QStringLiteral("en"), tr = QStringLiteral("tr");
    // Named values: 0 general date, 1 long date, 2 short date, 3 long time, 4 short time.
    const vb::Variant d = date(2026, 12, 14, 8, 5, 7);
    auto row = [](const char* tag, const QString& loc, const vb::Variant& v, int n,
                  const char16_t* e) {
        QTest::newRow(tag) << loc << v << n << QString::fromUtf16(e);
    };
    // General date shows the time only when it is not midnight.
    row("general", en, d, 0, u"12/14/2026 8:05:07 AM");
    row("general date only", en, date(2026, 12, 14), 0, u"12/14/2026");
    row("long date", en, d, 1, u"Monday, December 14, 2026");
    row("short date", en, d, 2, u"12/14/2026");
    row("long time", en, d, 3, u"8:05:07 AM");
    row("short time", en, d, 4, u"08:05");
    row("general tr", tr, d, 0, u"14.12.2026 08:05:07");
    row("long date tr", tr, d, 1, u"14 Aralık 2026 Pazartesi");
    row("short date tr", tr, d, 2, u"14.12.2026");
    row("long time tr", tr, d, 3, u"08:05:07");
    row("short time tr", tr, d, 4, u"08:05");
    // Date text is parsed with the current locale before formatting.
    row("date text", en, str(u"12/14/2026"), 1, u"Monday, December 14, 2026");
    row("null", en, vb::Variant::null(), 2, u"");
}

void TestFormat::formatDateTime()
{
    QFETCH(QString, loc);
    QFETCH(vb::Variant, value);
    QFETCH(int, named);
    QFETCH(QString, expected);
    useLocale(loc);
    QCOMPARE(vb::FormatDateTime(value, named), expected);
}

void TestFormat::weeks_data()
{
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<int>("firstWeek");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* tag, const vb::Variant& v, int fd, int fw, const char* e) {
        QTest::newRow(tag) << v << fd << fw << QString::fromLatin1(e);
    };
    // 1 January 2021 is a Friday.
    row("jan 1 holds week 1", date(2021, 1, 1), 1, 1, "1");
    // First day 1 is Sunday and 2 is Monday. First week 1 is the week holding 1 January, 2 the
    // first week with four days, 3 the first full week.
    row("sunday starts week 2", date(2021, 1, 3), 1, 1, "2");
    row("monday first, jan 1 week", date(2021, 1, 3), 2, 1, "1");
    // Monday-first weeks: Friday 1 Jan 2021 has only three days in its week, so it belongs to the
    // previous year's week 53.
    row("four days: last year's week", date(2021, 1, 1), 2, 2, "53");
    row("four days: first monday", date(2021, 1, 4), 2, 2, "1");
    // The first full Sunday week starts on 3 January, so Saturday the 2nd still belongs to 2020's
    // week 52.
    row("full week: last year's week", date(2021, 1, 2), 1, 3, "52");
    row("full week: first sunday", date(2021, 1, 3), 1, 3, "1");
    // Thursday 31 Dec 2020 is numbered in its own year: week 53.
    row("dec 31 in jan-1 week", date(2020, 12, 31), 1, 1, "53");
    // 29 December 2003 (Monday) opens week 1 of 2004 when weeks need four days.
    row("late december in next year's week", date(2003, 12, 29), 2, 2, "1");
    row("weekday monday first", date(2026, 2, 7), 2, 1, "6");
}

void TestFormat::weeks()
{
    QFETCH(vb::Variant, value);
    QFETCH(int, firstDay);
    QFETCH(int, firstWeek);
    QFETCH(QString, expected);
    // One row checks the weekday token "w" under Monday-first (Saturday is 6); every other row
    // checks the week token "ww".
    const QString pattern = QTest::currentDataTag() == QLatin1String("weekday monday first")
                                ? QStringLiteral("w")
                                : QStringLiteral("ww");
    QCOMPARE(vb::Format(value, pattern, firstDay, firstWeek), expected);
}

void TestFormat::errors()
{
    using vb::Variant;
    // An out-of-range first day (8) or first week (4), or more than four sections, reports error
    // 5.
    QCOMPARE(errorNumber([] { vb::Format(Variant(1.0), QStringLiteral("0"), 8, 1); }), 5);
    QCOMPARE(errorNumber([] { vb::Format(Variant(1.0), QStringLiteral("0"), 1, 4); }), 5);
    QCOMPARE(errorNumber([] { vb::Format(Variant(1.0), QStringLiteral("0;0;0;0;0")); }), 5);
    // A serial of 1e9 is past the date range and reports 6.
    QCOMPARE(errorNumber([] { vb::Format(Variant(1e9), QStringLiteral("dd/mm/yyyy")); }), 6);
    // Non-numeric text given to FormatNumber or FormatDateTime reports 13; a digit count of -3 or
    // a named format of 5 reports 5.
    QCOMPARE(errorNumber([] { vb::FormatNumber(Variant(u"abc")); }), 13);
    QCOMPARE(errorNumber([] { vb::FormatNumber(Variant(1.0), -3); }), 5);
    QCOMPARE(errorNumber([] { vb::FormatDateTime(Variant(u"abc")); }), 13);
    QCOMPARE(errorNumber([] { vb::FormatDateTime(Variant(1.0), 5); }), 5);
    // firstDayOfWeek 0 takes the locale's: Monday under Turkish conventions.
    vb::setLocale(vb::Locale::turkish());
    // Saturday counted Monday-first is 6.
    QCOMPARE(vb::Format(date(2026, 2, 7), QStringLiteral("w"), 0), QStringLiteral("6"));
}

void TestFormat::localeFromQt()
{
    // A locale taken from Qt brings its names, long date and currency layout along.
    vb::setLocale(vb::Locale::fromQLocale(QLocale(QLocale::German, QLocale::Germany)));
    const vb::Variant d = date(2026, 2, 7);
    QCOMPARE(vb::Format(d, QStringLiteral("Long Date")),
             QStringLiteral("Samstag, 7. Februar 2026"));
    // The month abbreviation comes from Qt as it stands, including its trailing point.
    QCOMPARE(vb::Format(d, QStringLiteral("mmm")), QStringLiteral("Feb."));
    // The currency layout follows Qt: a no-break space before the sign, and a minus rather than
    // parentheses for negatives.
    QCOMPARE(vb::FormatCurrency(dbl(1234.5)), QString::fromUtf16(u"1.234,50\u00a0€"));
    QCOMPARE(vb::FormatCurrency(dbl(-1234.5)), QString::fromUtf16(u"-1.234,50\u00a0€"));
    // First day 0 takes the German first day, Monday, so Saturday is 6.
    QCOMPARE(vb::Format(d, QStringLiteral("w"), 0), QStringLiteral("6"));
}

// The C locale's conventions are a complete, fixed set: Qt's C locale leaves the date
// separator a blank and the currency unsaid.
void TestFormat::posixConventions()
{
    const vb::Locale c = vb::Locale::posix();
    // A locale built from Qt's C locale must equal the fixed POSIX set field by field.
    QVERIFY(vb::Locale::fromQLocale(QLocale::c()) == c);
    QCOMPARE(c.paperSize, QSize(210, 297));
    QCOMPARE(c.firstDayOfWeek, Qt::Monday);
    vb::setLocale(c);
    const vb::Variant d = date(2024, 12, 24, 13, 5, 9);
    QCOMPARE(vb::Format(d, QStringLiteral("dd/mm/yyyy")), QStringLiteral("24/12/2024"));
    // AM/PM still switches to 12 hours: 13 prints as 01.
    QCOMPARE(vb::Format(d, QStringLiteral("hh:nn:ss AM/PM")), QStringLiteral("01:05:09 PM"));
    QCOMPARE(vb::Format(d, QStringLiteral("Short Date")), QStringLiteral("24/12/2024"));
    QCOMPARE(vb::Format(d, QStringLiteral("Long Date")),
             QStringLiteral("Tuesday, 24 December 2024"));
    QCOMPARE(vb::Format(d, QStringLiteral("Long Time")), QStringLiteral("13:05:09"));
    QCOMPARE(vb::Format(d, QStringLiteral("ddd mmm")), QStringLiteral("Tue Dec"));
    // The date's plain text form is day-first, with a 24-hour time.
    QCOMPARE(vb::dateText(std::get<vb::Date>(d.storage())), QStringLiteral("24/12/2024 13:05:09"));
    QCOMPARE(vb::Format(d, QStringLiteral("w"), 0), QStringLiteral("2")); // Monday first
    QCOMPARE(vb::Format(dbl(1234.5), QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    // No currency symbol appears, and negatives take a minus.
    QCOMPARE(vb::FormatCurrency(dbl(1234.5)), QStringLiteral("1,234.50"));
    QCOMPARE(vb::FormatCurrency(dbl(-1234.5)), QStringLiteral("-1,234.50"));
    QCOMPARE(vb::doubleText(0.5), QStringLiteral("0.5"));
    vb::Date read;
    // Parsing is day-first too: "01/02/2020" is 1 February.
    QVERIFY(vb::parseDate(QStringLiteral("01/02/2020"), &read));
    QCOMPARE(vb::dateToDateTime(read).date(), QDate(2020, 2, 1));
}

// The paper a desktop's locale uses where no printer names one: Letter in the countries
// that use it, A4 elsewhere (and under C).
void TestFormat::paperOfTheCountry_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QSize>("paper");
    // Sizes are width by height in millimetres.
    const QSize a4(210, 297), letter(216, 279);
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << letter;
    QTest::newRow("en_CA") << QLocale(QLocale::English, QLocale::Canada) << letter;
    QTest::newRow("es_MX") << QLocale(QLocale::Spanish, QLocale::Mexico) << letter;
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << a4;
    QTest::newRow("tr_TR") << QLocale(QLocale::Turkish, QLocale::Turkey) << a4;
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << a4;
    QTest::newRow("C") << QLocale::c() << a4;
}

void TestFormat::paperOfTheCountry()
{
    QFETCH(QLocale, locale);
    QFETCH(QSize, paper);
    // Only the paper size is checked; it comes from the locale's country.
    QCOMPARE(vb::Locale::fromQLocale(locale).paperSize, paper);
}

// The conventions the runtime takes from the process's locale, as a program does at
// start, in each run of this test: C.UTF-8, C, POSIX, tr_TR and de_DE.
void TestFormat::processConventions_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<QStringList>("expected"); // under C, tr_TR, de_DE
    const vb::Variant d = date(2024, 12, 24, 13, 5, 9);
    auto row = [](const char* tag, const char* pattern, const vb::Variant& v, const char16_t* c,
                  const char16_t* tr, const char16_t* de) {
        QTest::newRow(tag) << QString::fromLatin1(pattern) << v
                           << QStringList{QString::fromUtf16(c), QString::fromUtf16(tr),
                                          QString::fromUtf16(de)};
    };
    row("date with /", "dd/mm/yyyy", d, u"24/12/2024", u"24.12.2024", u"24.12.2024");
    row("time with :", "hh:nn:ss", d, u"13:05:09", u"13:05:09", u"13:05:09");
    row("month name", "d mmmm yyyy", d, u"24 December 2024", u"24 Aralık 2024",
        u"24 Dezember 2024");
    row("day name", "dddd", d, u"Tuesday", u"Salı", u"Dienstag");
    row("week day, the locale's first", "w", d, u"2", u"2", u"2");
    row("number", "#,##0.00", dbl(1234.5), u"1,234.50", u"1.234,50", u"1.234,50");
    row("percent", "0%", dbl(0.5), u"50%", u"50%", u"50%");
}

void TestFormat::processConventions()
{
    QFETCH(QString, pattern);
    QFETCH(vb::Variant, value);
    QFETCH(QStringList, expected);
    // The expected column is picked from the run's own language, so this test passes only when the
    // process is started under C, POSIX, Turkish or German.
    const QLocale system = QLocale::system(); // the run's own locale, on purpose
    vb::setLocale(vb::Locale::fromQLocale(system));
    // Any language other than Turkish or German must be C, which takes the first column; the
    // QCOMPARE stops the row otherwise.
    int which = 0;
    if (system.language() == QLocale::Turkish)
        which = 1;
    else if (system.language() == QLocale::German)
        which = 2;
    else
        QCOMPARE(system.language(), QLocale::C);
    // The weekday row passes 0 to take the locale's first day; Monday-first in all three, so
    // Tuesday is 2. The other rows pass 1.
    const int firstDay = pattern == u"w" ? 0 : 1;
    QCOMPARE(vb::Format(value, pattern, firstDay), expected.at(which));
}

// Builds a main with a non-GUI application object, so the test runs without a display.
QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
