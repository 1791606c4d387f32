// The designer's dialogs as a user meets them: the real `vorlane` on a virtual X server
// of the test's own (DesignerSession), its dialogs opened and worked with real pointer
// and key events, what they show read back through the accessibility tree and what the
// keys did read back from the file the designer saved. Each case starts its own X
// server and program, and stops them.
#include "tests/designer/DesignerSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <clocale>

#include <sys/inotify.h>
#include <unistd.h>

using namespace xinput;

namespace {

const QString Examples = QStringLiteral(VOR_TEST_DATA_DIR "/../../examples");
const QString DialogFixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/two-fields.vor");
// A report whose group, field and parameter fill every box of several lines, as the
// designer saves it.
const QString TabFixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/tab-through.vor");
// A report whose names, captions and numbers are longer than the boxes that show them
// and whose values of several lines end each line with CR LF, as the designer saves it
// (named in tests/dialogs/tst_storedtext.cpp).
const QString LongFixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/long-values.vor");
// Its band, and the texts of its boxes of several lines (line ends as "\n").
const QString LongBand = QStringLiteral("TwentyCharGroupName1 Body");
const QString LongGroup = QStringLiteral("VorGroup (TwentyCharGroupName1) Properties");
// Presses of Tab that may pass before the focus reaches a control.
constexpr int MostTabs = 60;

// The text of an element of the object named `name` in a saved report; empty when the
// object is not there.
QString objectValue(const QByteArray& file, const QString& name, const QString& tag)
{
    static const QRegularExpression object(QStringLiteral("<OBJECT>(.*?)</OBJECT>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto it = object.globalMatch(QString::fromLatin1(file)); it.hasNext();) {
        const QString block = it.next().captured(1);
        if (!block.contains(QStringLiteral("<Name>%1</Name>").arg(name)))
            continue;
        const QRegularExpression value(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
        return value.match(block).captured(1);
    }
    return {};
}

// Adds the statements' tables to a database file.
bool addTables(const QString& file, const QStringList& statements)
{
    bool done = false;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("mk"));
        db.setDatabaseName(file);
        done = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements) {
            if (done && !q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                done = false;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("mk"));
    return done;
}

// Text as a text box holds it, with its line ends as "\n".
QString lines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(QChar::ParagraphSeparator), u'\n');
    return text;
}

} // namespace

class TestDialogInput : public QObject
{
    Q_OBJECT

    DesignerSession m_session;

    QString path(const QString& name) const { return m_session.filePath(name); }

    // A copy of an example report with its database in a folder of its own, the
    // program to be started in another folder ("work"): the report's relative
    // database file is found from the report's folder only. The copy's first group
    // query is `query`, its database has the tables `moreTables` too. Returns the
    // report's path, empty when the copy could not be made.
    QString exampleElsewhere(const QString& report, const QString& query,
                             const QStringList& moreTables)
    {
        const QDir reports(path(QStringLiteral("reports")));
        if (!QDir().mkpath(reports.path()) || !QDir().mkpath(path(QStringLiteral("work"))))
            return QString();
        QFile original(QDir(Examples).filePath(report));
        if (!original.open(QIODevice::ReadOnly))
            return QString();
        QByteArray text = original.readAll();
        const qsizetype from = text.indexOf("<Query>");
        const qsizetype to = text.indexOf("</Query>", from);
        if (from < 0 || to < 0)
            return QString();
        text.replace(from + 7, to - from - 7, query.toUtf8());
        QFile copy(reports.filePath(report));
        if (!copy.open(QIODevice::WriteOnly) || copy.write(text) != text.size())
            return QString();
        const QString database = reports.filePath(QStringLiteral("example.sqlite"));
        if (!QFile::copy(QDir(Examples).filePath(QStringLiteral("example.sqlite")), database))
            return QString();
        QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
        if (!addTables(database, moreTables))
            return QString();
        return reports.filePath(report);
    }

    // The first shown object under `root` that `match` accepts, by its name and role.
    QList<Accessible> findIn(const Accessible& root, const QString& name, const QString& role)
    {
        A11yTree& tree = m_session.tree();
        return tree.find(root, [&](const Accessible& a) {
            return tree.name(a) == name && tree.roleName(a) == role;
        });
    }

    // The window titled `title`, once it is on the screen with the keyboard focus, as
    // the program gives it, and in the tree.
    std::optional<Accessible> waitForWindow(const QString& title)
    {
        std::optional<Accessible> w;
        if (m_session.waitForFocus(title))
            m_session.waitUntil([&] { return (w = m_session.windowObject(title)).has_value(); });
        return w;
    }

    // Copies the keys fixture (or `fixture`) into the test's folder as `name` and starts
    // the designer on it there.
    void openFixture(const QString& name, const QString& fixture = DialogFixture)
    {
        QVERIFY(QFile::copy(fixture, path(name)));
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        QVERIFY2(
            m_session.open(path(name), m_session.folder(), QStringLiteral("MAIN Body"), &error),
            qPrintable(error));
    }

    // Clicks into the box beside `label` and, once it has the keys, types `text` over
    // what it holds.
    void typeInto(const QString& label, const QString& text)
    {
        QVERIFY2(m_session.typeInto(label, text),
                 qPrintable(QStringLiteral("\"%1\" not typed beside \"%2\"").arg(text, label)));
    }

    // Presses `tab` ("Tab", "shift+Tab") until the control named `name` (in the window
    // titled `window` when given) has the focus;
    // false when it never does. The control is looked up once: a walk of the whole tree
    // per key press is slow on a busy machine. After each press the program is given a
    // moment to move the focus, so that a slow one is not pressed past the control.
    bool tabTo(const QString& name, const QString& tab, const QString& window = QString())
    {
        QList<Accessible> chain;
        if (!m_session.waitUntil([&] {
                if (window.isEmpty())
                    return !(chain = m_session.findNamed(name)).isEmpty();
                const std::optional<Accessible> w = m_session.windowObject(window);
                return w && !(chain = m_session.findNamedIn(*w, name)).isEmpty();
            }))
            return false;
        return tabToObject(chain.last(), tab);
    }

    // Presses `tab` until `target` has the focus; false when it never does.
    bool tabToObject(const Accessible& target, const QString& tab)
    {
        A11yTree& tree = m_session.tree();
        for (int i = 0; i < MostTabs; ++i) {
            // Asked twice, a moment apart, each answer awaited however busy the program
            // is: a slow program is not pressed past the control.
            bool on = false;
            for (int look = 0; look < 2 && !on; ++look) {
                if (look > 0)
                    QTest::qWait(300);
                if (!m_session.waitUntil([&] {
                        on = tree.focused(target);
                        return true;
                    }))
                    return false;
            }
            if (on)
                return true;
            m_session.x().key(tab);
        }
        return false;
    }

    // Copies the example `report` with its database into the test's folder and starts
    // the designer on it there, showing the band `band`.
    void openExample(const QString& report, const QString& band)
    {
        for (const QString& file : {report, QStringLiteral("example.sqlite")}) {
            QVERIFY(QFile::copy(QDir(Examples).filePath(file), path(file)));
            QFile::setPermissions(path(file), QFile::ReadOwner | QFile::WriteOwner);
        }
        QString error;
        QVERIFY2(m_session.open(path(report), m_session.folder(), band, &error), qPrintable(error));
    }

    // Opens a dialog of the band `band` (or of the report) by its key in the designer's
    // window and waits for the dialog titled `title`, which then has the keys.
    std::optional<Accessible> openDialog(const QString& band, const QString& key,
                                         const QString& title)
    {
        if (!band.isEmpty() && !m_session.activateBand(band))
            return std::nullopt;
        m_session.keysTo(m_session.mainWindow(), key);
        return waitForWindow(title);
    }

    // The shown text box in `window` that `better` prefers to every other one; none
    // when there is no text box.
    std::optional<Accessible> textBox(const Accessible& window,
                                      const std::function<bool(QRect, QRect)>& better)
    {
        A11yTree& tree = m_session.tree();
        std::optional<Accessible> best;
        QRect bestPlace;
        // Every object is looked at; the walk itself finds nothing.
        tree.find(window, [&](const Accessible& a) {
            if (tree.roleName(a) != u"text")
                return false;
            const QRect place = tree.extents(a);
            if (place.isValid() && (!best || better(place, bestPlace))) {
                best = a;
                bestPlace = place;
            }
            return false;
        });
        return best;
    }

    // The largest text box shown in `window`: the script box of a script tab.
    std::optional<Accessible> largestTextBox(const Accessible& window)
    {
        return textBox(window, [](QRect a, QRect b) {
            return a.width() * a.height() > b.width() * b.height();
        });
    }

    // Opens the properties of the field at `at` with a double click and waits for them.
    std::optional<TopWindow> openFieldProperties(QPoint at)
    {
        m_session.x().doubleClick(at);
        return m_session.waitForFocus(QStringLiteral("Field Properties"));
    }

    bool waitClosed(const QString& title)
    {
        return m_session.waitUntil([&] { return !m_session.titled(title).has_value(); });
    }

    // The middle of the fixture's field "Amount" (75 to 115 mm, 22 to 28 mm from the
    // band's top-left corner), on the screen.
    QPoint amountField()
    {
        QRect canvas;
        if (!m_session.waitUntil(
                [&] { return (canvas = m_session.canvas(QStringLiteral("MAIN Body"))).isValid(); }))
            return {};
        // 3.78 pixels to the millimetre on the virtual screen's 96 dots to the inch.
        return canvas.topLeft() + QPoint(int(95 * 3.78), int(25 * 3.78));
    }

    // The caption of the report `report`'s window (its name and file, with "*" when
    // changed), once it is `expected`; what it is when it does not become so.
    QString reportCaption(const QString& expected, const QString& report = QStringLiteral("Sales"))
    {
        QString caption;
        m_session.waitUntil([&] {
            caption = m_session.nameMatching(
                [&](const QString& n) { return n.startsWith(report + QStringLiteral(" (")); });
            return caption == expected;
        });
        return caption;
    }

    // Saves with Ctrl+S in the designer's window; the caption of the report `report`
    // once it shows no change, or what it shows when it does not.
    QString saveUnchanged(const QString& report)
    {
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+s"));
        const QString saved = QStringLiteral("%1 (%2.vor)").arg(report, report.toLower());
        return reportCaption(saved, report);
    }

    // Renames the field "Amount" to "Renamed" by Enter in the name box of its
    // properties, saves, and returns the saved file.
    QByteArray renameAndSave(QPoint at, const QString& file)
    {
        const QByteArray before = fileBytes(path(file));
        if (!openFieldProperties(at))
            return "Field Properties did not open again";
        typeInto(QStringLiteral("Name:"), QStringLiteral("Renamed"));
        m_session.x().key(QStringLiteral("Return"));
        if (!waitClosed(QStringLiteral("Field Properties")))
            return "Enter in the name box did not close Field Properties";
        return m_session.save(path(file), before);
    }

    // The text box shown in the window titled `window` whose text is `text` (line ends
    // as "\n"): where it is on the screen, empty while there is none.
    QRect boxHolding(const QString& window, const QString& text)
    {
        const std::optional<Accessible> w = m_session.windowObject(window);
        if (!w)
            return QRect();
        A11yTree& tree = m_session.tree();
        return m_session.place(tree.find(*w, [&](const Accessible& a) {
            return tree.roleName(a) == u"text" && lines(tree.text(a)) == text;
        }));
    }

    // Opens the dialog of a row of emptyClipboardPastesNothing; the title of its window.
    QString openDialogWithBox(const QString& dialog)
    {
        if (dialog == u"group" || dialog == u"group script") {
            if (!m_session.activateBand(LongBand))
                return QString();
            m_session.keysTo(m_session.mainWindow(), QStringLiteral("F2"));
            if (!waitForWindow(LongGroup))
                return QString();
            if (dialog == u"group script")
                m_session.x().key(QStringLiteral("alt+w"));
            return LongGroup;
        }
        if (dialog == u"parameter") {
            m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+p"));
            if (!waitForWindow(QStringLiteral("Report Parameters List")) ||
                !m_session.chooseRow(QStringLiteral("RegionOfTheSalesTerritoryAskedNo2")))
                return QString();
            m_session.x().key(QStringLiteral("Return"));
            const QString title = QStringLiteral("Report Parameter Definition");
            return waitForWindow(title) ? title : QString();
        }
        // The field spans 20 to 100 mm, 6 to 12 mm; the rich text 20 to 100, 20 to 40 mm.
        QRect canvas;
        if (!m_session.waitUntil([&] { return (canvas = m_session.canvas(LongBand)).isValid(); }))
            return QString();
        const QPoint at =
            canvas.topLeft() + (dialog == u"field" ? QPoint(int(60 * 3.78), int(9 * 3.78))
                                                   : QPoint(int(60 * 3.78), int(30 * 3.78)));
        return openFieldProperties(at) ? QStringLiteral("Field Properties") : QString();
    }

private Q_SLOTS:
    void init()
    {
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
    }

    void cleanup() { m_session.finish(); }

    // A run that failed leaves nothing behind for the next: the products report, whose
    // category query names a table the database does not have, is previewed with F5 and
    // fails, saying so; the table is made; F5 again shows the preview, whose Send to
    // Printer (F5) writes a PDF whose first page has its page footer "Page 1 of 4" at
    // its foot, as every other page has its own.
    void runAfterAFailedRunPrintsPageOneWhole()
    {
        const QString report = exampleElsewhere(
            QStringLiteral("products.vor"),
            QStringLiteral("SELECT name,category,unit_price FROM products_new ORDER BY "
                           "category,name"),
            {});
        QVERIFY(!report.isEmpty());
        {
            // Printed on the PDF printer whatever printers the machine has.
            QFile f(report);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray text = f.readAll();
            const qsizetype name = text.indexOf("</Name>");
            QVERIFY(name > 0);
            text.insert(name + 7, "<PreferredPrinter>PDF file</PreferredPrinter>");
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(text), text.size());
        }
        QString error;
        QVERIFY2(m_session.open(report, path(QStringLiteral("work")), QStringLiteral("MAIN Body"),
                                &error),
                 qPrintable(error));
        const TopWindow main = m_session.mainWindow();

        QVERIFY(m_session.keysTo(main, QStringLiteral("F5")));
        std::optional<TopWindow> box;
        QVERIFY2(m_session.waitUntil([&] {
            box = m_session.window(
                [&](const TopWindow& w) { return w.id != main.id && !w.title.isEmpty(); });
            return box && !m_session
                               .nameMatching([](const QString& n) {
                                   return n.contains(QStringLiteral("no such table"));
                               })
                               .isEmpty();
        }),
                 qPrintable(QStringLiteral("F5 did not say the table is missing (the windows: "
                                           "\"%1\")")
                                .arg(m_session.windowTitles())));
        m_session.moment(QStringLiteral("failed"));
        QVERIFY(m_session.keysTo(*box, QStringLiteral("Return")));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == box->id; });
        }),
                 "Enter did not close the error box");

        QVERIFY(addTables(path(QStringLiteral("reports/example.sqlite")),
                          {QStringLiteral("CREATE VIEW products_new AS SELECT * FROM products")}));
        QVERIFY(m_session.keysTo(main, QStringLiteral("F5")));
        std::optional<TopWindow> preview;
        QVERIFY2(m_session.waitUntil([&] {
            return (preview = m_session.window([](const TopWindow& w) {
                       return w.title.contains(QStringLiteral(" -  Page 1/"));
                   }))
                .has_value();
        }),
                 qPrintable(QStringLiteral("F5 showed no preview after the table was made (the "
                                           "windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY2(preview->title.contains(QStringLiteral(" -  Page 1/4 ")),
                 qPrintable(preview->title));
        m_session.moment(QStringLiteral("preview"));

        QVERIFY(m_session.keysTo(*preview, QStringLiteral("F5")));
        const std::optional<TopWindow> print = [&] {
            std::optional<TopWindow> w;
            m_session.waitUntil(
                [&] { return (w = m_session.titledAs(QStringLiteral("Print"))).has_value(); });
            return w;
        }();
        QVERIFY2(print, "F5 in the preview opened no Print dialog");
        QVERIFY(m_session.keysTo(*print, QStringLiteral("Return")));
        const std::optional<TopWindow> file = [&] {
            std::optional<TopWindow> w;
            m_session.waitUntil([&] {
                return (w = m_session.titledAs(QStringLiteral("Print to PDF File"))).has_value();
            });
            return w;
        }();
        QVERIFY2(file, "Print asked for no PDF file");
        // The dialog starts at the report's folder, under the report's name.
        const QString pdf = path(QStringLiteral("reports/products.pdf"));
        QVERIFY(m_session.keysTo(*file, QStringLiteral("Return")));
        std::optional<TopWindow> written;
        QVERIFY2(m_session.waitUntil([&] {
            written = m_session.window([&](const TopWindow& w) {
                return w.id != main.id && w.id != preview->id && w.id != file->id &&
                       !w.title.isEmpty();
            });
            return written.has_value() && QFile::exists(pdf);
        }),
                 qPrintable(QStringLiteral("no PDF was written (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.keysTo(*written, QStringLiteral("Return")));

        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                    QStringLiteral("1"), pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(60000), "pdftotext did not finish");
        const QString first = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(
            first.contains(QStringLiteral("Page 1 of 4")),
            qPrintable(QStringLiteral("page 1 of the PDF has no page footer: \"%1\"").arg(first)));
    }

    // The query builder of a group's query: a table clicked with the pointer is
    // composed at once as every column of it, and OK takes it into the group's query.
    void queryBuilderComposesOnClick()
    {
        // The builder opens on the group's query (customers, two columns ticked).
        const QString report = exampleElsewhere(
            QStringLiteral("invoices.vor"), QStringLiteral("SELECT name, city FROM customers"),
            {"CREATE TABLE Cities (city_id INTEGER PRIMARY KEY, name VARCHAR(40), "
             "country VARCHAR(40))"});
        QVERIFY(!report.isEmpty());
        QString error;
        QVERIFY2(m_session.open(report, path(QStringLiteral("work")),
                                QStringLiteral("Customers Header"), &error),
                 qPrintable(error));

        // The group of the customers, by a click on its header band, and its dialog.
        QVERIFY(m_session.activateBand(QStringLiteral("Customers Header")));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F2")));
        const std::optional<Accessible> group =
            waitForWindow(QStringLiteral("VorGroup (Customers) Properties"));
        QVERIFY2(group, "F2 opened no properties of the Customers group");
        m_session.moment(QStringLiteral("group"));
        // Its first query is selected; Q opens the builder on it.
        QVERIFY(m_session.clickWidget(QStringLiteral("Q"), group));
        const std::optional<Accessible> builder = waitForWindow(QStringLiteral("Query Builder"));
        QVERIFY2(builder, "Q opened no Query Builder");
        m_session.moment(QStringLiteral("builder"));
        A11yTree& tree = m_session.tree();
        const auto queryShown = [&] {
            const QList<Accessible> box =
                findIn(*builder, QStringLiteral("Query"), QStringLiteral("text"));
            return box.isEmpty() ? QString() : lines(tree.text(box.last()));
        };
        QString query;
        QVERIFY2(m_session.waitUntil(
                     [&] { return (query = queryShown()) == u"SELECT name,city\nFROM customers"; }),
                 qPrintable(QStringLiteral("the builder opened on \"%1\"").arg(query)));

        QVERIFY(m_session.clickWidget(QStringLiteral("Cities"), builder));
        const bool composed =
            m_session.waitUntil([&] { return (query = queryShown()) == u"SELECT *\nFROM Cities"; });
        m_session.moment(QStringLiteral("clicked"));
        QVERIFY2(composed,
                 qPrintable(QStringLiteral("a click on Cities composed \"%1\"").arg(query)));
        QVERIFY2(m_session.waitUntil([&] {
            const QList<Accessible> ok =
                findIn(*builder, QStringLiteral("OK"), QStringLiteral("push button"));
            return !ok.isEmpty() && tree.enabled(ok.last());
        }),
                 "OK stayed disabled");

        // OK tests the statement and hands it to the group's query.
        QVERIFY(m_session.clickWidget(QStringLiteral("OK"), builder));
        QVERIFY2(m_session.waitUntil(
                     [&] { return !m_session.windowObject(QStringLiteral("Query Builder")); }),
                 "OK did not close the Query Builder");
        const bool taken = m_session.waitUntil([&] {
            return !tree.find(*group,
                              [&](const Accessible& a) {
                                  return tree.roleName(a) == u"text" &&
                                         tree.text(a) == u"SELECT * FROM Cities";
                              })
                        .isEmpty();
        });
        m_session.moment(QStringLiteral("taken"));
        QVERIFY2(taken, "the group's query is not \"SELECT * FROM Cities\"");
    }

    // Field Properties: 20 typed into Left, Shift+Tab until Cancel has the focus, Enter:
    // the dialog closes and the field stays where it was. Then Enter in the name box
    // applies a new name, which the saved file shows with the old Left.
    void enterOnFocusedCancelCancels()
    {
        openFixture(QStringLiteral("sales.vor"));
        const QPoint at = amountField();
        QVERIFY2(!at.isNull(), "the MAIN Body band is not shown");
        QVERIFY(openFieldProperties(at));
        typeInto(QStringLiteral("Left:"), QStringLiteral("20"));
        QVERIFY2(tabTo(QStringLiteral("Cancel"), QStringLiteral("shift+Tab")),
                 "Shift+Tab never reached Cancel");
        m_session.moment(QStringLiteral("cancel-focused"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Enter on Cancel did not close Field Properties");
        QCOMPARE(reportCaption(QStringLiteral("Sales (sales.vor)")),
                 QStringLiteral("Sales (sales.vor)"));

        const QByteArray saved = renameAndSave(at, QStringLiteral("sales.vor"));
        QVERIFY2(saved.startsWith("<?xml"), saved.constData());
        QCOMPARE(objectValue(saved, QStringLiteral("Renamed"), QStringLiteral("X1")),
                 QStringLiteral("75"));
    }

    // Field Properties: 20 typed into Left, Escape: the dialog closes without applying.
    void escapeCancels()
    {
        openFixture(QStringLiteral("sales.vor"));
        const QPoint at = amountField();
        QVERIFY2(!at.isNull(), "the MAIN Body band is not shown");
        QVERIFY(openFieldProperties(at));
        typeInto(QStringLiteral("Left:"), QStringLiteral("20"));
        m_session.moment(QStringLiteral("typed"));
        m_session.x().key(QStringLiteral("Escape"));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Escape did not close Field Properties");
        QCOMPARE(reportCaption(QStringLiteral("Sales (sales.vor)")),
                 QStringLiteral("Sales (sales.vor)"));

        const QByteArray saved = renameAndSave(at, QStringLiteral("sales.vor"));
        QVERIFY2(saved.startsWith("<?xml"), saved.constData());
        QCOMPARE(objectValue(saved, QStringLiteral("Renamed"), QStringLiteral("X1")),
                 QStringLiteral("75"));
    }

    // New Report Properties: a name and a connection typed, Enter in the name box: the
    // dialog closes and the new report's window opens.
    void enterInNewReportProperties()
    {
        openFixture(QStringLiteral("sales.vor"));
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+f"),
                                   QStringLiteral("n")));
        QVERIFY2(m_session.waitForFocus(QStringLiteral("New Report Properties")),
                 "File > New opened no New Report Properties");
        typeInto(QStringLiteral("Connection :"), QStringLiteral("keys"));
        typeInto(QStringLiteral("Name :"), QStringLiteral("Fresh"));
        m_session.moment(QStringLiteral("typed"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("New Report Properties")),
                 "Enter in the name box did not close New Report Properties");
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.findNamed([](const QString& n) { return n.startsWith(u"Fresh ("); })
                        .isEmpty();
        }),
                 "no window for the new report \"Fresh\"");
        m_session.moment(QStringLiteral("new-report"));
    }

    // Tab through each dialog that has a box of several lines, from its first control
    // to the button that confirms it, typing nothing: the group's (query and group-by
    // boxes), the field's (value box) and the parameter definition's (values box). Each
    // is confirmed; the report saved afterwards is the file it was opened from, byte
    // for byte.
    void tabThroughKeepsReport()
    {
        openFixture(QStringLiteral("tabs.vor"), TabFixture);
        const QByteArray original = fileBytes(path(QStringLiteral("tabs.vor")));
        QVERIFY(!original.isEmpty());

        // The group: F2 on its band, Tab to Update, Enter.
        QVERIFY(m_session.activateBand(QStringLiteral("MAIN Body")));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F2")));
        QVERIFY2(m_session.waitForFocus(QStringLiteral("VorGroup (MAIN) Properties")),
                 "F2 opened no properties of the MAIN group");
        QVERIFY2(tabTo(QStringLiteral("Update"), QStringLiteral("Tab"),
                       QStringLiteral("VorGroup (MAIN) Properties")),
                 "Tab never reached Update in the group's properties");
        m_session.moment(QStringLiteral("group-update-focused"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("VorGroup (MAIN)")),
                 "Enter on Update did not close the group's properties");

        // The field: its properties, Tab round to its first box, Enter. Nothing was
        // changed, so Update stays disabled and Enter leaves the dialog open; Escape.
        QRect canvas;
        QVERIFY2(m_session.waitUntil([&] {
            return (canvas = m_session.canvas(QStringLiteral("MAIN Body"))).isValid();
        }),
                 "no canvas of the band \"MAIN Body\"");
        // The field "Customer" spans 20 to 100 mm, 6 to 12 mm (3.78 pixels to the mm).
        QVERIFY(openFieldProperties(canvas.topLeft() + QPoint(int(60 * 3.78), int(9 * 3.78))));
        QVERIFY2(tabTo(QStringLiteral("Cancel"), QStringLiteral("Tab"),
                       QStringLiteral("Field Properties")),
                 "Tab never reached Cancel in Field Properties");
        m_session.moment(QStringLiteral("field-cancel-focused"));
        bool updateEnabled = true;
        QVERIFY2(m_session.waitUntil([&] {
            const std::optional<Accessible> field =
                m_session.windowObject(QStringLiteral("Field Properties"));
            const QList<Accessible> update =
                field ? m_session.findNamedIn(*field, QStringLiteral("Update"))
                      : QList<Accessible>();
            if (update.isEmpty())
                return false;
            updateEnabled = m_session.tree().enabled(update.last());
            return true;
        }),
                 "no Update button in Field Properties");
        QVERIFY2(!updateEnabled,
                 "tabbing through Field Properties changed a control: Update is enabled");
        m_session.x().key(QStringLiteral("Tab"));
        m_session.x().key(QStringLiteral("Return"));
        m_session.x().key(QStringLiteral("Escape"));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Escape did not close Field Properties");

        // The parameter: Ctrl+P, Enter edits the first one, Tab to Update, Enter.
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+p")));
        const std::optional<TopWindow> list =
            m_session.waitForFocus(QStringLiteral("Report Parameters List"));
        QVERIFY2(list, "Ctrl+P opened no Report Parameters List");
        QVERIFY(m_session.chooseRow(QStringLiteral("Region")));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(m_session.waitForFocus(QStringLiteral("Report Parameter Definition")),
                 "Enter on the parameter opened no Report Parameter Definition");
        QVERIFY2(tabTo(QStringLiteral("Update"), QStringLiteral("Tab"),
                       QStringLiteral("Report Parameter Definition")),
                 "Tab never reached Update in the parameter definition");
        m_session.moment(QStringLiteral("parameter-update-focused"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("Report Parameter Definition")),
                 "Enter on Update did not close the parameter definition");
        QVERIFY(m_session.keysTo(*list, QStringLiteral("Escape")));
        QVERIFY2(waitClosed(QStringLiteral("Report Parameters List")),
                 "Escape did not close the parameter list");

        const QString caption = saveUnchanged(QStringLiteral("Tabs"));
        QVERIFY2(caption == u"Tabs (tabs.vor)",
                 qPrintable(QStringLiteral("Ctrl+S left the caption \"%1\"").arg(caption)));
        const QByteArray saved = fileBytes(path(QStringLiteral("tabs.vor")));
        QVERIFY2(saved == original, saved.constData());
    }

    // Group Properties: the query list walked by its keys (Up, Down, Home, End and a
    // typed letter) with SQL typed into the box beside it between the walks. The box
    // shows each query the keys reach, and the saved report holds each text in the
    // query it was typed for.
    void queryListKeysOpenTheCurrentQuery()
    {
        openExample(QStringLiteral("products.vor"), QStringLiteral("Category Header"));
        const QByteArray before = fileBytes(path(QStringLiteral("products.vor")));
        const QString title = QStringLiteral("VorGroup (Category) Properties");
        const std::optional<Accessible> group =
            openDialog(QStringLiteral("Category Header"), QStringLiteral("F2"), title);
        QVERIFY2(group, "F2 opened no properties of the Category group");
        A11yTree& tree = m_session.tree();
        std::optional<Accessible> list, box;
        QVERIFY2(m_session.waitUntil([&] {
            const QList<Accessible> found =
                tree.find(*group, [&](const Accessible& a) { return tree.roleName(a) == u"list"; });
            if (found.isEmpty())
                return false;
            list = found.last();
            const QRect rows = tree.extents(*list);
            // The query box stands right of the list, level with its top.
            box = textBox(*group, [&](QRect a, QRect b) {
                return a.left() > rows.right() && qAbs(a.top() - rows.top()) < 10 &&
                       !(b.left() > rows.right() && qAbs(b.top() - rows.top()) < 10);
            });
            return box && tree.extents(*box).left() > rows.right();
        }),
                 "no query list with a box beside it in the group's properties");

        // Add Query: a row "NewQuery" whose name is being edited; Enter keeps the name
        // and leaves the list with the keys.
        m_session.x().key(QStringLiteral("alt+a"));
        QVERIFY2(m_session.waitUntil([&] {
            return !findIn(*group, QStringLiteral("NewQuery"), QStringLiteral("list item"))
                        .isEmpty();
        }),
                 "Alt+A added no query \"NewQuery\"");
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(m_session.waitUntil([&] { return tree.focused(*list); }),
                 "Enter after Add Query left the focus away from the query list");

        const QString mainSql =
            QStringLiteral("SELECT name,category,unit_price FROM products ORDER BY category,name");
        const QString typedMain = QStringLiteral("SELECT name FROM products ORDER BY name");
        const QString typedNew = QStringLiteral("SELECT 1 AS n");
        // A key on the list, then the box shows `sql`.
        const auto walk = [&](const QString& key, const QString& sql) {
            m_session.x().key(key);
            QString shown;
            const bool showing =
                m_session.waitUntil([&] { return (shown = lines(tree.text(*box))) == sql; });
            m_session.moment(QStringLiteral("walked-") + key);
            return showing ? QString()
                           : QStringLiteral(
                                 "after %1 on the query list the box shows \"%2\", not \"%3\"")
                                 .arg(key, shown, sql);
        };
        // Into the box by Tab, `sql` typed over its text, back to the list by Shift+Tab.
        const auto typeSql = [&](const QString& sql) {
            if (!tabToObject(*box, QStringLiteral("Tab")))
                return QStringLiteral("Tab never reached the query box");
            m_session.x().key(QStringLiteral("ctrl+a"));
            m_session.x().type(sql);
            if (!tabToObject(*list, QStringLiteral("shift+Tab")))
                return QStringLiteral("Shift+Tab never reached the query list");
            return QString();
        };
        QString failed;
        QVERIFY2((failed = walk(QStringLiteral("Up"), mainSql)).isEmpty(), qPrintable(failed));
        QVERIFY2((failed = walk(QStringLiteral("Down"), QString())).isEmpty(), qPrintable(failed));
        QVERIFY2((failed = typeSql(typedNew)).isEmpty(), qPrintable(failed));
        QVERIFY2((failed = walk(QStringLiteral("Home"), mainSql)).isEmpty(), qPrintable(failed));
        QVERIFY2((failed = typeSql(typedMain)).isEmpty(), qPrintable(failed));
        QVERIFY2((failed = walk(QStringLiteral("End"), typedNew)).isEmpty(), qPrintable(failed));
        QVERIFY2((failed = walk(QStringLiteral("m"), typedMain)).isEmpty(), qPrintable(failed));
        // A letter soon after another one would search on for both ("mn"): a pause.
        QTest::qWait(1500);
        QVERIFY2((failed = walk(QStringLiteral("n"), typedNew)).isEmpty(), qPrintable(failed));

        m_session.x().key(QStringLiteral("alt+u"));
        QVERIFY2(waitClosed(title), "Alt+U did not close the group's properties");
        const QByteArray saved = m_session.save(path(QStringLiteral("products.vor")), before);
        QVERIFY2(!saved.isEmpty(), "Ctrl+S saved nothing");
        const qsizetype from = saved.indexOf("<Name>Category</Name>");
        const qsizetype to = saved.indexOf("<HEADER>", from);
        QVERIFY2(from >= 0 && to > from, saved.constData());
        const QString queries = QString::fromLatin1(saved.mid(from, to - from));
        const QRegularExpression expected(
            QStringLiteral("<Data>\\s*<Name>main</Name>\\s*<Query>%1</Query>\\s*</Data>\\s*"
                           "<Data>\\s*<Name>NewQuery</Name>\\s*<Query>%2</Query>\\s*</Data>")
                .arg(QRegularExpression::escape(typedMain), QRegularExpression::escape(typedNew)));
        QVERIFY2(expected.match(queries).hasMatch(), qPrintable(queries));
    }

    // The script boxes of Group, Section and Report Properties keep Tab (it indents)
    // and are left by Ctrl+Tab for the next control and by Ctrl+Shift+Tab for the one
    // before; from there each dialog is confirmed by its keys alone, and the saved
    // report holds what was typed.
    void scriptBoxesLeftByCtrlTab_data()
    {
        QTest::addColumn<QString>("band"); // clicked first; none for the report
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tab");    // the key of the script's tab
        QTest::addColumn<QString>("next");   // the control after the script box
        QTest::addColumn<QString>("letter"); // what is typed
        QTest::newRow("group") << "Category Header"
                               << "F2"
                               << "VorGroup (Category) Properties"
                               << "alt+i"
                               << "Help..."
                               << "g";
        QTest::newRow("section") << "Category Header"
                                 << "F3"
                                 << "Category Header Properties"
                                 << "alt+i"
                                 << "Menus"
                                 << "s";
        QTest::newRow("report") << ""
                                << "F6"
                                << "Report Properties"
                                << "alt+r"
                                << "Help..."
                                << "r";
    }

    void scriptBoxesLeftByCtrlTab()
    {
        QFETCH(QString, band);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, tab);
        QFETCH(QString, next);
        QFETCH(QString, letter);
        openExample(QStringLiteral("products.vor"), QStringLiteral("Category Header"));
        const QByteArray before = fileBytes(path(QStringLiteral("products.vor")));
        const std::optional<Accessible> dialog = openDialog(band, key, title);
        QVERIFY2(dialog, qPrintable(key + QStringLiteral(" opened no ") + title));
        A11yTree& tree = m_session.tree();

        // The script's tab by its key, then Tab into its box; there Tab indents.
        m_session.x().key(tab);
        std::optional<Accessible> box;
        QVERIFY2(m_session.waitUntil([&] {
            box = largestTextBox(*dialog);
            return box && tree.extents(*box).height() > 100;
        }),
                 qPrintable(tab + QStringLiteral(" showed no script box")));
        QVERIFY2(tabToObject(*box, QStringLiteral("Tab")), "Tab never reached the script box");
        m_session.x().type(letter + QStringLiteral(" = 1"));
        m_session.x().key(QStringLiteral("Return"));
        m_session.x().key(QStringLiteral("Tab"));
        m_session.x().type(letter + QStringLiteral(" = 2"));
        const QString typed =
            letter + QStringLiteral(" = 1\n    ") + letter + QStringLiteral(" = 2");
        QString shown;
        QVERIFY2(m_session.waitUntil([&] { return (shown = lines(tree.text(*box))) == typed; }),
                 qPrintable(QStringLiteral("the script box holds \"%1\"").arg(shown)));
        QVERIFY2(tree.focused(*box), "Tab left the script box");
        m_session.moment(QStringLiteral("typed"));

        // Ctrl+Tab: the next control; Ctrl+Shift+Tab from the box: the one before it,
        // from which Tab comes back into the box.
        QList<Accessible> following;
        QVERIFY2(m_session.waitUntil(
                     [&] { return !(following = m_session.findNamedIn(*dialog, next)).isEmpty(); }),
                 qPrintable(QStringLiteral("no \"%1\" in %2").arg(next, title)));
        m_session.x().key(QStringLiteral("ctrl+Tab"));
        QVERIFY2(m_session.waitUntil([&] { return tree.focused(following.last()); }),
                 qPrintable(
                     QStringLiteral("Ctrl+Tab in the script box did not reach \"%1\"").arg(next)));
        m_session.moment(QStringLiteral("ctrl-tab"));
        QVERIFY2(tabToObject(*box, QStringLiteral("shift+Tab")),
                 "Shift+Tab never came back to the script box");
        m_session.x().key(QStringLiteral("ctrl+shift+Tab"));
        QVERIFY2(m_session.waitUntil([&] { return !tree.focused(*box); }),
                 "Ctrl+Shift+Tab did not leave the script box");
        m_session.moment(QStringLiteral("ctrl-shift-tab"));
        m_session.x().key(QStringLiteral("Tab"));
        QVERIFY2(m_session.waitUntil([&] { return tree.focused(*box); }),
                 "Tab after Ctrl+Shift+Tab did not come back to the script box");
        QVERIFY2(m_session.waitUntil([&] { return lines(tree.text(*box)) == typed; }),
                 "leaving the script box changed its text");

        // Out again, on to Update, and Enter confirms the dialog.
        m_session.x().key(QStringLiteral("ctrl+Tab"));
        QVERIFY2(tabTo(QStringLiteral("Update"), QStringLiteral("Tab"), title),
                 "Tab from the script box's next control never reached Update");
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(title), "Enter on Update did not close the dialog");
        const QByteArray saved = m_session.save(path(QStringLiteral("products.vor")), before);
        QVERIFY2(!saved.isEmpty(), "Ctrl+S saved nothing");
        const QRegularExpression script(
            QStringLiteral("<PreScript>%1 = 1\r?\n    %1 = 2</PreScript>").arg(letter));
        QVERIFY2(script.match(QString::fromLatin1(saved)).hasMatch(), saved.constData());
    }

    // The object dialogs open with the focus in their first box: a name typed at once
    // and Enter rename the object.
    void objectDialogOpensInName()
    {
        openFixture(QStringLiteral("sales.vor"));
        const QByteArray before = fileBytes(path(QStringLiteral("sales.vor")));
        QVERIFY(openFieldProperties(amountField()));
        m_session.moment(QStringLiteral("opened"));
        // No click: the name box has the keys as the dialog opens.
        QVERIFY2(m_session.waitUntil([&] {
            const QRect name = m_session.boxBeside(QStringLiteral("Name:"));
            return name.isValid() && m_session.boxFocused(name);
        }),
                 "Field Properties opened with the keys elsewhere than in its name box");
        m_session.x().key(QStringLiteral("ctrl+a"));
        m_session.x().type(QStringLiteral("Renamed"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Enter after the typed name did not close Field Properties");
        QVERIFY2(!m_session.titled(QStringLiteral("Help")).has_value(), "Enter opened the help");
        const QByteArray saved = m_session.save(path(QStringLiteral("sales.vor")), before);
        QVERIFY2(saved.startsWith("<?xml"), "Ctrl+S saved nothing");
        QCOMPARE(objectValue(saved, QStringLiteral("Renamed"), QStringLiteral("X1")),
                 QStringLiteral("75"));
    }

    // Paste with nothing on the clipboard (an X server whose clipboard has no owner, as
    // in a fresh session) into each kind of box of several lines: the kit's boxes (the
    // group's query and group-by fields, the field's value, the parameter's values), the
    // rich-text box and the script editor, by Ctrl+V, Shift+Insert or the box's context
    // menu. Nothing is pasted, the program goes on, and the box takes the next key.
    void emptyClipboardPastesNothing_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        const QString groupBy = QStringLiteral("category,\ncustomer");
        QTest::newRow("group-by fields, Ctrl+V") << "group" << groupBy << "ctrl+v";
        QTest::newRow("group-by fields, context menu") << "group" << groupBy << "menu";
        QTest::newRow("group query, Shift+Insert")
            << "group"
            << "SELECT customer, amount, category\nFROM orders\nORDER BY customer"
            << "shift+Insert";
        QTest::newRow("group script, Ctrl+V") << "group script"
                                              << "' the group's own script"
                                              << "ctrl+v";
        QTest::newRow("parameter values, Ctrl+V") << "parameter"
                                                  << "North\nSouth\nEast"
                                                  << "ctrl+v";
        QTest::newRow("field value, Shift+Insert") << "field"
                                                   << "[customer]\n[amount]"
                                                   << "shift+Insert";
        QTest::newRow("rich text, Ctrl+V") << "rich text"
                                           << "Long rich text"
                                           << "ctrl+v";
        QTest::newRow("rich text, context menu") << "rich text"
                                                 << "Long rich text"
                                                 << "menu";
    }

    void emptyClipboardPastesNothing()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QVERIFY(QFile::copy(LongFixture, path(QStringLiteral("longs.vor"))));
        QFile::setPermissions(path(QStringLiteral("longs.vor")),
                              QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        QVERIFY2(
            m_session.open(path(QStringLiteral("longs.vor")), m_session.folder(), LongBand, &error),
            qPrintable(error));
        const QString window = openDialogWithBox(dialog);
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no dialog of the ") + dialog));
        QRect box;
        QVERIFY2(m_session.waitUntil([&] { return (box = boxHolding(window, text)).isValid(); }),
                 qPrintable(QStringLiteral("no box holding \"%1\" in %2").arg(text, window)));
        QVERIFY(m_session.clickIntoBox(box));
        m_session.x().key(QStringLiteral("ctrl+End"));
        if (keys == u"menu") {
            // The box's own context menu, and its Paste by the item's letter: the menu
            // offers no Paste of nothing, so it stays open for Escape (a Paste it offered
            // would close it, and Escape then the dialog).
            m_session.x().click(box.center(), 3);
            const qint64 pid = m_session.pid();
            const auto menuShown = [&] {
                const QList<TopWindow> windows = m_session.x().windows(pid);
                return std::any_of(windows.begin(), windows.end(),
                                   [](const TopWindow& w) { return w.popup; });
            };
            QVERIFY2(m_session.waitUntil(menuShown), "the right button opened no context menu");
            m_session.moment(QStringLiteral("menu"));
            m_session.x().key(QStringLiteral("p"));
            m_session.x().key(QStringLiteral("Escape"));
            QVERIFY2(m_session.waitUntil([&] { return !menuShown(); }),
                     "Escape did not close the context menu");
        } else {
            m_session.x().key(keys);
        }
        // The next key reaches the box of a running program, after nothing pasted.
        m_session.x().type(QStringLiteral("z"));
        const bool typed =
            m_session.waitUntil([&] { return boxHolding(window, text + u'z').isValid(); });
        m_session.moment(QStringLiteral("pasted"));
        QVERIFY2(m_session.running(), "the designer ended at the paste");
        QVERIFY2(typed, qPrintable(QStringLiteral("the box does not hold \"%1z\"").arg(text)));
        m_session.x().key(QStringLiteral("Escape"));
        QVERIFY2(waitClosed(window), qPrintable(QStringLiteral("Escape left ") + window + " open"));
        QVERIFY2(m_session.running(), "the designer ended");
    }

    // Text with control characters and NUL, as a terminal or another program may put it
    // on the clipboard, pasted for real (Ctrl+V) into a field's value (a box of several
    // lines) and a parameter's caption (a box of one line): the box takes the rest of
    // the text, and the report saved afterwards is one a report file can hold, with
    // the pasted letters where they went.
    void pasteKeepsWhatAReportCanHold_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("shown");  // what the box holds before
        QTest::addColumn<QString>("select"); // the keys before the paste
        QTest::addColumn<QString>("expected");
        QTest::newRow("field value") << "field"
                                     << "[customer]\n[amount]"
                                     << "ctrl+End"
                                     << "[customer]\n[amount]abcde";
        QTest::newRow("parameter caption")
            << "parameter"
            << "Region of the sales territory whose orders this report lists, one region per run"
            << "ctrl+a"
            << "abcde";
    }

    void pasteKeepsWhatAReportCanHold()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, shown);
        QFETCH(QString, select);
        QFETCH(QString, expected);
        QVERIFY(QFile::copy(LongFixture, path(QStringLiteral("longs.vor"))));
        QFile::setPermissions(path(QStringLiteral("longs.vor")),
                              QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = fileBytes(path(QStringLiteral("longs.vor")));
        QString error;
        QVERIFY2(
            m_session.open(path(QStringLiteral("longs.vor")), m_session.folder(), LongBand, &error),
            qPrintable(error));
        const QByteArray controls = QByteArray("a\x01"
                                               "b\x1b"
                                               "c\x07"
                                               "d") +
                                    '\0' + "e";
        QVERIFY2(m_session.offerClipboard({{QStringLiteral("text/plain"), controls}}, &error),
                 qPrintable(error));
        const QString window = openDialogWithBox(dialog);
        QVERIFY2(!window.isEmpty(), qPrintable(QStringLiteral("no dialog of the ") + dialog));
        QRect box;
        QVERIFY2(m_session.waitUntil([&] { return (box = boxHolding(window, shown)).isValid(); }),
                 qPrintable(QStringLiteral("no box holding \"%1\" in %2").arg(shown, window)));
        QVERIFY(m_session.clickIntoBox(box));
        m_session.x().key(select);
        m_session.x().key(QStringLiteral("ctrl+v"));
        const bool pasted =
            m_session.waitUntil([&] { return boxHolding(window, expected).isValid(); });
        m_session.moment(QStringLiteral("pasted"));
        QVERIFY2(pasted, qPrintable(QStringLiteral("the box does not hold \"%1\"").arg(expected)));
        const std::optional<Accessible> w = m_session.windowObject(window);
        QVERIFY(w);
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), w));
        QVERIFY2(waitClosed(window), qPrintable(QStringLiteral("Update left ") + window + " open"));
        if (dialog == u"parameter") {
            QVERIFY(m_session.clickWidget(QStringLiteral("Close")));
            QVERIFY2(waitClosed(QStringLiteral("Report Parameters List")),
                     "Close did not close the parameter list");
        }
        const QByteArray saved = m_session.save(path(QStringLiteral("longs.vor")), original);
        QVERIFY2(saved.startsWith("<?xml"), "Ctrl+S saved nothing");
        for (qsizetype i = 0; i < saved.size(); ++i) {
            const auto c = uchar(saved.at(i));
            QVERIFY2(
                c >= 0x20 || c == '\t' || c == '\r' || c == '\n',
                qPrintable(QStringLiteral("the file holds the character %1 at %2").arg(c).arg(i)));
        }
        QString savedExpected = expected;
        savedExpected.replace(u'\n', QStringLiteral("\r\n"));
        QVERIFY2(saved.contains(savedExpected.toLatin1()), saved.constData());
    }

    // HTML with a picture, pasted for real into the rich-text box: its text and bold come
    // in, no picture; the picture's file is never opened; the rich text saved holds no
    // object.
    void richPasteBringsNoPicture()
    {
        QVERIFY(QFile::copy(LongFixture, path(QStringLiteral("longs.vor"))));
        QFile::setPermissions(path(QStringLiteral("longs.vor")),
                              QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = fileBytes(path(QStringLiteral("longs.vor")));
        QString error;
        QVERIFY2(
            m_session.open(path(QStringLiteral("longs.vor")), m_session.folder(), LongBand, &error),
            qPrintable(error));
        const QString picture = path(QStringLiteral("picture.png"));
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(picture));
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(picture).constData(),
                                  IN_OPEN | IN_ACCESS) >= 0);
        const QByteArray html = QStringLiteral("<p>then <b>Bold</b><img src='%1' width='8' "
                                               "height='8'> end</p>")
                                    .arg(QUrl::fromLocalFile(picture).toString())
                                    .toUtf8();
        QVERIFY2(m_session.offerClipboard({{QStringLiteral("text/html"), html},
                                           {QStringLiteral("text/plain"), "then Bold end"}},
                                          &error),
                 qPrintable(error));
        const QString window = openDialogWithBox(QStringLiteral("rich text"));
        QVERIFY2(!window.isEmpty(), "no dialog of the rich text");
        const QString shown = QStringLiteral("Long rich text");
        QRect box;
        QVERIFY2(m_session.waitUntil([&] { return (box = boxHolding(window, shown)).isValid(); }),
                 qPrintable(QStringLiteral("no box holding \"%1\"").arg(shown)));
        QVERIFY(m_session.clickIntoBox(box));
        m_session.x().key(QStringLiteral("ctrl+End"));
        m_session.x().key(QStringLiteral("ctrl+v"));
        const QString expected = shown + QStringLiteral("then Bold end");
        const bool pasted =
            m_session.waitUntil([&] { return boxHolding(window, expected).isValid(); });
        m_session.moment(QStringLiteral("pasted"));
        QVERIFY2(pasted, "the box does not hold the pasted text without its picture");
        const std::optional<Accessible> w = m_session.windowObject(window);
        QVERIFY(w);
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), w));
        QVERIFY2(waitClosed(window), "Update left the rich text's properties open");
        const QByteArray saved = m_session.save(path(QStringLiteral("longs.vor")), original);
        QVERIFY2(saved.startsWith("<?xml"), "Ctrl+S saved nothing");
        const QString rtf =
            objectValue(saved, QStringLiteral("LongRichTextName123"), QStringLiteral("Value"));
        QVERIFY2(rtf.contains(QStringLiteral("Bold")), qPrintable(rtf));
        QVERIFY2(rtf.contains(QStringLiteral("\\b")), qPrintable(rtf));
        QVERIFY2(!rtf.contains(QStringLiteral("\\u-4")), qPrintable(rtf));
        char events[1024];
        QCOMPARE(::read(watch, events, sizeof events), ssize_t(-1));
    }

    // A parameter's caption of 80 characters in a box of 50, for real: the last three
    // selected, Ctrl+V of "North" is refused whole (the box and the selection stay, and a
    // tool tip says the limit), a typed letter too; Backspace deletes the selection and
    // Ctrl+Z brings it back; the report saved after Update is the file it was read from.
    void limitRefusesAPasteWhole()
    {
        QVERIFY(QFile::copy(LongFixture, path(QStringLiteral("longs.vor"))));
        QFile::setPermissions(path(QStringLiteral("longs.vor")),
                              QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = fileBytes(path(QStringLiteral("longs.vor")));
        QString error;
        QVERIFY2(
            m_session.open(path(QStringLiteral("longs.vor")), m_session.folder(), LongBand, &error),
            qPrintable(error));
        QVERIFY2(m_session.offerClipboard({{QStringLiteral("text/plain"), "North"}}, &error),
                 qPrintable(error));
        const QString window = openDialogWithBox(QStringLiteral("parameter"));
        QVERIFY2(!window.isEmpty(), "no parameter definition");
        const QString caption = QStringLiteral(
            "Region of the sales territory whose orders this report lists, one region per run");
        QRect box;
        QVERIFY2(m_session.waitUntil([&] { return (box = boxHolding(window, caption)).isValid(); }),
                 "no box holding the caption");
        QVERIFY(m_session.clickIntoBox(box));
        m_session.x().key(QStringLiteral("End"));
        for (int i = 0; i < 3; ++i)
            m_session.x().key(QStringLiteral("shift+Left"));
        const qint64 pid = m_session.pid();
        const auto toolTip = [&] {
            const QList<TopWindow> windows = m_session.x().windows(pid);
            return std::any_of(windows.begin(), windows.end(),
                               [](const TopWindow& t) { return t.popup; });
        };
        m_session.x().key(QStringLiteral("ctrl+v"));
        const bool told = m_session.waitUntil(toolTip);
        m_session.moment(QStringLiteral("refused"));
        QVERIFY2(told, "the refused paste showed no tool tip");
        m_session.x().type(QStringLiteral("x"));
        // The selection stayed: Backspace deletes the three characters, Ctrl+Z brings them.
        m_session.x().key(QStringLiteral("BackSpace"));
        QVERIFY2(
            m_session.waitUntil([&] { return boxHolding(window, caption.left(77)).isValid(); }),
            "Backspace did not delete the selection the paste left");
        m_session.x().key(QStringLiteral("ctrl+z"));
        QVERIFY2(m_session.waitUntil([&] { return boxHolding(window, caption).isValid(); }),
                 "Ctrl+Z did not bring the caption back");
        const std::optional<Accessible> w = m_session.windowObject(window);
        QVERIFY(w);
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), w));
        QVERIFY2(waitClosed(window), "Update left the parameter definition open");
        QVERIFY(m_session.clickWidget(QStringLiteral("Close")));
        QVERIFY2(waitClosed(QStringLiteral("Report Parameters List")),
                 "Close did not close the parameter list");
        QVERIFY2(saveUnchanged(QStringLiteral("Longs")) == u"Longs (longs.vor)",
                 "Ctrl+S did not save");
        QCOMPARE(fileBytes(path(QStringLiteral("longs.vor"))), original);
    }

    // Each dialog that writes names, captions and numbers on every confirmation, opened on
    // values longer than its boxes and of lines ended by CR LF and confirmed with nothing
    // typed: the group's (F2, Enter), the section's and its menu entry's (F3, Menus,
    // Enter, Enter), the parameter's and the report's. The report saved afterwards is the
    // file it was opened from, byte for byte.
    void untypedValuesSavedWhole()
    {
        QVERIFY(QFile::copy(LongFixture, path(QStringLiteral("longs.vor"))));
        QFile::setPermissions(path(QStringLiteral("longs.vor")),
                              QFile::ReadOwner | QFile::WriteOwner);
        const QByteArray original = fileBytes(path(QStringLiteral("longs.vor")));
        QString error;
        QVERIFY2(
            m_session.open(path(QStringLiteral("longs.vor")), m_session.folder(), LongBand, &error),
            qPrintable(error));

        // The group: F2 on its band, Enter.
        QVERIFY(m_session.activateBand(LongBand));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F2")));
        QVERIFY2(waitForWindow(LongGroup), "F2 opened no properties of the group");
        m_session.moment(QStringLiteral("group"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(LongGroup), "Enter did not close the group's properties");
        QVERIFY2(m_session.waitUntil([&] { return !m_session.findNamed(LongBand).isEmpty(); }),
                 qPrintable(QStringLiteral("the group's Update renamed its band \"%1\"; windows: ")
                                .arg(LongBand) +
                            m_session.windowTitles()));

        // The section (F3), its menu list and the entry's definition, each confirmed.
        const QString section = LongBand + QStringLiteral(" Properties");
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F3")));
        const std::optional<Accessible> sectionWindow = waitForWindow(section);
        QVERIFY2(sectionWindow, "F3 opened no properties of the body");
        QVERIFY(m_session.clickWidget(QStringLiteral("Menus"), sectionWindow));
        const std::optional<Accessible> menuList =
            waitForWindow(QStringLiteral("Section Menu List"));
        QVERIFY2(menuList, "Menus opened no list");
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitForWindow(QStringLiteral("Section Menu Definition")),
                 "Enter in the menu list opened no definition");
        m_session.moment(QStringLiteral("menu-entry"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("Section Menu Definition")),
                 "Enter did not close the menu entry's definition");
        QVERIFY(m_session.clickWidget(QStringLiteral("Close"), menuList));
        QVERIFY2(waitClosed(QStringLiteral("Section Menu List")),
                 "Close did not close the menu list");
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), sectionWindow));
        QVERIFY2(waitClosed(section), "Update did not close the section's properties");

        // The parameter: Ctrl+P, Enter on it, Update.
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+p")));
        const std::optional<Accessible> parameters =
            waitForWindow(QStringLiteral("Report Parameters List"));
        QVERIFY2(parameters, "Ctrl+P opened no Report Parameters List");
        QVERIFY(m_session.chooseRow(QStringLiteral("RegionOfTheSalesTerritoryAskedNo2")));
        m_session.x().key(QStringLiteral("Return"));
        const std::optional<Accessible> definition =
            waitForWindow(QStringLiteral("Report Parameter Definition"));
        QVERIFY2(definition, "Enter on the parameter opened no Report Parameter Definition");
        m_session.moment(QStringLiteral("parameter"));
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), definition));
        QVERIFY2(waitClosed(QStringLiteral("Report Parameter Definition")),
                 "Update did not close the parameter definition");
        QVERIFY(m_session.clickWidget(QStringLiteral("Close"), parameters));
        QVERIFY2(waitClosed(QStringLiteral("Report Parameters List")),
                 "Close did not close the parameter list");

        // The report: F6, Update.
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F6")));
        const std::optional<Accessible> report = waitForWindow(QStringLiteral("Report Properties"));
        QVERIFY2(report, qPrintable(QStringLiteral("F6 opened no report properties; windows: ") +
                                    m_session.windowTitles()));
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), report));
        QVERIFY2(waitClosed(QStringLiteral("Report Properties")),
                 "Update did not close the report's properties");

        const QString caption = saveUnchanged(QStringLiteral("Longs"));
        QVERIFY2(caption == u"Longs (longs.vor)",
                 qPrintable(QStringLiteral("Ctrl+S left the caption \"%1\"").arg(caption)));
        const QByteArray saved = fileBytes(path(QStringLiteral("longs.vor")));
        QVERIFY2(saved == original, saved.constData());
    }

    // A Turkish desktop (LANG and LC_ALL tr_TR.UTF-8): numbers typed by keys are read in
    // its notation. In a field's properties Left "2.6" is refused with a message that
    // names the box and shows "1.250,5"; "2,6" places the field at 3 mm. At the
    // parameter prompt of a preview (F5) "1250.5" is refused the same way and
    // "1.250,5" runs the report and is kept as the parameter's value, 1250.5 in the file.
    // Over an empty place of a band the status bar shows the pointer at whole
    // millimetres, "135; 3", nothing a decimal comma could join into one number.
    void turkishDesktopTypesNumbers()
    {
        const locale_t turkish = newlocale(LC_ALL_MASK, "tr_TR.UTF-8", locale_t(nullptr));
        QVERIFY2(turkish, "the locale tr_TR.UTF-8 is not installed: scripts/install-deps.sh "
                          "generates it");
        freelocale(turkish);
        m_session.setEnvironment(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
        m_session.setEnvironment(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
        m_session.setEnvironment(QStringLiteral("LANGUAGE"), QString());
        // The products example with a number parameter the preview asks for.
        for (const QString& file :
             {QStringLiteral("products.vor"), QStringLiteral("example.sqlite")}) {
            QVERIFY(QFile::copy(QDir(Examples).filePath(file), path(file)));
            QFile::setPermissions(path(file), QFile::ReadOwner | QFile::WriteOwner);
        }
        {
            QFile f(path(QStringLiteral("products.vor")));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QByteArray text = f.readAll();
            text.replace("<PaperSize>9</PaperSize>\n",
                         "<PaperSize>9</PaperSize>\n<PARAMS>\n<PARAM>\n<Order>1</Order>\n"
                         "<Name>Limit</Name>\n<Value>100</Value>\n<Type>N</Type>\n</PARAM>\n"
                         "</PARAMS>\n");
            QVERIFY(text.contains("<Name>Limit</Name>"));
            QVERIFY(f.resize(0));
            QCOMPARE(f.write(text), text.size());
        }
        QString error;
        QVERIFY2(m_session.open(path(QStringLiteral("products.vor")), m_session.folder(),
                                QStringLiteral("MAIN Body"), &error),
                 qPrintable(error));
        QRect canvas;
        QVERIFY2(m_session.waitUntil([&] {
            return (canvas = m_session.canvas(QStringLiteral("MAIN Body"))).isValid();
        }),
                 "the band MAIN Body is not shown");
        // 3.78 pixels to the millimetre on the virtual screen.
        const auto atMm = [&](double x, double y) {
            return canvas.topLeft() + QPoint(int(x * 3.78), int(y * 3.78));
        };
        const auto messageShown = [&](const QString& part) {
            return m_session.waitUntil([&] {
                return !m_session.nameMatching([&](const QString& n) { return n.contains(part); })
                            .isEmpty();
            });
        };
        // Enter to the window saying `part`, once it has the keys.
        const auto answerMessage = [&](const QString& part) {
            if (!m_session.waitForFocusSaying([&](const QString& n) { return n.contains(part); },
                                              u'"' + part + u'"'))
                return false;
            m_session.x().key(QStringLiteral("Return"));
            return true;
        };
        const auto messageGone = [&](const QString& part) {
            return m_session.waitUntil([&] {
                return m_session.nameMatching([&](const QString& n) { return n.contains(part); })
                    .isEmpty();
            });
        };

        // The pointer over an empty place of the band: 135 mm across, 3 mm down.
        m_session.x().moveTo(atMm(135.2, 3.1));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.nameMatching([](const QString& n) { return n == u"135; 3"; })
                        .isEmpty();
        }),
                 "the status bar does not show the pointer as \"135; 3\"");
        m_session.moment(QStringLiteral("status bar"));

        // The field "name" (20 to 120 mm, 1 to 5 mm) in its properties.
        const QByteArray before = fileBytes(path(QStringLiteral("products.vor")));
        QVERIFY2(openFieldProperties(atMm(60, 3)), "a double click opened no Field Properties");
        typeInto(QStringLiteral("Left:"), QStringLiteral("2.6"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(messageShown(QStringLiteral("Left must be numeric!\nType a number in the form "
                                             "1.250,5 or 1250,5.")),
                 "Left 2.6 on a Turkish desktop was not refused with the form 1.250,5");
        m_session.moment(QStringLiteral("left refused"));
        QVERIFY(answerMessage(QStringLiteral("Left must be numeric!")));
        QVERIFY2(messageGone(QStringLiteral("Left must be numeric!")),
                 "Enter did not close the refusal");
        QVERIFY2(m_session.waitForFocus(QStringLiteral("Field Properties")),
                 "Field Properties did not take the keys back from the refusal");
        typeInto(QStringLiteral("Left:"), QStringLiteral("2,6"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Enter after Left 2,6 did not close Field Properties");
        const QByteArray saved = m_session.save(path(QStringLiteral("products.vor")), before);
        QVERIFY2(saved.startsWith("<?xml"), "Ctrl+S saved nothing");
        QCOMPARE(objectValue(saved, QStringLiteral("name"), QStringLiteral("X1")),
                 QStringLiteral("3"));
        QCOMPARE(objectValue(saved, QStringLiteral("name"), QStringLiteral("X2")),
                 QStringLiteral("103"));

        // The prompt of a preview.
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F5")));
        QVERIFY2(waitForWindow(QStringLiteral("Report Parameters")),
                 "F5 showed no parameter prompt");
        typeInto(QStringLiteral("Limit"), QStringLiteral("1250.5"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(messageShown(QStringLiteral("'Limit' must be numeric !")),
                 "1250.5 at the prompt on a Turkish desktop was not refused");
        QVERIFY2(messageShown(QStringLiteral("Type a number in the form 1.250,5 or 1250,5.")),
                 "the prompt's refusal does not show the form 1.250,5");
        m_session.moment(QStringLiteral("prompt refused"));
        QVERIFY(answerMessage(QStringLiteral("'Limit' must be numeric !")));
        QVERIFY2(messageGone(QStringLiteral("'Limit' must be numeric !")),
                 "Enter did not close the prompt's refusal");
        QVERIFY2(m_session.waitForFocus(QStringLiteral("Report Parameters")),
                 "the parameter prompt did not take the keys back from the refusal");
        typeInto(QStringLiteral("Limit"), QStringLiteral("1.250,5"));
        m_session.x().key(QStringLiteral("Return"));
        std::optional<TopWindow> preview;
        QVERIFY2(m_session.waitUntil([&] {
            return (preview = m_session.window([](const TopWindow& w) {
                       return w.title.contains(QStringLiteral(" -  Page 1/"));
                   }))
                .has_value();
        }),
                 qPrintable(QStringLiteral("1.250,5 at the prompt ran no preview (the windows: "
                                           "\"%1\")")
                                .arg(m_session.windowTitles())));
        // Closed as a window manager's close button closes it.
        m_session.x().requestClose(*preview);
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == preview->id; });
        }),
                 "the preview did not close");
        const QByteArray kept = m_session.save(path(QStringLiteral("products.vor")), saved);
        QVERIFY2(kept.contains("<Name>Limit</Name>\r\n<Value>1250.5</Value>") ||
                     kept.contains("<Name>Limit</Name>\n<Value>1250.5</Value>"),
                 kept.constData());
    }
};

QTEST_GUILESS_MAIN(TestDialogInput)
#include "tst_dialoginput.moc"
