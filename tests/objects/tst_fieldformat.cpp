/*
 * Checks, row by row, how VorField::FormattedValue turns a value into display text. The text
 * depends on the field's TextFormat keyword or pattern, its CaseFormat and its FieldType, under a
 * locale chosen for each row. formattedValue_data builds the table, and formattedValue switches
 * the process locale, fills a fresh field, hands the value in through setCalcValue and compares.
 * init checks the process locale before each row, and cleanup puts english back so that no row's
 * locale leaks into the next row or the next test.
 */
#include "objects/VorField.h"
#include "platform/vb/Locale.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QTest>

namespace {
// Wraps a UTF-16 literal as a QString so the table rows can hold Turkish letters directly; an
// empty literal gives an empty string.
QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}
} // namespace

class TestFieldFormat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { VOR_CHECK_PROCESS_LOCALE(); }
    // Runs after every row, failing ones included, because formattedValue changes the global
    // locale.
    void cleanup() { vb::setLocale(vb::Locale::english()); }
    void formattedValue_data();
    void formattedValue();
};

// Format text, case format and field type applied to a computed value, under a locale.
void TestFieldFormat::formattedValue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("caseFormat");
    QTest::addColumn<int>("fieldType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // The streaming order inside the lambda must match the addColumn order above: locale, format,
    // case format, field type, value, expected.
    auto row = [](const char* tag, const char* loc, const char16_t* f, int c, int t,
                  const char16_t* v, const char16_t* e) {
        QTest::newRow(tag) << QString::fromLatin1(loc) << u(f) << c << t << u(v) << u(e);
    };
    // No format.
    row("no format", "tr", u"", 0, 0, u"abc", u"abc");
    // A format of blanks alone counts as no format, but case format 1 still upper-cases with
    // Turkish rules, so the dotted i becomes İ.
    row("blank format, case still applies", "tr", u"   ", 1, 0, u"istanbul", u"İSTANBUL");
    // Numbers in words.
    row("number words", "tr", u"NUMBERTEXT", 0, 0, u"2003", u"İkibinüç");
    row("number words, any case", "tr", u"NumberText", 0, 0, u"1001", u"Binbir");
    row("number words, blanks around", "tr", u"  numbertext ", 0, 0, u"0", u"Sıfır");
    row("ordinal", "tr", u"NUMBERTEXTORDER", 0, 0, u"4", u"Dördüncü");
    row("ordinal, any case", "tr", u" numberTextOrder", 0, 0, u"40", u"Kırkıncı");
    // NUMBERTEXTORDER only counts when written as one word; with a blank inside it, the row
    // expects cardinal words, as for NUMBERTEXT.
    row("blank before ORDER gives cardinal", "tr", u"NUMBERTEXT ORDER", 0, 0, u"4", u"Dört");
    row("number words then upper case", "tr", u"NUMBERTEXT", 1, 0, u"3", u"ÜÇ");
    // Number words of a non-number give an empty string, whereas a format pattern keeps text it
    // cannot format.
    row("number words of a text", "tr", u"NUMBERTEXT", 0, 0, u"abc", u"");
    // Dates in words.
    row("date words", "tr", u"DATETEXT", 0, 0, u"07.02.2026", u"Yedi Şubat İkibinyirmialtı");
    row("date words, lower case keyword", "tr", u" datetext ", 0, 0, u"31.12.2003",
        u"Otuzbir Aralık İkibinüç");
    // Only the whole trimmed keyword counts, so DATETEXTX is taken as a pattern and the text value
    // passes through unchanged.
    row("date keyword followed by more is a pattern", "tr", u"DATETEXTX", 0, 0, u"abc", u"abc");
    // Lines joined.
    row("join with blank", "tr", u"NOCR", 0, 0, u"Atatürk Cad.\r\nNo 5\r\nAnkara",
        u"Atatürk Cad. No 5 Ankara");
    row("join with comma and blank", "tr", u"NOCR, ", 0, 0, u"a\r\nb", u"a, b");
    row("join, lower case keyword, semicolon", "tr", u"nocr;", 0, 0, u"a\r\nb", u"a;b");
    // The separator is whatever follows the keyword, blanks included, and it comes out upper-cased
    // even with case format 0: 'nocr x ' joins as ' X '.
    row("join, separator in upper case", "tr", u"nocr x ", 0, 0, u"a\r\nb", u"a X b");
    row("join, blanks before the keyword", "tr", u"  NOCR-", 0, 0, u"a\r\nb\r\nc", u"a-b-c");
    // The joined result is trimmed, so the leading blanks and the trailing line break both
    // disappear.
    row("join, result trimmed", "tr", u"NOCR", 0, 0, u"  a\r\n", u"a");
    // Format patterns.
    row("number pattern, english", "en", u"#,##0.0#", 0, 0, u"1234", u"1,234.0");
    row("number pattern rounds", "en", u"#,##0", 0, 0, u"1234567.8", u"1,234,568");
    // Under Turkish rules '1234,5' is read with a decimal comma and printed with '.' grouping and
    // ',' decimals.
    row("number pattern, turkish", "tr", u"#,##0.00", 0, 0, u"1234,5", u"1.234,50");
    row("number pattern keeps text", "en", u"0.00", 0, 0, u"n/a", u"n/a");
    // The three sections cover positive, negative and zero; -5 takes the second section, which
    // drops the sign and adds parentheses.
    row("sections", "en", u"0;(0);zero", 0, 0, u"-5", u"(5)");
    row("percent", "en", u"0%", 0, 0, u"0.25", u"25%");
    row("named format", "en", u"Standard", 0, 0, u"1234.5", u"1,234.50");
    row("date pattern", "tr", u"dd/mm/yyyy", 0, 0, u"7.2.2026", u"07.02.2026");
    row("date and time pattern", "en", u"dd/mm/yyyy hh:mm", 0, 0, u"2/7/2026 14:05",
        u"07/02/2026 14:05");
    row("month name", "en", u"d mmmm yyyy", 0, 0, u"2/7/2026", u"7 February 2026");
    row("time pattern", "en", u"hh:nn:ss AM/PM", 0, 0, u"14:05:09", u"02:05:09 PM");
    row("text pattern", "en", u">", 0, 0, u"abc", u"ABC");
    row("text placeholders", "en", u"@@-@@", 0, 0, u"1234", u"12-34");
    // A date pattern cannot turn 1E+300 into a date, so the value is shown as given.
    row("failing pattern leaves the value", "en", u"dd/mm/yyyy", 0, 0, u"1E+300", u"1E+300");
    // The case format is applied after the pattern, and upper-casing digits and '.' changes
    // nothing.
    row("pattern then case", "tr", u"#,##0", 1, 0, u"1234", u"1.234");
    // A value is data: text wholly in the stored notation ("." before the fraction, no
    // grouping) is that number under every convention; other text goes by the locale's.
    for (const char* loc : {"en", "tr", "c"}) {
        const QString l = QString::fromLatin1(loc);
        const bool comma = l == QLatin1String("tr");
        QTest::addRow("%s constant half as percent", loc)
            << l << u(u"0%") << 0 << 0 << u(u"0.5") << u(u"50%");
        QTest::addRow("%s stored point is no date", loc)
            << l << u(u"0.00") << 0 << 0 << u(u"1.5") << (comma ? u(u"1,50") : u(u"1.50"));
        QTest::addRow("%s stored number as text keeps its text", loc)
            << l << u(u"@@@@") << 0 << 0 << u(u"-0.5") << u(u"-0.5");
    }
    row("tr column text amount", "tr", u"#,##0.00 TL", 0, 0, u"3000.1", u"3.000,10 TL");
    row("tr column text, named format", "tr", u"Currency", 0, 0, u"3000.1", u"3.000,10 TL");
    // '12.0' in the stored notation reads as twelve, not as a Turkish grouped number, before the
    // words are made.
    row("tr column text in words", "tr", u"NUMBERTEXT", 0, 0, u"12.0", u"Oniki");
    // Text in the locale's own notation is still accepted: under tr, '1.234,5' is 1234.5.
    row("tr desktop text still read", "tr", u"#,##0.00", 0, 0, u"1.234,5", u"1.234,50");
    // Under english ',' is a group separator, so '0,5' reads as 5 and the pattern 0% shows 500%.
    row("en comma text by the desktop", "en", u"0%", 0, 0, u"0,5", u"500%");
    row("C date pattern", "c", u"dd/mm/yyyy", 0, 0, u"24/12/2024", u"24/12/2024");
    // Case formats on Turkish names.
    row("upper", "tr", u"", 1, 0, u"ışıl ilkay", u"IŞIL İLKAY");
    row("lower", "tr", u"", 2, 0, u"IŞIL İLKAY", u"ışıl ilkay");
    row("sentence", "tr", u"", 3, 0, u"ışıl ilkay. iyi", u"Işıl ilkay. İyi");
    row("title", "tr", u"", 4, 0, u"ÇAĞLA ŞENGÜL ÖZİŞIK", u"Çağla Şengül Özişık");
    // Name surname capitalises every word but the last, which becomes all upper case.
    row("name surname", "tr", u"", 5, 0, u"şükrü öğüt çelik", u"Şükrü Öğüt ÇELİK");
    // Pictures are neither formatted nor converted.
    row("picture path", "tr", u"#,##0", 1, 4, u"/resimler/logo.jpg", u"/resimler/logo.jpg");
    row("picture path, keyword", "tr", u"NOCR", 2, 4, u"/A\r\nB.jpg", u"/A\r\nB.jpg");
}

void TestFieldFormat::formattedValue()
{
    QFETCH(QString, locale);
    QFETCH(QString, format);
    QFETCH(int, caseFormat);
    QFETCH(int, fieldType);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // Only 'tr' and 'c' are special; any other tag, here 'en', selects english.
    vb::setLocale(locale == QLatin1String("tr")  ? vb::Locale::turkish()
                  : locale == QLatin1String("c") ? vb::Locale::posix()
                                                 : vb::Locale::english());
    VorField f;
    f.FieldType = fieldType;
    f.TextFormat = format;
    f.CaseFormat = caseFormat;
    // Outside a print run the field shows the value it was given.
    f.setCalcValue(value);
    QCOMPARE(f.FormattedValue(), expected);
}

QTEST_GUILESS_MAIN(TestFieldFormat)
#include "tst_fieldformat.moc"
