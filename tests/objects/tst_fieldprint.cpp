/*
 * Prints a report with one body section to an in-memory picture surface and checks how a growing
 * multi-line field is cut across pages and which fields never split. It also checks how cross-tab
 * fields and extended lines are placed and how cross-tab column sums are gathered. Each test
 * builds a OneBody fixture, adds objects, and calls PrintToPages with a Screen whose GDIScreen
 * draws on a PictureBox. It then reads the placed copies back page by page through partsOf. Text
 * comes from longText with a fixed seed, so the page cuts are reproducible and can be compared
 * with stored lengths.
 */
#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportFixtures.h"

#include "objects/VorShape.h"
#include "output/GDIScreen.h"
#include "output/VorPages.h"
#include "platform/gdi/PictureBox.h"
#include "report/ReportParameters.h"

#include <QRandomGenerator>
#include <QTest>

using namespace printfixtures;

namespace {

// An 800 by 1100 picture box at 96 dots per inch, with a screen drawing onto it. box is declared
// before screen, so it is built first and its address is valid when the constructor hands it to
// screen.
struct Screen
{
    gdi::PictureBox box{800, 1100, 96};
    GDIScreen screen;
    Screen() { screen.setSurface(&box); }
};

// Letters and digits count as word characters when checking that no page cut falls inside a word.
bool wordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// Some words, with line breaks now and then.
QString longText(int words, quint32 seed)
{
    // Seeded generator: the same word count and seed give the same text on every run, which the
    // stored cut lengths in cutsStayWhereTheyWere rely on.
    QRandomGenerator rnd(seed);
    static const QStringList pool = {"alpha", "beta",  "gamma", "delta",  "şeker", "ığdır",
                                     "ölçü",  "12345", "x",     "yüzde,", "sonra."};
    QString t;
    for (int i = 0; i < words; ++i) {
        t += pool.at(rnd.bounded(int(pool.size())));
        // About one separator in seventeen is a CRLF, so the text has hard breaks as well as
        // wrapped lines.
        t += rnd.bounded(17) == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    // The text ends with 'end' so that it never finishes on a separator.
    return t + QStringLiteral("end");
}

// Adds a field from 10,5 to 110,15, 10 high, named "Long", with multi-line, no clip and word break
// all set. The tests rely on these settings for the field to grow with its text and be cut at page
// ends.
std::shared_ptr<VorField> growingField(OneBody& f, const QString& text)
{
    auto fld = f.body().VorObjs().AddNewField(10, 5, 110, 15, false);
    fld->setName(QStringLiteral("Long"));
    fld->MultiLine = 1;
    fld->NoClip = 1;
    fld->WordBreak = 1;
    fld->TextFont().Name = QStringLiteral("DejaVu Sans");
    fld->TextFont().Size = 10;
    fld->setValue(text);
    return fld;
}

// One placed copy of a field: its page number counted from 1, its computed text, and its top and
// bottom on that page.
struct Part
{
    int page;
    QString text;
    qint32 top;
    qint32 bottom;
};

// Collects every placed copy with the given name, in page order and then in the order each page
// holds its objects.
QList<Part> partsOf(Vorbook& report, const QString& name)
{
    QList<Part> parts;
    for (int i = 1; i <= report.Pages()->Count(); ++i) {
        for (const auto& item : report.Pages()->Item(i)->VorObjects()) {
            // Pages hold other objects too; dynamic_cast gives null for anything that is not a
            // field, and such items are skipped.
            auto* fld = dynamic_cast<VorField*>(item.get());
            if (fld && fld->Name() == name)
                parts.append({i, fld->calculatedValue(), fld->Top(), fld->Bottom()});
        }
    }
    return parts;
}

} // namespace

class TestFieldPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Runs once before all tests; m_dir keeps the temporary directory alive for the whole run.
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    void longFieldCutAcrossPages_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("marginTop");
        QTest::addColumn<int>("repeatCount");
        // Columns: word count, top margin, repeat count. 2500 words fill several pages, while 40
        // words fit on one.
        QTest::newRow("three pages") << 2500 << 0 << 0;
        QTest::newRow("with top margin") << 1800 << 7 << 0;
        QTest::newRow("one page") << 40 << 0 << 0;
        // A repeat count without a repeat width is no repeat: the text goes on.
        QTest::newRow("repeat count without width") << 2500 << 0 << 3;
    }
    void longFieldCutAcrossPages()
    {
        QFETCH(int, words);
        QFETCH(int, marginTop);
        QFETCH(int, repeatCount);
        OneBody f;
        Screen s;
        f.report.UserMarginTop = marginTop;
        // Read back at once so that the row fails here if the section does not keep the count it
        // was given.
        f.body().setRepeatCount(repeatCount);
        QCOMPARE(f.body().RepeatCount(), repeatCount);
        // The word count doubles as the seed, so each row has its own fixed text.
        const QString text = longText(words, quint32(words));
        growingField(f, text);
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        const QList<Part> parts = partsOf(f.report, QStringLiteral("Long"));
        QVERIFY(!parts.isEmpty());
        QString joined;
        for (const Part& p : parts)
            joined += p.text;
        // Concatenating the parts must give the text back exactly: no character is dropped or
        // repeated at a cut, and no separator is added.
        QCOMPARE(joined, text);
        // One part per page: the field is the only object that grows, so every page the run added
        // holds exactly one piece of it.
        QCOMPARE(parts.size(), f.report.Pages()->Count());
        if (words > 1000)
            QVERIFY(parts.size() > 1);
        // Each part must sit on page i + 1, so no page is skipped or holds two pieces.
        for (int i = 0; i < parts.size(); ++i) {
            QCOMPARE(parts[i].page, i + 1);
            QVERIFY2(parts[i].bottom <= f.report.PrintablePageHeight(),
                     qPrintable(QString::number(parts[i].bottom)));
            if (i > 0) {
                // Continued parts start at the top of the free area plus the margin.
                QCOMPARE(parts[i].top, marginTop);
                const QString& prev = parts[i - 1].text;
                QVERIFY(!prev.isEmpty());
                // No cut may split a word: the character before a cut and the one after it may not
                // both be letters or digits. On failure the ten characters on each side are
                // printed.
                QVERIFY2(!(wordChar(prev.back()) && wordChar(parts[i].text.front())),
                         qPrintable(prev.right(10) + "|" + parts[i].text.left(10)));
                // A CRLF pair is never split between two pages.
                QVERIFY(!prev.endsWith(QLatin1Char('\r')));
            }
        }
    }

    void cutsStayWhereTheyWere_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("lengths");
        // The lengths of the parts on each page, as cutting gave them when every try
        // measured the text whole.
        QTest::newRow("wide") << 2500 << 110 << 10 << QStringLiteral("2915 3020 2702 2868 2716");
        QTest::newRow("narrow") << 1500 << 45 << 10 << QStringLiteral("2626 3095 2737 163");
        QTest::newRow("large font")
            << 1200 << 150 << 17 << QStringLiteral("1025 1051 1089 1053 966 985 637");
    }
    void cutsStayWhereTheyWere()
    {
        QFETCH(int, words);
        QFETCH(int, right);
        QFETCH(int, size);
        QFETCH(QString, lengths);
        OneBody f;
        Screen s;
        // The right edge doubles as the seed, so each row's text differs from the others.
        auto fld = growingField(f, longText(words, quint32(right)));
        // Only the right edge moves and the left stays at 10, so right 45 gives a field 35 wide.
        fld->VorObj().setRight(right);
        fld->TextFont().Size = size;
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        QStringList got;
        for (const Part& p : partsOf(f.report, QStringLiteral("Long")))
            got << QString::number(p.text.size());
        // Any change in how lines are measured or where a cut falls shows up as a different list
        // of lengths.
        QCOMPARE(got.join(u' '), lengths);
    }

    void lineTallerThanPageStillProgresses()
    {
        // One line of this font is taller than a page: every page takes at least one
        // character instead of starting new pages for ever.
        OneBody f;
        Screen s;
        const QString text = QStringLiteral("ab cd");
        auto fld = growingField(f, text);
        // At size 1000 a single line is taller than the printable page.
        fld->TextFont().Size = 1000;
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        const QList<Part> parts = partsOf(f.report, QStringLiteral("Long"));
        // More than one part shows that the run split the text instead of placing it whole or
        // failing.
        QVERIFY(parts.size() > 1);
        QString joined;
        for (int i = 0; i < parts.size(); ++i) {
            // Only the first page may give up its part (the field did not start at the
            // top of the page); every continuation places something.
            if (i > 0)
                QVERIFY(!parts[i].text.isEmpty());
            joined += parts[i].text;
        }
        QCOMPARE(joined, text);
    }

    void lineTallerThanPageBelowRepeatedSections()
    {
        // Repeated sections take the top 20 mm of every page and one line of the
        // font is taller than the rest: a continuation cannot place anything there,
        // so the run stops; on an empty page it places one character.
        OneBody f;
        f.report.setDestination(&f.report); // field values are computed only during a run
        Screen s;
        auto fld = growingField(f, QStringLiteral("ab cd"));
        fld->TextFont().Size = 1000;
        fld->VorObj().setTop(0);
        // Devices are set up by hand instead of through PrintToPages, so that PageStart and
        // PageEnd can be set before printing the field directly.
        f.report.SetupDevices(nullptr, &s.screen);
        f.report.PageStart = 20;
        f.report.PageEnd = f.report.PrintablePageHeight();
        // Reset starts a new instance, so PrintTo begins at the start of the text.
        fld->Reset();
        VorField copy;
        fld->PrintTo(copy);
        QVERIFY(!fld->IsPrintingComplete); // nothing placed on this page
        QCOMPARE(copy.calculatedValue(), QString());
        VorField next;
        try {
            // With PageStart still at 20, a continuation page leaves no more room than this one
            // did, so ResumePrintTo throws instead of starting pages for ever.
            fld->ResumePrintTo(next);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.description(), QStringLiteral("Section does not fit to page"));
        }
        // With the whole page free, the continuation places a single character, 'a'.
        f.report.PageStart = 0;
        VorField fresh;
        fld->ResumePrintTo(fresh);
        QCOMPARE(fresh.calculatedValue(), QStringLiteral("a"));
        // Releases what SetupDevices set up.
        f.report.ResetDevices();
    }

    void fieldsThatNeverSplit_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("noClip");
        // Columns: font angle and NoClip. Either a non-zero angle or NoClip 0 keeps the field
        // whole.
        QTest::newRow("rotated") << 900 << 1;
        QTest::newRow("clipped") << 0 << 0;
    }
    void fieldsThatNeverSplit()
    {
        QFETCH(int, angle);
        QFETCH(int, noClip);
        OneBody f;
        Screen s;
        const QString text = longText(3000, 5);
        auto fld = growingField(f, text);
        fld->FontAngle = angle;
        fld->NoClip = noClip;
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        const QList<Part> parts = partsOf(f.report, QStringLiteral("Long"));
        // A single part holding all 3000 words at the designed height of 10: the field neither
        // grows nor splits.
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts[0].text, text);
        QCOMPARE(parts[0].bottom - parts[0].top, 10);
    }

    void heightFollowsText()
    {
        OneBody f;
        Screen s;
        auto fld = growingField(f, QStringLiteral("short"));
        // A shape in the same section makes the page hold a second object.
        auto shape = f.body().VorObjs().AddNewShape(1, 0, 0, 20, 3, false);
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        const QList<Part> parts = partsOf(f.report, QStringLiteral("Long"));
        QCOMPARE(parts.size(), 1);
        // Bottom minus top below the designed 10 shows that the field also shrinks to fit its one
        // line.
        QVERIFY(parts[0].bottom - parts[0].top < 10);     // one line, shorter than designed
        QCOMPARE(parts[0].text, QStringLiteral("short")); // placed whole on its page
        // Two objects, the field and the shape, show that the field was not split into extra
        // copies.
        QCOMPARE(f.report.Pages()->Item(1)->objectCount(), 2);
    }

    void crossTabColumnSums_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("expected");
        // Values 10, 20 and 30 go to the columns in order; A and B are first and third, so the sum
        // is 10 + 30 = 40.
        QTest::newRow("A and B") << "'A','B'" << QStringList{"A", "C", "B"} << "40";
        QTest::newRow("blank after comma") << "'A', 'B'" << QStringList{"A", "C", "B"} << "40";
        // The blank before the comma stops 'A' from matching, so only B's 30 counts.
        QTest::newRow("blank before comma") << "'A' ,'B'" << QStringList{"A", "C", "B"} << "30";
        // Matching is case sensitive: column 'a' misses 'A', leaving only B's 30.
        QTest::newRow("exact case") << "'A','B'" << QStringList{"a", "C", "B"} << "30";
        QTest::newRow("no match") << "'Z'" << QStringList{"A", "C", "B"} << "0";
        // All three columns match: 10 + 20 + 30 = 60.
        QTest::newRow("every column") << "'A','B','C'" << QStringList{"A", "B", "C"} << "60";
    }
    void crossTabColumnSums()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, columns);
        QFETCH(QString, expected);
        OneBody f;
        f.report.setDestination(&f.report); // field values are computed only during a run
        f.group->CrossTabType = 1;
        auto fld = f.body().VorObjs().AddNewField(0, 0, 10, 5, false);
        fld->CrossTabValues = list;
        const QStringList values = {"10", "20", "30"};
        f.body().ResetFields();
        for (int i = 0; i < columns.size(); ++i) {
            // The value state and calculated value are saved before setValue and put back after
            // it. This way, whatever setValue does to them, the sum so far carries into the next
            // column.
            const quint8 st = fld->ValueState();
            const QString cv = fld->calculatedValue();
            fld->setValue(values.at(i));
            fld->setValueState(st);
            fld->setCalculatedValue(cv);
            // Each call adds the field's current value to the named column if that column is in
            // CrossTabValues.
            f.body().CalcCrossValues(columns.at(i));
        }
        QCOMPARE(fld->calculatedValue(), expected);
    }

    void crossTabHeadersPlaceCopies()
    {
        OneBody f;
        Screen s;
        // Set as the run starts (a run starts without the headers of any run before).
        f.rec->onHost = [&f] {
            f.group->CrossTabColHeaders = std::make_shared<PropertyCache>();
            for (const char* v : {"X", "Y", "Z"})
                f.group->CrossTabColHeaders->Add(QStringLiteral("K-") + v,
                                                 vb::Variant(QString::fromLatin1(v)));
        };
        f.report.PreScript = QStringLiteral("Rec.Host");
        auto fld = f.body().VorObjs().AddNewField(20, 0, 35, 5, false);
        fld->setName(QStringLiteral("Col"));
        fld->CrossTabRole = 1;
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        QList<int> lefts;
        QStringList texts;
        for (const auto& item : f.report.Pages()->Item(1)->VorObjects()) {
            // static_cast assumes the page holds only fields, which holds here because the header
            // field is the only object in the section.
            auto* c = static_cast<VorField*>(item.get());
            lefts << c->Left();
            texts << c->calculatedValue();
        }
        // The header field is 15 wide at left 20, so its three copies sit at 20, 35 and 50, one
        // per header value in the order the values were added.
        QCOMPARE(lefts, QList<int>({20, 35, 50}));
        QCOMPARE(texts, QStringList({"X", "Y", "Z"}));
    }

    void extendedLineReachesSectionEnd_data()
    {
        QTest::addColumn<int>("y1");
        QTest::addColumn<int>("y2");
        QTest::newRow("downwards") << 5 << 20;
        QTest::newRow("upwards") << 20 << 5;
    }
    void extendedLineReachesSectionEnd()
    {
        QFETCH(int, y1);
        QFETCH(int, y2);
        OneBody f;
        Screen s;
        f.report.UserMarginTop = 4;
        f.body().VorObjs().AddNewShape(1, 50, 0, 60, 30, false); // the section is 30 mm high
        auto line = f.body().VorObjs().AddNewShape(0, 10, y1, 10, y2, false);
        line->setName(QStringLiteral("Rule"));
        // ExtendTo 1 stretches the line to the end of its section.
        line->ExtendTo = 1;
        QVERIFY(f.report.PrintToPages(nullptr, &s.screen));
        VorShape* copy = nullptr;
        for (const auto& item : f.report.Pages()->Item(1)->VorObjects()) {
            auto* c = dynamic_cast<VorShape*>(item.get());
            if (c && c->Name() == QLatin1String("Rule"))
                copy = c;
        }
        QVERIFY(copy);
        // Top is the smaller of y1 and y2, plus the top margin of 4, whichever way the line was
        // drawn.
        QCOMPARE(copy->Top(), 4 + 5);
        // Bottom reaches the section end at 30, which the shape from 50,0 to 60,30 fixes, plus the
        // margin.
        QCOMPARE(copy->Bottom(), 4 + 30);
    }

    void rowHeaderWithoutParentIsOrdinary()
    {
        OneBody f;
        auto fld = f.body().VorObjs().AddNewField(0, 0, 10, 5, false);
        fld->CrossTabRole = 2;
        VorPage page;
        // handled starts true so that the test shows the call cleared it.
        bool handled = true;
        fld->PrintToCrossTab(page, handled);
        QVERIFY(!handled);
        QCOMPARE(page.objectCount(), 0);
    }
};

QTEST_MAIN(TestFieldPrint)
#include "tst_fieldprint.moc"
