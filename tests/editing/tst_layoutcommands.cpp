/*
 * Drives the report editor's align, make-same-size and distribute commands, and the section's
 * drawing-order move, through tables of cases. Each case runs on a fresh EditorFixture whose
 * section holds only the objects made for that case. Each case sets the selection first: state 2
 * marks the primary object and 1 the others, and the commands find the reference and the objects
 * to change from these states. Results are checked against exact millimetre boxes, the undo count
 * and the canvas's full-redraw count. Where something changed, an undo must give back the places
 * and the selection states.
 */
#include "platform/vb/Locale.h"
#include "tests/editing/EditorFixture.h"

#include <QTest>

using namespace vortest;

// Aligning, sizing and spacing the selected objects of a section, and the drawing
// order: exact places (halves go to the even millimetre) and one undo entry for each
// command that changes something.
class TestLayoutCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sets one locale before any case runs, so every case works under the same one.
    void initTestCase() { vb::setLocale(vb::Locale::english()); }

    void align_data()
    {
        QTest::addColumn<QRect>("reference");
        QTest::addColumn<QRect>("other");
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<QRect>("expected");
        const QRect r(QPoint(10, 10), QPoint(30, 20)); // centre 20, middle 15
        const QRect o(QPoint(40, 30), QPoint(45, 41)); // 5 wide, 11 high
        // Left: the other's left takes the reference's 10 and keeps its width 5, so it spans
        // 10-15.
        QTest::newRow("left") << r << o << 1 << QRect(QPoint(10, 30), QPoint(15, 41));
        // The other's new left is the reference's centre 20 less half its width, 2.5.
        QTest::newRow("centre 17.5 goes to 18")
            << r << o << 2 << QRect(QPoint(18, 30), QPoint(23, 41));
        // The centre 15 of 10-20 less 2.5 gives 12.5, and its even neighbour is 12, so this half
        // rounds down.
        QTest::newRow("centre 12.5 goes to 12") << QRect(QPoint(10, 0), QPoint(20, 5)) << o << 2
                                                << QRect(QPoint(12, 30), QPoint(17, 41));
        // Right edges meet: 30 - 5 = 25.
        QTest::newRow("right") << r << o << 3 << QRect(QPoint(25, 30), QPoint(30, 41));
        QTest::newRow("top") << r << o << 4 << QRect(QPoint(40, 10), QPoint(45, 21));
        // The reference's middle 15 less half the height, 5.5, gives 9.5, rounded to the even 10,
        // so the box spans 10-21.
        QTest::newRow("middle 9.5 goes to 10")
            << r << o << 5 << QRect(QPoint(40, 10), QPoint(45, 21));
        // The reference's middle (10+28)/2 = 19, less 5.5, is 13.5, whose even neighbour is 14.
        QTest::newRow("middle 13.5 goes to 14") << QRect(QPoint(10, 10), QPoint(30, 28)) << o << 5
                                                << QRect(QPoint(40, 14), QPoint(45, 25));
        // Bottom edges meet: 20 - 11 = 9.
        QTest::newRow("bottom") << r << o << 6 << QRect(QPoint(40, 9), QPoint(45, 20));
        // Already at the reference's left, so the case expects no undo entry and no redraw.
        QTest::newRow("already aligned") << r << QRect(QPoint(10, 30), QPoint(15, 41)) << 1
                                         << QRect(QPoint(10, 30), QPoint(15, 41));
        // Centre 10.5 against 10: the new left 9.5 rounds back to 10, no change.
        QTest::newRow("rounded back to its place")
            << QRect(QPoint(10, 0), QPoint(10, 5)) << QRect(QPoint(10, 30), QPoint(11, 41)) << 2
            << QRect(QPoint(10, 30), QPoint(11, 41));
        // Mode 7 is outside 1-6, so the other box keeps its place and nothing is recorded.
        QTest::newRow("no such mode") << r << o << 7 << o;
    }
    void align()
    {
        QFETCH(QRect, reference);
        QFETCH(QRect, other);
        QFETCH(qint32, mode);
        QFETCH(QRect, expected);
        EditorFixture f;
        auto r = f.rect(reference.left(), reference.top(), reference.right(), reference.bottom());
        auto o = f.rect(other.left(), other.top(), other.right(), other.bottom());
        // State 2 makes r the primary object the others align to; chosen starts empty.
        o->setSelected(1);
        r->setSelected(2);
        IVorObjectPtr chosen;
        // Align(mode) casts the table's number straight to the editor's enum, mode 7 included.
        f.editor.align(f.objs(), editing::ReportEditor::Align(mode), chosen);
        QCOMPARE(chosen, IVorObjectPtr(r)); // the primary object, written back
        QCOMPARE(box(*o), expected);
        QCOMPARE(box(*r), reference);
        // A change is read from the table: an expected box that differs from the starting one
        // means one undo entry and one full redraw.
        const bool changed = expected != other;
        QCOMPARE(f.undoCount(), changed ? 1 : 0);
        QCOMPARE(f.canvas.drawAllCount, changed ? 1 : 0);
        if (!changed)
            return;
        // The reference is recorded too, without a snapshot; undo puts the other back.
        QCOMPARE(f.report.stackUndo->LastItem()->Values().Count(), 2);
        f.editor.undo();
        QCOMPARE(box(*o), other);
        // After the undo the reference still holds state 2 and the other 1, in the section's list
        // order r, o.
        QCOMPARE(states(f.objs()), (QList<qint32>{2, 1}));
    }

    void sameSize_data()
    {
        QTest::addColumn<bool>("width");
        QTest::addColumn<bool>("height");
        QTest::addColumn<QRect>("other");
        QTest::addColumn<QRect>("expected");
        // The reference at 10-30 by 10-20 is 20 wide and 10 high; this other box is 5 by 11.
        const QRect o(QPoint(40, 30), QPoint(45, 41));
        // Width only: the left edge 40 stays and the right goes to 40 + 20 = 60.
        QTest::newRow("width") << true << false << o << QRect(QPoint(40, 30), QPoint(60, 41));
        QTest::newRow("height") << false << true << o << QRect(QPoint(40, 30), QPoint(45, 40));
        QTest::newRow("both") << true << true << o << QRect(QPoint(40, 30), QPoint(60, 40));
        QTest::newRow("neither") << false << false << o << o;
        // Already 20 wide: no change and no undo entry.
        QTest::newRow("same width already") << true << false << QRect(QPoint(0, 30), QPoint(20, 41))
                                            << QRect(QPoint(0, 30), QPoint(20, 41));
        // A line drawn right to left keeps its direction: its left edge stays.
        QTest::newRow("reversed corners") << true << false << QRect(QPoint(45, 30), QPoint(40, 41))
                                          << QRect(QPoint(40, 30), QPoint(60, 41));
    }
    void sameSize()
    {
        QFETCH(bool, width);
        QFETCH(bool, height);
        QFETCH(QRect, other);
        QFETCH(QRect, expected);
        EditorFixture f;
        auto r = f.rect(10, 10, 30, 20);
        auto o = f.rect(other.left(), other.top(), other.right(), other.bottom());
        r->setSelected(2);
        o->setSelected(1);
        IVorObjectPtr chosen;
        f.editor.makeSameSize(f.objs(), width, height, chosen);
        QCOMPARE(box(*o), expected);
        // The start is compared normalized, so the reversed 45..40 counts as 40-45 and its new
        // 40-60 counts as a change.
        QCOMPARE(f.undoCount(), expected != other.normalized() ? 1 : 0);
    }

    // Every object is a square of the given size; all are selected.
    void distribute_data()
    {
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<QList<qint32>>("lefts");
        QTest::addColumn<QList<qint32>>("tops");
        QTest::addColumn<QList<qint32>>("sizes");
        QTest::addColumn<QList<qint32>>("newLefts");
        QTest::addColumn<QList<qint32>>("newTops");
        using L = QList<qint32>;
        // Sorted by left, the boxes at 10, 20 and 50 span 10-60 and hold 30 mm of boxes, leaving
        // two spaces of 10. The box at 20 goes to 30 and the outer two stay.
        QTest::newRow("equal spaces")
            << 1 << L{10, 50, 20} << L{0, 0, 0} << L{10, 10, 10} << L{10, 50, 30} << L{0, 0, 0};
        // The span 0-35 with 30 mm of boxes leaves 5 mm, two gaps of 2.5; the middle left 0+10+2.5
        // = 12.5 goes to the even 12.
        QTest::newRow("gap 2.5: 12.5 goes to 12")
            << 1 << L{0, 11, 25} << L{0, 0, 0} << L{10, 10, 10} << L{0, 12, 25} << L{0, 0, 0};
        // Span 1-36: the middle left 1+10+2.5 = 13.5 goes to the even 14.
        QTest::newRow("gap 2.5: 13.5 goes to 14")
            << 1 << L{1, 11, 26} << L{0, 0, 0} << L{10, 10, 10} << L{1, 14, 26} << L{0, 0, 0};
        // Sorted, the boxes are 0 (10 wide), 30 (20), 60 (5) and 100 (10); they span 0-110 with 45
        // mm of boxes, leaving three gaps of about 21.67. The boxes at 30 and 60 move to 32 and
        // 74, and the outer two stay.
        QTest::newRow("equal spaces, sizes differ")
            << 1 << L{0, 30, 100, 60} << L{0, 0, 0, 0} << L{10, 20, 10, 5} << L{0, 32, 100, 74}
            << L{0, 0, 0, 0};
        // With two boxes there is no inner one to space, so nothing moves and nothing is recorded.
        QTest::newRow("equal spaces need three")
            << 1 << L{0, 30} << L{0, 0} << L{10, 10} << L{0, 30} << L{0, 0};
        // Mode 2 packs the boxes edge to edge across: the second starts at 10+10 = 20, and tops
        // are left alone.
        QTest::newRow("no spaces") << 2 << L{10, 40} << L{0, 5} << L{10, 5} << L{10, 20} << L{0, 5};
        // Mode 3 widens each space by 1 mm from the first box: gaps of 10 become 11, so the lefts
        // become 21 and 42.
        QTest::newRow("spaces 1 mm wider")
            << 3 << L{0, 20, 40} << L{0, 0, 0} << L{10, 10, 10} << L{0, 21, 42} << L{0, 0, 0};
        QTest::newRow("spaces 1 mm narrower")
            << 4 << L{0, 20, 40} << L{0, 0, 0} << L{10, 10, 10} << L{0, 19, 38} << L{0, 0, 0};
        QTest::newRow("equal spaces down")
            << 5 << L{0, 0, 0} << L{10, 50, 20} << L{10, 10, 10} << L{0, 0, 0} << L{10, 50, 30};
        // Down, sorted by top: the box at 0 is 10 high, so the box at 30 moves up to 10, even
        // though it is the primary one.
        QTest::newRow("no spaces down")
            << 6 << L{0, 0} << L{30, 0} << L{5, 10} << L{0, 0} << L{10, 0};
        QTest::newRow("spaces wider down")
            << 7 << L{0, 0, 0} << L{0, 20, 40} << L{10, 10, 10} << L{0, 0, 0} << L{0, 21, 42};
        QTest::newRow("spaces narrower down")
            << 8 << L{0, 0, 0} << L{0, 20, 40} << L{10, 10, 10} << L{0, 0, 0} << L{0, 19, 38};
        QTest::newRow("evenly spaced already")
            << 1 << L{0, 20, 40} << L{0, 0, 0} << L{10, 10, 10} << L{0, 20, 40} << L{0, 0, 0};
        // Mode 9 is outside 1-8, so the helper calls nothing.
        QTest::newRow("no such mode")
            << 9 << L{0, 25} << L{0, 0} << L{10, 10} << L{0, 25} << L{0, 0};
    }
    void distribute()
    {
        QFETCH(qint32, mode);
        QFETCH(QList<qint32>, lefts);
        QFETCH(QList<qint32>, tops);
        QFETCH(QList<qint32>, sizes);
        QFETCH(QList<qint32>, newLefts);
        QFETCH(QList<qint32>, newTops);
        EditorFixture f;
        // Each object is a square; the first is primary and all the others have state 1.
        for (qsizetype i = 0; i < lefts.size(); ++i)
            f.rect(lefts[i], tops[i], lefts[i] + sizes[i], tops[i] + sizes[i])
                ->setSelected(i == 0 ? 2 : 1);
        // Reads the places in the section's list order, which the table's expected lists follow.
        const auto places = [&f] {
            QList<qint32> lefts, tops;
            for (const auto& o : f.objs().list()) {
                lefts << o->Left();
                tops << o->Top();
            }
            return std::pair{lefts, tops};
        };
        vortest::distribute(f.editor, f.objs(), mode);
        QCOMPARE(places(), std::pair(newLefts, newTops));
        const bool changed = newLefts != lefts || newTops != tops;
        QCOMPARE(f.undoCount(), changed ? 1 : 0);
        if (!changed)
            return;
        f.editor.undo();
        QCOMPARE(places(), std::pair(lefts, tops));
    }

    // A reference from another section aligns even a single selected object; without
    // one, a single object has nothing to align to.
    void referenceFromAnotherSection()
    {
        EditorFixture f;
        // A shape in the header section spanning 5-15 across and 0-5 down; it is not in f.objs().
        auto inHeader = f.header->VorObjs().AddNewShape(1, 5, 0, 15, 5, false);
        auto o = f.rect(40, 30, 45, 41);
        o->setSelected(2);
        // With only the primary object selected and no reference passed, align leaves o at 40 and
        // writes nothing back.
        IVorObjectPtr none;
        f.editor.align(f.objs(), editing::ReportEditor::Align(1), none);
        QVERIFY(!none);
        QCOMPARE(o->Left(), 40);
        IVorObjectPtr reference = inHeader;
        // A reference passed in is aligned to even though it sits in another section.
        f.editor.align(f.objs(), editing::ReportEditor::Align(1), reference);
        QCOMPARE(o->Left(), 5);
        // Same size as the header shape, 10 wide and 5 high, with o's left 5 and top 30 kept.
        f.editor.makeSameSize(f.objs(), true, true, reference);
        QCOMPARE(box(*o), QRect(QPoint(5, 30), QPoint(15, 35)));
        // One entry for the align and one for the sizing.
        QCOMPARE(f.undoCount(), 2);
    }

    void reposition_data()
    {
        QTest::addColumn<bool>("front");
        QTest::addColumn<QList<qint32>>("selection");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("position");
        using L = QList<qint32>;
        // Only the middle object is selected, as primary; to the front it goes to the last place,
        // 3, and to the back to 1.
        QTest::newRow("to the front") << true << L{0, 2, 0} << true << 3;
        QTest::newRow("to the back") << false << L{0, 2, 0} << true << 1;
        // A second selected object stops the move, as does having no primary one.
        QTest::newRow("two selected") << true << L{0, 2, 1} << false << 2;
        QTest::newRow("none primary") << true << L{0, 1, 0} << false << 2;
    }
    void reposition()
    {
        QFETCH(bool, front);
        QFETCH(QList<qint32>, selection);
        QFETCH(bool, moved);
        QFETCH(int, position);
        EditorFixture f;
        for (int i = 0; i < 3; ++i) // overlapping: the last one drawn is the one hit
            f.rect(i * 5, 0, i * 5 + 20, 10)->setSelected(selection[i]);
        // Items count from 1, so Item(2) is the middle of the three.
        const IVorObjectPtr middle = f.objs().Item(2);
        QCOMPARE(f.objs().RepositionObject(front), moved);
        QCOMPARE(f.objs().Item(position), middle);
        QCOMPARE(middle->Index(), position);
        QCOMPARE(middle->Selected(), selection[1]);
        // The move marks the report dirty but leaves no undo entry.
        QCOMPARE(f.report.IsDirty(), moved);
        QCOMPARE(f.undoCount(), 0);
        // The point 12,5 lies inside all three boxes (0-20, 5-25 and 10-30), so the hit goes to
        // middle only when it is drawn last.
        QCOMPARE(f.objs().HitTest(12, 5) == middle, position == 3);
    }
};

QTEST_MAIN(TestLayoutCommands)
#include "tst_layoutcommands.moc"
