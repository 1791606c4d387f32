/*
 * Unit tests for the report object layer: the shared VorObject geometry, hit-testing and XML
 * persistence, and the VorField, VorRTF and VorShape items built on it. Most tests build a Vorbook
 * with a MAIN group and a body section, add an item through the section's object list, and then
 * check save text, load results, measured heights, or calls recorded by a StubDevice. The
 * scripting locale is English outside the locale tests, which switch it and restore it with a
 * scope guard. Expected values are worked through from the corner coordinates each test sets.
 */
#include "common/XmlText.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/vb/Locale.h"
#include "propcache/PropertyCache.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include "tests/support/ProcessLocaleCheck.h"
#include "tests/support/StubDevice.h"

#include <QScopeGuard>
#include <QTest>

namespace {
using vortest::StubDevice;

// Loads the text into the caller's document and returns its root element, so the document must
// outlive the node passed to LoadNew.
xml::Node parse(xml::Document& doc, const QString& text)
{
    doc.loadXML(text);
    return doc.documentElement();
}
} // namespace

class TestVorObject : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vb::setLocale(vb::Locale::english()); }
    // Runs before every test function, so a test that leaves the process locale changed is caught
    // at the start of the next one.
    void init() { VOR_CHECK_PROCESS_LOCALE(); }

    void geometryRightToLeft()
    {
        // Corners may be stored right-to-left: Left and Width use the smaller X (10) and the
        // distance |50-10| = 40.
        VorObject o;
        o.X1 = 50;
        o.X2 = 10;
        QCOMPARE(o.Left(), 10);
        QCOMPARE(o.Width(), 40);
        // setLeft shifts both corners by 20-10 = 10 and keeps the width, so X1 becomes 60 and X2
        // becomes 20.
        o.setLeft(20);
        QCOMPARE(o.X1, 60);
        QCOMPARE(o.X2, 20);
        // setLeftX moves only the left edge, which is X2 here (20 to 5), so the width grows to 55.
        o.setLeftX(5);
        QCOMPARE(o.X2, 5);
        // setRight keeps the width of 60-5 = 55: the right corner X1 goes to 100, and X2 becomes
        // 100-55 = 45.
        o.setRight(100);
        QCOMPARE(o.X1, 100);
        QCOMPARE(o.X2, 45);
    }

    void sizes()
    {
        VorObject o;
        o.X1 = o.X2 = 10;
        // A width of 0 leaves both corners as they are; only a negative value raises.
        o.setWidth(0);
        QCOMPARE(o.X1, 10);
        QCOMPARE(o.X2, 10);
        try {
            // A negative width raises vb::Error 50000 with a property-style source. X1 is checked
            // afterwards to show the failed set changed nothing.
            o.setWidth(-1);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 50000);
            QCOMPARE(e.source(), QStringLiteral("Property Let Width"));
            QCOMPARE(e.description(), QStringLiteral("VorObject width cannot be <= 0"));
        }
        QCOMPARE(o.X1, 10);
        try {
            o.setHeight(-3);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(), QStringLiteral("VorObject height cannot be <= 0"));
        }
        // When the corners are equal, X1 is the one that moves (10+5 = 15). With Y1=2 and Y2=8,
        // setHeight keeps the top and moves Y2 to 2+10 = 12.
        o.setWidth(5);
        QCOMPARE(o.X1, 15); // equal corners: X1 moves
        o.Y1 = 2;
        o.Y2 = 8;
        o.setHeight(10);
        QCOMPARE(o.Y2, 12);
    }

    void centreRoundsHalfToEven()
    {
        VorObject o;
        // With zero width, the left edge is the centre rounded half to even: 12.5 gives 12 and
        // 13.5 gives 14.
        o.setCenter(12.5);
        QCOMPARE(o.Left(), 12);
        o.setCenter(13.5);
        QCOMPARE(o.Left(), 14);
        o.Y2 = 10;
        // Height is 10, so a middle of 20 puts the top at 20-10/2 = 15.
        o.setMiddle(20);
        QCOMPARE(o.Top(), 15);
    }

    void moveKeepsSizeForZero()
    {
        VorObject o;
        o.X2 = 10;
        o.Y2 = 4;
        // A width or height of 0 means keep the current size. The second call shows that -1 is
        // treated the same way: width becomes 3 and height stays 4.
        o.Move(5, 5, 0, 0);
        QCOMPARE(o.Left(), 5);
        QCOMPARE(o.Top(), 5);
        QCOMPARE(o.Width(), 10);
        QCOMPARE(o.Height(), 4);
        o.Move(1, 2, 3, -1);
        QCOMPARE(o.Width(), 3);
        QCOMPARE(o.Height(), 4);
    }

    void overflowRaises()
    {
        VorObject o;
        o.X2 = 10;
        o.X1 = 0;
        // Moving the left edge to the qint32 maximum would push the right corner past the range,
        // so the call raises and both corners stay at 0 and 10.
        QVERIFY_THROWS_EXCEPTION(vb::Error, o.setLeft(std::numeric_limits<qint32>::max()));
        QCOMPARE(o.X1, 0);
        QCOMPARE(o.X2, 10);
    }

    void selection()
    {
        VorObject o;
        // Value 3 is refused without an error, so selection stays 1; value 2 is then accepted.
        o.setSelected(1);
        o.setSelected(3);
        QCOMPARE(o.Selected(), 1);
        o.setSelected(2);
        QCOMPARE(o.Selected(), 2);
    }

    // Box 10..30 by 10..20. Edges and corners count as inside. FillStyle 1 with isShape true hits
    // only on the outline, while a solid fill or a non-shape hits anywhere in the box.
    void hitTest_data()
    {
        QTest::addColumn<int>("fillStyle");
        QTest::addColumn<bool>("isShape");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("hit");
        QTest::newRow("inside solid") << 0 << true << 15 << 15 << true;
        QTest::newRow("inside transparent shape") << 1 << true << 15 << 15 << false;
        QTest::newRow("edge transparent shape") << 1 << true << 10 << 15 << true;
        QTest::newRow("corner transparent shape") << 1 << true << 30 << 20 << true;
        QTest::newRow("inside transparent field") << 1 << false << 15 << 15 << true;
        QTest::newRow("edge inside") << 0 << false << 30 << 20 << true;
        QTest::newRow("outside") << 0 << false << 31 << 15 << false;
    }
    void hitTest()
    {
        QFETCH(int, fillStyle);
        QFETCH(bool, isShape);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, hit);
        VorObject o;
        o.X1 = 10;
        o.Y1 = 10;
        o.X2 = 30;
        o.Y2 = 20;
        o.FillStyle = fillStyle;
        QCOMPARE(o.IsPointIn(x, y, isShape), hit);
    }

    void concreteHitTests()
    {
        VorField f;
        f.VorObj().X2 = 20;
        f.VorObj().Y2 = 20;
        f.VorObj().FillStyle = 1;
        // The field is hit inside its box even though true was passed, and the shape is missed
        // inside even though false was passed. Each concrete type applies its own rule rather than
        // the flag.
        QVERIFY(f.IsPointIn(10, 10, true)); // a field tests its whole box
        VorShape s;
        s.VorObj().X2 = 20;
        s.VorObj().Y2 = 20;
        s.VorObj().FillStyle = 1;
        QVERIFY(!s.IsPointIn(10, 10, false));
        QVERIFY(s.IsPointIn(0, 10, false));
    }

    // Handles sit just outside the 10..30 by 10..20 box: corners at (9,9) and (31,21), edge
    // midpoints such as (20,9) and (9,15). The last row lies left of X1 by the given offset and is
    // outside the W handle.
    void sizeIcons_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("code");
        QTest::newRow("NW") << 9.0 << 9.0 << "NW";
        QTest::newRow("SE") << 31.0 << 21.0 << "SE";
        QTest::newRow("N") << 20.0 << 9.0 << "N";
        QTest::newRow("W") << 9.0 << 15.0 << "W";
        QTest::newRow("centre") << 20.0 << 15.0 << "";
        QTest::newRow("boundary outside") << 10.0 - 0.2645836109542069 << 9.0 << "";
    }
    void sizeIcons()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(QString, code);
        VorObject o;
        o.X1 = 10;
        o.Y1 = 10;
        o.X2 = 30;
        o.Y2 = 20;
        QString got = QStringLiteral("kept");
        // While unselected, the call returns false and leaves the out string as it was. A miss
        // while selected also leaves it unchanged, which is why the expected value falls back to
        // "kept".
        QVERIFY(!o.IsPointInSizeIcon(x, y, got)); // not selected
        QCOMPARE(got, QStringLiteral("kept"));
        o.setSelected(1);
        QCOMPARE(o.IsPointInSizeIcon(x, y, got), !code.isEmpty());
        QCOMPARE(got, code.isEmpty() ? QStringLiteral("kept") : code);
    }

    void commonSave()
    {
        VorObject def;
        VorObject o;
        o.Name = QStringLiteral(" A ");
        // Compared with a default object, only differing properties are written. Name is trimmed
        // in place before it is written.
        QCOMPARE(o.SaveNew(def, false), QStringLiteral("<Name>A</Name>\r\n"));
        QCOMPARE(o.Name, QStringLiteral("A"));
        o.ExtentedProperties = std::make_shared<PropertyCache>();
        // The true form writes every property, defaults included, such as ForeColor 0 and
        // DrawWidth 1, but leaves out the extended property block. The false form writes that
        // block whenever a cache is attached.
        const QString all = o.SaveNew(def, true);
        QVERIFY(all.contains(QStringLiteral("<ForeColor>0</ForeColor>")));
        QVERIFY(all.contains(QStringLiteral("<DrawWidth>1</DrawWidth>")));
        QVERIFY(!all.contains(QStringLiteral("ExtentedProperties")));
        QVERIFY(o.SaveNew(def, false).contains(QStringLiteral("<ExtentedProperties>\r\n")));
    }

    void commonLoad()
    {
        VorObject o;
        o.ForeColor = 77;
        o.ExtentedProperties = std::make_shared<PropertyCache>();
        xml::Document doc;
        // Elements that are absent keep their current value (ForeColor stays 77). X1 3.5 rounds to
        // 4, non-numeric Y2 becomes 0, and loading drops the extended property cache.
        o.LoadNew(
            parse(doc, QStringLiteral(
                           "<OBJECT><X1>3.5</X1><Y2>abc</Y2><DrawWidth>7</DrawWidth></OBJECT>")),
            false);
        QCOMPARE(o.ForeColor, 77);
        QCOMPARE(o.X1, 4);
        QCOMPARE(o.Y2, 0);
        QCOMPARE(o.DrawWidth, quint8(7));
        QVERIFY(!o.ExtentedProperties);
        // 300 does not fit the byte-sized DrawWidth, so the load raises instead of truncating.
        QVERIFY_THROWS_EXCEPTION(
            vb::Error,
            o.LoadNew(parse(doc, QStringLiteral("<OBJECT><DrawWidth>300</DrawWidth></OBJECT>")),
                      false));
    }

    void duplicateCopiesCommonState()
    {
        VorField a;
        a.setName(QStringLiteral("A"));
        a.VorObj().X2 = 9;
        a.VorObj().ExtentedProperties = std::make_shared<PropertyCache>();
        a.VorObj().setSelected(2);
        a.setValue(QStringLiteral("v"));
        a.TextFont().Name = QStringLiteral("Arial");
        a.RaisePostEvent = 1;
        VorField b;
        b.setValueState(1);
        // The copy without names takes geometry, value and font, but not the name, extended
        // properties or selection. It also resets ValueState to 0 and RaisePostEvent to 0, even
        // though the source has 1.
        a.DupplicateTo(b, false);
        QCOMPARE(b.Name(), QString());
        QCOMPARE(b.VorObj().X2, 9);
        QVERIFY(!b.VorObj().ExtentedProperties);
        QCOMPARE(b.Selected(), 0);
        QCOMPARE(b.Value(), QStringLiteral("v"));
        QCOMPARE(b.ValueState(), quint8(0));
        QCOMPARE(b.TextFont().Name, QStringLiteral("Arial"));
        QCOMPARE(b.RaisePostEvent, 0);
        a.DupplicateTo(b, true);
        QCOMPARE(b.Name(), QStringLiteral("A"));
        VorShape s;
        // Duplicating a field into a shape raises, so DupplicateTo requires a target of the same
        // kind.
        QVERIFY_THROWS_EXCEPTION(vb::Error, a.DupplicateTo(s, true));
    }

    void destroyedObjectStartsOver()
    {
        VorShape s;
        s.setName(QStringLiteral("x"));
        // Destroy clears the name, but the inner VorObject stays at the same address afterwards.
        s.Destroy();
        QCOMPARE(s.Name(), QString());
        VorObject* inner = &s.VorObj();
        QCOMPARE(&s.VorObj(), inner);
    }

    void fieldBuiltInDefaults()
    {
        VorField f;
        QCOMPARE(f.TextFont().Name, QStringLiteral("Courier New"));
        QCOMPARE(f.TextFont().Size, 10.0f);
        // Expected values are compared as stored; nothing here depends on what 162 or DrawStyle 5
        // stand for.
        QCOMPARE(f.TextFont().CharSet, qint16(162));
        QCOMPARE(f.TextColor, 0);
        QCOMPARE(f.HorzAlign, 0);
        QCOMPARE(f.MultiLine, 0);
        QCOMPARE(f.VorObj().DrawStyle, 5);
        QVERIFY(!f.IsPrintingComplete);
    }

    // Each row names one property as key=value. Out-of-range input falls back to a default:
    // charset outside 0..255 becomes 162 while 0 is kept, and nonzero flags become 1. Unknown enum
    // values and non-numeric booleans become 0.
    void fieldReadClamps_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("expected");
        QTest::newRow("charset -1") << "<FontCharSet>-1</FontCharSet>"
                                    << "cs=162";
        QTest::newRow("charset 300") << "<FontCharSet>300</FontCharSet>"
                                     << "cs=162";
        QTest::newRow("charset 0") << "<FontCharSet>0</FontCharSet>"
                                   << "cs=0";
        QTest::newRow("angle 3600") << "<FontAngle>3600</FontAngle>"
                                    << "angle=0";
        QTest::newRow("multiline 5") << "<MultiLine>5</MultiLine>"
                                     << "multi=1";
        QTest::newRow("postevent 7") << "<RaisePostEvent>7</RaisePostEvent>"
                                     << "post=1";
        QTest::newRow("fieldtype 9") << "<FieldType>9</FieldType>"
                                     << "type=0";
        QTest::newRow("case 6") << "<CaseFormat>6</CaseFormat>"
                                << "case=0";
        QTest::newRow("bold text") << "<FontBold>yes</FontBold>"
                                   << "bold=0";
        QTest::newRow("size") << "<FontSize>11.5</FontSize>"
                              << "size=11.5";
    }
    void fieldReadClamps()
    {
        QFETCH(QString, children);
        QFETCH(QString, expected);
        VorField f;
        xml::Document doc;
        f.LoadNew(parse(doc, QStringLiteral("<OBJECT>") + children + QStringLiteral("</OBJECT>")),
                  false);
        // Every property is read back into the map, but only the key named before '=' in the
        // expected text is compared, so one test body serves all rows.
        const QHash<QString, QString> got{
            {QStringLiteral("cs"), QString::number(f.TextFont().CharSet)},
            {QStringLiteral("angle"), QString::number(f.FontAngle)},
            {QStringLiteral("multi"), QString::number(f.MultiLine)},
            {QStringLiteral("post"), QString::number(f.RaisePostEvent)},
            {QStringLiteral("type"), QString::number(f.FieldType)},
            {QStringLiteral("case"), QString::number(f.CaseFormat)},
            {QStringLiteral("bold"), QString::number(f.TextFont().Bold)},
            {QStringLiteral("size"), QString::number(f.TextFont().Size)},
        };
        const QString key = expected.section(QLatin1Char('='), 0, 0);
        QCOMPARE(key + QLatin1Char('=') + got.value(key), expected);
    }

    // The writer puts a fractional font size with "." whatever the locale, so the file
    // means the same to every user; reading it back keeps the fraction under both
    // conventions. A file written in its author's notation ("10,5") reads in it.
    void fieldFontSizeRoundTrip_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("stored");
        // Adds an "en_US point" row and a "tr_TR point" row, both storing the dotted form.
        for (const bool turkish : {false, true}) {
            const char* l = turkish ? "tr_TR " : "en_US ";
            QTest::newRow(qPrintable(QLatin1String(l) + QLatin1String("point")))
                << turkish << "<FontSize>10.5</FontSize>";
        }
        QTest::newRow("tr_TR comma") << true << "<FontSize>10,5</FontSize>";
        QTest::newRow("en_US trailing zero") << false << "<FontSize>10.50</FontSize>";
    }
    void fieldFontSizeRoundTrip()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, stored);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        // The guard restores English even when a QCOMPARE returns early, so later tests are not
        // run under Turkish.
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        VorField def;
        VorField f;
        f.TextFont().Size = 10.5f;
        const QString text = f.SaveNew(def, false);
        QVERIFY2(text.contains(QStringLiteral("<FontSize>10.5</FontSize>")), qPrintable(text));
        const QString old = QStringLiteral("<OBJECT>") + stored + QStringLiteral("</OBJECT>");
        // Checks both the text this writer just produced and the stored form from the data row;
        // each must give back 10.5.
        for (const QString& file : {text, old}) {
            VorField back;
            xml::Document doc;
            back.LoadNew(parse(doc, file), false);
            QCOMPARE(back.TextFont().Size, 10.5f);
        }
    }

    // The file's whole numbers are written with "."; read so in every locale.
    void fieldWholeNumbersInEachLocale()
    {
        for (const bool turkish : {false, true}) {
            vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
            // The guard is inside the loop, so English is restored at the end of each pass before
            // the next locale is set.
            const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
            VorField f;
            xml::Document doc;
            f.LoadNew(parse(doc, QStringLiteral("<OBJECT><TextColor>12.7</TextColor>"
                                                "<ExcelCol>2.5</ExcelCol></OBJECT>")),
                      false);
            // Whole-number properties round half to even after a dotted parse in both locales:
            // 12.7 gives 13 and 2.5 gives 2.
            QCOMPARE(f.TextColor, 13);
            QCOMPARE(f.ExcelCol, 2);
        }
    }

    void fieldStrictNumbers()
    {
        VorField f;
        xml::Document doc;
        // Unlike the common Y2 property, which reads "abc" as 0, these field properties raise on
        // text that is not a number.
        QVERIFY_THROWS_EXCEPTION(
            vb::Error,
            f.LoadNew(parse(doc, QStringLiteral("<OBJECT><TextColor>red</TextColor></OBJECT>")),
                      false));
        QVERIFY_THROWS_EXCEPTION(
            vb::Error,
            f.LoadNew(parse(doc, QStringLiteral("<OBJECT><ExcelCol>x</ExcelCol></OBJECT>")),
                      false));
    }

    void fieldSavesOnlyDifferences()
    {
        VorField def;
        VorField f;
        // ObjectType and Value are written even when they equal the default; no other property
        // differs.
        QCOMPARE(f.SaveNew(def, false),
                 QStringLiteral(
                     "<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n<Value></Value>\r\n</OBJECT>\r\n"));
    }

    void rtfDefaultsAndText()
    {
        VorRTF def;
        VorRTF r;
        QCOMPARE(r.CanShrink, 1);
        QCOMPARE(r.EvaluateValue, 0);
        QVERIFY(r.IsPrintingComplete);
        QCOMPARE(r.SaveNew(def, false),
                 QStringLiteral("<OBJECT>\r\n<ObjectType>2</ObjectType>\r\n</OBJECT>\r\n"));
        // Saving against a fresh instance from create() in defaults mode writes an RTFDEFAULTS
        // block, includes defaults such as EvaluateValue, and omits the RTF text value.
        const QString d = r.SaveNew(*r.create(), true);
        QVERIFY(d.startsWith(QStringLiteral("<RTFDEFAULTS>\r\n")));
        QVERIFY(d.contains(QStringLiteral("<EvaluateValue>0</EvaluateValue>")));
        QVERIFY(!d.contains(QStringLiteral("Value>{")));
        xml::Document doc;
        // CanExpand 0.4 reads as 0, and CanSplit -3 reads as 1 because any nonzero value is a set
        // flag. A bare line feed in Value is stored as CR LF. After loading, ValueState is 1 and
        // CalcValue returns the text unchanged.
        r.LoadNew(parse(doc, QStringLiteral("<OBJECT><CanExpand>0.4</CanExpand><CanSplit>-3</"
                                            "CanSplit><Value>a\nb</Value></OBJECT>")),
                  false);
        QCOMPARE(r.CanExpand, 0);
        QCOMPARE(r.CanSplit, 1);
        QCOMPARE(r.Value, QStringLiteral("a\r\nb"));
        QCOMPARE(r.CalcValue(), r.Value);
        QCOMPARE(r.ValueState(), quint8(1));
    }

    void rtfHeights()
    {
        Vorbook report;
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        // Corners 10 and 30 give a box height of 20.
        auto r = g->Body()->VorObjs().AddNewRTF(0, 10, 50, 30, false);
        QCOMPARE(r->CalcHeight(), 1); // empty text, may shrink
        r->CanShrink = 0;
        // Reset is called after each change so the next CalcHeight measures again; without it the
        // earlier result could be returned.
        r->Reset();
        QCOMPARE(r->CalcHeight(), 20);
        r->CanShrink = 1;
        r->Value = QStringLiteral("{\\rtf1 x}");
        r->Reset();
        // One short line, measured outside a run at the display's resolution.
        const qint32 measured = r->CalcHeight();
        QVERIFY2(measured > 1 && measured < 20, qPrintable(QString::number(measured)));
        // For an autosizing section, minimum and maximum are both the item's top (10) plus its
        // measured height.
        qint32 mn = 0, mx = 0;
        g->Body()->VorObjs().CalcHeight(mn, mx);
        QCOMPARE(mn, 10 + measured);
        QCOMPARE(mx, 10 + measured);
        // With autosize off, the RTF reports its full box height of 20 without measuring.
        g->Body()->IsAutoSize = 0; // fixed sections do not measure
        QCOMPARE(r->CalcHeight(), 20);
    }

    void shapeLoadRules()
    {
        VorShape s;
        xml::Document doc;
        // ShapeType 5 and ExtendTo 7 are out of range, so each falls back to 0.
        s.LoadNew(
            parse(doc, QStringLiteral(
                           "<OBJECT><ShapeType>5</ShapeType><ExtendTo>7</ExtendTo></OBJECT>")),
            false);
        QCOMPARE(s.ShapeType, 0);
        QCOMPARE(s.ExtendTo, 0);
        // When ExtendWithSection and ExtendTo agree, the load succeeds and ExtendTo is 1.
        s.LoadNew(parse(doc, QStringLiteral("<OBJECT><ShapeType>2</ShapeType><ExtendWithSection>1</"
                                            "ExtendWithSection><ExtendTo>1</ExtendTo></OBJECT>")),
                  false);
        QCOMPARE(s.ShapeType, 2);
        QCOMPARE(s.ExtendTo, 1);
        // The older spelling is taken; ExtendTo beside it saying otherwise would be dropped.
        try {
            // The error text reports where the conflicting ExtendTo element sits in the parsed
            // text.
            s.LoadNew(parse(doc, QStringLiteral("<OBJECT><ExtendWithSection>1</ExtendWithSection>"
                                                "<ExtendTo>3</ExtendTo></OBJECT>")),
                      false);
            QFAIL("ExtendTo that says otherwise was taken");
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(), QStringLiteral("ExtendTo cannot be kept: the shape takes "
                                                     "ExtendTo, 1, from ExtendWithSection (line 1, "
                                                     "column 49)"));
        }
        VorShape def;
        VorShape line;
        // A default shape writes only its ObjectType of 1. Defaults mode omits ObjectType and
        // ShapeType altogether.
        QCOMPARE(line.SaveNew(def, false),
                 QStringLiteral("<OBJECT>\r\n<ObjectType>1</ObjectType>\r\n</OBJECT>\r\n"));
        const QString d = def.SaveNew(*def.create(), true);
        QVERIFY(!d.contains(QStringLiteral("ObjectType")));
        QVERIFY(!d.contains(QStringLiteral("ShapeType")));
    }

    void shapeRestoreTakesDefaults()
    {
        Vorbook report;
        report.ShapeDefaults->VorObj().ForeColor = 255;
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        // A new shape takes its ForeColor from the report's ShapeDefaults, so 255 is expected
        // straight away.
        auto s = g->Body()->VorObjs().AddNewShape(1, 0, 0, 10, 10, false);
        QCOMPARE(s->VorObj().ForeColor, 255);
        s->VorObj().ForeColor = 5; // a script changed it during a run
        s->ShapeType = 2;
        xml::Document doc;
        // The true argument restores from the defaults, putting ForeColor back to 255. ShapeType
        // is not taken from the text: the element says 1 but the value stays 2.
        s->LoadNew(
            parse(doc, QStringLiteral(
                           "<OBJECT><ObjectType>1</ObjectType><ShapeType>1</ShapeType></OBJECT>")),
            true);
        QCOMPARE(s->VorObj().ForeColor, 255);
        QCOMPARE(s->ShapeType, 2); // not read on a restore
    }

    void penOnDevice_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expected");
        // Pen width is DrawWidth times ScaleFactor rounded half to even, with a minimum of 1: 1.5
        // gives 2, 0.4 gives 1 and 2.5 gives 2. Style 5 is never scaled.
        QTest::newRow("1.5 widens") << 1.5 << 0 << 1 << 2;
        QTest::newRow("0.4 stays 1") << 0.4 << 0 << 1 << 1;
        QTest::newRow("2.5 half to even") << 2.5 << 0 << 1 << 2;
        QTest::newRow("no line not scaled") << 3.0 << 5 << 1 << 1;
    }
    void penOnDevice()
    {
        QFETCH(double, scale);
        QFETCH(int, style);
        QFETCH(int, width);
        QFETCH(int, expected);
        Vorbook report;
        report.ScaleFactor = scale;
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto s = g->Body()->VorObjs().AddNewShape(1, 0, 0, 10, 10, false);
        s->VorObj().DrawStyle = style;
        s->VorObj().DrawWidth = quint8(width);
        s->VorObj().ForeColor = 0x123456;
        StubDevice dev(gdi::DrawingDevice::Kind::Printer);
        qint32 x = 0, y = 0;
        // The device is also checked for draw mode 13, scale mode 6 and the shape's ForeColor,
        // which PrintTo sets on it.
        s->VorObj().PrintTo(dev, x, y);
        QCOMPARE(dev.drawWidth, expected);
        QCOMPARE(dev.drawMode, 13);
        QCOMPARE(dev.scaleMode, 6);
        QCOMPARE(dev.foreColor, 0x123456);
    }

    void zeroWidthPenBecomesNoLine()
    {
        VorShape s;
        s.VorObj().DrawWidth = 0;
        s.VorObj().DrawStyle = 0;
        StubDevice dev(gdi::DrawingDevice::Kind::Screen);
        qint32 x = 0, y = 0;
        // PrintTo rewrites the object itself, not only the pen: a zero width becomes 1 and the
        // style becomes 5.
        s.VorObj().PrintTo(dev, x, y);
        QCOMPARE(s.VorObj().DrawWidth, quint8(1));
        QCOMPARE(s.VorObj().DrawStyle, 5);
    }

    void printerMarginCorrection()
    {
        Vorbook report;
        report.Margins.Left = 6;
        report.Margins.Top = 4;
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto f = g->Body()->VorObjs().AddNewField(12, 48, 20, 50, false);
        qint32 x = 0, y = 0;
        StubDevice screen(gdi::DrawingDevice::Kind::Screen);
        StubDevice printer(gdi::DrawingDevice::Kind::Printer);
        // With printer margins in use, the screen output adds them (12+6, 48+4 = 18, 52) and the
        // printer output keeps 12, 48. With them off, the printer output subtracts them (6, 44)
        // and the screen output is unshifted.
        f->PrintTo(screen, x, y);
        QCOMPARE(QPoint(x, y), QPoint(18, 52));
        f->PrintTo(printer, x, y);
        QCOMPARE(QPoint(x, y), QPoint(12, 48));
        report.UsePrinterMargins = 0;
        f->PrintTo(printer, x, y);
        QCOMPARE(QPoint(x, y), QPoint(6, 44));
        f->PrintTo(screen, x, y);
        QCOMPARE(QPoint(x, y), QPoint(12, 48));
    }

    void shapesOnDevice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRect>("corners"); // X1, Y1, X2, Y2 as left, top, right, bottom
        QTest::addColumn<int>("fillStyle");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("call");
        // Lines are drawn from X1,Y1 to X2,Y2 as given. Type 1 draws a box, filled when FillStyle
        // is 0. Scale 2 doubles every coordinate. Type 2 draws a circle.
        QTest::newRow("rising line")
            << 0 << QRect(QPoint(10, 30), QPoint(50, 10)) << 0 << 1.0 << "Line 10,30,50,10";
        QTest::newRow("falling line")
            << 0 << QRect(QPoint(10, 10), QPoint(50, 30)) << 0 << 1.0 << "Line 10,10,50,30";
        QTest::newRow("outlined box")
            << 1 << QRect(QPoint(10, 20), QPoint(40, 25)) << 1 << 1.0 << "Line 10,20,40,25 box";
        QTest::newRow("filled box") << 1 << QRect(QPoint(10, 20), QPoint(40, 25)) << 0 << 1.0
                                    << "Line 10,20,40,25 box fill";
        QTest::newRow("zoomed box")
            << 1 << QRect(QPoint(10, 20), QPoint(40, 25)) << 1 << 2.0 << "Line 20,40,80,50 box";
        QTest::newRow("circle") << 2 << QRect(QPoint(0, 0), QPoint(8, 6)) << 0 << 1.0
                                << "Circle 0,0,8,6";
    }
    void shapesOnDevice()
    {
        QFETCH(int, type);
        QFETCH(QRect, corners);
        QFETCH(int, fillStyle);
        QFETCH(double, scale);
        QFETCH(QString, call);
        Vorbook report;
        report.ScaleFactor = scale;
        // Printer margins are turned off so the screen output is not shifted by them and the
        // logged coordinates match the corners.
        report.UsePrinterMargins = 0;
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        auto s = g->Body()->VorObjs().AddNewShape(type, corners.left(), corners.top(),
                                                  corners.right(), corners.bottom(), false);
        s->VorObj().FillStyle = fillStyle;
        StubDevice dev(gdi::DrawingDevice::Kind::Screen);
        qint32 x = 0, y = 0;
        s->PrintTo(dev, x, y);
        QCOMPARE(dev.log, QStringList{call});
        // A hidden item draws nothing at all.
        s->setVisible(0);
        dev.log.clear();
        s->PrintTo(dev, x, y);
        QVERIFY(dev.log.isEmpty());
    }

    void pageItemKinds()
    {
        std::unique_ptr<VorPageItem> f = std::make_unique<VorField>();
        std::unique_ptr<VorPageItem> r = std::make_unique<VorRTF>();
        std::unique_ptr<VorPageItem> s = std::make_unique<VorShape>();
        QCOMPARE(f->itemKind(), VorPageItem::Kind::Field);
        QCOMPARE(r->itemKind(), VorPageItem::Kind::RTF);
        QCOMPARE(s->itemKind(), VorPageItem::Kind::Shape);
        // Destroy is reached through the base pointer on an item just created.
        s->Destroy();
        // The factory builds one fresh item of each concrete type; the checks only confirm the
        // dynamic type.
        const VorPageItemFactory make = ReportObjectPageItems();
        QVERIFY(dynamic_cast<VorField*>(make.field().get()));
        QVERIFY(dynamic_cast<VorShape*>(make.shape().get()));
        QVERIFY(dynamic_cast<VorRTF*>(make.rtf().get()));
    }

    void pageCopyPlacementAndExtend()
    {
        Vorbook report;
        report.UserMarginLeft = 2;
        report.UserMarginTop = 3;
        report.PageStart = 40;
        report.setPrintablePage(190, 80);
        VorGroup* g = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        VorSection* body = g->Body();
        body->IsAutoSize = 0;
        body->Height = 30;
        auto line = body->VorObjs().AddNewShape(0, 10, 5, 10, 20, false);
        line->ExtendTo = 1;
        body->setRunTimeSectionID(7);
        VorShape copy;
        qint32 x = 0, y = 0;
        // x is X1 plus UserMarginLeft (10+2 = 12), and y is Y1 plus UserMarginTop and PageStart
        // (5+3+40 = 48). The copy also records the run-time section ID and its parent section.
        line->PrintToCopy(copy, x, y);
        QCOMPARE(x, 12);
        QCOMPARE(y, 48);
        QCOMPARE(copy.VorObj().RunTimeSectionID, 7);
        QCOMPARE(copy.ParentSection(), body);
        QCOMPARE(copy.VorObj().Y1, 48);
        // ExtendTo 1 stretches Y2 to the section bottom: the section starts at 48-5 = 43 and is 30
        // high, so Y2 is 73.
        QCOMPARE(copy.VorObj().Y2, 73); // 48 + 30 - 5
        // A printable height of 60 caps the stretched bottom at 60.
        report.setPrintablePage(190, 60);
        line->PrintToCopy(copy, x, y);
        QCOMPARE(copy.VorObj().Y2, 60);

        // ExtendTo 2 stretches X2 instead. With a repeat width of 60 after one horizontal step it
        // ends at 120; with no repeat width it reaches the printable width of 190.
        line->ExtendTo = 2;
        body->setRepeatCount(3);
        body->setRepeatWidth(60);
        body->NextHorizontalPosition();
        line->PrintToCopy(copy, x, y);
        QCOMPARE(copy.VorObj().X2, 120);
        body->setRepeatWidth(0);
        body->ResetHorizontalPosition();
        line->PrintToCopy(copy, x, y);
        QCOMPARE(copy.VorObj().X2, 190);

        auto rect = body->VorObjs().AddNewShape(1, 0, 0, 10, 10, false);
        // With ExtendTo 3 the rectangle's copy keeps its own height of 10.
        rect->ExtendTo = 3;
        rect->PrintToCopy(copy, x, y);
        QCOMPARE(copy.VorObj().Y2 - copy.VorObj().Y1, 10);
    }
};

QTEST_MAIN(TestVorObject)
#include "tst_vorobject.moc"
