// The designer on a desktop with a window manager (openbox), which frames, places and
// activates its windows as a user's desktop does: what only shows there. Real pointer
// and key input (DesignerSession), one designer session per case.
#include "tests/designer/DesignerSession.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <optional>
#include <utility>

using namespace xinput;

namespace {

const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/two-fields.vor");
// A report with a page group and a Category group around the body.
const QString Grouped = QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/products.vor");
const QString BodyCaption = QStringLiteral("MAIN Body");
// A group's name of the most letters a group's name takes, and its header band.
const QString LongGroup = QStringLiteral("CategoryWeights");
const QString LongHeader = LongGroup + QStringLiteral(" Header");
const QString BodyDialog = QStringLiteral("MAIN Body Properties");

// The window placement the designer keeps in its settings, in twips.
struct Placement
{
    QString left, top, width, height;
    bool operator==(const Placement&) const = default;
};

QString describe(const Placement& p)
{
    return QStringLiteral("left %1, top %2, width %3, height %4")
        .arg(p.left, p.top, p.width, p.height);
}

} // namespace

class TestDesignerDesktop : public QObject
{
    Q_OBJECT

    DesignerSession m_session;

    QString path(const QString& name) const { return m_session.filePath(name); }

    QString settingsFile() const
    {
        return path(QStringLiteral("config/Vorlane/VorlaneDesigner.ini"));
    }

    Placement storedPlacement() const
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.beginGroup(QStringLiteral("AppSettings"));
        return {s.value(QStringLiteral("WinLeft")).toString(),
                s.value(QStringLiteral("WinTop")).toString(),
                s.value(QStringLiteral("WinWidth")).toString(),
                s.value(QStringLiteral("WinHeight")).toString()};
    }

    // Starts the designer on a copy of the fixture and waits for its band.
    void startDesigner(const QString& report)
    {
        if (!QFile::exists(path(report))) {
            QVERIFY(QFile::copy(Fixture, path(report)));
            QFile::setPermissions(path(report), QFile::ReadOwner | QFile::WriteOwner);
        }
        QString error;
        QVERIFY2(m_session.open(path(report), m_session.folder(), BodyCaption, &error),
                 qPrintable(error));
    }

    // Writes `bytes` into the test's folder as `name`.
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // The window titled `title` of the program, once it is shown.
    std::optional<TopWindow> waitForWindow(const QString& title)
    {
        std::optional<TopWindow> w;
        m_session.waitUntil([&] { return (w = m_session.titledAs(title)).has_value(); });
        return w;
    }

    // The script box of the dialog titled `dialog`: the one large text box on its
    // current tab (its other boxes are single lines or on tabs not shown).
    QRect scriptBoxIn(const QString& dialog)
    {
        A11yTree& tree = m_session.tree();
        QRect found;
        const std::optional<Accessible> window = m_session.windowObject(dialog);
        if (!window)
            return found;
        tree.find(*window, [&](const Accessible& a) {
            if (tree.roleName(a) != u"text")
                return false;
            const QRect r = tree.extents(a);
            if (r.width() < 200 || r.height() < 100)
                return false;
            found = r;
            return true;
        });
        return found;
    }

    // The point of a canvas at (x, y) millimetres (the virtual screen's 96 dots an inch).
    static QPoint atMm(const QRect& canvas, double x, double y)
    {
        constexpr double perMm = 96 / 25.4;
        return canvas.topLeft() + QPoint(int(std::lround(x * perMm)), int(std::lround(y * perMm)));
    }

    // The report window whose title starts with `title`: the whole window with its title
    // bar, and where its title bar ends (the top of the designer window inside it).
    // Empty while it is not shown.
    std::pair<QRect, int> reportWindow(const QString& title)
    {
        A11yTree& tree = m_session.tree();
        const QList<Accessible> chain =
            m_session.findNamed([&](const QString& n) { return n.startsWith(title); });
        if (chain.isEmpty())
            return {};
        const QRect whole = tree.extents(chain.last());
        const QList<Accessible> inside = tree.children(chain.last());
        const QRect designer = inside.isEmpty() ? QRect() : tree.extents(inside.first());
        return {whole, designer.isValid() ? designer.top() : whole.bottom()};
    }

    // The minimise button of a report window's title bar, as the workspace draws it in
    // Qt's own style: inside a frame of 4 pixels, three square buttons at the right end
    // of the bar, 3 pixels from its top and bottom and 2 apart: minimise, maximise and
    // close.
    static QPoint minimiseButton(const QRect& window, int titleBottom)
    {
        const int bar = titleBottom - window.top() - 4;
        const int side = bar - 6;
        const int left = window.right() - 4 - 3 - 3 * (side + 2);
        return QPoint(left + side / 2, window.top() + 4 + 3 + side / 2);
    }

    // File > Exit, with the keys, and the program ends of itself.
    void exitDesigner()
    {
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+f"));
        m_session.x().key(QStringLiteral("x"));
        QVERIFY2(m_session.waitForExit(), "File > Exit did not end the designer");
    }

private Q_SLOTS:
    void init()
    {
        QString error;
        QVERIFY2(m_session.start(&error, Desktop::WindowManager), qPrintable(error));
    }

    void cleanup() { m_session.finish(); }

    // Three starts with File > Exit in between: the window comes back where it was, its
    // frame as its own area, and the placement read back is the one written.
    void placementHoldsOverRestarts()
    {
        startDesigner(QStringLiteral("sales.vor"));
        if (QTest::currentTestFailed())
            return;
        const QRect frame = m_session.x().frame(m_session.mainWindow());
        const QRect inner = m_session.x().geometry(m_session.mainWindow());
        QVERIFY2(frame.top() < inner.top(), "the window manager drew no title bar");
        m_session.moment(QStringLiteral("first"));
        exitDesigner();
        if (QTest::currentTestFailed())
            return;
        const Placement written = storedPlacement();
        QVERIFY2(!written.left.isEmpty(), "File > Exit stored no placement");

        for (int start = 2; start <= 3; ++start) {
            startDesigner(QStringLiteral("sales.vor"));
            if (QTest::currentTestFailed())
                return;
            QRect now;
            // The window manager may place the frame a moment after the window shows.
            m_session.waitUntil(
                [&] { return (now = m_session.x().frame(m_session.mainWindow())) == frame; }, 5000);
            m_session.moment(QStringLiteral("start-%1").arg(start));
            QVERIFY2(now == frame,
                     qPrintable(QStringLiteral("start %1 put the window at %2,%3 %4x%5, the "
                                               "first at %6,%7 %8x%9")
                                    .arg(start)
                                    .arg(now.x())
                                    .arg(now.y())
                                    .arg(now.width())
                                    .arg(now.height())
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())));
            exitDesigner();
            if (QTest::currentTestFailed())
                return;
            const Placement read = storedPlacement();
            QVERIFY2(read == written, qPrintable(QStringLiteral("start %1 stored %2, the first %3")
                                                     .arg(start)
                                                     .arg(describe(read), describe(written))));
        }
    }

    // Small windows with long titles, as openbox frames them: each is wide enough for
    // its whole title (the title, a dash and the program's name, in openbox's title
    // font: bold 8 point sans) beside the title bar's icon and buttons, about a title
    // bar's height each.
    void titlesShowWhole_data()
    {
        // The band clicked first; the first step goes to the main window, the others to
        // whichever window has the focus by then. A step is a key, or "@" and what to
        // click: a button by its caption, or "script" ("script-menu": with the right
        // button), the script box of the body's section dialog.
        QTest::addColumn<QString>("band");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("title");
        QTest::newRow("input box") << BodyCaption << QStringList{"alt+r", "i"} << "Insert Group";
        QTest::newRow("message box") << BodyCaption << QStringList{"alt+r", "d"}
                                     << "Products (front.vor)"; // "Body group cannot..."
        QTest::newRow("parameter definition")
            << BodyCaption << QStringList{"ctrl+p", "alt+a"} << "Report Parameter Definition";
        // The section dialog's Pre Script box and its commands.
        QTest::newRow("goto line")
            << BodyCaption << QStringList{"F3", "alt+i", "@script", "ctrl+g"} << "Goto Line";
        QTest::newRow("find") << BodyCaption << QStringList{"F3", "alt+i", "@script", "ctrl+f"}
                              << "Find";
        QTest::newRow("add variable")
            << BodyCaption << QStringList{"F3", "alt+i", "@script-menu", "Up", "Return"}
            << "Add Variable";
        QTest::newRow("insert query fields")
            << BodyCaption << QStringList{"alt+e", "i"} << "Insert Query Fields";
        // The report dialog's connection button.
        QTest::newRow("connection dialog")
            << BodyCaption << QStringList{"F6", "@\u00b7\u00b7\u00b7"} << "Build Connection String";
        // The report is saved: Source Safe > Configuration shows its settings dialog, or
        // says under the dialog's title that there is no source control.
        QTest::newRow("source safe settings")
            << BodyCaption << QStringList{"alt+s", "c"} << "Source Safe Settings";
        QTest::newRow("group properties")
            << LongHeader << QStringList{"F2"} << "VorGroup (" + LongGroup + ") Properties";
        QTest::newRow("section properties")
            << LongHeader << QStringList{"F3"} << LongHeader + " Properties";
    }

    void titlesShowWhole()
    {
        QFETCH(QString, band);
        QFETCH(QStringList, steps);
        QFETCH(QString, title);
        QFile grouped(Grouped);
        QVERIFY(grouped.open(QIODevice::ReadOnly));
        // The group with a name as long as a group's name may be.
        writeFile(
            QStringLiteral("front.vor"),
            grouped.readAll().replace("<Name>Category</Name>",
                                      QByteArray("<Name>" + LongGroup.toLatin1() + "</Name>")));
        // The report's database, for Insert Query Fields.
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/example.sqlite"),
                            path(QStringLiteral("example.sqlite"))));
        QString error;
        QVERIFY2(m_session.open(path(QStringLiteral("front.vor")), m_session.folder(), BodyCaption,
                                &error),
                 qPrintable(error));
        // The row's band is the active one (Delete Group on the body says it cannot go).
        QVERIFY(m_session.clickWidget(band));
        m_session.keysTo(m_session.mainWindow(), steps.first());
        for (const QString& step : steps.mid(1)) {
            // Each step once the window it goes to is there: the list of parameters
            // before its Add.
            QTest::qWait(500);
            if (step == u"@script" || step == u"@script-menu") {
                QRect box;
                QVERIFY2(
                    m_session.waitUntil([&] { return (box = scriptBoxIn(BodyDialog)).isValid(); }),
                    qPrintable(QStringLiteral("\"%1\" shows no script box (the windows: \"%2\")")
                                   .arg(BodyDialog, m_session.windowTitles())));
                // The right button pops the box's own menu.
                m_session.x().click(box.center(), step == u"@script" ? 1 : 3);
            } else if (step.startsWith(u'@')) {
                QVERIFY2(m_session.clickWidget(step.mid(1)),
                         qPrintable(QStringLiteral("no button \"%1\" (the windows: \"%2\")")
                                        .arg(step.mid(1), m_session.windowTitles())));
            } else {
                m_session.x().key(step);
            }
        }
        const std::optional<TopWindow> w = waitForWindow(title);
        QVERIFY2(w, qPrintable(QStringLiteral("no window \"%1\" (the windows: \"%2\")")
                                   .arg(title, m_session.windowTitles())));
        QRect frame;
        QRect inner;
        QVERIFY2(m_session.waitUntil([&] {
            frame = m_session.x().frame(*w);
            inner = m_session.x().geometry(*w);
            return frame.top() < inner.top();
        }),
                 "openbox drew no title bar");
        m_session.moment(QString::fromLatin1(QTest::currentDataTag()));
        QFont font(QStringLiteral("sans"));
        font.setPointSizeF(8);
        font.setBold(true);
        const int bar = inner.top() - frame.top();
        const int need = QFontMetrics(font).horizontalAdvance(w->title) + 5 * bar;
        QVERIFY2(frame.width() >= need,
                 qPrintable(QStringLiteral("\"%1\" is %2 pixels wide, its title needs %3")
                                .arg(w->title)
                                .arg(frame.width())
                                .arg(need)));
    }

    // Two reports open, each with its field Region selected, both minimised with the
    // buttons of their title bars and lined up (Windows > Arrange Icons). One of them
    // chosen from the Windows menu, by its number or with the pointer, is shown again,
    // restored, and has the keys: Ctrl+Right moves its Region 1 mm and Ctrl+S saves it,
    // with no click in between; the other report stays as it was.
    void windowsMenuRestoresAMinimisedReport_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<int>("chosen"); // 1 or 2, the report's number in the menu
        QTest::newRow("by keys, the first report") << false << 1;
        QTest::newRow("by mouse, the second report") << true << 2;
    }

    void windowsMenuRestoresAMinimisedReport()
    {
        QFETCH(bool, byMouse);
        QFETCH(int, chosen);
        // Two reports told apart by their names and their groups' names.
        const QByteArray fixture = fileBytes(Fixture);
        QVERIFY(!fixture.isEmpty());
        const QStringList names{QStringLiteral("First"), QStringLiteral("Second")};
        const QStringList files{QStringLiteral("first.vor"), QStringLiteral("second.vor")};
        const QStringList bands{QStringLiteral("ONE Body"), QStringLiteral("TWO Body")};
        QList<QByteArray> originals;
        for (int i = 0; i < 2; ++i) {
            QByteArray bytes = fixture;
            const QByteArray report = "<Name>" + names[i].toLatin1() + "</Name>";
            const QByteArray group = "<Name>" + bands[i].section(u' ', 0, 0).toLatin1() + "</Name>";
            bytes.replace("<Name>Sales</Name>", report).replace("<Name>MAIN</Name>", group);
            writeFile(files[i], bytes);
            originals << bytes;
        }
        // Region (20,6)-(60,12) of a report's band, clicked: it is that report's selection.
        auto selectRegion = [&](const QString& band) {
            QRect canvas;
            QVERIFY2(m_session.waitUntil([&] {
                canvas = m_session.canvas(band);
                return canvas.height() > 120;
            }),
                     qPrintable(QStringLiteral("the band \"%1\" is not shown").arg(band)));
            m_session.x().click(atMm(canvas, 30, 9));
            QVERIFY2(
                m_session.waitUntil([&] {
                    return !m_session
                                .nameMatching([](const QString& n) {
                                    return n.startsWith(u"Field (Region) = L,T:(20,6)");
                                })
                                .isEmpty();
                }),
                qPrintable(
                    QStringLiteral("the status bar does not name Region of \"%1\"").arg(band)));
        };

        QString error;
        QVERIFY2(m_session.open(path(files[0]), m_session.folder(), bands[0], &error),
                 qPrintable(error));
        selectRegion(bands[0]);
        if (QTest::currentTestFailed())
            return;
        // File > Open, the second report's name typed, Enter.
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+f"));
        m_session.x().key(QStringLiteral("o"));
        const std::optional<TopWindow> open = waitForWindow(QStringLiteral("Open"));
        QVERIFY2(open, "File > Open opened no Open dialog");
        m_session.keysTo(*open, QStringLiteral("ctrl+a"));
        m_session.x().type(path(files[1]));
        m_session.x().key(QStringLiteral("Return"));
        selectRegion(bands[1]);
        if (QTest::currentTestFailed())
            return;

        // Each window minimised with its title bar's button, the front one first.
        for (int i = 1; i >= 0; --i) {
            std::pair<QRect, int> w;
            QVERIFY2(m_session.waitUntil([&] {
                w = reportWindow(names[i] + u" (");
                return w.first.isValid() && m_session.canvas(bands[i]).isValid();
            }),
                     qPrintable(QStringLiteral("no window of the report %1").arg(names[i])));
            m_session.x().click(minimiseButton(w.first, w.second));
            QVERIFY2(m_session.waitUntil([&] { return !m_session.canvas(bands[i]).isValid(); }),
                     qPrintable(QStringLiteral("the title bar's minimise button left the report "
                                               "%1 shown")
                                    .arg(names[i])));
        }
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+w"));
        m_session.x().key(QStringLiteral("a"));
        m_session.moment(QStringLiteral("minimised"));

        // The report chosen from the Windows menu.
        const int k = chosen - 1;
        const QString item = QStringLiteral("%1 %2 (%3)").arg(chosen).arg(names[k], files[k]);
        if (byMouse) {
            QVERIFY(m_session.clickWidget(QStringLiteral("Windows")));
            QRect at;
            QVERIFY2(m_session.waitUntil([&] {
                return (at = m_session.place(m_session.findNamed(item))).isValid();
            }),
                     qPrintable(QStringLiteral("the Windows menu has no item \"%1\"").arg(item)));
            m_session.moment(QStringLiteral("menu"));
            m_session.x().click(at.center());
        } else {
            m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+w"));
            m_session.x().key(QString::number(chosen));
        }
        QVERIFY2(m_session.waitUntil([&] { return m_session.canvas(bands[k]).height() > 120; }),
                 qPrintable(QStringLiteral("Windows > %1 left the report minimised").arg(item)));
        m_session.moment(QStringLiteral("chosen"));

        // The keys go to that report, with no click: its Region 1 mm to the right, saved.
        m_session.x().key(QStringLiteral("ctrl+Right"));
        m_session.x().key(QStringLiteral("ctrl+s"));
        QByteArray saved;
        const bool written = m_session.waitUntil(
            [&] { return (saved = fileBytes(path(files[k]))) != originals[k]; });
        m_session.moment(QStringLiteral("saved"));
        QVERIFY2(written, qPrintable(QStringLiteral("Ctrl+Right and Ctrl+S did not reach the "
                                                    "report chosen from the Windows menu "
                                                    "(windows: \"%1\")")
                                         .arg(m_session.windowTitles())));
        QVERIFY2(saved.contains("<X1>21</X1>"), "Ctrl+Right did not move the report's Region");
        QCOMPARE(fileBytes(path(files[1 - k])), originals[1 - k]);
    }

    // Two reports open, a header band of the front one clicked, Report > Delete Group,
    // Yes: the group goes from that report, which stays the one the next command acts
    // on (Ctrl+S saves it, not the other).
    void deleteGroupKeepsTheReportActive()
    {
        QFile grouped(Grouped);
        QVERIFY(grouped.open(QIODevice::ReadOnly));
        const QByteArray back = grouped.readAll();
        // The report behind has the same group under another name, so that its bands
        // cannot be taken for the front one's.
        QByteArray behind = back;
        behind.replace("<Name>Category</Name>", "<Name>Kind</Name>");
        writeFile(QStringLiteral("behind.vor"), behind);
        writeFile(QStringLiteral("front.vor"), back);
        QString error;
        QVERIFY2(m_session.open(path(QStringLiteral("behind.vor")), m_session.folder(),
                                QStringLiteral("Kind Header"), &error),
                 qPrintable(error));

        // File > Open, the front report's name typed, Enter.
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+f"));
        m_session.x().key(QStringLiteral("o"));
        const std::optional<TopWindow> open = waitForWindow(QStringLiteral("Open"));
        QVERIFY2(open, "File > Open opened no Open dialog");
        m_session.keysTo(*open, QStringLiteral("ctrl+a"));
        m_session.x().type(path(QStringLiteral("front.vor")));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.findNamed(QStringLiteral("Category Header")).isEmpty();
        }),
                 "the Open dialog opened no window with a \"Category Header\" band");

        QVERIFY(m_session.clickWidget(QStringLiteral("Category Header")));
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+r"));
        m_session.x().key(QStringLiteral("d"));
        std::optional<TopWindow> question;
        const unsigned long mainId = m_session.mainWindow().id;
        QVERIFY2(m_session.waitUntil([&] {
            question = m_session.window(
                [&](const TopWindow& w) { return w.id != mainId && !w.title.isEmpty(); });
            return question.has_value();
        }),
                 "Report > Delete Group asked nothing");
        m_session.moment(QStringLiteral("question"));
        m_session.keysTo(*question, QStringLiteral("y"));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == question->id; });
        }),
                 "Yes did not close the question");
        QVERIFY2(m_session.waitUntil([&] {
            return m_session.findNamed(QStringLiteral("Category Header")).isEmpty();
        }),
                 "the Category Header band stayed after Delete Group");
        m_session.moment(QStringLiteral("deleted"));

        // The next command goes to the report the group was deleted from.
        const QByteArray behindBefore = fileBytes(path(QStringLiteral("behind.vor")));
        m_session.x().key(QStringLiteral("ctrl+s"));
        QByteArray saved;
        const bool frontSaved = m_session.waitUntil(
            [&] { return (saved = fileBytes(path(QStringLiteral("front.vor")))) != back; });
        m_session.moment(QStringLiteral("saved"));
        QVERIFY2(frontSaved, qPrintable(QStringLiteral("Ctrl+S after Delete Group did not save "
                                                       "the report it acted on (windows: \"%1\")")
                                            .arg(m_session.windowTitles())));
        QVERIFY(!saved.contains("<Name>Category</Name>"));
        QCOMPARE(fileBytes(path(QStringLiteral("behind.vor"))), behindBefore);
    }

    // File > Open lists the reports and opens one; it changes none. A report chosen in
    // its list by its first letter, then F2 with a new name typed and Enter, or Delete
    // and Yes: every file is still there under its name, as it was.
    void openDialogChangesNoFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("then");
        QTest::newRow("F2 renames") << "F2"
                                    << "renamed.vor";
        QTest::newRow("Delete deletes") << "Delete"
                                        << "y";
    }

    void openDialogChangesNoFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, then);
        startDesigner(QStringLiteral("sales.vor"));
        const QByteArray kept("<REPORT><Name>Keep</Name></REPORT>");
        writeFile(QStringLiteral("keep.vor"), kept);
        const QStringList before = QDir(m_session.folder()).entryList(QDir::Files);

        m_session.keysTo(m_session.mainWindow(), QStringLiteral("alt+f"));
        m_session.x().key(QStringLiteral("o"));
        const std::optional<TopWindow> open = waitForWindow(QStringLiteral("Open"));
        QVERIFY2(open, "File > Open opened no Open dialog");
        // The folder of the reports, typed into the name box; then Shift+Tab to the list
        // of files, Home and Down to keep.vor (after the two folders).
        m_session.keysTo(*open, QStringLiteral("ctrl+a"));
        m_session.x().type(m_session.folder() + QLatin1Char('/'));
        m_session.x().key(QStringLiteral("Return"));
        QTest::qWait(500);
        m_session.x().key(QStringLiteral("shift+Tab"));
        m_session.x().key(QStringLiteral("Home"));
        m_session.x().key(QStringLiteral("Down"));
        m_session.x().key(QStringLiteral("Down"));
        m_session.moment(QStringLiteral("chosen"));
        m_session.x().key(key);
        // A question, if the key asks one, is answered; a name is typed and entered.
        if (then.size() == 1) {
            m_session.waitUntil(
                [&] {
                    return m_session
                        .window([&](const TopWindow& w) {
                            return w.id != open->id && w.id != m_session.mainWindow().id;
                        })
                        .has_value();
                },
                2000);
            m_session.moment(QStringLiteral("asked"));
            m_session.x().key(then);
        } else {
            m_session.x().type(then);
            m_session.x().key(QStringLiteral("Return"));
        }
        m_session.moment(QStringLiteral("after"));
        // Whatever is left open goes with Escape.
        for (int i = 0; i < 3 && m_session.titledAs(QStringLiteral("Open")); ++i) {
            m_session.x().key(QStringLiteral("Escape"));
            m_session.waitUntil([&] { return !m_session.titledAs(QStringLiteral("Open")); }, 1000);
        }
        const QStringList after = QDir(m_session.folder()).entryList(QDir::Files);
        QVERIFY2(after == before, qPrintable(QStringLiteral("files before: %1; after: %2")
                                                 .arg(before.join(u", "), after.join(u", "))));
        QCOMPARE(fileBytes(path(QStringLiteral("keep.vor"))), kept);
    }
};

QTEST_MAIN(TestDesignerDesktop)
#include "tst_designerdesktop.moc"
