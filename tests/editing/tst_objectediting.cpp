/*
 * Drives the report editor's mouse and keyboard entry points against an EditorFixture whose test
 * canvas logs each drawing call, lists the shapes it has drawn inverted and keeps an image of the
 * result. A press sets the report's and the canvas's Status to the gesture it starts: 6 for a
 * resize, 7 for a move and 8 for a rubber band, as the gesture table below pairs them, and 0 when
 * it starts none. Drags then run through resizeByHandle or moveSelection and end with
 * endMoveSelection, which the cases expect to leave one undo entry or none. The drawing cases rely
 * on inversion: drawing the same handle, outline or guide line twice gives back the image as it
 * was.
 */
#include "objects/VorField.h"
#include "platform/vb/Locale.h"
#include "report/ReportServices.h"
#include "tests/editing/EditorFixture.h"

#include <QTest>

using namespace vortest;
using editing::Gesture;

// Mouse and keyboard editing of a section's objects: the selection a press makes, the
// pointer over the handles, moves and resizes with their one undo entry, the arrow
// keys, and the inverted drawing that erases itself.
class TestObjectEditing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sets one locale before any case runs, so every case works under the same one.
    void initTestCase() { vb::setLocale(vb::Locale::english()); }

    // Three boxes side by side at x 0-10, 20-30 and 40-50; x 60 is empty canvas.
    void press_data()
    {
        QTest::addColumn<QList<qint32>>("before");
        // The across place of the press; the press is always at y 5, inside the boxes' 0-10
        // height.
        QTest::addColumn<qint32>("x");
        QTest::addColumn<qint16>("button");
        QTest::addColumn<qint16>("shift");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QList<qint32>>("after");
        // The status the press leaves: 8 rubber band, 7 move, 0 none.
        QTest::addColumn<qint32>("status");
        using L = QList<qint32>;
        // A plain click on empty canvas clears the selection and starts a rubber band.
        QTest::newRow("click on empty space")
            << L{2, 1, 0} << 60 << qint16(1) << qint16(0) << false << L{0, 0, 0} << 8;
        QTest::newRow("shift on empty space keeps the selection")
            << L{2, 1, 0} << 60 << qint16(1) << qint16(1) << false << L{2, 1, 0} << 8;
        // The right button clears the selection too, but starts nothing.
        QTest::newRow("right button on empty space")
            << L{2, 0, 0} << 60 << qint16(2) << qint16(0) << false << L{0, 0, 0} << 0;
        QTest::newRow("click selects alone")
            << L{2, 1, 0} << 45 << qint16(1) << qint16(0) << false << L{0, 0, 2} << 7;
        // The box at 25 was already selected: it becomes primary, the old primary drops to 1, and
        // a move starts.
        QTest::newRow("click on a selected one keeps the selection")
            << L{2, 1, 0} << 25 << qint16(1) << qint16(0) << false << L{1, 2, 0} << 7;
        // Shift, like Ctrl below, adds the hit box as primary and drops the old primary to 1.
        QTest::newRow("shift-click adds as primary")
            << L{2, 0, 0} << 45 << qint16(1) << qint16(1) << false << L{1, 0, 2} << 7;
        QTest::newRow("ctrl-click adds")
            << L{2, 0, 0} << 45 << qint16(1) << qint16(2) << false << L{1, 0, 2} << 7;
        QTest::newRow("ctrl right-click selects alone")
            << L{2, 1, 0} << 45 << qint16(2) << qint16(2) << false << L{0, 0, 2} << 0;
        // Shift-click on the primary deselects it, and the other selected box takes state 2; no
        // gesture starts.
        QTest::newRow("shift-click on the primary removes it")
            << L{1, 2, 0} << 25 << qint16(1) << qint16(1) << false << L{2, 0, 0} << 0;
        QTest::newRow("shift right-click makes primary")
            << L{2, 1, 0} << 25 << qint16(2) << qint16(1) << false << L{1, 2, 0} << 0;
        // Locked objects can still be selected, but the press starts no move.
        QTest::newRow("locked: click selects, no move")
            << L{0, 0, 0} << 5 << qint16(1) << qint16(0) << true << L{2, 0, 0} << 0;
        // Locking stops moves, not the band: a press on empty space still clears the selection and
        // starts one.
        QTest::newRow("locked: rubber band still")
            << L{2, 0, 0} << 60 << qint16(1) << qint16(0) << true << L{0, 0, 0} << 8;
    }
    void press()
    {
        QFETCH(QList<qint32>, before);
        QFETCH(qint32, x);
        QFETCH(qint16, button);
        QFETCH(qint16, shift);
        QFETCH(bool, locked);
        QFETCH(QList<qint32>, after);
        QFETCH(qint32, status);
        EditorFixture f;
        for (int i = 0; i < 3; ++i)
            f.rect(i * 20, 0, i * 20 + 10, 10)->setSelected(before[i]);
        f.report.fObjectsLocked = locked;
        f.editor.beginMouseAction(f.objs(), vortest::button(button), vortest::modifiers(shift),
                                  QPoint(x, 5));
        QCOMPARE(states(f.objs()), after);
        QCOMPARE(f.report.Status, status);
        QCOMPARE(f.canvas.Status(), status);
        // Pointer 15, the one shown over an object, is logged only when a move starts.
        QCOMPARE(f.canvas.log.contains(QStringLiteral("Pointer 15")), status == 7);
        // A press alone records nothing.
        QCOMPARE(f.undoCount(), 0);
    }

    // One box at 10-30 across, 10-20 down, selected alone.
    void pointer_data()
    {
        QTest::addColumn<qint32>("x");
        QTest::addColumn<qint32>("y");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<qint32>("pointer");
        // Handles sit 1 mm outside the box, at y 9 and 21 and at x 9 and 31, each at the middle
        // (20 or 15) of its side.
        QTest::newRow("N") << 20 << 9 << "N" << 7;
        QTest::newRow("S") << 20 << 21 << "S" << 7;
        // Edge handles give pointer 7 for N and S and 9 for W and E; corners give 8 for NW and SE
        // and 6 for NE and SW.
        QTest::newRow("W") << 9 << 15 << "W" << 9;
        QTest::newRow("E") << 31 << 15 << "E" << 9;
        QTest::newRow("NW") << 9 << 9 << "NW" << 8;
        QTest::newRow("SE") << 31 << 21 << "SE" << 8;
        QTest::newRow("NE") << 31 << 9 << "NE" << 6;
        QTest::newRow("SW") << 9 << 21 << "SW" << 6;
        // Inside the box there is no handle and the pointer is 15; off the box it is 1.
        QTest::newRow("over the object") << 15 << 12 << "" << 15;
        QTest::newRow("elsewhere") << 50 << 50 << "" << 1;
    }
    void pointer()
    {
        QFETCH(qint32, x);
        QFETCH(qint32, y);
        QFETCH(QString, handle);
        QFETCH(qint32, pointer);
        EditorFixture f;
        f.rect(10, 10, 30, 20)->setSelected(2);
        f.editor.updateMousePointer(f.objs(), QPoint(x, y));
        QCOMPARE(f.objs().SizeIcon, handle);
        QCOMPARE(f.canvas.MousePointer(), pointer);
        // A press on a handle starts a resize and leaves the selection alone.
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(x, y));
        // Status 6 on a handle, 7 over the object for a move, and 8 elsewhere for a rubber band.
        QCOMPARE(f.report.Status, handle.isEmpty() ? (pointer == 15 ? 7 : 8) : 6);
    }

    void noHandlesWithTwoSelected()
    {
        EditorFixture f;
        f.rect(10, 10, 30, 20)->setSelected(2);
        f.rect(40, 10, 50, 20)->setSelected(1);
        // 9,9 would be the NW handle of the first box if it were selected alone; with two selected
        // there is none.
        f.editor.updateMousePointer(f.objs(), QPoint(9, 9));
        QCOMPARE(f.objs().SizeIcon, QString());
        QCOMPARE(f.canvas.MousePointer(), 1);
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(9, 9));
        // So the press there starts a rubber band.
        QCOMPARE(f.report.Status, 8);
    }

    // Dragging the east handle of the box at 10-30: the right edge follows the pointer
    // up to the left edge, never past it.
    void resizeByHandle_data()
    {
        QTest::addColumn<QList<qint32>>("moves");
        QTest::addColumn<qint32>("right");
        // The right edge follows the pointer's x directly, so the last move, to 22, leaves it at
        // 22.
        QTest::newRow("narrower") << QList<qint32>{25, 22} << 22;
        // 5 is left of the left edge 10, so that move is ignored and 25 stays.
        QTest::newRow("past the left edge keeps the last place") << QList<qint32>{25, 5} << 25;
        // The right edge may land on the left edge at 10.
        QTest::newRow("onto the left edge") << QList<qint32>{20, 10} << 10;
        QTest::newRow("wider") << QList<qint32>{40} << 40;
    }
    void resizeByHandle()
    {
        QFETCH(QList<qint32>, moves);
        QFETCH(qint32, right);
        EditorFixture f;
        auto a = f.rect(10, 10, 30, 20);
        a->setSelected(2);
        f.editor.updateMousePointer(f.objs(), QPoint(31, 15));
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(31, 15));
        for (qint32 x : moves)
            f.editor.resizeByHandle(f.objs(), QPoint(x, 15));
        // Ending the drag records the whole resize as one undo entry.
        f.editor.endMoveSelection(f.objs());
        QCOMPARE(box(*a), QRect(QPoint(10, 10), QPoint(right, 20)));
        QVERIFY(f.report.IsDirty());
        QCOMPARE(f.undoCount(), 1);
        f.editor.undo();
        QCOMPARE(box(*a), QRect(QPoint(10, 10), QPoint(30, 20)));
    }

    // An object leaves the section (Delete, Cut, the undo of its "ADD") while the
    // pointer rests on its "E" handle: the next press there finds no handle and starts
    // a rubber band, and the object comes back as it was, drawn whole.
    void removedObjectLeavesTheGesture_data()
    {
        QTest::addColumn<int>("removal");
        QTest::newRow("delete") << 0;
        QTest::newRow("cut") << 1;
        QTest::newRow("undo of its add") << 2;
    }
    void removedObjectLeavesTheGesture()
    {
        QFETCH(int, removal);
        EditorFixture f;
        IVorObjectPtr a;
        if (removal == 2) {
            a = f.objs().AddNewShape(1, 10, 10, 30, 20, true); // selected alone
        } else {
            a = f.rect(10, 10, 30, 20);
            a->setSelected(2);
        }
        f.editor.updateMousePointer(f.objs(), QPoint(31, 15));
        // Before the removal the pointer is on the E handle at 31.
        QCOMPARE(f.objs().SizeIcon, QStringLiteral("E"));
        switch (removal) {
        case 0:
            QVERIFY(f.editor.deleteSelected(f.objs()));
            break;
        case 1:
            QVERIFY(f.editor.cut(f.objs()));
            break;
        case 2:
            f.editor.undo();
            break;
        }
        // Each removal empties the section.
        QCOMPARE(f.objs().Count(), 0);
        // A drag from where the handle was, as the canvas drives it.
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(31, 15));
        // The handle went with the object: the press at 31,15 starts a rubber band (status 8), not
        // a resize.
        QCOMPARE(f.report.Status, 8);
        // This drag goes through resizeByHandle as the canvas would send it; the restored box
        // below shows it reached no removed object.
        f.editor.resizeByHandle(f.objs(), QPoint(40, 15));
        f.editor.endMoveSelection(f.objs());
        f.report.Status = 0;
        // Delete and cut are brought back by undo, the undone add by redo.
        if (removal == 2)
            f.editor.redo();
        else
            f.editor.undo();
        QCOMPARE(f.objs().Count(), 1);
        // The object is back at 10-30 by 10-20, not moving, and no handle is remembered.
        QCOMPARE(box(*a), QRect(QPoint(10, 10), QPoint(30, 20)));
        QVERIFY(!a->VorObj().fMoving);
        QCOMPARE(f.objs().SizeIcon, QString());
    }

    // The pointer rests on the "E" handle of field A (10-35 across, selected alone) and
    // the selection or A's place changes without the pointer moving; then a drag from
    // there to 49. The press works out the handle from the selection as it is then:
    // only with the selection unchanged is A resized (25 -> 39 mm).
    void pressFindsTheHandleAnew_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("gesture");
        QTest::addColumn<qint32>("status");
        QTest::addColumn<qint32>("width");
        const int resize = int(Gesture::Resize), band = int(Gesture::RubberBand),
                  move = int(Gesture::Move);
        // From the E handle at 36 the right edge follows the pointer to 49, so the width becomes
        // 49 - 10 = 39.
        QTest::newRow("selection unchanged") << 0 << resize << 6 << 39;
        // Select all leaves several objects selected, and with more than one selected there are no
        // handles.
        QTest::newRow("ctrl+a") << 1 << band << 8 << 25;
        // A plain right arrow passes the selection to the field at 50-75, whose handles are
        // nowhere near 36.
        QTest::newRow("an arrow key selects another") << 2 << band << 8 << 25;
        QTest::newRow("select all fields") << 3 << band << 8 << 25;
        // Ctrl+right moves A 1 mm to 11-36, so 36 lies on A itself and the press starts a move.
        QTest::newRow("ctrl+right") << 4 << move << 7 << 25; // the press is on A's edge now
        // A was at 11-36 when the pointer was placed at 37; the undo puts it back at 10-35,
        // leaving 37 off it.
        QTest::newRow("an undo moves it away") << 5 << band << 8 << 25;
    }
    void pressFindsTheHandleAnew()
    {
        QFETCH(int, change);
        QFETCH(int, gesture);
        QFETCH(qint32, status);
        QFETCH(qint32, width);
        EditorFixture f;
        // Field A is 25 wide and 5 high; the false leaves it unselected.
        auto a = f.objs().AddNewField(10, 10, 35, 15, false);
        f.objs().AddNewField(50, 10, 75, 15, false);
        f.rect(10, 30, 30, 40);
        a->setSelected(2);
        if (change == 5) // an edit to undo: A 1 mm to the right
            QVERIFY(f.editor.keyCommand(f.objs(), Qt::Key_Right, Qt::ControlModifier));
        // One past A's right edge, on its E handle.
        const QPoint at(a->Right() + 1, 12);
        // A move with no button only places the pointer, which the next line shows sets the
        // handle.
        f.editor.mouseMove(f.objs(), Qt::NoButton, {}, at);
        QCOMPARE(f.editor.handle(), editing::Handle::E);
        switch (change) {
        case 1:
            f.objs().SelectAll(true, true, true, true, true, true);
            break;
        case 2:
            QVERIFY(f.editor.keyCommand(f.objs(), Qt::Key_Right, {}));
            break;
        case 3:
            f.objs().SelectAll(true, true, false, false, false, false);
            break;
        case 4:
            QVERIFY(f.editor.keyCommand(f.objs(), Qt::Key_Right, Qt::ControlModifier));
            break;
        case 5:
            f.editor.undo();
            break;
        }
        // The press decides the gesture from the selection and A's place as they are now, not from
        // the handle the last move found.
        f.editor.press(f.objs(), Qt::LeftButton, {}, at, QSize(25, 5));
        QCOMPARE(int(f.editor.gesture()), gesture);
        QCOMPARE(f.report.Status, status);
        f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, QPoint(49, 12));
        f.editor.release(f.objs(), {}, QPoint(49, 12));
        // Only the resize changes the width; the move shifts A but keeps it 25 wide.
        QCOMPARE(a->Width(), width);
        QCOMPARE(a->Height(), 5);
    }

    void dragLeavesOneEntry()
    {
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        auto b = f.rect(30, 10, 40, 25);
        auto c = f.rect(60, 10, 70, 20);
        // A click on a selects it alone; the shift-click on b then adds b as primary.
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(15, 15));
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(1),
                                  QPoint(35, 15));
        // The shift-click lands on b, so a move starts with both selected.
        QCOMPARE(f.report.Status, 7);
        // The steps add up to 5 across and 3 down; the 0,0 step changes nothing.
        for (auto [dx, dy] : {std::pair{2, 1}, {2, 1}, {1, 1}, {0, 0}})
            f.editor.moveSelection(f.objs(), dx, dy, 0, 0);
        f.editor.endMoveSelection(f.objs());
        QCOMPARE(box(*a), QRect(QPoint(15, 13), QPoint(25, 23)));
        QCOMPARE(box(*b), QRect(QPoint(35, 13), QPoint(45, 28)));
        // c is not selected, so it stays.
        QCOMPARE(box(*c), QRect(QPoint(60, 10), QPoint(70, 20)));
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.topUndo(), QStringLiteral("MODIFY"));
        // One MODIFY entry holding a value for each of the two moved boxes.
        QCOMPARE(f.report.stackUndo->LastItem()->Values().Count(), 2);
        // One full redraw when the drag ends.
        QCOMPARE(f.canvas.drawAllCount, 1);

        f.editor.undo();
        QCOMPARE(box(*a), QRect(QPoint(10, 10), QPoint(20, 20)));
        QCOMPARE(box(*b), QRect(QPoint(30, 10), QPoint(40, 25)));
        QCOMPARE(f.objs().Item(1), IVorObjectPtr(a)); // places in the drawing order kept
        QCOMPARE(states(f.objs()), (QList<qint32>{2, 1, 0}));
        // Redo applies the whole drag again in one step.
        f.editor.redo();
        QCOMPARE(box(*a), QRect(QPoint(15, 13), QPoint(25, 23)));
        QCOMPARE(box(*b), QRect(QPoint(35, 13), QPoint(45, 28)));
    }

    void dragBackToTheStartLeavesNoEntry()
    {
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(15, 15));
        f.editor.moveSelection(f.objs(), 3, 0, 0, 0);
        // The net displacement is 0.
        f.editor.moveSelection(f.objs(), -3, 0, 0, 0);
        f.editor.endMoveSelection(f.objs());
        // The box ends where it started, so nothing is recorded.
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.canvas.drawAllCount, 1); // the outlines still go
        // The moving flag is cleared even without a change.
        QVERIFY(!a->VorObj().fMoving);
        f.editor.endMoveSelection(f.objs()); // no gesture: nothing, not even a redraw
        QCOMPARE(f.canvas.drawAllCount, 1);
    }

    // A width or height that would reach 0 is refused: that object records nothing and
    // an undo leaves it as it is, while the others of the same key press change.
    void refusedSizeIsNotRecorded()
    {
        EditorFixture f;
        // narrow is 1 wide, so shift+left's 1 mm shrink would make it 0.
        auto narrow = f.rect(10, 10, 11, 20);
        auto wide = f.rect(20, 10, 40, 20);
        narrow->setSelected(2);
        wide->setSelected(1);
        // Left with Shift shrinks every selected object's width by 1 mm.
        QVERIFY(f.editor.keyCommand(f.objs(), vortest::key(37), vortest::modifiers(1)));
        QCOMPARE(narrow->Width(), 1);
        QCOMPARE(wide->Width(), 19);
        // Only wide's change is in the entry.
        QCOMPARE(f.report.stackUndo->LastItem()->Values().Count(), 1);
        f.editor.undo();
        // The undo touches only wide; narrow had no value recorded.
        QCOMPARE(narrow->Width(), 1);
        QCOMPARE(wide->Width(), 20);
        f.editor.redo();
        QCOMPARE(narrow->Width(), 1);
        QCOMPARE(wide->Width(), 19);
    }

    void refusedSizeAloneChangesNothing()
    {
        EditorFixture f;
        auto narrow = f.rect(10, 10, 11, 20);
        narrow->setSelected(2);
        // The key is still handled, though its only effect is refused.
        QVERIFY(f.editor.keyCommand(f.objs(), vortest::key(37), vortest::modifiers(1)));
        // There is no entry, and the next line checks the report is not dirty.
        QCOMPARE(f.undoCount(), 0);
        QVERIFY(!f.report.IsDirty());
        QCOMPARE(box(*narrow), QRect(QPoint(10, 10), QPoint(11, 20)));
    }

    // Two boxes, the left one primary: what an arrow key does to them.
    void arrowKeys_data()
    {
        QTest::addColumn<qint16>("key");
        QTest::addColumn<qint16>("shift");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QRect>("first");
        QTest::addColumn<QRect>("second");
        QTest::addColumn<QList<qint32>>("selection");
        QTest::addColumn<int>("entries");
        const QRect a(QPoint(10, 10), QPoint(20, 20)), b(QPoint(30, 10), QPoint(40, 20));
        using L = QList<qint32>;
        // Ctrl moves every selected box 1 mm; Shift moves the right or bottom edge 1 mm.
        QTest::newRow("ctrl+right") << qint16(39) << qint16(2) << true << a.translated(1, 0)
                                    << b.translated(1, 0) << L{2, 1} << 1;
        QTest::newRow("ctrl+up") << qint16(38) << qint16(2) << true << a.translated(0, -1)
                                 << b.translated(0, -1) << L{2, 1} << 1;
        QTest::newRow("shift+down") << qint16(40) << qint16(1) << true << a.adjusted(0, 0, 0, 1)
                                    << b.adjusted(0, 0, 0, 1) << L{2, 1} << 1;
        QTest::newRow("shift+left") << qint16(37) << qint16(1) << true << a.adjusted(0, 0, -1, 0)
                                    << b.adjusted(0, 0, -1, 0) << L{2, 1} << 1;
        // A plain arrow passes the selection to the next box that way: b becomes primary and
        // alone, and nothing moves.
        QTest::newRow("right goes to the neighbour")
            << qint16(39) << qint16(0) << true << a << b << L{0, 2} << 0;
        // There is nothing left of a: the key is handled and the selection stays.
        QTest::newRow("left with nothing there")
            << qint16(37) << qint16(0) << true << a << b << L{2, 1} << 0;
        // Shift and Ctrl together are taken but do nothing.
        QTest::newRow("shift+ctrl does nothing")
            << qint16(40) << qint16(3) << true << a << b << L{2, 1} << 0;
        // 65 is not an arrow, so key() gives Key_unknown and the editor declines it.
        QTest::newRow("not an arrow") << qint16(65) << qint16(2) << false << a << b << L{2, 1} << 0;
    }
    void arrowKeys()
    {
        QFETCH(qint16, key);
        QFETCH(qint16, shift);
        QFETCH(bool, handled);
        QFETCH(QRect, first);
        QFETCH(QRect, second);
        QFETCH(QList<qint32>, selection);
        QFETCH(int, entries);
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        auto b = f.rect(30, 10, 40, 20);
        a->setSelected(2);
        b->setSelected(1);
        QCOMPARE(f.editor.keyCommand(f.objs(), vortest::key(key), vortest::modifiers(shift)),
                 handled);
        QCOMPARE(box(*a), first);
        QCOMPARE(box(*b), second);
        QCOMPARE(states(f.objs()), selection);
        QCOMPARE(f.undoCount(), entries);
    }

    void everyKeyPressIsOneEntry()
    {
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        a->setSelected(2);
        // Three ctrl+right presses move a to 13.
        for (int i = 0; i < 3; ++i)
            f.editor.keyCommand(f.objs(), vortest::key(39), vortest::modifiers(2));
        // Each press is its own entry; none are merged.
        QCOMPARE(f.undoCount(), 3);
        f.editor.undo();
        f.editor.undo();
        // Two undos take back two of the three moves: 13 back to 11.
        QCOMPARE(a->Left(), 11);
        // The keys work on locked objects too; with nothing selected they do nothing.
        f.report.fObjectsLocked = true;
        // Locked objects still move by keys: the top goes from 10 to 11.
        QVERIFY(f.editor.keyCommand(f.objs(), vortest::key(40), vortest::modifiers(2)));
        QCOMPARE(a->Top(), 11);
        a->setSelected(0);
        // With nothing selected the key is not handled.
        QVERIFY(!f.editor.keyCommand(f.objs(), vortest::key(40), vortest::modifiers(2)));
    }

    // The handles are drawn inverted: drawing them again gives back every pixel.
    void handlesEraseThemselves()
    {
        EditorFixture f;
        auto a = f.rect(10, 10, 30, 20);
        // The image with a unselected is the baseline.
        f.canvas.DrawAll();
        const QImage plain = f.canvas.image();
        a->setSelected(1);
        // Selecting shows eight inverted handles.
        QCOMPARE(f.canvas.inverted.size(), 8);
        QVERIFY(f.canvas.image() != plain);
        a->setSelected(2); // bolder handles for the primary object
        // Going from state 1 to 2 still leaves eight shown, not sixteen.
        QCOMPARE(f.canvas.inverted.size(), 8);
        a->setSelected(0);
        QVERIFY(f.canvas.inverted.isEmpty());
        // Deselecting inverts the handles once more, giving back the plain image exactly.
        QCOMPARE(f.canvas.image(), plain);
    }

    // While a drag goes on, each moving object shows one dotted outline at its latest
    // place over the unchanged picture; drawn once more, the outline is gone.
    void dragOutlinesEraseThemselves()
    {
        EditorFixture f;
        auto a = f.rect(10, 10, 30, 20);
        auto b = f.rect(40, 10, 50, 30);
        auto c = f.rect(10, 40, 20, 50);
        a->setSelected(2);
        b->setSelected(1);
        f.canvas.DrawAll();
        const QImage before = f.canvas.image();
        const QStringList handles = f.canvas.inverted;
        // Two selected boxes, eight handles each.
        QCOMPARE(handles.size(), 16);
        f.editor.beginMouseAction(f.objs(), vortest::button(1), vortest::modifiers(0),
                                  QPoint(15, 15));
        // Two steps, 5 then 3 across and 2 down, make 8 and 2 in all.
        f.editor.moveSelection(f.objs(), 5, 0, 0, 0);
        f.editor.moveSelection(f.objs(), 3, 2, 0, 0);
        QStringList outlines = f.canvas.inverted;
        // The handles stay, and only the latest outline of each box is left; the second step
        // erased the first step's outlines.
        for (const QString& h : handles)
            QVERIFY(outlines.removeOne(h));
        // a's 10-30 by 10-20 shifted by 8,2 is 18-38 by 12-22; b's 40-50 by 10-30 becomes 48-58 by
        // 12-32.
        QCOMPARE(outlines, (QStringList{"Rect 18,12,38,22 invert style 4 width 1 scale 6",
                                        "Rect 48,12,58,32 invert style 4 width 1 scale 6"}));
        QVERIFY(f.canvas.image() != before);
        // Drawing a and b again erases their outlines, so the picture matches the one from before
        // the drag.
        a->Draw(true, true);
        b->Draw(true, true);
        QCOMPARE(f.canvas.image(), before);
        QStringList left = f.canvas.inverted, drawn = handles;
        left.sort();
        drawn.sort();
        // Both lists are sorted, since only which handles are left matters, not their order.
        QCOMPARE(left, drawn);
        f.editor.endMoveSelection(f.objs());
        // One full redraw from before the drag and one from its end.
        QCOMPARE(f.canvas.drawAllCount, 2);
        // a sits where its outline showed it.
        QCOMPARE(box(*a), QRect(QPoint(18, 12), QPoint(38, 22)));
        Q_UNUSED(c);
    }

    // An object the user draws shows at once, alone selected, without a redraw of the
    // section.
    void newObjectDrawsItself()
    {
        EditorFixture f;
        f.rect(0, 0, 5, 5)->setSelected(2);
        f.canvas.DrawAll();
        // The last argument selects the new shape alone.
        auto drawn = f.objs().AddNewShape(1, 10, 10, 30, 20, true);
        QVERIFY(f.canvas.log.contains(QStringLiteral("Rect 10,10,30,20")));
        QCOMPARE(f.canvas.inverted.size(), 8); // the old handles gone, the new ones shown
        // The old box loses its selection and the new one is primary.
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 2}));
        // The only full redraw is the explicit one at the start.
        QCOMPARE(f.canvas.drawAllCount, 1);
        // Adding leaves an ADD entry.
        QCOMPARE(f.topUndo(), QStringLiteral("ADD"));
    }

    // The section redraws every object first and the handles over all of them.
    void drawAllPutsHandlesOnTop()
    {
        EditorFixture f;
        f.rect(10, 10, 30, 20)->setSelected(2);
        f.rect(15, 15, 40, 25);
        f.canvas.log.clear();
        f.canvas.DrawAll();
        const QStringList log = f.canvas.log.mid(1); // after "DrawAll"
        // Two boxes, then the eight handles of the selected one.
        QCOMPARE(log.size(), 10);
        QCOMPARE(log[0], QStringLiteral("Rect 10,10,30,20"));
        QCOMPARE(log[1], QStringLiteral("Rect 15,15,40,25"));
        // The handles come after both rects, so the second box, which overlaps the first, is not
        // drawn over them.
        for (int i = 2; i < 10; ++i)
            QVERIFY2(log[i].endsWith(QStringLiteral(" invert")), qPrintable(log[i]));
    }

    void guideLine()
    {
        EditorFixture f;
        f.canvas.DrawAll();
        const QImage empty = f.canvas.image();
        // DrawRuler(x, 0) shows a guide at x and inverts the earlier guide away, so only the line
        // at 20 is listed.
        f.canvas.DrawRuler(10, 0);
        f.canvas.DrawRuler(20, 0);
        QCOMPARE(f.canvas.inverted.size(), 1);
        QVERIFY(f.canvas.inverted[0].startsWith(QStringLiteral("Line 20,0,")));
        const QImage shown = f.canvas.image();
        // Mode 1 inverts the remembered line: the first call hides it, the second shows it again.
        f.canvas.DrawRuler(0, 1);
        QCOMPARE(f.canvas.image(), empty);
        f.canvas.DrawRuler(0, 1);
        QCOMPARE(f.canvas.image(), shown);
        // Mode 2 hides the shown line.
        f.canvas.DrawRuler(0, 2);
        QCOMPARE(f.canvas.image(), empty);
        f.canvas.DrawRuler(0, 2); // nothing remembered: nothing drawn
        QCOMPARE(f.canvas.image(), empty);
    }

    // A field made in the designer takes the designer's default format; the report's
    // field defaults give theirs only when the designer has none.
    void newFieldTakesTheDesignersFormat_data()
    {
        QTest::addColumn<QString>("designer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("designer's format") << "#,##0.00"
                                           << "#,##0.00";
        QTest::newRow("none: the field defaults'") << ""
                                                   << "dd/mm/yyyy";
    }
    void newFieldTakesTheDesignersFormat()
    {
        QFETCH(QString, designer);
        QFETCH(QString, expected);
        vortest::EditorFixture fx;
        auto services = std::make_shared<ReportServices>();
        // The services' callback gives the designer's format for the new field.
        services->newFieldTextFormat = [designer] { return designer; };
        fx.report.setServices(services);
        // The fallback that the report's field defaults give.
        fx.report.fieldDefaults().TextFormat = QStringLiteral("dd/mm/yyyy");
        auto f = fx.objs().AddNewField(1, 1, 20, 5, true);
        // An empty designer format gives way to the field defaults.
        QCOMPARE(f->TextFormat, expected);
    }
};

QTEST_MAIN(TestObjectEditing)
#include "tst_objectediting.moc"
