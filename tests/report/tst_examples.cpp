// The bundled example reports load, save back unchanged, and hold the layout they
// are meant to show.

#include "tests/support/ReportFixtures.h"

#include "report/ReportFile.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"

#include <QTest>

namespace {
// Builds the path of a bundled example from VOR_TEST_DATA_DIR by going two directories up into the
// examples folder, with name appended unchanged.
QString examplePath(const QString& name)
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/") + name;
}

// Follows SubGroup links from the first group until one is null and collects each name, outermost
// first; for invoices the chain is "Page,Report,Customers,Orders,MAIN".
QStringList chainNames(const Vorbook& report)
{
    QStringList names;
    for (VorGroup* g = report.FirstGroup(); g; g = g->SubGroup())
        names << g->Name();
    return names;
}
} // namespace

class TestExamples : public QObject
{
    Q_OBJECT
private:
    // One temporary directory serves every test function here: setUpEnvironment receives it, and
    // roundTrip writes its saved copies into it.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    // Each row names an example and the comma-joined chain that chainNames must produce for it.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("chain");
        QTest::newRow("invoices") << "invoices.vor"
                                  << "Page,Report,Customers,Orders,MAIN";
        QTest::newRow("crosstab") << "crosstab.vor"
                                  << "Matrix,Rows";
        QTest::newRow("labels") << "labels.vor"
                                << "MAIN";
        QTest::newRow("products") << "products.vor"
                                  << "Page,Category,MAIN";
    }

    void roundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QString, chain);
        Vorbook report;
        QString error;
        QVERIFY2(LoadReportFile(report, examplePath(file), &error), qPrintable(error));
        QCOMPARE(chainNames(report).join(QLatin1Char(',')), chain);
        // The text SaveNew gives right after loading is the reference that the reloaded copy must
        // reproduce exactly.
        const QString first = report.SaveNew();
        QVERIFY(!first.isEmpty());

        // Saved into a file and read back, the report writes the same text again.
        const QString copy = m_dir.filePath(file);
        // The copy keeps the example's file name, so each data row writes its own file in the
        // temporary directory.
        SaveReportFile(report, copy);
        Vorbook again;
        QVERIFY2(LoadReportFile(again, copy, &error), qPrintable(error));
        QCOMPARE(again.SaveNew(), first);
    }

    void layouts()
    {
        Vorbook invoices;
        QVERIFY(LoadReportFile(invoices, examplePath(QStringLiteral("invoices.vor"))));
        // The lookups below rely on the group names that roundTrip's chain for invoices checks,
        // starting with Page as the first group.
        VorGroup* page = invoices.FirstGroup();
        QCOMPARE(page->Header()->RepeatEveryPage(), 1);
        QCOMPARE(page->Footer()->RepeatEveryPage(), 1);
        QCOMPARE(page->Footer()->IsAligned(), 1);
        VorGroup* customers = invoices.Groups(QStringLiteral("Customers"));
        QCOMPARE(customers->DataSourceType, 1);
        QVERIFY(!customers->Header()->Script.isEmpty());
        QCOMPARE(invoices.Groups(QStringLiteral("Orders"))->GroupByFields(),
                 QStringLiteral("customer_id"));
        QCOMPARE(invoices.Groups(QStringLiteral("MAIN"))->GroupByFields(),
                 QStringLiteral("order_id"));

        Vorbook crosstab;
        QVERIFY(LoadReportFile(crosstab, examplePath(QStringLiteral("crosstab.vor"))));
        // Matrix over Rows with CrossTabType 2 and DataSourceType 3 is the same pairing that
        // addMatrix in tst_grouploop builds by hand.
        QCOMPARE(crosstab.FirstGroup()->CrossTabType, 2);
        QCOMPARE(crosstab.FirstGroup()->SubGroup()->DataSourceType, 3);

        Vorbook labels;
        QVERIFY(LoadReportFile(labels, examplePath(QStringLiteral("labels.vor"))));
        // Three copies side by side, 70 apart, in the way horizontalRepeat's log shows +50 and
        // +100 for a width of 50.
        QCOMPARE(labels.FirstGroup()->Body()->RepeatCount(), 3);
        QCOMPARE(labels.FirstGroup()->Body()->RepeatWidth(), 70);
    }
};

QTEST_GUILESS_MAIN(TestExamples)
#include "tst_examples.moc"
