/*
 * Exercises the object collection that each report section owns, using Qt Test. Each slot builds a
 * fresh Section helper: a report with one group whose body section holds the collection. The slot
 * then adds fields, shapes and rich-text objects and checks naming, counting, selection, hit and
 * neighbour queries, section heights and the XML load/save round trip. Because the collection is
 * tied to a real Vorbook, new objects pick up the report's defaults and can mark it dirty. The
 * states helper reads every object's selection value in collection order, so a whole selection can
 * be compared as one list.
 */
#include "common/XmlText.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "output/GDIScreen.h"
#include "platform/gdi/PictureBox.h"
#include "platform/vb/Locale.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QTest>

namespace {
// Gives each slot its own report and section, so no names, selection or dirty flag carry over
// between slots.
struct Section
{
    // Owns the group and its body section; the section pointer below points into it and stays
    // valid while this helper lives.
    Vorbook report;
    VorSection* section = nullptr;
    Section()
    {
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        // The body has to be set before Body() is read, otherwise the section pointer would stay
        // null.
        g->setBody(std::make_unique<VorSection>());
        section = g->Body();
    }
    VorObjects& objs() { return section->VorObjs(); }
};

// Lists the Selected value of each object in collection order. The tests use 0 for unselected and
// the two selected states 1 and 2. For example, {2, 0, 0} means only the first of three objects is
// selected, with state 2.
QList<qint32> states(const VorObjects& objs)
{
    QList<qint32> out;
    for (const auto& o : objs.list())
        out << o->Selected();
    return out;
}
} // namespace

class TestVorObjects : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before every slot, so names and numbers below are compared against fixed
    // English-locale text.
    void initTestCase() { vb::setLocale(vb::Locale::english()); }

    // Every lookup on an empty collection gives null. The output parameters are seeded with -1 and
    // 5 to prove that CalcHeight and CountObjects overwrite them with zero. SaveNew still writes
    // the empty wrapper with CRLF line ends. Item returns null for a missing position, while
    // Objects throws vb::Error.
    void emptyCollection()
    {
        Section s;
        QVERIFY(!s.objs().SelectedObject());
        QVERIFY(!s.objs().HitTest(1, 1));
        QVERIFY(!s.objs().NearestLeft(nullptr));
        QVERIFY(!s.objs().NearestRight(nullptr));
        QVERIFY(!s.objs().NearestUp(nullptr));
        QVERIFY(!s.objs().NearestDown(nullptr));
        qint32 mn = -1, mx = -1;
        s.objs().CalcHeight(mn, mx);
        QCOMPARE(mn, 0);
        QCOMPARE(mx, 0);
        qint16 a = 5, b = 5, c = 5, d = 5, e = 5;
        s.objs().CountObjects(a, b, c, d, e);
        QCOMPARE(a + b + c + d + e, 0);
        QCOMPARE(s.objs().SaveNew(), QStringLiteral("<OBJECTS>\r\n</OBJECTS>\r\n"));
        QVERIFY(!s.objs().Item(1));
        QVERIFY_THROWS_EXCEPTION(vb::Error, s.objs().Objects(1));
    }

    // The first object of a kind gets the bare base name and later ones count on from 2. Shape
    // types 0, 1 and 2 each have their own base name.
    void uniqueNames()
    {
        Section s;
        QCOMPARE(s.objs().AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField"));
        QCOMPARE(s.objs().AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField2"));
        QCOMPARE(s.objs().AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField3"));
        // Names are unique per kind only.
        QCOMPARE(s.objs().AddNewShape(0, 0, 0, 1, 1, false)->Name(), QStringLiteral("NewLine"));
        QCOMPARE(s.objs().AddNewShape(1, 0, 0, 1, 1, false)->Name(), QStringLiteral("NewRect"));
        QCOMPARE(s.objs().AddNewShape(2, 0, 0, 1, 1, false)->Name(), QStringLiteral("NewCircle"));
        QCOMPARE(s.objs().AddNewRTF(0, 0, 1, 1, false)->Name(), QStringLiteral("NewRTF"));
        auto f = s.objs().AddNewField(0, 0, 1, 1, false);
        QCOMPARE(f->Value(), f->Name()); // a new field shows its own name
    }

    // Each row gives the names already in the collection, the name to clean, and the result. The
    // rows show that leading zeros of a trailing number are dropped, and so are blanks, a leading
    // digit and other disallowed characters. Comparison with existing names ignores case ("total"
    // blocks "Total"). A name left empty falls back to NewField.
    void makeUniqueName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Field007 becomes Field7, which is taken, so the number counts on to the next free value,
        // 8.
        QTest::newRow("Field007 beside Field7") << QStringList{"Field7"} << "Field007"
                                                << "Field8";
        QTest::newRow("Field007 alone") << QStringList{} << "Field007"
                                        << "Field7";
        QTest::newRow("Total beside Total") << QStringList{"total"} << "Total"
                                            << "Total2";
        QTest::newRow("blank inside") << QStringList{} << "Sum 1"
                                      << "Sum1";
        // The leading digit and the trailing "!" are both removed, leaving "st_sum".
        QTest::newRow("leading digit") << QStringList{} << "1st_sum!"
                                       << "st_sum";
        QTest::newRow("all illegal") << QStringList{} << "%%"
                                     << "NewField";
        QTest::newRow("blank") << QStringList{"NewField"} << "  "
                               << "NewField2";
        QTest::newRow("turkish letters dropped") << QStringList{} << "Toplam İş"
                                                 << "Toplam";
    }
    // The existing names are given to fields inside the collection. The VorField checked here is
    // never added, so only the others count against its name.
    void makeUniqueName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Section s;
        for (const QString& n : existing)
            s.objs().AddNewField(0, 0, 1, 1, false)->setName(n);
        VorField f;
        f.setName(name);
        s.objs().MakeUniqueName(f, false);
        QCOMPARE(f.Name(), expected);
    }

    // With the second argument true, a blank name is kept and becomes empty. With false it turns
    // into NewField, as the "blank" row shows.
    void keepBlank()
    {
        Section s;
        VorField f;
        f.setName(QStringLiteral("   "));
        s.objs().MakeUniqueName(f, true);
        QCOMPARE(f.Name(), QString());
    }

    // Results are read in the order fields, RTFs, lines, rectangles, circles: 2 fields and one of
    // each other kind. Shape type 7 is in none of these counts.
    void counting()
    {
        Section s;
        s.objs().AddNewField(0, 0, 1, 1, false);
        s.objs().AddNewField(0, 0, 1, 1, false)->setSelected(1);
        s.objs().AddNewRTF(0, 0, 1, 1, false);
        s.objs().AddNewShape(0, 0, 0, 1, 1, false)->setSelected(1);
        s.objs().AddNewShape(1, 0, 0, 1, 1, false);
        s.objs().AddNewShape(2, 0, 0, 1, 1, false)->setSelected(2);
        // Four objects are selected here (field 2, the line, the circle and the type-7 shape), yet
        // SelCount gives 3. So type 7 is also left out of the selection counts, while both state 1
        // and state 2 are counted.
        s.objs().AddNewShape(7, 0, 0, 1, 1, false)->setSelected(1); // counts nowhere
        qint16 f, r, l, rc, c;
        s.objs().CountObjects(f, r, l, rc, c);
        QCOMPARE(QList<int>({f, r, l, rc, c}), QList<int>({2, 1, 1, 1, 1}));
        QCOMPARE(s.objs().SelCount(), qint16(3));
        QCOMPARE(s.objs().SelFieldCount(), qint16(1));
        QCOMPARE(s.objs().SelShapeCount(), qint16(2));
        QCOMPARE(s.objs().SelCircleCount(), qint16(1));
        QCOMPARE(s.objs().SelRectCount(), qint16(0));
    }

    // Item is 1-based. When all objects are in state 1, SelectedObject returns the last one. Once
    // some are in state 2, it returns the first of those, Item(2) here.
    void selectedObject()
    {
        Section s;
        for (int i = 0; i < 3; ++i)
            s.objs().AddNewField(0, 0, 1, 1, false)->setSelected(1);
        QCOMPARE(s.objs().SelectedObject(), s.objs().Item(3));
        s.objs().Item(2)->setSelected(2);
        s.objs().Item(3)->setSelected(2);
        QCOMPARE(s.objs().SelectedObject(), s.objs().Item(2));
        // SelectOnly puts the given object in state 2 and clears all the others.
        s.objs().SelectOnly(s.objs().Item(1).get());
        QCOMPARE(states(s.objs()), (QList<qint32>{2, 0, 0}));
    }

    // The objects in order are field, line, rectangle, line, RTF. The expected lists show that the
    // second flag governs the field and the third the lines. With the first flag true, flagged
    // kinds are selected and unflagged ones cleared; with it false, the unflagged kinds are
    // selected instead. The first selected object in order gets 2 and the rest get 1.
    void selectAll()
    {
        Section s;
        s.objs().AddNewField(0, 0, 1, 1, false);
        s.objs().AddNewShape(0, 0, 0, 1, 1, false);
        s.objs().AddNewShape(1, 0, 0, 1, 1, false);
        s.objs().AddNewShape(0, 0, 0, 1, 1, false);
        s.objs().AddNewRTF(0, 0, 1, 1, false);
        s.objs().SelectAll(true, false, true, false, false, false);
        QCOMPARE(states(s.objs()), (QList<qint32>{0, 2, 0, 1, 0}));
        s.objs().SelectAll(true, true, true, true, true, true);
        QCOMPARE(states(s.objs()), (QList<qint32>{2, 1, 1, 1, 1}));
        s.objs().SelectAll(false, true, true, true, true, true);
        QCOMPARE(states(s.objs()), (QList<qint32>{0, 0, 0, 0, 0}));
        // With the first flag false and only the field flag set, everything except the field is
        // selected, and the line is first, so it gets 2.
        s.objs().SelectAll(false, true, false, false, false, false);
        QCOMPARE(states(s.objs()), (QList<qint32>{0, 2, 1, 1, 1}));
        s.objs().SelectAll(true, false, true, true, true, false);
        QCOMPARE(states(s.objs()), (QList<qint32>{0, 2, 1, 1, 0}));
    }

    // Corners may come in any order: (25,5)-(5,25) covers 5..25 on both axes. It overlaps field 1
    // (10..20) but not field 2 (30..40).
    void rubberBand()
    {
        Section s;
        s.objs().AddNewField(10, 10, 20, 20, false);
        s.objs().AddNewField(30, 10, 40, 20, false);
        s.objs().AddNewField(100, 100, 110, 110, false);
        s.objs().SelectObjectsInRange(25, 5, 5, 25, 0);
        QCOMPARE(states(s.objs()), (QList<qint32>{2, 0, 0}));
        // Shift keeps the old selection and makes a second primary object.
        s.objs().SelectObjectsInRange(28, 12, 45, 15, 1);
        QCOMPARE(states(s.objs()), (QList<qint32>{2, 2, 0}));
        // Edges that only touch do not overlap.
        s.objs().SelectObjectsInRange(40, 20, 50, 30, 0);
        QCOMPARE(states(s.objs()), (QList<qint32>{0, 0, 0}));
        // A band crossing an object without holding a corner of it.
        s.objs().SelectObjectsInRange(0, 12, 200, 15, 0);
        QCOMPARE(states(s.objs()), (QList<qint32>{2, 1, 0}));
        s.objs().SelectObjectsInRange(500, 500, 600, 600, 0);
        QCOMPARE(states(s.objs()), (QList<qint32>{0, 0, 0}));
    }

    // Two fields cover the same square. The one added later is returned, so later objects lie on
    // top.
    void hitTest()
    {
        Section s;
        auto a = s.objs().AddNewField(0, 0, 20, 20, false);
        auto b = s.objs().AddNewField(0, 0, 20, 20, false);
        QCOMPARE(s.objs().HitTest(5, 5), b);
        auto rect = s.objs().AddNewShape(1, 0, 0, 20, 20, false);
        // A rectangle with FillStyle 1 is hit only on its outline: (5,5) falls through to field b,
        // while x = 0 lies on its left edge.
        rect->VorObj().FillStyle = 1;
        QCOMPARE(s.objs().HitTest(5, 5), b);    // inside a transparent shape: not hit
        QCOMPARE(s.objs().HitTest(0, 5), rect); // its border
        QVERIFY(!s.objs().HitTest(50, 50));
        Q_UNUSED(a);
    }

    // ref spans 10..15 × 10..20. near1 and near2 both start at Left 20 and overlap ref's rows, so
    // either could be the right-hand neighbour.
    void nearest()
    {
        Section s;
        auto ref = s.objs().AddNewField(10, 10, 15, 20, false);
        auto far = s.objs().AddNewField(30, 12, 35, 18, false);
        auto near1 = s.objs().AddNewField(20, 5, 25, 12, false);
        auto near2 = s.objs().AddNewField(20, 15, 25, 30, false);
        s.objs().AddNewField(12, 0, 18, 10, false);  // touches the top edge only
        s.objs().AddNewField(10, 30, 15, 40, false); // same Left: never a horizontal candidate
        QCOMPARE(s.objs().NearestRight(ref), near1);
        // far spans rows 12..18. near1 ends at row 12 and only touches it, so it is excluded and
        // near2 (rows 15..30) is taken.
        QCOMPARE(s.objs().NearestLeft(far), near2); // near1 only touches far's top line
        QVERIFY(!s.objs().NearestLeft(ref));
        // Item(5) overlaps ref's columns and its bottom touches ref's top, and it is still
        // returned as the neighbour above. Touching along the direction of the search counts,
        // unlike touching across it.
        QCOMPARE(s.objs().NearestUp(ref), s.objs().Item(5));
        ref->setSelected(2);
        // A null reference uses the selected object in state 2, which is ref.
        QCOMPARE(s.objs().NearestRight(nullptr), near1);
        QCOMPARE(s.objs().NearestDown(nullptr), s.objs().Item(6));
    }

    // Fields finds an object by a numeric string, by an int position or by a name compared without
    // case. It returns null when the object at that position or with that name is another kind.
    void typedLookup()
    {
        Section s;
        s.objs().AddNewShape(0, 0, 0, 1, 1, false);
        auto total = s.objs().AddNewField(0, 0, 1, 1, false);
        total->setName(QStringLiteral("Total"));
        QCOMPARE(s.objs().Fields(QStringLiteral("2")), total);
        QCOMPARE(s.objs().Fields(2), total);
        QCOMPARE(s.objs().Fields(QStringLiteral("total")), total);
        QVERIFY(!s.objs().Fields(1)); // position 1 holds a shape
        QVERIFY(!s.objs().RTFs(QStringLiteral("Total")));
        QVERIFY(s.objs().Shapes(1));
    }

    // The rectangle's bottom is 25 and field f's is 30. The line with ExtendTo 1 counts only with
    // its top, 40, and the invisible field (bottom 90) is ignored, so both minimum and maximum
    // come to 40.
    void heights()
    {
        Section s;
        s.objs().AddNewShape(1, 0, 5, 10, 25, false);
        auto line = s.objs().AddNewShape(0, 0, 40, 0, 60, false);
        line->ExtendTo = 1;
        auto hidden = s.objs().AddNewField(0, 0, 10, 90, false);
        hidden->setVisible(0);
        auto f = s.objs().AddNewField(0, 10, 10, 30, false);
        qint32 mn = 0, mx = 0;
        s.objs().CalcHeight(mn, mx);
        QCOMPARE(mn, 40);
        QCOMPARE(mx, 40);
        QCOMPARE(s.objs().CalcMinHeight(), 40);
        // A growing field measures its text on the report's run device.
        gdi::PictureBox box{400, 400, 96};
        GDIScreen screen;
        screen.setSurface(&box);
        s.report.SetupDevices(nullptr, &screen);
        f->MultiLine = 1;
        f->NoClip = 1;
        // Eight CRLF-separated lines in a multiline, unclipped field make it taller than its
        // designed 20.
        f->setCalculatedValue(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8"));
        const qint32 grown = f->CalcHeight();
        QVERIFY2(grown > 20, qPrintable(QString::number(grown)));
        s.objs().CalcHeight(mn, mx);
        QCOMPARE(mn, 40);
        // The minimum still uses designed sizes. The maximum uses f's top plus its grown height,
        // 10 + grown.
        QCOMPARE(mx, 10 + grown);
        s.report.ResetDevices();
        // A rectangle that extends with the section counts only with its top in the
        // least height.
        auto rect = s.objs().AddNewShape(1, 0, 50, 10, 70, false);
        rect->ExtendTo = 1;
        // The new rectangle spans 50..70. Its top, 50, sets the minimum, while its bottom, 70,
        // sets the maximum.
        QCOMPARE(s.objs().CalcMinHeight(), 50);
        s.objs().CalcHeight(mn, mx);
        QCOMPARE(mx, 70);
        Q_UNUSED(f);
    }

    // A new field copies TextColor from the report's field defaults but not their name. The
    // geometry comes from the arguments (X2 is the third one, 3). Index is the 1-based position,
    // and the parent is the owning section. Shape defaults pass DrawWidth the same way.
    void newObjectsCopyDefaults()
    {
        Section s;
        s.report.FieldDefaults->TextColor = 99;
        s.report.FieldDefaults->setName(QStringLiteral("ignored"));
        s.report.ShapeDefaults->VorObj().DrawWidth = 3;
        auto f = s.objs().AddNewField(1, 2, 3, 4, false);
        QCOMPARE(f->TextColor, 99);
        QCOMPARE(f->Name(), QStringLiteral("NewField"));
        QCOMPARE(f->VorObj().X2, 3);
        QCOMPARE(f->Index(), 1);
        QCOMPARE(f->ParentSection(), s.section);
        auto sh = s.objs().AddNewShape(1, 0, 0, 1, 1, false);
        QCOMPARE(sh->VorObj().DrawWidth, quint8(3));
        // A collection with no section refuses to add: it throws vb::Error and stays empty.
        VorObjects loose;
        QVERIFY_THROWS_EXCEPTION(vb::Error, loose.AddNewField(0, 0, 1, 1, false));
        QCOMPARE(loose.Count(), 0);
    }

    // With the last argument true, the previous selection is cleared, the new object gets state 2,
    // and the report is marked dirty.
    void userAddedObjectIsSelectedAndDirties()
    {
        Section s;
        auto a = s.objs().AddNewField(0, 0, 1, 1, false);
        a->setSelected(2);
        s.report.setIsDirty(false);
        auto b = s.objs().AddNewField(0, 0, 1, 1, true);
        QCOMPARE(a->Selected(), 0);
        QCOMPARE(b->Selected(), 2);
        QVERIFY(s.report.IsDirty());
    }

    // ObjectType 1 loads as a shape and 2 as an RTF; an element without ObjectType is a field. The
    // fourth element repeats the name F, and the stored name is kept as is rather than made
    // unique.
    void loadAndSave()
    {
        Section s;
        xml::Document doc;
        QVERIFY(doc.loadXML(
            QStringLiteral("<OBJECTS><OBJECT><ObjectType>1</ObjectType><Name>L</Name><ShapeType>1</"
                           "ShapeType></OBJECT>"
                           "<OBJECT><ObjectType>2</ObjectType><Name>R</Name></OBJECT>"
                           "<OBJECT><Name>F</Name><Value>v</Value></OBJECT>"
                           "<OBJECT><ObjectType>5</ObjectType><Name>F</Name></OBJECT></OBJECTS>")));
        s.objs().LoadNew(doc.documentElement(), false);
        QCOMPARE(s.objs().Count(), 4);
        QCOMPARE(s.objs().Item(1)->kind(), IVorObject::Kind::Shape);
        QCOMPARE(s.objs().Item(2)->kind(), IVorObject::Kind::RTF);
        QCOMPARE(s.objs().Item(3)->kind(), IVorObject::Kind::Field);
        QCOMPARE(s.objs().Item(4)->Name(), QStringLiteral("F")); // stored names are kept
        // Kept as a reference text: after the restore below, the same save text is expected again.
        const QString text = s.objs().SaveNew();

        // A restore reuses the objects in order; fewer elements leave the rest alone.
        std::static_pointer_cast<VorField>(s.objs().Item(3))->setValue(QStringLiteral("changed"));
        std::static_pointer_cast<VorField>(s.objs().Item(4))->setValue(QStringLiteral("kept"));
        QVERIFY(doc.loadXML(
            QStringLiteral("<OBJECTS><OBJECT><ObjectType>1</ObjectType><Name>L</Name></OBJECT>"
                           "<OBJECT><ObjectType>2</ObjectType><Name>R</Name></OBJECT>"
                           "<OBJECT><Name>F</Name><Value>v</Value></OBJECT></OBJECTS>")));
        // With true, the three elements are read into objects 1..3 and no objects are created, so
        // Count stays 4 and object 4 keeps "kept".
        s.objs().LoadNew(doc.documentElement(), true);
        QCOMPARE(s.objs().Count(), 4);
        QCOMPARE(std::static_pointer_cast<VorField>(s.objs().Item(3))->Value(),
                 QStringLiteral("v"));
        QCOMPARE(std::static_pointer_cast<VorField>(s.objs().Item(4))->Value(),
                 QStringLiteral("kept"));
        // Object 4 was loaded without a Value, so clearing it returns the collection to the saved
        // state and the save text matches again.
        std::static_pointer_cast<VorField>(s.objs().Item(4))->setValue(QString());
        QCOMPARE(s.objs().SaveNew(), text);

        // More elements than objects on a restore: the invalid-index error.
        QVERIFY(doc.loadXML(
            QStringLiteral("<OBJECTS>") +
            QString(5, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("<OBJECT/>")) +
            QStringLiteral("</OBJECTS>")));
        QVERIFY_THROWS_EXCEPTION(vb::Error, s.objs().LoadNew(doc.documentElement(), true));
    }

    // SaveNew rewrites each object's Index to its collection position, so b's stray 9 becomes 2.
    void saveRenumbers()
    {
        Section s;
        s.objs().AddNewField(0, 0, 1, 1, false);
        auto b = s.objs().AddNewField(0, 0, 1, 1, false);
        b->VorObj().Index = 9;
        s.objs().SaveNew();
        QCOMPARE(b->Index(), 2);
    }

    // The collection keeps its objects' names in an index: lookups and unique names
    // follow every rename (by the object, its inner object, a copy of another's name,
    // a script, a load), compare without regard to case, and forget what is cleared.
    void nameIndexFollowsRenames()
    {
        Section s;
        VorObjects& objs = s.objs();
        auto a = objs.AddNewField(0, 0, 1, 1, false);
        auto b = objs.AddNewField(0, 0, 1, 1, false);
        auto line = objs.AddNewShape(0, 0, 0, 1, 1, false);
        QCOMPARE(objs.Fields(QStringLiteral("newfield2")), b);

        a->setName(QStringLiteral("Total"));
        QCOMPARE(objs.Fields(QStringLiteral("TOTAL")), a);
        QVERIFY(!objs.Fields(QStringLiteral("NewField")));
        // Renaming a freed the bare name, so the next field takes "NewField" again rather than
        // NewField3.
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField"));

        b->VorObj().setName(QStringLiteral("Tax"));
        QCOMPARE(objs.Fields(QStringLiteral("tax")), b);
        QVERIFY(!objs.Fields(QStringLiteral("NewField2")));

        // A script sets the inner object's name.
        vb::Variant name(QStringLiteral("Net"));
        // The property is set through the scripting invoke path with one argument, and the lookup
        // follows it.
        b->VorObj().invoke(QStringLiteral("Name"), vb::CallType::PropertyLet, {&name, 1});
        QCOMPARE(objs.Fields(QStringLiteral("net")), b);
        QVERIFY(!objs.Fields(QStringLiteral("Tax")));

        // A copy of another object's name, and the object's own name made unique.
        a->DupplicateTo(*b, true);
        // DupplicateTo gave b a's name, so two fields are called Total and the lookup returns a,
        // which comes first.
        QCOMPARE(objs.Fields(QStringLiteral("Total")), a); // the first of the two
        objs.MakeUniqueName(*b, false);
        QCOMPARE(b->Name(), QStringLiteral("Total2"));
        QCOMPARE(objs.Fields(QStringLiteral("total2")), b);
        a->setName(QStringLiteral("Sum"));
        QCOMPARE(objs.Fields(QStringLiteral("Total2")), b);
        objs.MakeUniqueName(*b, false); // its own name does not count against it
        QCOMPARE(b->Name(), QStringLiteral("Total2"));

        // Turkish dotted and dotless I compare as I and i.
        a->setName(QString::fromUtf8("İade"));
        QCOMPARE(objs.Fields(QStringLiteral("iade")), a);
        QCOMPARE(objs.Fields(QString::fromUtf8("IADE")), a);

        // Kinds keep their own names.
        line->setName(QStringLiteral("Net"));
        QCOMPARE(objs.Shapes(QStringLiteral("net")), line);
        QVERIFY(!objs.Fields(QStringLiteral("net")));

        // An object cut from the collection by a script is filed again when it comes
        // back.
        vb::Variant nothing = vb::Variant::nothing();
        // Passing Nothing to VorObjs detaches a from the collection. The rename while detached
        // must not be left behind under an old name, and reattaching files a under "Away".
        a->VorObj().invoke(QStringLiteral("VorObjs"), vb::CallType::Method, {&nothing, 1});
        a->setName(QStringLiteral("Away"));
        vb::Variant back = vb::Variant::fromBorrowed(&objs);
        a->VorObj().invoke(QStringLiteral("VorObjs"), vb::CallType::Method, {&back, 1});
        QCOMPARE(objs.Fields(QStringLiteral("away")), a);

        // Clear also empties the name index, so the bare base name is free again.
        objs.Clear();
        QVERIFY(!objs.Fields(QStringLiteral("Away")));
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField"));
    }

    // Unique names count on from the first free number, also after names in the
    // middle of a run were taken away or given back.
    void uniqueNumbersFillGaps()
    {
        // Six fields get NewField and NewField2..NewField6.
        Section s;
        VorObjects& objs = s.objs();
        QList<std::shared_ptr<VorField>> fields;
        for (int i = 0; i < 6; ++i)
            fields << objs.AddNewField(0, 0, 1, 1, false);
        QCOMPARE(fields.last()->Name(), QStringLiteral("NewField6"));
        fields[2]->setName(QStringLiteral("Other"));      // frees NewField3
        // "newfield02" is not the same as NewField2, so NewField2 stays taken by fields[1].
        fields[4]->setName(QStringLiteral("newfield02")); // frees NewField5; not number 2
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField3"));
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField5"));
        // After 3 and 5 are filled, 2 through 6 are all taken, so the count goes on to 7.
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField7"));
        fields[0]->setName(QStringLiteral("NEWFIELD9")); // frees the bare name
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField"));
        // 8 is free, 9 is taken case-insensitively by NEWFIELD9, so the next field gets 10.
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField8"));
        QCOMPARE(objs.AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField10"));
        VorField f;
        f.setName(QStringLiteral("NewField4"));
        // Numbers 2..10 are all taken by now (fields[1], new, fields[3], new, fields[5], new, new,
        // fields[0], new), so the free field named NewField4 becomes NewField11.
        objs.MakeUniqueName(f, false);
        QCOMPARE(f.Name(), QStringLiteral("NewField11"));
    }

    // A file of objects named as the designer names them loads with its names; new
    // objects count on after them.
    void loadedNamesAreFiled()
    {
        Section s;
        QString text = QStringLiteral("<OBJECTS>");
        // Row 1 gets the bare name and rows 2..500 get NewField2..NewField500, matching the names
        // the designer hands out.
        for (int i = 1; i <= 500; ++i)
            text += QStringLiteral("<OBJECT><Name>NewField%1</Name></OBJECT>")
                        .arg(i == 1 ? QString() : QString::number(i));
        xml::Document doc;
        QVERIFY(doc.loadXML(text + QStringLiteral("</OBJECTS>")));
        s.objs().LoadNew(doc.documentElement(), false);
        QCOMPARE(s.objs().Count(), 500);
        QCOMPARE(s.objs().Fields(QStringLiteral("newfield250"))->Index(), 250);
        QCOMPARE(s.objs().AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField501"));
        // A restore reads the names again into the same objects.
        QVERIFY(
            doc.loadXML(QStringLiteral("<OBJECTS><OBJECT><Name>First</Name></OBJECT></OBJECTS>")));
        // A restore with one element renames only the first object, to First. This frees the bare
        // NewField, which the next added field takes.
        s.objs().LoadNew(doc.documentElement(), true);
        QCOMPARE(s.objs().Fields(QStringLiteral("first"))->Index(), 1);
        QVERIFY(!s.objs().Fields(QStringLiteral("NewField")));
        QCOMPARE(s.objs().AddNewField(0, 0, 1, 1, false)->Name(), QStringLiteral("NewField"));
    }

    // Clear detaches the removed objects (ParentSection becomes null) as well as emptying the
    // list. Destroy also drops the collection's own ParentSection.
    void clearAndDestroy()
    {
        Section s;
        auto f = s.objs().AddNewField(0, 0, 1, 1, false);
        f->setName(QStringLiteral("X"));
        s.objs().Clear();
        QCOMPARE(s.objs().Count(), 0);
        QVERIFY(!f->ParentSection());
        s.objs().AddNewField(0, 0, 1, 1, false);
        s.objs().Destroy();
        QVERIFY(!s.objs().ParentSection);
        QCOMPARE(s.objs().Count(), 0);
    }
};

// Generates main for this test class; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestVorObjects)
#include "tst_vorobjects.moc"
