#include "editing/ReportEditor.h"
#include "objects/ObjectClipboard.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "tests/editing/EditorFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace vortest;
using editing::Gesture;
using editing::ReportEditor;
using editing::Tool;

namespace {

QList<QRect> boxes(const VorObjects& objs)
{
    QList<QRect> out;
    for (const auto& o : objs.list())
        out << box(*o);
    return out;
}

} // namespace

// The editor of a report: a drag is one journal entry that undo takes back exactly,
// entries find their section by identity, and the object model's view of the journal
// and the mode (stackUndo, stackRedo, Status) shows what it showed before.
class TestReportEditor : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vb::setLocale(vb::Locale::english()); }

    // A drag of many steps, of two selected objects or of a handle, is one entry;
    // undo puts every box back and the saved report is the same to the byte, redo
    // makes the drag again.
    void dragIsOneEntry_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::newRow("move") << false;
        QTest::newRow("resize by a handle") << true;
    }
    void dragIsOneEntry()
    {
        QFETCH(bool, resize);
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        auto b = f.rect(30, 10, 40, 25);
        f.rect(60, 60, 70, 70);
        a->setSelected(2);
        if (!resize)
            b->setSelected(1);
        const QString before = f.report.SaveNew();
        const QList<QRect> boxesBefore = boxes(f.objs());
        QPoint at = resize ? QPoint(21, 21) : QPoint(15, 15); // the SE handle, or inside a
        f.editor.mouseMove(f.objs(), Qt::NoButton, {}, at);
        QCOMPARE(f.editor.handle(), resize ? editing::Handle::SE : editing::Handle::None);
        f.editor.press(f.objs(), Qt::LeftButton, {}, at, QSize(25, 5));
        QCOMPARE(f.editor.gesture(), resize ? Gesture::Resize : Gesture::Move);
        QCOMPARE(f.report.Status, resize ? 6 : 7);
        for (int step = 0; step < 6; ++step) {
            at += QPoint(3, 2);
            f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, at);
        }
        f.editor.release(f.objs(), {}, at);
        QCOMPARE(f.report.Status, 0);
        QCOMPARE(f.editor.journal().count(), 1);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.topUndo(), QStringLiteral("MODIFY"));
        QCOMPARE(vb::toLong(f.report.stackUndo->LastItem()->Value), 1);
        const QList<QRect> boxesAfter = boxes(f.objs());
        QVERIFY(boxesAfter != boxesBefore);
        const QString after = f.report.SaveNew();

        f.editor.undo();
        QCOMPARE(boxes(f.objs()), boxesBefore);
        QCOMPARE(f.report.SaveNew(), before);
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 1);
        f.editor.redo();
        QCOMPARE(boxes(f.objs()), boxesAfter);
        QCOMPARE(f.report.SaveNew(), after);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.redoCount(), 0);
    }

    // A drag that ends where it started leaves nothing to undo.
    void dragBackLeavesNoEntry()
    {
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        a->setSelected(2);
        f.editor.press(f.objs(), Qt::LeftButton, {}, QPoint(15, 15), QSize(25, 5));
        f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, QPoint(30, 30));
        f.editor.release(f.objs(), {}, QPoint(15, 15));
        QCOMPARE(box(*a), QRect(QPoint(10, 10), QPoint(20, 20)));
        QCOMPARE(f.editor.journal().count(), 0);
        QCOMPARE(f.undoCount(), 0);
    }

    // A move with no button held comes after a release that went elsewhere: the
    // gesture ends there as that release would have (one entry for a move or resize, the
    // rubber band's selection, the shape drawn out), and the move moves nothing.
    void moveWithoutAButtonEndsTheGesture_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QRect>("ended"); // the box of the object the gesture made or moved
        QTest::newRow("move") << "move" << QRect(QPoint(16, 13), QPoint(26, 23));
        QTest::newRow("resize") << "resize" << QRect(QPoint(10, 10), QPoint(27, 24));
        QTest::newRow("rubber band") << "rubber" << QRect(QPoint(10, 10), QPoint(20, 20));
        QTest::newRow("rectangle tool") << "rectangle" << QRect(QPoint(40, 5), QPoint(46, 8));
    }
    void moveWithoutAButtonEndsTheGesture()
    {
        QFETCH(QString, gesture);
        QFETCH(QRect, ended);
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        QPoint at(15, 15);
        if (gesture == u"resize") {
            a->setSelected(2);
            at = QPoint(21, 21);
            f.editor.mouseMove(f.objs(), Qt::NoButton, {}, at);
        } else if (gesture == u"move") {
            a->setSelected(2);
        } else if (gesture == u"rubber") {
            at = QPoint(5, 8); // to (11, 11), over the corner of the rectangle
        } else {
            QVERIFY(f.editor.armTool(Tool::Rectangle));
            at = QPoint(40, 5);
        }
        f.editor.press(f.objs(), Qt::LeftButton, {}, at, QSize(25, 5));
        QVERIFY(f.editor.gesture() != Gesture::None);
        f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, at + QPoint(3, 1));
        f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, at + QPoint(6, 3));
        f.editor.mouseMove(f.objs(), Qt::NoButton, {}, at + QPoint(30, 20));
        QCOMPARE(f.editor.gesture(), Gesture::None);
        QCOMPARE(f.report.Status, 0);
        QCOMPARE(f.canvas.Status(), 0);
        f.editor.mouseMove(f.objs(), Qt::NoButton, {}, at + QPoint(40, 25));
        const IVorObjectPtr made = f.objs().Item(f.objs().Count());
        QCOMPARE(box(*made), ended);
        QCOMPARE(f.undoCount(), gesture == u"rubber" ? 0 : 1);
        if (gesture == u"rubber")
            QCOMPARE(a->Selected(), 2);
        // A release that comes after all does nothing more.
        f.editor.release(f.objs(), {}, at + QPoint(40, 25));
        QCOMPARE(box(*made), ended);
        QCOMPARE(f.undoCount(), gesture == u"rubber" ? 0 : 1);
    }

    // Delete or Cut while a move or resize holds the button takes the objects from
    // where the press found them: one entry, whose undo leaves the saved report as it
    // was before the press.
    void deleteDuringADragTakesThePlaceOfThePress_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<bool>("resize");
        QTest::newRow("Delete, move") << false << false;
        QTest::newRow("Delete, resize") << false << true;
        QTest::newRow("Cut, move") << true << false;
        QTest::newRow("Cut, resize") << true << true;
    }
    void deleteDuringADragTakesThePlaceOfThePress()
    {
        QFETCH(bool, cut);
        QFETCH(bool, resize);
        EditorFixture f;
        auto a = f.rect(10, 10, 20, 20);
        f.rect(30, 10, 40, 25);
        a->setSelected(2);
        const QString before = f.report.SaveNew();
        QPoint at = resize ? QPoint(21, 21) : QPoint(15, 15);
        f.editor.mouseMove(f.objs(), Qt::NoButton, {}, at);
        f.editor.press(f.objs(), Qt::LeftButton, {}, at, QSize(25, 5));
        at += QPoint(11, 2);
        f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, at);
        QVERIFY(cut ? f.editor.cut(f.objs()) : f.editor.deleteSelected(f.objs()));
        QCOMPARE(f.editor.gesture(), Gesture::None);
        QCOMPARE(f.report.Status, 0);
        f.editor.release(f.objs(), {}, at);
        QCOMPARE(f.objs().Count(), 1);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.topUndo(), QStringLiteral("DELETE"));
        if (cut)
            QCOMPARE(box(*f.report.objectClipboard().copies().front()).size(), QSize(11, 11));

        f.editor.undo();
        QCOMPARE(box(*a), QRect(QPoint(10, 10), QPoint(20, 20)));
        QCOMPARE(f.report.SaveNew(), before);
        f.editor.redo();
        QCOMPARE(f.objs().Count(), 1);
        f.editor.undo();
        QCOMPARE(f.report.SaveNew(), before);
    }

    // An entry names its section, not its band: sections added before it or removed
    // around it (which renumber the bands) do not send its undo elsewhere. An entry
    // whose own section has gone is dropped, and the next undo reaches the one below.
    void entryFindsItsSectionByIdentity()
    {
        EditorFixture f;
        VorObjects& header = f.header->VorObjs();
        auto h = header.AddNewShape(1, 0, 0, 5, 5, false);
        auto b = f.rect(10, 10, 20, 20);
        // An edit in the body, then one in the header.
        b->setSelected(2);
        QVERIFY(f.editor.keyCommand(f.objs(), Qt::Key_Right, Qt::ControlModifier));
        h->setSelected(2);
        QVERIFY(f.editor.deleteSelected(header));
        QCOMPARE(f.undoCount(), 2);

        // A new outer group with a header above, the bands renumbered as the designer
        // does; then the fixture's group with its header and body goes, and a group of
        // its own takes the body's former band index.
        VorGroup* outer = f.report.InsertNewGroup(QStringLiteral("OUTER"), nullptr);
        outer->setHeader(std::make_unique<VorSection>());
        outer->Header()->InterfaceID = 0;
        f.header->InterfaceID = 1;
        f.body->InterfaceID = 2;
        VorObjects& outerObjs = outer->Header()->VorObjs();
        auto o = outerObjs.AddNewShape(1, 0, 0, 5, 5, false);
        o->setSelected(2);
        // The undo of the header's delete reaches the header.
        f.editor.undo();
        QCOMPARE(header.Count(), 1);
        QCOMPARE(h->ParentSection(), f.header);
        QCOMPARE(outerObjs.Count(), 1);
        QCOMPARE(o->Selected(), 2); // nothing of the outer header was touched
        // The body's move as well, with the bands numbered differently now.
        f.editor.undo();
        QCOMPARE(box(*b), QRect(QPoint(10, 10), QPoint(20, 20)));
        f.editor.redo();
        QCOMPARE(box(*b), QRect(QPoint(11, 10), QPoint(21, 20)));
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.redoCount(), 1);

        // The fixture's group goes: the body's entry has nothing left to change.
        std::weak_ptr<IVorObject> gone = b;
        b.reset();
        h.reset();
        // Taken out of the chain by hand: the fixture's group holds a header beside its
        // body, which Delete Group would not take from below another group.
        outer->TakeSubGroup().reset();
        f.header = f.body = nullptr;
        f.report.setIsDirty(false);
        f.editor.undo();
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 1);
        QCOMPARE(f.editor.journal().count(), 1);
        QCOMPARE(outerObjs.Count(), 1);
        QVERIFY(gone.expired()); // the dropped entry let go of its objects
        QVERIFY(!f.report.IsDirty());
        // The header's delete, still redoable, is dropped the same way.
        f.editor.redo();
        QCOMPARE(f.editor.journal().count(), 0);
        QCOMPARE(f.redoCount(), 0);
    }

    // The report is marked changed by every edit, and by its undo and its redo, as
    // before; the journal says so when its state changes.
    void changedFlagFollowsUndoAndRedo()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 10, 10);
        a->setSelected(2);
        QSignalSpy changed(&f.editor.journal(), &editing::EditJournal::changed);
        f.report.setIsDirty(false);
        QVERIFY(f.editor.keyCommand(f.objs(), Qt::Key_Down, Qt::ShiftModifier));
        QVERIFY(f.report.IsDirty());
        QVERIFY(f.editor.journal().canUndo());
        QVERIFY(!f.editor.journal().isClean());
        f.report.setIsDirty(false);
        f.editor.undo();
        QVERIFY(f.report.IsDirty());
        QVERIFY(f.editor.journal().isClean());
        QVERIFY(f.editor.journal().canRedo());
        f.report.setIsDirty(false);
        f.editor.redo();
        QVERIFY(f.report.IsDirty());
        QCOMPARE(changed.count(), 3);
        // Nothing to redo: no change, no signal.
        f.report.setIsDirty(false);
        f.editor.redo();
        QVERIFY(!f.report.IsDirty());
        QCOMPARE(changed.count(), 3);
    }

    // A shape tool: armed, its box dragged out and released, one Add entry; the mode
    // codes of the report and the canvas are those the object model knows.
    void drawingAShape()
    {
        EditorFixture f;
        QVERIFY(f.editor.armTool(Tool::Circle));
        QVERIFY(!f.editor.armTool(Tool::Circle));
        QCOMPARE(f.report.Status, 4);
        f.editor.press(f.objs(), Qt::LeftButton, {}, QPoint(5, 5), QSize(25, 5));
        QCOMPARE(f.editor.gesture(), Gesture::Draw);
        QCOMPARE(f.canvas.Status(), 4);
        f.editor.mouseMove(f.objs(), Qt::LeftButton, {}, QPoint(20, 15));
        f.editor.release(f.objs(), {}, QPoint(25, 15));
        QCOMPARE(f.report.Status, 0);
        QCOMPARE(f.canvas.Status(), 0);
        QCOMPARE(f.editor.tool(), Tool::Select);
        QCOMPARE(f.objs().Count(), 1);
        QCOMPARE(box(*f.objs().Item(1)), QRect(QPoint(5, 5), QPoint(25, 15)));
        QCOMPARE(f.topUndo(), QStringLiteral("ADD"));
        f.editor.undo();
        QCOMPARE(f.objs().Count(), 0);
    }

    // Escape drops an armed tool and the box being dragged out.
    void escapeDropsTheTool()
    {
        EditorFixture f;
        QVERIFY(!f.editor.escapeTool());
        f.editor.armTool(Tool::Line);
        f.editor.press(f.objs(), Qt::LeftButton, {}, QPoint(5, 5), QSize(25, 5));
        QVERIFY(f.editor.escapeTool());
        QCOMPARE(f.report.Status, 0);
        QCOMPARE(f.canvas.Status(), 0);
        f.editor.release(f.objs(), {}, QPoint(20, 20));
        QCOMPARE(f.objs().Count(), 0);
        QCOMPARE(f.undoCount(), 0);
    }
};

QTEST_MAIN(TestReportEditor)
#include "tst_reporteditor.moc"
