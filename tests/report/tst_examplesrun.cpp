// The example reports run over the bundled database and print to PDF; the text of
// the PDF holds known values.

#include "TestSupport.h"

#include "tests/support/ReportRunner.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

namespace {
QString examplePath(const QString& name)
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/") + name;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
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
        const QString text = pdfText(pdf);
        for (const QString& t : texts)
            QVERIFY2(text.contains(t), qPrintable(t));
        if (file == u"invoices.vor") {
            const int n = runner.pageCount();
            QVERIFY(n > 1);
            QVERIFY(text.contains(QStringLiteral("Page 1 of %1").arg(n)));
            QVERIFY(text.contains(QStringLiteral("Page %1 of %1").arg(n)));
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
