/*
 * Checks ComboSelectStored and ComboSelectByItemData. ComboSelectStored must pick only an entry
 * whose text equals the stored name exactly, letter case included, and return whether it found
 * one. Each selectStored row runs on both a drop-down and an editable list, so a miss is checked
 * for both kinds.
 */
#include "widgets/ComboHelpers.h"

#include <QComboBox>
#include <QtTest>

class TestComboHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectStored_data();
    void selectStored();
    void selectStoredEmptyList();
    void selectByItemData();
};

void TestComboHelpers::selectStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("an entry's name") << "banana" << 1;
    // "Band" is entry 5, not "Bandana" at 2, though that comes first and starts with it: only a
    // whole-name match counts.
    QTest::newRow("a name after longer ones") << "Band" << 5;
    // "ban" is entry 6, not "xban" at 3 nor the entries that begin with "ban".
    QTest::newRow("a name other entries hold") << "ban" << 6;
    QTest::newRow("turkish letters") << QString::fromUtf8("Iğdır") << 4;
    // Another name, shown and kept as it is: no entry is taken for it.
    QTest::newRow("another case") << "BANANA" << -1;
    QTest::newRow("the start of names") << "Banda" << -1;
    QTest::newRow("an entry's start in another case") << QString::fromUtf8("ıĞ") << -1;
    QTest::newRow("longer than an entry") << "applesauce" << -1;
    QTest::newRow("inside an entry") << "an" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestComboHelpers::selectStored()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    const QStringList entries = {"Apple", "banana", "Bandana", "xban", QString::fromUtf8("Iğdır"),
                                 "Band",  "ban"};
    // A drop-down list selects the entry or none.
    QComboBox list;
    list.addItems(entries);
    // Starting on entry 3 means a miss that kept the old selection would fail the index check
    // below.
    list.setCurrentIndex(3);
    QCOMPARE(ComboSelectStored(&list, stored), expected >= 0);
    QCOMPARE(list.currentIndex(), expected);
    // A drop-down list that takes no entry shows no text at all.
    QCOMPARE(list.currentText(), expected >= 0 ? stored : QString());
    // An editable list shows the stored name either way.
    QComboBox editable;
    editable.setEditable(true);
    editable.addItems(entries);
    editable.setCurrentIndex(3);
    QCOMPARE(ComboSelectStored(&editable, stored), expected >= 0);
    QCOMPARE(editable.currentIndex(), expected);
    // Even with index -1 the editable list shows the stored name.
    QCOMPARE(editable.currentText(), stored);
}

void TestComboHelpers::selectStoredEmptyList()
{
    QComboBox combo;
    combo.setEditable(true);
    QVERIFY(!ComboSelectStored(&combo, QStringLiteral("a")));
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QStringLiteral("a"));
}

void TestComboHelpers::selectByItemData()
{
    QComboBox combo;
    combo.addItem(QStringLiteral("five"), 5);
    combo.addItem(QStringLiteral("seven"), 7);
    combo.addItem(QStringLiteral("seven again"), 7);
    combo.addItem(QStringLiteral("no data"));
    ComboSelectByItemData(&combo, 7);
    // Two entries hold 7: the first, index 1, is taken.
    QCOMPARE(combo.currentIndex(), 1);
    ComboSelectByItemData(&combo, 9);
    QCOMPARE(combo.currentIndex(), -1);
    // 0 selects "no data" at index 3: the entry added without data matches 0 here.
    ComboSelectByItemData(&combo, 0);
    QCOMPARE(combo.currentIndex(), 3);
}

QTEST_MAIN(TestComboHelpers)
#include "tst_combohelpers.moc"
