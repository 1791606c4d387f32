// Whole print runs of small reports over SQLite: running sums and counters, sums
// with repeated footers, "Page N of M", and the copies' page positions.

#include "tests/support/ReportFixtures.h"

#include "tests/support/PdfFile.h"
#include "tests/support/ReportRunner.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// Builds one text object. arg(name, value) fills %1 and %2 first, and each later arg replaces the
// lowest marker left, so x1, y1, x2 and y2 land in %3 to %6, matching X1, Y1, X2 and Y2. The
// default box is 60 wide and 4 high at the band's top left.
QString field(const QString& name, const QString& value, int y1 = 0, int y2 = 4, int x1 = 0,
              int x2 = 60)
{
    return QStringLiteral("<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n<FieldType>2</FieldType>\r\n"
                          "<Name>%1</Name>\r\n<X1>%3</X1>\r\n<Y1>%4</Y1>\r\n<X2>%5</X2>\r\n"
                          "<Y2>%6</Y2>\r\n<Value>%2</Value>\r\n</OBJECT>\r\n")
        .arg(name, value)
        .arg(x1)
        .arg(y1)
        .arg(x2)
        .arg(y2);
}

// The flags go in at %4, ahead of Height, so callers can add band settings such as RepeatEveryPage
// or IsAligned without touching the fixed AutoSize, KeepTogether and RepeatCount values.
QString band(const QString& tag, int height, const QString& objects, const QString& flags = {})
{
    return QStringLiteral("<%1>\r\n%4<Height>%2</Height>\r\n<AutoSize>0</AutoSize>\r\n"
                          "<KeepTogether>0</KeepTogether>\r\n<RepeatCount>1</RepeatCount>\r\n"
                          "<OBJECTS>\r\n%3</OBJECTS>\r\n</%1>\r\n")
        .arg(tag)
        .arg(height)
        .arg(objects, flags);
}

// Records of `table` (columns a and v) grouped by a in O, each O footer summing v
// ("Total") and counting records ("Count"), and a grand total ("Grand") in R.
QString sumGroups(const QString& table, const QString& footerFlags)
{
    // The three closing GROUP tags close MAIN, O and R in that order. The O footer puts Count at x
    // 70..100, so it shares Total's line, and its y1 matches Total's in every expected string.
    return QStringLiteral("<GROUP>\r\n<Name>R</Name>\r\n") +
           band(QStringLiteral("HEADER"), 1, QString()) +
           band(QStringLiteral("FOOTER"), 5,
                field(QStringLiteral("Grand"), QStringLiteral("@sumof(Total)@"))) +
           QStringLiteral("<GROUP>\r\n<Name>O</Name>\r\n<DataSourceType>1</DataSourceType>\r\n"
                          "<Data>\r\n<Name>main</Name>\r\n<Query>SELECT * FROM %1 ORDER BY id"
                          "</Query>\r\n</Data>\r\n")
               .arg(table) +
           band(QStringLiteral("HEADER"), 4, field(QStringLiteral("Key"), QStringLiteral("[a]"))) +
           band(
               QStringLiteral("FOOTER"), 5,
               field(QStringLiteral("Total"), QStringLiteral("@sumof(Amt)@")) +
                   field(QStringLiteral("Count"), QStringLiteral("@subgroupcount@"), 0, 4, 70, 100),
               footerFlags) +
           QStringLiteral("<GROUP>\r\n<Name>MAIN</Name>\r\n<DataSourceType>2</DataSourceType>\r\n"
                          "<GroupByFields>a</GroupByFields>\r\n") +
           band(QStringLiteral("BODY"), 5, field(QStringLiteral("Amt"), QStringLiteral("[v]"))) +
           QStringLiteral("</GROUP>\r\n</GROUP>\r\n</GROUP>\r\n");
}

// Giving the same number as both first (-f) and last (-l) page limits the extracted text to that
// one page.
QString pdfPageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return vortest::pdfText(pdf, {QStringLiteral("-f"), n, QStringLiteral("-l"), n});
}

} // namespace

// Shares one temporary folder with every test: the SQLite file made once in initTestCase, each
// written report, and the rendered output.
class TestGroupPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_db;

    // The database path and page height are the only parts that vary. The width stays 150 and
    // printer margins are off, so band positions in the expected strings start at 0.
    QString writeReport(const QString& groups, int pageHeight)
    {
        const QString text =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
                           "<Name>T</Name>\r\n<ConnectionString>Provider=SQLite;Data Source=%1"
                           "</ConnectionString>\r\n<PaperSize>256</PaperSize>\r\n"
                           "<PageWidth>150</PageWidth>\r\n<PageHeight>%2</PageHeight>\r\n"
                           "<UsePrinterMargins>0</UsePrinterMargins>\r\n")
                .arg(m_db)
                .arg(pageHeight) +
            groups + QStringLiteral("</REPORT>\r\n");
        // A fresh UUID name per report keeps reports written by different rows or tests from
        // replacing each other in the shared folder.
        const QString path =
            m_dir.filePath(QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".vor"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        // The markup built here is plain ASCII, so Latin-1 bytes read the same under the declared
        // windows-1254.
        f.write(text.toLatin1());
        return path;
    }

    // "page:name@y=text" for the fields named, in placing order, after every page has
    // been drawn (page numbers and sums finish when a copy is drawn).
    QString copies(vortest::ReportRunner& r, const QStringList& names)
    {
        // Each page is drawn into the same PNG, which is overwritten. Only the drawing matters,
        // because it finishes page numbers and sums in the copies read below.
        for (int i = 1; i <= r.pageCount(); ++i)
            r.renderPng(i, m_dir.filePath(QStringLiteral("page.png")));
        QStringList out;
        // An example entry is "1:Total@15=5": page 1, field Total, top at y 15, text 5.
        for (const vortest::PageCopy& c : r.copies()) {
            if (names.contains(c.name))
                out << QStringLiteral("%1:%2@%3=%4").arg(c.page).arg(c.name).arg(c.y1).arg(c.text);
        }
        return out.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    // Table t gives groups x (2+3=5, two records), y (4+5=9, two records) and z (6, one record),
    // grand total 20. Table f gives x 1.25+2.5=3.75 and y 1000.1+0.2=1000.3.
    void initTestCase()
    {
        testsupport::setUpEnvironment(m_dir);
        m_db = m_dir.filePath(QStringLiteral("print.sqlite"));
        const QString name = QUuid::createUuid().toString();
        {
            // The block ends the QSqlDatabase and QSqlQuery handles before removeDatabase, which
            // Qt expects to run with no handle to the connection still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_db);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(
                QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, a TEXT, v INTEGER)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO t VALUES (1,'x',2),(2,'x',3),(3,'y',4),"
                                          "(4,'y',5),(5,'z',6)")));
            QVERIFY(
                q.exec(QStringLiteral("CREATE TABLE f (id INTEGER PRIMARY KEY, a TEXT, v REAL)")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO f VALUES (1,'x',1.25),(2,'x',2.5),"
                                          "(3,'y',1000.1),(4,'y',0.2)")));
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Each outer instance sums its own records; the grand total adds every instance
    // once; counters count instances.
    void sumsAndCounters_data()
    {
        QTest::addColumn<int>("pageHeight");
        QTest::addColumn<QString>("footerFlags");
        QTest::addColumn<QString>("totals");
        // Traced at height 200: R header 0-1, x header 1-5, bodies 5-15, footer at 15; the y
        // header 20-24, bodies 24-34, footer at 34; the z header 39-43, body 43-48, footer at 48;
        // Grand at 53.
        QTest::newRow("one page") << 200 << QString()
                                  << "1:Total@15=5 1:Count@15=2 1:Total@34=9 1:Count@34=2 "
                                     "1:Total@48=6 1:Count@48=1 1:Grand@53=20";
        // The repeating footer also prints at each page break with what it has then;
        // its last print shows the whole instance and the grand total counts it once.
        QTest::newRow("repeated footer")
            << 30 << QStringLiteral("<RepeatEveryPage>1</RepeatEveryPage>\r\n")
            << "1:Total@15=5 1:Count@15=2 1:Total@24=0 1:Count@24=1 2:Total@10=9 2:Count@10=2 "
               "2:Total@24=6 2:Count@24=1 3:Grand@0=20";
    }

    void sumsAndCounters()
    {
        QFETCH(int, pageHeight);
        QFETCH(QString, footerFlags);
        QFETCH(QString, totals);
        const QString groups = sumGroups(QStringLiteral("t"), footerFlags);
        vortest::ReportRunner runner;
        runner.load(writeReport(groups, pageHeight));
        QVERIFY(runner.run());
        QCOMPARE(copies(runner, {QStringLiteral("Total"), QStringLiteral("Count"),
                                 QStringLiteral("Grand")}),
                 totals);
    }

    // Fractional amounts under both conventions: each footer's sum and the grand total
    // keep their fractions and print in the locale's notation.
    void fractionalSums_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("totals");
        // Grand 1004.05 at 39 follows the y footer (34-39). Table f has no z group.
        QTest::newRow("en_US") << false << "1:Total@15=3.75 1:Total@34=1000.3 1:Grand@39=1004.05";
        QTest::newRow("tr_TR") << true << "1:Total@15=3,75 1:Total@34=1000,3 1:Grand@39=1004,05";
    }
    void fractionalSums()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, totals);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        // Restores English when the function returns, including an early return from a failed
        // QCOMPARE, so later tests never run under the Turkish locale. It sets English whatever
        // the locale was before.
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        vortest::ReportRunner runner;
        runner.load(writeReport(sumGroups(QStringLiteral("f"), QString()), 200));
        QVERIFY(runner.run());
        QCOMPARE(copies(runner, {QStringLiteral("Total"), QStringLiteral("Grand")}), totals);
    }

    // An aligned header starts a page unless only headers are above it: the inner
    // aligned header stays under the outer one, later instances begin new pages.
    void alignedHeaders()
    {
        // Fixed text equal to its name, with no FieldType and no X1 or Y1, placed at the band's
        // top left and 20 wide.
        auto constant = [](const QString& name) {
            return QStringLiteral("<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n<Name>%1</Name>\r\n"
                                  "<X2>20</X2>\r\n<Y2>4</Y2>\r\n<Value>%1</Value>\r\n</OBJECT>\r\n")
                .arg(name);
        };
        const QString aligned = QStringLiteral("<IsAligned>1</IsAligned>\r\n");
        // O has no data and holds A, which runs the query, and MAIN groups A's records by a. Both
        // O and A carry aligned headers.
        const QString groups =
            QStringLiteral("<GROUP>\r\n<Name>O</Name>\r\n") +
            band(QStringLiteral("HEADER"), 5, constant(QStringLiteral("OH")), aligned) +
            band(QStringLiteral("FOOTER"), 5, constant(QStringLiteral("OF"))) +
            QStringLiteral(
                "<GROUP>\r\n<Name>A</Name>\r\n<DataSourceType>1</DataSourceType>\r\n"
                "<Data>\r\n<Name>main</Name>\r\n<Query>SELECT * FROM t ORDER BY id</Query>\r\n"
                "</Data>\r\n") +
            band(QStringLiteral("HEADER"), 5, constant(QStringLiteral("AH")), aligned) +
            band(QStringLiteral("FOOTER"), 5, constant(QStringLiteral("AF"))) +
            QStringLiteral("<GROUP>\r\n<Name>MAIN</Name>\r\n<DataSourceType>2</DataSourceType>\r\n"
                           "<GroupByFields>a</GroupByFields>\r\n") +
            band(QStringLiteral("BODY"), 5, constant(QStringLiteral("B"))) +
            QStringLiteral("</GROUP>\r\n</GROUP>\r\n</GROUP>\r\n");
        vortest::ReportRunner runner;
        runner.load(writeReport(groups, 200));
        QVERIFY(runner.run());
        // One page per value of a: the x instance shares page 1 with OH, and the y and z instances
        // each begin a new page under AH.
        QCOMPARE(runner.pageCount(), 3);
        QCOMPARE(copies(runner, {QStringLiteral("OH"), QStringLiteral("AH"), QStringLiteral("AF"),
                                 QStringLiteral("OF")}),
                 QStringLiteral("1:OH@0=OH 1:AH@5=AH 1:AF@20=AF 2:AH@0=AH 2:AF@15=AF 3:AH@0=AH "
                                "3:AF@10=AF 3:OF@15=OF"));
    }

    // A repeated, bottom-aligned page footer shows "Page N of M" on every page.
    void pageOfPages()
    {
        // P runs no query. Its header repeats on each page, and its footer repeats there too,
        // aligned to the page bottom.
        const QString groups =
            QStringLiteral("<GROUP>\r\n<Name>P</Name>\r\n") +
            band(QStringLiteral("HEADER"), 5, field(QStringLiteral("Head"), QStringLiteral("Head")),
                 QStringLiteral("<RepeatEveryPage>1</RepeatEveryPage>\r\n")) +
            band(
                QStringLiteral("FOOTER"), 5,
                field(QStringLiteral("PageNo"), QStringLiteral("Page @pagenumber@ of @pagecount@")),
                QStringLiteral(
                    "<IsAligned>1</IsAligned>\r\n<RepeatEveryPage>1</RepeatEveryPage>\r\n")) +
            QStringLiteral(
                "<GROUP>\r\n<Name>MAIN</Name>\r\n<DataSourceType>1</DataSourceType>\r\n"
                "<Data>\r\n<Name>main</Name>\r\n<Query>SELECT * FROM t ORDER BY id</Query>\r\n"
                "</Data>\r\n") +
            band(QStringLiteral("BODY"), 10, field(QStringLiteral("Amt"), QStringLiteral("[v]"))) +
            QStringLiteral("</GROUP>\r\n</GROUP>\r\n");
        vortest::ReportRunner runner;
        runner.load(writeReport(groups, 40));
        QVERIFY(runner.run());
        // With height 40, the header (0-5) and three 10-high bodies fill 5-35 on page 1, so
        // records 4 and 5 go to page 2.
        QCOMPARE(runner.pageCount(), 2);
        QCOMPARE(copies(runner, {QStringLiteral("Head"), QStringLiteral("Amt")}),
                 QStringLiteral("1:Head@0=Head 1:Amt@5=2 1:Amt@15=3 1:Amt@25=4 "
                                "2:Head@0=Head 2:Amt@5=5 2:Amt@15=6"));
        // The footers are checked apart from the other copies, by page and y only, because their
        // text is only filled in when the pages are drawn.
        QStringList footers;
        for (const vortest::PageCopy& c : runner.copies()) {
            if (c.name == u"PageNo")
                footers << QStringLiteral("%1@%2").arg(c.page).arg(c.y1);
        }
        // Both footers sit at 40-5=35, the bottom of the page. On page 2 the footer does not
        // follow the last body, which ends at 25.
        QCOMPARE(footers.join(QLatin1Char(' ')), QStringLiteral("1@35 2@35"));
        // The page numbers are filled in when the pages are drawn.
        const QString pdf = m_dir.filePath(QStringLiteral("pages.pdf"));
        runner.printPdf(pdf);
        // Counting to exactly 1 also catches a footer drawn twice on a page.
        QCOMPARE(pdfPageText(pdf, 1).count(QStringLiteral("Page 1 of 2")), 1);
        QCOMPARE(pdfPageText(pdf, 2).count(QStringLiteral("Page 2 of 2")), 1);
    }
};

int main(int argc, char** argv)
{
    // A QGuiApplication, not a core one, because the tests draw pages to PNG and PDF.
    QGuiApplication app(argc, argv);
    TestGroupPrint t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_groupprint.moc"
