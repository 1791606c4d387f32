#include "widgets/ComboHelpers.h"

#include <QComboBox>
#include <QtTest>

class TestComboHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findPrefix_data();
    void findPrefix();
    void findPrefixEmptyList();
    void selectByItemData();
};

void TestComboHelpers::findPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("upper case finds any case") << "BANAN" << 1;
    QTest::newRow("longer prefix") << "BANDA" << 2;
    QTest::newRow("inside only keeps selection") << "an" << 3;
    QTest::newRow("longer than entry") << "applesauce" << 3;
    QTest::newRow("turkish case") << QString::fromUtf8("ıĞ") << 4;
    // A name that is an entry selects that entry, before any that begins with it.
    QTest::newRow("exact name after longer ones") << "Band" << 5;
    QTest::newRow("exact name ignoring case") << "BAN" << 6;
    QTest::newRow("exact name first") << "banana" << 1;
}

void TestComboHelpers::findPrefix()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QComboBox combo;
    combo.addItems(
        {"Apple", "banana", "Bandana", "xban", QString::fromUtf8("Iğdır"), "Band", "ban"});
    combo.setCurrentIndex(3);
    ComboFindPrefix(&combo, text);
    QCOMPARE(combo.currentIndex(), expected);
}

void TestComboHelpers::findPrefixEmptyList()
{
    QComboBox combo;
    ComboFindPrefix(&combo, QStringLiteral("a"));
    QCOMPARE(combo.currentIndex(), -1);
}

void TestComboHelpers::selectByItemData()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("five"), 5);
    combo.addItem(QStringLiteral("seven"), 7);
    combo.addItem(QStringLiteral("seven again"), 7);
    combo.addItem(QStringLiteral("no data"));
    ComboSelectByItemData(&combo, 7);
    QCOMPARE(combo.currentIndex(), 1);
    ComboSelectByItemData(&combo, 9);
    QCOMPARE(combo.currentIndex(), -1);
    ComboSelectByItemData(&combo, 0);
    QCOMPARE(combo.currentIndex(), 3);
}

QTEST_MAIN(TestComboHelpers)
#include "tst_combohelpers.moc"
