/*
 * Exercises the vb conversion layer with Qt Test: reading and writing numbers, rounding to whole
 * numbers, date text and serials, the 1254 codec, case rules, the keyed collection and re-raising
 * errors. Most checks are data-driven. A _data function adds named rows, and the matching test
 * fetches each row's columns and compares the result of one call. The locale is process-wide state
 * set through setLocale. init resets it to English before every test function, so rows that need
 * Turkish or POSIX conventions switch it themselves. Failures in the code under test arrive as
 * thrown Error objects, and the tests check their number().
 */
#include "platform/vb/Codec1254.h"
#include "platform/vb/Collection.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QScopeGuard>
#include <QtTest>

#include <clocale>
#include <cmath>

using namespace vb;

// Registers Variant with the meta-type system so it can be a column type for addColumn and QFETCH;
// the Locale registration before parseDate_data does the same for the date rows.
Q_DECLARE_METATYPE(vb::Variant)

namespace {
// Wraps a literal decoded as UTF-8 in a text Variant, so rows holding non-ASCII characters reach
// the code as the intended characters.
Variant text(const char* s)
{
    return Variant(QString::fromUtf8(s));
}
} // namespace

// Each private slot is a test function run in declaration order; a slot whose name ends in _data
// supplies the rows for the slot of the same name without that suffix.
class TestVb : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function: the process-locale check comes first, then the vb locale
    // goes back to English so no test inherits a convention a previous one switched to.
    void init()
    {
        VOR_CHECK_PROCESS_LOCALE();
        setLocale(Locale::english());
    }
    // Leaves the vb locale at English once every test has run, whatever the last test set it to.
    void cleanupTestCase() { setLocale(Locale::english()); }

    void val_data();
    void val();
    void valOverflow();
    void valIgnoresCLocale();
    void localeVal_data();
    void localeVal();
    void invariantNumbers_data();
    void invariantNumbers();
    void storedNumbers_data();
    void storedNumbers();
    void dataNumbers_data();
    void dataNumbers();

    void isNumeric_data();
    void isNumeric();

    void wholeNumbers_data();
    void wholeNumbers();

    void doubleText_data();
    void doubleText();

    void dateText();
    void parseDate_data();
    void parseDate();
    void datesReadBackUnderTheCLocale();
    void datesOutsideTheRange();

    void codecEveryByte();
    void codecTable_data();
    void codecTable();
    void codecOutsideCharacters_data();
    void codecOutsideCharacters();

    void caseRules();
    void collection();
    void reraise();
};

// Val reads the longest leading number and ignores the rest: "12.34.56" stops at the second point
// giving 12.34, and "1,000" stops at the comma giving 1. Blanks, tabs and line feeds are skipped
// anywhere, but a carriage return ends the read. Hex that fits 16 bits is an Integer, so &HFFFF is
// -1, while &H10000 needs 32 bits and stays 65536; &O17 is 1*8+7 = 15.
void TestVb::val_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("plain") << "123" << 123.0;
    QTest::newRow("blanks inside") << " 1 2 3" << 123.0;
    QTest::newRow("tab and lf skipped") << "\t\n42" << 42.0;
    QTest::newRow("cr stops") << "\r42" << 0.0;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("negative fraction") << "-12.5" << -12.5;
    QTest::newRow("sign then blank") << "+ 7" << 7.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("second point stops") << "12.34.56" << 12.34;
    QTest::newRow("comma stops") << "1,000" << 1.0;
    QTest::newRow("exponent") << "1.5E-2" << 0.015;
    QTest::newRow("D exponent") << "1d2" << 100.0;
    QTest::newRow("bare E") << "7e" << 7.0;
    QTest::newRow("hex") << "&HFF" << 255.0;
    QTest::newRow("hex 16-bit is Integer") << "&HFFFF" << -1.0;
    QTest::newRow("hex 32-bit") << "&H10000" << 65536.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
}

// Each row is read twice, under English and then under Turkish, and must give the same number both
// times.
void TestVb::val()
{
    QFETCH(QString, input);
    QFETCH(double, expected);
    QCOMPARE(vb::val(input), expected);
    // Val never looks at the locale.
    setLocale(Locale::turkish());
    QCOMPARE(vb::val(input), expected);
}

// An exponent beyond the double range does not become infinity; Val throws error 6, the same
// overflow number the whole-number rows expect.
void TestVb::valOverflow()
{
    try {
        vb::val(QStringLiteral("1e400"));
        QFAIL("no error");
    } catch (const Error& e) {
        QCOMPARE(e.number(), 6);
    }
}

// Rows with empty text take their text from doubleText of the number under the row's locale, so
// they check that CStr output reads back exactly; rows with a zero number are text-only. Under
// Turkish "1.234,5 TL" reads the point as grouping and the comma as the decimal, and drops the
// trailing currency.
void TestVb::localeVal_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("read");
    // What CStr writes reads back whole, in either notation.
    QTest::newRow("en fraction") << false << 379.8 << "379.8" << 379.8;
    QTest::newRow("tr fraction") << true << 379.8 << "" << 379.8;
    QTest::newRow("tr small") << true << -0.05 << "" << -0.05;
    QTest::newRow("tr exponent") << true << 1.5e20 << "" << 1.5e20;
    // Text in the locale's notation, with thousands separators and a tail.
    QTest::newRow("tr thousands") << true << 0.0 << "1.234,5 TL" << 1234.5;
    QTest::newRow("en thousands") << false << 0.0 << "1,234.5" << 1234.5;
    QTest::newRow("no number") << true << 0.0 << "abc" << 0.0;
}

// Checks localeVal on the text and localeNumber on the same text as a Variant. For nonzero numbers
// it also checks that localeNumber hands a Double Variant back unchanged.
void TestVb::localeVal()
{
    QFETCH(bool, turkish);
    QFETCH(double, number);
    QFETCH(QString, text);
    QFETCH(double, read);
    setLocale(turkish ? Locale::turkish() : Locale::english());
    // Empty text means the row's text is whatever doubleText writes for the number under the
    // locale just set.
    const QString written = text.isEmpty() ? vb::doubleText(number) : text;
    QCOMPARE(vb::localeVal(written), read);
    QCOMPARE(vb::localeNumber(Variant(written)), read);
    if (number != 0)
        QCOMPARE(vb::localeNumber(Variant::fromDouble(number)), number);
}

// Invariant text uses a point and no grouping whatever the locale, and writes 1.5e20 with an
// uppercase, signed exponent.
void TestVb::invariantNumbers_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("fraction") << 12.5 << "12.5";
    QTest::newRow("negative") << -0.25 << "-0.25";
    QTest::newRow("whole") << 1234.0 << "1234";
    QTest::newRow("exponent") << 1.5e20 << "1.5E+20";
}

// Both locales must yield identical text that parseInvariantNumber reads back to the same double.
// Text with a comma is refused under either reading, as grouping or as a decimal.
void TestVb::invariantNumbers()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    // The same text under both conventions, and it reads back as the number.
    for (const Locale& l : {Locale::english(), Locale::turkish()}) {
        setLocale(l);
        QCOMPARE(vb::invariantNumberText(number), text);
        double back = 0;
        QVERIFY(vb::parseInvariantNumber(text, &back));
        QCOMPARE(back, number);
    }
    double none = 0;
    QVERIFY(!vb::parseInvariantNumber(QStringLiteral("1,234"), &none));
    QVERIFY(!vb::parseInvariantNumber(QStringLiteral("12,5"), &none));
}

// A number as report files hold it, in each notation the program has written them in:
// the same value under every convention.
void TestVb::storedNumbers_data()
{
    // A single separator followed by three digits is a decimal, so "1.250" and "1,250" are both
    // 1.25. Grouping is recognized only with a second separator: either more of the same kind
    // between three-digit groups, or the other kind as the decimal after them. Groups of other
    // sizes, a second decimal, trailing text, inner blanks, infinity and values past the double
    // range are not stored numbers.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("written now") << "12.5" << true << 12.5;
    QTest::newRow("old decimal comma") << "12,5" << true << 12.5;
    QTest::newRow("old comma, font size") << "10,5" << true << 10.5;
    QTest::newRow("old grouped") << "1.250,5" << true << 1250.5;
    QTest::newRow("English grouped") << "1,250.5" << true << 1250.5;
    QTest::newRow("lone point is decimal") << "1.250" << true << 1.25;
    QTest::newRow("lone comma is decimal") << "1,250" << true << 1.25;
    QTest::newRow("points between thousands") << "1.250.000" << true << 1250000.0;
    QTest::newRow("commas between thousands") << "1,250,000" << true << 1250000.0;
    QTest::newRow("whole") << "-42" << true << -42.0;
    QTest::newRow("blanks around, sign") << " \t+7,25\r\n" << true << 7.25;
    QTest::newRow("old exponent") << "-1,5E+20" << true << -1.5e20;
    QTest::newRow("exponent") << "1.5E-3" << true << 0.0015;
    QTest::newRow("no digit before") << ",5" << true << 0.5;
    QTest::newRow("group of two") << "1.25.000" << false << 0.0;
    QTest::newRow("first group of four") << "1250.000,5" << false << 0.0;
    QTest::newRow("two decimal commas") << "1,2,5" << false << 0.0;
    QTest::newRow("separator after the decimal") << "1,250.5.0" << false << 0.0;
    QTest::newRow("text after") << "12,5x" << false << 0.0;
    QTest::newRow("blank inside") << "1 250" << false << 0.0;
    QTest::newRow("separator alone") << "," << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("infinity") << "inf" << false << 0.0;
    QTest::newRow("too large") << "1e400" << false << 0.0;
}

// Every row is parsed under English, Turkish and POSIX and must give the same outcome each time. d
// starts at -1, a value no successful row expects.
void TestVb::storedNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    for (const Locale& l : {Locale::english(), Locale::turkish(), Locale::posix()}) {
        setLocale(l);
        double d = -1;
        QCOMPARE(vb::parseStoredNumber(text, &d), isNumber);
        if (isNumber) {
            QCOMPARE(d, value);
            QCOMPARE(vb::storedVal(text), value);
        }
    }
    // Not a stored number: the leading number, as Val reads it.
    if (!isNumber && text != u"1e400")
        QCOMPARE(vb::storedVal(text), vb::val(text));
}

// Text the engine reads as data: wholly in the stored notation, it is read in it; other
// text by the conventions in force, as CStr and the desktop write it.
void TestVb::dataNumbers_data()
{
    // The looped rows are in the stored notation and read the same under both locales; the rest
    // are read by the locale's conventions. Under English "0,5" treats the comma as grouping and
    // gives 5, while under Turkish "3000,1" has a decimal comma.
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    for (const bool turkish : {false, true}) {
        const char* const l = turkish ? "tr" : "en";
        QTest::addRow("%s stored fraction", l) << turkish << "3000.1" << true << 3000.1;
        QTest::addRow("%s stored half", l) << turkish << "0.5" << true << 0.5;
        QTest::addRow("%s stored exponent", l) << turkish << "-2.5E-3" << true << -0.0025;
    }
    QTest::newRow("tr written by CStr") << true << "3000,1" << true << 3000.1;
    QTest::newRow("tr grouped") << true << "1.234,5" << true << 1234.5;
    QTest::newRow("tr currency") << true << "12,5 TL" << true << 12.5;
    QTest::newRow("en grouped") << false << "1,234.5" << true << 1234.5;
    QTest::newRow("en comma is grouping") << false << "0,5" << true << 5.0;
    QTest::newRow("no number") << true << "abc" << false << 0.0;
}

void TestVb::dataNumbers()
{
    QFETCH(bool, turkish);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // dataVal must equal the stored reading when the text parses, and localeVal otherwise.
    // dataNumber must match dataVal for text and pass a Double Variant through unchanged.
    setLocale(turkish ? Locale::turkish() : Locale::english());
    double d = -1;
    QCOMPARE(vb::parseDataNumber(text, &d), isNumber);
    if (isNumber)
        QCOMPARE(d, value);
    QCOMPARE(vb::dataVal(text), isNumber ? value : vb::localeVal(text));
    QCOMPARE(vb::dataNumber(Variant(text)), vb::dataVal(text));
    QCOMPARE(vb::dataNumber(Variant::fromDouble(value)), value);
}

void TestVb::valIgnoresCLocale()
{
    // Qt applications take LC_NUMERIC from the environment; numbers must not follow it.
    // The process's own is put back, whatever this function finds: the functions after
    // it run under the locale the whole run was started in.
    const QByteArray before = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer setlocale returns can be overwritten by later setlocale calls, so the old name
    // was copied into before. The guard restores it on every exit from this function, including
    // QSKIP and failed checks.
    const auto restore = qScopeGuard([&] { std::setlocale(LC_NUMERIC, before.constData()); });
    // Candidate locales that all use a decimal comma. The first one the C library accepts is kept,
    // and if none is installed the test is skipped.
    const char* locales[] = {"tr_TR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR", "de_DE"};
    const char* chosen = nullptr;
    for (const char* l : locales) {
        if (std::setlocale(LC_NUMERIC, l)) {
            chosen = l;
            break;
        }
    }
    if (!chosen)
        QSKIP("no comma-decimal C locale installed");
    // Under a comma-decimal LC_NUMERIC, Val must still read a point and doubleText must still
    // write one.
    QCOMPARE(vb::val(QStringLiteral("1.25")), 1.25);
    QCOMPARE(vb::doubleText(0.125), QStringLiteral("0.125"));
}

// IsNumeric judges the whole text. Blanks around, a currency sign, parentheses, a trailing minus,
// an exponent with digits and hex all pass; trailing letters, a lone sign or point, and a bare E
// do not. Empty and Boolean count as numeric while Null and Date do not. Under Turkish the comma
// is the decimal, so "1,2,3" has two decimals and fails.
void TestVb::isNumeric_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<Variant>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("integer text") << false << text("12") << true;
    QTest::newRow("blanks around") << false << text("  12 ") << true;
    QTest::newRow("thousands and point") << false << text("1,234.5") << true;
    QTest::newRow("two points") << false << text("1.2.3") << false;
    QTest::newRow("empty text") << false << text("") << false;
    QTest::newRow("letters") << false << text("abc") << false;
    QTest::newRow("trailing letters") << false << text("12abc") << false;
    QTest::newRow("currency") << false << text("$12") << true;
    QTest::newRow("parentheses") << false << text("(12)") << true;
    QTest::newRow("trailing minus") << false << text("12-") << true;
    QTest::newRow("sign only") << false << text("-") << false;
    QTest::newRow("point only") << false << text(".") << false;
    QTest::newRow("exponent") << false << text("1e5") << true;
    QTest::newRow("bare exponent") << false << text("1e") << false;
    QTest::newRow("hex") << false << text("&HFF") << true;
    QTest::newRow("Empty") << false << Variant() << true;
    QTest::newRow("Null") << false << Variant::null() << false;
    QTest::newRow("Boolean") << false << Variant(true) << true;
    QTest::newRow("Date") << false << Variant(Date{1.0}) << false;
    QTest::newRow("Double") << false << Variant(2.5) << true;
    QTest::newRow("tr comma decimal") << true << text("1,5") << true;
    QTest::newRow("tr thousands and comma") << true << text("1.234,5") << true;
    QTest::newRow("tr two commas") << true << text("1,2,3") << false;
}

void TestVb::isNumeric()
{
    QFETCH(bool, turkish);
    QFETCH(Variant, value);
    QFETCH(bool, expected);
    // Only Turkish rows switch the locale; the others run under the English that init set.
    if (turkish)
        setLocale(Locale::turkish());
    QCOMPARE(vb::isNumeric(value), expected);
}

void TestVb::wholeNumbers_data()
{
    QTest::addColumn<char>("target"); // B Byte, I Integer, L Long
    QTest::addColumn<Variant>("value");
    QTest::addColumn<double>("expected"); // NaN: overflow (error 6)
    // A quiet NaN cannot come out of a successful conversion, so it serves as the marker in the
    // expected column.
    const double overflow = std::nan("");
    // Halves round to even before the range check, so 2.5 gives 2 and 3.5 gives 4. That decides
    // the edges: 2147483647.5 rounds to 2147483648 and overflows, while -2147483648.5 rounds to
    // -2147483648 and fits. Likewise 32767.5 overflows Integer while -32768.5 fits. For Byte, -0.5
    // rounds to 0 but -0.6 rounds to -1 and overflows. True is -1 as a Long but 255 as a Byte.
    QTest::newRow("L 2.5 to even") << 'L' << Variant(2.5) << 2.0;
    QTest::newRow("L 3.5 to even") << 'L' << Variant(3.5) << 4.0;
    QTest::newRow("L 12.5") << 'L' << Variant(12.5) << 12.0;
    QTest::newRow("L 13.5") << 'L' << Variant(13.5) << 14.0;
    QTest::newRow("L -2.5") << 'L' << Variant(-2.5) << -2.0;
    QTest::newRow("L 2.51") << 'L' << Variant(2.51) << 3.0;
    QTest::newRow("L max") << 'L' << Variant(2147483647.4) << 2147483647.0;
    QTest::newRow("L max + half") << 'L' << Variant(2147483647.5) << overflow;
    QTest::newRow("L min - half") << 'L' << Variant(-2147483648.5) << -2147483648.0;
    QTest::newRow("L below min") << 'L' << Variant(-2147483649.0) << overflow;
    QTest::newRow("L NaN") << 'L' << Variant(std::numeric_limits<double>::quiet_NaN()) << overflow;
    QTest::newRow("L text") << 'L' << text("41.5") << 42.0;
    QTest::newRow("L Boolean") << 'L' << Variant(true) << -1.0;
    QTest::newRow("L Empty") << 'L' << Variant() << 0.0;
    QTest::newRow("I 32766.5") << 'I' << Variant(32766.5) << 32766.0;
    QTest::newRow("I 32767.5") << 'I' << Variant(32767.5) << overflow;
    QTest::newRow("I -32768.5") << 'I' << Variant(-32768.5) << -32768.0;
    QTest::newRow("I -32769") << 'I' << Variant(-32769.0) << overflow;
    QTest::newRow("I from Long") << 'I' << Variant(qint32(40000)) << overflow;
    QTest::newRow("B 254.5") << 'B' << Variant(254.5) << 254.0;
    QTest::newRow("B 255.5") << 'B' << Variant(255.5) << overflow;
    QTest::newRow("B -0.5") << 'B' << Variant(-0.5) << 0.0;
    QTest::newRow("B -0.6") << 'B' << Variant(-0.6) << overflow;
    QTest::newRow("B True") << 'B' << Variant(true) << 255.0; // all bits set
    QTest::newRow("B False") << 'B' << Variant(false) << 0.0;
}

void TestVb::wholeNumbers()
{
    QFETCH(char, target);
    QFETCH(Variant, value);
    QFETCH(double, expected);
    // A row fails if a value arrives where overflow was expected, or an error arrives where a
    // value was expected. Either way, a thrown error must be number 6.
    try {
        double got = 0;
        switch (target) {
        case 'B':
            got = toByte(value);
            break;
        case 'I':
            got = toInteger(value);
            break;
        default:
            // CLng of a Double without a Variant gives the same number or error.
            if (value.type() == VarType::Double) {
                try {
                    // For Double rows, roundToLong is checked on the raw double from the Variant's
                    // storage before toLong runs on the Variant, so both paths must agree.
                    const double direct = roundToLong(std::get<double>(value.storage()));
                    QVERIFY2(!std::isnan(expected), "roundToLong: expected overflow");
                    QCOMPARE(direct, expected);
                } catch (const Error& e) {
                    QVERIFY2(std::isnan(expected), qPrintable(e.description()));
                    QCOMPARE(e.number(), 6);
                }
            }
            got = toLong(value);
        }
        QVERIFY2(!std::isnan(expected), "expected overflow");
        QCOMPARE(got, expected);
    } catch (const Error& e) {
        QVERIFY2(std::isnan(expected), qPrintable(e.description()));
        QCOMPARE(e.number(), 6);
    }
}

void TestVb::doubleText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("single");
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << 100.0 << false << false << "100";
    QTest::newRow("fraction") << 1.5 << false << false << "1.5";
    QTest::newRow("tenth") << 0.1 << false << false << "0.1";
    QTest::newRow("third") << 1.0 / 3 << false << false << "0.333333333333333";
    QTest::newRow("two thirds") << 2.0 / 3 << false << false << "0.666666666666667";
    QTest::newRow("negative") << -2.25 << false << false << "-2.25";
    QTest::newRow("15 digits plain") << 123456789012345.0 << false << false << "123456789012345";
    QTest::newRow("1E14 plain") << 1e14 << false << false << "100000000000000";
    QTest::newRow("1E15") << 1e15 << false << false << "1E+15";
    QTest::newRow("16 digits") << 1234567890123456.0 << false << false << "1.23456789012346E+15";
    QTest::newRow("0.0001 plain") << 0.0001 << false << false << "0.0001";
    QTest::newRow("1E-05") << 0.00001 << false << false << "1E-05";
    QTest::newRow("small negative") << -1.5e-10 << false << false << "-1.5E-10";
    QTest::newRow("large exponent") << 1.5e300 << false << false << "1.5E+300";
    QTest::newRow("zero") << 0.0 << false << false << "0";
    QTest::newRow("single 1.1") << double(1.1f) << true << false << "1.1";
    QTest::newRow("single 7 digits") << double(1234567.8f) << true << false << "1234568";
    QTest::newRow("single 1E+07") << double(12345678.0f) << true << false << "1.234568E+07";
    QTest::newRow("turkish comma") << 1.5 << false << true << "1,5";
    QTest::newRow("turkish exponent") << 1.5e-10 << false << true << "1,5E-10";
}

void TestVb::doubleText()
{
    QFETCH(double, value);
    QFETCH(bool, single);
    QFETCH(bool, turkish);
    QFETCH(QString, expected);
    if (turkish)
        setLocale(Locale::turkish());
    // Single rows go through fromSingle so the text is formed at single precision: 1.1f held as a
    // double is not exactly 1.1 yet must print "1.1".
    const Variant v = single ? Variant::fromSingle(float(value)) : Variant(value);
    QCOMPARE(toString(v), expected);
}

void TestVb::dateText()
{
    // English dates print month first without padding and a 12-hour time, while Turkish prints day
    // first, zero-padded with points, and a 24-hour clock. A date with no time part prints no
    // time.
    QCOMPARE(toString(Variant(dateFromParts(2003, 2, 1))), QStringLiteral("2/1/2003"));
    QCOMPARE(toString(Variant(dateFromParts(2003, 2, 1, 13, 5, 9))),
             QStringLiteral("2/1/2003 1:05:09 PM"));
    setLocale(Locale::turkish());
    QCOMPARE(toString(Variant(dateFromParts(2003, 2, 1, 13, 5, 9))),
             QStringLiteral("01.02.2003 13:05:09"));
    // Before 1899 the whole part counts back while the time runs forward.
    const Date d = dateFromParts(1899, 12, 29, 6, 0, 0);
    // Serial 0 is 1899-12-30, so -1.25 is whole day -1, which is Dec 29, plus a quarter day, 6:00,
    // counted forward.
    QCOMPARE(d.serial, -1.25);
    QCOMPARE(dateToDateTime(d), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A time that rounds up to midnight is the start of the next day.
    QCOMPARE(dateToDateTime(Date{-1.9999999}), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    // Day 1 is Dec 31 1899; its time rounds up to midnight and carries into Jan 1 1900, just as
    // day -1 in the previous check carries into Dec 30.
    QCOMPARE(dateToDateTime(Date{1.9999999}), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
}

Q_DECLARE_METATYPE(vb::Locale)

// Texts read as dates under English and Turkish conventions; an empty expected text
// means "not a date". Month names are read in the locale's language and in English.
void TestVb::parseDate_data()
{
    // Each shared row is added once per locale with the locale name in front, as in "en_US one
    // number" and "tr_TR one number". A lone number is never a date. A month name may go with at
    // most two other numbers, and a second month name or an unknown word fails. A missing year
    // becomes the current year and a missing day becomes the 1st. Years past 9999 fail.
    QTest::addColumn<vb::Locale>("loc");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime none;
    const QDateTime jul27(QDate(2026, 7, 27), QTime(16, 0));
    // Taken at run time so the day-and-month row expects the year the test actually runs in.
    const int year = QDate::currentDate().year();
    for (const auto& [localeName, loc] :
         {std::pair{"en_US", Locale::english()}, std::pair{"tr_TR", Locale::turkish()}}) {
        const char* name = localeName; // clang 14 cannot capture a structured binding
        // newRow returns a reference; the lambda hands back its address, so each call site
        // dereferences it before streaming the row's columns.
        auto row = [&](const char* what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(name, what)));
        };
        *row("one number and a time") << loc << "5 10:30" << none;
        *row("one number") << loc << "5" << none;
        *row("english month name") << loc << "27 Jul 2026 16:00:00" << jul27;
        *row("full english name") << loc << "July 27, 2026 4:00 PM" << jul27;
        *row("month name first") << loc << "Jul 27 2026 16:00" << jul27;
        *row("year before month name") << loc << "2026 Jul 27 16:00" << jul27;
        *row("month and year") << loc << "Jul 2026" << QDateTime(QDate(2026, 7, 1), QTime(0, 0));
        *row("day and month") << loc << "27 jul" << QDateTime(QDate(year, 7, 27), QTime(0, 0));
        *row("two month names") << loc << "27 Jul Aug 2026" << none;
        *row("month name and three numbers") << loc << "1 27 Jul 2026" << none;
        *row("other word") << loc << "27 Julius 2026" << none;
        *row("year first") << loc << "2026/1/1" << QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        *row("year after 9999") << loc << "10000/1/1" << none;
        *row("huge number") << loc << "1/1/99999999999" << none;
    }
    // Month names in the locale's own language are read under Turkish, both spelled out and as an
    // abbreviation in capitals.
    QTest::newRow("tr_TR turkish month name")
        << Locale::turkish() << QString::fromUtf8("27 Ağustos 2026 16:00")
        << QDateTime(QDate(2026, 8, 27), QTime(16, 0));
    QTest::newRow("tr_TR turkish abbreviation")
        << Locale::turkish() << QString::fromUtf8("27 ŞUB 2026")
        << QDateTime(QDate(2026, 2, 27), QTime(0, 0));
    // All-numeric dates follow the locale's order: month first under English, and day first with
    // points under Turkish.
    QTest::newRow("en_US month number order") << Locale::english() << "7/27/2026 4:00 PM" << jul27;
    QTest::newRow("tr_TR day first") << Locale::turkish() << "27.07.2026 16:00" << jul27;
}

void TestVb::parseDate()
{
    QFETCH(vb::Locale, loc);
    QFETCH(QString, input);
    QFETCH(QDateTime, expected);
    setLocale(loc);
    Date d;
    // A row expects failure exactly when its expected QDateTime is invalid, and only successful
    // reads are compared further.
    const bool read = vb::parseDate(input, &d);
    QCOMPARE(read, expected.isValid());
    if (read)
        QCOMPARE(dateToDateTime(d), expected);
}

// Under the C locale dates are written with English month names ("27 Jul 2026"); the
// program reads what it writes.
void TestVb::datesReadBackUnderTheCLocale()
{
    // Under each of these locales, including C, the text toString writes for a date and time must
    // come back to exactly the same serial through parseDate and through toDate on a text Variant.
    for (const QLocale& q : {QLocale::c(), QLocale(QLocale::Turkish, QLocale::Turkey),
                             QLocale(QLocale::English, QLocale::UnitedStates)}) {
        setLocale(Locale::fromQLocale(q));
        const Date d = dateFromParts(2026, 7, 27, 16, 0, 0);
        const QString text = toString(Variant(d));
        Date back;
        QVERIFY2(vb::parseDate(text, &back), qPrintable(q.name() + QLatin1Char(' ') + text));
        QCOMPARE(back.serial, d.serial);
        QCOMPARE(toDate(Variant(text)).serial, d.serial);
    }
}

// Dates run from the year 100 to the year 9999; a serial beyond raises Overflow wherever
// it would become a date, never a date made from an out-of-range number.
void TestVb::datesOutsideTheRange()
{
    // Returns true only for an Overflow error; returning normally counts as false, and any other
    // error number also gives false.
    auto overflows = [](auto&& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.number() == err::Overflow;
        }
        return false;
    };
    // Both huge magnitudes, the first whole serials past each end of the range, and NaN must
    // overflow whether the value goes through toDate, fromDate or dateToDateTime.
    for (double serial : {1e300, -1e300, 2958466.0, -657435.0, std::nan("")}) {
        QVERIFY(overflows([&] { toDate(Variant(serial)); }));
        QVERIFY(overflows([&] { Variant::fromDate(serial); }));
        QVERIFY(overflows([&] { dateToDateTime(Date{serial}); }));
    }
    QVERIFY(overflows([] { toDate(text("1E300")); }));
    // Serials half a day inside the overflowing whole numbers are still valid: 2958465.5 is noon
    // on 9999-12-31 and -657434.5 is noon on 100-01-01.
    QCOMPARE(dateToDateTime(toDate(Variant(2958465.5))),
             QDateTime(QDate(9999, 12, 31), QTime(12, 0)));
    QCOMPARE(dateToDateTime(toDate(Variant(-657434.5))), QDateTime(QDate(100, 1, 1), QTime(12, 0)));
}

void TestVb::codecEveryByte()
{
    // Every byte must decode to exactly one character, with the lower 128 mapping to themselves.
    // Every decoded character must report as encodable, and encoding must give the bytes back.
    // Since nothing is unmappable, the char-reference mode must produce the same bytes.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString decoded = decode1254(all);
    QCOMPARE(decoded.size(), 256);
    for (int b = 0; b < 0x80; ++b)
        QCOMPARE(decoded.at(b).unicode(), char16_t(b));
    for (QChar c : decoded)
        QVERIFY(in1254(c));
    QCOMPARE(encode1254(decoded), all);
    QCOMPARE(encode1254(decoded, Unmappable::XmlCharRef), all);
}

void TestVb::codecTable_data()
{
    // Each pair is checked both ways: the byte to its character, and the character back to that
    // single byte.
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    const int pairs[][2] = {
        {0x80, 0x20AC},
        {0x82, 0x201A},
        {0x83, 0x0192},
        {0x84, 0x201E},
        {0x85, 0x2026},
        {0x86, 0x2020},
        {0x87, 0x2021},
        {0x88, 0x02C6},
        {0x89, 0x2030},
        {0x8A, 0x0160},
        {0x8B, 0x2039},
        {0x8C, 0x0152},
        {0x91, 0x2018},
        {0x92, 0x2019},
        {0x93, 0x201C},
        {0x94, 0x201D},
        {0x95, 0x2022},
        {0x96, 0x2013},
        {0x97, 0x2014},
        {0x98, 0x02DC},
        {0x99, 0x2122},
        {0x9A, 0x0161},
        {0x9B, 0x203A},
        {0x9C, 0x0153},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xC7, 0x00C7},
        {0xD0, 0x011E},
        {0xD6, 0x00D6},
        {0xDC, 0x00DC},
        {0xDD, 0x0130},
        {0xDE, 0x015E},
        {0xDF, 0x00DF},
        {0xE7, 0x00E7},
        {0xF0, 0x011F},
        {0xF6, 0x00F6},
        {0xFC, 0x00FC},
        {0xFD, 0x0131},
        {0xFE, 0x015F},
        {0xFF, 0x00FF},
        // Undefined positions carry the C1 control of the same value.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8E, 0x008E},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
        {0x9E, 0x009E},
    };
    for (const auto& p : pairs)
        QTest::addRow("%02X", p[0]) << p[0] << p[1];
}

void TestVb::codecTable()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const QByteArray b(1, char(byte));
    QCOMPARE(int(decode1254(b).at(0).unicode()), unicode);
    QCOMPARE(encode1254(QString(QChar(char16_t(unicode)))), b);
}

void TestVb::codecOutsideCharacters_data()
{
    // A character with no byte becomes one "?" each, or in XmlCharRef mode a decimal reference to
    // its code point; a surrogate pair counts as one character either way. U+0080 has no byte
    // because byte 0x80 decodes to a different character.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("question");
    QTest::addColumn<QByteArray>("charRef");
    QTest::newRow("cjk") << QString::fromUtf8("a\u4E2Db") << QByteArray("a?b")
                         << QByteArray("a&#20013;b");
    QTest::newRow("surrogate pair")
        << QString::fromUtf8("\U0001F600") << QByteArray("?") << QByteArray("&#128512;");
    QTest::newRow("Latin-1 Eth not in 1254")
        << QString::fromUtf8("\u00D0") << QByteArray("?") << QByteArray("&#208;");
    QTest::newRow("C1 control 0x80")
        << QString(QChar(char16_t(0x80))) << QByteArray("?") << QByteArray("&#128;");
}

void TestVb::codecOutsideCharacters()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, question);
    QFETCH(QByteArray, charRef);
    QCOMPARE(encode1254(input), question);
    QCOMPARE(encode1254(input, Unmappable::XmlCharRef), charRef);
}

void TestVb::caseRules()
{
    const QString turkish = QString::fromUtf8("İıIiĞğŞş");
    QCOMPARE(ucase(turkish).size(), turkish.size());
    QCOMPARE(lcase(turkish).size(), turkish.size());
    QCOMPARE(lcase(QString::fromUtf8("İSTANBUL")), QStringLiteral("istanbul"));
    QCOMPARE(ucase(QString::fromUtf8("ığş")), QString::fromUtf8("IĞŞ"));
    QVERIFY(equalsText(QString::fromUtf8("İstanbul"), QStringLiteral("ISTANBUL")));
    QVERIFY(equalsText(QString::fromUtf8("kılıç"), QString::fromUtf8("KILIÇ")));
    QVERIFY(!equalsText(QStringLiteral("abc"), QStringLiteral("abd")));
    QVERIFY(compareText(QStringLiteral("abc"), QStringLiteral("ABD")) < 0);
    // trimBlanks strips only spaces, so the tab and line feed just inside the outer spaces stay.
    QCOMPARE(trimBlanks(QStringLiteral("\t a b \n ")), QStringLiteral("\t a b \n"));
    QCOMPARE(trimBlanks(QStringLiteral("  x  ")), QStringLiteral("x"));
}

void TestVb::collection()
{
    // Positions are 1-based and keys ignore case. Adding with a position puts the item there, so 5
    // lands at 1 and pushes 10 to 2 and 20 to 3.
    Collection<int> c;
    c.add(10, QStringLiteral("Ten"));
    c.add(20);
    c.add(5, QStringLiteral("five"), 1);
    QCOMPARE(c.count(), 3);
    QCOMPARE(c.item(1), 5);
    QCOMPARE(c.item(2), 10);
    QCOMPARE(c.item(QStringLiteral("TEN")), 10);
    QCOMPARE(c.positionOf(QStringLiteral("FIVE")), 1);
    try {
        // A key equal to an existing one apart from case is rejected with error 457, and the
        // collection keeps its three items.
        c.add(1, QStringLiteral("ten"));
        QFAIL("duplicate key accepted");
    } catch (const Error& e) {
        QCOMPARE(e.number(), 457);
    }
    try {
        // Position 4 in a collection of three raises error 5, as does an unknown key.
        c.item(4);
        QFAIL("position 4 accepted");
    } catch (const Error& e) {
        QCOMPARE(e.number(), 5);
    }
    try {
        c.item(QStringLiteral("missing"));
        QFAIL("missing key accepted");
    } catch (const Error& e) {
        QCOMPARE(e.number(), 5);
    }
    // Removing by key shifts later items down, and the remaining keys still resolve to their
    // items.
    c.remove(QStringLiteral("Five"));
    QCOMPARE(c.item(1), 10);
    QCOMPARE(c.item(QStringLiteral("ten")), 10);
    QCOMPARE(c.count(), 2);
}

void TestVb::reraise()
{
    const Error inner(int(0x80040000u), QStringLiteral("VorGroup.PrintBody"),
                      QStringLiteral("Section does not fit to page"));
    // reraisedFrom keeps the number and description and puts its argument in front of the inner
    // error's source.
    const Error outer = inner.reraisedFrom(QStringLiteral("Vorlane.PrintToPages->"));
    QCOMPARE(outer.number(), inner.number());
    QCOMPARE(outer.source(), QStringLiteral("Vorlane.PrintToPages->VorGroup.PrintBody"));
    QCOMPARE(outer.description(), inner.description());
    // Error::runtime fills the description from the number alone; 13 gives "Type mismatch".
    QCOMPARE(Error::runtime(13).description(), QStringLiteral("Type mismatch"));
}

// Runs the tests without a GUI application object. The moc include supplies the meta-object for
// the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestVb)
#include "tst_vb.moc"
