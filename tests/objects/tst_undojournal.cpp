#include "objects/ObjectClipboard.h"
#include "objects/UndoJournal.h"
#include "objects/VorField.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "propcache/PropertyCache.h"
#include "tests/support/EditingFixture.h"

#include <QTest>

using namespace vortest;

namespace {

// One edit of each kind the journal records, on a fixture whose rectangles a (primary,
// 0-10 across and down) and b (20-30 across, 20-25 down) are selected.
void runEdit(EditingFixture& f, int edit, const IVorObjectPtr& a)
{
    IVorObjectPtr reference;
    switch (edit) {
    case 0:
        f.objs().AddNewField(0, 30, 10, 35, true);
        break;
    case 1:
        f.objs().DeleteSelectedObjects();
        break;
    case 2:
        f.objs().Copy();
        f.objs().Paste(40, 40);
        break;
    case 3:
        QVERIFY(f.objs().DoKeyCommand(39, 2));
        break;
    case 4:
        f.objs().MakeAligned(1, reference);
        break;
    case 5: {
        // What a property dialog does: an entry pushed for the band, then the objects
        // recorded before it changes them.
        VorListItemPtr entry = undo::Push(f.report, undo::Modify, nullptr, 1);
        f.objs().SaveUndo(*entry, a, false);
        a->VorObj().FillColor = 0xFF;
        break;
    }
    case 6:
        f.objs().MakeSameSize(false, true, reference);
        break;
    case 7:
        f.objs().Distribute(2);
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
        EditingFixture f;
        auto a = f.rect(0, 0, 5, 5);
        auto field = f.objs().AddNewField(10, 10, 30, 15, true);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.topUndo(), QStringLiteral("ADD"));
        QCOMPARE(vb::toLong(f.report.stackUndo->LastItem()->Value), 1); // the body band
        QCOMPARE(f.canvas.drawAllCount, 0);                             // a new object draws itself

        f.objs().Undo();
        QCOMPARE(f.objs().Count(), 1);
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 1);
        QCOMPARE(f.canvas.drawAllCount, 1);

        f.objs().Redo();
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(f.objs().Item(2), IVorObjectPtr(field)); // the same object, drawn last
        QCOMPARE(field->Selected(), 2);
        QCOMPARE(field->Index(), 2);
        QCOMPARE(f.undoCount(), 1);
        QCOMPARE(f.redoCount(), 0);
    }

    void deletedObjectComesBackLast()
    {
        EditingFixture f;
        auto a = f.rect(0, 0, 5, 5);
        auto b = f.rect(10, 0, 15, 5);
        auto c = f.rect(20, 0, 25, 5);
        a->setSelected(2);
        QVERIFY(f.objs().DeleteSelectedObjects());
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(f.topUndo(), QStringLiteral("DELETE"));
        f.objs().Undo();
        QCOMPARE(f.objs().Count(), 3);
        QCOMPARE(f.objs().Item(3), IVorObjectPtr(a));
        QCOMPARE(a->Index(), 3);
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 2}));
        QCOMPARE(a->ParentSection(), f.body);
        f.objs().Redo();
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(f.topUndo(), QStringLiteral("DELETE"));
    }

    void modifyEntryKeepsExtensionProperties()
    {
        // A property dialog records the fields, then gives them new extension
        // properties: undo puts back the ones they had, redo the new ones.
        EditingFixture f;
        auto field = f.objs().AddNewField(0, 0, 10, 10, false);
        auto old = std::make_shared<PropertyCache>();
        old->Add(QStringLiteral("KEY"), QStringLiteral("old"));
        field->VorObj().ExtentedProperties = old;
        auto bare = f.objs().AddNewField(0, 20, 10, 30, false);
        field->setSelected(2);
        VorListItemPtr entry = undo::Push(f.report, undo::Modify, nullptr, 1);
        for (const auto& o : {IVorObjectPtr(field), IVorObjectPtr(bare)}) {
            f.objs().SaveUndo(*entry, o, false);
            auto fresh = std::make_shared<PropertyCache>();
            fresh->Add(QStringLiteral("KEY"), QStringLiteral("new"));
            o->VorObj().ExtentedProperties = fresh;
            o->VorObj().X1 = 3;
        }
        f.objs().Undo();
        QCOMPARE(field->VorObj().ExtentedProperties, old);
        QCOMPARE(vb::toText(old->Item(QStringLiteral("KEY"))->Value()), QStringLiteral("old"));
        QVERIFY(!bare->VorObj().ExtentedProperties);
        QCOMPARE(field->VorObj().X1, 0);
        f.objs().Redo();
        QCOMPARE(
            vb::toText(field->VorObj().ExtentedProperties->Item(QStringLiteral("KEY"))->Value()),
            QStringLiteral("new"));
        QVERIFY(bare->VorObj().ExtentedProperties);
        QCOMPARE(bare->VorObj().X1, 3);
    }

    void deletingNothingLeavesTheStacks()
    {
        EditingFixture f;
        f.rect(0, 0, 5, 5);
        f.objs().AddNewField(0, 0, 5, 5, true);
        f.objs().Undo();
        QVERIFY(!f.objs().DeleteSelectedObjects());
        QCOMPARE(f.undoCount(), 0);
        QCOMPARE(f.redoCount(), 1);
    }

    void undoWithNothingToUndo()
    {
        EditingFixture f;
        auto a = f.rect(0, 0, 5, 5);
        a->setSelected(2);
        f.objs().Undo();
        f.objs().Redo();
        QCOMPARE(a->Selected(), 2);
        QCOMPARE(f.canvas.drawAllCount, 0);
    }

    // Only the newest 21 edits can be undone, and the entries dropped below the limit
    // let go of the objects they held.
    void undoLimitReleasesDroppedEntries()
    {
        EditingFixture f;
        std::vector<std::weak_ptr<IVorObject>> deleted;
        for (int i = 0; i < 22; ++i) {
            auto o = f.rect(i, 0, i + 5, 5);
            deleted.push_back(o);
            f.objs().SelectOnly(o.get());
            QVERIFY(f.objs().DeleteSelectedObjects());
        }
        QCOMPARE(f.undoCount(), 21);
        QVERIFY(deleted[0].expired());
        QVERIFY(!deleted[1].expired());
        int undone = 0;
        while (f.undoCount() > 0) {
            f.objs().Undo();
            ++undone;
        }
        QCOMPARE(undone, 21);
        QCOMPARE(f.objs().Count(), 21);
        QCOMPARE(f.objs().Item(21), deleted[1].lock());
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
        EditingFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 20, 30, 25);
        std::weak_ptr<IVorObject> added = f.objs().AddNewShape(1, 50, 50, 60, 60, true);
        f.objs().Undo();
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
        EditingFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 20, 30, 25);
        a->setSelected(2);
        b->setSelected(1);
        f.report.setIsDirty(false);
        runEdit(f, edit, a);
        QCOMPARE(f.undoCount(), 1);
        QVERIFY(f.report.IsDirty());
        f.report.setIsDirty(false);
        f.objs().Undo();
        QCOMPARE(f.redoCount(), 1);
        QVERIFY(f.report.IsDirty());
        f.report.setIsDirty(false);
        f.objs().Redo();
        QCOMPARE(f.undoCount(), 1);
        QVERIFY(f.report.IsDirty());
    }

    void deletedNamesAreFree()
    {
        // The name index follows objects leaving and coming back through the journal.
        EditingFixture f;
        auto field = f.objs().AddNewField(0, 0, 10, 5, true);
        const QString name = field->Name();
        QVERIFY(f.objs().DeleteSelectedObjects());
        QVERIFY(!f.objs().Fields(name));
        auto again = f.objs().AddNewField(0, 10, 10, 15, true);
        QCOMPARE(again->Name(), name); // the name is free once its object has gone
        f.objs().Undo();               // the new one leaves
        f.objs().Undo();               // the deleted one comes back
        QCOMPARE(f.objs().Fields(name), field);
        f.objs().Redo(); // deleted again
        QVERIFY(!f.objs().Fields(name));
    }

    void dialogChangeUndone()
    {
        EditingFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 0, 30, 10);
        b->setSelected(2);
        VorListItemPtr entry = undo::Push(f.report, undo::Modify, nullptr, 1);
        IVorObjectPtr snapshot = f.objs().SaveUndo(*entry, a, false);
        QVERIFY(snapshot);
        QVERIFY(!snapshot->ParentSection());
        QCOMPARE(snapshot->Name(), a->Name());
        a->VorObj().FillColor = 0xFF;
        f.objs().Undo();
        QCOMPARE(a->VorObj().FillColor, 0xFFFFFF);
        QCOMPARE(states(f.objs()), (QList<qint32>{2, 0}));
        f.objs().Redo();
        QCOMPARE(a->VorObj().FillColor, 0xFF);
    }

    void copyAndPasteKeepTheArrangement()
    {
        EditingFixture f;
        auto a = f.rect(30, 40, 40, 50);
        auto b = f.rect(50, 45, 55, 60);
        a->setSelected(1);
        b->setSelected(2);
        f.objs().Copy();
        QCOMPARE(f.report.objectClipboard().Count(), 2);
        QCOMPARE(states(f.objs()), (QList<qint32>{1, 2})); // copying keeps the selection

        f.objs().Paste(10, 10);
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

        f.objs().Paste(20, 20);
        QCOMPARE(box(*f.objs().Item(5)), QRect(QPoint(20, 20), QPoint(30, 30)));
        QCOMPARE(box(*f.objs().Item(6)), QRect(QPoint(40, 25), QPoint(45, 40)));
        QCOMPARE(f.objs().Item(5)->Name(), QStringLiteral("NewRect5"));
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 0, 0, 1, 2}));

        f.objs().Undo();
        QCOMPARE(f.objs().Count(), 4);
        QCOMPARE(states(f.objs()), (QList<qint32>{0, 0, 0, 0}));
        f.objs().Redo();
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
        EditingFixture f;
        f.objs().AddNewField(0, 0, 10, 5, false)->setName(existing);
        auto source = std::make_shared<VorField>();
        source->setName(copied);
        f.report.objectClipboard().Add(source);
        f.objs().Paste(0, 10);
        QCOMPARE(f.objs().Item(2)->Name(), pasted);
        QCOMPARE(f.objs().Item(1)->Name(), existing);
    }

    void cutThenUndo()
    {
        EditingFixture f;
        auto a = f.rect(0, 0, 10, 10);
        auto b = f.rect(20, 0, 30, 10);
        b->setSelected(2);
        QVERIFY(f.objs().Cut());
        QCOMPARE(f.objs().Count(), 1);
        f.objs().Undo();
        QCOMPARE(f.objs().Count(), 2);
        QCOMPARE(b->Selected(), 2);
        QCOMPARE(f.report.objectClipboard().Count(), 1);
        QCOMPARE(f.report.objectClipboard().copies()[0]->Name(), b->Name());
    }

    void copyWithNothingSelectedEmptiesTheClipboard()
    {
        EditingFixture f;
        auto a = f.rect(0, 0, 10, 10);
        a->setSelected(2);
        f.objs().Copy();
        a->setSelected(0);
        f.objs().Copy();
        QCOMPARE(f.report.objectClipboard().Count(), 0);
        f.objs().Paste(5, 5);
        QCOMPARE(f.objs().Count(), 1);
        QCOMPARE(f.undoCount(), 0);
    }

    // One clipboard, handed by the program to both reports: copied in one window,
    // pasted in the other. A report given none keeps its own.
    void clipboardSharedBetweenReports()
    {
        auto shared = std::make_shared<ObjectClipboard>();
        EditingFixture one, two, alone;
        one.report.setObjectClipboard(shared);
        two.report.setObjectClipboard(shared);
        auto a = one.rect(5, 5, 15, 15);
        a->setSelected(2);
        one.objs().Copy();
        two.objs().Paste(0, 0);
        QCOMPARE(two.objs().Count(), 1);
        QCOMPARE(two.objs().Item(1)->ParentSection(), two.body);
        alone.objs().Paste(0, 0);
        QCOMPARE(alone.objs().Count(), 0);
    }

    // The band an entry names may have gone (its group deleted) before the entry is
    // taken back; the objects then come back attached where they are restored.
    void entryOutlivesItsSection()
    {
        EditingFixture f;
        VorObjects& headerObjs = f.header->VorObjs();
        auto a = headerObjs.AddNewShape(1, 0, 0, 5, 5, false);
        a->setSelected(2);
        QVERIFY(headerObjs.DeleteSelectedObjects());
        VorGroup* inner = f.report.InsertNewGroup(QStringLiteral("INNER"), nullptr);
        inner->setBody(std::make_unique<VorSection>());
        VorObjects& other = inner->Body()->VorObjs();
        f.report.DeleteGroup(f.report.FirstGroup()->SubGroup()); // the fixture's group
        other.Undo();
        QCOMPARE(other.Count(), 1);
        QCOMPARE(a->ParentSection(), inner->Body());
        QCOMPARE(a->VorObj().vorObjs(), &other);
    }
};

QTEST_MAIN(TestUndoJournal)
#include "tst_undojournal.moc"
