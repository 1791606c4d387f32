// The parameter prompt and the parameter list and definition dialogs on the offscreen
// platform, over a real SQLite file for the query lists, in English and Turkish number
// conventions.
#include "dialogs/frmParameters.h"
#include "dialogs/frmReportParameters.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "propcache/PropertyCache.h"
#include "report/ReportParameters.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogLayout.h"
#include "tests/support/NameCases.h"
#include "tests/support/ReportFixtures.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Drives the three parameter dialogs (prompt frmParameters, list frmReportParameters, definition
// frmReportParameter) through their public widgets and click handlers, then checks both what the
// widgets show and what lands in the report's ReportParameters. Each test builds its own report
// from report(), nine parameters over the Cities table that initTestCase writes once, so nothing
// one test writes reaches another. Message boxes are replaced by m_ask, which records
// "caption|style|text" into m_asked and answers 6; tests clear m_asked just before the step whose
// messages they compare. Several tests switch the process-wide number conventions, which cleanup
// sets back to English. The helpers entries() and leave() let a test read a combo's caption/value
// pairs and trigger the prompt's focus-out handling without moving focus.
QStringList entries(const QComboBox* combo)
{
    QStringList out;
    // Each item reads as caption=data, so the prompt's "(Default)" entry, whose data is empty,
    // reads as "(Default)=".
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i) + u'=' + combo->itemData(i).toString();
    return out;
}

// The prompt refills dependent lists and reads typed numbers when an input loses focus, so this
// sends a synthetic FocusOut straight to the widget. Focus does not actually move and no window
// has to be shown.
void leave(QWidget* input)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(input, &out);
}

// An add-in that offers parameter buttons and edits the properties it is given.
class ButtonsAddin : public vb::Object
{
public:
    // The name the dialog sees when it checks the add-in object it is handed.
    QString typeName() const override { return QStringLiteral("ButtonsAddin"); }
    // Answers the two calls the definition dialog makes on an add-in and throws
    // ObjectDoesNotSupport for any other name. This is how a call not handled here would surface.
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        // Builds one PropertyCache per entry in buttons, with CAPTION and KEY, and wraps them in a
        // List the dialog can enumerate. Empty captions, empty keys and repeated keys are passed
        // through unfiltered so the dialog's own filtering is what gets checked.
        if (name == u"InitParameterProperties") {
            auto list = std::make_shared<List>();
            for (const auto& [caption, key] : buttons) {
                auto c = std::make_shared<PropertyCache>();
                c->Add(QStringLiteral("CAPTION"), vb::Variant(caption));
                c->Add(QStringLiteral("KEY"), vb::Variant(key));
                list->items << vb::Variant::fromObject(c);
            }
            return vb::Variant::fromObject(list);
        }
        // args[0] is the cache the dialog keeps for the parameter and args[1] the key of the
        // clicked button. The key is recorded under "Picked" so addinButtons can see which button
        // reached the add-in.
        if (name == u"ParameterProperties") {
            auto* props = dynamic_cast<PropertyCache*>(args[0].object().get());
            const QString key = vb::toText(args[1]);
            props->Add(QStringLiteral("Picked"), vb::Variant(key));
            // Only the key "no" answers false; addinButtons uses it to show that a refused click
            // leaves no extended properties on the parameter.
            return vb::Variant(key != u"no");
        }
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }
    // A minimal collection: the dialog only needs a "Collection" type name and enumerate() over
    // the items filled in above.
    struct List : vb::Object
    {
        QString typeName() const override { return QStringLiteral("Collection"); }
        QVector<vb::Variant> enumerate() override { return items; }
        QVector<vb::Variant> items;
    };
    // Caption/key pairs, set by addinButtons before the object is registered and read on each
    // InitParameterProperties call.
    QList<std::pair<QString, QString>> buttons;
};

} // namespace

class TestFrmParameters : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // setLocale is global, so without this a Turkish data row would change how every later test
    // reads and writes numbers.
    void cleanup() { vb::setLocale(vb::Locale::english()); }

    void inputsPerType();
    void dependentListsRefilled();
    void listNamesALaterParameter();
    void queryFailureLeavesDefault();
    void validationMessages();
    void otherNotationRefused_data();
    void otherNotationRefused();
    void untouchedValuesNotRewritten_data();
    void untouchedValuesNotRewritten();
    void valuesWrittenBack_data();
    void valuesWrittenBack();
    void defaultsButton();
    void waysOut_data();
    void waysOut();
    void promptServesTheRun_data();
    void promptServesTheRun();
    void titleShowsWhole();
    void longValueReachesTheRun();

    void listAddEditMoveDelete();
    void listRowChosenByKeys();
    void listRowShownCurrentIsSelected();
    void definitionChecksAndQuery();
    void definitionValueChecked_data();
    void definitionValueChecked();
    void definitionNameRule_data();
    void definitionNameRule();
    void renameInCaseOnly();
    void untouchedListSourceKept();
    void addinButtons();

    void layout();
    void screenshots();

private:
    // Returns a fresh report each call, so values written back by one test never show up in
    // another.
    std::unique_ptr<Vorbook> report();
    // Lives for the whole run and holds the test environment and the SQLite file the connection
    // string points at.
    QTemporaryDir m_dir;
    QString m_conn;
    QStringList m_asked;
    // Stands in for the message box: every question counts as answered with 6, which the delete
    // check shows the list takes as going ahead.
    DialogAsk m_ask = [this](const QString& text, int style, const QString& caption) {
        m_asked << QStringLiteral("%1|%2|%3").arg(caption).arg(style).arg(text);
        return 6;
    };
};

void TestFrmParameters::initTestCase()
{
    testsupport::setUpEnvironment(m_dir);
    const QString db = m_dir.filePath(QStringLiteral("places.sqlite"));
    {
        // A separate connection name keeps this setup connection apart from any connection the
        // report opens later on the same file.
        QSqlDatabase d =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        d.setDatabaseName(db);
        QVERIFY(d.open());
        QSqlQuery q(d);
        // D''Arcy is SQL escaping for D'Arcy, the name that checks quoting inside a query literal.
        // The fractional populations (9000.5, 1234.5) show how list captions follow the number
        // conventions.
        for (const char* s :
             {"CREATE TABLE Cities (Name VARCHAR(30), Country VARCHAR(2), Pop DOUBLE)",
              "INSERT INTO Cities VALUES ('London', 'UK', 9000.5)",
              "INSERT INTO Cities VALUES ('Leeds', 'UK', 800)",
              "INSERT INTO Cities VALUES ('Ankara', 'TR', 5700)",
              "INSERT INTO Cities VALUES ('D''Arcy', 'IE', 1234.5)"})
            QVERIFY(q.exec(QString::fromLatin1(s)));
    }
    // The inner block has already destroyed d and q, so no QSqlDatabase still uses the "make"
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    // The same file is opened again through the report's own connection string.
    m_conn = QStringLiteral("Provider=SQLite;Data Source=") + db;
}

// Argument order as these calls use it: name, value, type letter, caption, list source, then two
// flags. Country, the only entry with the first flag set, is treated as a required list. Hidden,
// the only entry with the second flag clear, has no input in the prompt. The prompt therefore
// shows the other eight, in this order, at indexes 1 to 8.
std::unique_ptr<Vorbook> TestFrmParameters::report()
{
    auto r = std::make_unique<Vorbook>();
    r->setServices(testsupport::reportServices());
    r->setConnectionString(m_conn);
    ReportParameters& p = r->Parameters();
    p.Add(QStringLiteral("Who"), QStringLiteral("Ada"), QStringLiteral("T"), QStringLiteral("Name"),
          {}, false, true);
    // Stored through doubleText, whose result later checks compare against storedValue() "12.5"
    // under Turkish conventions too.
    p.Add(QStringLiteral("Amount"), vb::doubleText(12.5), QStringLiteral("N"), {}, {}, false, true);
    p.Add(QStringLiteral("Since"), {}, QStringLiteral("D"), {}, {}, false, true);
    p.Add(QStringLiteral("Flag"), QStringLiteral("1"), QStringLiteral("B"), {}, {}, false, true);
    p.Add(QStringLiteral("Hidden"), QStringLiteral("h"), QStringLiteral("T"), {}, {}, false, false);
    // Pairs as value then caption; inputsPerType shows that ':' and '=' both separate them, blanks
    // around them are dropped and an empty line gives no entry.
    p.Add(QStringLiteral("Country"), QStringLiteral("uk"), QStringLiteral("T"), {},
          QStringLiteral("UK: United Kingdom\r\nTR = Türkiye\r\n\r\nIE:Ireland"), true, true);
    // The leading "@" marks a query. @Country@ is replaced by Country's current value, the first
    // column becomes an entry's value and the second its caption, so "Leeds" is shown as "Leeds!".
    p.Add(QStringLiteral("City"), QStringLiteral("Leeds"), QStringLiteral("T"), {},
          QStringLiteral(
              "@SELECT Name, Name || '!' FROM Cities WHERE upper(Country) = upper('@Country@') "
              "ORDER BY Name"),
          false, true);
    // Value "10" must select the "big" entry, whose value is written "10" in the source.
    p.Add(QStringLiteral("Size"), QStringLiteral("10"), QStringLiteral("N"), {},
          QStringLiteral("1.5: small\r\n10: big"), false, true);
    // @Amount@ is replaced by a number: with the stored 12.5 every city passes "Pop > 12.5",
    // giving four entries after "(Default)".
    p.Add(QStringLiteral("Big"), {}, QStringLiteral("T"), QStringLiteral("Big cities"),
          QStringLiteral("@SELECT Name, Pop FROM Cities WHERE Pop > @Amount@ ORDER BY Name"), false,
          true);
    return r;
}

void TestFrmParameters::inputsPerType()
{
    auto r = report();
    frmParameters dlg;
    dlg.Init(*r);
    QCOMPARE(dlg.Label1.size(), 9); // eight visible, index 0 unused
    QStringList labels;
    for (int i = 1; i < dlg.Label1.size(); ++i)
        labels << dlg.Label1[i]->text();
    QCOMPARE(labels, (QStringList{"Name", "Amount", "Since", "Flag", "Country", "City", "Size",
                                  "Big cities"}));
    QCOMPARE(dlg.Text1[1]->text(), QStringLiteral("Ada"));
    QCOMPARE(dlg.Text1[2]->text(), QStringLiteral("12.5"));
    // An empty date value is shown as today at midnight in this fixed day/month format.
    QCOMPARE(dlg.Date1[3]->dateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(dlg.Date1[3]->displayFormat(), QStringLiteral("dd/MM/yyyy hh:mm"));
    // The B type's stored "1" shows as a ticked box.
    QVERIFY(dlg.Check1[4]->isChecked());
    // A required list has no "(Default)"; its value matches without regard to case.
    QCOMPARE(entries(dlg.Combo1[5]),
             (QStringList{"United Kingdom=UK", "Türkiye=TR", "Ireland=IE"}));
    // Stored "uk" selects the "UK" entry at index 0.
    QCOMPARE(dlg.Combo1[5]->currentIndex(), 0);
    // An optional list starts with "(Default)" and empty data, then the query rows sorted by Name.
    QCOMPARE(entries(dlg.Combo1[6]), (QStringList{"(Default)=", "Leeds!=Leeds", "London!=London"}));
    QCOMPARE(dlg.Combo1[6]->currentText(), QStringLiteral("Leeds!"));
    QCOMPARE(entries(dlg.Combo1[7]), (QStringList{"(Default)=", "small=1.5", "big=10"}));
    QCOMPARE(dlg.Combo1[7]->currentText(), QStringLiteral("big"));
    // A number goes into the list's query with ".".
    QCOMPARE(entries(dlg.Combo1[8]), (QStringList{"(Default)=", "5700=Ankara", "1234.5=D'Arcy",
                                                  "800=Leeds", "9000.5=London"}));
    // Big has no stored value, so "(Default)" at index 0 stays current.
    QCOMPARE(dlg.Combo1[8]->currentIndex(), 0);
}

void TestFrmParameters::dependentListsRefilled()
{
    auto r = report();
    frmParameters dlg;
    dlg.Init(*r);
    QComboBox* country = dlg.Combo1[5];
    // setCurrentIndex does not emit activated, so the user's pick is simulated by emitting it by
    // hand.
    country->setCurrentIndex(1);
    Q_EMIT country->activated(1);
    QCOMPARE(dlg.Combo1[6]->count(), 0); // emptied at once
    leave(country);
    // The refill waits until the box is left. Under Country TR the query gives Ankara only.
    QCOMPARE(entries(dlg.Combo1[6]), (QStringList{"(Default)=", "Ankara!=Ankara"}));
    // The earlier choice Leeds is not among the new entries, so nothing is current.
    QCOMPARE(dlg.Combo1[6]->currentIndex(), -1);
    // The same entry chosen again still refills.
    Q_EMIT country->activated(1);
    QCOMPARE(dlg.Combo1[6]->count(), 0);
    leave(country);
    QCOMPARE(dlg.Combo1[6]->count(), 2);
    // A quote in a value stays inside the literal.
    country->setCurrentIndex(2);
    leave(country);
    // With Country IE the value D'Arcy is put inside '...' in the query and still matches, so the
    // quote is escaped within the literal.
    QCOMPARE(entries(dlg.Combo1[6]), (QStringList{"(Default)=", "D'Arcy!=D'Arcy"}));
    // The numbers of a text box refill the lists that name it.
    dlg.Text1[2]->setText(QStringLiteral("5000"));
    leave(dlg.Text1[2]);
    // 5000 gives "Pop > 5000", so only Ankara (5700) and London (9000.5) pass.
    QCOMPARE(entries(dlg.Combo1[8]), (QStringList{"(Default)=", "5700=Ankara", "9000.5=London"}));
    // Not a number: the stored value counts.
    dlg.Text1[2]->setText(QStringLiteral("lots"));
    leave(dlg.Text1[2]);
    // The prompt's current value for Amount falls back to the stored 12.5, so Big again lists all
    // four cities (five entries with "(Default)").
    QCOMPARE(dlg.currentValue(2), QStringLiteral("12.5"));
    QCOMPARE(dlg.Combo1[8]->count(), 5);
}

void TestFrmParameters::listNamesALaterParameter()
{
    // The list comes before the parameter its query names.
    auto r = std::make_unique<Vorbook>();
    r->setServices(testsupport::reportServices());
    r->setConnectionString(m_conn);
    ReportParameters& p = r->Parameters();
    // City, at index 1, is filled before Country, at index 2, exists as an input, so Init has to
    // take Country from the stored parameters.
    p.Add(
        QStringLiteral("City"), {}, QStringLiteral("T"), {},
        QStringLiteral("@SELECT Name, Name FROM Cities WHERE Country = '@Country@' ORDER BY Name"),
        false, true);
    p.Add(QStringLiteral("Country"), QStringLiteral("UK"), QStringLiteral("T"), {}, {}, false,
          true);
    frmParameters dlg;
    dlg.Init(*r);
    QCOMPARE(entries(dlg.Combo1[1]), (QStringList{"(Default)=", "Leeds=Leeds", "London=London"}));
    // And follows it as before.
    dlg.Text1[2]->setText(QStringLiteral("TR"));
    leave(dlg.Text1[2]);
    QCOMPARE(entries(dlg.Combo1[1]), (QStringList{"(Default)=", "Ankara=Ankara"}));
}

void TestFrmParameters::queryFailureLeavesDefault()
{
    auto r = report();
    // Index 9: a query that fails to run leaves only "(Default)".
    r->Parameters().Add(QStringLiteral("Broken"), {}, QStringLiteral("T"), {},
                        QStringLiteral("@SELECT nothing FROM nowhere"), false, true);
    // Index 10: required (first flag set), so it gets no "(Default)", and a query with one column
    // leaves this list empty.
    r->Parameters().Add(QStringLiteral("OneColumn"), {}, QStringLiteral("T"), {},
                        QStringLiteral("@SELECT Name FROM Cities"), true, true);
    frmParameters dlg;
    dlg.Init(*r);
    QCOMPARE(entries(dlg.Combo1[9]), QStringList{"(Default)="});
    QCOMPARE(dlg.Combo1[10]->count(), 0);
}

void TestFrmParameters::validationMessages()
{
    auto r = report();
    // Who is a T type; a value of blanks only must count as missing once it is required.
    r->Parameters().Item(vb::Variant(QStringLiteral("Who")))->Required = true;
    r->Parameters().Item(vb::Variant(QStringLiteral("Amount")))->Required = true;
    frmParameters dlg;
    dlg.setAsk(m_ask);
    dlg.Init(*r);
    dlg.Text1[1]->setText(QStringLiteral("  "));
    dlg.Text1[2]->setText(QStringLiteral("12x"));
    // Selecting "small" for Size checks that a refused OK writes nothing back, not even valid
    // changes.
    dlg.Combo1[7]->setCurrentIndex(1);
    m_asked.clear();
    dlg.cmdOK->click();
    // All at once, in list order; a required number that is none gets one message.
    // The form a number takes here follows, once.
    QCOMPARE(m_asked, QStringList{QStringLiteral("Report Parameters|48|'Name' is required !\r\n"
                                                 "'Amount' must be numeric !\r\n") +
                                  dialognumbers::expectedForm()});
    // The dialog is not accepted: it is either still shown or has a result of 0.
    QVERIFY(dlg.isVisible() || dlg.result() == 0);
    QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("Size")))->Value(),
             QStringLiteral("10"));
}

// A number typed in another notation than the desktop's is no number: refused on OK,
// never read as one ten times larger ("1250.5" was 12505 under Turkish conventions).
void TestFrmParameters::otherNotationRefused_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("typed");
    // Under Turkish conventions "." groups thousands, so "1250.5" is not taken as 12505.
    QTest::newRow("tr point") << true << "1250.5";
    // "1.5" is refused even though "." groups digits here, because one digit after the point is no
    // valid group.
    QTest::newRow("tr point grouping a fraction") << true << "1.5";
    // Under English conventions "," groups thousands, so "1,5" is refused rather than read as 15.
    QTest::newRow("en comma") << false << "1,5";
    QTest::newRow("en tr grouping") << false << "1.250,5";
}

void TestFrmParameters::otherNotationRefused()
{
    QFETCH(bool, turkish);
    QFETCH(QString, typed);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    auto r = report();
    // Starts clean so the last check can show a refused OK leaves the report unmarked.
    r->setIsDirty(false);
    frmParameters dlg;
    dlg.setAsk(m_ask);
    dlg.Init(*r);
    dlg.Text1[2]->setText(typed);
    leave(dlg.Text1[2]);
    // Leaving the box keeps the stored value for the lists that name it.
    QCOMPARE(dlg.currentValue(2), vb::doubleText(12.5));
    m_asked.clear();
    dlg.cmdOK->click();
    // The second line names the accepted forms under the current conventions, so the expected text
    // differs per row.
    QCOMPARE(m_asked, QStringList{QStringLiteral("Report Parameters|48|'Amount' must be numeric "
                                                 "!\r\nType a number in the form ") +
                                  (turkish ? QStringLiteral("1.250,5 or 1250,5.")
                                           : QStringLiteral("1,250.5 or 1250.5."))});
    QCOMPARE(dlg.result(), 0);
    // storedValue() keeps the "." form whatever the conventions, unlike Value(), which
    // valuesWrittenBack shows follows them.
    QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("Amount")))->storedValue(),
             QStringLiteral("12.5"));
    QVERIFY(!r->IsDirty());
}

// OK writes back only the values that changed: a date or a number the prompt shows in
// its own form is the value stored, and the report is not marked changed for it.
void TestFrmParameters::untouchedValuesNotRewritten_data()
{
    QTest::addColumn<QString>("conventions");
    QTest::newRow("C") << "C";
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("tr_TR") << "tr_TR";
}

void TestFrmParameters::untouchedValuesNotRewritten()
{
    QFETCH(QString, conventions);
    // The C locale row checks that conventions other than the two built-in ones also round-trip.
    vb::setLocale(conventions == u"C"       ? vb::Locale::fromQLocale(QLocale::c())
                  : conventions == u"tr_TR" ? vb::Locale::turkish()
                                            : vb::Locale::english());
    auto r = report();
    auto since = r->Parameters().Item(vb::Variant(QStringLiteral("Since")));
    // The date is stored under the row's conventions; reading it back through Value() gives the
    // text OK must leave untouched.
    since->setValue(QStringLiteral("01/02/2020"));
    const QString storedDate = since->Value();
    QVERIFY2(!storedDate.isEmpty(), "the date reads as one");
    const QString storedAmount =
        r->Parameters().Item(vb::Variant(QStringLiteral("Amount")))->Value();
    r->setIsDirty(false);
    frmParameters dlg;
    dlg.setAsk(m_ask);
    dlg.Init(*r);
    // Leaves every text and date input first, so any rewriting done on focus-out would already
    // have happened before OK.
    for (int i = 1; i < dlg.Label1.size(); ++i)
        if (dlg.Text1[i] || dlg.Date1[i])
            leave(dlg.Text1[i] ? static_cast<QWidget*>(dlg.Text1[i]) : dlg.Date1[i]);
    m_asked.clear();
    dlg.cmdOK->click();
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(since->Value(), storedDate);
    QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("Amount")))->Value(), storedAmount);
    QVERIFY(!r->IsDirty());
    // A date the user changes is written, and marks the report changed.
    frmParameters again;
    again.setAsk(m_ask);
    again.Init(*r);
    // A real change to Since: OK must now write it back and mark the report changed.
    again.Date1[3]->setDateTime(QDateTime(QDate(2021, 3, 4), QTime(0, 0)));
    again.cmdOK->click();
    vb::Date d;
    // The written value is in stored form and parses back to 4 March 2021.
    QVERIFY(vb::parseDate(since->Value(), &d));
    QCOMPARE(vb::dateToDateTime(d).date(), QDate(2021, 3, 4));
    QVERIFY(r->IsDirty());
}

void TestFrmParameters::valuesWrittenBack_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("big");
    // Grouping in the current convention is accepted. The stored Value() follows the conventions
    // too, "1234.5" in English and "1234,5" in Turkish.
    QTest::newRow("en_US") << false << "1,234.5"
                           << "1234.5" << QStringList{"(Default)=", "5700=Ankara", "9000.5=London"};
    QTest::newRow("tr_TR") << true << "1.234,5"
                           << "1234,5" << QStringList{"(Default)=", "5700=Ankara", "9000,5=London"};
}

void TestFrmParameters::valuesWrittenBack()
{
    QFETCH(bool, turkish);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    auto r = report();
    frmParameters dlg;
    dlg.setAsk(m_ask);
    dlg.Init(*r);
    QFETCH(QString, typed);
    dlg.Text1[1]->setText(QString()); // optional: keeps its value
    dlg.Text1[2]->setText(typed);
    leave(dlg.Text1[2]);
    // QTEST compares against the row's "big" column, so the Big list was refilled from the typed
    // number before OK.
    QTEST(entries(dlg.Combo1[8]), "big");
    dlg.Check1[4]->setChecked(false);
    dlg.Date1[3]->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    // Index 1 of Country is TR, since a required list has no "(Default)".
    dlg.Combo1[5]->setCurrentIndex(1);
    // Index 1 of Size is "small", whose value 1.5 is stored through doubleText.
    dlg.Combo1[7]->setCurrentIndex(1);
    m_asked.clear();
    dlg.cmdOK->click();
    QVERIFY(m_asked.isEmpty());
    QVERIFY(!dlg.fCancelled);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    ReportParameters& p = r->Parameters();
    const auto value = [&p](const char* name) {
        return p.Item(vb::Variant(QString::fromLatin1(name)))->Value();
    };
    QCOMPARE(value("Who"), QStringLiteral("Ada"));
    QTEST(value("Amount"), "stored");
    QCOMPARE(value("Flag"), QStringLiteral("0"));
    vb::Date since;
    QVERIFY(vb::parseDate(value("Since"), &since));
    QCOMPARE(vb::dateToDateTime(since), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    QCOMPARE(value("Country"), QStringLiteral("TR"));
    QCOMPARE(value("Size"), vb::doubleText(1.5));
    QCOMPARE(value("City"), QStringLiteral("Leeds")); // "(Default)" keeps it
    // Hidden has no input, so its value passes through OK unchanged.
    QCOMPARE(value("Hidden"), QStringLiteral("h"));
}

void TestFrmParameters::defaultsButton()
{
    auto r = report();
    // Amount has an empty stored value, so Init shows an empty box.
    r->Parameters().Item(vb::Variant(QStringLiteral("Amount")))->setValue(QString());
    frmParameters dlg;
    dlg.Init(*r);
    QCOMPARE(dlg.Text1[2]->text(), QString());
    dlg.Text1[1]->setText(QStringLiteral("Bob"));
    dlg.Check1[4]->setChecked(false);
    dlg.Combo1[7]->setCurrentIndex(1);
    // Defaults puts back the stored values. For Amount it writes "0" rather than the empty text
    // Init showed, and it undoes every edit above.
    dlg.cmdDefaults_Click();
    QCOMPARE(dlg.Text1[1]->text(), QStringLiteral("Ada"));
    QCOMPARE(dlg.Text1[2]->text(), QStringLiteral("0"));
    QVERIFY(dlg.Check1[4]->isChecked());
    QCOMPARE(dlg.Combo1[7]->currentText(), QStringLiteral("big"));
}

// The ways out of the prompt, each after a name and an amount were typed: only Cancel
// and Escape cancel the run; the close box closes the prompt without checks (the amount
// is no number) or write-back, so the run goes on with the stored values; OK writes
// what was typed back.
void TestFrmParameters::waysOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("stored");
    // The form doubleText gives for 12.5 is what every way except OK must leave in place.
    const QString stored = vb::doubleText(12.5);
    QTest::newRow("close box") << "close"
                               << "many" << false << "Ada" << stored;
    QTest::newRow("Cancel") << "cancel"
                            << "many" << true << "Ada" << stored;
    QTest::newRow("Escape") << "escape"
                            << "many" << true << "Ada" << stored;
    QTest::newRow("OK") << "ok"
                        << "7" << false << "Bob"
                        << "7";
}

void TestFrmParameters::waysOut()
{
    QFETCH(QString, way);
    auto r = report();
    frmParameters dlg;
    dlg.setAsk(m_ask);
    dlg.Init(*r);
    // Shown and exposed so the close event and the Escape key reach a real window.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.Text1[1]->setText(QStringLiteral("Bob"));
    QFETCH(QString, amount);
    // Amount keeps focus while holding a non-number, so any check on leaving the box would have to
    // ask during the way out.
    dlg.Text1[2]->setFocus();
    dlg.Text1[2]->setText(amount);
    m_asked.clear();
    if (way == u"close") {
        // A close event sent directly; accepting it must not be blocked by the invalid amount.
        QCloseEvent close;
        QApplication::sendEvent(&dlg, &close);
        QVERIFY(close.isAccepted());
    } else if (way == u"cancel") {
        dlg.cmdCancel->click();
    } else if (way == u"escape") {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
        dlg.cmdOK->click();
    }
    // None of the four ways asks anything: the close box and Cancel skip checks, and OK only sees
    // the valid "7".
    QVERIFY(m_asked.isEmpty());
    QVERIFY(!dlg.isVisible());
    QTEST(dlg.fCancelled, "cancelled");
    // Only OK accepts; the close box rejects like Cancel and differs only in fCancelled.
    QCOMPARE(dlg.result(), int(way == u"ok" ? QDialog::Accepted : QDialog::Rejected));
    QTEST(r->Parameters().Item(vb::Variant(QStringLiteral("Who")))->Value(), "who");
    QTEST(r->Parameters().Item(vb::Variant(QStringLiteral("Amount")))->Value(), "stored");
}

// The prompt a program hands its reports, answered as a user would: the run goes on
// unless Cancel or Escape stopped it, with the values OK wrote back or those stored.
void TestFrmParameters::promptServesTheRun_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("stored");
    QTest::newRow("OK") << "ok" << true << "Grace";
    QTest::newRow("close box") << "close" << true << "Ada";
    QTest::newRow("Cancel") << "cancel" << false << "Ada";
    QTest::newRow("Escape") << "escape" << false << "Ada";
}

void TestFrmParameters::promptServesTheRun()
{
    QFETCH(QString, way);
    auto r = report();
    // Country is set in the parameter's exact case before the run is prompted.
    r->Parameters().Item(vb::Variant(QStringLiteral("Country")))->setValue(QStringLiteral("UK"));
    // A copy of the shared services, so setting the prompt here leaves
    // testsupport::reportServices() unchanged for other tests.
    auto services = std::make_shared<ReportServices>(*testsupport::reportServices());
    services->parameterPrompt = dialogParameterPrompt();
    r->setServices(services);
    int shown = 0;
    // PrepareParameters blocks in the modal prompt, so a timer firing every 5 ms answers it from
    // inside that event loop.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* d = qobject_cast<frmParameters*>(QApplication::activeModalWidget());
        // Fires before the prompt shows and after it closes; only a visible prompt is answered,
        // and shown counts how often.
        if (!d || !d->isVisible())
            return;
        ++shown;
        // The prompt must swap the caller's wait cursor for an arrow while it is on screen.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        d->Text1[1]->setText(QStringLiteral("Grace"));
        if (way == u"close")
            d->close();
        else if (way == u"cancel")
            d->cmdCancel->click();
        else if (way == u"escape")
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->cmdOK->click();
    });
    answer.start(5);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result says whether the run goes on, as the row's "runs" column expects.
    QTEST(r->PrepareParameters(nullptr), "runs");
    // The caller's wait cursor is back once the prompt has closed.
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    QCOMPARE(shown, 1);
    // Only OK writes "Grace"; every other way leaves the stored "Ada".
    QTEST(r->Parameters().Item(vb::Variant(QStringLiteral("Who")))->Value(), "stored");
}

// A stored value of 40,000 characters (more than Qt's own 32,767 for a box) is shown
// whole and handed to the run whole when OK is pressed with nothing typed.
void TestFrmParameters::longValueReachesTheRun()
{
    auto r = report();
    r->Parameters().Item(vb::Variant(QStringLiteral("Country")))->setValue(QStringLiteral("UK"));
    QString value;
    // Appends "name0,", "name1," and so on until at least 40,000 characters, then cuts to exactly
    // 40,000.
    for (int i = 0; value.size() < 40000; ++i)
        value += QStringLiteral("name%1,").arg(i);
    value.truncate(40000);
    r->Parameters().Item(vb::Variant(QStringLiteral("Who")))->setValue(value);
    auto services = std::make_shared<ReportServices>(*testsupport::reportServices());
    services->parameterPrompt = dialogParameterPrompt();
    r->setServices(services);
    int shown = 0;
    qsizetype boxHeld = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* d = qobject_cast<frmParameters*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        ++shown;
        // The box must hold the whole value, beyond the length a plain line edit allows by
        // default.
        boxHeld = d->Text1[1]->text().size();
        d->cmdOK->click();
    });
    answer.start(5);
    QVERIFY(r->PrepareParameters(nullptr));
    QCOMPARE(shown, 1);
    QCOMPARE(boxHeld, value.size());
    const QString ran = r->Parameters().Item(vb::Variant(QStringLiteral("Who")))->Value();
    QCOMPARE(ran.size(), value.size());
    // OK with nothing typed hands the run the stored text whole, character for character.
    QCOMPARE(ran, value);
}

// The prompt's layout fixes its size: with one short input it is still as wide as the
// window manager needs to show its whole title.
void TestFrmParameters::titleShowsWhole()
{
    // A display name makes the window title longer; the guard clears it again whichever way the
    // test ends.
    QApplication::setApplicationDisplayName(QStringLiteral("Vorlane"));
    const auto name = qScopeGuard([] { QApplication::setApplicationDisplayName(QString()); });
    Vorbook r;
    r.Parameters().Add(QStringLiteral("On"), QStringLiteral("1"), QStringLiteral("B"), {}, {},
                       false, true);
    frmParameters dlg;
    dlg.Init(r);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Gives the platform time to settle the window's final size before it is measured.
    QTest::qWait(50);
    const int need = dialogkit::titleWidth(&dlg);
    QVERIFY2(dlg.width() >= need,
             qPrintable(QStringLiteral("%1 wide, the title needs %2").arg(dlg.width()).arg(need)));
    // The rightmost button is not cut off by the widened dialog.
    QVERIFY(dlg.cmdCancel->geometry().right() < dlg.width());
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("parameters-one"));
}

void TestFrmParameters::listAddEditMoveDelete()
{
    auto r = report();
    r->setIsDirty(false);
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameters list(nullptr, services);
    list.Init(*r);
    // The list shows all nine parameters, Hidden included, unlike the prompt.
    QCOMPARE(list.lvwParams->topLevelItemCount(), 9);
    const QTreeWidgetItem* second = list.lvwParams->topLevelItem(1);
    // Columns: name, caption (empty for Amount), type as a word, value.
    QCOMPARE((QStringList{second->text(0), second->text(1), second->text(2), second->text(3)}),
             (QStringList{"Amount", "", "Numeric", "12.5"}));
    // Delete stays disabled until a row has been clicked.
    QVERIFY(!list.cmdDelete->isEnabled());
    m_asked.clear();
    // Edit and Up with no row selected each ask once and do nothing else.
    list.cmdEdit_Click();
    list.cmdUp_Click();
    QCOMPARE(m_asked, (QStringList{"|48|First select an item!", "|48|First select an item!"}));

    // Add two in one go; the type stays chosen.
    list.runDefinition = [](frmReportParameter& d) {
        QCOMPARE(d.cmdUpdate->text(), QStringLiteral("&Add"));
        // Blanks around a typed name are dropped: the parameter is stored as "Year".
        d.txtParameterName->setText(QStringLiteral(" Year "));
        // Index 1 of the type box is Numeric, stored as "N".
        d.cbDataType->setCurrentIndex(1);
        d.txtParameterValue->setText(QStringLiteral("2024"));
        // With the query option set, leading "@" signs and blanks are dropped and one "@" is put
        // in front, giving "@SELECT y, y FROM t".
        d.txtParameterValues->setPlainText(QStringLiteral("@@ SELECT y, y FROM t"));
        d.optQuery->setChecked(true);
        d.cmdUpdate->click();
        // After an Add the name box is empty and the list option is back, while the chosen type
        // stays for the next one.
        QCOMPARE(d.txtParameterName->text(), QString());
        QVERIFY(d.optList->isChecked());
        d.txtParameterName->setText(QStringLiteral("Month"));
        d.cmdUpdate->click();
    };
    list.cmdAdd_Click();
    ReportParameters& p = r->Parameters();
    // Nine parameters plus Year and Month.
    QCOMPARE(p.Count(), 11);
    QVERIFY(r->IsDirty());
    const auto year = p.Item(vb::Variant(QStringLiteral("Year")));
    QCOMPARE(year->DataType(), QStringLiteral("N"));
    QCOMPARE(year->Value(), QStringLiteral("2024"));
    QCOMPARE(year->Values(), QStringLiteral("@SELECT y, y FROM t"));
    QCOMPARE(p.Item(vb::Variant(QStringLiteral("Month")))->DataType(), QStringLiteral("N"));
    QCOMPARE(list.lvwParams->topLevelItem(10)->text(0), QStringLiteral("Month"));

    // Up on the first row does nothing; Down moves the definition and the row.
    list.lvwParams->setCurrentItem(list.lvwParams->topLevelItem(0));
    // Up on the first row leaves the order as it is.
    list.cmdUp_Click();
    QCOMPARE(p.FirstParam()->Name, QStringLiteral("Who"));
    list.cmdDown_Click();
    QCOMPARE(p.FirstParam()->Name, QStringLiteral("Amount"));
    QCOMPARE(list.lvwParams->topLevelItem(1)->text(0), QStringLiteral("Who"));
    QVERIFY(list.lvwParams->topLevelItem(1)->isSelected());
    // Down on the last row (index 10, Month) leaves it last.
    list.lvwParams->setCurrentItem(list.lvwParams->topLevelItem(10));
    list.cmdDown_Click();
    QCOMPARE(p.LastParam()->Name, QStringLiteral("Month"));

    // Edit: a new caption and a name only differing in case (the name spelt anew).
    list.lvwParams->setCurrentItem(list.lvwParams->topLevelItem(1));
    list.runDefinition = [](frmReportParameter& d) {
        QCOMPARE(d.cmdUpdate->text(), QStringLiteral("&Update"));
        QCOMPARE(d.txtParameterName->text(), QStringLiteral("Who"));
        d.txtParameterName->setText(QStringLiteral("WHO"));
        d.txtCaption->setText(QStringLiteral("Your name"));
        d.chkRequired->setChecked(true);
        d.cmdUpdate->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
    };
    list.cmdEdit_Click();
    // Lookup ignores case: "who" finds the parameter now named "WHO".
    const auto who = p.Item(vb::Variant(QStringLiteral("who")));
    QCOMPARE(who->Name, QStringLiteral("WHO"));
    QCOMPARE(who->Caption, QStringLiteral("Your name"));
    QVERIFY(who->Required);
    QCOMPARE(list.lvwParams->topLevelItem(1)->text(0), QStringLiteral("WHO"));
    QCOMPARE(list.lvwParams->topLevelItem(1)->text(1), QStringLiteral("Your name"));

    // Delete asks first; after it Delete waits for a click on a row.
    m_asked.clear();
    // setCurrentItem does not count as a click, so Delete is enabled by hand.
    list.cmdDelete->setEnabled(true);
    list.cmdDelete_Click();
    // Delete asks with style 36; the answer 6 from m_ask lets it go ahead.
    QCOMPARE(m_asked, QStringList{"|36|Selected item will be deleted, continue?"});
    // Looking up "Who" no longer finds the renamed "WHO", so it is gone.
    QVERIFY(!p.Item(vb::Variant(QStringLiteral("Who"))));
    QCOMPARE(list.lvwParams->topLevelItemCount(), 10);
    QVERIFY(!list.cmdDelete->isEnabled());
}

// A row the keys select counts as clicked: Delete, disabled after a deletion, comes
// back when Down selects the next row, and deletes that row.
void TestFrmParameters::listRowChosenByKeys()
{
    auto r = report();
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameters list(nullptr, services);
    list.Init(*r);
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    list.lvwParams->setFocus();
    // A Down key selects a row, and that counts as a click: Delete is enabled.
    QTest::keyClick(list.lvwParams, Qt::Key_Down);
    QVERIFY(list.cmdDelete->isEnabled());
    // Deleting removes the row and disables Delete again.
    list.cmdDelete->click();
    QVERIFY(!list.cmdDelete->isEnabled());
    QTest::keyClick(list.lvwParams, Qt::Key_Down);
    const QTreeWidgetItem* chosen = list.lvwParams->currentItem();
    QVERIFY(chosen && chosen->isSelected());
    const QString name = chosen->text(0);
    QVERIFY(list.cmdDelete->isEnabled());
    list.cmdDelete->click();
    QVERIFY(!r->Parameters().Item(vb::Variant(name)));
    // Two of the nine rows have been deleted.
    QCOMPARE(list.lvwParams->topLevelItemCount(), 7);
}

// The list of one parameter gets the focus: the row it then shows as current is the
// selected one, and Edit edits it. After a deletion no row shows as current.
void TestFrmParameters::listRowShownCurrentIsSelected()
{
    Vorbook r;
    // A new report, so the list holds only the parameter added here.
    r.InitNewReport();
    r.Parameters().Add(QStringLiteral("Only"), QStringLiteral("1"), QStringLiteral("T"), {}, {},
                       false, true);
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameters list(nullptr, services);
    list.Init(r);
    int edited = 0;
    list.runDefinition = [&edited](frmReportParameter& d) {
        ++edited;
        QCOMPARE(d.txtParameterName->text(), QStringLiteral("Only"));
    };
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    // A tab-focus entry makes the list show a current row, which QTRY waits for.
    list.lvwParams->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(list.lvwParams->currentItem());
    QVERIFY(list.lvwParams->currentItem()->isSelected());
    QVERIFY(list.cmdDelete->isEnabled());
    m_asked.clear();
    list.cmdEdit->click();
    QCOMPARE(edited, 1);
    QVERIFY2(m_asked.isEmpty(), qPrintable(m_asked.join(u'|')));

    r.Parameters().Add(QStringLiteral("Second"), QStringLiteral("2"), QStringLiteral("T"), {}, {},
                       false, true);
    // Second is added to the report and to the list directly, without the definition dialog.
    list.AddItem(*r.Parameters().Item(vb::Variant(QStringLiteral("Second"))));
    list.cmdDelete->click();
    QCOMPARE(list.lvwParams->topLevelItemCount(), 1);
    // After this deletion no row is current or selected, so Edit has nothing to work on.
    QVERIFY(!list.lvwParams->currentItem());
    QVERIFY(list.lvwParams->selectedItems().isEmpty());
    m_asked.clear();
    list.cmdEdit->click();
    QCOMPARE(edited, 1);
    // Edit with no selection asks instead of opening the definition.
    QCOMPARE(m_asked, QStringList{"|48|First select an item!"});
}

void TestFrmParameters::definitionChecksAndQuery()
{
    auto r = report();
    ParameterDialogServices services;
    services.ask = m_ask;
    QStringList builds;
    // Stands in for the query builder: records the caption and the text it was given, and returns
    // a fixed two-column query.
    services.buildQuery = [&builds](Vorbook&, QWidget*, const QString& caption,
                                    const QString& sql) {
        builds << caption + u'|' + sql;
        return QStringLiteral("SELECT Name, Name FROM Cities");
    };
    frmReportParameters list(nullptr, services);
    list.Init(*r);
    frmReportParameter d(&list, services);
    // A null parameter makes the dialog define a new one.
    d.Init(*r, nullptr);
    m_asked.clear();
    // A digit first, a "-" inside and an empty name are each refused with their own message.
    d.txtParameterName->setText(QStringLiteral("2nd"));
    d.cmdUpdate_Click();
    d.txtParameterName->setText(QStringLiteral("a-b"));
    d.cmdUpdate_Click();
    d.txtParameterName->setText(QString());
    d.cmdUpdate_Click();
    QCOMPARE(
        m_asked,
        (QStringList{"Report Parameter Definition|48|Name must begin with a letter or underscore",
                     "Report Parameter Definition|48|Name contains illegal character (-)",
                     "Report Parameter Definition|48|Name cannot be blank"}));
    // A name another parameter has: said, and nothing made.
    m_asked.clear();
    // Differs from "Who" only in case and is still taken as a duplicate; nothing is added and the
    // typed name stays in the box.
    d.txtParameterName->setText(QStringLiteral("who"));
    d.cmdUpdate_Click();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().contains(QStringLiteral("Parameter name must be unique!")));
    QCOMPARE(r->Parameters().Count(), 9);
    QCOMPARE(d.txtParameterName->text(), QStringLiteral("who"));
    // The query link builds the list's query with the dialog's caption.
    d.txtParameterName->setText(QStringLiteral("Town"));
    d.txtParameterValues->setPlainText(QStringLiteral("SELECT 1"));
    // The query link hands the builder the dialog's caption and the typed text, stores what comes
    // back, and selects the query option.
    d.lblQuery_Click();
    QCOMPARE(builds, QStringList{"Report Parameter Definition|SELECT 1"});
    QVERIFY(d.optQuery->isChecked());
    d.cmdUpdate_Click();
    QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("Town")))->Values(),
             QStringLiteral("@SELECT Name, Name FROM Cities"));
    // Dotted names are allowed; an empty query stays "@".
    d.txtParameterName->setText(QStringLiteral("a.b"));
    d.optQuery->setChecked(true);
    d.cmdUpdate_Click();
    QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("a.b")))->Values(),
             QStringLiteral("@"));
}

// The definition's value box: a value the chosen type cannot hold is refused with a
// message, as the prompt refuses it, before anything is stored; a number is read as
// every typed number is; Enter in the box stores as Update does.
void TestFrmParameters::definitionValueChecked_data()
{
    QTest::addColumn<bool>("turkish");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: stored
    QTest::addColumn<QString>("stored");
    // Under Turkish conventions "," is the decimal mark, so only the trailing "x" makes "12,5x"
    // invalid.
    QTest::newRow("numeric 12,5x") << true << "Numeric"
                                   << "12,5x"
                                   << "Value must be numeric!\nType a number in the form 1.250,5 "
                                      "or 1250,5."
                                   << "";
    QTest::newRow("tr numeric 1250.5") << true << "Numeric"
                                       << "1250.5"
                                       << "Value must be numeric!\nType a number in the form "
                                          "1.250,5 or 1250,5."
                                       << "";
    // Turkish grouping and decimal mark are read, then stored in "." form.
    QTest::newRow("tr numeric 1.250,5") << true << "Numeric"
                                        << "1.250,5"
                                        << ""
                                        << "1250.5";
    QTest::newRow("en numeric 1250.5") << false << "Numeric"
                                       << "1250.5"
                                       << ""
                                       << "1250.5";
    QTest::newRow("en numeric 1,5") << false << "Numeric"
                                    << "1,5"
                                    << "Value must be numeric!\nType a number in the form "
                                       "1,250.5 or 1250.5."
                                    << "";
    // An empty value is no number and is stored empty without a message.
    QTest::newRow("empty numeric") << false << "Numeric"
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("date 12,5x") << false << "Date"
                                << "12,5x"
                                << "Value must be a date!\nType a date in the form 12/24/2024."
                                << "";
    // A text type stores whatever was typed.
    QTest::newRow("text 12,5x") << false << "Text"
                                << "12,5x"
                                << ""
                                << "12,5x";
}

void TestFrmParameters::definitionValueChecked()
{
    QFETCH(bool, turkish);
    QFETCH(QString, type);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    auto r = report();
    auto amount = r->Parameters().Item(vb::Variant(QStringLiteral("Amount")));
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameter d(nullptr, services);
    d.Init(*r, amount);
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // The type is chosen by its caption, so a row can switch Amount to Date or Text before the
    // value is checked.
    d.cbDataType->setCurrentText(type);
    d.txtParameterValue->setFocus();
    d.txtParameterValue->selectAll();
    QTest::keyClick(d.txtParameterValue, Qt::Key_Delete);
    // Typed key by key into the emptied box, as a user would.
    QTest::keyClicks(d.txtParameterValue, typed);
    r->setIsDirty(false);
    m_asked.clear();
    // Return in the value box runs the same store as Update.
    QTest::keyClick(d.txtParameterValue, Qt::Key_Return);
    if (message.isEmpty()) {
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // storedValue() keeps the "." form whatever the conventions.
        QCOMPARE(amount->storedValue(), stored);
        QVERIFY(r->IsDirty());
    } else {
        QCOMPARE(m_asked, QStringList{QStringLiteral("Report Parameter Definition|48|") + message});
        QVERIFY(d.isVisible());
        // On refusal focus returns to the value box so the user can correct it.
        QCOMPARE(QApplication::focusWidget(), d.txtParameterValue);
        // The type change is not stored either: Amount stays "N" and its value stays 12.5.
        QCOMPARE(amount->DataType(), QStringLiteral("N"));
        QCOMPARE(amount->storedValue(), QStringLiteral("12.5"));
        QVERIFY(!r->IsDirty());
    }
}

// The definition names a new parameter, and renames one, by the one rule of names
// (with the point a parameter's name may hold): a name it refuses is refused saying why,
// nothing made or renamed; one it takes is the parameter's.
void TestFrmParameters::definitionNameRule_data()
{
    // Adds the rows typed and why used below; why is empty when the name is accepted.
    namecases::addRows(true);
}

void TestFrmParameters::definitionNameRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, why);
    auto r = report();
    const int count = r->Parameters().Count();
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameters list(nullptr, services);
    list.Init(*r);
    // The first pass adds a new parameter with the typed name, the second renames Who to it.
    for (const bool adding : {true, false}) {
        // Fetched again each pass, since the rename pass must see Who as the previous pass left
        // it.
        const auto who = r->Parameters().Item(vb::Variant(QStringLiteral("Who")));
        frmReportParameter d(&list, services);
        d.Init(*r, adding ? nullptr : who);
        m_asked.clear();
        d.txtParameterName->setText(typed);
        d.cmdUpdate_Click();
        if (!why.isEmpty()) {
            QCOMPARE(m_asked, QStringList{"Report Parameter Definition|48|" + why});
            QCOMPARE(r->Parameters().Count(), count);
            QCOMPARE(who->Name, QStringLiteral("Who"));
            continue;
        }
        QCOMPARE(m_asked, QStringList());
        if (adding) {
            QCOMPARE(r->Parameters().Count(), count + 1);
            QCOMPARE(r->Parameters().LastParam()->Name, typed);
            // The added parameter is removed again, so the rename pass starts from the original
            // count.
            r->Parameters().Remove(r->Parameters().LastParam());
        } else {
            QCOMPARE(who->Name, typed);
        }
    }
}

// A name changed only in case is the parameter's new name: stored, shown in the list
// and found by it, with nothing said.
void TestFrmParameters::renameInCaseOnly()
{
    auto r = report();
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameters list(nullptr, services);
    list.Init(*r);
    const auto who = r->Parameters().Item(vb::Variant(QStringLiteral("Who")));
    r->setIsDirty(false);
    frmReportParameter d(&list, services);
    d.Init(*r, who);
    m_asked.clear();
    d.txtParameterName->setText(QStringLiteral("WHO"));
    d.cmdUpdate_Click();
    QCOMPARE(m_asked, QStringList());
    QCOMPARE(who->Name, QStringLiteral("WHO"));
    // Lookup ignores case, so "who" still finds the renamed parameter.
    QCOMPARE(r->Parameters().Item(vb::Variant(QStringLiteral("who"))), who);
    QVERIFY(r->IsDirty());
    // Another parameter's name in any case is still refused, the name kept.
    frmReportParameter again(&list, services);
    again.Init(*r, who);
    // "amount" is Amount in another case; when renaming the message reads differently from the one
    // shown when adding.
    again.txtParameterName->setText(QStringLiteral("amount"));
    again.cmdUpdate_Click();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_asked.first().contains(QStringLiteral("Duplicate parameter name not allowed !")));
    QCOMPARE(who->Name, QStringLiteral("WHO"));
}

// Update with nothing typed leaves a stored list source as it is, blanks after its "@"
// included; a typed one is trimmed.
void TestFrmParameters::untouchedListSourceKept()
{
    auto r = report();
    // A blank after the "@" and a trailing blank, both of which must survive an untouched Update.
    const QString stored = QStringLiteral("@ SELECT Name, Name FROM Cities ");
    const auto city = r->Parameters().Item(vb::Variant(QStringLiteral("City")));
    city->setValues(stored);
    const QString kept = city->Values();
    QVERIFY(kept.startsWith(QStringLiteral("@ SELECT")));
    ParameterDialogServices services;
    services.ask = m_ask;
    frmReportParameters list(nullptr, services);
    list.Init(*r);
    frmReportParameter d(&list, services);
    d.Init(*r, city);
    // A source starting with "@" shows with the query option set.
    QVERIFY(d.optQuery->isChecked());
    d.cmdUpdate_Click();
    QCOMPARE(city->Values(), kept);
    frmReportParameter typed(&list, services);
    typed.Init(*r, city);
    typed.txtParameterValues->setText(QStringLiteral("  SELECT 1, 2  "));
    typed.cmdUpdate_Click();
    // Blanks around the typed text are dropped and "@" is prefixed.
    QCOMPARE(city->Values(), QStringLiteral("@SELECT 1, 2"));
}

void TestFrmParameters::addinButtons()
{
    auto r = report();
    auto addins = std::make_unique<Vorbook::AddinList>();
    // Registers one ButtonsAddin under the NAME and OBJECT keys a report add-in entry uses here.
    const auto addin = [&addins](QList<std::pair<QString, QString>> buttons) {
        auto object = std::make_shared<ButtonsAddin>();
        object->buttons = std::move(buttons);
        auto entry = std::make_shared<PropertyCache>();
        entry->Add(QStringLiteral("NAME"), vb::Variant(QStringLiteral("Acme.Buttons")));
        entry->Add(QStringLiteral("OBJECT"), vb::Variant::fromObject(object));
        addins->add(entry);
    };
    // An empty caption, an empty key and a key already used (k1) are the cases the dialog must
    // skip.
    addin({{"First", "k1"}, {"", "k2"}, {"No key", ""}, {"Again", "k1"}});
    addin({{"Second", "k3"}, {"Refuses", "no"}});
    r->setAddins(std::move(addins));
    // A definition dialog with no parent and default services, enough for add-in buttons.
    frmReportParameter d(nullptr, {});
    const auto who = r->Parameters().Item(vb::Variant(QStringLiteral("Who")));
    d.Init(*r, who);
    QStringList captions;
    for (QPushButton* b : d.cmdAddin)
        captions << b->text();
    // Only entries with both a caption and a new key become buttons, those of both add-ins in one
    // row, in order.
    QCOMPARE(captions, (QStringList{"First", "Second", "Refuses"}));
    // Index 2 is "Refuses", whose key "no" makes the add-in answer false.
    d.cmdAddin_Click(2); // answers False: nothing kept
    d.cmdUpdate_Click();
    QVERIFY(!who->ExtentedProperties);
    // Init again so the next click starts from a fresh dialog state.
    d.Init(*r, who);
    // Index 1 is "Second", whose key k3 the add-in records as "Picked".
    d.cmdAddin_Click(1);
    d.cmdUpdate_Click();
    QVERIFY(who->ExtentedProperties);
    QCOMPARE(vb::toText(who->ExtentedProperties->Item(QStringLiteral("Picked"))->Value()),
             QStringLiteral("k3"));
}

// The prompt with an input of every kind, the list of parameters and one definition.
void TestFrmParameters::layout()
{
    auto r = report();
    frmParameters dlg;
    dlg.Init(*r);
    // The prompt with nine parameters shows every kind of input: text, date, check box and lists.
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("parameters"));
    frmReportParameters list;
    list.Init(*r);
    VOR_VERIFY_LAYOUT(list, QStringLiteral("parameter-list"));
    frmReportParameter def(&list, {});
    // City has a query source, so the definition shows with the query option set.
    def.Init(*r, r->Parameters().Item(vb::Variant(QStringLiteral("City"))));
    VOR_VERIFY_LAYOUT(def, QStringLiteral("parameter-definition"));
}

void TestFrmParameters::screenshots()
{
    const QString folder = qEnvironmentVariable("VOR_SHOTS");
    // Screenshots are taken only when a folder is given; otherwise the test is skipped.
    if (folder.isEmpty())
        QSKIP("VOR_SHOTS not set");
    auto r = report();
    frmParameters dlg;
    dlg.Init(*r);
    dlg.show();
    // A short wait lets the shown dialog lay out and paint before it is grabbed.
    QTest::qWait(20);
    dlg.grab().save(folder + QStringLiteral("/parameters.png"));
    frmReportParameters list;
    list.Init(*r);
    list.show();
    QTest::qWait(20);
    list.grab().save(folder + QStringLiteral("/parameterlist.png"));
    frmReportParameter def(&list, {});
    def.Init(*r, r->Parameters().Item(vb::Variant(QStringLiteral("City"))));
    def.show();
    QTest::qWait(20);
    def.grab().save(folder + QStringLiteral("/parameterdefinition.png"));
}

// Creates the QApplication these dialogs need and runs every private slot in declaration order.
QTEST_MAIN(TestFrmParameters)
#include "tst_frmparameters.moc"
