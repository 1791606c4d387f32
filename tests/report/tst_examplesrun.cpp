// The example reports run over the bundled database and print to PDF; the text of
// the PDF holds known values.

#include "tests/support/ReportFixtures.h"

#include "tests/support/PdfFile.h"
#include "tests/support/ReportRunner.h"

#include "objects/VorField.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <tuple>

namespace {
QString examplePath(const QString& name)
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/") + name;
}

} // namespace

class TestExamplesRun : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    void toPdf_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("pages");
        // The same amounts under both conventions: sums and cross-tab cells keep their
        // fractions whatever the decimal separator.
        QTest::newRow("invoices") << "invoices.vor" << false
                                  << QStringList{QStringLiteral("Ali Arslan (Bursa, Türkiye)"),
                                                 QStringLiteral("Total for Ali Arslan"),
                                                 QStringLiteral("379.80"),
                                                 QStringLiteral("854.40"),
                                                 QStringLiteral("7,988.40"),
                                                 QStringLiteral("Grand total"),
                                                 QStringLiteral("503,107.65"),
                                                 QStringLiteral("Customer 1")}
                                  << 0;
        QTest::newRow("invoices tr")
            << "invoices.vor" << true
            << QStringList{QStringLiteral("Total for Ali Arslan"), QStringLiteral("379,80"),
                           QStringLiteral("854,40"), QStringLiteral("7.988,40"),
                           QStringLiteral("503.107,65")}
            << 0;
        QTest::newRow("crosstab") << "crosstab.vor" << false
                                  << QStringList{QStringLiteral("France"),
                                                 QStringLiteral("Electronics"),
                                                 QStringLiteral("28,230.03"),
                                                 QStringLiteral("41,150.70")}
                                  << 1;
        QTest::newRow("crosstab tr")
            << "crosstab.vor" << true
            << QStringList{QStringLiteral("France"), QStringLiteral("28.230,03"),
                           QStringLiteral("41.150,70")}
            << 1;
        // The report the help's first walk-through makes: a category per page, the
        // category's total in its footer, "Page n of N" in the page footer.
        QTest::newRow("products") << "products.vor" << false
                                  << QStringList{QStringLiteral("Products by category"),
                                                 QStringLiteral("Total for Electronics"),
                                                 QStringLiteral("182.19"),
                                                 QStringLiteral("Total for Furniture"),
                                                 QStringLiteral("253.40"),
                                                 QStringLiteral("26.45"),
                                                 QStringLiteral("13.25"),
                                                 QStringLiteral("Page 1 of 4"),
                                                 QStringLiteral("Page 4 of 4")}
                                  << 4;
        QTest::newRow("products tr")
            << "products.vor" << true
            << QStringList{QStringLiteral("253,40"), QStringLiteral("182,19"),
                           QStringLiteral("Page 4 of 4")}
            << 4;
        QTest::newRow("labels") << "labels.vor" << false
                                << QStringList{QStringLiteral("Emre Şahin"),
                                               QStringLiteral("Zeynep Aydın"),
                                               QStringLiteral("No. 60")}
                                << 3;
    }

    void toPdf()
    {
        QFETCH(QString, file);
        QFETCH(bool, turkish);
        QFETCH(QStringList, texts);
        QFETCH(int, pages);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        vortest::ReportRunner runner;
        runner.load(examplePath(file));
        runner.report().setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                            examplePath(QStringLiteral("example.sqlite")));
        QVERIFY(runner.run());
        if (pages)
            QCOMPARE(runner.pageCount(), pages);
        const QString pdf =
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        runner.printPdf(pdf);
        const QString text = vortest::pdfText(pdf, {QStringLiteral("-layout")});
        for (const QString& t : texts)
            QVERIFY2(text.contains(t), qPrintable(t));
        if (file == u"invoices.vor") {
            const int n = runner.pageCount();
            QVERIFY(n > 1);
            QVERIFY(text.contains(QStringLiteral("Page 1 of %1").arg(n)));
            QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(n)));
        }
    }

    // What a reader of the invoice list needs on every page: lines of an order that goes on
    // from the page before come under the customer's and the order's heading again, and an
    // order's date is a date, written in the reader's language, without a time of day.
    void invoicesRead_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("firstOrder");
        QTest::newRow("en_US") << false << "Order 44 of 27 July 2026";
        QTest::newRow("tr_TR") << true << "Order 44 of 27 Temmuz 2026";
    }

    void invoicesRead()
    {
        QFETCH(bool, turkish);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        vortest::ReportRunner runner;
        runner.load(examplePath(QStringLiteral("invoices.vor")));
        runner.report().setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                            examplePath(QStringLiteral("example.sqlite")));
        const bool ran = runner.run();
        QStringList seen; // per page: C customer, O order heading, L order line
        if (ran) {
            for (const vortest::PageCopy& c : runner.copies()) {
                if (seen.size() < c.page)
                    seen.resize(c.page);
                if (c.name == u"Customer")
                    seen[c.page - 1] += QLatin1Char('C');
                else if (c.name == u"OrderNo")
                    seen[c.page - 1] += QLatin1Char('O');
                else if (c.name == u"Product")
                    seen[c.page - 1] += QLatin1Char('L');
            }
        }
        const QString pdf = m_dir.filePath(QStringLiteral("invoices-read.pdf"));
        if (ran)
            runner.printPdf(pdf);
        vb::setLocale(vb::Locale::english());
        QVERIFY(ran);
        QVERIFY(seen.size() > 1);
        for (int page = 0; page < seen.size(); ++page) {
            const qsizetype line = seen[page].indexOf(QLatin1Char('L'));
            const QString before = seen[page].left(line);
            if (line >= 0)
                QVERIFY2(before.contains(QLatin1Char('C')) && before.contains(QLatin1Char('O')),
                         qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(seen[page])));
        }
        QStringList headings;
        const QRegularExpression heading(QStringLiteral("Order \\d+ of [^\\n]*?(?=\\s*$)"),
                                         QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch& m :
             heading.globalMatch(vortest::pdfText(pdf, {QStringLiteral("-layout")})))
            headings << m.captured();
        QVERIFY(headings.size() > 100);
        QTEST(headings.first(), "firstOrder");
        for (const QString& h : headings)
            QVERIFY2(!h.contains(QLatin1Char(':')), qPrintable(h));
    }

    // Every run starts from the same state, whatever the run before it did: the products
    // report with a parameter, whose first run in the process fails (at the start of a
    // group's data, or in the middle of the run), then runs again mended. The second
    // run lays out exactly the pages a fresh report of its own lays out (page 1 with its
    // page footer "Page 1 of N" at the foot), and so does a third.
    void runAfterAFailedRunIsWhole_data()
    {
        QTest::addColumn<QString>("categoryQuery"); // empty: the query that works
        QTest::addColumn<QString>("script");        // a section's script, "Name:text"
        QTest::addColumn<QString>("error");         // what the failed run says
        const QString query = QStringLiteral("SELECT name,category,unit_price FROM products "
                                             "WHERE unit_price <= @maxPrice@ ORDER BY "
                                             "category,name");
        QString syntax = query, table = query, parameter = query;
        QTest::newRow("a syntax error in a group's SQL")
            << syntax.replace(QStringLiteral("SELECT"), QStringLiteral("SELEC")) << QString()
            << "syntax error";
        QTest::newRow("a missing table")
            << table.replace(QStringLiteral("FROM products"), QStringLiteral("FROM productz"))
            << QString() << "no such table";
        QTest::newRow("an undefined parameter")
            << parameter.replace(QStringLiteral("@maxPrice@"), QStringLiteral("@maxPrise@"))
            << QString() << "Parameter 'maxPrise' not defined";
        // Failures further in: inside the second category's lines, with the page's header
        // and footer reserved and the category's record cache in use; and in the
        // category's footer, with the lines' record cache in use.
        QTest::newRow("a script error among the lines")
            << QString()
            << "MAIN:If VorG.GroupCounter = 2 And VorT.CurrentPageNumber = 2 Then Err.Raise "
               "1001, \"Lines\", \"stopped\""
            << "stopped";
        QTest::newRow("a script error in a category's footer")
            << QString()
            << "Category.Footer:If VorG.GroupCounter = 2 Then Err.Raise 1002, \"Total\", "
               "\"stopped\""
            << "stopped";
    }
    void runAfterAFailedRunIsWhole()
    {
        QFETCH(QString, categoryQuery);
        QFETCH(QString, script);
        QFETCH(QString, error);
        const QString query = QStringLiteral("SELECT name,category,unit_price FROM products "
                                             "WHERE unit_price <= @maxPrice@ ORDER BY "
                                             "category,name");
        auto prepare = [&](vortest::ReportRunner& runner) {
            runner.load(examplePath(QStringLiteral("products.vor")));
            Vorbook& r = runner.report();
            r.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                  examplePath(QStringLiteral("example.sqlite")));
            r.Parameters().Add(QStringLiteral("maxPrice"), QStringLiteral("1000"),
                               QStringLiteral("N"), QStringLiteral("Highest price"), QString(),
                               false, true);
            r.Groups(QStringLiteral("Category"))->setQueryString(vb::Variant::fromLong(1), query);
            // The date it was printed would differ from the fresh run's at midnight.
            r.FirstGroup()
                ->Header()
                ->Fields(vb::Variant(QStringLiteral("Printed")))
                ->setValue(QStringLiteral("Printed today"));
        };
        auto layout = [](vortest::ReportRunner& runner) {
            QByteArrayList out;
            for (const vortest::PageCopy& c : runner.copies())
                out << vortest::copyJson(c);
            return out;
        };
        vortest::ReportRunner fresh;
        prepare(fresh);
        QVERIFY(fresh.run(true));
        const QByteArrayList expected = layout(fresh);
        const int pages = fresh.pageCount();
        QVERIFY(pages > 2);
        const QByteArray footer = QStringLiteral("Page 1 of %1").arg(pages).toUtf8();
        QVERIFY(std::any_of(expected.cbegin(), expected.cend(), [&](const QByteArray& c) {
            return c.contains(footer) && c.contains("\"page\":1,");
        }));

        vortest::ReportRunner runner;
        prepare(runner);
        Vorbook& r = runner.report();
        VorSection* broken = nullptr;
        if (!categoryQuery.isEmpty()) {
            r.Groups(QStringLiteral("Category"))
                ->setQueryString(vb::Variant::fromLong(1), categoryQuery);
        } else {
            const qsizetype colon = script.indexOf(u':');
            const QString where = script.left(colon);
            VorGroup* g = r.Groups(where.section(u'.', 0, 0));
            broken = where.endsWith(QStringLiteral(".Footer")) ? g->Footer() : g->Body();
            broken->PreScript = script.mid(colon + 1);
        }
        try {
            runner.run(true);
            QFAIL("the broken run did not fail");
        } catch (const vb::Error& e) {
            QVERIFY2(e.description().contains(error), qPrintable(e.description()));
        }
        QVERIFY(!r.Pages());
        // Mended, as the user mends it: the query as it was, the script gone.
        r.Groups(QStringLiteral("Category"))->setQueryString(vb::Variant::fromLong(1), query);
        if (broken)
            broken->PreScript.clear();
        for (int again = 1; again <= 2; ++again) {
            QVERIFY(runner.run(true));
            QCOMPARE(runner.pageCount(), pages);
            const QByteArrayList got = layout(runner);
            for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
                QCOMPARE(got.at(i), expected.at(i));
            QCOMPARE(got.size(), expected.size());
        }
    }

    // The labels write English country names as they are stored: Turkish capitals would
    // turn "United Kingdom" into "UNİTED KİNGDOM". The cross-tab names its row headings.
    void otherExamplesRead()
    {
        for (const auto& [file, present, absent] :
             {std::tuple{QStringLiteral("labels.vor"), QStringLiteral("United Kingdom"),
                         QStringLiteral("UNİTED")},
              std::tuple{QStringLiteral("crosstab.vor"), QStringLiteral("Country"), QString()}}) {
            vortest::ReportRunner runner;
            runner.load(examplePath(file));
            runner.report().setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") +
                                                examplePath(QStringLiteral("example.sqlite")));
            QVERIFY(runner.run());
            const QString pdf = m_dir.filePath(file + QStringLiteral("-read.pdf"));
            runner.printPdf(pdf);
            const QString text = vortest::pdfText(pdf, {QStringLiteral("-layout")});
            QVERIFY2(text.contains(present), qPrintable(file));
            if (!absent.isEmpty())
                QVERIFY2(!text.contains(absent), qPrintable(file));
        }
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestExamplesRun t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_examplesrun.moc"
