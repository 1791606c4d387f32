#include "objects/ObjectClipboard.h"
#include "objects/UndoJournal.h"
#include "objects/VorField.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "propcache/PropertyCache.h"
#include "tests/editing/EditorFixture.h"

#include <QTest>

using namespace vortest;

namespace {

// One edit of each kind the journal records, on a fixture whose rectangles a (primary,
// 0-10 across and down) and b (20-30 across, 20-25 down) are selected.
void runEdit(EditorFixture& f, int edit, const IVorObjectPtr& a)
{
    IVorObjectPtr reference;
    switch (edit) {
    case 0:
        f.objs().AddNewField(0, 30, 10, 35, true);
        break;
    case 1:
        f.editor.deleteSelected(f.objs());
        break;
    case 2:
        f.editor.copy(f.objs());
        f.editor.paste(f.objs(), QPoint(40, 40));
        break;
    case 3:
        QVERIFY(f.editor.keyCommand(f.objs(), vortest::key(39), vortest::modifiers(2)));
        break;
    case 4:
        f.editor.align(f.objs(), editing::ReportEditor::Align(1), reference);
        break;
    case 5: {
        // What a property dialog does: the objects' states taken before it changes
        // them, then the change told as one edit.
        const IVorObjectPtr before = undo::Snapshot(a);
        a->VorObj().FillColor = 0xFF;
        f.objs().RecordChanged({a}, {before});
        break;
    }
    case 6:
        f.editor.makeSameSize(f.objs(), false, true, reference);
        break;
    case 7:
        vortest::distribute(f.editor, f.objs(), 2);
        break;
    case 8: // fields the query-fields picker added
        f.objs().RecordAdded({f.objs().AddNewField(40, 0, 50, 5, false)});
        break;
    }
}

} // namespace

// The undo journal and the clipboard of a section's objects: what each edit leaves on
// the report's stacks, and what undo and redo give back.
class TestUndoJournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vb::setLocale(vb::Locale::english()); }

    void addedObjectUndoAndRedo()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 5, 5);
        auto field = f.objs().AddNewField(10, 10, 30, 15, true);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.topUndo(), QStringLiteral("ADD"));
        QCOMPARE(vb::toLong(f.report.stackUndo->LastItem()->Value), 1); // the body band
        QCOMPARE(f.canvas.drawAllCount, 0);                             // a new object draws itself

        f.editor.undo();
        QCOMPARE(f.objs().Count(), 1);
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 1);
        QCOMPARE(f.canvas.drawAllCount, 1);

        f.editor.redo();
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(f.objs().Item(2), IVorObjectPtr(field)); // the same object, drawn last
        QCOMPARE(field->Selected(), 2);
        QCOMPARE(field->Index(), 2);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.redoCount(), 0);
    }

    void deletedObjectComesBackInItsPlace()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 5, 5);
        auto b = f.rect(10, 0, 15, 5);
        auto c = f.rect(20, 0, 25, 5);
        a->setSelected(2);
        QVERIFY(f.editor.deleteSelected(f.objs()));
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(f.topUndo(), QStringLiteral("DELETE"));
        QCOMPARE(b->Index(), 1);
        f.editor.undo();
        QCOMPARE(f.objs().Count(), 3);
        QCOMPARE(f.objs().Item(1), IVorObjectPtr(a));
        QCOMPARE(a->Index(), 1);
        QCOMPARE(b->Index(), 2);
        QCOMPARE(c->Index(), 3);
        QCOMPARE(states(f.objs()), (QList<qint32>{2, 0, 0}));
        QCOMPARE(a->ParentSection(), f.body);
        f.editor.redo();
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(f.topUndo(), QStringLiteral("DELETE"));
    }

    // Overlapping objects of every kind, some taken from the middle of the drawing order
    // (not side by side): Delete or Cut, then Undo, gives back the same saved report to
    // the byte and the same object on top where they overlap; Redo takes them out again
    // and a further Undo gives the same report once more.
    void removalUndoneKeepsTheDrawingOrder_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QList<int>>("taken"); // positions, 1-based
        QTest::newRow("delete the first, third and fifth") << false << QList<int>{1, 3, 5};
        QTest::newRow("delete the second and fourth") << false << QList<int>{2, 4};
        QTest::newRow("cut the second, fourth and sixth") << true << QList<int>{2, 4, 6};
        QTest::newRow("cut the third and fifth") << true << QList<int>{3, 5};
    }
    void removalUndoneKeepsTheDrawingOrder()
    {
        QFETCH(bool, cut);
        QFETCH(QList<int>, taken);
        EditorFixture f;
        // They overlap around (12, 8), each drawn over the ones before it.
        f.objs().AddNewField(0, 0, 30, 10, false);
        f.rect(5, 2, 25, 20);
        f.objs().AddNewRTF(10, 5, 40, 15, false);
        f.objs().AddNewShape(2, 8, 0, 35, 12, false);
        f.objs().AddNewField(2, 6, 20, 11, false);
        f.objs().AddNewShape(0, 0, 0, 50, 30, false);
        const std::vector<IVorObjectPtr> order = f.objs().list();
        for (int p : taken)
            f.objs().Item(p)->setSelected(p == taken.first() ? 2 : 1);
        const QList<qint32> selection = states(f.objs());
        const IVorObjectPtr top = f.objs().HitTest(12, 8);
        QVERIFY(top);
        const QString before = f.report.SaveNew();

        QVERIFY(cut ? f.editor.cut(f.objs()) : f.editor.deleteSelected(f.objs()));
        QCOMPARE(f.objs().Count(), int(order.size()) - int(taken.size()));
        const QString without = f.report.SaveNew();
        QVERIFY(without != before);
        for (int round = 0; round < 2; ++round) {
            f.editor.undo();
            QCOMPARE(f.topUndo(), QString());
            QCOMPARE(f.report.SaveNew(), before);
            QCOMPARE(f.objs().HitTest(12, 8), top);
            QCOMPARE(f.objs().list(), order);
            QCOMPARE(states(f.objs()), selection);
            f.editor.redo();
            QCOMPARE(f.topUndo(), QStringLiteral("DELETE"));
            QCOMPARE(f.report.SaveNew(), without);
        }
    }

    void modifyEntryKeepsExtensionProperties()
    {
        // A property dialog records the fields, then gives them new extension
        // properties: undo puts back the ones they had, redo the new ones.
        EditorFixture f;
        auto field = f.objs().AddNewField(0, 0, 10, 10, false);
        auto old = std::make_shared<PropertyCache>();
        old->Add(QStringLiteral("KEY"), QStringLiteral("old"));
        field->VorObj().ExtentedProperties = old;
        auto bare = f.objs().AddNewField(0, 20, 10, 30, false);
        field->setSelected(2);
        std::vector<IVorObjectPtr> changed, before;
        for (const auto& o : {IVorObjectPtr(field), IVorObjectPtr(bare)}) {
            changed.push_back(o);
            before.push_back(undo::Snapshot(o));
            auto fresh = std::make_shared<PropertyCache>();
            fresh->Add(QStringLiteral("KEY"), QStringLiteral("new"));
            o->VorObj().ExtentedProperties = fresh;
            o->VorObj().X1 = 3;
        }
        f.objs().RecordChanged(changed, before);
        f.editor.undo();
        QCOMPARE(field->VorObj().ExtentedProperties, old);
        QCOMPARE(vb::toText(old->Item(QStringLiteral("KEY"))->Value()), QStringLiteral("old"));
        QVERIFY(!bare->VorObj().ExtentedProperties);
        QCOMPARE(field->VorObj().X1, 0);
        f.editor.redo();
        QCOMPARE(
            vb::toText(field->VorObj().ExtentedProperties->Item(QStringLiteral("KEY"))->Value()),
            QStringLiteral("new"));
        QVERIFY(bare->VorObj().ExtentedProperties);
        QCOMPARE(bare->VorObj().X1, 3);
    }

    void deletingNothingLeavesTheStacks()
    {
        EditorFixture f;
        f.rect(0, 0, 5, 5);
        f.objs().AddNewField(0, 0, 5, 5, true);
        f.editor.undo();
        QVERIFY(!f.editor.deleteSelected(f.objs()));
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 1);
    }

    void undoWithNothingToUndo()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 5, 5);
        a->setSelected(2);
        f.editor.undo();
        f.editor.redo();
        QCOMPARE(a->Selected(), 2);
        QCOMPARE(f.canvas.drawAllCount, 0);
    }

    // Only the newest 21 edits can be undone, and the entries dropped below the limit
    // let go of the objects they held.
    void undoLimitReleasesDroppedEntries()
    {
        EditorFixture f;
        std::vector<std::weak_ptr<IVorObject>> deleted;
        for (int i = 0; i < 22; ++i) {
            auto o = f.rect(i, 0, i + 5, 5);
            deleted.push_back(o);
            f.objs().SelectOnly(o.get());
            QVERIFY(f.editor.deleteSelected(f.objs()));
        }
        QCOMPARE(f.undoCount(), 21);
        QVERIFY(deleted[0].expired());
        QVERIFY(!deleted[1].expired());
        int undone = 0;
        while (f.undoCount() > 0) {
            f.editor.undo();
            ++undone;
        }
        QCOMPARE(undone, 21);
        QCOMPARE(f.objs().Count(), 21);
        // Each stood first in the section when it was deleted, and comes back there.
        QCOMPARE(f.objs().Item(1), deleted[1].lock());
        QCOMPARE(f.objs().Item(21), deleted[21].lock());
    }

    // Whatever the edit, it empties the redo stack, and the entries cleared away let go
    // of their objects. The last stack event the edit raises finds both stacks as they
    // end, so that a window following the events shows nothing left to redo.
    void newEditClearsRedo_data()
    {
        QTest::addColumn<int>("edit");
        QTest::newRow("add") << 0;
        QTest::newRow("delete") << 1;
        QTest::newRow("paste") << 2;
        QTest::newRow("key move") << 3;
        QTest::newRow("align") << 4;
        QTest::newRow("dialog entry") << 5;
        QTest::newRow("same size") << 6;
        QTest::newRow("distribute") << 7;
        QTest::newRow("query fields") << 8;
    }
    void newEditClearsRedo()
    {
        QFETCH(int, edit);
        EditorFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 20, 30, 25);
        std::weak_ptr<IVorObject> added = f.objs().AddNewShape(1, 50, 50, 60, 60, true);
        f.editor.undo();
        QCOMPARE(f.redoCount(), 1);
        a->setSelected(2);
        b->setSelected(1);
        QList<QPair<int, int>> seen; // undo and redo counts at each event
        QObject::connect(&f.report, &Vorbook::UndoRedo, &f.report,
                         [&] { seen << qMakePair(f.undoCount(), f.redoCount()); });
        runEdit(f, edit, a);
        QCOMPARE(f.redoCount(), 0);
        QCOMPARE(f.undoCount(), 1);
        QVERIFY(added.expired());
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), qMakePair(1, 0));
    }

    // Every edit that leaves an undo entry marks the report changed, and so do its undo
    // and its redo.
    void everyEditChangesTheReport_data() { newEditClearsRedo_data(); }
    void everyEditChangesTheReport()
    {
        QFETCH(int, edit);
        EditorFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 20, 30, 25);
        a->setSelected(2);
        b->setSelected(1);
        f.report.setIsDirty(false);
        runEdit(f, edit, a);
        QCOMPARE(f.undoCount(), 1);
        QVERIFY(f.report.IsDirty());
        f.report.setIsDirty(false);
        f.editor.undo();
        QCOMPARE(f.redoCount(), 1);
        QVERIFY(f.report.IsDirty());
        f.report.setIsDirty(false);
        f.editor.redo();
        QCOMPARE(f.undoCount(), 1);
        QVERIFY(f.report.IsDirty());
    }

    void deletedNamesAreFree()
    {
        // The name index follows objects leaving and coming back through the journal.
        EditorFixture f;
        auto field = f.objs().AddNewField(0, 0, 10, 5, true);
        const QString name = field->Name();
        QVERIFY(f.editor.deleteSelected(f.objs()));
        QVERIFY(!f.objs().Fields(name));
        auto again = f.objs().AddNewField(0, 10, 10, 15, true);
        QCOMPARE(again->Name(), name); // the name is free once its object has gone
        f.editor.undo();               // the new one leaves
        f.editor.undo();               // the deleted one comes back
        QCOMPARE(f.objs().Fields(name), field);
        f.editor.redo(); // deleted again
        QVERIFY(!f.objs().Fields(name));
    }

    void dialogChangeUndone()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 0, 30, 10);
        b->setSelected(2);
        IVorObjectPtr snapshot = undo::Snapshot(a);
        QVERIFY(snapshot);
        QVERIFY(!snapshot->ParentSection());
        QCOMPARE(snapshot->Name(), a->Name());
        a->VorObj().FillColor = 0xFF;
        f.objs().RecordChanged({a}, {snapshot});
        f.editor.undo();
        QCOMPARE(a->VorObj().FillColor, 0xFFFFFF);
        QCOMPARE(states(f.objs()), (QList<qint32>{2, 0}));
        f.editor.redo();
        QCOMPARE(a->VorObj().FillColor, 0xFF);
    }

    void copyAndPasteKeepTheArrangement()
    {
        EditorFixture f;
        auto a = f.rect(30, 40, 40, 50);
        auto b = f.rect(50, 45, 55, 60);
        a->setSelected(1);
        b->setSelected(2);
        f.editor.copy(f.objs());
        QCOMPARE(f.report.objectClipboard().Count(), 2);
        QCOMPARE(states(f.objs()), (QList<qint32>{1, 2})); // copying keeps the selection

        f.editor.paste(f.objs(), QPoint(10, 10));
        QCOMPARE(f.objs().Count(), 4);
        auto p1 = f.objs().Item(3), p2 = f.objs().Item(4);
        QCOMPARE(box(*p1), QRect(QPoint(10, 10), QPoint(20, 20)));
        QCOMPARE(box(*p2), QRect(QPoint(30, 15), QPoint(35, 30)));
        QCOMPARE(p1->Name(), QStringLiteral("NewRect3"));
        QCOMPARE(p2->Name(), QStringLiteral("NewRect4"));
        // The pasted objects alone are selected, the copied primary primary again.
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 1, 2}));
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.topUndo(), QStringLiteral("ADD"));

        f.editor.paste(f.objs(), QPoint(20, 20));
        QCOMPARE(box(*f.objs().Item(5)), QRect(QPoint(20, 20), QPoint(30, 30)));
        QCOMPARE(box(*f.objs().Item(6)), QRect(QPoint(40, 25), QPoint(45, 40)));
        QCOMPARE(f.objs().Item(5)->Name(), QStringLiteral("NewRect5"));
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 0, 0, 1, 2}));

        f.editor.undo();
        QCOMPARE(f.objs().Count(), 4);
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 0, 0}));
        f.editor.redo();
        QCOMPARE(f.objs().Count(), 6);
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 0, 0, 2, 1}));
    }

    void pastedNames_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("beside its original") << "Total"
                                             << "Total"
                                             << "Total2";
        QTest::newRow("case ignored") << "TOTAL"
                                      << "total"
                                      << "total2";
        QTest::newRow("numbered") << "Field7"
                                  << "Field007"
                                  << "Field8";
        QTest::newRow("free name kept") << "Other"
                                        << "Total"
                                        << "Total";
        QTest::newRow("made legal") << "Other"
                                    << "Sum 1"
                                    << "Sum1";
        QTest::newRow("no name stays without") << "Other"
                                               << ""
                                               << "";
    }
    void pastedNames()
    {
        QFETCH(QString, existing);
        QFETCH(QString, copied);
        QFETCH(QString, pasted);
        EditorFixture f;
        f.objs().AddNewField(0, 0, 10, 5, false)->setName(existing);
        auto source = std::make_shared<VorField>();
        source->setName(copied);
        f.report.objectClipboard().Add(source);
        f.editor.paste(f.objs(), QPoint(0, 10));
        QCOMPARE(f.objs().Item(2)->Name(), pasted);
        QCOMPARE(f.objs().Item(1)->Name(), existing);
    }

    void cutThenUndo()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 0, 30, 10);
        b->setSelected(2);
        QVERIFY(f.editor.cut(f.objs()));
        QCOMPARE(f.objs().Count(), 1);
        f.editor.undo();
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(b->Selected(), 2);
        QCOMPARE(f.report.objectClipboard().Count(), 1);
        QCOMPARE(f.report.objectClipboard().copies()[0]->Name(), b->Name());
    }

    void copyWithNothingSelectedEmptiesTheClipboard()
    {
        EditorFixture f;
        auto a = f.rect(0, 0, 10, 10);
        a->setSelected(2);
        f.editor.copy(f.objs());
        a->setSelected(0);
        f.editor.copy(f.objs());
        QCOMPARE(f.report.objectClipboard().Count(), 0);
        f.editor.paste(f.objs(), QPoint(5, 5));
        QCOMPARE(f.objs().Count(), 1);
        QCOMPARE(f.undoCount(), 0);
    }

    // One clipboard, handed by the program to both reports: copied in one window,
    // pasted in the other. A report given none keeps its own.
    void clipboardSharedBetweenReports()
    {
        auto shared = std::make_shared<ObjectClipboard>();
        EditorFixture one, two, alone;
        one.report.setObjectClipboard(shared);
        two.report.setObjectClipboard(shared);
        auto a = one.rect(5, 5, 15, 15);
        a->setSelected(2);
        one.editor.copy(one.objs());
        two.editor.paste(two.objs(), QPoint(0, 0));
        QCOMPARE(two.objs().Count(), 1);
        QCOMPARE(two.objs().Item(1)->ParentSection(), two.body);
        alone.editor.paste(alone.objs(), QPoint(0, 0));
        QCOMPARE(alone.objs().Count(), 0);
    }

    // The section an entry names may have gone (its group deleted) before the entry is
    // taken back: the entry is dropped with its objects, which are attached to no
    // section (neither the one gone nor another), and the next undo reaches the entry
    // below it.
    void entryOutlivesItsSection()
    {
        EditorFixture f;
        auto kept = f.rect(0, 0, 5, 5);
        kept->setSelected(2);
        QVERIFY(f.editor.keyCommand(f.objs(), Qt::Key_Right, Qt::ControlModifier));
        VorObjects& headerObjs = f.header->VorObjs();
        std::weak_ptr<IVorObject> a = headerObjs.AddNewShape(1, 0, 0, 5, 5, false);
        a.lock()->setSelected(2);
        QVERIFY(f.editor.deleteSelected(headerObjs));
        VorGroup* inner = f.report.InsertNewGroup(QStringLiteral("INNER"), nullptr);
        inner->setBody(std::make_unique<VorSection>());
        VorObjects& other = inner->Body()->VorObjs();
        std::weak_ptr<IVorObject> movedAway = kept;
        kept.reset();
        // The fixture's group, taken out of the chain by hand: Delete Group does not
        // take a group with a body from below another.
        f.report.FirstGroup()->TakeSubGroup().reset();
        f.editor.undo();
        QCOMPARE(other.Count(), 0);
        QVERIFY(a.expired());
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.redoCount(), 0);
        f.editor.undo(); // the move in the body, gone as well
        QVERIFY(movedAway.expired());
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 0);
    }
};

QTEST_MAIN(TestUndoJournal)
#include "tst_undojournal.moc"
