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
    QTest::newRow("lower case finds any case") << "ban" << 1;
    QTest::newRow("longer prefix") << "BAND" << 2;
    QTest::newRow("inside only keeps selection") << "an" << 3;
    QTest::newRow("longer than entry") << "applesauce" << 3;
    QTest::newRow("turkish case") << QString::fromUtf8("ıĞ") << 4;
}

void TestComboHelpers::findPrefix()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QComboBox combo;
    combo.addItems({"Apple", "banana", "Bandana", "xban", QString::fromUtf8("Iğdır")});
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
