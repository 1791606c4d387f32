/*
 * Exercises report sections, groups, section menus and font helpers through Qt Test slots. Most
 * slots build a Fixture, then change properties and compare the getters or the text SaveNew
 * writes. The Fixture's report holds an inner group MAIN with a body and an outer group with a
 * header and a footer. Load slots feed XML through the local parse helper into LoadNew, then check
 * the values read or the refusal message returned. initTestCase prepares the environment in a
 * temporary directory before any slot runs. The font slots pass a Chooser callback where an
 * interactive chooser would answer.
 */
#include "tests/support/ReportFixtures.h"

#include "common/XmlText.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "propcache/PropertyCache.h"
#include "report/KelFont.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"

#include <QTest>

namespace {
// Loads the text into the caller's document and returns its root element. The caller keeps the
// document alive for as long as it reads the returned node.
xml::Node parse(xml::Document& doc, const QString& text)
{
    doc.loadXML(text);
    return doc.documentElement();
}
} // namespace

class TestSections : public QObject
{
    Q_OBJECT
private:
    // Lives as long as the test object, so whatever the environment setup places in it outlasts
    // every slot.
    QTemporaryDir m_dir;

    // A report whose single group holds a header, a footer and an inner body group.
    struct Fixture
    {
        Vorbook report;
        VorGroup* outer = nullptr;
        VorGroup* inner = nullptr;
        // MAIN gets only a body and Outer only a header and a footer. Slots therefore reach a body
        // through inner and a header or footer through outer.
        Fixture()
        {
            inner = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
            inner->setBody(std::make_unique<VorSection>());
            outer = report.InsertNewGroup(QStringLiteral("Outer"), nullptr);
            outer->setHeader(std::make_unique<VorSection>());
            outer->setFooter(std::make_unique<VorSection>());
        }
    };

private Q_SLOTS:
    // Runs once, before the first test slot.
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    void newSectionsText()
    {
        Fixture f;
        // A new body writes AutoSize, KeepTogether and RepeatCount, then an empty OBJECTS block,
        // each on its own CRLF-terminated line inside BODY.
        QCOMPARE(f.inner->Body()->SaveNew(),
                 QStringLiteral(
                     "<BODY>\r\n<AutoSize>1</AutoSize>\r\n<KeepTogether>0</KeepTogether>\r\n"
                     "<RepeatCount>1</RepeatCount>\r\n<OBJECTS>\r\n</OBJECTS>\r\n</BODY>\r\n"));
        // A new header's text differs from the body's only in its tag and in having no
        // KeepTogether element.
        QCOMPARE(f.outer->Header()->SaveNew(),
                 QStringLiteral(
                     "<HEADER>\r\n<AutoSize>1</AutoSize>\r\n"
                     "<RepeatCount>1</RepeatCount>\r\n<OBJECTS>\r\n</OBJECTS>\r\n</HEADER>\r\n"));
        // A section with SectionType 7, outside any group, writes no wrapping tag, so its text
        // begins straight at AutoSize.
        VorSection loose;
        loose.SectionType = 7;
        QVERIFY(!loose.SaveNew().contains(QStringLiteral("BODY")));
        QVERIFY(loose.SaveNew().startsWith(QStringLiteral("<AutoSize>1</AutoSize>\r\n")));
    }

    // Some flags come in exclusive pairs, and setting one to 1 clears the other. For a footer the
    // pair is IsAligned and ForceNewPage; for a header it is ForceNewPage and RepeatEveryPage.
    void exclusiveFlags()
    {
        Fixture f;
        VorSection* footer = f.outer->Footer();
        footer->setIsAligned(1);
        QCOMPARE(footer->ForceNewPage(), 0);
        footer->setForceNewPage(1);
        QCOMPARE(footer->IsAligned(), 0);
        QCOMPARE(footer->ForceNewPage(), 1);

        VorSection* header = f.outer->Header();
        // A header starts with KeepTogether already set to 1.
        QCOMPARE(header->KeepTogether(), 1);
        // RepeatEveryPage set after ForceNewPage clears it, and ForceNewPage set again clears
        // RepeatEveryPage in turn, so the later setter wins.
        header->setForceNewPage(1);
        header->setRepeatEveryPage(1);
        QCOMPARE(header->ForceNewPage(), 0);
        header->setForceNewPage(1);
        QCOMPARE(header->RepeatEveryPage(), 0);

        VorSection* body = f.inner->Body();
        // A body does not take RepeatEveryPage or KeepTogether: both still read 0 after being set
        // to 1.
        body->setRepeatEveryPage(1);
        QCOMPARE(body->RepeatEveryPage(), 0);
        body->setKeepTogether(1);
        QCOMPARE(body->KeepTogether(), 0);
    }

    // Scripts pass -1 as true, and each of these setters stores it as 1, as the getters show.
    void scriptTrueStoresOne()
    {
        Fixture f;
        VorSection* s = f.outer->Header();
        s->setIsVisible(0);
        s->setVisible(-1);
        QCOMPARE(s->IsVisible(), 1);
        s->setRepeatEveryPage(-1);
        QCOMPARE(s->RepeatEveryPage(), 1);
        s->setKeepTogether(-1);
        QCOMPARE(s->KeepTogether(), 1);
        f.outer->Footer()->setIsAligned(-1);
        QCOMPARE(f.outer->Footer()->IsAligned(), 1);
    }

    void horizontalRepeat()
    {
        Fixture f;
        VorSection* body = f.inner->Body();
        // A count of 1 reads back as 0 while the width is still 0, yet the saved text keeps
        // RepeatCount 1.
        body->setRepeatCount(1);
        QCOMPARE(body->RepeatCount(), 0);
        QCOMPARE(body->RepeatWidth(), 0);
        QVERIFY(body->SaveNew().contains(QStringLiteral("<RepeatCount>1</RepeatCount>")));
        // A count of 256 and a width of 32768 are refused with vb::Error.
        QVERIFY_THROWS_EXCEPTION(vb::Error, body->setRepeatCount(256));
        QVERIFY_THROWS_EXCEPTION(vb::Error, body->setRepeatWidth(32768));

        // With 3 repeats 50 apart, HorizontalPosition steps through 0, 50 and 100.
        // NextHorizontalPosition answers true while another position follows and false on the
        // third call, after which CurrentHorzRepeat is back at 0.
        body->setRepeatCount(3);
        body->setRepeatWidth(50);
        QList<int> positions;
        QList<bool> answers;
        for (int i = 0; i < 3; ++i) {
            positions << body->HorizontalPosition();
            answers << body->NextHorizontalPosition();
        }
        QCOMPARE(positions, (QList<int>{0, 50, 100}));
        QCOMPARE(answers, (QList<bool>{true, true, false}));
        QCOMPARE(body->CurrentHorzRepeat(), quint8(0));

        // A cross-tab group never repeats its body.
        f.inner->CrossTabType = 1;
        QVERIFY(!body->NextHorizontalPosition());
        f.inner->CrossTabType = 0;

        // Without a distance there is no repeat, anywhere.
        body->setRepeatWidth(0);
        body->setRepeatCount(3);
        QVERIFY(!body->NextHorizontalPosition());
        // With no distance the position stays at 0.
        QCOMPARE(body->HorizontalPosition(), 0);
    }

    // The rows map an AutoSize value to auto and gap. A value of 4 turns auto-size on with a gap
    // of 3, one less, and 1 gives gap 0; 0 or a missing element leaves it off.
    void readRules_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        QTest::newRow("autosize gap") << "<BODY><AutoSize>4</AutoSize></BODY>"
                                      << "auto=1 gap=3 h=25";
        QTest::newRow("autosize 0") << "<BODY><AutoSize>0</AutoSize></BODY>"
                                    << "auto=0 gap=0 h=25";
        // Height defaults to 25, and a Height element replaces it only when positive: 0 and -5
        // both leave 25.
        QTest::newRow("autosize absent") << "<BODY><Height>30</Height></BODY>"
                                         << "auto=0 gap=0 h=30";
        QTest::newRow("height 0 kept") << "<BODY><AutoSize>1</AutoSize><Height>0</Height></BODY>"
                                       << "auto=1 gap=0 h=25";
        QTest::newRow("height negative kept")
            << "<BODY><AutoSize>1</AutoSize><Height>-5</Height></BODY>"
            << "auto=1 gap=0 h=25";
        // A fractional Height of 12.5 is read as 12.
        QTest::newRow("height rounded")
            << "<BODY><AutoSize>1</AutoSize><Height>12.5</Height></BODY>"
            << "auto=1 gap=0 h=12";
    }
    void readRules()
    {
        QFETCH(QString, element);
        QFETCH(QString, expected);
        VorSection s;
        xml::Document doc;
        // Passing false makes this a plain load, unlike restoreStateResetsScripts, which passes
        // true.
        s.LoadNew(parse(doc, element), false);
        QCOMPARE(QStringLiteral("auto=%1 gap=%2 h=%3")
                     .arg(s.IsAutoSize)
                     .arg(s.AutoSizeGap)
                     .arg(s.Height),
                 expected);
    }

    // A file that sets both flags of an exclusive pair still loads, and only one flag survives. In
    // both files here, the element written later is the one kept.
    void bothOfPairInFile()
    {
        Fixture f;
        xml::Document doc;
        f.outer->Footer()->LoadNew(
            parse(doc,
                  QStringLiteral(
                      "<FOOTER><IsAligned>1</IsAligned><ForceNewPage>1</ForceNewPage></FOOTER>")),
            false);
        QCOMPARE(f.outer->Footer()->ForceNewPage(), 1);
        QCOMPARE(f.outer->Footer()->IsAligned(), 0);
        f.outer->Header()->LoadNew(
            parse(doc, QStringLiteral("<HEADER><ForceNewPage>1</ForceNewPage><RepeatEveryPage>1</"
                                      "RepeatEveryPage></HEADER>")),
            false);
        QCOMPARE(f.outer->Header()->RepeatEveryPage(), 1);
        QCOMPARE(f.outer->Header()->ForceNewPage(), 0);
    }

    // A flag element holding text that is not a number makes LoadNew throw vb::Error rather than
    // fall back to a default.
    void nonNumericFlagFailsLoad()
    {
        VorSection s;
        xml::Document doc;
        QVERIFY_THROWS_EXCEPTION(
            vb::Error,
            s.LoadNew(parse(doc, QStringLiteral("<BODY><IsVisible>abc</IsVisible></BODY>")),
                      false));
    }

    // Loading with true resets Script to empty and Height to its default 25, although the text has
    // neither element. The 90 set beforehand therefore does not survive.
    void restoreStateResetsScripts()
    {
        Fixture f;
        VorSection* body = f.inner->Body();
        body->Script = QStringLiteral("changed");
        body->Height = 90;
        xml::Document doc;
        body->LoadNew(parse(doc, QStringLiteral("<BODY><AutoSize>1</AutoSize><OBJECTS/></BODY>")),
                      true);
        QCOMPARE(body->Script, QString());
        QCOMPARE(body->Height, 25);
    }

    // Only the upper-case @SUMOF(...)@ marker is registered, so @sumof(Other)@ adds nothing and
    // the count is 1. The sum is kept on the parent group's FieldSums under the lowercased name
    // amount.
    void sumFieldsRegistered()
    {
        Fixture f;
        auto fld = f.outer->Footer()->VorObjs().AddNewField(0, 0, 10, 5, false);
        fld->setValue(QStringLiteral("Total: @SUMOF(Amount)@ and @sumof(Other)@"));
        f.outer->Footer()->RegisterSumFields();
        QVERIFY(f.outer->FieldSums);
        QCOMPARE(f.outer->FieldSums->Count(), 1);
        QVERIFY(f.outer->FieldSums->ItemExists(QStringLiteral("amount")));
        QCOMPARE(f.outer->FieldSums->Item(QStringLiteral("amount"))->Name(),
                 QStringLiteral("amount"));
    }

    // Name joins the group's name and the section type's name. Shapes of type 2 and type 0 both
    // count toward ShapeCount, and the added field is reachable from its group as newfield.
    void namesAndCounts()
    {
        Fixture f;
        QCOMPARE(f.outer->Header()->Name(), QStringLiteral("Outer Header"));
        QCOMPARE(f.inner->Body()->SectionTypeName(), QStringLiteral("Body"));
        f.inner->Body()->VorObjs().AddNewField(0, 0, 1, 1, false);
        f.inner->Body()->VorObjs().AddNewShape(2, 0, 0, 1, 1, false);
        f.inner->Body()->VorObjs().AddNewShape(0, 0, 0, 1, 1, false);
        QCOMPARE(f.inner->Body()->FieldCount(), qint16(1));
        QCOMPARE(f.inner->Body()->ShapeCount(), qint16(2));
        QCOMPARE(f.inner->Body()->RTFCount(), qint16(0));
        QVERIFY(f.inner->Fields(QStringLiteral("newfield")));
    }

    // With auto-size on, the height follows the one shape, 40, plus AutoSizeGap: 40 + 2 gives 42,
    // which mn also receives. With auto-size off, the fixed Height of 30 is returned whatever the
    // shape.
    void fixedSectionHeight()
    {
        Fixture f;
        VorSection* body = f.inner->Body();
        body->VorObjs().AddNewShape(1, 0, 5, 10, 40, false);
        qint32 mn = 0, mx = 0;
        QCOMPARE(body->CalcHeight(mn, mx), 40);
        QCOMPARE(body->CalcMinHeight(), 40);
        body->AutoSizeGap = 2;
        QCOMPARE(body->CalcHeight(mn, mx), 42);
        QCOMPARE(mn, 42);
        body->IsAutoSize = 0;
        body->Height = 30;
        QCOMPARE(body->CalcHeight(mn, mx), 30);
        QCOMPARE(body->CalcMinHeight(), 30);
    }

    // Groups

    void groupByFields()
    {
        // The setter trims each name around the commas and keeps spellings and repeats in the
        // text. GroupByValues holds Region and REGION once, giving 2.
        VorGroup g;
        g.setGroupByFields(QStringLiteral(" Region , city ,REGION "));
        QCOMPARE(g.GroupByFields(), QStringLiteral("Region,city,REGION"));
        QCOMPARE(g.GroupByValues().Count(), 2);
        // An empty string clears both the text and the values. InitDefaults does the same for a
        // list that was set.
        g.setGroupByFields(QString());
        QCOMPARE(g.GroupByFields(), QString());
        QCOMPARE(g.GroupByValues().Count(), 0);
        g.setGroupByFields(QStringLiteral("a"));
        g.InitDefaults();
        QCOMPARE(g.GroupByFields(), QString());
        QCOMPARE(g.GroupByValues().Count(), 0);
    }

    // A default group writes only its Name and then its body's own text, between GROUP tags.
    void groupDefaultText()
    {
        Fixture f;
        QCOMPARE(f.inner->SaveNew(), QStringLiteral("<GROUP>\r\n<Name>MAIN</Name>\r\n") +
                                         f.inner->Body()->SaveNew() +
                                         QStringLiteral("</GROUP>\r\n"));
    }

    // The older spellings of a group's data source and cross-tab type are read as the
    // file format says (DataSourceType, else the first older flag set; CrossTab before
    // CrossTabType). One beside the spelling taken must say the same: one that says
    // otherwise is refused naming it, as the next save would drop what it says.
    void groupLegacyAndClamps_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("crossTab");
        QTest::addColumn<QString>("refused"); // the message; empty: loads
        QTest::newRow("UseParentRS") << "<UseParentRS>1</UseParentRS>" << 2 << 0 << "";
        QTest::newRow("older flags that agree")
            << "<UseQueryString>0</UseQueryString><UseParentRS>1</UseParentRS>"
               "<UseParentCrossTabValues>0</UseParentCrossTabValues>"
            << 2 << 0 << "";
        // With two older flags set, the first one, UseQueryString, supplies 1. The disagreeing
        // UseParentRS is named in the refusal together with its position.
        QTest::newRow("two older flags set")
            << "<UseQueryString>1</UseQueryString><UseParentRS>1</UseParentRS>" << 1 << 0
            << "UseParentRS cannot be kept: group \"\" takes its data source, 1, from "
               "UseQueryString (line 3, column 42)";
        QTest::newRow("cross values")
            << "<UseParentCrossTabValues>1</UseParentCrossTabValues>" << 3 << 0 << "";
        QTest::newRow("type and an older flag that agree")
            << "<DataSourceType>2</DataSourceType><UseParentRS>1</UseParentRS>" << 2 << 0 << "";
        QTest::newRow("type and an older flag that disagree")
            << "<DataSourceType>0</DataSourceType><UseParentRS>1</UseParentRS>" << 0 << 0
            << "UseParentRS cannot be kept: group \"\" takes its data source, 0, from "
               "DataSourceType (line 3, column 42)";
        // DataSourceType is taken as written, even 9.
        QTest::newRow("type not clamped") << "<DataSourceType>9</DataSourceType>" << 9 << 0 << "";
        // CrossTab 5 agrees with CrossTabType 2 because 5 is clamped to 2, as the crosstab 5 row
        // shows; -1 is clamped to 0.
        QTest::newRow("CrossTab and CrossTabType that agree")
            << "<CrossTab>5</CrossTab><CrossTabType>2</CrossTabType>" << 0 << 2 << "";
        QTest::newRow("CrossTab and CrossTabType that disagree")
            << "<CrossTab>1</CrossTab><CrossTabType>2</CrossTabType>" << 0 << 1
            << "CrossTabType cannot be kept: group \"\" takes its cross-tab type, 1, from "
               "CrossTab (line 3, column 30)";
        QTest::newRow("crosstab 5") << "<CrossTabType>5</CrossTabType>" << 0 << 2 << "";
        QTest::newRow("crosstab -1") << "<CrossTabType>-1</CrossTabType>" << 0 << 0 << "";
    }
    void groupLegacyAndClamps()
    {
        QFETCH(QString, children);
        QFETCH(int, source);
        QFETCH(int, crossTab);
        QFETCH(QString, refused);
        Vorbook r;
        QString why;
        const bool loaded = r.LoadNew(testsupport::wrapReport(QStringLiteral("<GROUP>") + children +
                                                              QStringLiteral("<BODY/></GROUP>")),
                                      nullptr, false, &why);
        QCOMPARE(why, refused);
        // A refusal makes LoadNew return false with the message in why; an empty message goes with
        // a successful load.
        QCOMPARE(loaded, refused.isEmpty());
        if (!loaded)
            return;
        // Values are checked only for loads that succeeded, on the group read from the wrapped
        // text.
        QCOMPARE(r.FirstGroup()->DataSourceType, source);
        QCOMPARE(r.FirstGroup()->CrossTabType, crossTab);
    }

    // The queries come from the first of three forms a group has (QueryString,
    // DataCount with Data1 to DataN, Data entries); what another form beside it holds,
    // or a DataN the count does not reach, would be dropped and is refused. A query that
    // cannot be read fails the load naming its element and line; the report keeps what
    // it had.
    void queryForms_data()
    {
        QTest::addColumn<QString>("group");  // the GROUP's children before its BODY
        QTest::addColumn<QString>("result"); // the queries "name=sql;...", or "kept|why"
        QTest::newRow("QueryString") << "<QueryString>SELECT 1</QueryString>"
                                     << "main=SELECT 1;";
        // Each DataN is split at its first dash into name and query text, so r-y - z gives the
        // name r and the query y - z.
        QTest::newRow("DataCount")
            << "<DataCount>2</DataCount><Data1>q-x</Data1><Data2>r-y - z</Data2>"
            << "q=x;r=y - z;";
        // A Data entry without a Query gets empty query text.
        QTest::newRow("Data entries")
            << "<Data><Name>d</Name><Query>y</Query></Data><Data><Name>e</Name></Data>"
            << "d=y;e=;";
        QTest::newRow("Data beside DataCount")
            << "<DataCount>1</DataCount><Data1>q-x</Data1><Data><Name>d</Name></Data>"
            << "kept|Data cannot be kept: group \"\" takes its queries from DataCount (line 3, "
               "column 50)";
        // QueryString outranks DataCount even when written after it, so the DataCount is the
        // element refused.
        QTest::newRow("DataCount beside QueryString")
            << "<DataCount>1</DataCount><QueryString>x</QueryString>"
            << "kept|DataCount cannot be kept: group \"\" takes its queries from QueryString "
               "(line 3, column 8)";
        QTest::newRow("a DataN beyond the count")
            << "<DataCount>1</DataCount><Data1>q-x</Data1><Data2>r-y</Data2>"
            << "kept|Data2 cannot be kept: group \"\" reads Data1 to Data1, as its DataCount "
               "says (line 3, column 50)";
        QTest::newRow("a DataN without a count")
            << "<Data><Name>d</Name></Data><Data1>q-x</Data1>"
            << "kept|Data1 cannot be kept: group \"\" takes its queries from Data (line 3, "
               "column 35)";
        // A count that the DataN elements do not reach fails the reading itself, and the message
        // names DataCount and the missing Data2.
        QTest::newRow("a DataN the count reaches missing")
            << "<DataCount>2</DataCount><Data1>q-x</Data1>"
            << "kept|DataCount cannot be read: group \"\" has no Data2 of the 2 it counts "
               "(line 3, column 8)";
        QTest::newRow("no dash")
            << "<DataCount>1</DataCount><Data1>nodash</Data1>"
            << "kept|Data1 cannot be read: no \"-\" between the query's name and its text: "
               "nodash (line 3, column 32)";
        // Query names clash regardless of case, so a and A are the same key.
        QTest::newRow("a query name given twice")
            << "<Data><Name>a</Name><Query>1</Query></Data><Data><Name>A</Name><Query>2</Query>"
               "</Data>"
            << "kept|Data cannot be read: This key is already associated with an element of "
               "this collection (line 3, column 51)";
        QTest::newRow("a query name the rule refuses")
            << "<Data><Name>1st</Name><Query>1</Query></Data>"
            << "kept|Data cannot be read: Name must begin with a letter or underscore (line 3, "
               "column 8)";
    }
    void queryForms()
    {
        QFETCH(QString, group);
        QFETCH(QString, result);
        Vorbook r;
        // Set before loading, so a refused load can show in the result that the report kept its
        // own Name.
        r.Name = QStringLiteral("kept");
        QString why;
        if (!r.LoadNew(testsupport::wrapReport(QStringLiteral("<GROUP>") + group +
                                               QStringLiteral("<BODY/></GROUP>")),
                       nullptr, false, &why)) {
            QCOMPARE(r.Name + QLatin1Char('|') + why, result);
            return;
        }
        QString queries;
        VorDataSet& data = r.FirstGroup()->GroupDataSet();
        // The group's data set is indexed from 1 through a long Variant, and each entry
        // contributes name=query; to the compared text.
        for (int i = 1; i <= data.Count(); ++i) {
            const auto d = data.GetData(vb::Variant::fromLong(i));
            queries += d->sName + u'=' + d->sQuery + u';';
        }
        QCOMPARE(queries, result);
    }

    // A save and a reload with true bring back Script and the header's visibility from the text.
    // GroupByFields is left empty because the text holds none, and saving again reproduces the
    // same text.
    void restoreStateEmptiesGroupScripts()
    {
        Fixture f;
        f.outer->Script = QStringLiteral("s");
        f.outer->CrossTabRowsField = QStringLiteral("r");
        const QString text = f.report.SaveNew();
        f.outer->Script = QStringLiteral("changed");
        f.outer->setGroupByFields(QStringLiteral("x"));
        f.outer->Header()->setIsVisible(0);
        QVERIFY(f.report.LoadNew(text, nullptr, true));
        QCOMPARE(f.outer->Script, QStringLiteral("s"));
        QCOMPARE(f.outer->GroupByFields(), QString());
        QCOMPARE(f.outer->Header()->IsVisible(), 1);
        QCOMPARE(f.report.SaveNew(), text);
    }

    // setHeader gives the section it receives SectionType 0, KeepTogether 1 and this group as
    // ParentGroup.
    void sectionSetter()
    {
        VorGroup g;
        auto s = std::make_unique<VorSection>();
        VorSection* raw = s.get();
        g.setHeader(std::move(s));
        QCOMPARE(raw->SectionType, 0);
        QCOMPARE(raw->KeepTogether(), 1);
        QCOMPARE(raw->ParentGroup, &g);
        g.setHeader(std::unique_ptr<VorSection>(raw)); // the same section: left alone
        QCOMPARE(g.Header(), raw);
        // nullptr leaves the group without a header.
        g.setHeader(nullptr);
        QVERIFY(!g.Header());
    }

    // Menus

    void menuKeys()
    {
        // Menus are keyed by type and name joined with a dash, compared without case. Adding
        // DRILL/a therefore replaces Drill/A in its place at position 1 and keeps the new
        // spelling.
        VorSectionMenus m;
        m.Add(QStringLiteral("Drill"), QStringLiteral("A"), QStringLiteral("c1"),
              QStringLiteral("v1"), 0);
        m.Add(QStringLiteral("Other"), QStringLiteral("B"), {}, {}, 0);
        auto e = m.Add(QStringLiteral("DRILL"), QStringLiteral("a"), QStringLiteral("c2"), {}, 1);
        QCOMPARE(m.Count(), 2);
        QCOMPARE(m.Item(1), e);
        QCOMPARE(e->MenuType, QStringLiteral("DRILL"));
        QVERIFY(m.ItemExists(QStringLiteral("drill"), QStringLiteral("A")));
        QVERIFY(!m.MoveUp(QStringLiteral("drill"), QStringLiteral("A"))); // exact match only
        QCOMPARE(m.Item(QStringLiteral("drill-a")), e);
        // A position past the count gives no item.
        QVERIFY(!m.Item(3));
    }

    void menuMoves()
    {
        // Moving within an empty list, moving the first item up and moving the last item down each
        // return false.
        VorSectionMenus m;
        QVERIFY(!m.MoveDown(QStringLiteral("t"), QStringLiteral("a")));
        for (const char* n : {"a", "b", "c"})
            m.Add(QStringLiteral("t"), QString::fromLatin1(n), {}, {}, 0);
        QVERIFY(!m.MoveUp(QStringLiteral("t"), QStringLiteral("a")));
        QVERIFY(!m.MoveDown(QStringLiteral("t"), QStringLiteral("c")));
        // A move swaps the item with its neighbour; positions count from 1.
        QVERIFY(m.MoveDown(QStringLiteral("t"), QStringLiteral("b")));
        QCOMPARE(m.Item(2)->Name, QStringLiteral("c"));
        QCOMPARE(m.Item(3)->Name, QStringLiteral("b"));
        QVERIFY(m.MoveUp(QStringLiteral("t"), QStringLiteral("b")));
        QCOMPARE(m.Item(2)->Name, QStringLiteral("b"));
        // Lookup by the joined key ignores case.
        QCOMPARE(m.Item(QStringLiteral("T-B"))->Name, QStringLiteral("b"));
    }

    void menuRemove()
    {
        VorSectionMenus m;
        m.Add(QStringLiteral("t"), QStringLiteral("a"), {}, {}, 0);
        m.Add(QString(), QStringLiteral("1"), {}, {}, 0); // key "-1"
        m.Remove(QStringLiteral("1"));                    // a string is a key, and "1" is none
        QCOMPARE(m.Count(), 2);
        // A number removes by position, counting from 1.
        m.Remove(vb::Variant::fromLong(1));
        QCOMPARE(m.Count(), 1);
        QCOMPARE(m.Item(1)->Name, QStringLiteral("1"));
        m.Remove(QStringLiteral("-1"));
        QCOMPARE(m.Count(), 0);
    }

    void menuText()
    {
        VorSectionMenus m;
        // An empty menu list writes no text at all. A blank-only or empty value is left out of a
        // Menu's text.
        QCOMPARE(m.SaveNew(), QString());
        m.Add(QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("   "), QString(), 0);
        QCOMPARE(m.SaveNew(),
                 QStringLiteral("<MENUS>\r\n<Menu>\r\n<MenuType>t</MenuType>\r\n<Name>a</"
                                "Name>\r\n</Menu>\r\n</MENUS>\r\n"));
        xml::Document doc;
        VorSectionMenus back;
        // A ValueFromField that is not a number makes LoadNew throw vb::Error.
        QVERIFY_THROWS_EXCEPTION(
            vb::Error, back.LoadNew(parse(
                           doc, QStringLiteral("<MENUS><Menu><Name>x</Name><ValueFromField>abc</"
                                               "ValueFromField></Menu></MENUS>"))));
    }

    // Fonts

    void fontBytes()
    {
        // Into a 32-byte buffer, StringToBytes writes the name and zero-fills the rest. A name
        // longer than the buffer is cut at 32 bytes.
        QByteArray bytes(32, 'x');
        StringToBytes(bytes, QStringLiteral("Arial"));
        QCOMPARE(bytes, QByteArray("Arial") + QByteArray(27, '\0'));
        QCOMPARE(BytesToString(bytes), QStringLiteral("Arial"));
        QByteArray small(32, 'x');
        StringToBytes(small, QString(40, QLatin1Char('a')));
        QCOMPARE(small, QByteArray(32, 'a'));
        // An empty array grows to hold the converted text, and BytesToString turns those bytes
        // back into the same string.
        QByteArray empty;
        StringToBytes(empty, QStringLiteral("Şık"));
        QCOMPARE(empty, QByteArray("\xDE\xFDk"));
        QCOMPARE(BytesToString(empty), QStringLiteral("Şık"));
    }

    void fontChooseFlags()
    {
        KelFont font;
        font.Name = QStringLiteral("Arial");
        font.Size = 10;
        qint32 dc = -1, owner = -1, color = 0, mn = 0, mx = 0, flags = 0;
        // A default-constructed Chooser carries no callback, so Choose returns false.
        const KelFont::Chooser none;
        QVERIFY(!font.Choose(none, dc, owner, color, mn, mx, flags));
        // Choose also rewrites dc to 0 and adds the screen-fonts, effects and init-to-logfont
        // flags.
        QCOMPARE(dc, 0);
        QCOMPARE(flags,
                 KelFont::CF_SCREENFONTS | KelFont::CF_EFFECTS | KelFont::CF_INITTOLOGFONTSTRUCT);
        // CF_APPLY and CF_ENABLEHOOK are dropped while CF_PRINTERFONTS stays. With mx at 72,
        // CF_LIMITSIZE is added.
        qint32 f2 = KelFont::CF_PRINTERFONTS | KelFont::CF_APPLY | KelFont::CF_ENABLEHOOK;
        mx = 72;
        font.Choose(none, dc, owner, color, mn, mx, f2);
        QCOMPARE(f2, KelFont::CF_PRINTERFONTS | KelFont::CF_EFFECTS | KelFont::CF_LIMITSIZE |
                         KelFont::CF_INITTOLOGFONTSTRUCT);
        // CharSet 300 makes Choose throw vb::Error.
        font.CharSet = 300;
        QVERIFY_THROWS_EXCEPTION(vb::Error, font.Choose(none, dc, owner, color, mn, mx, flags));
    }

    void fontChooseConfirmed()
    {
        KelFont font;
        font.Name = QStringLiteral("Arial");
        font.Size = 10;
        // The callback edits the request's font and colour. Returning true makes Choose take them
        // over and report true.
        const KelFont::Chooser confirms = [](KelFont::ChooseRequest& req) {
            req.font->Name = QStringLiteral("DejaVu Sans");
            req.font->Size = 10.5f;
            req.font->Bold = true;
            req.color = 0xFF;
            return true;
        };
        qint32 dc = 0, owner = 0, color = 0, mn = 0, mx = 0, flags = 0;
        QVERIFY(font.Choose(confirms, dc, owner, color, mn, mx, flags));
        QCOMPARE(font.Name, QStringLiteral("DejaVu Sans"));
        QCOMPARE(font.Size, 10.5f);
        QVERIFY(font.Bold);
        QCOMPARE(color, 0xFF);
        // Returning false leaves the font as it was, even though the callback changed the
        // request's name.
        const KelFont::Chooser cancels = [](KelFont::ChooseRequest& req) {
            req.font->Name = QStringLiteral("Other");
            return false;
        };
        QVERIFY(!font.Choose(cancels, dc, owner, color, mn, mx, flags));
        QCOMPARE(font.Name, QStringLiteral("DejaVu Sans"));
    }

    void userCharset()
    {
        // The default locale is saved and set back at the end, so later slots see it unchanged.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // GetUserCharset follows QLocale's default locale: 162 for Turkish and 0 for US English.
        QCOMPARE(GetUserCharset(), qint16(162));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(GetUserCharset(), qint16(0));
        QLocale::setDefault(saved);
    }

    void fontCopyToOrder()
    {
        // Records the name of each call CopyTo makes on the target, in order.
        struct Target : vb::Object
        {
            QStringList order;
            QString typeName() const override { return QStringLiteral("Font"); }
            vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant>) override
            {
                order << name;
                return {};
            }
        } target;
        KelFont font;
        font.CopyTo(target);
        // CopyTo sets CharSet first, then the name, the size and the four style flags.
        QCOMPARE(target.order, (QStringList{"CharSet", "Name", "Size", "Bold", "Italic",
                                            "Underline", "Strikethrough"}));
    }
};

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSections)
#include "tst_sections.moc"
