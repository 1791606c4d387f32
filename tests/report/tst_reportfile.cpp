/*
 * Qt Test cases for reading and writing report files. Each slot builds a Vorbook from a data file,
 * from hand-made bytes or from text, loads it with LoadNew, LoadReportFile or LoadReportBytes, and
 * checks the members, the exact error text or the saved text. Most round-trip checks follow one
 * order: load, SaveNew, load that text into a fresh Vorbook, then compare the second save with the
 * first; a further LoadNew with the restore flag reads back into the same objects. A refused load
 * is checked to leave the earlier report alone, usually by setting Name to "kept" beforehand. The
 * static helpers flatten the group chain into short strings, or build and compare sets of element
 * paths from the reader's own element list.
 */
#include "tests/support/ReportFixtures.h"

#include "common/ReportText.h"
#include "common/XmlText.h"

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/xml/Dom.h"
#include "propcache/PropertyCache.h"
#include "report/ReportFile.h"
#include "report/ReportFileElements.h"
#include "report/ReportParameters.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/VorSectionMenus.h"
#include "tests/support/GroupNameCases.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/UnkeptFiles.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>

#include <functional>

#include <sys/stat.h>

using namespace testsupport;

// Qt Test runs the private slots in the order they are declared, with initTestCase first. Every
// slot makes its own Vorbook, so the reports share no state; the file system and the protection
// key folder are shared.
class TestReportFile : public QObject
{
    Q_OBJECT
private:
    // One scratch folder for the whole run, created with the test object and removed with it.
    // Slots write files such as huge.vor, encoding.vor and wide.vor into it, each opened with
    // Truncate so that one data row's file replaces the previous row's. Its "key" subfolder is the
    // protection key folder that slots changing the key folder set back at their end.
    QTemporaryDir m_dir;

    static QString saveText(Vorbook& r)
    {
        const QString text = r.SaveNew();
        return text;
    }

    // The group chain, outermost first: each group's name with its sections (H header,
    // B body, F footer; a height other than 25 mm after the letter), e.g.
    // "X(H F) MAIN(B)".
    static QString chainOf(const Vorbook& r)
    {
        // Sections appear in the fixed order header, body, footer, whatever order the file gave
        // them. A report without groups yields an empty string.
        QStringList groups;
        // Only the single chain from FirstGroup down through SubGroup is visited, so a group not
        // linked into it would not appear.
        for (const VorGroup* g = r.FirstGroup(); g; g = g->SubGroup()) {
            QStringList sections;
            // A null section pointer is skipped. A group with a 9 mm header and a 25 mm footer
            // therefore shows as "X(H9 F)", and a group with no sections at all as "X()".
            for (const auto& [letter, s] :
                 {std::pair{u'H', g->Header()}, {u'B', g->Body()}, {u'F', g->Footer()}})
                if (s)
                    sections << QString(letter) +
                                    (s->Height == 25 ? QString() : QString::number(s->Height));
            // The group's own Name() is used as stored, so a group kept under a lower-case or
            // over-long name from a file shows exactly that name.
            groups << g->Name() + u'(' + sections.join(u' ') + u')';
        }
        return groups.join(u' ');
    }

    // Each section's objects by name, in chain order: "X Header: F; MAIN Body: G, H".
    static QString objectsOf(const Vorbook& r)
    {
        QStringList out;
        for (const VorGroup* g = r.FirstGroup(); g; g = g->SubGroup())
            for (VorSection* s : {g->Header(), g->Body(), g->Footer()}) {
                // Sections with no objects are left out entirely, so a chain whose sections are
                // all empty gives "", which the chain tests compare against.
                if (!s || s->VorObjs().Count() == 0)
                    continue;
                QStringList names;
                // VorObjs is indexed from 1 up to and including Count, not from 0.
                for (int i = 1; i <= s->VorObjs().Count(); ++i)
                    names << s->VorObjs().Objects(i)->Name();
                // The label is the section's own Name(), such as "MAIN Body" or "X Header", so it
                // carries the group's name as well as the section kind.
                out << s->Name() + QStringLiteral(": ") + names.join(QStringLiteral(", "));
            }
        return out.join(QStringLiteral("; "));
    }

    // A report file holding every element of the reader's list at every place once (the
    // older spellings aside), with values the writer writes back: fields, shapes and rich
    // texts in a header, which repeats across and is aligned, a footer that starts a new
    // page, and the body of the inner group.
    static QString fullFile()
    {
        using reportfile::Place;
        using reportfile::Take;
        // Element text by tag, used at every place that takes the tag: every section gets Height 9
        // and every object gets FontSize 12. fullElement uses "1" for any tag missing here. The
        // same table serves the report, groups, sections, parameters and objects alike.
        const QHash<QString, QString> samples = {
            {QStringLiteral("ConnectionString"),
             QStringLiteral("Provider=SQLite;Data Source=none.sqlite")},
            {QStringLiteral("CommandTimeout"), QStringLiteral("45")},
            {QStringLiteral("ConnectionTimeout"), QStringLiteral("20")},
            {QStringLiteral("NumberOfCopies"), QStringLiteral("2")},
            {QStringLiteral("PaperSize"), QStringLiteral("256")},
            {QStringLiteral("PageWidth"), QStringLiteral("200")},
            {QStringLiteral("PageHeight"), QStringLiteral("150")},
            {QStringLiteral("UsePrinterMargins"), QStringLiteral("0")},
            {QStringLiteral("Visible"), QStringLiteral("0")},
            {QStringLiteral("IsVisible"), QStringLiteral("0")},
            {QStringLiteral("KeepTogether"), QStringLiteral("0")},
            {QStringLiteral("ForceNewPage"), QStringLiteral("0")},
            {QStringLiteral("Height"), QStringLiteral("9")},
            {QStringLiteral("AutoSize"), QStringLiteral("3")},
            {QStringLiteral("RepeatCount"), QStringLiteral("3")},
            {QStringLiteral("RepeatWidth"), QStringLiteral("40")},
            {QStringLiteral("X2"), QStringLiteral("30")},
            {QStringLiteral("Y2"), QStringLiteral("40")},
            {QStringLiteral("ForeColor"), QStringLiteral("255")},
            {QStringLiteral("FillColor"), QStringLiteral("0")},
            {QStringLiteral("TextColor"), QStringLiteral("255")},
            {QStringLiteral("DrawWidth"), QStringLiteral("3")},
            {QStringLiteral("FillStyle"), QStringLiteral("2")},
            {QStringLiteral("FontName"), QStringLiteral("Arial")},
            {QStringLiteral("FontSize"), QStringLiteral("12")},
            {QStringLiteral("FontAngle"), QStringLiteral("900")},
            {QStringLiteral("FontCharSet"), QStringLiteral("0")},
            {QStringLiteral("ExcelCol"), QStringLiteral("2")},
            {QStringLiteral("CanExpand"), QStringLiteral("0")},
            {QStringLiteral("CanShrink"), QStringLiteral("0")},
            {QStringLiteral("CanSplit"), QStringLiteral("0")},
            {QStringLiteral("Type"), QStringLiteral("N")},
            {QStringLiteral("Value"), QStringLiteral("5")},
            {QStringLiteral("Values"), QStringLiteral("1:one")},
            {QStringLiteral("VALUE"), QStringLiteral("red")},
            {QStringLiteral("DATATYPE"), QStringLiteral("T")},
            {QStringLiteral("GroupByFields"), QStringLiteral("a,b")},
            {QStringLiteral("Query"), QStringLiteral("SELECT 1")},
            {QStringLiteral("TextFormat"), QStringLiteral("0.00")},
            {QStringLiteral("DBType"), QStringLiteral("SQL")}};
        // The Name or NAME text for each place, so each named element in the built file has its
        // own name. For example the header's field, shape and rich text are F, S and R. MAIN is
        // not listed here because the nested group is written as literal text.
        const QHash<Place, QString> names = {{Place::Report, QStringLiteral("Full")},
                                             {Place::Param, QStringLiteral("Limit")},
                                             {Place::Item, QStringLiteral("Color")},
                                             {Place::Addin, QStringLiteral("Acme.One")},
                                             {Place::FieldDefaults, QStringLiteral("D")},
                                             {Place::ShapeDefaults, QStringLiteral("DS")},
                                             {Place::RTFDefaults, QStringLiteral("DR")},
                                             {Place::Group, QStringLiteral("Outer")},
                                             {Place::Data, QStringLiteral("main")},
                                             {Place::Menu, QStringLiteral("M")},
                                             {Place::Field, QStringLiteral("F")},
                                             {Place::Shape, QStringLiteral("S")},
                                             {Place::RTF, QStringLiteral("R")}};
        // The file is this declaration plus one REPORT element built recursively from
        // Place::Report. Each element sits on its own CRLF-ended line, which everyRefusalSaysWhere
        // relies on when it splits the text and treats one line as one value.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n") +
               fullElement(Place::Report, QStringLiteral("REPORT"), samples, names);
    }

    // The element `tag` of the place holding every element the place takes, as fullFile.
    static QString fullElement(reportfile::Place place, const QString& tag,
                               const QHash<QString, QString>& samples,
                               const QHash<reportfile::Place, QString>& names)
    {
        using reportfile::Place;
        using reportfile::Take;
        // The opening tag, every value child and the closing tag each end in CRLF. This keeps one
        // element per line throughout the built text.
        QString out = u'<' + tag + QStringLiteral(">\r\n");
        // Children are written in the order elementsAt lists them for this place. The saved text
        // is compared only as a set of element paths, so that order does not have to match the
        // writer's.
        for (const reportfile::Element& e : reportfile::elementsAt(place)) {
            const QString t = QString::fromLatin1(e.tag);
            // Entries flagged newer are left out, and so are the chain entries (groups and
            // sections). The chain is appended by hand after the loop, so it has exactly the shape
            // the reader accepts: a header, a footer and one nested group holding a body.
            if (e.newer || e.take == Take::Chain)
                continue;
            // A Value entry is a leaf holding text. Every other entry is a container whose
            // children come from its inner place.
            if (e.take == Take::Value) {
                // The default objects keep what a new object has, so that the objects'
                // own values differ from theirs and are written.
                static const QHash<QString, QString> fresh = {
                    {QStringLiteral("ForeColor"), QStringLiteral("0")},
                    {QStringLiteral("FillColor"), QStringLiteral("16777215")},
                    {QStringLiteral("DrawStyle"), QStringLiteral("5")},
                    {QStringLiteral("FillStyle"), QStringLiteral("0")},
                    {QStringLiteral("DrawWidth"), QStringLiteral("1")},
                    {QStringLiteral("CaseFormat"), QStringLiteral("0")},
                    {QStringLiteral("TextColor"), QStringLiteral("0")},
                    {QStringLiteral("FontName"), QStringLiteral("Courier New")},
                    {QStringLiteral("FontSize"), QStringLiteral("10")},
                    {QStringLiteral("FontCharSet"), QStringLiteral("162")},
                    {QStringLiteral("CanExpand"), QStringLiteral("1")},
                    {QStringLiteral("CanShrink"), QStringLiteral("1")},
                    {QStringLiteral("CanSplit"), QStringLiteral("1")},
                    {QStringLiteral("RaisePostEventParameter"), QString()}};
                // Inside FIELDDEFAULTS, SHAPEDEFAULTS and RTFDEFAULTS the values come from the
                // fresh table rather than samples. That leaves the objects' own sample values
                // different from their defaults.
                const bool defaults = place == Place::FieldDefaults ||
                                      place == Place::ShapeDefaults || place == Place::RTFDefaults;
                // Tags of two letters that start with X or Y, such as X1 or Y2, count as
                // positions. They keep their sample value even inside a defaults element.
                const bool position = t.size() == 2 && (t.startsWith(u'X') || t.startsWith(u'Y'));
                // Any tag not listed in samples falls back to "1".
                QString v = samples.value(t, QStringLiteral("1"));
                // In a defaults element, every tag other than a position, Visible and Name takes
                // its fresh value, and "0" when fresh has none. For example FontSize is "10" in
                // FIELDDEFAULTS but "12" on the field itself, and FontName is the fresh name
                // rather than the sample one.
                if (defaults && !position && t != u"Visible" && t != u"Name")
                    v = fresh.value(t, QStringLiteral("0"));
                // These overrides come last and win over both tables. Name and NAME get the
                // place's name; ObjectType is 1 for a shape, 2 for a rich text and 0 otherwise;
                // Value becomes "text" everywhere except on a parameter, which keeps the sample
                // "5".
                if (t == u"Name" || t == u"NAME")
                    v = names.value(place);
                else if (t == u"ObjectType")
                    v = place == Place::Shape ? QStringLiteral("1")
                        : place == Place::RTF ? QStringLiteral("2")
                                              : QStringLiteral("0");
                else if (t == u"Value" && place != Place::Param)
                    v = QStringLiteral("text");
                // The value is inserted without escaping. Every text in the two tables is plain,
                // so the built file parses.
                out += QStringLiteral("<%1>%2</%1>\r\n").arg(t, v);
            } else if (e.inner == Place::Object) {
                for (const Place kind : {Place::Field, Place::Shape, Place::RTF})
                    out += fullElement(kind, t, samples, names);
            } else {
                // Any other container recurses into the place its entry leads to, written under
                // the entry's own tag.
                out += fullElement(e.inner, t, samples, names);
            }
        }
        // The report gets exactly one top-level GROUP, appended after all of its own elements.
        if (place == Place::Report)
            out += fullElement(Place::Group, QStringLiteral("GROUP"), samples, names);
        // Only the outer group recurses into a full HEADER. Its FOOTER only sets ForceNewPage, and
        // the nested MAIN group with an empty BODY is literal text. The recursion into
        // Place::Group therefore happens once, and the chain is Outer(H F) around MAIN(B).
        if (place == Place::Group)
            out += fullElement(Place::Section, QStringLiteral("HEADER"), samples, names) +
                   QStringLiteral("<FOOTER>\r\n<ForceNewPage>1</ForceNewPage>\r\n</FOOTER>\r\n"
                                  "<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n</BODY>\r\n"
                                  "</GROUP>\r\n");
        // The closing tag uses the same tag the caller passed in, so one place can be written
        // under different tags, such as the three object kinds under the OBJECTS entry's tag.
        return out + QStringLiteral("</") + tag + QStringLiteral(">\r\n");
    }

    // Each element of a report's text as "PLACE/TAG", its place found by the reader's list.
    static QSet<QString> elementsOf(const QString& text)
    {
        using reportfile::Place;
        xml::Document doc;
        // A text that does not parse gives one marker entry. A comparison against the expected set
        // then fails visibly instead of comparing two empty sets.
        if (!doc.loadXML(text))
            return {QStringLiteral("<does not parse>")};
        QSet<QString> out;
        // The lambda is held in a std::function so that it can call itself while walking nested
        // elements.
        std::function<void(const xml::Node&, Place)> walk = [&](const xml::Node& node,
                                                                Place place) {
            // An OBJECT's place is decided from the node itself, so its children are recorded
            // under the field, shape or rich-text place its ObjectType picks.
            if (place == Place::Object)
                place = reportfile::objectPlace(node);
            for (const xml::Node& child : node.childNodes()) {
                // Text, comments and processing instructions between elements are skipped; only
                // element children are recorded.
                if (!child.isElement())
                    continue;
                const QString tag = child.nodeName();
                // taken looks the tag up at this place. A tag the place does not take is still
                // recorded, so the set comparison exposes it, but it is not descended into.
                const reportfile::Element* e = unkeptfiles::taken(place, tag);
                out.insert(reportfile::placeName(place) + u'/' + tag);
                // Only containers are walked further, at the inner place their entry names; value
                // elements are leaves.
                if (e && e->take != reportfile::Take::Value)
                    walk(child, e->inner);
            }
        };
        // The walk starts at the document element, whatever its tag, treated as the report's
        // place.
        walk(doc.documentElement(), Place::Report);
        return out;
    }

    // The same of the list: every element each place takes, older spellings aside, at the
    // places today's elements lead to.
    static QSet<QString> elementsOfList()
    {
        using reportfile::Place;
        QSet<QString> out;
        std::function<void(Place)> walk = [&](Place place) {
            for (const reportfile::Element& e : reportfile::elementsAt(place)) {
                // Entries flagged newer are skipped here as in fullElement, so both sets are built
                // over the same elements.
                if (e.newer)
                    continue;
                const QString key = reportfile::placeName(place) + u'/' + QLatin1String(e.tag);
                // A container key met before is not walked again, which ends the recursion when
                // the list leads back to a place it has already visited. Value keys are simply
                // inserted again, which changes nothing in the set.
                if (out.contains(key) && e.take != reportfile::Take::Value)
                    continue;
                // The key has the same "PLACE/TAG" form as elementsOf uses, so the two sets can be
                // compared directly.
                out.insert(key);
                // A container holding objects leads to all three object places, matching the three
                // elements fullElement writes for it.
                if (e.inner == Place::Object)
                    for (const Place kind : {Place::Field, Place::Shape, Place::RTF})
                        walk(kind);
                else if (e.take != reportfile::Take::Value)
                    walk(e.inner);
            }
        };
        // Only places reachable from the report are listed, so an entry at a place that no chain
        // reaches never appears.
        walk(Place::Report);
        return out;
    }

private Q_SLOTS:
    // Called once before any other slot; the shared scratch folder is handed to setUpEnvironment.
    void initTestCase() { setUpEnvironment(m_dir); }

    void fullRoundTripIsExact()
    {
        // The data file's raw bytes, compared later with the encoded save. The check therefore
        // covers the encoding, the CRLF line ends and the element order, not only the parsed
        // values.
        const QByteArray original = readBytes(dataPath(QStringLiteral("full.vor")));
        QVERIFY(!original.isEmpty());
        Vorbook r;
        // reportServices is given before the load, as in every slot whose file names add-ins.
        r.setServices(reportServices());
        QVERIFY(LoadReportFile(r, dataPath(QStringLiteral("full.vor"))));
        const QString saved = r.SaveNew();
        // encodeReportFile turns SaveNew's text into file bytes. Equality means full.vor is
        // already exactly in the writer's form.
        QCOMPARE(encodeReportFile(saved), original);

        // Loaded again into a fresh report, and saved again: the same text.
        Vorbook again;
        again.setServices(reportServices());
        // A fresh report with services set, loaded from text rather than from the file.
        QVERIFY(again.LoadNew(saved));
        QCOMPARE(again.SaveNew(), saved);

        // Reading back into the same objects (the restore after a run) changes nothing.
        QVERIFY(r.LoadNew(saved, nullptr, true));
        QCOMPARE(r.SaveNew(), saved);
    }

    void fullReportMembers()
    {
        Vorbook r;
        r.setServices(reportServices());
        QVERIFY(LoadReportFile(r, dataPath(QStringLiteral("full.vor"))));
        // Name includes letters outside ASCII, so this also checks that the file's encoding was
        // decoded.
        QCOMPARE(r.Name, QStringLiteral("Satış Özeti"));
        QCOMPARE(r.iCommandTimeout, 45);
        QCOMPARE(r.iConnectionTimeout, 20);
        QCOMPARE(r.NumberOfCopies, qint16(2));
        // CollateCopies stays 1 because the file asks for two copies. readRules shows it forced to
        // 0 when only one copy is printed.
        QCOMPARE(r.CollateCopies, 1);
        QCOMPARE(r.PaperSize, qint16(256));
        QCOMPARE(r.PageWidth(), 200);
        QCOMPARE(r.PageHeight(), 150);
        // A negative top margin is kept as read.
        QCOMPARE(r.UserMarginTop, -2);
        QCOMPARE(r.UsePrinterMargins, 0);
        QVERIFY(r.fObjectsLocked);
        // The script text keeps its CRLF and the characters < > & that the file must hold escaped.
        QCOMPARE(r.PreScript,
                 QStringLiteral("VorT.Variables.Add \"x\", 1\r\nIf a < b && c > d Then x = 2"));
        QCOMPARE(r.Parameters().Count(), 2);
        // ExtentedProperties is the member's name as spelled; the region parameter in full.vor
        // carries a list of them.
        QVERIFY(r.Parameters().Item(QStringLiteral("region"))->ExtentedProperties);
        QVERIFY(r.Addins());
        QCOMPARE(r.Addins()->count(), 1);
        // The add-in entry's OBJECT item holds the object made for it. The cast to FakeAddin
        // succeeds only if the services made that fake, whose connected flag the next check reads.
        auto* addin = dynamic_cast<FakeAddin*>(
            r.Addins()->item(1)->Item(QStringLiteral("OBJECT"))->Value().object().get());
        QVERIFY(addin && addin->connected);

        VorGroup* outer = r.FirstGroup();
        QVERIFY(outer);
        QCOMPARE(outer->Name(), QStringLiteral("Customers"));
        QCOMPARE(outer->GroupDataSet().Count(), 2);
        // Queries are looked up both by index, from 1, and by name. The CRLF and the quotes inside
        // the query text are kept.
        QCOMPARE(outer->QueryString(1),
                 QStringLiteral("SELECT * FROM customers\r\nWHERE name <> ''"));
        QCOMPARE(outer->QueryString(QStringLiteral("EXTRA")), QStringLiteral("SELECT 1"));
        QCOMPARE(outer->GroupByValues().Count(), 2);
        // The outer group has a header and a footer but no body, as a group wrapped around a
        // nested group must.
        QVERIFY(outer->Header() && outer->Footer() && !outer->Body());
        QCOMPARE(outer->Header()->Menus().Count(), 2);
        QCOMPARE(outer->Header()->IsAutoSize, 0);
        QCOMPARE(outer->Footer()->AutoSizeGap, qint16(2));
        QCOMPARE(outer->Footer()->IsAligned(), 1);

        // outer->Fields finds a field by name in the outer group's sections.
        auto title = outer->Fields(QStringLiteral("title"));
        QVERIFY(title);
        QCOMPARE(title->TextFont().Size, 12.5f);
        QCOMPARE(title->TextFont().Name, QStringLiteral("Times New Roman"));
        QCOMPARE(title->TextColor, 255); // from the default field
        QCOMPARE(title->ParentReport(), &r);

        VorGroup* inner = outer->SubGroup();
        QVERIFY(inner && inner->Body());
        // Group lookup by name ignores case, as groupChainEdits shows with "mID", so "main" finds
        // the inner group.
        QCOMPARE(r.Groups(QStringLiteral("main")), inner);
        VorSection* body = inner->Body();
        // IsVisible 0 comes from full.vor; a new section's visible flag would differ.
        QCOMPARE(body->IsVisible(), 0);
        QCOMPARE(body->RepeatCount(), 3);
        QCOMPARE(body->VorObjs().Count(), 3);
        auto note = body->RTFs(QStringLiteral("Note"));
        QVERIFY(note);
        // In the C++ literal each backslash is doubled; the stored value has single backslashes
        // and a character outside the code page.
        QCOMPARE(note->Value, QStringLiteral("{\\rtf1\\ansi Ω text}"));
        QCOMPARE(note->EvaluateValue, 1);
        QCOMPARE(note->CanShrink, 1);
        QCOMPARE(note->CanSplit, 0);
        auto box = body->Shapes(QStringLiteral("box"));
        QVERIFY(box);
        QCOMPARE(box->ShapeType, 1);
        // DrawWidth is a byte-sized member. hugeNumberNamesItsElement shows 256 refused as out of
        // range for it.
        QCOMPARE(box->VorObj().DrawWidth, quint8(2)); // from the default shape
    }

    void defaultReportText()
    {
        Vorbook r;
        r.Name = QStringLiteral("R");
        // With no group given as "above", the new group becomes the top of the chain.
        VorGroup* g = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        // The group gets a fresh empty section as its body, so the expected text below holds an
        // empty OBJECTS list.
        g->setBody(std::make_unique<VorSection>());
        const QString expected = wrapReport(QStringLiteral(
            "<Name>R</Name>\r\n<CommandTimeout>30</CommandTimeout>\r\n"
            "<ConnectionTimeout>30</ConnectionTimeout>\r\n<PaperSize>1</PaperSize>\r\n"
            "<DBType></DBType>\r\n"
            "<FIELDDEFAULTS>\r\n<ForeColor>0</ForeColor>\r\n<FillColor>16777215</FillColor>\r\n"
            "<DrawStyle>5</DrawStyle>\r\n<FillStyle>0</FillStyle>\r\n<DrawWidth>1</DrawWidth>\r\n"
            "<CaseFormat>0</CaseFormat>\r\n<TextColor>0</TextColor>\r\n"
            "<FontName>Courier New</FontName>\r\n<FontSize>10</FontSize>\r\n"
            "<FontBold>0</FontBold>\r\n<FontItalic>0</FontItalic>\r\n"
            "<FontUnderline>0</FontUnderline>\r\n<FontStrikethrough>0</FontStrikethrough>\r\n"
            "<FontAngle>0</FontAngle>\r\n<FontCharSet>162</FontCharSet>\r\n"
            "<HorzAlign>0</HorzAlign>\r\n<VertAlign>0</VertAlign>\r\n<MultiLine>0</MultiLine>\r\n"
            "<NoClip>0</NoClip>\r\n<WordBreak>0</WordBreak>\r\n<ExpandTabs>0</ExpandTabs>\r\n"
            "<RaisePostEvent>0</RaisePostEvent>\r\n"
            "<RaisePostEventParameter></RaisePostEventParameter>\r\n</FIELDDEFAULTS>\r\n"
            "<SHAPEDEFAULTS>\r\n<ForeColor>0</ForeColor>\r\n<FillColor>16777215</FillColor>\r\n"
            "<DrawStyle>0</DrawStyle>\r\n<FillStyle>0</FillStyle>\r\n<DrawWidth>1</DrawWidth>\r\n"
            "</SHAPEDEFAULTS>\r\n"
            "<RTFDEFAULTS>\r\n<ForeColor>0</ForeColor>\r\n<FillColor>16777215</FillColor>\r\n"
            "<DrawStyle>5</DrawStyle>\r\n<FillStyle>0</FillStyle>\r\n<DrawWidth>1</DrawWidth>\r\n"
            "<CanExpand>1</CanExpand>\r\n<CanShrink>1</CanShrink>\r\n<CanSplit>1</CanSplit>\r\n"
            "<EvaluateValue>0</EvaluateValue>\r\n</RTFDEFAULTS>\r\n"
            "<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n<AutoSize>1</AutoSize>\r\n"
            "<KeepTogether>0</KeepTogether>\r\n<RepeatCount>1</RepeatCount>\r\n"
            "<OBJECTS>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n"));
        // The whole text is compared, so any element the writer adds, drops or reorders for a new
        // report fails here.
        QCOMPARE(r.SaveNew(), expected);
    }

    void readRules_data()
    {
        QTest::addColumn<QString>("children");
        QTest::addColumn<QString>("member");
        QTest::addColumn<int>("expected");
        // With paper code 0 the page width is the file's own, 100.
        QTest::newRow("paper 0 is user size")
            << "<PaperSize>0</PaperSize><PageWidth>100</PageWidth>"
            << "PageWidth" << 100;
        // The same paper code 0 is stored as 256, the value fullReportMembers reads for a
        // user-sized page.
        QTest::newRow("paper 0 code") << "<PaperSize>0</PaperSize>"
                                      << "PaperSize" << 256;
        // A paper code found in the paper table takes its width from the table and ignores
        // PageWidth, so code 9 gives 210, not 100.
        QTest::newRow("A4 from the table") << "<PaperSize>9</PaperSize><PageWidth>100</PageWidth>"
                                           << "PageWidth" << 210;
        // CollateCopies becomes 0 whenever only one copy is printed, whatever the file says.
        QTest::newRow("collate needs copies")
            << "<NumberOfCopies>1</NumberOfCopies><CollateCopies>1</CollateCopies>"
            << "CollateCopies" << 0;
        // With more than one copy, any nonzero CollateCopies reads as 1, so 7 gives 1.
        QTest::newRow("collate with copies")
            << "<NumberOfCopies>3</NumberOfCopies><CollateCopies>7</CollateCopies>"
            << "CollateCopies" << 1;
        // A copy count below 1 becomes 1.
        QTest::newRow("copies below 1") << "<NumberOfCopies>-4</NumberOfCopies>"
                                        << "NumberOfCopies" << 1;
        // An Orientation outside its choices becomes 0, and so does a TargetDevice of -1.
        QTest::newRow("orientation 5") << "<Orientation>5</Orientation>"
                                       << "Orientation" << 0;
        QTest::newRow("target -1") << "<TargetDevice>-1</TargetDevice>"
                                   << "TargetDevice" << 0;
        // UsePrinterMargins is a flag: any nonzero value such as 7 reads as 1.
        QTest::newRow("printer margins 7") << "<UsePrinterMargins>7</UsePrinterMargins>"
                                           << "UsePrinterMargins" << 1;
        QTest::newRow("locked 0") << "<ObjectsLocked>0</ObjectsLocked>"
                                  << "ObjectsLocked" << 0;
        QTest::newRow("locked 1") << "<ObjectsLocked>1</ObjectsLocked>"
                                  << "ObjectsLocked" << 1;
        // Fractions are rounded half to even, so 12.5 gives 12, not 13.
        QTest::newRow("half to even") << "<CommandTimeout>12.5</CommandTimeout>"
                                      << "CommandTimeout" << 12;
        // Leading blanks are skipped and text after the leading number is ignored, so " 15sec"
        // gives 15.
        QTest::newRow("leading number") << "<ConnectionTimeout> 15sec</ConnectionTimeout>"
                                        << "ConnectionTimeout" << 15;
        // An empty element leaves the member as the reset before the load set it, 30 for a command
        // time-out.
        QTest::newRow("empty keeps reset") << "<CommandTimeout></CommandTimeout>"
                                           << "CommandTimeout" << 30;
        // Numbers too large for any member follow the same rules where the file
        // format maps a range to one value.
        QTest::newRow("copies far below 1") << "<NumberOfCopies>-99999</NumberOfCopies>"
                                            << "NumberOfCopies" << 1;
        QTest::newRow("collate huge")
            << "<NumberOfCopies>2</NumberOfCopies><CollateCopies>1e300</CollateCopies>"
            << "CollateCopies" << 1;
        QTest::newRow("orientation huge") << "<Orientation>1e300</Orientation>"
                                          << "Orientation" << 0;
        QTest::newRow("target far below") << "<TargetDevice>-1e300</TargetDevice>"
                                          << "TargetDevice" << 0;
        QTest::newRow("printer margins huge")
            << "<UsePrinterMargins>99999999999</UsePrinterMargins>"
            << "UsePrinterMargins" << 1;
        QTest::newRow("locked huge") << "<ObjectsLocked>1e300</ObjectsLocked>"
                                     << "ObjectsLocked" << 1;
    }
    void readRules()
    {
        QFETCH(QString, children);
        QFETCH(QString, member);
        QFETCH(int, expected);
        Vorbook r;
        // Every row loads into a fresh report, so members the row does not set keep a new report's
        // values.
        QVERIFY(r.LoadNew(wrapReport(children)));
        // All checked members are read into one table keyed by name, so a row picks its member by
        // string. -999 marks a name missing from the table and makes the comparison fail. The
        // ObjectsLocked flag is turned into 1 or 0.
        const QHash<QString, int> values{
            {QStringLiteral("PageWidth"), r.PageWidth()},
            {QStringLiteral("PaperSize"), r.PaperSize},
            {QStringLiteral("CollateCopies"), r.CollateCopies},
            {QStringLiteral("NumberOfCopies"), r.NumberOfCopies},
            {QStringLiteral("Orientation"), r.Orientation},
            {QStringLiteral("TargetDevice"), r.TargetDevice},
            {QStringLiteral("UsePrinterMargins"), r.UsePrinterMargins},
            {QStringLiteral("ObjectsLocked"), r.fObjectsLocked ? 1 : 0},
            {QStringLiteral("CommandTimeout"), r.iCommandTimeout},
            {QStringLiteral("ConnectionTimeout"), r.iConnectionTimeout},
        };
        QCOMPARE(values.value(member, -999), expected);
    }

    void declarationLineOptional()
    {
        Vorbook a, b;
        // A bare REPORT with no declaration and no line breaks loads.
        QVERIFY(a.LoadNew(QStringLiteral("<REPORT><Name>X</Name></REPORT>")));
        QVERIFY(b.LoadNew(wrapReport(QStringLiteral("<Name>X</Name>\r\n"))));
        // Comparing the two saves checks every member at once rather than Name alone.
        QCOMPARE(a.SaveNew(), b.SaveNew());
        // A declaration ended by a bare line feed is left to the parser.
        Vorbook c;
        // The declaration here ends in a bare line feed rather than CRLF, and the text must still
        // read the same.
        QVERIFY(c.LoadNew(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" "
                                         "?>\n<REPORT><Name>X</Name></REPORT>")));
        QCOMPARE(c.SaveNew(), a.SaveNew());
    }

    void notAReport()
    {
        Vorbook r;
        r.Name = QStringLiteral("kept");
        // A root element other than REPORT and a text that does not parse both fail. Name, set
        // before either attempt, survives both.
        QVERIFY(!r.LoadNew(QStringLiteral("<OTHER/>")));
        QVERIFY(!r.LoadNew(QStringLiteral("<REPORT><unclosed>")));
        QCOMPARE(r.Name, QStringLiteral("kept"));
    }

    // Broken files beside the good ones, with what each says. A failed load leaves
    // the report loaded before it as it was.
    void brokenFiles_data()
    {
        QTest::addColumn<QString>("file");
        // An empty message marks a row whose file must load.
        QTest::addColumn<QString>("message"); // empty: the file loads
        // Parser messages carry the line and column where the parser stopped.
        QTest::newRow("malformed XML") << "broken-malformed.vor"
                                       << "Start-end tags mismatch (line 8, column 3)";
        QTest::newRow("truncated") << "broken-truncated.vor"
                                   << "Start-end tags mismatch (line 16, column 11)";
        QTest::newRow("wrong root") << "broken-root.vor"
                                    << "the root element is not REPORT: REPORTS (line 2, column 1)";
        // A value that the member's type cannot hold and that no range rule maps is refused,
        // naming the element, its raw text and its position. readRules shows a copy count far
        // below 1 mapped to 1 instead.
        QTest::newRow("copies too many")
            << "broken-copies.vor"
            << "NumberOfCopies is out of range: 99999 (line 4, column 1)";
        QTest::newRow("paper code too large")
            << "broken-papersize.vor"
            << "PaperSize is out of range: 70000 (line 4, column 1)";
        QTest::newRow("time-out too large")
            << "broken-timeout.vor"
            << "CommandTimeout is out of range: 1e300 (line 4, column 1)";
        // RepeatCount 300 is refused even though it is a small number, so its member's range is
        // narrower than the numbers readRules maps.
        QTest::newRow("section repeat too large")
            << "broken-repeat.vor"
            << "RepeatCount is out of range: 300 (line 8, column 1)";
        // Beyond a Single: cut to infinity it would save as a size that reads back as 1.
        QTest::newRow("font size too large")
            << "broken-fontsize.vor"
            << "FontSize is out of range: 6666666666666666666666666666666666666666610 (line 16, "
               "column 1)";
        // A raw NUL character in the file is refused with its position rather than cutting the
        // value short.
        QTest::newRow("NUL character") << "broken-nul.vor"
                                       << "Invalid character NUL (line 16, column 19)";
        // A file that cannot be opened gives the system's message with no position.
        QTest::newRow("missing file") << "no-such-file.vor"
                                      << "No such file or directory";
        // What the program cannot keep, which it would save smaller.
        unkeptfiles::addRows();
        // An object type the program does not know is read as a field.
        QTest::newRow("unknown ObjectType") << "broken-objecttype.vor"
                                            << "";
    }
    void brokenFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        Vorbook r;
        r.setServices(reportServices());
        QString error;
        // full.vor is loaded first, so a failed load is compared against a report with content
        // rather than an empty one. A failure here prints the error.
        QVERIFY2(LoadReportFile(r, dataPath(QStringLiteral("full.vor")), &error),
                 qPrintable(error));
        // The saved text before the second load is the baseline that a refused load must leave
        // unchanged.
        const QString before = r.SaveNew();
        // The same report and the same error string serve both loads, so the error checked next
        // comes only from this load when full.vor loaded without one.
        const bool loaded = LoadReportFile(r, dataPath(file), &error);
        QCOMPARE(error, message);
        QCOMPARE(loaded, message.isEmpty());
        if (loaded) {
            // A successful load switches FileName to the new file's path; a refused one keeps
            // full.vor's path, as the else branch checks.
            QCOMPARE(r.FileName(), dataPath(file));
            // A file that loads must have as its first body object a field named Greeting, as the
            // unknown ObjectType row's file does.
            const auto object = r.FirstGroup()->Body()->VorObjs().Objects(1);
            QCOMPARE(object->kind(), IVorObject::Kind::Field);
            QCOMPARE(object->Name(), QStringLiteral("Greeting"));
        } else {
            // The whole saved text is compared, not a few members, so a partial load into the
            // existing objects would show.
            QCOMPARE(r.SaveNew(), before);
            QCOMPARE(r.FileName(), dataPath(QStringLiteral("full.vor")));
        }
    }

    // vorrun refuses a file it cannot read as it is, as the designer does: it says why,
    // naming the element or the encoding (a name cut short, however long), and fails;
    // --save writes nothing (no smaller or garbled file in its place).
    void vorrunRefusesWhatItCannotRead_data()
    {
        // Rows from unkeptfiles::addHandMadeRows give absolute paths to files made in the scratch
        // folder. Fixture rows give a name relative to the data folder.
        QTest::addColumn<QString>("file");   // a fixture, or "encoding:NAME" for a file made here
        QTest::addColumn<QString>("reason"); // what the message says
        unkeptfiles::addRows();
        // Rows added by the support code are written into this run's scratch folder.
        unkeptfiles::addHandMadeRows(m_dir.path());
        // Column 31 is the first character of the encoding's name: the declaration text before it
        // is 30 characters long.
        QTest::newRow("an unknown encoding")
            << "encoding:x-nonsense"
            << "Unknown encoding \"x-nonsense\" in the XML declaration (line 1, column 31)";
        // A name of 100,000 characters is cut to 40 in the message, followed by an ellipsis, which
        // keeps stderr under the 400-character bound checked below.
        QTest::newRow("an encoding named by 100,000 characters")
            << "encoding:" + QString(100000, u'x')
            << "Unknown encoding \"" + QString(40, u'x') +
                   "\u2026\" in the XML declaration (line 1, column 31)";
        // A trailing blank makes the name unknown rather than being trimmed to UTF-8.
        QTest::newRow("an encoding a decoder would take for UTF-8")
            << "encoding:UTF-8 "
            << "Unknown encoding \"UTF-8 \" in the XML declaration (line 1, column 31)";
        // The file made for this row is really UTF-8, so naming UTF-16 in the declaration is
        // refused as not matching the bytes.
        QTest::newRow("UTF-8 declared UTF-16")
            << "encoding:UTF-16"
            << "The XML declaration names \"UTF-16\", but the file is not written in it (line 1, "
               "column 31)";
    }
    void vorrunRefusesWhatItCannotRead()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // A hand-made file is handed only to --save, which must write nothing.
        const bool handMade = QDir::isAbsolutePath(file);
        QString report = handMade ? file : dataPath(file);
        // For an "encoding:" row, the file is written here with the given name in its declaration
        // and a Name in UTF-8 bytes.
        if (file.startsWith(QStringLiteral("encoding:"))) {
            // "çý" in UTF-8, which windows-1254 would read as "Ã§Ã½".
            report = m_dir.filePath(QStringLiteral("encoding-vorrun.vor"));
            QFile f(report);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // mid(9) drops the "encoding:" prefix, which is 9 characters long. The name is written
            // as Latin-1 bytes, so a 100,000-character name reaches the file in full.
            f.write("<?xml version=\"1.0\" encoding=\"" + file.mid(9).toLatin1() +
                    "\" ?>\r\n<REPORT>\r\n<Name>\xC3\xA7\xC3\xBD</Name>\r\n<GROUP>\r\n<Name>"
                    "MAIN</Name>\r\n<BODY>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n");
        }
        const QString out = m_dir.filePath(QStringLiteral("refused-saved.vor"));
        // Any output left by an earlier row is removed, so the existence check after the run
        // proves this run wrote nothing.
        QFile::remove(out);
        // The first run passes --save with the output path; for fixture files a second run with no
        // extra arguments follows.
        QList<QStringList> runs{QStringList{QStringLiteral("--save"), out}};
        if (!handMade)
            runs << QStringList{};
        for (const QStringList& more : std::as_const(runs)) {
            QProcess p;
            // vorrun is the support program built beside the tests, started with the report path
            // first.
            p.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"),
                    QStringList{report} + more);
            // The run is given 60 seconds before the test fails instead of hanging.
            QVERIFY2(p.waitForFinished(60000), "vorrun did not end within 60 s");
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            // A refused file exits normally with code 1, not by a crash.
            QCOMPARE(p.exitCode(), 1);
            // The reason must be the end of the trimmed stderr text, so any prefix vorrun adds is
            // allowed.
            QVERIFY2(err.trimmed().endsWith(reason), qPrintable(err));
            // Below 400 characters: the output stays short even when the encoding's name is
            // 100,000 characters long.
            QVERIFY2(err.size() < 400, qPrintable(err.left(400)));
            // Nothing is written to standard output for a refused file.
            QVERIFY(p.readAllStandardOutput().isEmpty());
            QVERIFY(!QFile::exists(out));
        }
    }

    // A number too large for its setting, at any level of the file, fails the load with
    // the element, its text and where it starts, as broken XML does.
    void hugeNumberNamesItsElement_data()
    {
        // The trailing comments give the line of the text each column's element lands on in the
        // slot's layout.
        QTest::addColumn<QString>("report");  // line 3
        QTest::addColumn<QString>("group");   // line 6
        QTest::addColumn<QString>("section"); // line 8
        QTest::addColumn<int>("objectType");
        QTest::addColumn<QString>("object"); // line 13
        QTest::addColumn<QString>("message");
        // Harmless defaults for the columns a row does not make huge, so exactly one element per
        // row is out of range.
        const QString name = QStringLiteral("<Name>Huge</Name>");
        const QString script = QStringLiteral("<Script></Script>");
        const QString height = QStringLiteral("<Height>20</Height>");
        const QString x1 = QStringLiteral("<X1>10</X1>");
        // Each row puts one out-of-range value at one level: report, group, section, menu or
        // object.
        QTest::newRow("report time-out")
            << "<CommandTimeout>1e300</CommandTimeout>" << script << height << 0 << x1
            << "CommandTimeout is out of range: 1e300 (line 3, column 1)";
        QTest::newRow("group data source")
            << name << "<DataSourceType>1e10</DataSourceType>" << height << 0 << x1
            << "DataSourceType is out of range: 1e10 (line 6, column 1)";
        QTest::newRow("section height") << name << script << "<Height>1e10</Height>" << 0 << x1
                                        << "Height is out of range: 1e10 (line 8, column 1)";
        QTest::newRow("section repeat count")
            << name << script << "<RepeatCount>99999999999</RepeatCount>" << 0 << x1
            << "RepeatCount is out of range: 99999999999 (line 8, column 1)";
        QTest::newRow("section menu")
            << name << script
            << "<MENUS><Menu><Name>m</Name><ValueFromField>1e10</ValueFromField></Menu></MENUS>"
            << 0 << x1 << "ValueFromField is out of range: 1e10 (line 8, column 28)";
        // 1e39 is beyond what a single-precision float holds, which is why FontSize is refused
        // here.
        QTest::newRow("field font size")
            << name << script << height << 0 << "<FontSize>1e39</FontSize>"
            << "FontSize is out of range: 1e39 (line 13, column 1)";
        QTest::newRow("field text colour")
            << name << script << height << 0 << "<TextColor>1e10</TextColor>"
            << "TextColor is out of range: 1e10 (line 13, column 1)";
        QTest::newRow("field font angle")
            << name << script << height << 0 << "<FontAngle>-1e10</FontAngle>"
            << "FontAngle is out of range: -1e10 (line 13, column 1)";
        QTest::newRow("object position") << name << script << height << 0 << "<X1>1e10</X1>"
                                         << "X1 is out of range: 1e10 (line 13, column 1)";
        // DrawWidth is byte-sized, so 256 is one past the largest value it holds.
        QTest::newRow("pen width") << name << script << height << 0 << "<DrawWidth>256</DrawWidth>"
                                   << "DrawWidth is out of range: 256 (line 13, column 1)";
        // ObjectType 1 makes the object a shape, so ShapeType is read.
        QTest::newRow("shape type")
            << name << script << height << 1 << "<ShapeType>1e10</ShapeType>"
            << "ShapeType is out of range: 1e10 (line 13, column 1)";
        // ObjectType 2 makes the object a rich text, whose position is checked like a field's.
        QTest::newRow("rich text position") << name << script << height << 2 << "<Y2>1e10</Y2>"
                                            << "Y2 is out of range: 1e10 (line 13, column 1)";
    }
    void hugeNumberNamesItsElement()
    {
        QFETCH(QString, report);
        QFETCH(QString, group);
        QFETCH(QString, section);
        QFETCH(int, objectType);
        QFETCH(QString, object);
        QFETCH(QString, message);
        // The text's lines are: 1 declaration, 2 REPORT, 3 the report column, 4 GROUP, 5 Name, 6
        // the group column, 7 BODY, 8 the section column, 9 OBJECTS, 10 OBJECT, 11 ObjectType, 12
        // Name, 13 the object column. That is where each message's line comes from, and every
        // column element starts at column 1.
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n") +
            report + QStringLiteral("\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n") + group +
            QStringLiteral("\r\n<BODY>\r\n") + section +
            QStringLiteral("\r\n<OBJECTS>\r\n<OBJECT>\r\n<ObjectType>%1</ObjectType>\r\n"
                           "<Name>Greeting</Name>\r\n")
                .arg(objectType) +
            object +
            QStringLiteral("\r\n</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n");
        const QString path = m_dir.filePath(QStringLiteral("huge.vor"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Every row's text is plain ASCII, so Latin-1 bytes match the windows-1254 declaration.
        f.write(text.toLatin1());
        f.close();
        Vorbook r;
        r.Name = QStringLiteral("kept");
        QString error;
        // The failing load is into a report whose Name was set just before, and that Name must
        // survive.
        QVERIFY(!LoadReportFile(r, path, &error));
        QCOMPARE(error, message);
        QCOMPARE(r.Name, QStringLiteral("kept"));
    }

    // Text the file cannot hold as it says is refused with where it stands, as broken
    // XML is: bytes that are not UTF-8 in a file declared UTF-8 (read with replacement
    // characters they would be lost by the next save), and character references to
    // what XML text cannot hold. The report loaded before stays.
    void undecodableTextRefused_data()
    {
        QTest::addColumn<QByteArray>("body"); // after the declaration line
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QString>("message"); // empty: loads
        QTest::addColumn<QString>("name");
        const QByteArray utf8("UTF-8");
        const QByteArray cp1254("windows-1254");
        QTest::newRow("windows-1254 bytes declared UTF-8")
            << QByteArray("<REPORT>\r\n<Name>Caf\xE7 \xFE"
                          "ey</Name>\r\n</REPORT>\r\n")
            << utf8 << "Text that is not UTF-8 in a file declared UTF-8 (line 3, column 10)"
            << "";
        // A surrogate encoded as three UTF-8 bytes is refused at its first byte, column 8, just
        // after "<Name>a".
        QTest::newRow("encoded surrogate")
            << QByteArray("<REPORT>\r\n<Name>a\xED\xA0\x80</Name>\r\n</REPORT>\r\n") << utf8
            << "Text that is not UTF-8 in a file declared UTF-8 (line 3, column 8)"
            << "";
        QTest::newRow("overlong slash")
            << QByteArray("<REPORT>\r\n<Name>\xC0\xAF</Name>\r\n</REPORT>\r\n") << utf8
            << "Text that is not UTF-8 in a file declared UTF-8 (line 3, column 7)"
            << "";
        QTest::newRow("cut sequence at the end")
            << QByteArray("<REPORT>\r\n<Name>x</Name>\r\n</REPORT>\xC5") << utf8
            << "Text that is not UTF-8 in a file declared UTF-8 (line 4, column 10)"
            << "";
        // Character references are checked in every encoding, so a surrogate reference fails in a
        // windows-1254 file too.
        QTest::newRow("reference to a surrogate")
            << QByteArray("<REPORT>\r\n<Name>a&#xD800;</Name>\r\n</REPORT>\r\n") << cp1254
            << "Invalid character reference &#xD800; (line 3, column 8)"
            << "";
        QTest::newRow("reference to a control character")
            << QByteArray("<REPORT>\r\n<Name>a&#1;</Name>\r\n</REPORT>\r\n") << utf8
            << "Invalid character reference &#1; (line 3, column 8)"
            << "";
        QTest::newRow("reference to NUL")
            << QByteArray("<REPORT>\r\n<Name>&#x0;</Name>\r\n</REPORT>\r\n") << cp1254
            << "Invalid character reference &#x0; (line 3, column 7)"
            << "";
        // A NUL character itself, which would cut the value short.
        const QByteArray nul(1, '\0');
        // A NUL byte inside text is refused where it stands: "<Name>He" is 8 characters, so column
        // 9.
        QTest::newRow("NUL in text")
            << QByteArray("<REPORT>\r\n<Name>He") + nul + "llo</Name>\r\n</REPORT>\r\n"
            << cp1254 << "Invalid character NUL (line 3, column 9)"
            << "";
        QTest::newRow("NUL in an attribute")
            << QByteArray("<REPORT a=\"") + nul + "\">\r\n<Name>n</Name>\r\n</REPORT>\r\n"
            << cp1254 << "Invalid character NUL (line 2, column 12)"
            << "";
        // After "<Name>" come two bytes of one letter, and the NUL after them is reported at
        // column 9.
        QTest::newRow("NUL after a letter, UTF-8")
            << QByteArray("<REPORT>\r\n<Name>\xC5\x9E") + nul + "</Name>\r\n</REPORT>\r\n"
            << utf8 << "Invalid character NUL (line 3, column 9)"
            << "";
        // 1114112 is one past the last Unicode code point, so the reference is refused.
        QTest::newRow("reference beyond Unicode")
            << QByteArray("<REPORT>\r\n<Name>&#1114112;</Name>\r\n</REPORT>\r\n") << cp1254
            << "Invalid character reference &#1114112; (line 3, column 7)"
            << "";
        QTest::newRow("reference to a low surrogate")
            << QByteArray("<REPORT>\r\n<Name>&#56320;</Name>\r\n</REPORT>\r\n") << cp1254
            << "Invalid character reference &#56320; (line 3, column 7)"
            << "";
        // Rows with an empty message must load, and the loaded Name must equal the last column.
        QTest::newRow("UTF-8 text")
            << QByteArray(
                   "<REPORT>\r\n<Name>\xC5\x9E\xC4\xB1 \xF0\x9F\x98\x80</Name>\r\n</REPORT>\r\n")
            << utf8 << "" << QString::fromUtf8("Şı 😀");
        QTest::newRow("windows-1254 text")
            << QByteArray("<REPORT>\r\n<Name>\xDE\xFD</Name>\r\n</REPORT>\r\n") << cp1254 << ""
            << QString::fromUtf8("Şı");
        // References up to either side of the surrogate range, the replacement character and a
        // character outside the Basic Multilingual Plane all load. U+FFFE loads as well, which
        // unholdableCharactersSavedAsReplacement relies on when saving it.
        QTest::newRow("references to characters")
            << QByteArray("<REPORT>\r\n<Name>&#9;&#x1F600;&#65533;&#xD7FF;&#xE000;&#xFFFE;"
                          "</Name>\r\n</REPORT>\r\n")
            << cp1254 << ""
            << QString::fromUtf8("\t😀\xEF\xBF\xBD\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBE");
        // An encoding the program does not know is not guessed at: read in another
        // code page the text would come out wrong for good. The message names it, cut
        // to 40 characters, with where it stands.
        const QByteArray turkishUtf8("<REPORT>\r\n<Name>\xC3\xA7\xC3\xBD</Name>\r\n</REPORT>\r\n");
        // The same UTF-8 body under a name no decoder is chosen for is refused at column 31, where
        // the name starts.
        QTest::newRow("an unknown encoding")
            << turkishUtf8 << QByteArray("x-nonsense")
            << "Unknown encoding \"x-nonsense\" in the XML declaration (line 1, column 31)"
            << "";
        QTest::newRow("a name of 100,000 characters")
            << turkishUtf8 << QByteArray(100000, 'x')
            << "Unknown encoding \"" + QString(40, u'x') +
                   "\u2026\" in the XML declaration (line 1, column 31)"
            << "";
        // An empty name is refused like any other unknown name, with empty quotes in the message.
        QTest::newRow("an empty name")
            << turkishUtf8 << QByteArray()
            << "Unknown encoding \"\" in the XML declaration (line 1, column 31)"
            << "";
        // The blank stays in the quoted name, and the tab is shown as '?'.
        QTest::newRow("a name with a blank and a control character")
            << turkishUtf8 << QByteArray("x nonsense\t")
            << "Unknown encoding \"x nonsense?\" in the XML declaration (line 1, column 31)"
            << "";
        // Encodings it knows read as they say; bytes one cannot read are refused where
        // they stand, as in a file declared UTF-8.
        QTest::newRow("UTF-8 spelt utf8")
            << turkishUtf8 << QByteArray("utf8") << "" << QString::fromUtf8("çý");
        // CP1254 is accepted as another spelling of windows-1254 and reads the same bytes.
        QTest::newRow("windows-1254 spelt CP1254")
            << QByteArray("<REPORT>\r\n<Name>\xE7\xFD</Name>\r\n</REPORT>\r\n")
            << QByteArray("CP1254") << "" << QString::fromUtf8("çı");
        QTest::newRow("ISO-8859-9")
            << QByteArray("<REPORT>\r\n<Name>\xDE\xFD\xD0</Name>\r\n</REPORT>\r\n")
            << QByteArray("ISO-8859-9") << "" << QString::fromUtf8("ŞıĞ");
        // A multi-byte encoding decodes two-byte characters.
        QTest::newRow("Shift_JIS")
            << QByteArray("<REPORT>\r\n<Name>\x93\xfa\x96\x7b</Name>\r\n</REPORT>\r\n")
            << QByteArray("Shift_JIS") << "" << QString::fromUtf8("日本");
        // A byte that Shift_JIS cannot decode is refused where its sequence starts: "<Name>ab" is
        // 8 characters, so column 9. The message names the encoding as declared.
        QTest::newRow("a byte Shift_JIS cannot read")
            << QByteArray("<REPORT>\r\n<Name>ab\x81\x20</Name>\r\n</REPORT>\r\n")
            << QByteArray("Shift_JIS")
            << "Text that is not Shift_JIS in a file declared Shift_JIS (line 3, column 9)"
            << "";
        // US-ASCII refuses any byte above 127. After "<Name>Caf" that is column 10.
        QTest::newRow("a byte US-ASCII cannot read")
            << QByteArray("<REPORT>\r\n<Name>Caf\xE7</Name>\r\n</REPORT>\r\n")
            << QByteArray("US-ASCII")
            << "Text that is not US-ASCII in a file declared US-ASCII (line 3, column 10)"
            << "";
        QTest::newRow("a sequence EUC-JP cuts short at the end")
            << QByteArray("<REPORT>\r\n<Name>x</Name>\r\n</REPORT>\xA4") << QByteArray("EUC-JP")
            << "Text that is not EUC-JP in a file declared EUC-JP (line 4, column 10)"
            << "";
        // A reference inside a comment is not checked, so the file loads with Name "n".
        QTest::newRow("no reference in a comment")
            << QByteArray("<REPORT>\r\n<!-- &#1; -->\r\n<Name>n</Name>\r\n</REPORT>\r\n") << utf8
            << ""
            << "n";
    }
    void undecodableTextRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, encoding);
        QFETCH(QString, message);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(QStringLiteral("encoding.vor"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The declaration is written around the row's encoding bytes as they stand, so an empty or
        // 100,000-character name reaches the reader unchanged.
        f.write("<?xml version=\"1.0\" encoding=\"" + encoding + "\" ?>\r\n" + body);
        f.close();
        Vorbook r;
        r.Name = QStringLiteral("kept");
        QString error;
        const bool loaded = LoadReportFile(r, path, &error);
        QCOMPARE(error, message);
        QCOMPARE(loaded, message.isEmpty());
        // A refused load must leave Name "kept"; a successful one must give the row's name.
        QCOMPARE(r.Name, loaded ? name : QStringLiteral("kept"));
    }

    // A report file in UTF-16 or UTF-32 with its byte-order mark is legal XML: it loads
    // with every character, and saves as windows-1254 with references for what that
    // code page cannot hold, which loads back to the same report. Code units that are no
    // character are refused by the encoding's name, with where they stand.
    void wideEncodingsLoad_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("broken"); // a code unit put after "<Name>x"
        QTest::addColumn<QString>("message");   // for the file with `broken`
        const QString afterX = QStringLiteral(" (line 3, column 8)");
        // Each broken value is one code unit of the row's encoding that stands for no character.
        // The QByteArray length is given explicitly because the bytes contain zeros.
        QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\x00\xDC", 2)
                                  << "Text that is not UTF-16 in a file marked UTF-16" + afterX;
        QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << QByteArray("\xD8\x00", 2)
                                  << "Text that is not UTF-16 in a file marked UTF-16" + afterX;
        QTest::newRow("UTF-32LE") << QByteArray("UTF-32LE") << QByteArray("\x00\x00\x11\x00", 4)
                                  << "Text that is not UTF-32 in a file marked UTF-32" + afterX;
        QTest::newRow("UTF-32BE") << QByteArray("UTF-32BE") << QByteArray("\x00\x00\xD8\x00", 4)
                                  << "Text that is not UTF-32 in a file marked UTF-32" + afterX;
    }
    void wideEncodingsLoad()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, broken);
        QFETCH(QString, message);
        // The name mixes letters that windows-1254 holds with two characters it lacks, one of them
        // outside the Basic Multilingual Plane.
        const QString name = QString::fromUtf8("Şı Ğ \u4E2D\U0001F600");
        // Text is encoded in the row's encoding, by default with a byte-order mark. Passing false
        // leaves the mark out, for pieces that do not start the file.
        auto encode = [&](const QString& text, bool bom = true) {
            QStringEncoder encoder(encoding.constData(), bom ? QStringConverter::Flag::WriteBom
                                                             : QStringConverter::Flag::Default);
            return QByteArray(encoder.encode(text));
        };
        auto writeBytes = [](const QString& file, const QByteArray& bytes) {
            QFile f(file);
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                   f.write(bytes) == bytes.size();
        };
        // The first 6 letters of the encoding give the declaration name, so "UTF-16LE" is declared
        // as "UTF-16". The byte order then comes from the mark alone, which declarationReadOnce
        // shows is accepted.
        const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"") +
                                    QString::fromLatin1(encoding.first(6)) +
                                    QStringLiteral("\" ?>\r\n");
        const QString path = m_dir.filePath(QStringLiteral("wide.vor"));
        QVERIFY(writeBytes(path, encode(declaration + QStringLiteral("<REPORT>\r\n<Name>") + name +
                                        QStringLiteral("</Name>\r\n</REPORT>\r\n"))));
        Vorbook r;
        QString error;
        QVERIFY2(LoadReportFile(r, path, &error), qPrintable(error));
        QCOMPARE(r.Name, name);
        const QString saved = m_dir.filePath(QStringLiteral("wide-saved.vor"));
        // Saving always writes windows-1254, whatever encoding the file was read in.
        SaveReportFile(r, saved);
        const QByteArray bytes = readBytes(saved);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n"));
        // Letters the code page holds become single bytes; the two characters it lacks become
        // decimal references, one per character even for the one beyond 16 bits.
        QVERIFY(bytes.contains("<Name>\xDE\xFD \xD0 &#20013;&#128512;</Name>"));
        Vorbook again;
        QVERIFY2(LoadReportFile(again, saved, &error), qPrintable(error));
        // The saved file loads back to exactly the original name, references included.
        QCOMPARE(again.Name, name);

        // The same file with a code unit that is no character after "<Name>x".
        QVERIFY(writeBytes(path, encode(declaration + QStringLiteral("<REPORT>\r\n<Name>x")) +
                                     broken +
                                     encode(QStringLiteral("</Name>\r\n</REPORT>\r\n"), false)));
        r.Name = QStringLiteral("kept");
        // The refused load reuses the report loaded above after setting Name to "kept", so the
        // check shows the earlier report is left as it was.
        QVERIFY(!LoadReportFile(r, path, &error));
        QCOMPARE(error, message);
        QCOMPARE(r.Name, QStringLiteral("kept"));
    }

    // The XML declaration is read once, in one way: the encoding it names is one the
    // program knows by exactly that name (letter case aside), agreeing with a byte-order
    // mark where there is one, and one the file is written in; else the file is refused
    // naming the encoding and where it stands. A name a decoder would take for another
    // ("UTF-8 " with a blank) is not guessed at.
    void declarationReadOnce_data()
    {
        // An empty mark means the bytes start directly with the declaration.
        QTest::addColumn<QByteArray>("mark");      // the byte-order mark, or none
        QTest::addColumn<QByteArray>("encoding");  // what the declaration names
        QTest::addColumn<QByteArray>("writtenIn"); // what the text is written in
        QTest::addColumn<QString>("message");      // empty: loads
        // Every refusal points at column 31, where the name starts after the 30 characters before
        // it.
        const QString at = QStringLiteral(" (line 1, column 31)");
        const QByteArray utf8Mark("\xEF\xBB\xBF");
        const QByteArray utf16le("\xFF\xFE");
        const QByteArray utf16be("\xFE\xFF");
        // The length is given explicitly because the mark starts with two zero bytes.
        const QByteArray utf32be("\0\0\xFE\xFF", 4);
        // A byte-order mark does not make an unknown name acceptable.
        QTest::newRow("a UTF-8 mark and an unknown name")
            << utf8Mark << QByteArray("x-nonsense") << QByteArray("UTF-8")
            << "Unknown encoding \"x-nonsense\" in the XML declaration" + at;
        QTest::newRow("a UTF-16LE mark and an unknown name")
            << utf16le << QByteArray("x-nonsense") << QByteArray("UTF-16LE")
            << "Unknown encoding \"x-nonsense\" in the XML declaration" + at;
        QTest::newRow("UTF-8 with a blank after it")
            << QByteArray() << QByteArray("UTF-8 ") << QByteArray("UTF-8")
            << "Unknown encoding \"UTF-8 \" in the XML declaration" + at;
        // The name's bytes that are not plain ASCII are shown as '?', one per byte: the two bytes
        // of the letter and the control byte give three.
        QTest::newRow("utf-8 with a letter and a control character in it")
            << QByteArray() << QByteArray("utf\xC3\xA7\x01-8") << QByteArray("UTF-8")
            << "Unknown encoding \"utf" + QString(3, u'?') + "-8\" in the XML declaration" + at;
        // The bytes are UTF-8 with no mark, so a declaration naming UTF-16 or UTF-32 does not
        // match how the file is written and is refused.
        QTest::newRow("UTF-8 declared UTF-16")
            << QByteArray() << QByteArray("UTF-16") << QByteArray("UTF-8")
            << "The XML declaration names \"UTF-16\", but the file is not written in it" + at;
        QTest::newRow("UTF-8 declared UTF-32")
            << QByteArray() << QByteArray("UTF-32") << QByteArray("UTF-8")
            << "The XML declaration names \"UTF-32\", but the file is not written in it" + at;
        QTest::newRow("UTF-8 declared UTF-16LE")
            << QByteArray() << QByteArray("UTF-16LE") << QByteArray("UTF-8")
            << "The XML declaration names \"UTF-16LE\", but the file is not written in it" + at;
        // An encoding a decoder might know but the program does not accept is refused as unknown.
        QTest::newRow("UTF-8 declared IBM037")
            << QByteArray() << QByteArray("IBM037") << QByteArray("UTF-8")
            << "Unknown encoding \"IBM037\" in the XML declaration" + at;
        // A mark that contradicts the declared name is refused, naming the mark's encoding family.
        QTest::newRow("a UTF-16 mark and UTF-8 declared")
            << utf16le << QByteArray("UTF-8") << QByteArray("UTF-16LE")
            << "The XML declaration names \"UTF-8\", but the file starts with the byte-order "
               "mark of UTF-16" +
                   at;
        QTest::newRow("a UTF-16BE mark and UTF-16LE declared")
            << utf16be << QByteArray("UTF-16LE") << QByteArray("UTF-16BE")
            << "The XML declaration names \"UTF-16LE\", but the file starts with the byte-order "
               "mark of UTF-16" +
                   at;
        QTest::newRow("a UTF-8 mark and windows-1254 declared")
            << utf8Mark << QByteArray("windows-1254") << QByteArray("UTF-8")
            << "The XML declaration names \"windows-1254\", but the file starts with the "
               "byte-order mark of UTF-8" +
                   at;
        // Names that match the mark load, in any letter case, and a mark's byte order may stand
        // behind a name without one.
        QTest::newRow("a UTF-8 mark and utf-8")
            << utf8Mark << QByteArray("utf-8") << QByteArray("UTF-8") << "";
        QTest::newRow("a UTF-16LE mark and UTF-16")
            << utf16le << QByteArray("UTF-16") << QByteArray("UTF-16LE") << "";
        QTest::newRow("a UTF-16LE mark and utf-16le")
            << utf16le << QByteArray("utf-16le") << QByteArray("UTF-16LE") << "";
        QTest::newRow("a UTF-32BE mark and UTF-32")
            << utf32be << QByteArray("UTF-32") << QByteArray("UTF-32BE") << "";
        QTest::newRow("Utf-8 in another case")
            << QByteArray() << QByteArray("Utf-8") << QByteArray("UTF-8") << "";
        // A single-byte encoding with no mark loads when the text is written in it.
        QTest::newRow("ISO-8859-9")
            << QByteArray() << QByteArray("ISO-8859-9") << QByteArray("ISO-8859-9") << "";
    }
    void declarationReadOnce()
    {
        QFETCH(QByteArray, mark);
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, writtenIn);
        QFETCH(QString, message);
        // The declaration's bytes as written, the rest in the encoding the text is in.
        const QString name = QString::fromUtf8("\u00C7\u0131\u011E");
        QStringEncoder encoder(writtenIn.constData());
        QByteArray bytes = mark;
        const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"");
        const QString body = QStringLiteral("\" ?>\r\n<REPORT>\r\n<Name>") + name +
                             QStringLiteral("</Name>\r\n</REPORT>\r\n");
        // For a wide encoding the declaration name must be encoded like the rest, or the bytes
        // would not read at all. For single-byte encodings the name's bytes go in raw, so the
        // control and non-ASCII bytes of a row reach the reader exactly as given.
        if (writtenIn.startsWith("UTF-16") || writtenIn.startsWith("UTF-32")) {
            bytes += QByteArray(encoder.encode(declaration + QString::fromUtf8(encoding) + body));
        } else {
            bytes += QByteArray(encoder.encode(declaration));
            bytes += encoding;
            bytes += QByteArray(encoder.encode(body));
        }
        Vorbook r;
        r.Name = QStringLiteral("kept");
        QString why;
        // LoadReportBytes reads from memory, so these rows need no scratch file.
        const bool loaded = LoadReportBytes(r, bytes, &why);
        QCOMPARE(why, message);
        QCOMPARE(loaded, message.isEmpty());
        QCOMPARE(r.Name, loaded ? name : QStringLiteral("kept"));
    }

    // A lone surrogate, which no XML text can hold, is saved as the replacement
    // character, so that the saved file loads again; everything else comes back.
    void unholdableCharactersSavedAsReplacement()
    {
        Vorbook r;
        // The name holds two lone surrogates, the two noncharacters U+FFFE and U+FFFF, a surrogate
        // pair forming one emoji, and the control character 1.
        r.Name = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xFFFE) +
                 QChar(0xDC00) + QChar(0xFFFF) + QString::fromUtf8("😀") + QChar(0x1);
        const QString path = m_dir.filePath(QStringLiteral("unholdable.vor"));
        // A save of text holding lone surrogates must not be refused, unlike a NUL, which
        // saveRefusesWhatCannotBeOpenedAgain shows refused.
        SaveReportFile(r, path);
        Vorbook back;
        QString error;
        QVERIFY2(LoadReportFile(back, path, &error), qPrintable(error));
        const QChar fffd = QChar::ReplacementCharacter;
        // Only the lone surrogates change, each into U+FFFD. The noncharacters, the emoji and
        // character 1 come back unchanged, so the file holds them in a form the loader accepts.
        QCOMPARE(back.Name, QStringLiteral("a") + fffd + QStringLiteral("b") + QChar(0xFFFE) +
                                fffd + QChar(0xFFFF) + QString::fromUtf8("😀") + QChar(0x1));
    }

    // Only a regular file of at most 64 MiB is read: a bigger one, a device or a FIFO
    // is refused before anything is read, with why.
    void onlyRegularFilesOfBoundedSizeRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("larger than 64 MiB") << "large"
                                            << "File too large (more than 64 MiB)";
        QTest::newRow("device") << "device"
                                << "Not a regular file";
        QTest::newRow("folder") << "folder"
                                << "Not a regular file";
        QTest::newRow("FIFO") << "fifo"
                              << "Not a regular file";
    }
    void onlyRegularFilesOfBoundedSizeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path;
        // The slot picks one kind of path per row; every kind must be refused the same way.
        if (kind == u"large") {
            // A report that would load, padded past the bound with blanks (sparse).
            path = m_dir.filePath(QStringLiteral("large.vor"));
            QFile::remove(path);
            // The copy is a report that would load, so only its size can make it fail.
            QVERIFY(QFile::copy(dataPath(QStringLiteral("full.vor")), path));
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // One byte over MaxReportFileBytes is enough for a refusal. The resize extends the
            // file with a hole rather than writing the padding.
            QVERIFY(f.resize(MaxReportFileBytes + 1));
        } else if (kind == u"device") {
            // A character device that exists on every system the test runs on.
            path = QStringLiteral("/dev/null");
        } else if (kind == u"folder") {
            path = m_dir.path();
        } else {
            path = m_dir.filePath(QStringLiteral("pipe.vor"));
            QFile::remove(path);
            // Opening a FIFO to read waits for a writer, so a load that opened it would hang the
            // test. The refusal must come from the file's type alone.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        Vorbook r;
        r.Name = QStringLiteral("kept");
        QString error;
        // LoadReportFile reports the reason through the error string and keeps the earlier Name.
        QVERIFY(!LoadReportFile(r, path, &error));
        QCOMPARE(error, reason);
        QCOMPARE(r.Name, QStringLiteral("kept"));
        // ReadReportFile throws instead: error 75, source Report.Open, and a description holding
        // the path and the same reason.
        try {
            ReadReportFile(path);
            QFAIL("read");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 75);
            QCOMPARE(e.source(), QStringLiteral("Report.Open"));
            QCOMPARE(e.description(), QStringLiteral("Cannot read \"%1\": %2").arg(path, reason));
        }
    }

    void scriptKeepsCrLf()
    {
        Vorbook r;
        // The script contains a CRLF, which must come back unchanged after save and load.
        r.Script = QStringLiteral("a = 1\r\nb = 2");
        Vorbook back;
        QVERIFY(back.LoadNew(r.SaveNew()));
        QCOMPARE(back.Script, r.Script);
    }

    // A family as a font list names it when two foundries make it ("Nimbus Mono PS
    // [urw]") is read and saved as the family alone, which every machine knows.
    void fontFamiliesWithoutFoundry()
    {
        Vorbook r;
        QVERIFY(LoadReportFile(r, dataPath(QStringLiteral("foundry-fonts.vor"))));
        const QString saved = m_dir.filePath(QStringLiteral("foundry-fonts.vor"));
        SaveReportFile(r, saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The saved bytes are read as Latin-1, enough to search for the ASCII family names.
        const QString text = QString::fromLatin1(file.readAll());
        QVERIFY2(!text.contains(QStringLiteral("[urw]")), qPrintable(text));
        // Each family appears exactly once with no bracketed foundry after it.
        QCOMPARE(text.count(QStringLiteral("<FontName>Nimbus Mono PS</FontName>")), 1);
        QCOMPARE(text.count(QStringLiteral("<FontName>Nimbus Sans</FontName>")), 1);
        QCOMPARE(text.count(QStringLiteral("<FontName>DejaVu Sans</FontName>")), 1);

        QCOMPARE(PlainFontFamily(QStringLiteral("Nimbus Mono PS [urw]")),
                 QStringLiteral("Nimbus Mono PS"));
        // Only a trailing bracketed foundry after a name is removed. A bracket in the middle, a
        // name that is only a bracket, and the empty string come back unchanged.
        for (const char* kept : {"DejaVu Sans", "Font [a] b", "[urw]", ""})
            QCOMPARE(PlainFontFamily(QString::fromLatin1(kept)), QString::fromLatin1(kept));
    }

    void trimmedPrinterSavedBack()
    {
        Vorbook r;
        r.PreferredPrinter = QStringLiteral("  Laser  ");
        // Saving trims the member itself, not only the text written, so the member reads "Laser"
        // afterwards and a second save gives the same text.
        const QString first = r.SaveNew();
        QCOMPARE(r.PreferredPrinter, QStringLiteral("Laser"));
        QCOMPARE(r.SaveNew(), first);
    }

    void legacyElementsRead()
    {
        Vorbook r;
        // legacy.vor uses older element spellings, which the reader maps to today's members.
        QVERIFY(LoadReportFile(r, dataPath(QStringLiteral("legacy.vor"))));
        QCOMPARE(r.Parameters().Count(), 2);
        // Parameters are indexed from 1.
        QCOMPARE(r.Parameters().Item(1)->Name, QStringLiteral("Old"));
        QCOMPARE(r.Parameters().Item(1)->DataType(), QStringLiteral("N"));
        VorGroup* g = r.FirstGroup();
        QCOMPARE(g->DataSourceType, 2); // UseParentRS
        QCOMPARE(g->CrossTabType, 2);   // CrossTab 5, beside a CrossTabType that says so
        QCOMPARE(g->GroupDataSet().Count(), 1);
        // The group's query is found by its data-set name, with the CRLF inside it kept.
        QCOMPARE(g->QueryString(QStringLiteral("main")), QStringLiteral("SELECT a\r\nFROM t"));
        VorGroup* inner = g->SubGroup();
        QCOMPARE(inner->DataSourceType, 1); // UseQueryString
        QCOMPARE(inner->GroupDataSet().Count(), 2);
        QCOMPARE(inner->QueryString(QStringLiteral("second")), QStringLiteral("SELECT 2 - 1"));
        QCOMPARE(inner->CrossTabType, 0); // -1 clamped
        auto side = inner->Body()->Shapes(QStringLiteral("Side"));
        QCOMPARE(side->ExtendTo, 1);  // ExtendWithSection, and ExtendTo saying the same
        // A ShapeType outside its range becomes 0 rather than failing the load.
        QCOMPARE(side->ShapeType, 0); // 5 is out of range
        auto noType = inner->Body()->Fields(QStringLiteral("NoType"));
        QVERIFY(noType); // no ObjectType: a field
        // Values the file leaves out come from the defaults: a character set of 162 and an angle
        // of 0.
        QCOMPARE(noType->TextFont().CharSet, qint16(162));
        QCOMPARE(noType->FontAngle, 0);
        QCOMPARE(noType->MultiLine, 1);
        QCOMPARE(noType->HorzAlign, 0);
        QVERIFY(inner->Body()->Fields(QStringLiteral("Five"))); // unknown ObjectType: a field
        // The legacy file saves in today's form.
        QCOMPARE(encodeReportFile(r.SaveNew()),
                 readBytes(dataPath(QStringLiteral("legacy.expected.vor"))));
    }

    // A group read with neither a body nor a nested group. One with a header or a
    // footer keeps them, and a group named as a new report names its body group ends
    // the chain below it (a name of its own when that one is taken); one with none of
    // them, or with a body, is the innermost group with its body. Saved and read
    // again, the report is the same.
    void groupWithoutBodyOrSubGroup_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("objects");
        // One field, used to check that objects stay in the section they came in.
        const QString field = QStringLiteral("<OBJECTS><OBJECT><Name>F</Name><X1>5</X1>"
                                             "</OBJECT></OBJECTS>");
        // A group with only a name becomes the innermost group and gets a body.
        QTest::newRow("name only") << "<GROUP><Name>A</Name></GROUP>"
                                   << "A(B)"
                                   << "";
        // A header alone gains a footer and a nested MAIN group with a body. The header's height
        // of 9 shows as H9.
        QTest::newRow("header") << "<GROUP><Name>A</Name><HEADER><Height>9</Height></HEADER>"
                                   "</GROUP>"
                                << "A(H9 F) MAIN(B)"
                                << "";
        QTest::newRow("footer with a field")
            << "<GROUP><Name>A</Name><FOOTER>" + field + "</FOOTER></GROUP>"
            << "A(H F) MAIN(B)"
            << "A Footer: F";
        // The same shape as the header row, written with both sections, and the field stays in the
        // header.
        QTest::newRow("header and footer, as Insert Group on a report without groups wrote")
            << "<GROUP><Name>X</Name><HEADER>" + field + "</HEADER><FOOTER></FOOTER></GROUP>"
            << "X(H F) MAIN(B)"
            << "X Header: F";
        // "main" and "MAIN1" are already taken, and group names are compared ignoring case, so the
        // body group added below MAIN1 is named MAIN2.
        QTest::newRow("the last of two, MAIN taken")
            << "<GROUP><Name>main</Name><HEADER></HEADER><FOOTER></FOOTER><GROUP><Name>MAIN1"
               "</Name><HEADER>" +
                   field + "</HEADER></GROUP></GROUP>"
            << "main(H F) MAIN1(H F) MAIN2(B)"
            << "MAIN1 Header: F";
        // A group with a body ends the chain as it is, and no group is added.
        QTest::newRow("a body alone") << "<GROUP><Name>A</Name><BODY><Height>7</Height></BODY>"
                                         "</GROUP>"
                                      << "A(B7)"
                                      << "";
    }
    void groupWithoutBodyOrSubGroup()
    {
        QFETCH(QString, groups);
        QFETCH(QString, chain);
        QFETCH(QString, objects);
        Vorbook r;
        QString why;
        // LoadNew's fourth argument receives the reason, printed if the load fails.
        QVERIFY2(r.LoadNew(wrapReport(groups), nullptr, false, &why), qPrintable(why));
        QCOMPARE(chainOf(r), chain);
        QCOMPARE(objectsOf(r), objects);
        const QString saved = r.SaveNew();
        Vorbook back;
        QVERIFY(back.LoadNew(saved));
        QCOMPARE(chainOf(back), chain);
        QCOMPARE(objectsOf(back), objects);
        // The second save must match the first, so the repaired chain is saved in a form that
        // loads to itself.
        QCOMPARE(back.SaveNew(), saved);
        // Read back into its own objects, as after a print run: the same.
        QVERIFY(back.LoadNew(saved, nullptr, true));
        QCOMPARE(back.SaveNew(), saved);
    }

    // What the chain cannot hold is never dropped: a group holds a body, or a header
    // and a footer around one nested group, and the report one top-level group; a
    // section, a parameter and the report hold one of each of their lists. A file
    // holding more is refused, naming the first element that has no place and its
    // line, and the report loaded before stays as it was; so does one read from a file
    // and one the designer was handed as text.
    void chainsTheModelCannotHoldRefused_data()
    {
        // Each element goes on its own CRLF line, so the reported positions can be counted.
        QTest::addColumn<QString>("groups"); // the REPORT's children, one element a line
        QTest::addColumn<QString>("message");
        // Five lines: OBJECTS, OBJECT, Name, and the two closing tags.
        const QString field = QStringLiteral("<OBJECTS>\r\n<OBJECT>\r\n<Name>F</Name>\r\n"
                                             "</OBJECT>\r\n</OBJECTS>\r\n");
        // With the opening and closing tags, a body, header or footer built from the field takes 7
        // lines.
        const QString body = "<BODY>\r\n" + field + "</BODY>\r\n";
        const QString header = "<HEADER>\r\n" + field + "</HEADER>\r\n";
        const QString footer = "<FOOTER>\r\n" + field + "</FOOTER>\r\n";
        auto group = [](const QString& name, const QString& inside) -> QString {
            return "<GROUP>\r\n<Name>" + name + "</Name>\r\n" + inside + "</GROUP>\r\n";
        };
        // Line 1 is the declaration, line 2 REPORT, line 3 the first group's.
        QTest::newRow("a body beside a header and a footer")
            << group("A", body + header + footer)
            << "HEADER cannot be kept: group \"A\" has a BODY, and a group with a body has "
               "no header or footer (line 13, column 1)";
        QTest::newRow("a header before the body")
            << group("A", header + body)
            << "HEADER cannot be kept: group \"A\" has a BODY, and a group with a body has "
               "no header or footer (line 6, column 1)";
        QTest::newRow("a footer beside the innermost body")
            << group("Top", header + footer + group("A", body + footer))
            << "FOOTER cannot be kept: group \"A\" has a BODY, and a group with a body has "
               "no header or footer (line 29, column 1)";
        QTest::newRow("a middle group with a body and a nested group")
            << group("Top", header + footer + group("Mid", body + group("MAIN", body)))
            << "GROUP cannot be kept: group \"Mid\" has a BODY, and a group with a body "
               "holds no group inside it (line 29, column 1)";
        QTest::newRow("a middle group with a body, a header, a footer and a nested group")
            << group("Mid", body + header + footer + group("MAIN", body))
            << "HEADER cannot be kept: group \"Mid\" has a BODY, and a group with a body has "
               "no header or footer (line 13, column 1)";
        QTest::newRow("a second top-level group")
            << group("A", body) + group("B", body)
            << "GROUP cannot be kept: the report holds one top-level group, \"A\", already "
               "(line 14, column 1)";
        QTest::newRow("a second top-level group after a chain")
            << group("A", header + footer + group("MAIN", body)) + group("B", body)
            << "GROUP cannot be kept: the report holds one top-level group, \"A\", already "
               "(line 31, column 1)";
        QTest::newRow("two bodies")
            << group("A", body + body)
            << "BODY cannot be kept: group \"A\" has one already (line 13, column 1)";
        QTest::newRow("two headers")
            << group("A", header + header + footer + group("MAIN", body))
            << "HEADER cannot be kept: group \"A\" has one already (line 13, column 1)";
        QTest::newRow("two footers")
            << group("A", header + footer + footer)
            << "FOOTER cannot be kept: group \"A\" has one already (line 20, column 1)";
        QTest::newRow("two nested groups")
            << group("A", header + footer + group("B", body) + group("C", body))
            << "GROUP cannot be kept: group \"A\" holds one group inside it already "
               "(line 30, column 1)";
        // Each container a section, a parameter or the report holds one of.
        auto twice = [](const QString& tag) -> QString {
            // An empty pair of the tag followed by a second pair, four lines in all. The second
            // opening tag therefore falls two lines after the first.
            return "<" + tag + ">\r\n</" + tag + ">\r\n<" + tag + ">\r\n</" + tag + ">\r\n";
        };
        QTest::newRow("two lists of objects in a body")
            << group("A", "<BODY>\r\n" + field + field + "</BODY>\r\n")
            << "OBJECTS cannot be kept: the BODY of group \"A\" has one already "
               "(line 12, column 1)";
        QTest::newRow("two lists of menus in a header")
            << group("A", "<HEADER>\r\n" + twice(QStringLiteral("MENUS")) + "</HEADER>\r\n" +
                              footer + group("MAIN", body))
            << "MENUS cannot be kept: the HEADER of group \"A\" has one already "
               "(line 9, column 1)";
        for (const char* tag :
             {"PARAMS", "PARAMETERS", "ADDINS", "FIELDDEFAULTS", "SHAPEDEFAULTS", "RTFDEFAULTS"}) {
            QTest::addRow("two %s", tag)
                << twice(QString::fromLatin1(tag)) + group("A", body)
                << QString::fromLatin1(tag) +
                       " cannot be kept: the report has one already (line 6, column 1)";
        }
        // PARAMS and PARAMETERS are two forms of the same list, so giving both is refused like
        // giving one of them twice.
        QTest::newRow("parameters in both forms")
            << "<PARAMS>\r\n</PARAMS>\r\n<PARAMETERS>\r\n</PARAMETERS>\r\n" + group("A", body)
            << "PARAMETERS cannot be kept: the report has its parameters in PARAMS "
               "(line 6, column 1)";
        QTest::newRow("two lists of a parameter's extended properties")
            << "<PARAMS>\r\n<PARAM>\r\n<Name>Limit</Name>\r\n" +
                   twice(QStringLiteral("ExtentedProperties")) + "</PARAM>\r\n</PARAMS>\r\n" +
                   group("A", body)
            << "ExtentedProperties cannot be kept: parameter \"Limit\" has one already "
               "(line 9, column 1)";
    }
    void chainsTheModelCannotHoldRefused()
    {
        QFETCH(QString, groups);
        QFETCH(QString, message);
        const QString text = wrapReport(QStringLiteral("<Name>Shapes</Name>\r\n") + groups);
        Vorbook r;
        r.Name = QStringLiteral("kept");
        QString why;
        // The first attempt reads the text directly and reports the reason through the fourth
        // argument.
        QVERIFY(!r.LoadNew(text, nullptr, false, &why));
        QCOMPARE(why, message);
        QCOMPARE(r.Name, QStringLiteral("kept"));
        // The report had no groups before and still has none, so no part of the refused chain was
        // attached.
        QVERIFY(!r.FirstGroup());

        const QString path = m_dir.filePath(QStringLiteral("shape.vor"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The same text is then written as file bytes, and loading that file must give the same
        // message.
        f.write(encodeReportFile(text));
        f.close();
        QVERIFY(!LoadReportFile(r, path, &why));
        QCOMPARE(why, message);
        QCOMPARE(r.Name, QStringLiteral("kept"));
    }

    // Every file the reader refuses because it holds what the reader does not take, drawn
    // from the reader's own list: at each place, each element the place reads one of given
    // twice, each element of the format the place does not take, one the format does not
    // know, one spelt in another case, an attribute and text between its elements. Each is
    // refused naming the element and its line, and the report loaded before stays as it
    // was. The skeleton they are made from loads, and saves what it holds.
    void handMadeFilesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // The rows are built from the reader's own element list by the support code, with the
        // case's name as the row name.
        for (const unkeptfiles::HandMade& h : unkeptfiles::refusedFiles(unkeptfiles::Cases::Every))
            QTest::newRow(qPrintable(h.name)) << h.bytes << h.message;
    }
    void handMadeFilesRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Vorbook r;
        r.Name = QStringLiteral("kept");
        QString why;
        // Each refused file is given as bytes to a report named "kept" that has no groups.
        QVERIFY(!LoadReportBytes(r, bytes, &why));
        QCOMPARE(why, message);
        QCOMPARE(r.Name, QStringLiteral("kept"));
        // No group may be left behind from the refused file.
        QVERIFY(!r.FirstGroup());
    }
    void handMadeSkeletonLoads()
    {
        // The skeleton's lines are joined with CRLF and end with one, like a saved file, then
        // encoded as Latin-1.
        const QByteArray bytes =
            (unkeptfiles::skeleton().lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))
                .toLatin1();
        Vorbook r;
        r.setServices(reportServices());
        QString why;
        QVERIFY2(LoadReportBytes(r, bytes, &why), qPrintable(why));
        // The skeleton holds the chain Outer around MAIN, with a field, a shape and a rich text in
        // Outer's header.
        QCOMPARE(chainOf(r), QStringLiteral("Outer(H F) MAIN(B)"));
        QCOMPARE(objectsOf(r), QStringLiteral("Outer Header: F, S, R"));
        QCOMPARE(r.Parameters().Count(), 2);
        const QString saved = r.SaveNew();
        Vorbook again;
        again.setServices(reportServices());
        QVERIFY(again.LoadNew(saved));
        // The skeleton's saved text loads to itself, so it holds only what the model keeps.
        QCOMPARE(again.SaveNew(), saved);
    }

    // The list of what the reader takes is what the model keeps: a file holding every
    // element of the list at every place (the older spellings aside, which the writer
    // writes in today's form) loads, and its saved text holds every one of them at its
    // place, and nothing the list does not name; saved again, it is the same text.
    void everyElementTheReaderTakesIsKept()
    {
        // The built file holds every listed element at every place it can take.
        const QString text = fullFile();
        Vorbook r;
        r.setServices(reportServices());
        QString why;
        // The load must succeed, which shows that the reader takes every element in its list at
        // those places.
        QVERIFY2(r.LoadNew(text, nullptr, false, &why), qPrintable(why));
        // The element paths present in the built text, as the reader's list places them.
        const QSet<QString> wanted = elementsOf(text);
        QCOMPARE(QStringList(wanted.cbegin(), wanted.cend()),
                 QStringList(elementsOfList().cbegin(), elementsOfList().cend()));
        // The saved text is collected the same way, so the two sets can be subtracted.
        const QString saved = r.SaveNew();
        const QSet<QString> kept = elementsOf(saved);
        // lost is what the file held and the save dropped; added is what the save wrote that the
        // file did not hold.
        QSet<QString> lost = wanted;
        lost.subtract(kept);
        QSet<QString> added = kept;
        added.subtract(wanted);
        // Joined with blanks, a failure prints the missing or extra PLACE/TAG keys themselves
        // instead of a count.
        QCOMPARE(QStringList(lost.cbegin(), lost.cend()).join(u' '), QString());
        QCOMPARE(QStringList(added.cbegin(), added.cend()).join(u' '), QString());
        Vorbook again;
        again.setServices(reportServices());
        QVERIFY2(again.LoadNew(saved, nullptr, false, &why), qPrintable(why));
        QCOMPARE(again.SaveNew(), saved);
        // Read back into its own objects, as after a print run: the same.
        QVERIFY(again.LoadNew(saved, nullptr, true));
        QCOMPARE(again.SaveNew(), saved);
    }

    // Every refusal of a damaged file says where: each value of the file above given a
    // text that is no number, a number beyond every range, a fraction, nothing; each of
    // its lines taken out; the file cut short every few bytes. What loads saves a text
    // that loads again to the same.
    void everyRefusalSaysWhere()
    {
        // The built file has one element per line, so each line can be removed or changed on its
        // own.
        const QStringList lines = fullFile().split(QStringLiteral("\r\n"));
        // The pattern matches a whole line holding one value element; the backreference requires
        // the closing tag to match the opening one.
        static const QRegularExpression valueLine(QStringLiteral("^<(\\w+)>(.*)</\\1>$"));
        QStringList damaged;
        // Each line gives one damaged file with that line taken out. Each value line also gives 13
        // more, one per replacement text below.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QStringList without = lines;
            without.removeAt(i);
            damaged << without.join(QStringLiteral("\r\n"));
            const QRegularExpressionMatch m = valueLine.match(lines.at(i));
            if (!m.hasMatch())
                continue;
            // The replacements are a word, numbers far beyond every range, a fraction, a negative,
            // nothing, a blank, an escaped reference, a comma decimal and the add-in's name.
            for (const char* value :
                 {"abc", "1e300", "-1e300", "99999999999", "-99999999999", "2147483648", "0.5",
                  "-1", "", " ", "&amp;#1;", "1,5", "Acme.One"}) {
                QStringList changed = lines;
                // Only the text between the tags changes; the tag itself stays the same.
                changed[i] = QStringLiteral("<%1>%2</%1>").arg(m.captured(1), QLatin1String(value));
                damaged << changed.join(QStringLiteral("\r\n"));
            }
        }
        const QString whole = lines.join(QStringLiteral("\r\n"));
        // The whole text is cut after 1, 38, 75, and every 37th character after that, giving files
        // that end part-way through a tag or a value.
        for (qsizetype cut = 1; cut < whole.size(); cut += 37)
            damaged << whole.left(cut);
        int refused = 0;
        for (const QString& text : damaged) {
            Vorbook r;
            r.setServices(reportServices());
            QString why;
            // Each damaged text is encoded as file bytes and loaded from memory into a new report.
            if (!LoadReportBytes(r, encodeReportFile(text), &why)) {
                ++refused;
                // Every refusal must carry a line and column, which XmlHasPosition checks. The
                // damaged text is printed with the reason.
                QVERIFY2(XmlHasPosition(why), qPrintable(why + QStringLiteral("\n\n") + text));
                continue;
            }
            const QString saved = r.SaveNew();
            Vorbook again;
            again.setServices(reportServices());
            QVERIFY2(again.LoadNew(saved, nullptr, false, &why), qPrintable(why));
            const QString resaved = again.SaveNew();
            // A damaged file that still loads must save a text that loads back to itself.
            QVERIFY2(resaved == saved, qPrintable(text));
        }
        // More than 100 refusals is required, so a change that lets almost every damaged file load
        // fails this slot.
        QVERIFY(refused > 100);
    }

    // A file the model holds re-saves byte for byte: every report file of the examples,
    // the tests and the fuzzing corpus that loads, saved once, loads to a report whose
    // saved file is the same bytes; so does it through vorrun --save.
    void filesTheModelHoldsResaveByteForByte()
    {
        QStringList files;
        for (const QString& top :
             {QStringLiteral(VOR_TEST_DATA_DIR),
              QStringLiteral(VOR_TEST_DATA_DIR "/../../examples"),
              QStringLiteral(VOR_TEST_DATA_DIR "/../../fuzz/seeds/fuzz_report_file")}) {
            // Only a folder whose path ends in "data" is searched with subfolders; the examples
            // and the fuzzing seeds are searched at their top level.
            QDirIterator it(top, {QStringLiteral("*.vor")}, QDir::Files,
                            top.endsWith(u"data") ? QDirIterator::Subdirectories
                                                  : QDirIterator::NoIteratorFlags);
            while (it.hasNext())
                files << it.next();
        }
        // At least 41 files must be found, so a wrong folder path cannot pass with nothing to
        // check.
        QVERIFY(files.size() > 40);
        int loaded = 0;
        for (const QString& file : std::as_const(files)) {
            Vorbook r;
            r.setServices(reportServices());
            QString why;
            // A file that does not load is skipped here.
            if (!LoadReportFile(r, file, &why))
                continue; // a broken file, which other tests show refused
            ++loaded;
            // once.vor and twice.vor are overwritten for each file in turn.
            const QString once = m_dir.filePath(QStringLiteral("once.vor"));
            SaveReportFile(r, once);
            Vorbook again;
            again.setServices(reportServices());
            QVERIFY2(LoadReportFile(again, once, &why), qPrintable(file + u' ' + why));
            const QString twice = m_dir.filePath(QStringLiteral("twice.vor"));
            SaveReportFile(again, twice);
            // The second save must be the same bytes as the first: one save already reaches the
            // writer's fixed form.
            QVERIFY2(readBytes(twice) == readBytes(once), qPrintable(file));
        }
        // More than 20 files must actually load for the check to count.
        QVERIFY(loaded > 20);
        // vorrun keeps what it holds too (a file without add-ins, which it cannot make).
        const QString full = dataPath(QStringLiteral("legacy.expected.vor"));
        const QString out = m_dir.filePath(QStringLiteral("vorrun-full.vor"));
        QProcess p;
        p.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"),
                QStringList{full, QStringLiteral("--save"), out});
        QVERIFY2(p.waitForFinished(60000), "vorrun did not end within 60 s");
        QCOMPARE(p.exitCode(), 0);
        // The file vorrun saves is compared byte for byte with its input.
        QCOMPARE(readBytes(out), readBytes(full));
    }

    // The one rule of a group's name: for a new group of a report holding "Customers"
    // around "MAIN", and for MAIN renamed (its own name in another case is its own).
    void groupNameRule_data() { groupnames::addRows(); }
    void groupNameRule()
    {
        // The rows come from groupnames::addRows. asNew is the expected problem for a new group,
        // and asMain the one for renaming MAIN.
        QFETCH(QString, typed);
        QFETCH(QString, asNew);
        QFETCH(QString, asMain);
        Vorbook r;
        groupnames::fillReport(r);
        // The typed name is trimmed before it is checked, so blanks around it do not count.
        const QString name = typed.trimmed();
        QCOMPARE(GroupNameProblem(r, name), asNew);
        // Passing MAIN as the group being renamed keeps its own name, in any letter case, from
        // counting as taken.
        QCOMPARE(GroupNameProblem(r, name, r.Groups(QStringLiteral("MAIN"))), asMain);
    }

    // A file's groups keep the names it gives them, also those the rule of group names
    // refuses (another program may have written them, and placeholders name the groups
    // by them); the log says which group and why, by the same rule.
    void fileGroupNamesKeptAndTold()
    {
        // Four nested groups: two names that differ only in case, one too long, and Lines holding
        // the body.
        const QString groups = QStringLiteral(
            "<GROUP><Name>Customers</Name><HEADER></HEADER><FOOTER></FOOTER>"
            "<GROUP><Name>CustomerTotalsByRegion1</Name><HEADER></HEADER><FOOTER></FOOTER>"
            "<GROUP><Name>customers</Name><HEADER></HEADER><FOOTER></FOOTER>"
            "<GROUP><Name>Lines</Name><BODY></BODY></GROUP></GROUP></GROUP></GROUP>");
        // The warning text for each kept name, with the group's name and the rule's own message
        // filled in.
        const char* told = "the report's group \"%1\" keeps the name its file gives it, which "
                           "a group could not be given here: %2";
        // One warning for each of the three groups the rule refuses, each naming the group it
        // clashes with; Lines is not warned about.
        for (const auto& [group, why] :
             {std::pair{"Customers", "Group 'customers' already exists"},
              {"CustomerTotalsByRegion1", "Name cannot be longer than 15 characters"},
              {"customers", "Group 'Customers' already exists"}})
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QString::fromLatin1(told).arg(
                                                   QLatin1String(group), QLatin1String(why))));
        // Any other warning starting this way fails the slot, so the restore load at the end must
        // stay silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^the report's group ")));
        Vorbook r;
        QString why;
        QVERIFY2(r.LoadNew(wrapReport(groups), nullptr, false, &why), qPrintable(why));
        // The chain keeps every name exactly as the file gave it.
        QCOMPARE(chainOf(r), QStringLiteral("Customers(H F) CustomerTotalsByRegion1(H F) "
                                            "customers(H F) Lines(B)"));
        const QString saved = r.SaveNew();
        // The over-long name is written back unchanged.
        QVERIFY(saved.contains(QStringLiteral("<Name>CustomerTotalsByRegion1</Name>")));
        // Read back into its own objects, as after a print run: nothing more is said.
        QVERIFY(r.LoadNew(saved, nullptr, true));
    }

    // The chains the designer makes with Insert Group and Delete Group, from a new
    // report (its group MAIN) or from a report without groups: every group ends in a
    // body or holds a header and a footer around the next, each section keeps the
    // field put in it, and save, open, save gives the same file.
    void chainEndsInABody_data()
    {
        QTest::addColumn<bool>("fromNew");
        // "N>A": insert N above group A ("N>" above the whole chain); "-N": delete N.
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("chain");
        // A new report's MAIN group already has a body.
        QTest::newRow("new report") << true << QStringList{} << "MAIN(B)";
        // On a report without groups, the first inserted group ends the chain with a body.
        QTest::newRow("insert on a report without groups") << false << QStringList{"X>"} << "X(B)";
        QTest::newRow("insert twice on a report without groups")
            << false << QStringList{"X>", "Y>X"} << "Y(H F) X(B)";
        // "Z>X" inserts Z directly above X, between Y and X.
        QTest::newRow("insert above the innermost of a report without groups")
            << false << QStringList{"X>", "Y>X", "Z>X"} << "Y(H F) Z(H F) X(B)";
        QTest::newRow("insert above the innermost")
            << true << QStringList{"X>MAIN"} << "X(H F) MAIN(B)";
        QTest::newRow("insert outermost, twice")
            << true << QStringList{"A>", "B>"} << "B(H F) A(H F) MAIN(B)";
        QTest::newRow("insert between")
            << true << QStringList{"A>", "B>MAIN"} << "A(H F) B(H F) MAIN(B)";
        // After A is deleted, B is inserted at the top above MAIN.
        QTest::newRow("delete, then insert")
            << true << QStringList{"A>", "-A", "B>"} << "B(H F) MAIN(B)";
        // Deleting the outermost group leaves the next one as the top.
        QTest::newRow("delete the outermost")
            << true << QStringList{"A>", "B>MAIN", "-A"} << "B(H F) MAIN(B)";
        QTest::newRow("delete the middle")
            << true << QStringList{"A>", "B>MAIN", "-B"} << "A(H F) MAIN(B)";
    }
    void chainEndsInABody()
    {
        QFETCH(bool, fromNew);
        QFETCH(QStringList, edits);
        QFETCH(QString, chain);
        Vorbook r;
        if (fromNew)
            r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        else
            QVERIFY(r.LoadNew(wrapReport(QStringLiteral("<Name>NoGroup</Name>"))));
        for (const QString& edit : edits) {
            // "-N" deletes the group found by name N.
            if (edit.startsWith(u'-')) {
                r.DeleteGroup(r.Groups(edit.mid(1)));
                continue;
            }
            // at is the index of '>'. Everything before it is the new group's name, and everything
            // after it names the group to insert above.
            const qsizetype at = edit.indexOf(u'>');
            // With nothing after '>' the group is inserted at the top. "Y>X" gives at 1, name "Y",
            // and X as the group above.
            VorGroup* above = at + 1 < edit.size() ? r.Groups(edit.mid(at + 1)) : nullptr;
            // Each insert must return the group under exactly the typed name.
            VorGroup* g = r.InsertNewGroup(edit.left(at), above);
            QVERIFY(g);
            QCOMPARE(g->Name(), edit.left(at));
        }
        QCOMPARE(chainOf(r), chain);
        // A field in every section, named after it.
        QStringList placed;
        for (VorGroup* g = r.FirstGroup(); g; g = g->SubGroup())
            for (VorSection* s : {g->Header(), g->Body(), g->Footer()})
                if (s) {
                    // The field is named after its section with blanks removed, so "MAIN Body"
                    // gives "MAINBody".
                    s->VorObjs().AddNewField(5, 2, 40, 8, false)->setName(s->Name().remove(u' '));
                    // The expected objectsOf entry for this section, built in the same chain order
                    // objectsOf walks.
                    placed << s->Name() + QStringLiteral(": ") + s->Name().remove(u' ');
                }
        QCOMPARE(objectsOf(r), placed.join(QStringLiteral("; ")));

        // The save is compared as encoded file bytes, so the round trip covers the encoding as
        // well.
        const QByteArray saved = encodeReportFile(r.SaveNew());
        Vorbook back;
        QVERIFY(LoadReportBytes(back, saved));
        QCOMPARE(chainOf(back), chain);
        QCOMPARE(objectsOf(back), objectsOf(r));
        // The reloaded report saves the same bytes as the first save.
        QCOMPARE(encodeReportFile(back.SaveNew()), saved);
    }

    // Groups nest as deep as the file can hold; a file nested deeper (a stack's worth of
    // GROUP elements) is refused with the reason, and the report stays as it was.
    void deeplyNestedGroups()
    {
        // Builds a text of the given number of nested groups, the innermost holding a body with
        // one field, closed by the same number of GROUP end tags.
        auto nested = [](int groups) -> QString {
            QString text;
            for (int i = 1; i <= groups; ++i)
                text += QStringLiteral("<GROUP>\r\n<Name>G%1</Name>\r\n").arg(i);
            text += QStringLiteral("<BODY>\r\n<OBJECTS>\r\n<OBJECT>\r\n<Name>F</Name>\r\n"
                                   "</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n");
            return wrapReport(text + QStringLiteral("</GROUP>\r\n").repeated(groups));
        };
        // REPORT, the groups, BODY, OBJECTS, OBJECT and Name.
        const int deepest = xml::MaxDepth - 5;
        // deepest is the most groups that fit: the XML depth limit less the five other nested
        // elements the existing comment lists.
        Vorbook r;
        QString why;
        QVERIFY2(r.LoadNew(nested(deepest), nullptr, false, &why), qPrintable(why));
        int groups = 0;
        VorGroup* last = nullptr;
        // Counts the groups down the chain, keeping the last one to check where the field is.
        for (VorGroup* g = r.FirstGroup(); g; g = g->SubGroup(), ++groups)
            last = g;
        // Every nested group in the file becomes one group of the chain.
        QCOMPARE(groups, deepest);
        QCOMPARE(last->Body()->VorObjs().Objects(1)->Name(), QStringLiteral("F"));
        const QString saved = r.SaveNew();
        Vorbook back;
        QVERIFY(back.LoadNew(saved));
        // A report that deep saves and loads again to the same text.
        QCOMPARE(back.SaveNew(), saved);

        // One group more than fits, and then a far deeper file, must both be refused with the
        // nesting message. The report loaded before keeps its saved text.
        for (int depth : {deepest + 1, 19500}) {
            QVERIFY(!back.LoadNew(nested(depth), nullptr, false, &why));
            QVERIFY2(why.startsWith(QStringLiteral("Elements are nested more than 256 levels "
                                                   "deep. (line ")),
                     qPrintable(why));
            QCOMPARE(back.SaveNew(), saved);
        }
    }

    void freshLoadStartsWithNoAddins()
    {
        Vorbook r;
        r.setServices(reportServices());
        // Two add-in names differ only in case, and the third names one the services cannot
        // create.
        QVERIFY(r.LoadNew(
            wrapReport(QStringLiteral("<ADDINS><ADDIN><NAME>Acme.One</NAME></ADDIN>"
                                      "<ADDIN><NAME>acme.one</NAME></ADDIN>"
                                      "<ADDIN><NAME>Missing.Addin</NAME></ADDIN></ADDINS>"))));
        QVERIFY(r.Addins());
        QCOMPARE(r.Addins()->count(), 1); // duplicates once, uncreatable dropped
        // The surviving entry keeps the first spelling.
        QVERIFY(r.SaveNew().contains(QStringLiteral("<NAME>Acme.One</NAME>")));
        QVERIFY(!r.SaveNew().contains(QStringLiteral("Missing")));
        // A load with no ADDINS list leaves no add-ins, and none are saved.
        QVERIFY(r.LoadNew(wrapReport(QStringLiteral("<Name>B</Name>"))));
        QVERIFY(!r.Addins() || r.Addins()->count() == 0);
        QVERIFY(!r.SaveNew().contains(QStringLiteral("ADDINS")));
    }

    void clearedReportFailsSafely()
    {
        Vorbook r;
        VorGroup* g = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        g->setBody(std::make_unique<VorSection>());
        const QString text = r.SaveNew();
        // ClearReport removes the default objects as well as the groups.
        r.ClearReport();
        // The default objects are gone: saving reports the error and gives no text,
        // and a reload into the emptied report raises instead of crashing.
        QCOMPARE(r.SaveNew(), QString());
        // The restore flag reads into existing objects; with none left, the load throws vb::Error
        // rather than crashing.
        QVERIFY_THROWS_EXCEPTION(vb::Error, r.LoadNew(text, nullptr, true));
        // A normal load recreates everything and saves the text exactly as before.
        QVERIFY(r.LoadNew(text));
        QCOMPARE(r.SaveNew(), text);
    }

    void clearReportKeepsAddinEntries()
    {
        Vorbook r;
        r.setServices(reportServices());
        // The entry is created with the services set, so it holds an object.
        r.AddAddin(QStringLiteral("Acme.One"));
        QCOMPARE(r.Addins()->count(), 1);
        r.ClearReport();
        // ClearReport keeps the add-in entry but releases the object it held, which the next check
        // shows by finding Nothing.
        QCOMPARE(r.Addins()->count(), 1);
        QVERIFY(r.Addins()->item(1)->Item(QStringLiteral("OBJECT"))->Value().object().isNothing());
    }

    void passwordsStoredProtected()
    {
        // The password in this connection string is unquoted, and the other string quotes one that
        // contains ";".
        const QString cs =
            QStringLiteral("Provider=MSDASQL;DSN=sales;UID=ayse;PWD=s3cr;et x;Mode=Read");
        // A ";" inside a password needs quoting in a connection string.
        const QString quoted = QStringLiteral("Provider=MSDASQL;Password=\"s3cr;et\";User ID=ayse");
        for (const QString& connection : {cs, quoted}) {
            Vorbook r;
            r.sConnectionString = connection;
            r.sSSPassword = QStringLiteral("vaultpw");
            const QString text = r.SaveNew();
            // Neither the connection password nor the separate password may appear in the saved
            // text.
            QVERIFY(!text.contains(QStringLiteral("s3cr")));
            QVERIFY(!text.contains(QStringLiteral("vaultpw")));
            // Protected values are written with a "vorp1:" prefix.
            QVERIFY(text.contains(QStringLiteral("vorp1:")));
            // Unchanged passwords keep their protected form: saving again, or after a
            // reload, gives identical text.
            QCOMPARE(r.SaveNew(), text);
            // The restore load reads back into the same objects and must keep the same protected
            // text.
            QVERIFY(r.LoadNew(text, nullptr, true));
            QCOMPARE(r.SaveNew(), text);
            Vorbook back;
            QVERIFY(back.LoadNew(text));
            // A fresh report reads the passwords back in clear.
            QCOMPARE(back.sConnectionString, connection);
            QCOMPARE(back.sSSPassword, QStringLiteral("vaultpw"));
            QCOMPARE(back.SaveNew(), text);
            // A changed password is protected afresh.
            back.sSSPassword = QStringLiteral("other");
            // A changed password is sealed again, so the text differs.
            QVERIFY(back.SaveNew() != text);
        }
    }

    void passwordKeysInConnectionStrings_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("secret");
        // Key names are matched without regard to case.
        QTest::newRow("pwd lower case") << "Driver=x;pwd=abc;uid=u"
                                        << "abc";
        // Blanks around the key and around the value are kept in the string, but the secret is
        // still found.
        QTest::newRow("blanks kept") << "Password =  abc ; User=u"
                                     << "abc";
        // Single quotes, like double ones, let a value contain ";".
        QTest::newRow("single quotes") << "Password='a;b';X=1"
                                       << "a;b";
        QTest::newRow("last, no end") << "Data Source=f;Password=zz9"
                                      << "zz9";
        // A quote that is never closed still has its value protected.
        QTest::newRow("unterminated quote") << "Password=\"abc;X=1"
                                            << "abc";
        QTest::newRow("Access database password")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb;"
               "Jet OLEDB:Database Password=hunter2"
            << "hunter2";
        // A password nested inside a quoted Extended Properties value is protected as well.
        QTest::newRow("PWD inside Extended Properties")
            << "Provider=MSDASQL;Extended Properties=\"DSN=sales;UID=u;PWD=hunter2\";X=1"
            << "hunter2";
        QTest::newRow("quoted password inside Extended Properties")
            << "Provider=MSDASQL;Extended Properties=\"DSN=s;Password='hun;ter2'\""
            << "hun;ter2";
        // The first "=" separates key from value, so a value starting with "=" is still found.
        QTest::newRow("value starting with =") << "Provider=X;Password=\"=hunter2\""
                                               << "hunter2";
    }
    void passwordKeysInConnectionStrings()
    {
        QFETCH(QString, connection);
        QFETCH(QString, secret);
        // The memo keeps track of sealed values, so unchanged passwords are not sealed again.
        PasswordMemo memo;
        const QString stored = protectConnectionString(connection, memo);
        // The sealed value is random base64 and may spell a short secret by chance: the
        // secret must be nowhere else.
        QString outside = stored;
        // Sealed parts are removed before the search, since random base64 could spell a short
        // secret by chance.
        outside.remove(QRegularExpression(QStringLiteral("vorp1:[A-Za-z0-9_-]*")));
        QVERIFY2(!outside.contains(secret), qPrintable(stored));
        QVERIFY(stored.contains(QStringLiteral("vorp1:")));
        PasswordMemo fresh;
        // Unprotecting with a new memo gives back the exact original string.
        QCOMPARE(unprotectConnectionString(stored, fresh), connection);
        // Protecting again with the memo that unprotect filled gives the same stored text, so an
        // unchanged password keeps its sealed form.
        QCOMPARE(protectConnectionString(connection, fresh), stored);
        // Other keys that merely contain the word are left alone, and so is a string
        // without passwords, character for character.
        for (const QString& kept :
             {QStringLiteral("OldPassword=x;PasswordHint=y"),
              QStringLiteral(" Provider = MSDASQL ;Extended Properties='DSN=x;UID=u' ;;")})
            QCOMPARE(protectConnectionString(kept, memo), kept);
    }

    void clearPasswordFromOldFileLoads()
    {
        Vorbook r;
        // A file with passwords in clear loads, and the members hold them as written.
        QVERIFY(r.LoadNew(wrapReport(QStringLiteral(
            "<ConnectionString>Provider=SQLOLEDB;Password=old;User ID=sa</ConnectionString>"
            "<SSPassword>oldss</SSPassword>"))));
        QCOMPARE(r.sConnectionString, QStringLiteral("Provider=SQLOLEDB;Password=old;User ID=sa"));
        QCOMPARE(r.sSSPassword, QStringLiteral("oldss"));
        // The first save seals both passwords, so neither clear value remains in the text.
        const QString text = r.SaveNew();
        QVERIFY(!text.contains(QStringLiteral("=old;")));
        QVERIFY(!text.contains(QStringLiteral("oldss")));
    }

    void undecryptablePasswordKeptAsStored()
    {
        // A sealed value that this key cannot open is kept as stored in the member and saved
        // unchanged, rather than refusing the load.
        const QString stored = QStringLiteral("Provider=X;Password=vorp1:AAAAAAAA");
        Vorbook r;
        QVERIFY(r.LoadNew(wrapReport(QStringLiteral("<ConnectionString>") + stored +
                                     QStringLiteral("</ConnectionString>"))));
        QCOMPARE(r.sConnectionString, stored);
        QVERIFY(r.SaveNew().contains(stored));
    }

    void failedSaveWritesNothing()
    {
        // A scratch folder of its own, so the damaged key does not touch m_dir's key folder.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Existing content the refused save must leave byte for byte.
            f.write("old content");
        }
        Vorbook r;
        r.sConnectionString = QStringLiteral("Password=x");
        r.setIsDirty(true);
        // A damaged key makes protection, and so the save, fail.
        protect::setKeyFolder(dir.filePath(QStringLiteral("badkey")));
        QDir().mkpath(dir.filePath(QStringLiteral("badkey")));
        {
            QFile k(dir.filePath(QStringLiteral("badkey/protect.key")));
            QVERIFY(k.open(QIODevice::WriteOnly));
            k.write("bad");
        }
        // SaveNew returns an empty text when the save fails.
        QCOMPARE(r.SaveNew(), QString());
        try {
            // SaveReportFile throws vb::Error with the key's message and writes nothing to the
            // path.
            SaveReportFile(r, path);
            QFAIL("saved");
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(), QStringLiteral("The protection key file is damaged"));
        }
        QCOMPARE(readBytes(path), QByteArray("old content"));
        // The report stays dirty after the refused save.
        QVERIFY(r.IsDirty());
        // The key folder is set back to m_dir's, which later slots use.
        protect::setKeyFolder(m_dir.filePath(QStringLiteral("key")));

        // With a usable key the same report saves, is marked clean, and loads back with its
        // password.
        SaveReportFile(r, path);
        QVERIFY(!r.IsDirty());
        Vorbook back;
        QVERIFY(LoadReportFile(back, path));
        QCOMPARE(back.sConnectionString, QStringLiteral("Password=x"));
    }

    // On a full disk the save fails and says why; the old file keeps every byte and
    // the report stays dirty. So does the first save with a password, whose key file
    // cannot be written: no empty key is left to spoil later saves.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("withPassword");
        QTest::newRow("report") << false;
        QTest::newRow("report with a new protection key") << true;
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(bool, withPassword);
        // SmallDisk provides a small file system that can be filled; where none can be mounted,
        // the slot is skipped with its reason.
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath(QStringLiteral("r.vor"));
        Vorbook r;
        r.Name = QStringLiteral("Old");
        // The first save holds no password, so it writes no key.
        SaveReportFile(r, path);
        const QByteArray old = readBytes(path);
        if (withPassword) {
            r.sConnectionString = QStringLiteral("Provider=X;Password=hunter2");
            // For the password row the key folder is moved onto the small disk, so the first key
            // must be written there too.
            protect::setKeyFolder(disk.filePath(QStringLiteral("key")));
        }
        r.Name = QStringLiteral("New");
        r.setIsDirty(true);
        // The disk is filled before the save.
        QVERIFY(disk.fill());
        try {
            SaveReportFile(r, path);
            QFAIL("saved on a full disk");
        } catch (const vb::Error& e) {
            // A full disk gives error 61 with the system's message in the description.
            QCOMPARE(e.number(), 61);
            QVERIFY2(e.description().contains(QLatin1String("No space left on device")),
                     qPrintable(e.description()));
        }
        QCOMPARE(readBytes(path), old);
        QVERIFY(r.IsDirty());
        // For the password row only the key folder exists; no key file is left in it.
        QCOMPARE(disk.entries(),
                 withPassword ? QStringList({"key", "r.vor"}) : QStringList{"r.vor"});
        QVERIFY(!QFile::exists(disk.filePath(QStringLiteral("key/protect.key"))));

        // After space is freed the same report saves, is marked clean, and loads back with its
        // name and connection string.
        disk.drain();
        SaveReportFile(r, path);
        QVERIFY(!r.IsDirty());
        Vorbook back;
        QVERIFY(LoadReportFile(back, path));
        QCOMPARE(back.Name, r.Name);
        QCOMPARE(back.sConnectionString, r.sConnectionString);
        // The key folder is set back to m_dir's for later slots.
        protect::setKeyFolder(m_dir.filePath(QStringLiteral("key")));
    }

    // What the load refuses is not saved either: a report holding a NUL character, or
    // one whose file would be larger than a report file is read, fails the save with 75
    // and why; the old file keeps every byte and the report stays changed. A report that
    // comes to the bound exactly saves and loads back. Text outside the code page takes
    // the most room: each of its characters is written as an 8-byte reference.
    void saveRefusesWhatCannotBeOpenedAgain()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        Vorbook r;
        r.Name = QStringLiteral("Old");
        SaveReportFile(r, path);
        const QByteArray old = readBytes(path);
        // The refusal as "number source: description".
        auto refusal = [&]() -> QString {
            try {
                SaveReportFile(r, path);
            } catch (const vb::Error& e) {
                return QStringLiteral("%1 %2: %3").arg(e.number()).arg(e.source(), e.description());
            }
            return QStringLiteral("saved");
        };

        // The NUL follows "He", so it is reported at column 3 of the Name.
        r.Name = QStringLiteral("He") + QChar(u'\0') + QStringLiteral("llo");
        r.setIsDirty(true);
        QCOMPARE(
            refusal(),
            QStringLiteral(
                "75 Report.Save: Cannot write \"%1\": Invalid character NUL in Name of the report "
                "(line 1, column 3). "
                "The file on disk was left as it was.")
                .arg(path));
        // The file on disk keeps the old save's bytes.
        QCOMPARE(readBytes(path), old);
        QVERIFY(r.IsDirty());

        r.Name = QStringLiteral("Large");
        r.Script = QStringLiteral("a"); // the element is written only with a script
        // room is one byte more than the space left under the bound for a report whose script is
        // the single character "a".
        const qsizetype room = MaxReportFileBytes - encodeReportFile(r.buildText()).size() + 1;
        const QChar zhong(0x4E2D); // "&#20013;"
        // Each of the room/8 characters lacking from the code page takes 8 bytes as a reference,
        // and the trailing 'a's bring the script to room + 1 bytes. The file then comes out
        // exactly one byte over MaxReportFileBytes, since the original one-byte script is
        // replaced.
        r.Script = QString(room / 8, zhong) + QString(room % 8 + 1, u'a');
        r.setIsDirty(true);
        QCOMPARE(
            refusal(),
            QStringLiteral(
                "75 Report.Save: Cannot write \"%1\": File too large (more than 64 MiB). The file "
                "on disk was left as it was.")
                .arg(path));
        QCOMPARE(readBytes(path), old);
        QVERIFY(r.IsDirty());
        // Only r.vor is in the folder, hidden files included, so the refused save left no
        // temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.vor"});

        // Dropping one 'a' brings the file to exactly MaxReportFileBytes, which must save and
        // load.
        r.Script.chop(1);
        SaveReportFile(r, path);
        QVERIFY(!r.IsDirty());
        // The saved file is exactly the bound, confirming the size worked out above.
        QCOMPARE(QFileInfo(path).size(), MaxReportFileBytes);
        Vorbook back;
        QString why;
        QVERIFY2(LoadReportFile(back, path, &why), qPrintable(why));
        // Sizes are compared first, so a mismatch does not print a script of many megabytes.
        QCOMPARE(back.Script.size(), r.Script.size());
        QVERIFY(back.Script == r.Script);
    }

    // A NUL character in a script is named by the script that holds it, as the script
    // window's title names it, with its line and column there; the place in the file's
    // text would be one the user cannot see.
    void saveNamesTheScriptHoldingNul_data()
    {
        QTest::addColumn<QString>("script"); // which script holds the character
        QTest::addColumn<QString>("why");
        QTest::newRow("report PreScript") << "report pre"
                                          << "Report PreScript (line 2, column 4)";
        QTest::newRow("report ShowScript") << "report show"
                                           << "Report ShowScript (line 2, column 4)";
        QTest::newRow("page post script") << "report page"
                                          << "Report Page Post Script (line 2, column 4)";
        QTest::newRow("group PreScript") << "group pre"
                                         << "MAIN PreScript (line 2, column 4)";
        QTest::newRow("group ShowScript") << "group show"
                                          << "MAIN ShowScript (line 2, column 4)";
        QTest::newRow("body PreScript") << "body pre"
                                        << "MAIN Body PreScript (line 2, column 4)";
        QTest::newRow("outer footer ShowScript") << "footer show"
                                                 << "OUTER Footer ShowScript (line 2, column 4)";
        QTest::newRow("outer header PreScript") << "outer header pre"
                                                << "OUTER Header PreScript (line 2, column 4)";
    }

    void saveNamesTheScriptHoldingNul()
    {
        QFETCH(QString, script);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        Vorbook r;
        r.Name = QStringLiteral("R");
        // MAIN is inserted first and gets a body; OUTER, inserted with no group above, becomes the
        // top.
        VorGroup* main = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        main->setBody(std::make_unique<VorSection>());
        VorGroup* outer = r.InsertNewGroup(QStringLiteral("OUTER"), nullptr);
        outer->setHeader(std::make_unique<VorSection>());
        outer->setFooter(std::make_unique<VorSection>());
        // Every script holds text, so the file has lines enough before the one with NUL.
        const QString ok = QStringLiteral("x = 1\r\n");
        // Every listed script gets a line of text, so the script holding the NUL has a line before
        // it.
        for (QString* s :
             {&r.PreScript, &r.Script, &r.PagePostScript, &main->PreScript, &main->Script,
              &main->Body()->PreScript, &outer->Footer()->Script, &outer->Header()->PreScript})
            *s = ok;
        // Each row's key picks the member that gets the NUL.
        const QMap<QString, QString*> scripts{
            {"report pre", &r.PreScript},
            {"report show", &r.Script},
            {"report page", &r.PagePostScript},
            {"group pre", &main->PreScript},
            {"group show", &main->Script},
            {"body pre", &main->Body()->PreScript},
            {"footer show", &outer->Footer()->Script},
            {"outer header pre", &outer->Header()->PreScript},
        };
        *scripts.value(script) += QStringLiteral("y =") + QChar(u'\0') + QStringLiteral(" 2");
        // A report saved before, which the refused save leaves as it was.
        const QByteArray before = "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n";
        {
            // A file with only the declaration line stands for a report saved before, which must
            // be left as it was.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QCOMPARE(old.write(before), before.size());
        }
        try {
            SaveReportFile(r, path);
            QFAIL("saved");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 75);
            // The message names the script as its window's title does, with the line and column
            // inside that script.
            QCOMPARE(e.description(),
                     QStringLiteral("Cannot write \"%1\": Invalid character NUL in %2. The file "
                                    "on disk was left as it was.")
                         .arg(path, why));
        }
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
    }

    // A NUL character anywhere else is named by the property that holds it and the
    // object, parameter, menu, query, section, group or report that has it, with its
    // line and column in that value.
    void saveNamesThePropertyHoldingNul_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("why");
        QTest::newRow("field value") << "field value"
                                     << "Value of Total in MAIN Body (line 2, column 3)";
        // "Regi" is four characters, so the NUL is at column 5.
        QTest::newRow("parameter caption") << "parameter caption"
                                           << "Caption of parameter Region (line 1, column 5)";
        // "a=b" is three characters, so the NUL is at column 4.
        QTest::newRow("character map") << "character map"
                                       << "CharacterMap of the report (line 1, column 4)";
        // The menu's value is "x" and then the NUL, at column 2.
        QTest::newRow("menu value") << "menu value"
                                    << "Value of menu go in MAIN Body (line 1, column 2)";
        QTest::newRow("query") << "query"
                               << "Query of query main in group MAIN (line 2, column 5)";
        QTest::newRow("group-by fields") << "group by"
                                         << "GroupByFields of group MAIN (line 1, column 3)";
        // The NUL in the name is shown as '?' in the message, and it is found at column 3.
        QTest::newRow("field name") << "field name"
                                    << "Name of To?tal in MAIN Body (line 1, column 3)";
    }

    void saveNamesThePropertyHoldingNul()
    {
        QFETCH(QString, place);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        const QChar nul(u'\0');
        Vorbook r;
        r.Name = QStringLiteral("R");
        VorGroup* main = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        main->setBody(std::make_unique<VorSection>());
        // The query holds a NUL only in the query row.
        main->GroupDataSet().AddData(QStringLiteral("main"),
                                     place == u"query" ? QStringLiteral("SELECT a\r\nFROM") + nul
                                                       : QStringLiteral("SELECT a\r\nFROM t"));
        auto field = main->Body()->VorObjs().AddNewField(0, 0, 20, 5, false);
        field->setName(QStringLiteral("Total"));
        // The value holds CRLF and the characters & < >, which the writer escapes.
        field->setValue(QStringLiteral("[a]\r\n[b] & <c>"));
        // The menu and the parameter exist in every row; the chain below puts the NUL into one
        // property.
        auto menu = main->Body()->Menus().Add(QStringLiteral("Popup"), QStringLiteral("go"),
                                              QStringLiteral("Go"), QStringLiteral("x"), 0);
        auto param = r.Parameters().Add(QStringLiteral("Region"), QStringLiteral("North"),
                                        QStringLiteral("T"), QStringLiteral("Region"), QString(),
                                        false, true);
        if (place == u"field value")
            field->setValue(QStringLiteral("[a]\r\n[b") + nul + QStringLiteral("]"));
        else if (place == u"parameter caption")
            param->Caption = QStringLiteral("Regi") + nul + QStringLiteral("on");
        else if (place == u"character map")
            r.CharacterMap = QStringLiteral("a=b") + nul;
        else if (place == u"menu value")
            menu->Value = QStringLiteral("x") + nul;
        else if (place == u"group by")
            main->setGroupByFields(QStringLiteral("a, ") + nul);
        else
            field->setName(QStringLiteral("To") + nul + QStringLiteral("tal"));
        try {
            SaveReportFile(r, path);
            QFAIL("saved");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 75);
            QCOMPARE(
                e.description(),
                QStringLiteral("Cannot write \"%1\": Invalid character NUL in %2.").arg(path, why));
        }
        // No file was at the path before, and the refused save creates none.
        QVERIFY(!QFileInfo::exists(path));
    }

    void fileIsWindows1254WithReferences()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        Vorbook r;
        r.Name = QStringLiteral("Şişli Ω");
        // SaveReportFile writes the report as windows-1254.
        SaveReportFile(r, path);
        const QByteArray bytes = readBytes(path);
        // Letters the code page holds are single bytes, and the Greek letter it lacks is a decimal
        // reference.
        QVERIFY(bytes.contains(QByteArray("<Name>\xDE\x69\xFE\x6C\x69 &#937;</Name>")));
        Vorbook back;
        QVERIFY(LoadReportFile(back, path));
        QCOMPARE(back.Name, r.Name);
    }

    void fileNamesStayNative()
    {
        Vorbook r;
        r.Name = QStringLiteral("Sales");
        // With no file name set, the title is the report's Name followed by ".vor".
        QCOMPARE(r.FileTitle(), QStringLiteral("Sales.vor"));
        // A set path is kept exactly as given, and the title is its last part.
        r.setFileName(QStringLiteral("/home/u/reports/monthly.vor"));
        QCOMPARE(r.FileName(), QStringLiteral("/home/u/reports/monthly.vor"));
        QCOMPARE(r.FileTitle(), QStringLiteral("monthly.vor"));
    }

    void groupChainEdits()
    {
        Vorbook r;
        // The first group inserted becomes FirstGroup.
        VorGroup* main = r.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        QCOMPARE(r.FirstGroup(), main);
        // With no group above, the new one becomes the top and the old first group its subgroup.
        VorGroup* top = r.InsertNewGroup(QStringLiteral("Top"), nullptr);
        QCOMPARE(r.FirstGroup(), top);
        QCOMPARE(top->SubGroup(), main);
        // Inserting above MAIN puts Mid between Top and MAIN and sets both links.
        VorGroup* mid = r.InsertNewGroup(QStringLiteral("Mid"), main);
        QCOMPARE(top->SubGroup(), mid);
        QCOMPARE(mid->SubGroup(), main);
        QCOMPARE(main->ParentGroup(), mid);
        QCOMPARE(top->ParentGroup(), nullptr);
        // Group lookup ignores case, and an unknown name gives null.
        QCOMPARE(r.Groups(QStringLiteral("mID")), mid);
        QCOMPARE(r.Groups(QStringLiteral("none")), nullptr);

        Vorbook other;
        VorGroup* foreign = other.InsertNewGroup(QStringLiteral("F"), nullptr);
        r.setIsDirty(false);
        // Deleting a group of another report is ignored: this report stays clean and the other
        // still has its group.
        r.DeleteGroup(foreign);
        QVERIFY(!r.IsDirty());
        QCOMPARE(other.FirstGroup(), foreign);

        // Deleting Mid links Top directly to MAIN again.
        r.DeleteGroup(mid);
        QCOMPARE(top->SubGroup(), main);
        // Deleting the top makes its subgroup the first group and marks the report dirty.
        r.DeleteGroup(top);
        QCOMPARE(r.FirstGroup(), main);
        QVERIFY(r.IsDirty());

        // The group that ends the chain with its body goes only as the report's one
        // group: below another, its parent would be left around nothing.
        VorGroup* outer = r.InsertNewGroup(QStringLiteral("Outer"), nullptr);
        const QString before = r.SaveNew();
        r.setIsDirty(false);
        try {
            // Deleting the body's group below another throws vb::Error from DeleteGroup.
            r.DeleteGroup(main);
            QFAIL("the body's group was deleted below another");
        } catch (const vb::Error& e) {
            QCOMPARE(e.source(), QStringLiteral("Vorbook.DeleteGroup"));
            QCOMPARE(e.description(), QStringLiteral("Body group cannot be deleted !"));
        }
        QCOMPARE(outer->SubGroup(), main);
        QVERIFY(main->Body());
        // The refused delete changes nothing: the links, the body, the dirty flag and the saved
        // text are all as before.
        QVERIFY(!r.IsDirty());
        QCOMPARE(r.SaveNew(), before);
        // Once Outer is gone, MAIN is the only group and can be deleted, which leaves the report
        // without groups.
        r.DeleteGroup(outer);
        r.DeleteGroup(main);
        QVERIFY(!r.FirstGroup());
    }

    void dirtyAndUndoEvents()
    {
        Vorbook r;
        QSignalSpy dirty(&r, &Vorbook::DirtyChanged);
        // DirtyChanged is emitted for each call, even when the flag already has the value given.
        r.setIsDirty(true);
        r.setIsDirty(true);
        QCOMPARE(dirty.count(), 2);
        QSignalSpy undo(&r, &Vorbook::UndoRedo);
        // 22 pushes leave 21 items, so the undo stack keeps at most 21. UndoRedo is still emitted
        // for every push.
        for (int i = 0; i < 22; ++i)
            r.stackUndo->PushItem(QStringLiteral("MODIFY"));
        QCOMPARE(r.stackUndo->Count(), 21);
        QCOMPARE(undo.count(), 22);
        QCOMPARE(undo.last().at(0).toBool(), true);
        QCOMPARE(undo.last().at(1).toBool(), true);
        // The redo stack keeps all 30 pushes, so it has no such limit.
        for (int i = 0; i < 30; ++i)
            r.stackRedo->PushItem(QStringLiteral("ADD"));
        QCOMPARE(r.stackRedo->Count(), 30);
        // After one pop the last UndoRedo signal carries false in both of its arguments.
        r.stackRedo->PopItem();
        QCOMPARE(undo.last().at(0).toBool(), false);
        QCOMPARE(undo.last().at(1).toBool(), false);
    }

    void runTimeSectionIds()
    {
        Vorbook r;
        // Section IDs start at 1 and grow by one with each call.
        QCOMPARE(r.NextRunTimeSectionID(), 1);
        QCOMPARE(r.NextRunTimeSectionID(), 2);
        r.PageStart = 50;
        r.PageEnd = 40;
        // The remaining height is PageEnd less PageStart and may be negative: 40 - 50 = -10.
        QCOMPARE(r.PageHeightRemained(), -10);
    }
};

// Runs the tests without a GUI application object. The moc include that follows is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReportFile)
#include "tst_reportfile.moc"
