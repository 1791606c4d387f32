/*
 * Checks VorPages, a store of numbered pages with a cursor, and VorPage, which holds placed items
 * either as full objects or as light copies that a VorCopyStyle draws or turns into full objects
 * on demand. Drawing goes to a StubDevice whose log collects what each TestItem prints, so a test
 * compares the log text with the expected order of pages, copies and sheet breaks. TestStyle
 * writes each light copy's place into its tag, so a copy stored with a changed place shows as
 * "wrong place". OutputPages is driven with a qint16 counter that items also read while drawing,
 * which puts the copy number into the log.
 */
#include "output/VorPages.h"
#include "tests/support/StubDevice.h"

#include <QTest>

#include <limits>
#include <map>

namespace {

using vortest::StubDevice;

// A placed copy that records its drawing with the copy being drawn.
class TestItem : public VorPageItem
{
public:
    // tag names the item in logs; copy, when given, points to the output counter read at each
    // draw; destroyed, when given, collects the tag on Destroy(); fail makes drawing throw.
    TestItem(QString tag, const qint16* copy, QStringList* destroyed = nullptr, bool fail = false)
        : m_tag(std::move(tag)), m_copy(copy), m_destroyed(destroyed), m_fail(fail)
    {}
    Kind itemKind() const override { return Kind::Field; }
    void PrintTo(gdi::DrawingDevice& destination, qint32& x, qint32& y) override
    {
        // The page is expected to hand each item an origin of (0, 0).
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
        // Throws before logging, so a failing item adds nothing to the log.
        if (m_fail)
            throw vb::Error(vb::err::AutomationBase, QStringLiteral("TestItem"),
                            QStringLiteral("boom"));
        // The cast holds because these tests draw only on StubDevice.
        auto& device = static_cast<StubDevice&>(destination);
        // Logs the tag alone or with the counter's value read at this moment, such as p2c1 for
        // page 2 while the counter is 1.
        device.log << (m_copy ? QStringLiteral("%1c%2").arg(m_tag).arg(*m_copy) : m_tag);
    }
    void Destroy() override
    {
        // Recording tags lets tests check both the order and the number of destructions.
        if (m_destroyed)
            *m_destroyed << m_tag;
    }
    const QString& tag() const { return m_tag; }

private:
    QString m_tag;
    const qint16* m_copy;
    QStringList* m_destroyed;
    bool m_fail;
};

// The style of light copies here: a copy draws, and becomes full, as a TestItem tagged
// "<style>:<text>[*]#<k>" (* once valued), k telling where it was placed: at
// (k, -k, k * 65536, INT32_MAX - k) in section instance k + 7.
class TestStyle : public VorCopyStyle
{
public:
    TestStyle(QString name, QStringList* destroyed)
        : m_name(std::move(name)), m_destroyed(destroyed)
    {}
    // For k = 3 the place is (3, -3, 196608, 2147483644) in section instance 10. Values beyond 16
    // bits and near the int32 limit make a place stored too narrowly fail to match in tag().
    static VorCopyPlace place(qint32 k)
    {
        return {k, -k, k * 65536, std::numeric_limits<qint32>::max() - k, k + 7};
    }
    void draw(const VorLightCopy& copy, gdi::DrawingDevice& device,
              const std::function<void(VorPageItem&)>& drawn) override
    {
        // The item lives only for this call, so drawn must not keep it; it gets no destroyed list
        // because it is never a stored object.
        TestItem item(tag(copy), nullptr);
        qint32 x = 0;
        qint32 y = 0;
        item.PrintTo(device, x, y);
        if (drawn)
            drawn(item);
    }
    std::unique_ptr<VorPageItem> materialize(const VorLightCopy& copy) override
    {
        // A materialized copy records its destruction in the shared list, unlike a drawn one.
        return std::make_unique<TestItem>(tag(copy), nullptr, m_destroyed);
    }

private:
    QString tag(const VorLightCopy& copy) const
    {
        const VorCopyPlace& p = copy.place;
        // Rebuilds the expected place from x1 and compares the other fields, so any field changed
        // in storage gives "wrong place".
        const VorCopyPlace expected = place(p.x1);
        if (p.y1 != expected.y1 || p.x2 != expected.x2 || p.y2 != expected.y2 ||
            p.runTimeSectionID != expected.runTimeSectionID)
            return QStringLiteral("wrong place");
        // Style A valued with Ada at step 0 gives A:Ada*#0; an empty value still adds the star, as
        // in A:*#8.
        return QStringLiteral("%1:%2%3#%4")
            .arg(m_name, copy.text, copy.valued ? QStringLiteral("*") : QString())
            .arg(p.x1);
    }
    QString m_name;
    QStringList* m_destroyed;
};

// A store of n pages, each holding one item tagged "p" + its number.
void fill(VorPages& store, int pages, const qint16* copy)
{
    // Each NewPage makes the new page current, so the item lands on it; with a counter pointer
    // page 1 logs as p1c1 while the counter is 1.
    for (int i = 1; i <= pages; ++i) {
        store.NewPage();
        store.CurrentPage()->append(std::make_unique<TestItem>(QStringLiteral("p%1").arg(i), copy));
    }
}

} // namespace

class TestVorPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newStore();
    void newPages();
    void prevFromFirstPage();
    void onePage();
    void nextToEndAndBack();
    void firstAndLastReportChange();
    void removeTrailingBlanks_data();
    void removeTrailingBlanks();
    void removingTheCurrentPageClearsTheCursor();
    void itemOutOfRange();
    void newObjectsThroughFactory();
    void destroyReleasesCopiesInOrder();
    void lightCopies_data();
    void lightCopies();
    void outputPages_data();
    void outputPages();
    void outputRestoresCurrentPage();
    void outputRestoresCurrentPageOnError();
    void otherDevicesDrawNothing();
    void blankFirstPageOpensNoSheetOfItsOwn();
};

void TestVorPages::newStore()
{
    // An empty store sits both before the first and after the last page, and each of the four
    // moves reports failure.
    VorPages s;
    QCOMPARE(s.Count(), 0);
    QVERIFY(s.BOP());
    QVERIFY(s.EOP());
    QVERIFY(!s.CurrentPage());
    QVERIFY(!s.FirstPage());
    QVERIFY(!s.NextPage());
    QVERIFY(!s.PrevPage());
    QVERIFY(!s.LastPage());
    QVERIFY(s.BOP() && s.EOP());
}

void TestVorPages::newPages()
{
    VorPages s;
    // Each NewPage numbers its page after the last one and makes it current, so the cursor ends on
    // page 3 with neither flag set.
    s.NewPage();
    s.NewPage();
    s.NewPage();
    QCOMPARE(s.Count(), 3);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(s.Item(i)->PageNumber, i);
    QCOMPARE(s.CurrentPage(), s.Item(3));
    QVERIFY(!s.BOP());
    QVERIFY(!s.EOP());
}

void TestVorPages::prevFromFirstPage()
{
    VorPages s;
    fill(s, 3, nullptr);
    QVERIFY(s.FirstPage());
    // Moving back from page 1 fails but leaves the cursor before the first page.
    QVERIFY(!s.PrevPage());
    QVERIFY(s.BOP());
    // With no page under the cursor, the current page reads as page 1; BOP stays.
    QCOMPARE(s.CurrentPage(), s.Item(1));
    QVERIFY(s.BOP());
    // From before the first page, NextPage lands on page 1, not page 2.
    QVERIFY(s.NextPage());
    QCOMPARE(s.CurrentPage(), s.Item(1));
    QVERIFY(!s.BOP());
    QVERIFY(s.NextPage());
    QCOMPARE(s.CurrentPage(), s.Item(2));
}

void TestVorPages::onePage()
{
    VorPages s;
    fill(s, 1, nullptr);
    QVERIFY(!s.PrevPage());
    QCOMPARE(s.CurrentPage(), s.Item(1));
}

void TestVorPages::nextToEndAndBack()
{
    VorPages s;
    fill(s, 2, nullptr);
    s.FirstPage();
    QVERIFY(s.NextPage());
    QCOMPARE(s.CurrentPage()->PageNumber, 2);
    // Moving past the last page fails and sets EOP; from there PrevPage lands on the last page,
    // not the one before it.
    QVERIFY(!s.NextPage());
    QVERIFY(s.EOP());
    QVERIFY(!s.NextPage());
    QVERIFY(s.PrevPage());
    QVERIFY(!s.EOP());
    QCOMPARE(s.CurrentPage(), s.Item(2));
    QVERIFY(s.PrevPage());
    QCOMPARE(s.CurrentPage(), s.Item(1));
}

void TestVorPages::firstAndLastReportChange()
{
    VorPages s;
    fill(s, 3, nullptr);
    // FirstPage and LastPage return true only when the cursor actually moves.
    QVERIFY(!s.LastPage()); // page 3 already current
    QVERIFY(s.FirstPage());
    QVERIFY(!s.FirstPage());
    QVERIFY(s.LastPage());
    QCOMPARE(s.CurrentPage(), s.Item(3));
}

void TestVorPages::removeTrailingBlanks_data()
{
    QTest::addColumn<QList<int>>("objects");
    QTest::addColumn<int>("left");
    // Only blank pages at the end go: the blank page 2 stays because page 3 holds items, leaving
    // 3.
    QTest::newRow("2 0 3 0 0") << QList<int>{2, 0, 3, 0, 0} << 3;
    QTest::newRow("all empty") << QList<int>{0, 0, 0} << 0;
    QTest::newRow("none") << QList<int>{} << 0;
    QTest::newRow("last full") << QList<int>{0, 1} << 2;
}

void TestVorPages::removeTrailingBlanks()
{
    QFETCH(QList<int>, objects);
    QFETCH(int, left);
    VorPages s;
    for (int n : objects) {
        s.NewPage();
        for (int i = 0; i < n; ++i)
            s.CurrentPage()->append(std::make_unique<TestItem>(QStringLiteral("x"), nullptr));
    }
    s.RemoveTrailingBlanks();
    QCOMPARE(s.Count(), left);
}

void TestVorPages::removingTheCurrentPageClearsTheCursor()
{
    VorPages s;
    fill(s, 2, nullptr);
    s.FirstPage();
    s.NewPage(); // blank page 3, current
    // Removing the blank current page 3 clears the cursor, and CurrentPage then reads page 1 as it
    // does with no cursor.
    s.RemoveTrailingBlanks();
    QCOMPARE(s.Count(), 2);
    QCOMPARE(s.CurrentPage(), s.Item(1));
    s.FirstPage();
    QVERIFY(s.NextPage());
    s.RemoveTrailingBlanks(); // page 2 holds an item: the cursor stays
    QCOMPARE(s.CurrentPage(), s.Item(2));
}

void TestVorPages::itemOutOfRange()
{
    VorPages s;
    fill(s, 2, nullptr);
    // Positions run from 1 to Count(); 0, one past the end and negatives all raise error 5.
    for (int position : {0, 3, -1}) {
        try {
            s.Item(position);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 5);
        }
    }
}

void TestVorPages::newObjectsThroughFactory()
{
    VorPages s;
    s.NewPage();
    try {
        // With no item factory set, making an object raises error 429.
        s.CurrentPage()->NewField();
        QFAIL("no error");
    } catch (const vb::Error& e) {
        QCOMPARE(e.number(), 429);
    }
    QStringList made;
    auto maker = [&made](const QString& tag) {
        return [&made, tag] {
            made << tag;
            return std::unique_ptr<VorPageItem>(new TestItem(tag, nullptr));
        };
    };
    // The makers are given in field, shape, RTF order, and each New call uses its own maker
    // whatever order the calls come in.
    s.setItemFactory({maker(QStringLiteral("field")), maker(QStringLiteral("shape")),
                      maker(QStringLiteral("rtf"))});
    s.NewPage();
    VorPage* page = s.CurrentPage();
    VorPageItem* a = page->NewShape();
    VorPageItem* b = page->NewRTF();
    VorPageItem* c = page->NewField();
    QCOMPARE(made, (QStringList{QStringLiteral("shape"), QStringLiteral("rtf"),
                                QStringLiteral("field")}));
    // Objects are appended in the order they were made, and the returned pointers are the stored
    // ones.
    QCOMPARE(page->objectCount(), 3);
    QCOMPARE(page->VorObjects()[0].get(), a);
    QCOMPARE(page->VorObjects()[1].get(), b);
    QCOMPARE(page->VorObjects()[2].get(), c);
}

void TestVorPages::destroyReleasesCopiesInOrder()
{
    QStringList destroyed;
    {
        VorPages s;
        for (int p = 1; p <= 2; ++p) {
            s.NewPage();
            for (int i = 1; i <= 2; ++i)
                s.CurrentPage()->append(std::make_unique<TestItem>(
                    QStringLiteral("%1.%2").arg(p).arg(i), nullptr, &destroyed));
        }
        // Destroy calls each item's Destroy page by page in placing order and empties the store.
        s.Destroy();
        QCOMPARE(s.Count(), 0);
        QVERIFY(!s.CurrentPage());
        QVERIFY(!s.BOP()); // the flags keep their values
        QCOMPARE(destroyed, (QStringList{"1.1", "1.2", "2.1", "2.2"}));
    }
    // Leaving scope after Destroy adds no further entries.
    QCOMPARE(destroyed.size(), 4); // nothing is destroyed twice
}

void TestVorPages::lightCopies_data()
{
    // Steps, k being a step's 0-based number: "x:text" places a light copy of style x
    // with its design text at place k; "=n:text" gives copy n its value; "F:tag" places
    // a full copy; "R" reads the copies as objects; "On" makes copy n full; "D" drops all.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("copies");
    QTest::addColumn<QStringList>("destroyed");
    // Step 0 places A at index 0 and =0 values it; F:x is index 1; B at step 3 is index 2, so =2
    // values it; the last A at step 5 stays unvalued. The n of =n is an object index, while #
    // gives the step number.
    QTest::newRow("light and full in turn")
        << QStringList{"A:[n]", "=0:Ada", "F:x", "B:[m]", "=2:Bo", "A:[n]"}
        << QStringList{"A:Ada*#0", "x", "B:Bo*#3", "A:[n]#5"} << QStringList{};
    // The first value comes after the second copy's design text, the second after it.
    QTest::newRow("values after a later copy")
        << QStringList{"A:[n]", "A:[m]", "=0:Ada", "=1:Bo"} << QStringList{"A:Ada*#0", "A:Bo*#1"}
        << QStringList{};
    // Values and design texts with letters outside Latin-1, an emoji and an empty value; the last
    // copy keeps its design text unvalued.
    QTest::newRow("texts beyond Latin-1")
        << QStringList{"A:[n]", "=0:Ağaç",  "A:ğ",   "=1:Zoë", "A:[n]", "=2:日本語",
                       "A:ü",   "=3:a 😀 b", "A:[n]", "=4:",    "A:şü"}
        << QStringList{"A:Ağaç*#0", "A:Zoë*#2", "A:日本語*#4", "A:a 😀 b*#6", "A:*#8", "A:şü#10"}
        << QStringList{};
    // R turns every copy full. Later steps keep placing light copies, and O3 makes the copy at
    // index 3 full while it is still unvalued.
    QTest::newRow("read mid-page, then more placed")
        << QStringList{"A:[n]", "=0:Ada", "F:x", "R",     "B:[m]", "=2:Bo",
                       "R",     "A:ı",    "O3",  "B:[m]", "=4:Cy"}
        << QStringList{"A:Ada*#0", "x", "B:Bo*#4", "A:ı#7", "B:Cy*#9"} << QStringList{};
    // Values can follow a copy made full, and can arrive out of index order.
    QTest::newRow("one made full, then more placed")
        << QStringList{"A:a", "F:x", "B:[m]", "O0", "A:[n]", "=3:Cy", "=2:Bo"}
        << QStringList{"A:a#0", "x", "B:Bo*#2", "A:Cy*#4"} << QStringList{};
    // D records only full copies as gone, here x; light ones report nothing, and indexes start
    // again from 0 after it.
    QTest::newRow("dropped, then placed again")
        << QStringList{"A:[n]", "=0:Ada", "F:x", "D", "F:y", "B:[m]", "=1:Bo"}
        << QStringList{"y", "B:Bo*#5"} << QStringList{"x"};
    // After R the light copy is full, so D records it along with x.
    QTest::newRow("read, then dropped") << QStringList{"A:[n]", "=0:Ada", "F:x", "R", "D"}
                                        << QStringList{} << QStringList{"A:Ada*#0", "x"};
    // More styles than the page looks back at when it finds a copy's style.
    QStringList many;
    QStringList manyCopies;
    for (int i = 0; i < 12; ++i) {
        many << QStringLiteral("%1:t").arg(QChar(u'a' + i));
        manyCopies << QStringLiteral("%1:t#%2").arg(QChar(u'a' + i)).arg(i);
    }
    // a and l come again after all twelve styles were used.
    many << QStringLiteral("a:t") << QStringLiteral("l:t");
    manyCopies << QStringLiteral("a:t#12") << QStringLiteral("l:t#13");
    QTest::newRow("many styles") << many << manyCopies << QStringList{};
}

// Every reader of the page sees the copies in placing order as they were placed,
// whether they are stored light or full.
void TestVorPages::lightCopies()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, copies);
    QFETCH(QStringList, destroyed);
    QStringList gone;
    std::map<QChar, std::shared_ptr<VorCopyStyle>> styles;
    VorPage page;
    for (int k = 0; k < steps.size(); ++k) {
        const QString& step = steps[k];
        // The text after the first colon: the value for =n steps and the design text for
        // placements.
        const QString text = step.section(u':', 1);
        if (step == u"R") {
            page.VorObjects();
        } else if (step == u"D") {
            page.Destroy();
        } else if (step.startsWith(u'O')) {
            QVERIFY(page.object(step.mid(1).toUInt()));
        } else if (step.startsWith(u'=')) {
            // =n names the copy by its object index n, and the copy must still be light to take a
            // value.
            const std::size_t at = step.section(u':', 0, 0).mid(1).toUInt();
            QVERIFY(page.isLight(at));
            page.setLightValue(at, text);
        } else if (step.startsWith(u"F:")) {
            page.append(std::make_unique<TestItem>(text, nullptr, &gone));
        } else {
            // One style per letter, made on first use and kept alive in the map for the rest of
            // the test.
            auto& style = styles[step.at(0)];
            if (!style)
                style = std::make_shared<TestStyle>(QString(step.at(0)), &gone);
            // Each light copy goes to the end, so the returned index is that of the last object.
            const std::size_t at = page.appendLight(*style, TestStyle::place(k), text);
            QCOMPARE(at, std::size_t(page.objectCount() - 1));
        }
    }
    // During the steps only full copies report destruction.
    QCOMPARE(gone, destroyed);
    QCOMPARE(page.objectCount(), copies.size());

    // Renders on a printer stub. The callback must come right after each item prints, matching the
    // log's last entry, and once per item; otherwise the result is a marker that fails the
    // comparison.
    auto drawnCopies = [&page] {
        StubDevice device(gdi::DrawingDevice::Kind::Printer);
        int told = 0;
        page.RenderPage(device, [&device, &told](VorPageItem& item) {
            ++told;
            QCOMPARE(static_cast<TestItem&>(item).tag(), device.log.last());
        });
        return told == device.log.size() ? device.log : QStringList{"not told of each"};
    };
    auto lightOnes = [&page] {
        QList<bool> light;
        for (int i = 0; i < page.objectCount(); ++i)
            light << page.isLight(std::size_t(i));
        return light;
    };
    // Drawing and forEachObject must leave light copies light.
    const QList<bool> light = lightOnes();
    QCOMPARE(drawnCopies(), copies);
    QStringList each;
    page.forEachObject([&each](VorPageItem& item) { each << static_cast<TestItem&>(item).tag(); });
    QCOMPARE(each, copies);
    QCOMPARE(lightOnes(), light);

    QStringList objects;
    // Reading VorObjects turns every light copy full, and drawing afterwards gives the same tags.
    for (const auto& item : page.VorObjects())
        objects << static_cast<TestItem*>(item.get())->tag();
    QCOMPARE(objects, copies);
    QVERIFY(!lightOnes().contains(true));
    QCOMPARE(drawnCopies(), copies);
    // Every copy is full now, so Destroy records all of them in placing order, after the ones
    // dropped during the steps.
    page.Destroy();
    QCOMPARE(gone.mid(destroyed.size()), copies);
}

void TestVorPages::outputPages_data()
{
    QTest::addColumn<bool>("printer");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("counterAfter");
    // The log puts N between sheets and E after the last; a screen draws only the from page, once,
    // with neither.
    QTest::newRow("screen draws one page") << false << 9 << 4 << 9 << 3 << true << "p4c1" << 2;
    // Collated prints every copy of a page before the next page; uncollated prints the whole run
    // once per copy.
    QTest::newRow("collated") << true << 2 << 1 << 2 << 2 << true << "p1c1 N p1c2 N p2c1 N p2c2 E"
                              << 3;
    QTest::newRow("uncollated") << true << 2 << 1 << 2 << 2 << false
                                << "p1c1 N p2c1 N p1c2 N p2c2 E" << 3;
    QTest::newRow("one copy never collates")
        << true << 2 << 1 << 2 << 1 << true << "p1c1 N p2c1 E" << 2;
    QTest::newRow("copies 0 print once") << true << 1 << 1 << 1 << 0 << false << "p1c1 E" << 2;
    // To 0 means the last page, from past the end draws the last page, to before from draws only
    // from, and from below 1 starts at page 1.
    QTest::newRow("to 0 is the last page")
        << true << 3 << 2 << 0 << 1 << false << "p2c1 N p3c1 E" << 2;
    QTest::newRow("from past the end") << true << 5 << 7 << 9 << 1 << false << "p5c1 E" << 2;
    QTest::newRow("to before from") << true << 5 << 3 << 2 << 1 << false << "p3c1 E" << 2;
    QTest::newRow("from below 1") << true << 2 << -4 << 1 << 1 << false << "p1c1 E" << 2;
    QString ten;
    for (int c = 1; c <= 10; ++c)
        ten += QStringLiteral("p1c%1 %2")
                   .arg(c)
                   .arg(c < 10 ? QStringLiteral("N ") : QStringLiteral("E"));
    // Copies above 10 print as 10; the counter ends one past the last copy, here 11.
    QTest::newRow("15 copies print as 10") << true << 1 << 1 << 1 << 15 << true << ten << 11;
}

void TestVorPages::outputPages()
{
    QFETCH(bool, printer);
    QFETCH(int, pages);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QString, expected);
    QFETCH(int, counterAfter);
    // Passed to OutputPages and read by each TestItem, so each log entry carries the copy being
    // drawn.
    qint16 counter = 0;
    VorPages s;
    fill(s, pages, &counter);
    StubDevice device(printer ? gdi::DrawingDevice::Kind::Printer
                              : gdi::DrawingDevice::Kind::Screen);
    s.OutputPages(device, counter, from, to, qint16(copies), collate);
    QCOMPARE(device.log.join(u' '), expected);
    QCOMPARE(int(counter), counterAfter);
}

void TestVorPages::outputRestoresCurrentPage()
{
    qint16 counter = 0;
    VorPages s;
    fill(s, 3, &counter);
    s.FirstPage();
    s.NextPage();
    StubDevice device(gdi::DrawingDevice::Kind::Printer);
    // Printing walks through the pages, yet the cursor returns to page 2 afterwards.
    s.OutputPages(device, counter, 1, 3, 1, false);
    QCOMPARE(s.CurrentPage(), s.Item(2));

    // Also when there was no current page: afterwards there is none again.
    s.FirstPage();
    s.PrevPage();
    s.OutputPages(device, counter, 3, 3, 1, false);
    // The cursor was before the first page and is again, so NextPage lands on page 1.
    QVERIFY(s.BOP());
    QVERIFY(s.NextPage());
    QCOMPARE(s.CurrentPage(), s.Item(1));
}

void TestVorPages::outputRestoresCurrentPageOnError()
{
    qint16 counter = 0;
    VorPages s;
    fill(s, 2, &counter);
    s.NewPage();
    s.CurrentPage()->append(
        std::make_unique<TestItem>(QStringLiteral("bad"), &counter, nullptr, true));
    s.FirstPage();
    StubDevice device(gdi::DrawingDevice::Kind::Printer);
    // Page 3 throws on its first copy, after two copies each of pages 1 and 2, collated; the N
    // before it is already logged.
    QVERIFY_THROWS_EXCEPTION(vb::Error, s.OutputPages(device, counter, 1, 3, 2, true));
    QCOMPARE(device.log.join(u' '), QStringLiteral("p1c1 N p1c2 N p2c1 N p2c2 N"));
    // The cursor is back on page 1 even though OutputPages raised.
    QCOMPARE(s.CurrentPage(), s.Item(1));
    QCOMPARE(int(counter), 1); // left at the copy being drawn
}

void TestVorPages::otherDevicesDrawNothing()
{
    VorPages s;
    fill(s, 1, nullptr);
    StubDevice canvas(gdi::DrawingDevice::Kind::Canvas);
    // A canvas device gets nothing from RenderPage.
    s.Item(1)->RenderPage(canvas);
    QVERIFY(canvas.log.isEmpty());
}

void TestVorPages::blankFirstPageOpensNoSheetOfItsOwn()
{
    qint16 counter = 0;
    VorPages s;
    s.NewPage();
    s.NewPage();
    s.CurrentPage()->append(std::make_unique<TestItem>(QStringLiteral("p2"), &counter));
    StubDevice device(gdi::DrawingDevice::Kind::Printer);
    // The blank page 1 logs nothing, and the single N comes before page 2.
    s.OutputPages(device, counter, 1, 2, 1, false);
    // Nothing is drawn before the first NewPage, which opens the document.
    QCOMPARE(device.log.join(u' '), QStringLiteral("N p2c1 E"));
}

QTEST_MAIN(TestVorPages)
#include "tst_vorpages.moc"
