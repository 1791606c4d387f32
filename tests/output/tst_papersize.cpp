/*
 * Checks GetPaperSize, which writes a paper's width and height in millimetres for a paper code and
 * leaves both untouched for codes it does not know. Code 999 takes the size from a printer
 * instead. That printer comes from a TestPrinters list when one is passed, and otherwise from the
 * default printer, whose paper follows the default locale.
 */
#include "output/PaperSize.h"
#include "platform/gdi/Printers.h"
#include "tests/support/TestPrinters.h"

#include <QLocale>
#include <QTest>

class TestPaperSize : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void table_data();
    void table();
    void unchangedCodes_data();
    void unchangedCodes();
    void printerPaperWithoutPrinter();
    void printerPaperOfDefaultPrinter();
    void brokenPrinterLeavesValues();
};

void TestPaperSize::table_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Each row is code, width, height. Codes 24 to 26 are absent here and listed among the
    // unchanged codes, and some sizes are landscape, such as code 4 at 432 by 279 or code 35 at
    // 176 by 125.
    const int rows[][3] = {
        {1, 216, 279},  {2, 216, 279},  {3, 279, 432},  {4, 432, 279},  {5, 216, 356},
        {6, 140, 216},  {7, 191, 267},  {8, 297, 420},  {9, 210, 297},  {10, 210, 297},
        {11, 148, 210}, {12, 250, 354}, {13, 182, 257}, {14, 216, 330}, {15, 215, 275},
        {16, 254, 356}, {17, 279, 432}, {18, 216, 279}, {19, 98, 225},  {20, 105, 241},
        {21, 114, 264}, {22, 114, 279}, {23, 127, 292}, {27, 110, 220}, {28, 162, 229},
        {29, 324, 458}, {30, 229, 324}, {31, 114, 162}, {32, 114, 229}, {33, 250, 353},
        {34, 176, 250}, {35, 176, 125}, {36, 110, 230}, {37, 98, 191},  {38, 92, 165},
        {39, 378, 279}, {40, 216, 305}, {41, 216, 330},
    };
    for (const auto& r : rows)
        QTest::addRow("code %d", r[0]) << r[0] << r[1] << r[2];
}

void TestPaperSize::table()
{
    QFETCH(int, code);
    QFETCH(int, width);
    QFETCH(int, height);
    // Starting at -1 shows that both values were written.
    qint32 w = -1, h = -1;
    GetPaperSize(code, w, h);
    QCOMPARE(w, width);
    QCOMPARE(h, height);
}

void TestPaperSize::unchangedCodes_data()
{
    QTest::addColumn<int>("code");
    for (int code : {0, -1, 24, 25, 26, 42, 100, 256, 998, 1000})
        QTest::addRow("code %d", code) << code;
}

void TestPaperSize::unchangedCodes()
{
    QFETCH(int, code);
    // Starting values that none of the known codes yields, so any write would show.
    qint32 w = 100, h = 50;
    GetPaperSize(code, w, h);
    QCOMPARE(w, 100);
    QCOMPARE(h, 50);
}

void TestPaperSize::printerPaperWithoutPrinter()
{
    qint32 w = 1, h = 2;
    // An empty TestPrinters list has no printer to ask, yet the result is 216 by 279 rather than
    // the starting 1 and 2.
    GetPaperSize(999, w, h, vortest::TestPrinters());
    QCOMPARE(w, 216);
    QCOMPARE(h, 279);
}

void TestPaperSize::printerPaperOfDefaultPrinter()
{
    // The engine's PDF-file printer takes the locale's paper: A4 here, Letter in the US.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qint32 w = 1, h = 2;
    GetPaperSize(999, w, h);
    QCOMPARE(w, 210);
    QCOMPARE(h, 297);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    GetPaperSize(999, w, h);
    QCOMPARE(w, 216);
    QCOMPARE(h, 279);
    // Sets the C locale back so later tests do not inherit the US one.
    QLocale::setDefault(QLocale::c());
}

void TestPaperSize::brokenPrinterLeavesValues()
{
    vortest::TestPrinters printers;
    // The only printer, also the default, is marked broken: asking it fails and GetPaperSize
    // leaves 7 and 8 as they were.
    printers.list = {{QStringLiteral("Gone"), QStringLiteral("x"), false}};
    printers.defaultName = QStringLiteral("Gone");
    printers.broken = {QStringLiteral("Gone")};
    qint32 w = 7, h = 8;
    GetPaperSize(999, w, h, printers);
    QCOMPARE(w, 7);
    QCOMPARE(h, 8);
}

QTEST_MAIN(TestPaperSize)
#include "tst_papersize.moc"
