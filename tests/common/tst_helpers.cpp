/*
 * Table-driven checks of the shared helpers: name validation, trimming of control characters,
 * snapping twips to whole millimetres, a point-in-rectangle test and the millimetre-to-twips
 * factor. Each _data slot fills rows that QtTest runs one at a time through the slot of the same
 * name, which fetches the columns with QFETCH and compares the helper's result with the expected
 * one.
 */
#include "common/Helpers.h"

#include <QtTest>

class TestHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validateName_data();
    void validateName();
    void trimAll_data();
    void trimAll();
    void snapToMillimetre_data();
    void snapToMillimetre();
    void pointInRect_data();
    void pointInRect();
    void millimetreToTwips();
};

void TestHelpers::validateName_data()
{
    // An empty message means the name is accepted; otherwise the blank rule, the first-character
    // rule or the first illegal character is reported.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("message");
    const QString begin = QStringLiteral("Name must begin with a letter or underscore");
    QTest::newRow("letters underscore digit") << "Name_1"
                                              << ""
                                              << "";
    QTest::newRow("underscore first") << "_x"
                                      << ""
                                      << "";
    QTest::newRow("capitals") << "ABC"
                              << ""
                              << "";
    QTest::newRow("blank") << ""
                           << ""
                           << "Name cannot be blank";
    QTest::newRow("digit first") << "1abc"
                                 << "" << begin;
    // Characters in extra are allowed only after the first position, so a leading point still
    // breaks the first-character rule.
    QTest::newRow("extra not for first") << ".ab"
                                         << "." << begin;
    QTest::newRow("two words") << "two words"
                               << ""
                               << "Name contains illegal character ( )";
    QTest::newRow("point not allowed") << "a.b"
                                       << ""
                                       << "Name contains illegal character (.)";
    QTest::newRow("point allowed") << "a.b"
                                   << "."
                                   << "";
    QTest::newRow("turkish letter") << QString::fromUtf8("aş") << ""
                                    << QString::fromUtf8("Name contains illegal character (ş)");
    QTest::newRow("turkish letter allowed")
        << QString::fromUtf8("aş") << QString::fromUtf8("ş") << "";
    // The offending character is reported in lower case, Ç as ç, while extra is matched regardless
    // of case, so Ş passes when ş is allowed.
    QTest::newRow("reported in lower case")
        << QString::fromUtf8("aÇ") << ""
        << QString::fromUtf8("Name contains illegal character (ç)");
    QTest::newRow("capital matches lower extra")
        << QString::fromUtf8("aŞ") << QString::fromUtf8("ş") << "";
    // A letter is one of A-Z and a-z as typed: the dotted and dotless i of Turkish
    // alike, and a sign whose small form is an ASCII letter, are none.
    QTest::newRow("dotted capital I first") << QString::fromUtf8("İtem") << "" << begin;
    QTest::newRow("dotless small i first") << QString::fromUtf8("ıtem") << "" << begin;
    QTest::newRow("Kelvin sign first") << QString::fromUtf8("\u212Aelvin") << "" << begin;
    QTest::newRow("dotted capital I inside")
        << QString::fromUtf8("Aİ") << ""
        << QString::fromUtf8("Name contains illegal character (İ)");
    QTest::newRow("dotless small i inside")
        << QString::fromUtf8("Aı") << ""
        << QString::fromUtf8("Name contains illegal character (ı)");
    QTest::newRow("Kelvin sign inside")
        << QString::fromUtf8("A\u212A") << ""
        << QString::fromUtf8("Name contains illegal character (\u212A)");
    // Matching extra without regard to case does not let İ pass as an allowed i.
    QTest::newRow("dotted capital I is no extra i")
        << QString::fromUtf8("Aİ") << "i"
        << QString::fromUtf8("Name contains illegal character (İ)");
    // A character beyond the Basic Multilingual Plane takes two UTF-16 units but is reported
    // whole, not as half of a surrogate pair.
    QTest::newRow("a character beyond the first plane")
        << QString::fromUtf8("A\U0001F600") << ""
        << QString::fromUtf8("Name contains illegal character (\U0001F600)");
    // Only the first illegal character is named: the hyphen comes before the space.
    QTest::newRow("first bad one reported") << "ab-c d"
                                            << ""
                                            << "Name contains illegal character (-)";
}

void TestHelpers::validateName()
{
    QFETCH(QString, name);
    QFETCH(QString, extra);
    QFETCH(QString, message);
    QCOMPARE(ValidateName(name, extra), message);
}

void TestHelpers::trimAll_data()
{
    // Leading and trailing spaces and control characters are removed, while those between other
    // characters stay.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tab and crlf") << "\tabc\r\n"
                                  << "abc";
    QTest::newRow("mixed controls") << "  \x01 a b \x1f "
                                    << "a b";
    QTest::newRow("only controls") << "\t\r\n \x02"
                                   << "";
    QTest::newRow("inner kept") << "a\tb"
                                << "a\tb";
    QTest::newRow("nbsp is not a control")
        << QString::fromUtf8("\u00A0x") << QString::fromUtf8("\u00A0x");
}

void TestHelpers::trimAll()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(TrimAll(input), expected);
}

void TestHelpers::snapToMillimetre_data()
{
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("expected");
    // With the factor of about 56.69 twips per millimetre that millimetreToTwips expects, 100
    // twips is about 1.76 mm, snapped to 2 mm, 113.39 twips, returned as 113; 1000 twips is about
    // 17.64 mm, 18 mm, 1020.
    QTest::newRow("100") << 100.0 << 113;
    QTest::newRow("0") << 0.0 << 0;
    // 56 twips is just under 1 mm; 1 mm is 56.69 twips, which comes back as 57, so the final int
    // is rounded, not truncated.
    QTest::newRow("one mm less a bit") << 56.0 << 57;
    // An exact half millimetre goes to the even count: 0.5 mm to 0 and 1.5 mm to 2.
    QTest::newRow("half mm goes to even 0") << TwipsPerMillimetre / 2 << 0;
    QTest::newRow("1.5 mm goes to even 2") << TwipsPerMillimetre * 1.5 << 113;
    QTest::newRow("negative") << -100.0 << -113;
    QTest::newRow("1000") << 1000.0 << 1020;
}

void TestHelpers::snapToMillimetre()
{
    QFETCH(double, twips);
    QFETCH(int, expected);
    QCOMPARE(SnapToMillimetre(twips), expected);
}

void TestHelpers::pointInRect_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("inside");
    // The rectangle runs from 0,0 to 10,10 in every row; points on any of its edges count as
    // outside.
    QTest::newRow("inside") << 5 << 5 << true;
    QTest::newRow("left edge") << 0 << 5 << false;
    QTest::newRow("right edge") << 10 << 5 << false;
    QTest::newRow("top edge") << 5 << 0 << false;
    QTest::newRow("bottom edge") << 5 << 10 << false;
    QTest::newRow("outside") << 11 << 5 << false;
    QTest::newRow("next to corner") << 1 << 9 << true;
}

void TestHelpers::pointInRect()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, inside);
    QCOMPARE(PointInRect(x, y, 0, 0, 10, 10), inside);
}

void TestHelpers::millimetreToTwips()
{
    // 10 mm gives 566.928538993904 twips, about 56.69285 per millimetre, a little below the
    // 56.69291 of 1440 / 25.4; QCOMPARE compares floats fuzzily, so this holds to float precision.
    QCOMPARE(MillimetreToTwips(10.0f), float(566.928538993904));
    QCOMPARE(MillimetreToTwips(0.0f), 0.0f);
    // The factor is not 1440 / 25.4.
    QVERIFY(MillimetreToTwips(1000.0f) != float(1000 * 1440 / 25.4));
}

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
