// The designer program as a user meets it: the real `vorlane` on a virtual X server of
// the test's own (DesignerSession), driven by real pointer and key events (XTest), its
// widgets found through its accessibility tree, and what it did read back from the file
// it saved. Each case starts its own X server and its own program, and stops them.
#include "tests/designer/DesignerSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

using namespace xinput;

namespace {

const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/two-fields.vor");
// The caption of the fixture's one band.
const QString BodyCaption = QStringLiteral("MAIN Body");

struct Place
{
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const Place&) const = default;
};

QString describe(const Place& p)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(p.X1).arg(p.Y1).arg(p.X2).arg(p.Y2);
}

// The objects of a saved report by name, with their corners in millimetres.
QMap<QString, Place> objectsIn(const QByteArray& file)
{
    QMap<QString, Place> out;
    const QString text = QString::fromLatin1(file);
    static const QRegularExpression object(QStringLiteral("<OBJECT>(.*?)</OBJECT>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    auto value = [](const QString& block, const QString& tag) {
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
        return re.match(block).captured(1);
    };
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const QString block = it.next().captured(1);
        out.insert(value(block, QStringLiteral("Name")),
                   Place{value(block, QStringLiteral("X1")).toInt(),
                         value(block, QStringLiteral("Y1")).toInt(),
                         value(block, QStringLiteral("X2")).toInt(),
                         value(block, QStringLiteral("Y2")).toInt()});
    }
    return out;
}

} // namespace

class TestDesignerInput : public QObject
{
    Q_OBJECT

    DesignerSession m_session;

    QString path(const QString& name) const { return m_session.filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Starts the designer on a report of the test's folder and waits for its window
    // with the canvas of the report's band.
    void startDesigner(const QString& report)
    {
        QString error;
        QVERIFY2(m_session.open(path(report), m_session.folder(), BodyCaption, &error),
                 qPrintable(error));
        QVERIFY2(m_session.waitUntil([&] { return m_session.canvas(BodyCaption).isValid(); },
                                     2 * Patience),
                 "the designer showed no band for the report");
    }

    // Copies the fixture into the test's folder as `name` and opens it in the designer:
    // the canvas of its band, empty when the designer did not show it.
    QRect openFixture(const QString& name)
    {
        if (!QFile::copy(Fixture, path(name)))
            return QRect();
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
        startDesigner(name);
        if (QTest::currentTestFailed())
            return QRect();
        // The steps below need the fixture's band whole: 40 mm high, and wide enough
        // for a field right of the fixture's two (which end at 115 mm, 435 pixels).
        QRect band;
        if (!m_session.waitUntil([&] {
                band = m_session.canvas(BodyCaption);
                return band.width() > 700 && band.height() > 120;
            })) {
            qWarning("the band is too small: %dx%d", band.width(), band.height());
            return QRect();
        }
        return band;
    }

    // The point of a canvas at (x, y) millimetres (the virtual screen's 96 dots an inch).
    static QPoint at(const QRect& canvas, double x, double y)
    {
        constexpr double perMm = 96 / 25.4;
        return canvas.topLeft() + QPoint(int(std::lround(x * perMm)), int(std::lround(y * perMm)));
    }

    // What the screen shows of `area` once the program has painted: two pictures a
    // moment apart agree.
    QImage settled(const QRect& area)
    {
        QImage last = m_session.x().grab().copy(area);
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(150);
            QImage now = m_session.x().grab().copy(area);
            if (now == last)
                break;
            last = std::move(now);
        }
        return last;
    }

    // Waits until the window titled `title` has opened; none when it does not.
    std::optional<TopWindow> opened(const QString& title)
    {
        std::optional<TopWindow> w;
        m_session.waitUntil([&] { return (w = m_session.titled(title)).has_value(); });
        return w;
    }

    // Presses Escape in `window` and waits until it has gone; false when it stays.
    bool escape(const TopWindow& window)
    {
        m_session.keysTo(window, QStringLiteral("Escape"));
        return m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == window.id; });
        });
    }

    // The designer window's caption: the report's name, its file and "*" when changed.
    QString windowCaption()
    {
        static const QRegularExpression caption(QStringLiteral("^.+ \\(.+\\)$"));
        QString found;
        m_session.waitUntil([&] {
            found = m_session.nameMatching(
                [&](const QString& n) { return caption.match(n).hasMatch(); });
            return !found.isEmpty();
        });
        return found;
    }

private Q_SLOTS:
    void init()
    {
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
    }

    void cleanup() { m_session.finish(); }

    // A field drawn with the field tool and double-clicked: its properties open, Update
    // closes them, and the field stays where it is when the pointer then moves with no
    // button held. A double click ends as a click does; the dialog's modal loop must not
    // leave the band in a drag that the next move continues.
    void doubleClickLeavesNoDrag()
    {
        XServer& x = m_session.x();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        // Right of the fixture's fields, near the band's top.
        const QPoint at = band.topLeft() + QPoint(500, 30);

        QVERIFY(m_session.armTool(QStringLiteral("New Field")));
        x.drag(at, at + QPoint(40, 10));
        const QByteArray original = fileBytes(path(QStringLiteral("sales.vor")));
        const QByteArray drawn = m_session.save(path(QStringLiteral("sales.vor")), original);
        QVERIFY2(!drawn.isEmpty(), "Ctrl+S wrote nothing after a field was drawn");
        QMap<QString, Place> objects = objectsIn(drawn);
        objects.remove(QStringLiteral("Region"));
        objects.remove(QStringLiteral("Amount"));
        QCOMPARE(objects.size(), 1);
        const QString name = objects.firstKey();
        const Place placed = objects.first();
        m_session.moment(QStringLiteral("drawn"));

        // Inside the new field (25 x 5 mm from the press, some 94 x 19 pixels).
        x.doubleClick(at + QPoint(30, 9));
        std::optional<TopWindow> dialog;
        QVERIFY2(m_session.waitUntil([&] {
            return (dialog = m_session.titled(QStringLiteral("Field Properties"))).has_value();
        }),
                 "a double click on the field opened no Field Properties");
        m_session.moment(QStringLiteral("properties"));
        // A new name, so that Update has something to write, then Update.
        QVERIFY(m_session.focus(*dialog));
        QVERIFY(m_session.typeInto(QStringLiteral("Name:"), QStringLiteral("Renamed")));
        x.key(QStringLiteral("alt+u"));
        QVERIFY2(m_session.waitUntil(
                     [&] { return !m_session.titled(QStringLiteral("Field Properties")); }),
                 "Update did not close Field Properties");

        // The pointer moves over the band with no button held.
        x.moveTo(at + QPoint(120, 50));
        x.moveTo(at + QPoint(160, 70));
        const QByteArray after = m_session.save(path(QStringLiteral("sales.vor")), drawn);
        m_session.moment(QStringLiteral("moved-and-saved"));
        QVERIFY2(!after.isEmpty(), "Ctrl+S wrote nothing after Update");
        const QMap<QString, Place> saved = objectsIn(after);
        QVERIFY2(saved.contains(QStringLiteral("Renamed")),
                 qPrintable(QStringLiteral("Update did not rename %1").arg(name)));
        const Place now = saved.value(QStringLiteral("Renamed"));
        QVERIFY2(now == placed,
                 qPrintable(QStringLiteral("the field followed the pointer after its dialog "
                                           "closed: drawn at %1, saved at %2")
                                .arg(describe(placed), describe(now))));
    }

    // A field dragged 11 mm with the left button held, and while it is held a dialog
    // or the context menu opens: the drag ends there, as its release would. Once the
    // window has closed, the pointer moving with no button held leaves the field where
    // the drag left it, and one Undo puts it back where the press found it. Without a
    // window manager and with one, which gives the dialog the focus itself.
    void modalWindowEndsADrag_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("F4, Field Properties") << "F4" << false;
        QTest::newRow("Enter, Field Properties") << "Return" << false;
        QTest::newRow("right button, the context menu") << "right button" << false;
        QTest::newRow("F4, Field Properties, window manager") << "F4" << true;
        QTest::newRow("right button, the context menu, window manager") << "right button" << true;
    }
    void modalWindowEndsADrag()
    {
        QFETCH(QString, opener);
        QFETCH(bool, windowManager);
        if (windowManager) {
            m_session.stop();
            QString error;
            QVERIFY2(m_session.start(&error, Desktop::WindowManager), qPrintable(error));
        }
        XServer& x = m_session.x();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        const QString file = path(QStringLiteral("sales.vor"));
        const QByteArray original = fileBytes(file);
        QCOMPARE(objectsIn(original).value(QStringLiteral("Region")), (Place{20, 6, 60, 12}));

        // Inside Region, then 42 pixels (11 mm) to the right with the button held.
        const QPoint from = at(band, 30, 9);
        const QPoint to = from + QPoint(42, 0);
        x.moveTo(from);
        x.press(1);
        for (int i = 1; i <= 3; ++i)
            x.moveTo(from + (to - from) * i / 3);
        // As a user sees it: the status bar follows the drag to its place. Only then the
        // key or the other button, which a window manager still busy with the press
        // (openbox) would otherwise take for itself.
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session
                        .nameMatching([](const QString& n) {
                            return n.startsWith(u"Field (Region) = L,T:(31; 6)");
                        })
                        .isEmpty();
        }),
                 "the status bar never showed Region dragged to 31,6");
        m_session.moment(QStringLiteral("dragging"));
        if (opener == u"right button") {
            x.press(3);
            const qint64 pid = m_session.pid();
            auto menuShown = [&] {
                const QList<TopWindow> windows = x.windows(pid);
                return std::any_of(windows.begin(), windows.end(),
                                   [](const TopWindow& w) { return w.popup; });
            };
            QVERIFY2(m_session.waitUntil(menuShown), "the right button opened no context menu");
            m_session.moment(QStringLiteral("menu"));
            x.release(3);
            x.release(1);
            x.key(QStringLiteral("Escape"));
            QVERIFY2(m_session.waitUntil([&] { return !menuShown(); }),
                     "Escape did not close the menu");
        } else {
            x.key(opener);
            const std::optional<TopWindow> dialog = opened(QStringLiteral("Field Properties"));
            QVERIFY2(dialog, qPrintable(opener + QStringLiteral(" opened no Field Properties")));
            m_session.moment(QStringLiteral("dialog"));
            // The button comes up while the dialog is open, and the dialog is cancelled.
            x.release(1);
            QVERIFY2(escape(*dialog), "Escape did not close Field Properties");
        }

        // The pointer moves on over the band with no button held.
        x.moveTo(to + QPoint(120, 40));
        x.moveTo(to + QPoint(160, 60));
        m_session.moment(QStringLiteral("moved"));
        const QByteArray dragged = m_session.save(file, original);
        QVERIFY2(!dragged.isEmpty(), "Ctrl+S wrote nothing after the drag");
        const Place now = objectsIn(dragged).value(QStringLiteral("Region"));
        QVERIFY2(now == (Place{31, 6, 71, 12}),
                 qPrintable(QStringLiteral("Region stands at %1 after the window closed and the "
                                           "pointer moved on with no button held; the drag "
                                           "left it at (31,6)-(71,12)")
                                .arg(describe(now))));

        // One Undo: back where the press found it.
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+z")));
        const QByteArray undone = m_session.save(file, dragged);
        QVERIFY2(!undone.isEmpty(), "Ctrl+S wrote nothing after Undo");
        QCOMPARE(objectsIn(undone).value(QStringLiteral("Region")), (Place{20, 6, 60, 12}));
    }

    // A rubber band dragged over an empty part of the band, and while the button is
    // held Section Properties opens (F3): once it has closed and the pointer moves on
    // with no button held, the canvas shows what it showed before the press, with no
    // dotted rectangle left on it or following the pointer.
    void modalWindowLeavesNoRubberBand()
    {
        XServer& x = m_session.x();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        // Right of both fields (which end at 115 mm), within the band's 40 mm.
        const QPoint rest = at(band, 175, 37);
        x.moveTo(rest);
        const QImage before = settled(band);

        x.moveTo(at(band, 130, 3));
        x.press(1);
        x.moveTo(at(band, 150, 20));
        x.moveTo(at(band, 170, 35));
        // F3 opens the properties of the band the press made the current one.
        QVERIFY2(m_session.waitUntil([&] { return m_session.bandActive(BodyCaption); }),
                 "the press did not make the body the current band");
        m_session.moment(QStringLiteral("rubber-band"));
        x.key(QStringLiteral("F3"));
        const std::optional<TopWindow> dialog = opened(QStringLiteral("MAIN Body Properties"));
        QVERIFY2(dialog, "F3 opened no MAIN Body Properties");
        m_session.moment(QStringLiteral("dialog"));
        x.release(1);
        QVERIFY2(escape(*dialog), "Escape did not close MAIN Body Properties");

        x.moveTo(at(band, 160, 30));
        x.moveTo(rest);
        m_session.moment(QStringLiteral("moved"));
        const QImage after = settled(band);
        // (A failure leaves a picture of the screen: DesignerSession::finish.)
        QVERIFY2(after == before, "the canvas is not as it was before the rubber band: a dotted "
                                  "rectangle is left on it or follows the pointer");
    }

    // The band's height grip pressed and dragged 40 pixels down (the band shows 50 mm
    // instead of 40), and while the button is held F3 opens Section Properties: the
    // drag ends there, as its release would. The dialog shows 50; once it is cancelled
    // and the button is up, the band is no longer being dragged (the pointer over a
    // field names it in the status bar), the report is changed, and closing asks
    // whether to save it, Yes writing the 50 mm. Without a window manager and with one.
    void modalWindowEndsAGripDrag_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::newRow("F3, Section Properties") << false;
        QTest::newRow("F3, Section Properties, window manager") << true;
    }
    void modalWindowEndsAGripDrag()
    {
        QFETCH(bool, windowManager);
        if (windowManager) {
            m_session.stop();
            QString error;
            QVERIFY2(m_session.start(&error, Desktop::WindowManager), qPrintable(error));
        }
        XServer& x = m_session.x();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        const QString file = path(QStringLiteral("sales.vor"));
        QVERIFY(fileBytes(file).contains("<Height>40</Height>"));

        // The grip: the band's lower edge, the two pixels under its canvas.
        const QPoint grip(band.center().x(), band.bottom() + 1);
        x.moveTo(grip - QPoint(0, 4));
        x.moveTo(grip);
        x.press(1);
        for (int i = 1; i <= 4; ++i)
            x.moveTo(grip + QPoint(0, 10 * i));
        // 40 pixels are 10.6 mm: the canvas grows to 50 mm, 189 pixels.
        QRect grown;
        QVERIFY2(m_session.waitUntil([&] {
            grown = m_session.canvas(BodyCaption);
            return grown.height() >= 185;
        }),
                 qPrintable(QStringLiteral("the band did not follow the grip: its canvas is %1 "
                                           "pixels high")
                                .arg(grown.height())));
        m_session.moment(QStringLiteral("dragging"));

        x.key(QStringLiteral("F3"));
        const std::optional<TopWindow> dialog = opened(QStringLiteral("MAIN Body Properties"));
        QVERIFY2(dialog, "F3 opened no MAIN Body Properties");
        QString shown;
        QVERIFY2(m_session.waitUntil([&] {
            return (shown = m_session.textBeside(QStringLiteral("Section Height"))) == u"50";
        }),
                 qPrintable(
                     QStringLiteral("Section Properties shows the height %1, not 50").arg(shown)));
        m_session.moment(QStringLiteral("dialog"));
        x.release(1);
        QVERIFY2(escape(*dialog), "Escape did not close MAIN Body Properties");

        // The drag is over: the pointer, no button held, over Region names it.
        x.moveTo(at(band, 100, 38));
        x.moveTo(at(band, 30, 9));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session
                        .nameMatching([](const QString& n) {
                            return n.startsWith(u"Field (Region) = L,T:(20; 6)");
                        })
                        .isEmpty();
        }),
                 "the pointer over Region does not name it in the status bar: the band is "
                 "still being dragged");
        QCOMPARE(m_session.canvas(BodyCaption).height(), grown.height());
        m_session.moment(QStringLiteral("hover"));
        const QString caption = windowCaption();
        QVERIFY2(
            caption.endsWith(u"*)"),
            qPrintable(QStringLiteral("the report is not marked changed: \"%1\"").arg(caption)));

        const TopWindow main = m_session.mainWindow();
        x.requestClose(main);
        std::optional<TopWindow> question;
        QVERIFY2(m_session.waitUntil([&] {
            question = m_session.window(
                [&](const TopWindow& w) { return w.id != main.id && !w.title.isEmpty(); });
            return question || !m_session.running();
        }),
                 "closing the window neither asked nor closed");
        QVERIFY2(question, "the designer closed without asking to save the new height");
        m_session.moment(QStringLiteral("question"));
        QVERIFY(m_session.keysTo(*question, QStringLiteral("y")));
        QVERIFY2(m_session.waitUntil([&] { return !m_session.running(); }),
                 "the designer did not close after Yes");
        QVERIFY2(fileBytes(file).contains("<Height>50</Height>"),
                 "Yes did not save the body's height of 50 mm");
    }

    // The band's height grip pressed and dragged 40 pixels down (the band shows 50 mm
    // instead of 40), and while the button is held the report is closed: with Ctrl+W (its
    // own window), Alt+F4 or the window manager's close request (the main window). The
    // drag ends first, as its release would, so the report is changed and closing asks
    // whether to save it; Yes writes the 50 mm shown.
    void closingWhileAGripIsHeldAsks_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+W") << false << "ctrl+w";
        QTest::newRow("Ctrl+W, window manager") << true << "ctrl+w";
        QTest::newRow("Alt+F4, window manager") << true << "alt+F4";
        QTest::newRow("the main window's close request") << false << "close request";
    }
    void closingWhileAGripIsHeldAsks()
    {
        QFETCH(bool, windowManager);
        QFETCH(QString, way);
        if (windowManager) {
            m_session.stop();
            QString error;
            QVERIFY2(m_session.start(&error, Desktop::WindowManager), qPrintable(error));
        }
        XServer& x = m_session.x();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        const QString file = path(QStringLiteral("sales.vor"));
        QVERIFY(fileBytes(file).contains("<Height>40</Height>"));
        const TopWindow main = m_session.mainWindow();

        const QPoint grip(band.center().x(), band.bottom() + 1);
        x.moveTo(grip - QPoint(0, 4));
        x.moveTo(grip);
        x.press(1);
        for (int i = 1; i <= 4; ++i)
            x.moveTo(grip + QPoint(0, 10 * i));
        QRect grown;
        QVERIFY2(m_session.waitUntil([&] {
            grown = m_session.canvas(BodyCaption);
            return grown.height() >= 185;
        }),
                 qPrintable(QStringLiteral("the band did not follow the grip: its canvas is %1 "
                                           "pixels high")
                                .arg(grown.height())));
        m_session.moment(QStringLiteral("dragging"));

        if (way == u"close request")
            x.requestClose(main);
        else
            x.key(way);
        std::optional<TopWindow> question;
        QVERIFY2(m_session.waitUntil([&] {
            question = m_session.window(
                [&](const TopWindow& w) { return w.id != main.id && !w.title.isEmpty(); });
            return question || !m_session.running() || !m_session.canvas(BodyCaption).isValid();
        }),
                 qPrintable(way + QStringLiteral(" neither asked nor closed the report")));
        QVERIFY2(question, qPrintable(way + QStringLiteral(" closed the report without asking to "
                                                           "save the new height")));
        m_session.moment(QStringLiteral("question"));
        x.release(1);
        QVERIFY(m_session.keysTo(*question, QStringLiteral("y")));
        QVERIFY2(
            m_session.waitUntil([&] { return fileBytes(file).contains("<Height>50</Height>"); }),
            "Yes did not save the body's height of 50 mm");
    }

    // Two fields aligned with the toolbar's Align Left: closing the window asks whether
    // to save, and Yes writes the aligned fields.
    void alignThenCloseAsksToSave()
    {
        XServer& x = m_session.x();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        // A rubber band from the band's top-left corner over both fields; Align Left once
        // the status bar counts them.
        x.drag(band.topLeft() + QPoint(3, 3), band.topLeft() + QPoint(560, band.height() - 4));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.findNamed(QStringLiteral("2 Objects Selected")).isEmpty();
        }),
                 "the rubber band did not select both fields");
        QVERIFY(m_session.clickWidget(QStringLiteral("Align Left")));
        // The command has run once it can be undone.
        QVERIFY2(m_session.waitUntil([&] {
            return m_session.place(m_session.findNamed(QStringLiteral("Undo"))).isValid();
        }),
                 "Align Left left nothing to undo");
        m_session.moment(QStringLiteral("aligned"));
        const QString caption = windowCaption();

        const TopWindow main = m_session.mainWindow();
        x.requestClose(main);
        std::optional<TopWindow> question;
        QVERIFY2(m_session.waitUntil([&] {
            question = m_session.window(
                [&](const TopWindow& w) { return w.id != main.id && !w.title.isEmpty(); });
            return question || !m_session.running();
        }),
                 "closing the window neither asked nor closed");
        QVERIFY2(question, qPrintable(QStringLiteral("the designer closed without asking to save "
                                                     "the aligned fields (its caption was \"%1\")")
                                          .arg(caption)));
        m_session.moment(QStringLiteral("question"));
        QVERIFY(m_session.keysTo(*question, QStringLiteral("y")));
        QVERIFY2(m_session.waitUntil([&] { return !m_session.running(); }),
                 "the designer did not close after Yes");
        const QMap<QString, Place> saved = objectsIn(fileBytes(path(QStringLiteral("sales.vor"))));
        QVERIFY2(saved.value(QStringLiteral("Region")).X1 ==
                     saved.value(QStringLiteral("Amount")).X1,
                 qPrintable(QStringLiteral("Yes did not save the aligned fields: %1 and %2")
                                .arg(describe(saved.value(QStringLiteral("Region"))),
                                     describe(saved.value(QStringLiteral("Amount"))))));
    }

    // Save As with a name typed without ".vor" where that report exists: a question
    // comes before it is replaced, and No leaves it as it was.
    void saveAsAsksBeforeReplacing()
    {
        XServer& x = m_session.x();
        const QByteArray kept =
            fileBytes(Fixture).replace("<Name>Sales</Name>", "<Name>Kept</Name>");
        writeFile(QStringLiteral("sales.vor"), kept);
        QVERIFY(openFixture(QStringLiteral("draft.vor")).isValid());

        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+f"),
                                   QStringLiteral("a")));
        std::optional<TopWindow> dialog;
        QVERIFY2(m_session.waitUntil([&] {
            return (dialog = m_session.titled(QStringLiteral("Save As"))).has_value();
        }),
                 "File > Save As opened no dialog");
        m_session.moment(QStringLiteral("dialog"));
        QVERIFY(m_session.focus(*dialog));
        QVERIFY(m_session.typeInto(QStringLiteral("File name:"), QStringLiteral("sales")));
        m_session.moment(QStringLiteral("typed"));
        x.key(QStringLiteral("Return"));

        // The question comes (in the dialog or after it), or the file is written.
        const unsigned long mainId = m_session.mainWindow().id;
        auto isOpen = [&](unsigned long id) {
            return m_session.window([&](const TopWindow& w) { return w.id == id; }).has_value();
        };
        std::optional<TopWindow> question;
        bool replaced = false;
        QVERIFY2(m_session.waitUntil([&] {
            question = m_session.window([&](const TopWindow& w) {
                return w.id != mainId && w.id != dialog->id && !w.title.isEmpty();
            });
            replaced = fileBytes(path(QStringLiteral("sales.vor"))) != kept;
            return question || replaced;
        }),
                 "Save As \"sales\" neither asked nor saved");
        QVERIFY2(!replaced, "Save As \"sales\" replaced sales.vor without asking");
        m_session.moment(QStringLiteral("question"));
        // No (Escape): the report is not replaced; then the dialog, if it is still
        // there for another name, is cancelled.
        QVERIFY(m_session.keysTo(*question, QStringLiteral("Escape")));
        QVERIFY2(m_session.waitUntil([&] { return !isOpen(question->id); }),
                 "the question did not go away");
        if (isOpen(dialog->id)) {
            QVERIFY(m_session.keysTo(*dialog, QStringLiteral("Escape")));
            QVERIFY2(m_session.waitUntil([&] { return !isOpen(dialog->id); }),
                     "Escape did not close the Save As dialog");
        }
        QCOMPARE(fileBytes(path(QStringLiteral("sales.vor"))), kept);
    }

    // A report file without groups (windows-1254, as another program may write one):
    // Report > Insert Group... "X" and Enter by keys give the report its one group, and
    // a field drawn in its band with the field tool is saved by Ctrl+S. The designer
    // closed and started again on the file shows the same band with the field in it, at
    // its place, and the group ends in a body as a new report's does.
    void insertGroupIntoAReportWithoutGroups()
    {
        XServer& x = m_session.x();
        const QString file = path(QStringLiteral("nogroup.vor"));
        const QString window = QStringLiteral("NoGroup (nogroup.vor)");
        writeFile(QStringLiteral("nogroup.vor"),
                  "<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n"
                  "<REPORT><Name>NoGroup</Name></REPORT>\r\n");
        QString error;
        QVERIFY2(m_session.open(file, m_session.folder(), window, &error), qPrintable(error));
        m_session.moment(QStringLiteral("opened"));

        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+r"),
                                   QStringLiteral("i")));
        const std::optional<TopWindow> input = opened(QStringLiteral("Insert Group"));
        QVERIFY2(input, "Report > Insert Group... opened no Insert Group box");
        m_session.moment(QStringLiteral("input"));
        QVERIFY(m_session.focus(*input));
        x.type(QStringLiteral("X"));
        x.key(QStringLiteral("Return"));
        // The group's first band: its body, or the header of a group without one.
        const QStringList groupBands{QStringLiteral("X Header"), QStringLiteral("X Body"),
                                     QStringLiteral("X Footer")};
        auto shownBands = [&] {
            QStringList shown;
            for (const QString& b : groupBands)
                if (m_session.canvas(b).isValid())
                    shown << b;
            return shown;
        };
        QStringList bands;
        QVERIFY2(m_session.waitUntil([&] { return !(bands = shownBands()).isEmpty(); }),
                 "Insert Group \"X\" showed no band of group X");
        const QString band =
            bands.contains(QStringLiteral("X Body")) ? QStringLiteral("X Body") : bands.first();
        m_session.moment(QStringLiteral("inserted"));

        // The band made the active one, as a user clicks it, then the field tool.
        QRect canvas = m_session.canvas(band);
        x.click(at(canvas, 100, 15));
        QVERIFY2(m_session.waitUntil([&] { return m_session.bandActive(band); }),
                 qPrintable(QStringLiteral("a click did not make %1 the current band").arg(band)));
        QVERIFY(m_session.armTool(QStringLiteral("New Field")));
        x.drag(at(canvas, 20, 5), at(canvas, 60, 12));
        const QByteArray saved = m_session.save(file, fileBytes(file));
        QVERIFY2(!saved.isEmpty(), "Ctrl+S wrote nothing after the field was drawn");
        m_session.moment(QStringLiteral("saved"));
        const QMap<QString, Place> objects = objectsIn(saved);
        QVERIFY2(objects.size() == 1, saved.constData());
        const QString& field = objects.firstKey();
        const Place place = objects.first();

        // Closed (nothing to ask: it is saved) and started again on the file.
        x.requestClose(m_session.mainWindow());
        QVERIFY2(m_session.waitForExit(), "the designer did not close after its report was saved");
        QVERIFY2(m_session.open(file, m_session.folder(), window, &error), qPrintable(error));
        QVERIFY2(m_session.waitUntil([&] { return shownBands() == bands; }),
                 qPrintable(QStringLiteral("opened again, the report shows the bands \"%1\", not "
                                           "\"%2\" as saved")
                                .arg(shownBands().join(QStringLiteral("\", \"")),
                                     bands.join(QStringLiteral("\", \"")))));
        m_session.moment(QStringLiteral("reopened"));
        // The field is where it was drawn: a click inside it shows it in the status bar.
        QVERIFY2(m_session.waitUntil([&] { return (canvas = m_session.canvas(band)).isValid(); }),
                 qPrintable(QStringLiteral("opened again, the %1 band is not shown").arg(band)));
        x.click(at(canvas, place.X1 + 2, place.Y1 + 2));
        const QString info =
            QStringLiteral("Field (%1) = L,T:(%2; %3)").arg(field).arg(place.X1).arg(place.Y1);
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.nameMatching([&](const QString& n) { return n.startsWith(info); })
                        .isEmpty();
        }),
                 qPrintable(QStringLiteral("opened again, a click in the %1 band at %2 found no "
                                           "field %3 there")
                                .arg(band, describe(place), field)));
        m_session.moment(QStringLiteral("field-found"));
        QCOMPARE(bands, QStringList{QStringLiteral("X Body")});
    }

    // Report > Insert Group... "Sales 2026" and Enter by keys: a box over the prompt says
    // why the name is refused, and Enter there leaves the prompt open with the name
    // chosen for mending; "Sales2026" typed over it and Enter insert the group.
    void insertGroupRefusesANameSayingWhy()
    {
        XServer& x = m_session.x();
        QVERIFY(openFixture(QStringLiteral("sales.vor")).isValid());
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+r"),
                                   QStringLiteral("i")));
        const std::optional<TopWindow> input = opened(QStringLiteral("Insert Group"));
        QVERIFY2(input, "Report > Insert Group... opened no Insert Group box");
        QVERIFY(m_session.focus(*input));
        x.type(QStringLiteral("Sales 2026"));
        x.key(QStringLiteral("Return"));

        const QString why = QStringLiteral("Name contains illegal character ( )");
        std::optional<TopWindow> box;
        QVERIFY2(m_session.waitUntil([&] {
            box = m_session.window([&](const TopWindow& w) {
                return w.id != input->id && w.id != m_session.mainWindow().id &&
                       w.title.startsWith(QStringLiteral("Insert Group"));
            });
            return box && !m_session.findNamed(why).isEmpty();
        }),
                 qPrintable(QStringLiteral("Enter on \"Sales 2026\" showed no box saying \"%1\" "
                                           "(windows: %2)")
                                .arg(why, m_session.windowTitles())));
        m_session.moment(QStringLiteral("refused"));
        QVERIFY(m_session.keysTo(*box, QStringLiteral("Return")));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == box->id; });
        }),
                 "Enter did not close the box that refused the name");
        QString kept;
        QVERIFY2(m_session.waitUntil([&] {
            A11yTree& tree = m_session.tree();
            const std::optional<Accessible> prompt =
                m_session.windowObject(QStringLiteral("Insert Group"));
            const QList<Accessible> box =
                prompt ? tree.find(*prompt,
                                   [&](const Accessible& a) { return tree.roleName(a) == u"text"; })
                       : QList<Accessible>();
            kept = box.isEmpty() ? QString() : tree.text(box.last());
            return kept == QStringLiteral("Sales 2026");
        }),
                 qPrintable(QStringLiteral("after the refusal the Insert Group box holds \"%1\", "
                                           "not the refused name (windows: %2)")
                                .arg(kept, m_session.windowTitles())));
        m_session.moment(QStringLiteral("kept"));

        // The name mended in the box.
        QVERIFY(m_session.keysTo(*input, QStringLiteral("End")));
        QVERIFY(m_session.keysTo(*input, QStringLiteral("shift+Home")));
        x.type(QStringLiteral("Sales2026"));
        x.key(QStringLiteral("Return"));
        QVERIFY2(m_session.waitUntil([&] {
            return m_session.canvas(QStringLiteral("Sales2026 Header")).isValid();
        }),
                 "Insert Group \"Sales2026\" showed no band of the group");
        m_session.moment(QStringLiteral("inserted"));
    }

private:
    // The first shown object inside the window titled `title` that `match` accepts;
    // empty when there is none.
    std::optional<Accessible> inWindow(const QString& title,
                                       const std::function<bool(const Accessible&)>& match)
    {
        A11yTree& tree = m_session.tree();
        const QList<Accessible> dialog = m_session.findNamed(title);
        if (dialog.isEmpty())
            return std::nullopt;
        const QList<Accessible> chain = tree.find(dialog.last(), match);
        return chain.isEmpty() ? std::nullopt : std::optional<Accessible>(chain.last());
    }

    // The script box on the dialog's current tab: the one large text box shown there
    // (the dialogs' other boxes are single lines or on tabs not shown).
    QRect scriptBoxIn(const QString& dialog)
    {
        A11yTree& tree = m_session.tree();
        QRect found;
        inWindow(dialog, [&](const Accessible& a) {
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

private Q_SLOTS:
    // Every script box of the report, group and section dialogs, double-clicked with the
    // pointer, opens the script window titled with the script's owner, and the designer
    // lives on. The group and section captions join a name handed out as a temporary to
    // the kind of script.
    void scriptBoxesOpenTheScriptWindow_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dialog");
        // Per script box: its tab, then the script window's title.
        QTest::addColumn<QList<QPair<QString, QString>>>("boxes");
        using Boxes = QList<QPair<QString, QString>>;
        QTest::newRow("section") << "F3"
                                 << "MAIN Body Properties"
                                 << Boxes{{"Pre Script", "Edit - [MAIN Body PreScript]"},
                                          {"Show Script", "Edit - [MAIN Body ShowScript]"}};
        QTest::newRow("group") << "F2"
                               << "VorGroup (MAIN) Properties"
                               << Boxes{{"Pre Script", "Edit - [MAIN PreScript]"},
                                        {"Show Script", "Edit - [MAIN ShowScript]"}};
        QTest::newRow("report") << "F6"
                                << "Report Properties"
                                << Boxes{{"Pre Script", "Edit - [Report PreScript]"},
                                         {"Script", "Edit - [Report ShowScript]"},
                                         {"Page Post Script", "Edit - [Report Page Post Script]"}};
    }

    void scriptBoxesOpenTheScriptWindow()
    {
        QFETCH(QString, key);
        QFETCH(QString, dialog);
        using Boxes = QList<QPair<QString, QString>>;
        QFETCH(Boxes, boxes);
        XServer& x = m_session.x();
        A11yTree& tree = m_session.tree();
        const QString report = QStringLiteral("invoices.vor");
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/invoices.vor"),
                            path(report)));
        QFile::setPermissions(path(report), QFile::ReadOwner | QFile::WriteOwner);
        startDesigner(report);
        if (QTest::currentTestFailed())
            return;

        // The MAIN Body band becomes the active band, whose group and section the
        // dialogs edit.
        QRect band;
        QVERIFY2(
            m_session.waitUntil([&] { return (band = m_session.canvas(BodyCaption)).isValid(); }),
            "the MAIN Body band is not shown");
        x.click(band.topLeft() + QPoint(3, 3));
        QVERIFY2(m_session.waitUntil([&] { return m_session.bandActive(BodyCaption); }),
                 "a click did not make MAIN Body the current band");
        QVERIFY(m_session.keysTo(m_session.mainWindow(), key));
        std::optional<TopWindow> owner;
        QVERIFY2(
            m_session.waitUntil([&] { return (owner = m_session.titledAs(dialog)).has_value(); }),
            qPrintable(QStringLiteral("%1 opened no \"%2\"").arg(key, dialog)));

        for (const auto& entry : boxes) {
            // Named copies: the lambdas below capture them, and clang 14 cannot capture
            // a structured binding.
            const QString tab = entry.first;
            const QString title = entry.second;
            QRect tabButton;
            QVERIFY2(m_session.waitUntil([&] {
                const std::optional<Accessible> found = inWindow(dialog, [&](const Accessible& a) {
                    return tree.roleName(a) == u"page tab" && tree.name(a) == tab;
                });
                return found && (tabButton = tree.extents(*found)).isValid();
            }),
                     qPrintable(QStringLiteral("no tab \"%1\"").arg(tab)));
            QVERIFY(m_session.focus(*owner));
            x.click(tabButton.center());
            QRect box;
            QVERIFY2(m_session.waitUntil([&] { return (box = scriptBoxIn(dialog)).isValid(); }),
                     qPrintable(QStringLiteral("the tab \"%1\" shows no script box").arg(tab)));
            x.doubleClick(box.center());
            std::optional<TopWindow> script;
            QVERIFY2(m_session.waitUntil([&] {
                script = m_session.titledAs(title);
                return script || !m_session.running();
            }),
                     qPrintable(QStringLiteral("a double click in the %1 box opened no \"%2\" "
                                               "(the windows: \"%3\")")
                                    .arg(tab, title, m_session.windowTitles())));
            QVERIFY2(m_session.running(),
                     qPrintable(QStringLiteral("the designer ended after a double click in the "
                                               "%1 box of \"%2\"")
                                    .arg(tab, dialog)));
            m_session.moment(QString::fromLatin1(QTest::currentDataTag()) + u"-script-window");
            // Closed unchanged: no question, back to the dialog.
            x.requestClose(*script);
            QVERIFY2(m_session.waitUntil([&] {
                return !m_session.window([&](const TopWindow& w) { return w.id == script->id; });
            }),
                     qPrintable(QStringLiteral("\"%1\" did not close").arg(title)));
        }
        QVERIFY(m_session.keysTo(*owner, QStringLiteral("Escape")));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == owner->id; });
        }),
                 qPrintable(QStringLiteral("Escape did not close \"%1\"").arg(dialog)));
        QVERIFY(m_session.running());
        QVERIFY(!m_session.mainWindow().title.isEmpty());
    }

    // The script window's File > Write to File (Ctrl+W) by keys: its dialog opens with
    // an empty name box ("*.txt" is its filter's), so Enter writes nothing and the dialog
    // stays; "*.txt" typed and Enter is refused with a box saying why, and the dialog
    // stays. No file named "*.txt" is written in the program's current folder.
    void scriptWindowWritesNoPatternFile()
    {
        XServer& x = m_session.x();
        A11yTree& tree = m_session.tree();
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        const QString pattern = path(QStringLiteral("*.txt"));
        x.click(band.topLeft() + QPoint(3, 3));
        QVERIFY2(m_session.waitUntil([&] { return m_session.bandActive(BodyCaption); }),
                 "a click did not make MAIN Body the current band");
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F3")));
        const QString dialog = QStringLiteral("MAIN Body Properties");
        std::optional<TopWindow> owner;
        QVERIFY2(
            m_session.waitUntil([&] { return (owner = m_session.titledAs(dialog)).has_value(); }),
            "F3 opened no \"MAIN Body Properties\"");
        QRect tabButton;
        QVERIFY2(m_session.waitUntil([&] {
            const std::optional<Accessible> found = inWindow(dialog, [&](const Accessible& a) {
                return tree.roleName(a) == u"page tab" && tree.name(a) == u"Pre Script";
            });
            return found && (tabButton = tree.extents(*found)).isValid();
        }),
                 "no tab \"Pre Script\"");
        QVERIFY(m_session.focus(*owner));
        x.click(tabButton.center());
        QRect box;
        QVERIFY2(m_session.waitUntil([&] { return (box = scriptBoxIn(dialog)).isValid(); }),
                 "the tab \"Pre Script\" shows no script box");
        x.doubleClick(box.center());
        std::optional<TopWindow> script;
        QVERIFY2(m_session.waitUntil([&] {
            return (script = m_session.titledAs(QStringLiteral("Edit - [MAIN Body PreScript]")))
                .has_value();
        }),
                 "a double click in the Pre Script box opened no script window");

        QVERIFY(m_session.keysTo(*script, QStringLiteral("ctrl+w")));
        std::optional<TopWindow> write;
        QVERIFY2(m_session.waitUntil([&] {
            return (write = m_session.titledAs(QStringLiteral("Write Text To File"))).has_value();
        }),
                 "Ctrl+W in the script window opened no \"Write Text To File\" dialog");
        m_session.moment(QStringLiteral("dialog"));
        const auto stillOpen = [&](const TopWindow& w) {
            return m_session.window([&](const TopWindow& t) { return t.id == w.id; }).has_value();
        };
        // Enter as the dialog opens.
        QVERIFY(m_session.keysTo(*write, QStringLiteral("Return")));
        QTest::qWait(500);
        QVERIFY2(!QFile::exists(pattern), "Enter in the opened dialog wrote a file named *.txt");
        QVERIFY2(stillOpen(*write), "Enter in the opened dialog closed it");

        // "*.txt" typed into the name box and Enter.
        QVERIFY(m_session.focus(*write));
        QVERIFY(m_session.typeInto(QStringLiteral("File name:"), QStringLiteral("*.txt")));
        x.key(QStringLiteral("Return"));
        std::optional<TopWindow> refusal;
        QVERIFY2(m_session.waitUntil([&] {
            refusal = m_session.window([&](const TopWindow& w) {
                return w.id != write->id &&
                       w.title.startsWith(QStringLiteral("Write Text To File"));
            });
            return refusal.has_value() || QFile::exists(pattern);
        }),
                 qPrintable(QStringLiteral("\"*.txt\" and Enter neither said why nor did anything "
                                           "(windows: %1)")
                                .arg(m_session.windowTitles())));
        QVERIFY2(!QFile::exists(pattern), "\"*.txt\" and Enter wrote a file named *.txt");
        m_session.moment(QStringLiteral("refused"));
        QVERIFY(m_session.keysTo(*refusal, QStringLiteral("Return")));
        QVERIFY2(m_session.waitUntil([&] { return !stillOpen(*refusal); }),
                 "Enter did not close the box that refused \"*.txt\"");
        QVERIFY2(stillOpen(*write), "the refusal closed the Write Text To File dialog");
        QVERIFY2(escape(*write), "Escape did not close the Write Text To File dialog");
        QVERIFY2(!QFile::exists(pattern), "a file named *.txt was written");
        QCOMPARE(QDir(m_session.folder()).entryList({QStringLiteral("*.txt")}, QDir::Files),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDesignerInput)
#include "tst_designerinput.moc"
