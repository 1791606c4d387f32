// Page copies as scripts and readers of the page store see them: every copy is its own
// object, whatever the store shares between copies of one design field.
#include "tests/support/ReportFixtures.h"

#include "objects/VorField.h"
#include "output/VorPages.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "tests/support/ReportRunner.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// A list of the names of a table, one field a row, with the body's script given.
QString listReport(const QString& db, const QString& bodyScript,
                   const QString& table = QStringLiteral("people"))
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n"
               "<Name>Copies</Name>\r\n"
               "<ConnectionString>Provider=SQLite;Data Source=%1</ConnectionString>\r\n"
               "<PaperSize>9</PaperSize>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n"
               "<DataSourceType>1</DataSourceType>\r\n<Data>\r\n<Name>main</Name>\r\n"
               "<Query>SELECT name FROM %3 ORDER BY id</Query>\r\n</Data>\r\n"
               "<BODY>\r\n<Height>6</Height>\r\n<AutoSize>0</AutoSize>\r\n"
               "<Script>%2</Script>\r\n<OBJECTS>\r\n<OBJECT>\r\n<ObjectType>0</ObjectType>\r\n"
               "<FieldType>2</FieldType>\r\n<Name>Who</Name>\r\n<X1>10</X1>\r\n<Y1>0</Y1>\r\n"
               "<X2>60</X2>\r\n<Y2>5</Y2>\r\n<Value>[name]</Value>\r\n<TextColor>7</TextColor>\r\n"
               "</OBJECT>\r\n</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</REPORT>\r\n")
        .arg(db.toHtmlEscaped(), bodyScript.toHtmlEscaped(), table);
}

} // namespace

class TestPageCopies : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_db;

    // Texts of one byte a character and of more, side by side on a page.
    static const QStringList& words()
    {
        static const QStringList w{QStringLiteral("Ağaç"),  QStringLiteral("Zoë"),
                                   QStringLiteral("plain"), QStringLiteral("日本語"),
                                   QStringLiteral("a 😀 b"), QStringLiteral("Şule ıı")};
        return w;
    }

    void write(const QString& file, const QString& report)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(report.toLatin1());
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::setUpEnvironment(m_dir);
        m_db = m_dir.filePath(QStringLiteral("people.sqlite"));
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("people"));
            db.setDatabaseName(m_db);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE people (id INTEGER, name TEXT)")));
            QVERIFY(q.exec(QStringLiteral(
                "INSERT INTO people VALUES (1, 'Ada'), (2, 'Bo'), (3, 'Cem'), (4, 'Dee')")));
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE words (id INTEGER, name TEXT)")));
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO words VALUES (?, ?)")));
            for (int i = 0; i < words().size(); ++i) {
                q.addBindValue(i);
                q.addBindValue(words()[i]);
                QVERIFY(q.exec());
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("people"));
    }

    // The body's script runs before each row's copy is placed: it changes copies placed
    // earlier, or the design field itself, through the page store's script members.
    void scriptChangesOneCopy_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("colours");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("designColour");
        const QStringList names{"Ada", "Bo", "Cem", "Dee"};
        // Rows 1 and 2 were placed alike; the third row's script changes the first copy.
        QTest::newRow("one of two alike copies")
            << QStringLiteral("o = VorT.Destination.CurrentPage.VorObjects\r\n"
                              "If UBound(o) = 1 Then o(0).TextColor = 255: o(0).Value = \"x\"")
            << QList<int>{255, 7, 7, 7} << QStringList{"x", "Bo", "Cem", "Dee"} << 7;
        // The design field changes before each row: each copy keeps the state it was
        // placed with, and a copy changed later changes alone.
        QTest::newRow("design changes between copies")
            << QStringLiteral("Set f = VorS.Fields(\"Who\")\r\n"
                              "f.TextColor = f.TextColor + 1\r\n"
                              "o = VorT.Destination.CurrentPage.VorObjects\r\n"
                              "If UBound(o) = 2 Then o(1).TextColor = 100")
            << QList<int>{8, 100, 10, 11} << names << 11;
        // Reading the copies without changing them leaves them as they were.
        QTest::newRow("read only")
            << QStringLiteral("o = VorT.Destination.CurrentPage.VorObjects\r\n"
                              "n = UBound(o)")
            << QList<int>{7, 7, 7, 7} << names << 7;
        // The page drops its first two copies; the next two are placed on it afresh.
        QTest::newRow("dropped, then placed again")
            << QStringLiteral("Set p = VorT.Destination.CurrentPage\r\n"
                              "If UBound(p.VorObjects) = 1 Then p.Destroy")
            << QList<int>{7, 7} << QStringList{"Cem", "Dee"} << 7;
    }

    void scriptChangesOneCopy()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, colours);
        QFETCH(QStringList, texts);
        QFETCH(int, designColour);
        const QString file = m_dir.filePath(QStringLiteral("copies.vor"));
        write(file, listReport(m_db, script));
        vortest::ReportRunner runner;
        runner.load(file);
        QVERIFY(runner.run());
        QCOMPARE(runner.pageCount(), 1);
        QList<int> seen;
        QStringList shown;
        for (const vortest::PageCopy& c : runner.copies())
            shown << c.text;
        for (const auto& item : runner.report().Pages()->Item(1)->VorObjects()) {
            auto* copy = dynamic_cast<VorField*>(item.get());
            QVERIFY(copy);
            seen << copy->TextColor;
        }
        QCOMPARE(seen, colours);
        QCOMPARE(shown, texts);
        const auto design =
            runner.report().FirstGroup()->Body()->Fields(vb::Variant(QStringLiteral("Who")));
        QCOMPARE(design->TextColor, designColour);
        QCOMPARE(design->Value(), QStringLiteral("[name]"));
    }

    // Every character of a copy's text is drawn and read back, whether the page stores
    // the copy light or a script made it full before or after its value.
    void textsKeepEveryCharacter_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("stored light") << QString();
        QTest::newRow("read between rows")
            << QStringLiteral("o = VorT.Destination.CurrentPage.VorObjects");
    }

    void textsKeepEveryCharacter()
    {
        QFETCH(QString, script);
        const QString file = m_dir.filePath(QStringLiteral("words.vor"));
        write(file, listReport(m_db, script, QStringLiteral("words")));
        vortest::ReportRunner runner;
        runner.load(file);
        QVERIFY(runner.run());
        QStringList shown;
        for (const vortest::PageCopy& c : runner.copies())
            shown << c.text;
        QCOMPARE(shown, words());
        QStringList values;
        for (const auto& item : runner.report().Pages()->Item(1)->VorObjects())
            values << static_cast<VorField*>(item.get())->Value();
        QCOMPARE(values, words());
    }
};

QTEST_MAIN(TestPageCopies)
#include "tst_pagecopies.moc"
