/*
 * Exercises VorList, a doubly linked list of named items, through its public calls: plain and
 * unique AddItem, sorted insertion, PushItem and PopItem as a bounded stack that reports through a
 * StackChanged callback, RenameItem, RemoveItem, Clear, and teardown of a long chain. The names
 * helper reads the items forwards via NextItem and namesBackwards reads them via PrevItem. Tests
 * that compare the two lists therefore check the links in both directions. Every test builds its
 * own list, so no state carries from one test to the next.
 */
#include "report/VorList.h"

#include <QTest>

namespace {
// Follows NextItem from the first item until it yields null, so an empty list gives an empty
// QStringList.
QStringList names(const VorList& l)
{
    QStringList out;
    for (auto it = l.FirstItem(); it; it = it->NextItem())
        out << it->Name();
    return out;
}

// Walks the list backwards too, so broken back links show.
QStringList namesBackwards(const VorList& l)
{
    QStringList out;
    for (auto it = l.LastItem(); it; it = it->PrevItem())
        out.prepend(it->Name());
    return out;
}
} // namespace

class TestVorList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Rows give existing names, a requested name and the name AddItem(name, true) must return.
        // An empty request starts from NewItem. Matching ignores case but keeps the requested
        // spelling ("x" against "X" gives "x2"). A free name comes back unchanged, and "A" against
        // "A" and "A3" gives "A2".
        QTest::newRow("empty name") << QStringList() << QString() << "NewItem";
        QTest::newRow("case ignored")
            << QStringList{"NewItem", "newitem2"} << QString() << "NewItem3";
        QTest::newRow("X gives X2") << QStringList{"X"} << "x"
                                    << "x2";
        QTest::newRow("free name") << QStringList{"A"} << "B"
                                   << "B";
        QTest::newRow("gap not reused") << QStringList{"A", "A3"} << "A"
                                        << "A2";
    }
    void uniqueNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        VorList l;
        for (const QString& n : existing)
            l.AddItem(n);
        // The existing names were added without the unique flag, so only this last call is checked
        // for renaming.
        QCOMPARE(l.AddItem(name, true)->Name(), expected);
    }

    void duplicatesAllowedWithoutUnique()
    {
        VorList l;
        l.AddItem(QStringLiteral("a"));
        l.AddItem(QStringLiteral("a"));
        // Without the unique flag the same name goes in twice. CountItems ignores case, so "A"
        // counts both "a" items, and an empty name stays empty instead of becoming NewItem.
        QCOMPARE(l.Count(), 2);
        QCOMPARE(l.CountItems(QStringLiteral("A")), 2);
        QCOMPARE(l.AddItem(QString())->Name(), QString());
    }

    void sortedInsertion()
    {
        VorList l;
        // fSorted is a public field set before any insert. The expected order B, a, b puts upper
        // case before lower case, and a second "a" lands next to the first.
        l.fSorted = true;
        for (const char* n : {"b", "B", "a"})
            l.AddItem(QString::fromLatin1(n));
        QCOMPARE(names(l), (QStringList{"B", "a", "b"}));
        QCOMPARE(namesBackwards(l), names(l));
        l.AddItem(QStringLiteral("a"));
        QCOMPARE(names(l), (QStringList{"B", "a", "a", "b"}));
    }

    void sortedUnique()
    {
        VorList l;
        // With both flags set, adding a name already present returns the existing item. "X" still
        // counts as new next to "x", so this lookup, unlike AddItem(name, true), tells case apart.
        l.fSorted = l.fUnique = true;
        auto first = l.AddItem(QStringLiteral("x"));
        QCOMPARE(l.AddItem(QStringLiteral("x")), first);
        QCOMPARE(l.Count(), 1);
        l.AddItem(QStringLiteral("X"));
        QCOMPARE(l.Count(), 2);
        // Values sub-lists are sorted and unique.
        VorList& v = first->Values();
        // Each item's Values sub-list comes with both flags already set.
        QVERIFY(v.fSorted && v.fUnique);
    }

    void stackLimitDropsOldest()
    {
        VorList l;
        // iMaxItems caps the stack. After 22 pushes under a limit of 21, the oldest entry "1" is
        // gone, the new first item "2" has no back link, and StackChanged reported true once per
        // push, 22 times.
        l.iMaxItems = 21;
        int pushes = 0;
        l.StackChanged = [&](bool pushed) { pushes += pushed ? 1 : 0; };
        for (int i = 1; i <= 22; ++i)
            l.PushItem(QString::number(i));
        QCOMPARE(l.Count(), 21);
        QCOMPARE(l.FirstItem()->Name(), QStringLiteral("2"));
        QVERIFY(!l.FirstItem()->PrevItem());
        QCOMPARE(pushes, 22);
    }

    void loweredLimitTrimsOnNextOperation()
    {
        VorList l;
        for (int i = 1; i <= 5; ++i)
            l.AddItem(QString::number(i));
        // Lowering the limit trims nothing at once. The count stays 5 until a later call, here
        // FindItem, trims from the front and leaves the newest three.
        l.iMaxItems = 3;
        QCOMPARE(l.Count(), 5);
        l.FindItem(QStringLiteral("5"));
        QCOMPARE(l.Count(), 3);
        QCOMPARE(names(l), (QStringList{"3", "4", "5"}));
    }

    void popAndPushAcrossStacks()
    {
        VorList undo, redo;
        QList<bool> events;
        undo.StackChanged = [&](bool pushed) { events << pushed; };
        // Popping an empty stack yields null and fires no StackChanged event.
        QVERIFY(!undo.PopItem());
        QVERIFY(events.isEmpty());
        const vb::Variant v(qint32(7));
        undo.PushItem(QStringLiteral("ADD"), nullptr, &v);
        undo.PushItem(QStringLiteral("MODIFY"));
        auto item = undo.PopItem();
        QCOMPARE(item->Name(), QStringLiteral("MODIFY"));
        QVERIFY(item->PrevItem()); // keeps its stale link until pushed elsewhere
        // Each push reports true and the pop reports false, in call order.
        QCOMPARE(events, (QList<bool>{true, true, false}));
        // Pushing an existing item with an empty name moves it into redo, keeping its name and
        // clearing its back link. Undo keeps only ADD, with its value and no next link.
        redo.PushItem(QString(), item);
        QVERIFY(!item->PrevItem());
        QCOMPARE(item->Name(), QStringLiteral("MODIFY"));
        QCOMPARE(redo.Count(), 1);
        QCOMPARE(undo.Count(), 1);
        QCOMPARE(undo.LastItem()->Value, v);
        QVERIFY(!undo.LastItem()->NextItem());
    }

    void rename()
    {
        VorList l;
        l.AddItem(QStringLiteral("a"));
        l.AddItem(QStringLiteral("B"));
        QCOMPARE(l.RenameItem(QStringLiteral("a"), QStringLiteral("A"))->Name(),
                 QStringLiteral("A"));
        QCOMPARE(l.RenameItem(QStringLiteral("a"), QString())->Name(), QStringLiteral("A"));
        QCOMPARE(l.RenameItem(QStringLiteral("a"), QStringLiteral("b"))->Name(),
                 QStringLiteral("b2"));
        QVERIFY(!l.RenameItem(QStringLiteral("none"), QStringLiteral("z")));
    }

    void removeMiddle()
    {
        VorList l;
        for (const char* n : {"a", "b", "c"})
            l.AddItem(QString::fromLatin1(n));
        auto b = l.FindItem(QStringLiteral("b"));
        // Removal matches the name ignoring case ("B" removes "b"). The handle taken earlier is
        // left with an empty name.
        l.RemoveItem(QStringLiteral("B"));
        QCOMPARE(l.Count(), 2);
        QCOMPARE(names(l), (QStringList{"a", "c"}));
        QCOMPARE(namesBackwards(l), names(l));
        QCOMPARE(b->Name(), QString());
    }

    void clearResetsItems()
    {
        VorList l;
        auto a = l.AddItem(QStringLiteral("a"));
        a->Value = vb::Variant(QStringLiteral("x"));
        a->Values().AddItem(QStringLiteral("sub"));
        l.AddItem(QStringLiteral("b"));
        // Clear empties the list and also resets an item still held outside it: name, value, both
        // links and its Values sub-list.
        l.Clear();
        QCOMPARE(l.Count(), 0);
        QVERIFY(!l.FirstItem() && !l.LastItem());
        QCOMPARE(a->Name(), QString());
        QVERIFY(a->Value.isEmpty());
        QVERIFY(!a->NextItem() && !a->PrevItem());
        QVERIFY(!a->hasValues());
    }

    void longChainFreesWithoutRecursion()
    {
        auto l = std::make_unique<VorList>();
        // Two hundred thousand pushes, then destruction; a chain this long must be freed without
        // running out of stack.
        for (int i = 0; i < 200000; ++i)
            l->PushItem(QStringLiteral("p"));
        l.reset();
    }
};

QTEST_GUILESS_MAIN(TestVorList)
#include "tst_vorlist.moc"
