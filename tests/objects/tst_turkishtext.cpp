#include "objects/TurkishText.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QTest>

Q_DECLARE_METATYPE(vb::Variant)

namespace {

QString u(const char16_t* s)
{
    return QString::fromUtf16(s);
}

} // namespace

class TestTurkishText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        VOR_CHECK_PROCESS_LOCALE();
        vb::setLocale(vb::Locale::turkish());
    }
    void cleanup() { vb::setLocale(vb::Locale::english()); }

    void cardinals_data();
    void cardinals();
    void ordinals_data();
    void ordinals();
    void notNumbers();
    void sameWordsInEveryLocale();
    void convertCase_data();
    void convertCase();
    void upperAndLower();
    void dateToWords_data();
    void dateToWords();
    void joinLines_data();
    void joinLines();
    void dosCodePage();
};

void TestTurkishText::cardinals_data()
{
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* tag, const vb::Variant& v, const char16_t* e) {
        QTest::newRow(tag) << v << u(e);
    };
    row("0", vb::Variant(qint32(0)), u"Sıfır");
    row("1", vb::Variant(qint32(1)), u"Bir");
    row("12", vb::Variant(qint32(12)), u"Oniki");
    row("100", vb::Variant(qint32(100)), u"Yüz");
    row("101", vb::Variant(qint32(101)), u"Yüzbir");
    row("999", vb::Variant(qint32(999)), u"Dokuzyüzdoksandokuz");
    row("1000", vb::Variant(qint32(1000)), u"Bin");
    row("1001", vb::Variant(qint32(1001)), u"Binbir");
    row("1100", vb::Variant(qint32(1100)), u"Binyüz");
    row("2003", vb::Variant(qint32(2003)), u"İkibinüç");
    row("21000", vb::Variant(qint32(21000)), u"Yirmibirbin");
    row("101000", vb::Variant(qint32(101000)), u"Yüzbirbin");
    row("1000000", vb::Variant(qint32(1000000)), u"Birmilyon");
    row("1001001", vb::Variant(qint32(1001001)), u"Birmilyonbinbir");
    row("2000000000", vb::Variant(2e9), u"İkimilyar");
    row("3e12", vb::Variant(3e12), u"Üçtrilyon");
    row("4e15", vb::Variant(4e15), u"Dörtkatrilyon");
    row("negative", vb::Variant(qint32(-45)), u"Kırkbeş");
    row("rounds to nought", vb::Variant(0.4), u"Sıfır");
    row("text", vb::Variant(u"86"), u"Seksenaltı");
    row("currency", vb::Variant(vb::Currency{70000}), u"Yedi");
}

void TestTurkishText::cardinals()
{
    QFETCH(vb::Variant, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberToTurkishWords(value, false), expected);
}

void TestTurkishText::ordinals_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    auto row = [](int v, const char16_t* e) {
        QTest::newRow(qPrintable(QString::number(v))) << v << u(e);
    };
    row(0, u"Sıfırıncı");
    row(1, u"Birinci");
    row(2, u"İkinci");
    row(3, u"Üçüncü");
    row(4, u"Dördüncü");
    row(5, u"Beşinci");
    row(6, u"Altıncı");
    row(7, u"Yedinci");
    row(8, u"Sekizinci");
    row(9, u"Dokuzuncu");
    row(10, u"Onuncu");
    row(24, u"Yirmidördüncü");
    row(30, u"Otuzuncu");
    row(40, u"Kırkıncı");
    row(50, u"Ellinci");
    row(60, u"Altmışıncı");
    row(90, u"Doksanıncı");
    row(100, u"Yüzüncü");
    row(1000, u"Bininci");
    row(1000000, u"Birmilyonuncu");
}

void TestTurkishText::ordinals()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberToTurkishWords(vb::Variant(qint32(value)), true), expected);
}

void TestTurkishText::notNumbers()
{
    QCOMPARE(NumberToTurkishWords(vb::Variant(u"abc"), false), QString());
    QCOMPARE(NumberToTurkishWords(vb::Variant(u"abc"), true), QString());
    QCOMPARE(NumberToTurkishWords(vb::Variant::null(), false), QString());
    QCOMPARE(NumberToTurkishWords(vb::Variant(u""), false), QString());
}

void TestTurkishText::sameWordsInEveryLocale()
{
    // Under Turkish conventions 12.5 is written "12,5"; it still rounds to thirteen, as
    // it does under English ones, and so does the text a Turkish user types.
    QCOMPARE(NumberToTurkishWords(vb::Variant(12.5), false), u(u"Onüç"));
    QCOMPARE(NumberToTurkishWords(vb::Variant(u"12,5"), false), u(u"Onüç"));
    QCOMPARE(NumberToTurkishWords(vb::Variant(u"1.234,4"), false), u(u"Binikiyüzotuzdört"));
    vb::setLocale(vb::Locale::english());
    QCOMPARE(NumberToTurkishWords(vb::Variant(12.5), false), u(u"Onüç"));
    QCOMPARE(NumberToTurkishWords(vb::Variant(2.5), false), u(u"Üç"));
    // Digits beyond the sixth group of three are dropped.
    QCOMPARE(NumberToTurkishWords(vb::Variant(2005e15), false), u(u"Beşkatrilyon"));
    QCOMPARE(NumberToTurkishWords(vb::Variant(1e18), false), QString());
}

void TestTurkishText::convertCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* tag, const char16_t* t, int m, const char16_t* e) {
        QTest::newRow(tag) << u(t) << m << u(e);
    };
    row("upper", u"ahmet yılmaz", 1, u"AHMET YILMAZ");
    row("lower", u"AHMET YILMAZ", 2, u"ahmet yılmaz");
    row("sentence", u"ahmet yılmaz", 3, u"Ahmet yılmaz");
    row("title", u"ahmet yılmaz", 4, u"Ahmet Yılmaz");
    row("name surname", u"ahmet yılmaz", 5, u"Ahmet YILMAZ");
    row("upper dotted i", u"istanbul", 1, u"İSTANBUL");
    row("lower dotless I", u"IŞIK İNCİ", 2, u"ışık inci");
    row("title turkish letters", u"ÇAĞLA ŞENGÜL ÖZİŞIK", 4, u"Çağla Şengül Özişık");
    row("name surname turkish", u"şükrü öğüt çelik", 5, u"Şükrü Öğüt ÇELİK");
    row("sentence after stop", u"BİR. İKİ? üç! dört, beş", 3, u"Bir. İki? Üç! Dört, beş");
    row("sentence after line end", u"bir\r\niki", 3, u"Bir\r\nİki");
    row("title after digit", u"2nci kat", 4, u"2nci Kat");
    row("title letters outside a-z separate", u"hâlâ iyi", 4, u"HâLâ İyi");
    row("single word name", u"ali", 5, u"ALİ");
    row("trailing blank keeps last word", u"ali veli ", 5, u"Ali Veli ");
    row("hyphenated surname", u"ayşe kaya-demir", 5, u"Ayşe Kaya-DEMİR");
    row("empty", u"", 5, u"");
    row("mode 0", u"aBc", 0, u"aBc");
    row("mode 6", u"aBc", 6, u"aBc");
}

void TestTurkishText::convertCase()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(ConvertCase(text, mode), expected);
}

void TestTurkishText::upperAndLower()
{
    QCOMPARE(TurkishUpperCase(u(u"ığüşöçi abc é")), u(u"IĞÜŞÖÇİ ABC é"));
    QCOMPARE(TurkishLowerCase(u(u"IĞÜŞÖÇİ ABC É")), u(u"ığüşöçi abc É"));
    QCOMPARE(TurkishLowerCase(u(u"Diyarbakır 21")), u(u"diyarbakır 21"));
}

void TestTurkishText::dateToWords_data()
{
    QTest::addColumn<vb::Variant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("date") << vb::Variant(vb::dateFromParts(2026, 2, 7))
                          << u(u"Yedi Şubat İkibinyirmialtı");
    QTest::newRow("date with time")
        << vb::Variant(vb::dateFromParts(2003, 12, 31, 10, 30)) << u(u"Otuzbir Aralık İkibinüç");
    QTest::newRow("date text") << vb::Variant(u"14.12.2026") << u(u"Ondört Aralık İkibinyirmialtı");
    QTest::newRow("not a date") << vb::Variant(u"yarın") << u(u"yarın");
    QTest::newRow("number") << vb::Variant(12.5) << u(u"12,5");
    QTest::newRow("null") << vb::Variant::null() << QString();
}

void TestTurkishText::dateToWords()
{
    QFETCH(vb::Variant, value);
    QFETCH(QString, expected);
    QCOMPARE(DateToWords(value), expected);
}

void TestTurkishText::joinLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << u(u"Atatürk Cad.\r\nNo 5\r\nAnkara") << u(u" ")
                           << u(u"Atatürk Cad. No 5 Ankara");
    QTest::newRow("comma blank") << u(u"a\r\nb") << u(u", ") << u(u"a, b");
    QTest::newRow("lone cr and lf stay") << u(u"a\rb\nc") << u(u";") << u(u"a\rb\nc");
    QTest::newRow("trimmed") << u(u"  a\r\n") << u(u" ") << u(u"a");
    QTest::newRow("separator not searched again") << u(u"a\r\nb") << u(u"\r\n\r") << u(u"a\r\n\rb");
}

void TestTurkishText::joinLines()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(JoinLines(text, separator), expected);
}

void TestTurkishText::dosCodePage()
{
    // Each letter becomes the character whose windows-1254 byte is its code page 857
    // byte, except the capital C-cedilla, which stays a plain C; other characters stay.
    const QString out = TurkishToDosCodePage(u(u"ĞğÜüŞşÖöÇçİı aZ"));
    QCOMPARE(out.size(), 15);
    QCOMPARE(vb::encode1254(out), QByteArray::fromHex("a6a79a819e9f999443"
                                                      "87988d") +
                                      " aZ");
}

QTEST_GUILESS_MAIN(TestTurkishText)
#include "tst_turkishtext.moc"
