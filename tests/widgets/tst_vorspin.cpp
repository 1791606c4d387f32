/*
 * Tests VorSpin's default step and range, its inverted link between scroll bar position and value,
 * the reachable values for two minimums with errors thrown outside them, and that the bar covers
 * the whole widget.
 */
#include "widgets/VorSpin.h"

#include "platform/vb/Error.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

class TestVorSpin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults()
    {
        VorSpin spin;
        QCOMPARE(spin.Increment(), 1);
        QCOMPARE(spin.Min(), 0);
        QCOMPARE(spin.Max(), 32767);
    }

    // The bar is inverted: the up arrow raises the value.
    void invertedValue()
    {
        VorSpin spin;
        spin.setMax(10);
        spin.setValue(3);
        // With Max 10 the bar position is 11 minus the value, so value 3 sits at position 8.
        QCOMPARE(spin.scrollBar()->value(), 8);
        QSignalSpy changes(&spin, &VorSpin::Change);
        // Stepping the bar from 8 down to 7 raises the value to 4 and emits exactly one Change.
        spin.scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); // up arrow
        QCOMPARE(spin.Value(), 4);
        QCOMPARE(changes.count(), 1);
        spin.setValue(4);
        QCOMPARE(changes.count(), 1); // same value: no Change
    }

    void range_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        QTest::newRow("min 1") << 1 << 10 << 1 << 10;
        // With Min 0 the reachable values shift up by one: bar position 10 gives 1 and position 0
        // gives 11.
        QTest::newRow("min 0") << 0 << 10 << 1 << 11;
    }

    void range()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        VorSpin spin;
        spin.setMin(min);
        spin.setMax(max);
        // The bar's top position gives the lowest value.
        spin.scrollBar()->setValue(max);
        QCOMPARE(spin.Value(), lowest);
        spin.scrollBar()->setValue(min);
        QCOMPARE(spin.Value(), highest);
        // Values one past either reachable end throw vb::Error.
        QVERIFY_THROWS_EXCEPTION(vb::Error, spin.setValue(highest + 1));
        QVERIFY_THROWS_EXCEPTION(vb::Error, spin.setValue(lowest - 1));
    }

    void fillsTheControl()
    {
        VorSpin spin;
        spin.resize(17, 40);
        spin.show();
        // The bar's geometry matches the whole 17 by 40 widget.
        QCOMPARE(spin.scrollBar()->geometry(), QRect(0, 0, 17, 40));
    }
};

QTEST_MAIN(TestVorSpin)
#include "tst_vorspin.moc"
