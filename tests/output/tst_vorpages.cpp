#include "output/VorPages.h"
#include "tests/support/StubDevice.h"

#include <QTest>

namespace {

using vortest::StubDevice;

// A placed copy that records its drawing with the copy being drawn.
class TestItem : public VorPageItem
{
public:
    TestItem(QString tag, const qint16* copy, QStringList* destroyed = nullptr, bool fail = false)
        : m_tag(std::move(tag)), m_copy(copy), m_destroyed(destroyed), m_fail(fail)
    {}
    Kind itemKind() const override { return Kind::Field; }
    void PrintTo(gdi::DrawingDevice& destination, qint32& x, qint32& y) override
    {
        QCOMPARE(x, 0);
        QCOMPARE(y, 0);
        if (m_fail)
            throw vb::Error(vb::err::AutomationBase, QStringLiteral("TestItem"),
                            QStringLiteral("boom"));
        auto& device = static_cast<StubDevice&>(destination);
        device.log << (m_copy ? QStringLiteral("%1c%2").arg(m_tag).arg(*m_copy) : m_tag);
    }
    void Destroy() override
    {
        if (m_destroyed)
            *m_destroyed << m_tag;
    }

private:
    QString m_tag;
    const qint16* m_copy;
    QStringList* m_destroyed;
    bool m_fail;
};

// A store of n pages, each holding one item tagged "p" + its number.
void fill(VorPages& store, int pages, const qint16* copy)
{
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
    void outputPages_data();
    void outputPages();
    void outputRestoresCurrentPage();
    void outputRestoresCurrentPageOnError();
    void otherDevicesDrawNothing();
    void blankFirstPageOpensNoSheetOfItsOwn();
};

void TestVorPages::newStore()
{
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
    QVERIFY(!s.PrevPage());
    QVERIFY(s.BOP());
    // With no page under the cursor, the current page reads as page 1; BOP stays.
    QCOMPARE(s.CurrentPage(), s.Item(1));
    QVERIFY(s.BOP());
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
    s.setItemFactory({maker(QStringLiteral("field")), maker(QStringLiteral("shape")),
                      maker(QStringLiteral("rtf"))});
    s.NewPage();
    VorPage* page = s.CurrentPage();
    VorPageItem* a = page->NewShape();
    VorPageItem* b = page->NewRTF();
    VorPageItem* c = page->NewField();
    QCOMPARE(made, (QStringList{QStringLiteral("shape"), QStringLiteral("rtf"),
                                QStringLiteral("field")}));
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
        s.Destroy();
        QCOMPARE(s.Count(), 0);
        QVERIFY(!s.CurrentPage());
        QVERIFY(!s.BOP()); // the flags keep their values
        QCOMPARE(destroyed, (QStringList{"1.1", "1.2", "2.1", "2.2"}));
    }
    QCOMPARE(destroyed.size(), 4); // nothing is destroyed twice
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
    QTest::newRow("screen draws one page") << false << 9 << 4 << 9 << 3 << true << "p4c1" << 2;
    QTest::newRow("collated") << true << 2 << 1 << 2 << 2 << true << "p1c1 N p1c2 N p2c1 N p2c2 E"
                              << 3;
    QTest::newRow("uncollated") << true << 2 << 1 << 2 << 2 << false
                                << "p1c1 N p2c1 N p1c2 N p2c2 E" << 3;
    QTest::newRow("one copy never collates")
        << true << 2 << 1 << 2 << 1 << true << "p1c1 N p2c1 E" << 2;
    QTest::newRow("copies 0 print once") << true << 1 << 1 << 1 << 0 << false << "p1c1 E" << 2;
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
    s.OutputPages(device, counter, 1, 3, 1, false);
    QCOMPARE(s.CurrentPage(), s.Item(2));

    // Also when there was no current page: afterwards there is none again.
    s.FirstPage();
    s.PrevPage();
    s.OutputPages(device, counter, 3, 3, 1, false);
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
    QVERIFY_THROWS_EXCEPTION(vb::Error, s.OutputPages(device, counter, 1, 3, 2, true));
    QCOMPARE(device.log.join(u' '), QStringLiteral("p1c1 N p1c2 N p2c1 N p2c2 N"));
    QCOMPARE(s.CurrentPage(), s.Item(1));
    QCOMPARE(int(counter), 1); // left at the copy being drawn
}

void TestVorPages::otherDevicesDrawNothing()
{
    VorPages s;
    fill(s, 1, nullptr);
    StubDevice canvas(gdi::DrawingDevice::Kind::Canvas);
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
    s.OutputPages(device, counter, 1, 2, 1, false);
    // Nothing is drawn before the first NewPage, which opens the document.
    QCOMPARE(device.log.join(u' '), QStringLiteral("N p2c1 E"));
}

QTEST_MAIN(TestVorPages)
#include "tst_vorpages.moc"
