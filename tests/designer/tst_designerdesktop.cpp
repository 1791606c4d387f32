// The designer on a desktop with a window manager (openbox), which frames, places and
// activates its windows as a user's desktop does: what only shows there. Real pointer
// and key input (DesignerSession), one designer session per case.
#include "designer/DesignerActions.h"
#include "tests/designer/DesignerSession.h"
#include "tests/support/PdfFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <clocale>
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
const QString ViewerProgram = QStringLiteral(VOR_BUILD_DIR "/viewer/vorpane");

// How long the walk waits for a window to show once the program has handled the input
// that opens it.
constexpr int SettleTime = 500;
// How deep the walk goes: the windows a command opens are the first level, what their
// controls open the second, and so on; deeper windows are checked, not walked.
constexpr int MaxDepth = 3;
// The most items a script box's menu has.
constexpr int ScriptMenuItems = 11;
// Controls that end, commit or undo what their window holds, end the program or leave
// it (the text export opens the desktop's text viewer, a file dialog's Open and Save
// choose a file, Qt's colour dialog picks from the screen), or only move within their
// window: none of them opens a window of the program, and the walk uses none of them.
const QStringList NotOpeners = {
    QStringLiteral("OK"),
    QStringLiteral("Cancel"),
    QStringLiteral("Close"),
    QStringLiteral("Close All"),
    QStringLiteral("Exit"),
    QStringLiteral("Update"),
    QStringLiteral("Apply"),
    QStringLiteral("Delete"),
    QStringLiteral("Del Query"),
    QStringLiteral("Defaults"),
    QStringLiteral("Select"),
    QStringLiteral("Yes"),
    QStringLiteral("No"),
    QStringLiteral("Yes to All"),
    QStringLiteral("No to All"),
    QStringLiteral("Abort"),
    QStringLiteral("Retry"),
    QStringLiteral("Ignore"),
    QStringLiteral("Open"),
    QStringLiteral("Save"),
    QStringLiteral("Back"),
    QStringLiteral("Forward"),
    QStringLiteral("Parent Directory"),
    QStringLiteral("Create New Folder"),
    QStringLiteral("List View"),
    QStringLiteral("Detail View"),
    QStringLiteral("Pick Screen Color"),
    QStringLiteral("View as a text file."),
    QStringLiteral("\u2191"),
    QStringLiteral("\u2193"),
};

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
    // The session's screen.
    QRect m_screen;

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
        const QList<Accessible> chain =
            m_session.findNamed([&](const QString& n) { return n.startsWith(title); });
        return chain.isEmpty() ? std::pair<QRect, int>() : reportWindowPlace(chain.last());
    }
    // Where the report window `w` stands, and the top of its designer.
    std::pair<QRect, int> reportWindowPlace(const Accessible& w)
    {
        A11yTree& tree = m_session.tree();
        const QRect whole = tree.extents(w);
        const QList<Accessible> inside = tree.children(w);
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
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+f"),
                                   QStringLiteral("x")));
        QVERIFY2(m_session.waitForExit(), "File > Exit did not end the designer");
    }

    // Writes the report the walks open as front.vor, with its database: the products
    // report with a group of a name as long as a group's name may be, and a parameter
    // that its query reads: the first category printed, one page each.
    void writeFront()
    {
        QFile grouped(Grouped);
        QVERIFY(grouped.open(QIODevice::ReadOnly));
        QByteArray bytes = grouped.readAll();
        bytes.replace("<Name>Category</Name>",
                      QByteArray("<Name>" + LongGroup.toLatin1() + "</Name>"));
        bytes.replace("<Name>Products</Name>\n",
                      "<Name>Products</Name>\n<PARAMETERS><PARAMETER><ParameterName>From"
                      "</ParameterName><ParameterValue>A</ParameterValue><DataType>T</DataType>"
                      "</PARAMETER></PARAMETERS>\n");
        bytes.replace("[Category.", QByteArray("[" + LongGroup.toLatin1() + "."));
        bytes.replace("FROM products ORDER BY",
                      "FROM products WHERE category >= '@From@' ORDER BY");
        writeFile(QStringLiteral("front.vor"), bytes);
        const QString db = path(QStringLiteral("example.sqlite"));
        if (!QFile::exists(db))
            QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/example.sqlite"),
                                db));
    }

    // Where the report window whose title starts with `title` is, and where the
    // designer window it holds (its bands, scroll bars and status bar) is; empty while
    // it is not shown.
    std::pair<QRect, QRect> reportAndContent(const QString& title)
    {
        A11yTree& tree = m_session.tree();
        const QList<Accessible> chain =
            m_session.findNamed([&](const QString& n) { return n.startsWith(title); });
        if (chain.isEmpty())
            return {};
        const QList<Accessible> inside = tree.children(chain.last());
        return {tree.extents(chain.last()),
                inside.isEmpty() ? QRect() : tree.extents(inside.first())};
    }

    // Why the frame of `w` is not whole on the screen; empty when it is.
    QString offScreen(const TopWindow& w)
    {
        const QRect frame = m_session.x().frame(w);
        if (m_screen.contains(frame))
            return QString();
        return QStringLiteral("the frame of \"%1\" is at %2,%3 %4x%5 on a screen of %6x%7")
            .arg(w.title.left(60))
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(m_screen.width())
            .arg(m_screen.height());
    }

    // ---- The walk: every window the program opens from one place ----

    // A control of a window as the accessibility tree shows it.
    struct Control
    {
        QString role;
        QString name;
        QRect place;
        bool operator==(const Control&) const = default;
    };

    // What one walk has seen.
    struct Walk
    {
        QSet<unsigned long> open;      // the windows the walk holds open, the root's first
        QSet<QString> walked;          // kinds of window whose controls were used
        QHash<QString, QString> opens; // a control (key) -> the kind of window it opened
        QStringList checked;           // each window checked: its title, and how it came
        QStringList cut;               // the windows whose title openbox cuts
        QStringList off;               // the windows whose frame is not whole on the screen
        QStringList stuck;             // windows the walk could not use or close
        QElapsedTimer clock;
    };
    Walk m_walk;

    // A window's title without the program's name that Qt adds after a dash.
    static QString bareTitle(const TopWindow& w)
    {
        const qsizetype dash = w.title.lastIndexOf(u" \u2014 ");
        return dash < 0 ? w.title : w.title.left(dash);
    }

    // The program's windows that the walk has not met yet, the topmost last.
    QList<TopWindow> newWindows()
    {
        QList<TopWindow> out;
        for (const TopWindow& w : m_session.x().windows(m_session.pid()))
            if (!w.popup && !m_walk.open.contains(w.id))
                out << w;
        return out;
    }

    bool isOpen(const TopWindow& w)
    {
        return m_session.window([&](const TopWindow& o) { return o.id == w.id; }).has_value();
    }

    // The window's object in the accessibility tree: the program's window that lies
    // where the window manager has put it, and of two there (a window as large as the
    // screen lets it, and another), the one named by its title. The controls found in it
    // are where they are on the screen once it does.
    std::optional<Accessible> accessibleOf(const TopWindow& w)
    {
        A11yTree& tree = m_session.tree();
        std::optional<Accessible> found;
        m_session.waitUntil(
            [&] {
                const QRect inner = m_session.x().geometry(w);
                const std::optional<Accessible> app = tree.application(m_session.pid());
                if (!app || !inner.isValid())
                    return false;
                for (const Accessible& a : tree.children(*app)) {
                    if (tree.extents(a) != inner)
                        continue;
                    const QString name = tree.name(a);
                    if (!found || (!name.isEmpty() && w.title.startsWith(name)))
                        found = a;
                }
                return found.has_value();
            },
            10000);
        return found;
    }

    // The shown and enabled controls of the roles `roles` below `root`.
    QList<Control> controlsOf(const Accessible& root, const QStringList& roles)
    {
        A11yTree& tree = m_session.tree();
        QList<Control> out;
        tree.find(root, [&](const Accessible& a) {
            const QString role = tree.roleName(a);
            if (!roles.contains(role) || !tree.enabled(a))
                return false;
            const QRect r = tree.extents(a);
            if (r.width() > 0 && r.height() > 0)
                out << Control{role, tree.name(a), r};
            return false;
        });
        return out;
    }

    // The popup menu on the screen, once one is.
    std::optional<Accessible> shownPopup()
    {
        std::optional<Accessible> popup;
        m_session.waitUntil([&] {
            A11yTree& tree = m_session.tree();
            const std::optional<Accessible> app = tree.application(m_session.pid());
            if (!app)
                return false;
            const QList<Accessible> chain = tree.find(*app, [&](const Accessible& a) {
                return tree.roleName(a) == u"popup menu" && tree.extents(a).width() > 0;
            });
            if (!chain.isEmpty())
                popup = chain.last();
            return popup.has_value();
        });
        return popup;
    }

    // The kind of window a title names: the title without what it names in brackets
    // or parentheses, which the same window shows for another script or group ("Edit -
    // [MAIN PreScript]", "VorGroup (MAIN) Properties"). The walk uses the controls of
    // one window of a kind.
    static QString kind(const TopWindow& w)
    {
        static const QRegularExpression named(QStringLiteral("\\([^)]*\\)|\\[[^]]*\\]"));
        return QString(bareTitle(w)).replace(named, QStringLiteral("()"));
    }

    // The walk's name of control `c` of window `in`. A control whose caption ends in
    // "..." opens the same window wherever it is (Help...).
    static QString key(const TopWindow& in, const Control& c)
    {
        if (c.name.endsWith(u"..."))
            return c.role + u'/' + c.name;
        return kind(in) + u'/' + c.role + u'/' + c.name;
    }

    // Whether the walk is to use control `c` of window `in`: it is no control that ends
    // its window or the program, and what it opened before was not walked yet.
    bool worthUsing(const TopWindow& in, const Control& c) const
    {
        if (c.name.isEmpty() || NotOpeners.contains(c.name))
            return false;
        const auto opened = m_walk.opens.constFind(key(in, c));
        return opened == m_walk.opens.constEnd() || !m_walk.walked.contains(*opened);
    }

    // After `c` was used: every window that opens is checked, walked and closed.
    void afterUsing(const Control& c, const TopWindow& from, int depth)
    {
        settle();
        const QList<TopWindow> opened = newWindows();
        if (opened.isEmpty())
            return;
        m_walk.opens.insert(key(from, c), kind(opened.last()));
        const QString how = bareTitle(from) + QStringLiteral(" > ") + c.name;
        handleNew(depth, how);
        // What comes once those windows are closed (the preview after the parameter
        // prompt): the program has run what followed them once it answers again.
        for (int round = 0; round < 5 && settle(); ++round)
            handleNew(depth, how + QStringLiteral(", then"));
    }

    // Whether a window opens once the program answers again: it has handled the input
    // before, and shown what the input opens (a modal window answers from its own loop).
    bool settle()
    {
        m_session.waitUntil(
            [&] { return m_session.tree().application(m_session.pid()).has_value(); });
        return m_session.waitUntil([&] { return !newWindows().isEmpty(); }, SettleTime);
    }

    // Checks how openbox shows the title of `w`, which came by `how`, and that its frame
    // is whole on the screen; false for a window without a title bar.
    bool checkTitle(const TopWindow& w, const QString& how)
    {
        QRect frame;
        QRect inner;
        // A window without a frame (the about box) shows no title.
        const bool framed = m_session.waitUntil(
            [&] {
                frame = m_session.x().frame(w);
                inner = m_session.x().geometry(w);
                return frame.top() < inner.top();
            },
            5000);
        if (!framed) {
            m_walk.checked << QStringLiteral("\"%1\" (%2, no title bar)").arg(w.title, how);
            return false;
        }
        m_walk.checked << QStringLiteral("\"%1\" (%2)").arg(w.title, how);
        m_session.moment(bareTitle(w).left(40));
        QFont font(QStringLiteral("sans"));
        font.setPointSizeF(8);
        font.setBold(true);
        const int bar = inner.top() - frame.top();
        const int need = QFontMetrics(font).horizontalAdvance(w.title) + 5 * bar;
        if (frame.width() < need)
            m_walk.cut << QStringLiteral("\"%1\" (%2) is %3 pixels wide, its title needs %4")
                              .arg(w.title, how)
                              .arg(frame.width())
                              .arg(need);
        // The program may move it there once the window manager has framed it.
        QString off;
        if (!m_session.waitUntil([&] { return (off = offScreen(w)).isEmpty(); }, 2000))
            m_walk.off << QStringLiteral("%1 (%2)").arg(off, how);
        return true;
    }

    // Every window that is open and new to the walk, topmost first: checked, walked
    // (below `MaxDepth`) and closed.
    void handleNew(int depth, const QString& how)
    {
        for (int round = 0; round < 10; ++round) {
            const QList<TopWindow> fresh = newWindows();
            if (fresh.isEmpty())
                return;
            const TopWindow& w = fresh.last();
            m_walk.open.insert(w.id);
            // A window without a title bar (the about box) is not looked into.
            if (checkTitle(w, how) && depth <= MaxDepth)
                walkControls(w, depth);
            closeWindow(w, depth);
            m_walk.open.remove(w.id);
        }
    }

    // The windows that open as a window closes (a question whether to keep a changed
    // script): checked, then answered No, so that the window closes without keeping
    // what the walk changed; one without No is closed.
    void answerNew(int depth, const QString& how)
    {
        for (int round = 0; round < 10; ++round) {
            const QList<TopWindow> fresh = newWindows();
            if (fresh.isEmpty())
                return;
            const TopWindow& w = fresh.last();
            m_walk.open.insert(w.id);
            checkTitle(w, how);
            if (const std::optional<Accessible> window = accessibleOf(w)) {
                for (const Control& c : controlsOf(*window, {QStringLiteral("push button")})) {
                    if (c.name == u"No") {
                        m_session.x().click(c.place.center());
                        m_session.waitUntil([&] { return !isOpen(w); }, 10000);
                        break;
                    }
                }
            }
            if (isOpen(w))
                closeWindow(w, depth);
            m_walk.open.remove(w.id);
        }
    }

    // Closes `w` through the window manager (its close request), else with Escape; a
    // window that opens meanwhile (a question) is walked and closed first.
    void closeWindow(const TopWindow& w, int depth)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            handleNew(depth + 1, QStringLiteral("before closing ") + bareTitle(w));
            if (!isOpen(w))
                return;
            if (attempt == 0)
                m_session.x().requestClose(w);
            else
                m_session.keysTo(w, QStringLiteral("Escape"));
            m_session.waitUntil([&] { return !isOpen(w) || !newWindows().isEmpty(); }, 10000);
            answerNew(depth + 1, QStringLiteral("closing ") + bareTitle(w));
            if (!isOpen(w))
                return;
        }
        m_walk.stuck << w.title + QStringLiteral(": did not close");
    }

    // Whether `tab` of `window` is the current one, its page shown: Qt marks the current
    // tab of a tab bar as focused.
    bool tabCurrent(const Accessible& window, const Control& tab)
    {
        A11yTree& tree = m_session.tree();
        return !tree.find(window,
                          [&](const Accessible& a) {
                              return tree.roleName(a) == u"page tab" && tree.name(a) == tab.name &&
                                     tree.focused(a);
                          })
                    .isEmpty();
    }

    // The items of the menu that clicking `opener` pops up: each enabled one that may
    // open a window is chosen in turn, the menu popped up anew each time. A submenu
    // (the recent reports, the kinds of object to select) opens no window.
    void walkMenu(const TopWindow& w, const Control& opener, int button, int depth)
    {
        // The window has the keys first: openbox may take a click on a window it has
        // not yet activated for itself.
        auto popUp = [&]() -> std::optional<Accessible> {
            for (int attempt = 0; attempt < 2; ++attempt) {
                if (!m_session.focus(w))
                    return std::nullopt;
                m_session.x().click(opener.place.center(), button);
                if (std::optional<Accessible> popup = shownPopup())
                    return popup;
            }
            return std::nullopt;
        };
        std::optional<Accessible> popup = popUp();
        if (!popup) {
            m_walk.stuck
                << QStringLiteral("%1: \"%2\" popped up no menu").arg(w.title, opener.name);
            return;
        }
        QStringList items;
        A11yTree& tree = m_session.tree();
        for (const Accessible& item : tree.children(*popup)) {
            if (tree.roleName(item) == u"menu item" && tree.enabled(item) &&
                tree.children(item).isEmpty())
                items << tree.name(item);
        }
        m_session.x().key(QStringLiteral("Escape"));
        if (!m_session.waitUntil([&] { return !m_session.popupShown(); })) {
            m_walk.stuck << QStringLiteral("%1: Escape left the menu of \"%2\" open")
                                .arg(w.title, opener.name);
            return;
        }
        for (const QString& name : std::as_const(items)) {
            const Control item{QStringLiteral("menu item"), name, {}};
            if (!worthUsing(w, item) || !isOpen(w))
                continue;
            handleNew(depth, bareTitle(w));
            popup = popUp();
            if (!popup)
                continue;
            if (!m_session.clickWidget(name, popup)) {
                m_session.x().key(QStringLiteral("Escape"));
                continue;
            }
            afterUsing(item, w, depth);
        }
    }

    // The labels that show a value and take a click (a colour, a font): those with a
    // caption on their left on the same line. A caption has none.
    static QList<Control> valueLabels(const QList<Control>& controls)
    {
        QList<Control> out;
        for (const Control& c : controls) {
            if (c.role != u"label")
                continue;
            for (const Control& caption : controls) {
                if (caption.role == u"label" && caption.place.right() < c.place.left() &&
                    caption.place.top() < c.place.bottom() &&
                    c.place.top() < caption.place.bottom()) {
                    out << c;
                    break;
                }
            }
        }
        return out;
    }

    // The menu of a script box, which the accessibility tree does not show (a popup is
    // no child of its window there): its items one after the other with the arrow key,
    // as many times as it has items at most. It is the same menu in every script box.
    void walkScriptMenu(const TopWindow& w, const Control& box, int depth)
    {
        const Control menu{QStringLiteral("script menu"), QStringLiteral("script menu"), {}};
        if (m_walk.walked.contains(menu.name))
            return;
        m_walk.walked.insert(menu.name);
        for (int item = 1; item <= ScriptMenuItems && isOpen(w); ++item) {
            handleNew(depth, bareTitle(w));
            if (!m_session.focus(w))
                return;
            m_session.x().click(box.place.center(), 3);
            // The items' keys go to the menu once it is open.
            if (!m_session.waitUntil([&] { return m_session.popupShown(); })) {
                m_walk.stuck << QStringLiteral("%1: the script box popped up no menu").arg(w.title);
                return;
            }
            for (int down = 0; down < item; ++down)
                m_session.x().key(QStringLiteral("Down"));
            m_session.x().key(QStringLiteral("Return"));
            afterUsing(Control{menu.role, QStringLiteral("item %1").arg(item), {}}, w, depth);
        }
    }

    // Every control of `w` that may open a window, on each of its tabs: push buttons
    // (those of its toolbars too), labels that show a value (a colour, a font), script
    // boxes (a double click opens the script window, the right button their menu) and
    // the menus of its menu bar.
    void walkControls(const TopWindow& w, int depth)
    {
        const QString title = bareTitle(w);
        if (m_walk.walked.contains(kind(w)))
            return;
        m_walk.walked.insert(kind(w));
        const std::optional<Accessible> window = accessibleOf(w);
        if (!window) {
            m_walk.stuck << QStringLiteral("%1: not in the accessibility tree").arg(w.title);
            return;
        }
        const QList<Control> tabs = controlsOf(*window, {QStringLiteral("page tab")});
        for (qsizetype page = 0; page < qMax<qsizetype>(1, tabs.size()); ++page) {
            if (!isOpen(w))
                return;
            if (!tabs.isEmpty()) {
                m_session.x().click(tabs[page].place.center());
                if (!m_session.waitUntil([&] { return tabCurrent(*window, tabs[page]); })) {
                    m_walk.stuck << QStringLiteral("%1: a click on the tab \"%2\" did not show it")
                                        .arg(w.title, tabs[page].name);
                    return;
                }
            }
            const QList<Control> controls =
                controlsOf(*window, {QStringLiteral("push button"), QStringLiteral("text"),
                                     QStringLiteral("menu item"), QStringLiteral("label")});
            const QList<Control> labels = valueLabels(controls);
            for (const Control& c : controls) {
                if (!isOpen(w))
                    return;
                handleNew(depth + 1, title);
                if (c.role == u"push button" || c.role == u"label") {
                    if (c.role == u"label" && !labels.contains(c))
                        continue;
                    if (!worthUsing(w, c))
                        continue;
                    m_session.x().click(c.place.center());
                    afterUsing(c, w, depth + 1);
                } else if (c.role == u"text") {
                    // A script box: the one large text box of its page.
                    if (c.place.width() < 200 || c.place.height() < 100)
                        continue;
                    const Control box{c.role, QStringLiteral("script box"), c.place};
                    if (!worthUsing(w, box))
                        continue;
                    m_session.x().doubleClick(c.place.center());
                    afterUsing(box, w, depth + 1);
                    // A box whose double click opened nothing is no script box.
                    if (isOpen(w) && m_walk.opens.contains(key(w, box)))
                        walkScriptMenu(w, c, depth + 1);
                } else {
                    walkMenu(w, c, 1, depth + 1);
                }
            }
        }
    }

    // Fails naming every window whose title openbox cuts and every one that stayed.
    void verifyWalk()
    {
        qInfo("%lld windows checked in %lld s: %s", qlonglong(m_walk.checked.size()),
              qlonglong(m_walk.clock.elapsed() / 1000),
              qPrintable(m_walk.checked.join(QStringLiteral(", "))));
        QVERIFY2(m_walk.cut.isEmpty(), qPrintable(m_walk.cut.join(QStringLiteral("; "))));
        QVERIFY2(m_walk.off.isEmpty(), qPrintable(m_walk.off.join(QStringLiteral("; "))));
        QVERIFY2(m_walk.stuck.isEmpty(), qPrintable(QStringLiteral("the walk was stopped: ") +
                                                    m_walk.stuck.join(QStringLiteral("; "))));
    }

private Q_SLOTS:
    // A row whose tag starts with a screen's size ("800x600, ...") runs on a screen of
    // that size; the others on the session's default screen.
    void init()
    {
        QSize screen = DefaultScreen;
        static const QRegularExpression sized(QStringLiteral("^(\\d+)x(\\d+)\\b"));
        const QRegularExpressionMatch m = sized.match(QString::fromLatin1(QTest::currentDataTag()));
        if (m.hasMatch())
            screen = QSize(m.captured(1).toInt(), m.captured(2).toInt());
        m_screen = QRect(QPoint(0, 0), screen);
        QString error;
        QVERIFY2(m_session.start(&error, Desktop::WindowManager, screen), qPrintable(error));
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
                [&] { return (now = m_session.x().frame(m_session.mainWindow())) == frame; });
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

    // A report whose window's title is long: a copy of the products report under a
    // file name of 150 characters, or with a report name of 300, opened on the first
    // start (the designer takes nine tenths of the screen). The report window holds its
    // whole designer window (bands, scroll bar, status bar) inside its frame. Maximised
    // with its title bar's button, its title goes into the main window's, which widens
    // only as far as the screen lets it, its frame (with its buttons and those of the
    // maximised report) on the screen. Restored from the report's window menu, the main
    // window takes back its width and place, and the report window its content.
    void longTitlesKeepWindowsOnScreen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("report");
        const QString longFile = QString(150, u'n') + QStringLiteral(".vor");
        const QString longReport = QStringLiteral("Products") + QString(292, u'r');
        QTest::newRow("800x600, long file name") << longFile << "Products";
        QTest::newRow("1024x768, long file name") << longFile << "Products";
        QTest::newRow("1600x1100, long report name") << "products.vor" << longReport;
    }

    void longTitlesKeepWindowsOnScreen()
    {
        QFETCH(QString, file);
        QFETCH(QString, report);
        QFile grouped(Grouped);
        QVERIFY(grouped.open(QIODevice::ReadOnly));
        QByteArray bytes = grouped.readAll();
        bytes.replace("<Name>Products</Name>",
                      QByteArray("<Name>" + report.toLatin1() + "</Name>"));
        writeFile(file, bytes);
        // The first start: no placement stored.
        QVERIFY(QDir().mkpath(path(QStringLiteral("config/Vorlane"))));
        writeFile(QStringLiteral("config/Vorlane/VorlaneDesigner.ini"), "[AppSettings]\n");
        if (QTest::currentTestFailed())
            return;
        QString error;
        QVERIFY2(m_session.open(path(file), m_session.folder(), QStringLiteral("Category Header"),
                                &error),
                 qPrintable(error));
        const QString reportTitle = report + QStringLiteral(" (");
        // The report window holds what it shows: its designer window ends inside it.
        auto contentInside = [&](const QString& when) {
            std::pair<QRect, QRect> parts;
            const bool inside = m_session.waitUntil(
                [&] {
                    // A look-up cut short by the wait's end finds nothing: the last one
                    // that found the window tells.
                    const std::pair<QRect, QRect> now = reportAndContent(reportTitle);
                    if (now.first.isValid())
                        parts = now;
                    return parts.first.isValid() && parts.second.isValid() &&
                           parts.first.contains(parts.second);
                },
                5000);
            QVERIFY2(inside, qPrintable(QStringLiteral("%1: the report window is at %2,%3 "
                                                       "%4x%5, what it shows at %6,%7 %8x%9")
                                            .arg(when)
                                            .arg(parts.first.x())
                                            .arg(parts.first.y())
                                            .arg(parts.first.width())
                                            .arg(parts.first.height())
                                            .arg(parts.second.x())
                                            .arg(parts.second.y())
                                            .arg(parts.second.width())
                                            .arg(parts.second.height())));
        };
        auto mainOnScreen = [&](const QString& when) {
            QString off;
            m_session.waitUntil([&] { return (off = offScreen(m_session.mainWindow())).isEmpty(); },
                                5000);
            QVERIFY2(off.isEmpty(), qPrintable(when + QStringLiteral(": ") + off));
        };
        m_session.moment(QStringLiteral("opened"));
        mainOnScreen(QStringLiteral("opened"));
        contentInside(QStringLiteral("opened"));
        if (QTest::currentTestFailed())
            return;
        const QRect before = m_session.x().frame(m_session.mainWindow());

        // Maximised with the second of the three buttons at the right end of its title
        // bar.
        std::pair<QRect, int> w = reportWindow(reportTitle);
        const int side = w.second - w.first.top() - 4 - 6;
        m_session.x().click(minimiseButton(w.first, w.second) + QPoint(side + 2, 0));
        QVERIFY2(m_session.waitUntil([&] {
            return m_session.mainWindow().title.contains(QStringLiteral(" - [") + report);
        }),
                 qPrintable(QStringLiteral("the report's maximise button left the main window "
                                           "titled \"%1\"")
                                .arg(m_session.mainWindow().title)));
        m_session.moment(QStringLiteral("maximised"));
        mainOnScreen(QStringLiteral("maximised"));
        if (QTest::currentTestFailed())
            return;
        // The menu bar, which holds the maximised report's buttons at its right end.
        QRect menuBar;
        m_session.waitUntil([&] {
            const QList<Accessible> chain = m_session.tree().find(
                *m_session.tree().application(m_session.pid()),
                [&](const Accessible& a) { return m_session.tree().roleName(a) == u"menu bar"; });
            return (menuBar = chain.isEmpty() ? QRect() : m_session.tree().extents(chain.last()))
                .isValid();
        });
        QVERIFY2(m_screen.contains(menuBar),
                 qPrintable(QStringLiteral("the menu bar is at %1,%2 %3x%4")
                                .arg(menuBar.x())
                                .arg(menuBar.y())
                                .arg(menuBar.width())
                                .arg(menuBar.height())));

        // Restore, from the window menu of the report's icon at the menu bar's left end
        // (a menu the accessibility tree does not show): its key R.
        m_session.x().click(QPoint(menuBar.left() + menuBar.height() / 2, menuBar.center().y()));
        QVERIFY2(m_session.waitUntil([&] { return m_session.popupShown(); }),
                 "the report's icon popped up no window menu");
        m_session.x().key(QStringLiteral("r"));
        QVERIFY2(m_session.waitUntil([&] { return m_session.mainWindow().title == u"Vorlane"; }),
                 qPrintable(QStringLiteral("Restore left the main window titled \"%1\"")
                                .arg(m_session.mainWindow().title)));
        m_session.moment(QStringLiteral("restored"));
        mainOnScreen(QStringLiteral("restored"));
        QRect after;
        m_session.waitUntil(
            [&] { return (after = m_session.x().frame(m_session.mainWindow())) == before; });
        QVERIFY2(after == before,
                 qPrintable(QStringLiteral("restored, the main window is at %1,%2 %3x%4, "
                                           "before at %5,%6 %7x%8")
                                .arg(after.x())
                                .arg(after.y())
                                .arg(after.width())
                                .arg(after.height())
                                .arg(before.x())
                                .arg(before.y())
                                .arg(before.width())
                                .arg(before.height())));
        contentInside(QStringLiteral("restored"));
    }

    // The main window made smaller with its frame's lower right grip than the report
    // window in it, which is not maximised: the workspace shows scroll bars, and its
    // horizontal one taken to its right end shows the report window's right edge, whose
    // title bar's close button, clicked, closes the report.
    void narrowedWorkspaceScrollsToTheReport()
    {
        startDesigner(QStringLiteral("sales.vor"));
        if (QTest::currentTestFailed())
            return;
        const TopWindow main = m_session.mainWindow();
        A11yTree& tree = m_session.tree();
        const QString title = QStringLiteral("Sales (sales.vor)");
        // The workspace as the program lays it out.
        const auto workspacePane = [&]() -> std::optional<Accessible> {
            const std::optional<Accessible> app = tree.application(m_session.pid());
            const QList<Accessible> pane =
                app ? tree.find(
                          *app,
                          [&](const Accessible& a) { return tree.roleName(a) == u"layered pane"; })
                    : QList<Accessible>();
            return pane.isEmpty() ? std::nullopt : std::optional<Accessible>(pane.last());
        };
        const auto workspaceNow = [&] {
            const std::optional<Accessible> pane = workspacePane();
            return pane ? tree.extents(*pane) : QRect();
        };
        // The report window among the workspace's children, and the top of its designer
        // (the bottom of its title bar). Read there rather than by a search of the whole
        // tree, which passes over a window that the workspace shows only in part.
        const auto reportNow = [&]() -> std::pair<QRect, int> {
            const std::optional<Accessible> pane = workspacePane();
            if (!pane)
                return {};
            for (const Accessible& w : tree.children(*pane)) {
                if (tree.name(w).startsWith(title))
                    return reportWindowPlace(w);
            }
            return {};
        };
        // The report window, and the workspace around it.
        std::pair<QRect, int> report;
        QVERIFY2(m_session.waitUntil([&] {
            report = reportWindow(title);
            return report.first.isValid() && workspaceNow().isValid();
        }),
                 "no report window in a workspace");
        const bool saveEnabled = [&] {
            const QList<Accessible> save = m_session.findNamed(QStringLiteral("Save"));
            return !save.isEmpty() && tree.enabled(save.last());
        }();
        QVERIFY2(saveEnabled, "Save is not enabled with the report open");

        const QRect frame = m_session.x().frame(main);
        const QPoint grip = frame.bottomRight() - QPoint(2, 2);
        const QPoint to = grip - QPoint(frame.width() / 2, frame.height() / 3);
        XServer& x = m_session.x();
        x.moveTo(grip);
        x.press(1);
        // The window manager takes the drag in its own time: the pointer goes on moving
        // by a pixel until the frame follows it, and only then is the button released.
        int step = 0;
        const bool followed = m_session.waitUntil([&] {
            x.moveTo(to + QPoint(0, ++step % 2));
            return m_session.x().frame(main).width() < frame.width() * 2 / 3;
        });
        x.release(1);
        QVERIFY2(followed, "the frame's grip did not make the main window narrower");
        // The program has taken the window manager's last size once its workspace ends
        // where the window does.
        QRect narrowed;
        QVERIFY2(m_session.waitUntil([&] {
            narrowed = workspaceNow();
            return narrowed.isValid() && narrowed.right() < report.first.right() &&
                   qAbs(narrowed.right() - m_session.x().geometry(main).right()) <= 2;
        }),
                 "the workspace did not become narrower than the report window");
        m_session.moment(QStringLiteral("narrowed"));

        // The workspace's scroll bars, along its lower and right edges (the accessibility
        // tree does not show them): the horizontal one clicked left of its right arrow,
        // a page to the right, until the report window's right edge is inside the view.
        // Its close button is then clicked where the window now stands, as the tree
        // reports it, and closes the report. Each attempt is logged, so that a failure
        // says where the window and the workspace were.
        const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        bool closed = false;
        for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
            const QRect now = workspaceNow();
            if (now.isValid())
                narrowed = now;
            const int viewRight = narrowed.right() - bar;
            for (int page = 0; page < 3; ++page)
                x.click(QPoint(viewRight - 2 * bar, narrowed.bottom() - bar / 2));
            std::pair<QRect, int> shown;
            const bool inView = m_session.waitUntil(
                [&] {
                    shown = reportNow();
                    // At the view's right end, beside the vertical scroll bar or, when
                    // the workspace shows none, at the workspace's own edge.
                    return shown.first.isValid() && shown.first.right() <= narrowed.right() &&
                           shown.first.right() > viewRight - 2 * bar;
                },
                3000);
            qInfo().nospace() << "attempt " << attempt + 1 << ": workspace " << narrowed
                              << ", report window " << shown.first
                              << (inView ? "" : " (its right edge not at the view's)");
            m_session.moment(QStringLiteral("scrolled"));
            if (!inView)
                continue;
            const int side = shown.second - shown.first.top() - 4 - 6;
            const QPoint close =
                minimiseButton(shown.first, shown.second) + 2 * QPoint(side + 2, 0);
            // Onto the button as a hand moves there: the title bar lights the button the
            // pointer comes over, and a press takes the lit one.
            x.moveTo(close - QPoint(shown.second - shown.first.top(), 0));
            x.moveTo(close - QPoint(2, 0));
            x.click(close);
            closed = m_session.waitUntil(
                [&] {
                    const QList<Accessible> save = m_session.findNamed(QStringLiteral("Save"));
                    return !save.isEmpty() && !tree.enabled(save.last());
                },
                5000);
        }
        m_session.moment(QStringLiteral("closed"));
        QVERIFY2(closed, "the report window's close button is out of reach in the narrowed "
                         "workspace");
    }

    // The help window beside a modal dialog, whichever opened first: F1 in the designer
    // (and a link followed to a page of the walk-through), then a dialog (a band clicked
    // and its group properties, F2, or the report properties, F6); or the dialog first and
    // its Help... button. A dialog opened over it and closed again before the help is
    // used, as the walk-through does: the query builder of the group dialog (a window
    // made for one use), or the connection dialog of the report properties (one kept
    // between uses, without an owner). Brought to the front, the help window follows the
    // link to the contents at the top of its page while the dialog waits, and the dialog
    // stays open.
    void helpLinksWorkBesideADialog_data()
    {
        QTest::addColumn<bool>("helpFirst");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("over");
        const QString groupDialog = QStringLiteral("VorGroup (MAIN) Properties");
        const QString categoryDialog = QStringLiteral("VorGroup (Category) Properties");
        const QString reportDialog = QStringLiteral("Report Properties");
        const QString f2 = QStringLiteral("F2");
        for (const bool helpFirst : {true, false}) {
            const char* order = helpFirst ? "help opened first" : "help opened by the dialog";
            QTest::addRow("%s", order)
                << helpFirst << BodyCaption << f2 << groupDialog << QString() << QString();
            QTest::addRow("%s, the query builder opened and closed", order)
                << helpFirst << QStringLiteral("Category Header") << f2 << categoryDialog
                << QStringLiteral("Q") << QStringLiteral("Query Builder");
            QTest::addRow("%s, the connection dialog opened and closed", order)
                << helpFirst << BodyCaption << QStringLiteral("F6") << reportDialog
                << QStringLiteral("\u00b7\u00b7\u00b7")
                << QStringLiteral("Build Connection String");
        }
    }

    void helpLinksWorkBesideADialog()
    {
        QFETCH(bool, helpFirst);
        QFETCH(QString, band);
        QFETCH(QString, key);
        QFETCH(QString, dialog);
        QFETCH(QString, opener);
        QFETCH(QString, over);
        // The products report beside its database: the query builder lists its tables.
        QFile grouped(Grouped);
        QVERIFY(grouped.open(QIODevice::ReadOnly));
        writeFile(QStringLiteral("products.vor"), grouped.readAll());
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/example.sqlite"),
                            path(QStringLiteral("example.sqlite"))));
        startDesigner(QStringLiteral("products.vor"));
        if (QTest::currentTestFailed())
            return;
        const QString helpTitle = QStringLiteral("Help");
        A11yTree& tree = m_session.tree();
        // Brings the help window to the front, clicks its link `link` where the window
        // draws it, and waits until the window shows `reached`.
        auto follow = [&](const QString& link, const QString& reached) {
            std::optional<TopWindow> help;
            QRect inner;
            QVERIFY2(m_session.waitUntil([&] {
                help = m_session.titledAs(helpTitle);
                inner = help ? m_session.x().geometry(*help) : QRect();
                return help && m_session.x().frame(*help).top() < inner.top();
            }),
                     "no help window in a frame of openbox's");
            // To the front, as from the task bar (the window manager is asked to
            // activate it): on a small screen the designer may hide it whole.
            QVERIFY(m_session.focus(*help));
            QRect at;
            QString before;
            QVERIFY2(m_session.waitUntil([&] {
                const std::optional<Accessible> window = m_session.windowObject(helpTitle);
                if (!window)
                    return false;
                before = tree.text(*window);
                const qsizetype offset = before.indexOf(link);
                at = offset < 0 ? QRect()
                                : tree.characterExtents(*window, int(offset + link.size() / 2));
                return at.isValid() && inner.contains(at.center());
            }),
                     qPrintable(QStringLiteral("the help window shows no link \"%1\"").arg(link)));
            QVERIFY2(!before.contains(reached),
                     qPrintable(QStringLiteral("the page shows \"%1\" already").arg(reached)));
            m_session.moment(QStringLiteral("before ") + link);
            m_session.x().click(at.center());
            QString after;
            const bool followed = m_session.waitUntil([&] {
                const std::optional<Accessible> window = m_session.windowObject(helpTitle);
                return window && (after = tree.text(*window)).contains(reached);
            });
            m_session.moment(QStringLiteral("after ") + link);
            QVERIFY2(followed,
                     qPrintable(QStringLiteral("a click on \"%1\" left the help window "
                                               "on \"%2\" (the windows: \"%3\")")
                                    .arg(link, after.left(60), m_session.windowTitles())));
        };
        if (helpFirst) {
            QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F1")));
            // The link is below the contents' picture: a page further down.
            const std::optional<TopWindow> help = waitForWindow(helpTitle);
            QVERIFY2(help, "F1 opened no help window");
            QVERIFY(m_session.keysTo(*help, QStringLiteral("Next")));
            follow(QStringLiteral("Your first report"),
                   QStringLiteral("This walk-through makes a product list"));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(m_session.activateBand(band));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), key));
        QVERIFY2(waitForWindow(dialog),
                 qPrintable(QStringLiteral("%1 on the band \"%2\" opened no window \"%3\"")
                                .arg(key, band, dialog)));
        if (!helpFirst)
            QVERIFY(
                m_session.clickWidget(QStringLiteral("Help..."), m_session.windowObject(dialog)));
        if (!opener.isEmpty()) {
            QVERIFY2(waitForWindow(helpTitle), "no help window");
            QVERIFY(m_session.clickWidget(opener, m_session.windowObject(dialog)));
            const std::optional<TopWindow> shown = waitForWindow(over);
            QVERIFY2(
                shown,
                qPrintable(QStringLiteral("\"%1\" opened no window \"%2\"").arg(opener, over)));
            m_session.moment(over);
            QVERIFY(m_session.keysTo(*shown, QStringLiteral("Escape")));
            QVERIFY2(m_session.waitUntil([&] { return !m_session.titledAs(over); }),
                     qPrintable(QStringLiteral("Escape left \"%1\" open").arg(over)));
        }
        follow(QStringLiteral("Contents"), QStringLiteral("Vorlane is a designer for banded"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(m_session.titledAs(dialog), "the dialog closed");
    }

    // Every window the designer opens from its commands, one menu of its command table
    // (or its toolbar's own keys) a row, with every window that those windows' own
    // controls open, as openbox frames them on a small screen (800x600; the main window
    // placed larger, as stored on a larger one): each is wide enough for its whole title
    // (the title, a dash and the program's name, in openbox's title font: bold 8 point
    // sans) beside the title bar's icon and buttons, about a title bar's height each,
    // and its frame is whole on the screen.
    void designerTitlesShowWhole_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("commands");
        QWidget owner;
        const DesignerActions actions(&owner);
        QSet<QString> inMenus;
        for (QMenu* menu : actions.designerMenus()) {
            QStringList commands;
            for (const QAction* a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                commands << QString(a->text()).remove(u'&');
                inMenus.insert(a->objectName());
            }
            const QString title = QString(menu->title()).remove(u'&');
            QTest::addRow("800x600, %s", qPrintable(title)) << title << commands;
        }
        // The toolbar's own keys (the tools and the commands that arrange objects), by
        // their tool tips.
        QStringList keys;
        for (const QString& key : actions.toolbarKeys()) {
            const QAction* a = actions.toolbarButton(key);
            if (!inMenus.contains(a->objectName()))
                keys << a->toolTip();
        }
        QTest::newRow("800x600, toolbar") << QString() << keys;
    }

    void designerTitlesShowWhole()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, commands);
        writeFront();
        if (QTest::currentTestFailed())
            return;
        QString error;
        QVERIFY2(m_session.open(path(QStringLiteral("front.vor")), m_session.folder(), BodyCaption,
                                &error),
                 qPrintable(error));
        // The body's objects selected: the commands on objects are enabled. Openbox holds
        // a click while it focuses the window the click is on, and keys go on meanwhile:
        // Ctrl+A goes again until the status bar counts the objects it selected.
        QVERIFY(m_session.activateBand(BodyCaption));
        const auto selected = [&] {
            return !m_session
                        .nameMatching([](const QString& n) {
                            return n.endsWith(u" Objects Selected") && !n.startsWith(u"0 ");
                        })
                        .isEmpty();
        };
        bool all = false;
        for (int attempt = 0; attempt < 3 && !all; ++attempt) {
            QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+a")));
            all = m_session.waitUntil(selected, 5000);
        }
        QVERIFY2(all, "Ctrl+A in the body selected nothing: the status bar counts no objects");
        const TopWindow main = m_session.mainWindow();
        m_walk = {};
        m_walk.clock.start();
        m_walk.open.insert(main.id);
        checkTitle(main, QStringLiteral("the designer"));
        std::optional<Accessible> window;
        QVERIFY2(m_session.waitUntil([&] { return (window = accessibleOf(main)).has_value(); }),
                 "the designer's window is not in the accessibility tree");
        QStringList skipped;
        for (const QString& command : std::as_const(commands)) {
            handleNew(1, menu);
            if (NotOpeners.contains(command)) {
                skipped << command;
                continue;
            }
            // The command as a user gives it: from its menu, or the toolbar's key.
            std::optional<Accessible> within = window;
            if (!menu.isEmpty()) {
                // The menu bar is the designer window's again, and enabled, once the
                // program has closed what the command before opened.
                Control bar;
                QVERIFY2(m_session.waitUntil([&] {
                    for (const Control& c : controlsOf(*window, {QStringLiteral("menu item")}))
                        if (c.name == menu)
                            bar = c;
                    return bar.place.isValid();
                }),
                         qPrintable(u"no menu " + menu));
                QVERIFY(m_session.keysTo(main, QStringLiteral("Escape")));
                m_session.x().click(bar.place.center());
                within = shownPopup();
                QVERIFY2(within, qPrintable(QStringLiteral("the %1 menu did not open").arg(menu)));
            }
            const QList<Accessible> item = m_session.findNamedIn(*within, command);
            if (item.isEmpty() || !m_session.tree().enabled(item.last()) ||
                !m_session.tree().children(item.last()).isEmpty()) {
                // Not offered here (Add-Ins without add-ins, Compare without source
                // control), or a submenu.
                skipped << command;
                if (!menu.isEmpty())
                    m_session.x().key(QStringLiteral("Escape"));
                continue;
            }
            m_session.x().click(m_session.tree().extents(item.last()).center());
            afterUsing(Control{QStringLiteral("command"), command, {}}, main, 1);
        }
        qInfo("not offered or left: %s", qPrintable(skipped.join(QStringLiteral(", "))));
        verifyWalk();
    }

    // Every window the viewer opens on a small screen (800x600): on a report with
    // parameters the parameter prompt (closed by its close box, so the run goes on) and
    // the viewer's own window with the preview, on a report that is not there its
    // message; and whatever their menus and buttons open.
    void viewerTitlesShowWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("runs");
        QTest::newRow("800x600, report with parameters") << "front.vor" << true;
        QTest::newRow("800x600, no such report") << "absent.vor" << false;
    }

    void viewerTitlesShowWhole()
    {
        QFETCH(QString, file);
        QFETCH(bool, runs);
        writeFront();
        if (QTest::currentTestFailed())
            return;
        const QString report = path(file);
        QString error;
        QVERIFY2(m_session.launch(ViewerProgram, {report}, m_session.folder(), &error),
                 qPrintable(error));
        m_walk = {};
        m_walk.clock.start();
        std::optional<TopWindow> main;
        // The viewer's window, and what it shows over it.
        QVERIFY2(m_session.waitUntil([&] {
            main = m_session.titled(report);
            return main && newWindows().size() >= 2;
        }),
                 qPrintable(QStringLiteral("the viewer showed no window over its own (the "
                                           "windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        m_walk.open.insert(main->id);
        handleNew(1, QStringLiteral("vorpane ") + file);
        // The run went on: the viewer's title names the report's pages.
        QVERIFY2(m_session.waitUntil([&] {
            main = m_session.window([&](const TopWindow& w) { return w.id == main->id; });
            return main && (!runs || main->title.contains(QStringLiteral("Page")));
        }),
                 qPrintable(QStringLiteral("the viewer shows no run (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        checkTitle(*main, QStringLiteral("the viewer"));
        walkControls(*main, 1);
        verifyWalk();
    }

    // The parameter prompt of a run, in the designer (Preview) and in the viewer, left
    // each way a user leaves it after typing another first category: its close box (the
    // frame's button, or the window manager's close request) lets the run go on with the
    // stored first category, every category on a page of its own (4 pages); OK lets it
    // go on with what was typed (2 pages); Cancel and Escape stop it.
    void promptWaysOut_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("pages"); // 0: no run
        for (const bool viewer : {false, true}) {
            const char* program = viewer ? "viewer" : "designer";
            QTest::addRow("%s, close button", program) << viewer << "close button" << 4;
            QTest::addRow("%s, close request", program) << viewer << "close request" << 4;
            QTest::addRow("%s, Cancel", program) << viewer << "Cancel" << 0;
            QTest::addRow("%s, Escape", program) << viewer << "Escape" << 0;
            QTest::addRow("%s, OK", program) << viewer << "OK" << 2;
        }
    }

    void promptWaysOut()
    {
        QFETCH(bool, viewer);
        QFETCH(QString, way);
        QFETCH(int, pages);
        writeFront();
        if (QTest::currentTestFailed())
            return;
        const QString report = path(QStringLiteral("front.vor"));
        QString error;
        if (viewer) {
            QVERIFY2(m_session.launch(ViewerProgram, {report}, m_session.folder(), &error),
                     qPrintable(error));
        } else {
            QVERIFY2(m_session.open(report, m_session.folder(), BodyCaption, &error),
                     qPrintable(error));
            QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F5")));
        }
        std::optional<TopWindow> prompt;
        QVERIFY2(m_session.waitUntil([&] {
            return (prompt = m_session.titledAs(QStringLiteral("Report Parameters"))).has_value();
        }),
                 qPrintable(QStringLiteral("no parameter prompt (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        // Another first category typed over the stored one.
        QVERIFY2(m_session.waitUntil(
                     [&] { return m_session.boxBeside(QStringLiteral("From")).isValid(); }),
                 "the prompt shows no box for From");
        // The box for From has the focus as the prompt opens. No click first: openbox
        // holds a click while it focuses the window, and the keys could overtake it.
        QVERIFY(m_session.keysTo(*prompt, QStringLiteral("End")));
        m_session.x().key(QStringLiteral("shift+Home"));
        m_session.x().type(QStringLiteral("Kitchen"));
        QString typed;
        QVERIFY2(m_session.waitUntil([&] {
            return (typed = m_session.textBeside(QStringLiteral("From"))) == u"Kitchen";
        }),
                 qPrintable(QStringLiteral("the box for From shows \"%1\" after Kitchen was "
                                           "typed over its text")
                                .arg(typed)));
        m_session.moment(QStringLiteral("typed"));
        QRect frame;
        QRect inner;
        QVERIFY2(m_session.waitUntil([&] {
            frame = m_session.x().frame(*prompt);
            inner = m_session.x().geometry(*prompt);
            return frame.top() < inner.top();
        }),
                 "openbox drew no title bar over the prompt");
        if (way == u"close button") {
            // The rightmost button of the title bar.
            const int bar = inner.top() - frame.top();
            m_session.x().click(QPoint(frame.right() - bar / 2, frame.top() + bar / 2));
        } else if (way == u"close request") {
            m_session.x().requestClose(*prompt);
        } else if (way == u"Escape") {
            QVERIFY(m_session.keysTo(*prompt, QStringLiteral("Escape")));
        } else {
            const std::optional<Accessible> window = accessibleOf(*prompt);
            QVERIFY2(window, "the prompt is not in the accessibility tree");
            QVERIFY(m_session.clickWidget(way, window));
        }
        QVERIFY2(m_session.waitUntil([&] { return !isOpen(*prompt); }),
                 qPrintable(way + QStringLiteral(" did not close the prompt")));
        // The run, if it goes on, is done once the program answers again.
        m_walk = {};
        if (!viewer)
            m_walk.open.insert(m_session.mainWindow().id);
        settle();
        const QString printed =
            pages ? QStringLiteral("Page 1/%1 ").arg(pages) : QStringLiteral("Page ");
        std::optional<TopWindow> run;
        const bool shown = m_session.waitUntil(
            [&] {
                return (run = m_session.window([](const TopWindow& w) {
                           return w.title.contains(QStringLiteral(" -  Page "));
                       }))
                    .has_value();
            },
            pages ? Patience : SettleTime);
        m_session.moment(QStringLiteral("after"));
        if (!pages) {
            QVERIFY2(!shown, qPrintable(way + QStringLiteral(" let the run go on: ") + run->title));
        } else {
            QVERIFY2(shown,
                     qPrintable(way + QStringLiteral(" stopped the run (the windows: \"%1\")")
                                          .arg(m_session.windowTitles())));
            QVERIFY2(run->title.contains(printed),
                     qPrintable(QStringLiteral("the run after %1 shows \"%2\", not %3")
                                    .arg(way, run->title, printed)));
        }
    }

    // A Turkish desktop (LANG and LC_ALL tr_TR.UTF-8, as the users' sessions have): the
    // designer previews the products report and prints it to a PDF file, and so does
    // the viewer. The category totals print in the Turkish notation, "#,##0.00" of
    // 182.19 as "182,19": the C library's locale, which Qt takes from the environment,
    // changes none of the digits.
    void turkishDesktopPrintsNumbers_data()
    {
        QTest::addColumn<bool>("viewer");
        QTest::newRow("designer") << false;
        QTest::newRow("viewer") << true;
    }

    void turkishDesktopPrintsNumbers()
    {
        QFETCH(bool, viewer);
        const locale_t turkish = newlocale(LC_ALL_MASK, "tr_TR.UTF-8", locale_t(nullptr));
        QVERIFY2(turkish, "the locale tr_TR.UTF-8 is not installed: scripts/install-deps.sh "
                          "generates it");
        freelocale(turkish);
        m_session.setEnvironment(QStringLiteral("LANG"), QStringLiteral("tr_TR.UTF-8"));
        m_session.setEnvironment(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
        m_session.setEnvironment(QStringLiteral("LANGUAGE"), QString());
        // The products report on the PDF printer, which writes where the settings say.
        QFile grouped(Grouped);
        QVERIFY(grouped.open(QIODevice::ReadOnly));
        QByteArray bytes = grouped.readAll();
        bytes.replace("<Name>Products</Name>\n",
                      "<Name>Products</Name>\n<PreferredPrinter>PDF file</PreferredPrinter>\n");
        writeFile(QStringLiteral("products.vor"), bytes);
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/example.sqlite"),
                            path(QStringLiteral("example.sqlite"))));
        const QString pdf = path(QStringLiteral("products.pdf"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("config/Vorlane"))));
        writeFile(QStringLiteral("config/Vorlane/VorlaneDesigner.ini"),
                  "[AppSettings]\nWinLeft=600\nWinTop=600\nWinWidth=17400\nWinHeight=12000\n"
                  "[Printing]\nPdfOutputFile=" +
                      pdf.toUtf8() + '\n');
        const QString report = path(QStringLiteral("products.vor"));
        QString error;
        if (viewer) {
            QVERIFY2(m_session.launch(ViewerProgram, {report}, m_session.folder(), &error),
                     qPrintable(error));
        } else {
            QVERIFY2(m_session.open(report, m_session.folder(), BodyCaption, &error),
                     qPrintable(error));
            QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F5")));
        }
        std::optional<TopWindow> run;
        QVERIFY2(m_session.waitUntil([&] {
            return (run = m_session.window([](const TopWindow& w) {
                       return w.title.contains(QStringLiteral(" -  Page "));
                   }))
                .has_value();
        }),
                 qPrintable(QStringLiteral("no preview of the report (the windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        m_session.moment(QStringLiteral("preview"));
        // Send to Printer (F5), and OK in the print dialog for all pages.
        QVERIFY(m_session.keysTo(*run, QStringLiteral("F5")));
        std::optional<TopWindow> print;
        QVERIFY2(m_session.waitUntil([&] {
            return (print = m_session.titledAs(QStringLiteral("Print"))).has_value();
        }),
                 qPrintable(QStringLiteral("F5 in the preview opened no print dialog (the "
                                           "windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        // Every page: the dialog offers the current one first.
        QVERIFY(m_session.keysTo(*print, QStringLiteral("alt+u")));
        // Unticked, the last page box says End.
        QVERIFY2(m_session.waitUntil([&] {
            A11yTree& tree = m_session.tree();
            const std::optional<Accessible> dialog =
                m_session.windowObject(QStringLiteral("Print"));
            return dialog && !tree.find(*dialog,
                                        [&](const Accessible& a) {
                                            return tree.roleName(a) == u"text" &&
                                                   tree.text(a) == u"End";
                                        })
                                  .isEmpty();
        }),
                 "Alt+U did not untick Print Current Page: no box says End");
        m_session.moment(QStringLiteral("print"));
        m_session.x().key(QStringLiteral("Return"));
        // The PDF printer asks for its file, offering the one of the settings.
        std::optional<TopWindow> file;
        QVERIFY2(m_session.waitUntil([&] {
            return (file = m_session.titledAs(QStringLiteral("Print to PDF File"))).has_value();
        }),
                 qPrintable(QStringLiteral("OK in the print dialog asked for no PDF file (the "
                                           "windows: \"%1\")")
                                .arg(m_session.windowTitles())));
        QVERIFY(m_session.keysTo(*file, QStringLiteral("Return")));
        // The report's four pages, one category a page.
        int pages = -1;
        QVERIFY2(m_session.waitUntil([&] { return (pages = vortest::pdfPageCount(pdf)) == 4; }),
                 qPrintable(QStringLiteral("Save wrote no PDF file %1 of 4 pages (%2 pages; the "
                                           "windows: \"%3\")")
                                .arg(pdf)
                                .arg(pages)
                                .arg(m_session.windowTitles())));
        const QString text = vortest::pdfText(pdf);
        for (const char* total : {"182,19", "253,40", "26,45"})
            QVERIFY2(
                text.contains(QLatin1String(total)),
                qPrintable(
                    QStringLiteral("the PDF has no total %1: %2").arg(QLatin1String(total), text)));
        QVERIFY2(!text.contains(QLatin1String("182.19")), qPrintable(text));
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
                                    return n.startsWith(u"Field (Region) = L,T:(20; 6)");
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
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+f"),
                                   QStringLiteral("o")));
        const std::optional<TopWindow> open = waitForWindow(QStringLiteral("Open"));
        QVERIFY2(open, "File > Open opened no Open dialog");
        QVERIFY(m_session.focus(*open));
        QVERIFY(m_session.typeInto(QStringLiteral("File name:"), path(files[1])));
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
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+w"),
                                   QStringLiteral("a")));
        QVERIFY2(m_session.waitUntil([&] { return !m_session.popupShown(); }),
                 "Windows > Arrange Icons left the menu open");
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
            QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+w"),
                                       QString::number(chosen)));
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
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+f"),
                                   QStringLiteral("o")));
        const std::optional<TopWindow> open = waitForWindow(QStringLiteral("Open"));
        QVERIFY2(open, "File > Open opened no Open dialog");
        QVERIFY(m_session.focus(*open));
        QVERIFY(
            m_session.typeInto(QStringLiteral("File name:"), path(QStringLiteral("front.vor"))));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(m_session.waitUntil([&] {
            return !m_session.findNamed(QStringLiteral("Category Header")).isEmpty();
        }),
                 "the Open dialog opened no window with a \"Category Header\" band");

        // The header's band is the current one before Delete Group acts on its group.
        QVERIFY(m_session.activateBand(QStringLiteral("Category Header")));
        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+r"),
                                   QStringLiteral("d")));
        std::optional<TopWindow> question;
        const unsigned long mainId = m_session.mainWindow().id;
        QVERIFY2(m_session.waitUntil([&] {
            question = m_session.window(
                [&](const TopWindow& w) { return w.id != mainId && !w.title.isEmpty(); });
            return question.has_value();
        }),
                 "Report > Delete Group asked nothing");
        m_session.moment(QStringLiteral("question"));
        QVERIFY(m_session.keysTo(*question, QStringLiteral("y")));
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
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+s")));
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

    // File > Open lists the reports and opens one; it changes none. keep.vor chosen in
    // its list by its name (and seen to be the list's current entry), then F2 with a new
    // name typed and Enter, or Delete and Yes: every file and every folder is still there
    // under its name, and keep.vor as it was.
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
        // Files and folders: a folder renamed or deleted is as wrong as a file.
        const auto entries = [this] {
            return QDir(m_session.folder())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        };
        const QStringList before = entries();

        QVERIFY(m_session.menuKeys(m_session.mainWindow(), QStringLiteral("alt+f"),
                                   QStringLiteral("o")));
        const std::optional<TopWindow> open = waitForWindow(QStringLiteral("Open"));
        QVERIFY2(open, "File > Open opened no Open dialog");
        // The folder of the reports, typed into the name box; then keep.vor, found in the
        // list by its name, clicked there, which makes it the list's current entry.
        QVERIFY(m_session.focus(*open));
        QVERIFY(m_session.typeInto(QStringLiteral("File name:"),
                                   m_session.folder() + QLatin1Char('/')));
        m_session.x().key(QStringLiteral("Return"));
        A11yTree& tree = m_session.tree();
        // The entry of the dialog's list named `name`; none while it is not shown.
        const auto entry = [&](const QString& name) -> std::optional<Accessible> {
            const std::optional<Accessible> dialog = m_session.windowObject(QStringLiteral("Open"));
            if (!dialog)
                return std::nullopt;
            const QList<Accessible> chain = tree.find(*dialog, [&](const Accessible& a) {
                return tree.name(a) == name && tree.roleName(a).endsWith(u"item");
            });
            return chain.isEmpty() ? std::nullopt : std::optional<Accessible>(chain.last());
        };
        QRect keepEntry;
        QVERIFY2(m_session.waitUntil([&] {
            const std::optional<Accessible> keep = entry(QStringLiteral("keep.vor"));
            return keep && (keepEntry = tree.extents(*keep)).isValid();
        }),
                 "the Open dialog does not list keep.vor in the session's folder");
        // The first click may only close the name box's completion list, open after the
        // folder was typed; so the entry is clicked again while it is not selected (a
        // click on a selected entry would start editing its name).
        const auto keepIs = [&](bool (A11yTree::*state)(const Accessible&)) {
            const std::optional<Accessible> keep = entry(QStringLiteral("keep.vor"));
            return keep && (tree.*state)(*keep);
        };
        bool selected = false;
        for (int click = 0; click < 3 && !selected; ++click) {
            m_session.x().click(keepEntry.center());
            selected = m_session.waitUntil([&] { return keepIs(&A11yTree::selected); }, 2000);
        }
        QVERIFY2(m_session.waitUntil([&] { return keepIs(&A11yTree::focused); }),
                 "keep.vor clicked in the Open dialog's list did not become its current entry");
        m_session.moment(QStringLiteral("chosen"));
        m_session.x().key(key);
        // A question, if the key asks one (a list that deletes asks first), is answered;
        // a name is typed and entered.
        if (then.size() == 1) {
            // Once it has the keys, which the window manager gives it in its own time.
            std::optional<TopWindow> question;
            m_session.waitUntil(
                [&] {
                    question = m_session.window([&](const TopWindow& w) {
                        return w.id != open->id && w.id != m_session.mainWindow().id;
                    });
                    return question && m_session.x().focusedWindow() == question->id;
                },
                5000);
            m_session.moment(QStringLiteral("asked"));
            m_session.x().key(then);
            // The answer's button presses itself a moment later: an Escape before then
            // would answer No.
            if (question)
                QVERIFY2(m_session.waitUntil([&] {
                    return !m_session.window(
                        [&](const TopWindow& w) { return w.id == question->id; });
                }),
                         qPrintable(QStringLiteral("\"%1\" did not close on \"%2\"")
                                        .arg(question->title, then)));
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
        const QStringList after = entries();
        QVERIFY2(after == before, qPrintable(QStringLiteral("entries before: %1; after: %2")
                                                 .arg(before.join(u", "), after.join(u", "))));
        QCOMPARE(fileBytes(path(QStringLiteral("keep.vor"))), kept);
    }
};

// Qt Test bounds a test function, all its rows together, by five minutes unless told
// otherwise; the walks of every window take longer, each row bounded by its session's
// own budget (TestBudget).
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1500000");
    QApplication app(argc, argv);
    TestDesignerDesktop test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designerdesktop.moc"
