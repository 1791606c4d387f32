/*
 * Checks how report parameters turn assigned text into values by their type, read numbers in the
 * current locale yet keep a locale-free stored form with ".", and how names are renamed, found,
 * reordered, saved and loaded. ReportParameterDef holds one parameter and normalises its type and
 * value. ReportParameters keeps the ordered, linked list, rejects names that match without regard
 * to case, reads both PARAM and the older PARAMETER elements and writes PARAM. initTestCase sets
 * English, and every test that switches to Turkish puts English back, through a scope guard or by
 * hand.
 */
#include "tests/support/ReportFixtures.h"

#include "common/XmlText.h"
#include "propcache/PropertyCache.h"
#include "report/ReportParameters.h"
#include "tests/support/ProcessLocaleCheck.h"

#include <QScopeGuard>
#include <QTest>

class TestParameters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Set once for the whole run; tests that need Turkish set it themselves and put English back.
    void initTestCase() { vb::setLocale(vb::Locale::english()); }
    void init() { VOR_CHECK_PROCESS_LOCALE(); }

    void valueNormalisation_data()
    {
        // B reads "0" for text and "1" for 2. N trims " 12.50 " to "12.5" and reads text or blanks
        // as empty. D trims a date and empties anything else. T keeps the text untouched, blanks
        // included.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<QString>("read");
        QTest::newRow("B text") << "B"
                                << "yes"
                                << "0";
        QTest::newRow("B 2") << "B"
                             << "2"
                             << "1";
        QTest::newRow("N text") << "N"
                                << "abc"
                                << "";
        QTest::newRow("N number") << "N"
                                  << " 12.50 "
                                  << "12.5";
        QTest::newRow("N blank") << "N"
                                 << "   "
                                 << "";
        QTest::newRow("D date") << "D"
                                << " 1/2/2020 "
                                << "1/2/2020";
        QTest::newRow("D text") << "D"
                                << "someday"
                                << "";
        QTest::newRow("T as is") << "T"
                                 << " a "
                                 << " a ";
    }
    void valueNormalisation()
    {
        QFETCH(QString, type);
        QFETCH(QString, assigned);
        QFETCH(QString, read);
        ReportParameterDef p;
        p.setDataType(type);
        p.setValue(assigned);
        QCOMPARE(p.Value(), read);
    }

    // A number parameter is read with the locale's reader that accepted it, so a
    // fraction written in the locale's notation is kept, and the value reads back in
    // that notation.
    void numbersInTheLocale_data()
    {
        // Columns: whether Turkish is on, the text assigned, Value() as read back in that locale,
        // and storedValue(). In Turkish, " 1.234,5 " loses its blanks and group separator, reads
        // "1234,5" and stores "1234.5". "12,5x" is not a number, so both are empty.
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("stored");
        QTest::newRow("tr fraction") << true << "12,5"
                                     << "12,5"
                                     << "12.5";
        QTest::newRow("tr thousands") << true << " 1.234,5 "
                                      << "1234,5"
                                      << "1234.5";
        QTest::newRow("tr not a number") << true << "12,5x"
                                         << ""
                                         << "";
        QTest::newRow("en fraction") << false << "0.25"
                                     << "0.25"
                                     << "0.25";
        QTest::newRow("en thousands") << false << "1,234.5"
                                      << "1234.5"
                                      << "1234.5";
    }
    void numbersInTheLocale()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, assigned);
        QFETCH(QString, read);
        QFETCH(QString, stored);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        // The guard restores English when the test leaves, also when a failed QCOMPARE returns
        // early.
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        ReportParameters list;
        auto p = list.Add(QStringLiteral("p"), assigned, QStringLiteral("N"), {}, {}, false, true);
        QCOMPARE(p->Value(), read);
        // The report file holds the number with "." whatever the locale.
        QCOMPARE(p->storedValue(), stored);
        // A rejected value leaves the saved XML with no Value element, so the check expects one
        // only when stored is not empty.
        QCOMPARE(list.SaveNew().contains(QStringLiteral("<Value>") + stored + QStringLiteral("<")),
                 !stored.isEmpty());
    }

    // A number the report file holds is written with "." whatever the locale: read so
    // in every locale, and written back so. A file whose number is not such a number
    // was written in the notation of its author's locale, and is read in it.
    void storedNumbersInEachLocale_data()
    {
        // Each locale gets the same five rows, and the lambda picks the reading for the row's
        // locale. "fraction" reads "1250.5" in English and "1250,5" in Turkish, while the file is
        // always rewritten as "1250.5".
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("stored");
        for (const bool turkish : {false, true}) {
            const char* l = turkish ? "tr " : "en ";
            auto row = [&](const char* name, const char* element, const char* file,
                           const char* english, const char* inTurkish, const char* stored) {
                QTest::newRow(qPrintable(QLatin1String(l) + QLatin1String(name)))
                    << turkish << element << file << (turkish ? inTurkish : english) << stored;
            };
            row("fraction", "PARAM", "1250.5", "1250.5", "1250,5", "1250.5");
            row("older form", "PARAMETER", "1250.5", "1250.5", "1250,5", "1250.5");
            row("whole", "PARAM", "12505", "12505", "12505", "12505");
            row("blanks around", "PARAM", " 0.25 ", "0.25", "0,25", "0.25");
            // "1.5E3" is accepted as a stored number, and it reads and saves as "1500" in both
            // locales.
            row("exponent", "PARAM", "1.5E3", "1500", "1500", "1500");
        }
        // Written in the notation of the locale it is read in.
        QTest::newRow("tr comma") << true << "PARAM"
                                  << "1250,5"
                                  << "1250,5"
                                  << "1250.5";
        // "1.250,5" is not a dot-form number, so it is read with Turkish separators: grouping
        // dropped, read "1250,5", saved "1250.5".
        QTest::newRow("tr grouped") << true << "PARAM"
                                    << "1.250,5"
                                    << "1250,5"
                                    << "1250.5";
        QTest::newRow("en grouped") << false << "PARAM"
                                    << "1,250.5"
                                    << "1250.5"
                                    << "1250.5";
    }
    void storedNumbersInEachLocale()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, element);
        QFETCH(QString, file);
        QFETCH(QString, read);
        QFETCH(QString, stored);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        const auto english = qScopeGuard([] { vb::setLocale(vb::Locale::english()); });
        // PARAM uses Name, Value and Type. The older PARAMETER form gives the same data as
        // ParameterName, ParameterValue and DataType, and the rows expect the same results from
        // both.
        const QString xml =
            element == u"PARAM"
                ? QStringLiteral("<PARAMS><PARAM><Name>Limit</Name><Value>%1</Value>"
                                 "<Type>N</Type></PARAM></PARAMS>")
                : QStringLiteral("<PARAMS><PARAMETER><ParameterName>Limit</ParameterName>"
                                 "<ParameterValue>%1</ParameterValue><DataType>N</DataType>"
                                 "</PARAMETER></PARAMS>");
        xml::Document doc;
        QVERIFY(doc.loadXML(xml.arg(file)));
        ReportParameters list;
        list.LoadNew(doc.documentElement());
        QCOMPARE(list.Item(1)->Value(), read);
        // The whole saved XML is printed if the check fails.
        QVERIFY2(list.SaveNew().contains(QStringLiteral("<Value>") + stored +
                                         QStringLiteral("</Value>")),
                 qPrintable(list.SaveNew()));
    }

    // The stored form belongs to no locale: twelve and a half stays so when the
    // locale changes between assigning and reading.
    void numberOutlivesLocaleChange()
    {
        // The value is set while Turkish is on and then read under each locale in turn.
        ReportParameterDef p;
        p.setDataType(QStringLiteral("N"));
        vb::setLocale(vb::Locale::turkish());
        p.setValue(QStringLiteral("12,5"));
        vb::setLocale(vb::Locale::english());
        QCOMPARE(p.Value(), QStringLiteral("12.5"));
        vb::setLocale(vb::Locale::turkish());
        QCOMPARE(p.Value(), QStringLiteral("12,5"));
        // Restores the locale the other tests expect, since no scope guard is used here.
        vb::setLocale(vb::Locale::english());
    }

    void typeNormalisation_data()
    {
        // "number", "  date" and "b" map to N, D and B, with blanks trimmed. "x" and the empty
        // string both fall back to T.
        QTest::addColumn<QString>("assigned");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << "number"
                                << "N";
        QTest::newRow("blank date") << "  date"
                                    << "D";
        QTest::newRow("bool") << "b"
                              << "B";
        QTest::newRow("x") << "x"
                           << "T";
        QTest::newRow("empty") << ""
                               << "T";
    }
    void typeNormalisation()
    {
        QFETCH(QString, assigned);
        QFETCH(QString, stored);
        ReportParameterDef p;
        p.setDataType(assigned);
        QCOMPARE(p.DataType(), stored);
    }

    void typeChangeKeepsStoredValue()
    {
        // The stored text survives a type change and is read through the current type. "7", set
        // before any type is given, reads "1" as a B. The list "a,b", set while B is on, reads
        // empty until the type is T, then comes back trimmed.
        ReportParameterDef p;
        p.setValue(QStringLiteral("7"));
        p.setDataType(QStringLiteral("B"));
        QCOMPARE(p.Value(), QStringLiteral("1"));
        p.setValues(QStringLiteral("\t a,b \r\n"));
        QCOMPARE(p.Values(), QString());
        p.setDataType(QStringLiteral("T"));
        QCOMPARE(p.Values(), QStringLiteral("a,b"));
    }

    void duplicateNames()
    {
        // Names are compared without regard to case, so "TOTAL" clashes with "Total". A failed
        // Rename raises the same number as a failed Add, with its own source and text.
        ReportParameters list;
        list.Add(QStringLiteral("Total"), {}, QStringLiteral("T"), {}, {}, false, true);
        auto other = list.Add(QStringLiteral("Other"), {}, {}, {}, {}, false, true);
        try {
            list.Add(QStringLiteral("TOTAL"), {}, {}, {}, {}, false, true);
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 50000);
            QCOMPARE(e.source(), QStringLiteral("Parameters.Add"));
            QCOMPARE(e.description(), QStringLiteral("Parameter name must be unique!"));
        }
        // The failed Add leaves the count at 2. Next, "2" is taken as position 2, which Other
        // holds, so that Add throws too.
        QCOMPARE(list.Count(), 2);
        // A name that reads as a number is looked up as a position.
        QVERIFY_THROWS_EXCEPTION(vb::Error,
                                 list.Add(QStringLiteral("2"), {}, {}, {}, {}, false, true));
        try {
            list.Rename(other, QStringLiteral("total"));
            QFAIL("no error");
        } catch (const vb::Error& e) {
            QCOMPARE(e.number(), 50000);
            QCOMPARE(e.source(), QStringLiteral("Parameters.Rename"));
            QCOMPARE(e.description(), QStringLiteral("Duplicate parameter name not allowed !"));
        }
        auto total = list.Item(QStringLiteral("Total"));
        // A change of case alone is the same name spelt anew: taken, and found by it.
        list.Rename(total, QStringLiteral("TOTAL"));
        QCOMPARE(total->Name, QStringLiteral("TOTAL"));
        QCOMPARE(list.Item(QStringLiteral("TOTAL")), total);
        QCOMPARE(list.Item(QStringLiteral("total")), total);
        // A free name is taken, and the same object carries it.
        list.Rename(total, QStringLiteral("Sum"));
        QCOMPARE(total->Name, QStringLiteral("Sum"));
    }

    void itemByNameAndPosition()
    {
        // Positions start at 1, and a numeric string such as "3" is read as a position. 0 and any
        // position past the count give null. Other names match without regard to case, so "b"
        // finds B.
        ReportParameters list;
        QVERIFY(!list.Item(1));
        for (const char* n : {"A", "B", "C"})
            list.Add(QString::fromLatin1(n), {}, {}, {}, {}, false, true);
        QCOMPARE(list.Item(1)->Name, QStringLiteral("A"));
        QCOMPARE(list.Item(QStringLiteral("3"))->Name, QStringLiteral("C"));
        QVERIFY(!list.Item(0));
        QVERIFY(!list.Item(4));
        QVERIFY(!list.Item(1e12)); // beyond a 32-bit position
        QCOMPARE(list.Item(QStringLiteral("b"))->Name, QStringLiteral("B"));
        QVERIFY(!list.Item(QStringLiteral("zz")));
    }

    void orderEdits()
    {
        // A and C are visible and B is not, so CountVisible(true) gives 2 and CountVisible(false)
        // gives 1.
        ReportParameters list;
        auto a = list.Add(QStringLiteral("A"), {}, {}, {}, {}, false, true);
        auto b = list.Add(QStringLiteral("B"), {}, {}, {}, {}, false, false);
        auto c = list.Add(QStringLiteral("C"), {}, {}, {}, {}, false, true);
        QCOMPARE(list.CountVisible(true), 2);
        QCOMPARE(list.CountVisible(false), 1);
        // MoveUp swaps C with B, leaving A, C, B.
        list.MoveUp(c);
        QCOMPARE(list.LastParam(), b);
        QCOMPARE(c->PrevParam(), a);
        list.MoveUp(a); // first: nothing
        QCOMPARE(list.FirstParam(), a);
        // After MoveDown(a) the order is C, A, B; Remove(a) then links C straight to B.
        list.MoveDown(a);
        QCOMPARE(list.FirstParam(), c);
        QCOMPARE(a->NextParam(), b);
        list.Remove(a);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(c->NextParam(), b);
        // Clear empties the list and unlinks the items it held, so b, still held here, has no
        // PrevParam.
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QVERIFY(!list.FirstParam() && !b->PrevParam());
    }

    void saveAndLoad()
    {
        // An empty list saves to an empty string rather than to an empty PARAMS element.
        ReportParameters list;
        QCOMPARE(list.SaveNew(), QString());
        // "abc" is not a number, so N's value is empty and no Value element is written. A visible
        // parameter writes no Visible element, and Required appears only when it is set.
        auto n = list.Add(QStringLiteral("N"), QStringLiteral("abc"), QStringLiteral("N"),
                          QStringLiteral("  "), {}, true, true);
        auto d = list.Add(QStringLiteral("D"), QStringLiteral("1/2/2020"), QStringLiteral("D"), {},
                          QStringLiteral("x,y"), false, false);
        d->ExtentedProperties = std::make_shared<PropertyCache>();
        d->ExtentedProperties->Add(QStringLiteral("k"), QStringLiteral("v"));
        const QString text = list.SaveNew();
        QCOMPARE(
            text,
            QStringLiteral(
                "<PARAMS>\r\n<PARAM>\r\n<Order>1</Order>\r\n<Name>N</Name>\r\n<Type>N</Type>\r\n"
                "<Required>1</Required>\r\n</PARAM>\r\n<PARAM>\r\n<Order>2</Order>\r\n<Name>D</"
                "Name>\r\n"
                "<Value>1/2/2020</Value>\r\n<Type>D</Type>\r\n<Visible>0</Visible>\r\n"
                "<ExtentedProperties>\r\n") +
                d->ExtentedProperties->SaveNew() +
                QStringLiteral("</ExtentedProperties>\r\n</PARAM>\r\n</PARAMS>\r\n"));
        // Loading the saved text and saving again gives the same text. ExtentedProperties is
        // created only for the item that had them.
        xml::Document doc;
        QVERIFY(doc.loadXML(text));
        ReportParameters back;
        back.LoadNew(doc.documentElement());
        QCOMPARE(back.SaveNew(), text);
        QVERIFY(!back.Item(1)->ExtentedProperties);
        QVERIFY(back.Item(2)->ExtentedProperties);
    }

    void loadRules()
    {
        // The older PARAMETER element is placed before the PARAM ones, and Second is item 2.
        // Visible reads false for "abc" and true for a blank. A lone "\n" in a value becomes
        // "\r\n".
        xml::Document doc;
        QVERIFY(doc.loadXML(
            QStringLiteral("<PARAMS>"
                           "<PARAM><Order>2</Order><Name>Second</Name><Visible>abc</"
                           "Visible><Value>a\nb</Value></PARAM>"
                           "<PARAM><Order>1</Order><Name>First</Name><Visible> </Visible></PARAM>"
                           "<PARAMETER><ParameterName>Old</ParameterName></PARAMETER>"
                           "</PARAMS>")));
        ReportParameters list;
        list.LoadNew(doc.documentElement());
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Item(1)->Name, QStringLiteral("Old")); // the older form comes first
        QCOMPARE(list.Item(2)->Name, QStringLiteral("Second"));
        QVERIFY(!list.Item(2)->Visible);
        QCOMPARE(list.Item(2)->Value(), QStringLiteral("a\r\nb"));
        QVERIFY(list.Item(3)->Visible);
    }

    void duplicateInFileStopsLoad()
    {
        // A and a clash by name, so loading throws at the second element; A is kept and C is not
        // added.
        xml::Document doc;
        QVERIFY(doc.loadXML(
            QStringLiteral("<PARAMS><PARAM><Name>A</Name></PARAM><PARAM><Name>a</Name></PARAM>"
                           "<PARAM><Name>C</Name></PARAM></PARAMS>")));
        ReportParameters list;
        QVERIFY_THROWS_EXCEPTION(vb::Error, list.LoadNew(doc.documentElement()));
        QCOMPARE(list.Count(), 1);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestParameters)
#include "tst_parameters.moc"
