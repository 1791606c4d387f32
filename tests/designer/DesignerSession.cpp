/*
 * Drives the designer the way a user would, for the input tests. `start` builds a private
 * temporary folder, a virtual X server, an optional window manager and the accessibility bus, and
 * starts the test's time budget. `launch` and `open` then start programs in an environment that
 * points at those pieces. Nearly every helper finds a widget in the accessibility tree, acts on it
 * with pointer or keys through the X server, and waits in `waitUntil` for the program's visible
 * answer; each of those waits is capped by the budget. `stop` takes everything down, the processes
 * before the server and bus and the folder last, and the destructor calls it again.
 */
#include "tests/designer/DesignerSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace xinput {

namespace {

// Both paths are fixed when compiling, by joining the build folder's macro with a literal.
const QString Program = QStringLiteral(VOR_BUILD_DIR "/designer/vorlane");
const QString FailureShots = QStringLiteral(VOR_BUILD_DIR "/tests/designer/xinput-failures");

// The running test function, with its data row when it has one.
QString testFunction()
{
    const char* name = QTest::currentTestFunction();
    // Outside a running test function the name falls back to "session".
    QString out = name ? QString::fromLatin1(name) : QStringLiteral("session");
    // Every non-word character of the data tag becomes an underscore, so the tag "a b/c" gives
    // "-a_b_c" in a file name.
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        out += u'-' + QString::fromLatin1(tag).replace(QRegularExpression(QStringLiteral("\\W")),
                                                       QStringLiteral("_"));
    return out;
}

} // namespace

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened and an empty file both give an empty array, so callers cannot
    // tell them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

DesignerSession::~DesignerSession()
{
    // `stop` guards each process pointer against null, so a session already stopped (by `finish`,
    // say) ends here without harm.
    stop();
}

bool DesignerSession::start(QString* error, Desktop desktop, QSize screen)
{
    // The budget starts before any step, so the time spent bringing up the X server counts against
    // it too.
    m_budget = QDeadlineTimer(TestBudget);
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        *error = QStringLiteral("no temporary folder: ") + m_folder->errorString();
        return false;
    }
    // Picture numbers in `moment` start again from 1 with each session.
    m_shot = 0;
    // Order matters: the window manager needs the X server, and the tree's bus lives in the
    // folder. The first failure skips the remaining steps, and whatever did start stays up until
    // `stop`.
    if (!m_x.start(error, screen) ||
        (desktop == Desktop::WindowManager && !m_x.startWindowManager(folder(), error)) ||
        !m_tree.start(folder(), error))
        return false;
    // A look-up outside any wait still ends with the test's budget.
    m_tree.setDeadline(m_budget);
    return true;
}

bool DesignerSession::waitUntil(const std::function<bool()>& condition, int timeout)
{
    QDeadlineTimer deadline(timeout);
    // The effective deadline is the earliest of the requested timeout and the budget. So a 30 s
    // wait with 5 s of budget left ends after 5 s.
    if (m_budget.deadline() < deadline.deadline())
        deadline = m_budget;
    // A wait inside another (a helper's) ends by the outer one's deadline too.
    const QDeadlineTimer outer = m_tree.deadline();
    if (outer.deadline() < deadline.deadline())
        deadline = outer;
    // Look-ups made by `condition` see the merged deadline. The outer one is put back afterwards,
    // so a nested wait cannot lengthen its caller's.
    m_tree.setDeadline(deadline);
    bool held = false;
    // The condition is always tried at least once, so a check that already holds succeeds even
    // with the deadline past.
    while (!(held = condition()) && !deadline.hasExpired())
        QTest::qWait(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
    m_tree.setDeadline(outer);
    return held;
}

bool DesignerSession::waitForExit(int timeout)
{
    // `running` is false both once the process has ended and when none was started.
    return waitUntil([&] { return !running(); }, timeout);
}

QString DesignerSession::folder() const
{
    // Empty before `start` and after `stop`, while there is no folder.
    return m_folder ? m_folder->path() : QString();
}

QString DesignerSession::filePath(const QString& name) const
{
    return m_folder ? m_folder->filePath(name) : QString();
}

bool DesignerSession::open(const QString& report, const QString& workingFolder, const QString& band,
                           QString* error)
{
    if (!launch(Program, {report}, workingFolder, error))
        return false;
    // The window that shows the band, not the first one titled Vorlane: the splash has
    // that title too, and its X window may still be on the screen when the band is in
    // the tree. The window found is the one given the focus, not one looked up again a
    // moment later.
    std::optional<TopWindow> main;
    if (!waitUntil(
            [&] {
                return (main = windowShowing([&](const QString& n) { return n == band; })) &&
                       main->title.startsWith(QStringLiteral("Vorlane"));
            },
            2 * Patience)) {
        *error = QStringLiteral("the designer showed no band \"%1\" for %2").arg(band, report);
        return false;
    }
    if (!focus(*main)) {
        *error = QStringLiteral("the designer's window did not take the keyboard focus");
        return false;
    }
    return true;
}

void DesignerSession::setEnvironment(const QString& name, const QString& value)
{
    // Entries are applied in order in `programEnvironment`, so a later setting of the same name
    // wins.
    m_environment.append({name, value});
}

QProcessEnvironment DesignerSession::programEnvironment() const
{
    const QDir here(folder());
    // The environment is built on the test's own, with the session's values written over it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Programs reach the session's X server, not the machine's display.
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    // No desktop: Qt's own dialogs and style, whatever desktop the machine has.
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID", "QT_STYLE_OVERRIDE",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
        env.remove(QString::fromLatin1(name));
    // Settings, cache and runtime go under the session folder, so nothing from the machine's user
    // profile leaks in and nothing is left behind.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), here.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), here.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), here.filePath(QStringLiteral("runtime")));
    // The accessibility tree goes to the session's private bus.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_tree.address());
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The test's own settings come last, so they can override or remove any variable set above.
    for (const auto& [name, value] : m_environment) {
        if (value.isEmpty())
            env.remove(name);
        else
            env.insert(name, value);
    }
    return env;
}

bool DesignerSession::launch(const QString& program, const QStringList& arguments,
                             const QString& workingFolder, QString* error)
{
    const QDir here(folder());
    const QProcessEnvironment env = programEnvironment();
    const QString runtime = here.filePath(QStringLiteral("runtime"));
    // `mkpath` also succeeds when a folder is already there, so a second launch in one session
    // does not fail here.
    if (!QDir().mkpath(runtime) ||
        !QDir().mkpath(here.filePath(QStringLiteral("config/Vorlane")))) {
        *error = QStringLiteral("cannot make the program's folders in ") + folder();
        return false;
    }
    // The runtime folder is kept to its owner alone, as the XDG base directory rules require of
    // it.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A window wide enough for the whole toolbar (twips; 15 to the pixel).
    QFile ini(here.filePath(QStringLiteral("config/Vorlane/VorlaneDesigner.ini")));
    // The settings file is written only when missing, so a test that made its own before launching
    // keeps it.
    if (!ini.exists()) {
        if (!ini.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write ") + ini.fileName();
            return false;
        }
        // In pixels the window sits at 40,40 (600/15) and measures 1160 by 800 (17400/15,
        // 12000/15).
        ini.write("[AppSettings]\nWinLeft=600\nWinTop=600\nWinWidth=17400\nWinHeight=12000\n");
        ini.close();
    }

    // A second launch replaces the earlier process object.
    m_designer = std::make_unique<QProcess>();
    endWithTest(*m_designer);
    m_designer->setProcessEnvironment(env);
    m_designer->setWorkingDirectory(workingFolder);
    // The program's output goes straight to the test's output.
    m_designer->setProcessChannelMode(QProcess::ForwardedChannels);
    m_designer->start(program, arguments);
    // Only the start is awaited; windows and the tree come later, in `open` or in the test's own
    // waits.
    if (!m_designer->waitForStarted(Patience)) {
        *error = m_designer->errorString();
        return false;
    }
    return true;
}

bool DesignerSession::offerClipboard(const QList<std::pair<QString, QByteArray>>& formats,
                                     QString* error)
{
    // The earlier owner ends before its `clipboard-N` files are written over.
    if (m_clipboard)
        endProcess(*m_clipboard);
    QStringList arguments;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const QString file = filePath(QStringLiteral("clipboard-%1").arg(i));
        QFile out(file);
        // Each format goes through a file named by its index, because the owner takes a MIME type
        // and a file path per pair.
        if (!out.open(QIODevice::WriteOnly) || out.write(formats.at(i).second) < 0) {
            *error = QStringLiteral("cannot write ") + file;
            return false;
        }
        // Arguments alternate type and file, such as "text/plain" ".../clipboard-0" "text/html"
        // ".../clipboard-1".
        arguments << formats.at(i).first << file;
    }
    m_clipboard = std::make_unique<QProcess>();
    endWithTest(*m_clipboard);
    m_clipboard->setProcessEnvironment(programEnvironment());
    // Channels stay separate, so standard output carries only the readiness line and standard
    // error is kept for the failure message.
    m_clipboard->setProcessChannelMode(QProcess::SeparateChannels);
    m_clipboard->setReadChannel(QProcess::StandardOutput);
    m_clipboard->start(QStringLiteral(VOR_CLIPBOARD_OWNER), arguments);
    if (!m_clipboard->waitForStarted(Patience)) {
        *error = m_clipboard->errorString();
        return false;
    }
    const QByteArray ready = firstLine(*m_clipboard, Patience);
    // Surrounding whitespace is ignored, so "ready\n" counts.
    if (ready.trimmed() != "ready") {
        *error = QStringLiteral("the clipboard's owner did not start: ") +
                 QString::fromLocal8Bit(m_clipboard->readAllStandardError());
        return false;
    }
    return true;
}

void DesignerSession::stop()
{
    // Processes end before the bus and X server they use, and the folder holding the bus socket
    // and settings goes last.
    if (m_clipboard) {
        endProcess(*m_clipboard);
        m_clipboard.reset();
    }
    if (m_designer) {
        // The designer is killed, not asked to close, so no save prompt can hold it up.
        m_designer->kill();
        m_designer->waitForFinished(Patience);
        m_designer.reset();
    }
    m_tree.stop();
    m_x.stop();
    m_folder.reset();
    // Variables set for one session do not carry over to the next `start`.
    m_environment.clear();
}

void DesignerSession::finish()
{
    // The picture is taken before `stop`, while the X server and windows still exist.
    if (QTest::currentTestFailed())
        failureShot();
    stop();
}

std::optional<TopWindow>
DesignerSession::window(const std::function<bool(const TopWindow&)>& which) const
{
    // The first match in the order `windows` lists them wins, and popups never match.
    for (const TopWindow& w : m_x.windows(pid()))
        if (!w.popup && which(w))
            return w;
    return std::nullopt;
}

std::optional<TopWindow> DesignerSession::titled(const QString& start) const
{
    return window([&](const TopWindow& w) { return w.title.startsWith(start); });
}

std::optional<TopWindow> DesignerSession::titledAs(const QString& title) const
{
    return window([&](const TopWindow& w) {
        // Matches "Properties" and also "Properties — Vorlane", but not "Properties 2".
        return w.title == title || w.title.startsWith(title + u" \u2014 ");
    });
}

TopWindow DesignerSession::mainWindow() const
{
    return titled(QStringLiteral("Vorlane")).value_or(TopWindow{});
}

QString DesignerSession::windowTitles() const
{
    QStringList titles;
    for (const TopWindow& w : m_x.windows(pid()))
        titles << w.title;
    return titles.join(QStringLiteral("\", \""));
}

// The result stays empty until the program has registered on the bus, so callers polling in a wait
// simply keep trying.
QList<Accessible> DesignerSession::findNamed(const std::function<bool(const QString&)>& matches)
{
    const std::optional<Accessible> app = m_tree.application(pid());
    if (!app)
        return {};
    return m_tree.find(*app, [&](const Accessible& a) { return matches(m_tree.name(a)); });
}

QList<Accessible> DesignerSession::findNamed(const QString& name)
{
    return findNamed([&](const QString& n) { return n == name; });
}

QString DesignerSession::nameMatching(const std::function<bool(const QString&)>& matches)
{
    const QList<Accessible> chain = findNamed(matches);
    // The chain ends at the matched object, so its last element holds the full name.
    return chain.isEmpty() ? QString() : m_tree.name(chain.last());
}

QList<Accessible> DesignerSession::findNamedIn(const Accessible& root, const QString& name)
{
    return m_tree.find(root, [&](const Accessible& a) { return m_tree.name(a) == name; });
}

std::optional<Accessible> DesignerSession::windowObject(const QString& title)
{
    const std::optional<Accessible> app = m_tree.application(pid());
    if (!app)
        return std::nullopt;
    // The program's windows are the children of its root.
    for (const Accessible& w : m_tree.children(*app)) {
        // Windows without valid extents are treated as not shown and skipped.
        if (m_tree.name(w) == title && m_tree.extents(w).isValid())
            return w;
    }
    return std::nullopt;
}

QRect DesignerSession::place(const QList<Accessible>& chain)
{
    // A disabled object gives an empty rectangle, like a missing one, so waits keep polling until
    // it turns enabled.
    if (chain.isEmpty() || !m_tree.enabled(chain.last()))
        return QRect();
    return m_tree.extents(chain.last());
}

QRect DesignerSession::canvas(const QString& band)
{
    const QList<Accessible> chain = findNamed(band);
    // The caption's parent is the band; a chain of one element has no parent to search.
    if (chain.size() < 2)
        return QRect();
    QRect largest;
    for (const Accessible& part : m_tree.children(chain[chain.size() - 2])) {
        const QRect r = m_tree.extents(part);
        // Areas are compared in 64 bits. A 400 by 300 part (120000) beats a 1000 by 50 one
        // (50000).
        if (qint64(r.width()) * r.height() > qint64(largest.width()) * largest.height())
            largest = r;
    }
    return largest;
}

std::optional<Accessible> DesignerSession::objectBeside(const QString& label, const QString& role,
                                                        const std::optional<Accessible>& within)
{
    // The label itself, not the box it names (which takes its name).
    const std::optional<Accessible> root = within ? within : m_tree.application(pid());
    if (!root)
        return std::nullopt;
    const QList<Accessible> chain = m_tree.find(*root, [&](const Accessible& a) {
        return m_tree.name(a) == label && m_tree.roleName(a) == u"label";
    });
    // The label's parent holds the candidates, so a label with no parent in the chain yields none.
    if (chain.size() < 2)
        return std::nullopt;
    const QRect at = m_tree.extents(chain.last());
    std::optional<Accessible> box;
    QRect boxRect;
    for (const Accessible& part : m_tree.children(chain[chain.size() - 2])) {
        const QRect r = m_tree.extents(part);
        // A candidate must start at or right of the label's right edge, have its vertical centre
        // within the label's top and bottom, and have the given role. With a label spanning x 10
        // to 80, boxes at x 90 and x 200 on its line both qualify.
        if (r.left() < at.right() || r.center().y() < at.top() || r.center().y() > at.bottom() ||
            m_tree.roleName(part) != role)
            continue;
        // The leftmost qualifying candidate wins, which is the box at x 90 in the example above.
        if (!box || r.left() < boxRect.left()) {
            box = part;
            boxRect = r;
        }
    }
    return box;
}

QRect DesignerSession::boxBeside(const QString& label)
{
    const std::optional<Accessible> box = objectBeside(label, QStringLiteral("text"));
    return box ? m_tree.extents(*box) : QRect();
}

QString DesignerSession::textBeside(const QString& label)
{
    const std::optional<Accessible> box = objectBeside(label, QStringLiteral("text"));
    return box ? m_tree.text(*box) : QString();
}

bool DesignerSession::clickWidget(const QString& name, const std::optional<Accessible>& within)
{
    QRect r;
    const bool shown = waitUntil([&] {
        // The object is looked up again on each poll, so a widget created or moved during the wait
        // is still found.
        r = place(within ? findNamedIn(*within, name) : findNamed(name));
        return r.isValid();
    });
    if (!shown) {
        qWarning("no enabled \"%s\" on the screen", qPrintable(name));
        return false;
    }
    // The left part: a button with a drop-down arrow runs its command there.
    m_x.click(QPoint(r.left() + qMin(r.width() / 2, r.height() / 2), r.center().y()));
    return true;
}

bool DesignerSession::focus(const TopWindow& w)
{
    // A window that was not found carries no id, and the warning lists the windows that do exist.
    if (!w.id) {
        qWarning("no window to give the keyboard focus (the windows: %s)",
                 qPrintable(windowTitles()));
        return false;
    }
    m_x.requestFocus(w);
    // Focus is confirmed through the X server, not assumed from the request.
    if (waitUntil([&] { return m_x.focusedWindow() == w.id; }))
        return true;
    qWarning("the window \"%s\" did not take the keyboard focus (the windows: %s)",
             qPrintable(w.title), qPrintable(windowTitles()));
    return false;
}

std::optional<TopWindow> DesignerSession::waitForFocus(const QString& title)
{
    std::optional<TopWindow> w;
    // `w` keeps the last lookup, which tells apart the two warnings below.
    if (waitUntil([&] { return (w = titledAs(title)) && m_x.focusedWindow() == w->id; }))
        return w;
    if (w)
        qWarning("the window \"%s\" is shown without the keyboard focus (the windows: %s)",
                 qPrintable(title), qPrintable(windowTitles()));
    return std::nullopt;
}

bool DesignerSession::keysTo(const TopWindow& w, const QString& combination)
{
    if (!focus(w)) {
        qWarning("\"%s\" not typed", qPrintable(combination));
        return false;
    }
    m_x.key(combination);
    return true;
}

bool DesignerSession::popupShown() const
{
    const QList<TopWindow> all = m_x.windows(pid());
    // Any popup of the program counts, not only one opened by the last key.
    return std::any_of(all.begin(), all.end(), [](const TopWindow& w) { return w.popup; });
}

bool DesignerSession::menuKeys(const TopWindow& w, const QString& opener, const QString& item)
{
    if (!keysTo(w, opener))
        return false;
    // Without this wait the item's key could reach the window before the menu exists.
    if (!waitUntil([&] { return popupShown(); })) {
        qWarning("%s opened no menu in \"%s\"; \"%s\" not typed", qPrintable(opener),
                 qPrintable(w.title), qPrintable(item));
        return false;
    }
    m_x.key(item);
    return true;
}

bool DesignerSession::bandActive(const QString& band)
{
    // The caption's parent is the band.
    const QList<Accessible> chain = findNamed(band);
    // The band is the second-to-last element of the caption's chain.
    return chain.size() >= 2 && m_tree.focused(chain.at(chain.size() - 2));
}

bool DesignerSession::activateBand(const QString& band)
{
    // The designer to the front first, as a user would bring it from the task bar: another
    // window of the program (the help) may lie over the band where the click goes.
    if (!focus(mainWindow()) || !clickWidget(band))
        return false;
    // A click that lands but does not activate the band fails here, not later in the commands that
    // follow.
    if (waitUntil([&] { return bandActive(band); }))
        return true;
    qWarning("a click on the band \"%s\" did not make it the current one", qPrintable(band));
    return false;
}

std::optional<Accessible> DesignerSession::listBeside(const QString& label,
                                                      const std::optional<Accessible>& within)
{
    return objectBeside(label, QStringLiteral("combo box"), within);
}

QString DesignerSession::listText(const Accessible& list)
{
    // The box one types into is the list's text child.
    for (const Accessible& part : m_tree.children(list)) {
        // The first text child is taken; a list without one reads as empty.
        if (m_tree.roleName(part) == u"text")
            return m_tree.text(part);
    }
    return QString();
}

bool DesignerSession::clickIntoList(const QString& label, const std::optional<Accessible>& within)
{
    std::optional<Accessible> list;
    QRect r;
    if (!waitUntil([&] {
            // Both the list and valid extents are needed before clicking, since a list not yet
            // laid out has an invalid rectangle.
            return (list = listBeside(label, within)) && (r = m_tree.extents(*list)).isValid();
        })) {
        qWarning("no editable list beside \"%s\"", qPrintable(label));
        return false;
    }
    // The box, left of the arrow that drops the list down.
    m_x.click(QPoint(r.left() + r.width() / 3, r.center().y()));
    const auto hasKeys = [&] {
        // Either the list itself or its text child may hold the focus, depending on how the box
        // reports it.
        if (m_tree.focused(*list))
            return true;
        const QList<Accessible> parts = m_tree.children(*list);
        return std::any_of(parts.begin(), parts.end(), [&](const Accessible& part) {
            return m_tree.roleName(part) == u"text" && m_tree.focused(part);
        });
    };
    if (waitUntil(hasKeys))
        return true;
    qWarning("a click into the list beside \"%s\" did not give it the keys", qPrintable(label));
    return false;
}

bool DesignerSession::typeIntoList(const QString& label, const QString& text,
                                   const std::optional<Accessible>& within)
{
    if (!clickIntoList(label, within))
        return false;
    // Selecting everything first makes the typed text replace the old contents, not add to them.
    m_x.key(QStringLiteral("ctrl+a"));
    m_x.type(text);
    QString shown;
    if (waitUntil([&] {
            // The list is looked up anew on each poll, so the check reads the object as it
            // currently is.
            const std::optional<Accessible> list = listBeside(label, within);
            return list && (shown = listText(*list)) == text;
        }))
        return true;
    qWarning("the list beside \"%s\" shows \"%s\" after \"%s\" was typed", qPrintable(label),
             qPrintable(shown), qPrintable(text));
    return false;
}

std::optional<TopWindow>
DesignerSession::windowShowing(const std::function<bool(const QString&)>& says)
{
    // The window is told by where it is: another may have its title.
    const std::optional<Accessible> app = m_tree.application(pid());
    if (!app)
        return std::nullopt;
    for (const Accessible& w : m_tree.children(*app)) {
        const QRect at = m_tree.extents(w);
        if (!at.isValid() ||
            m_tree.find(w, [&](const Accessible& a) { return says(m_tree.name(a)); }).isEmpty())
            continue;
        // The X window is matched by geometry equal to the accessible extents. The first child
        // that holds a match decides: when its geometry fits no X window, the result is none, and
        // later children are not tried.
        return window([&](const TopWindow& t) { return m_x.geometry(t) == at; });
    }
    return std::nullopt;
}

std::optional<TopWindow>
DesignerSession::waitForFocusSaying(const std::function<bool(const QString&)>& says,
                                    const QString& what)
{
    std::optional<TopWindow> shown;
    const bool focused = waitUntil(
        [&] { return (shown = windowShowing(says)) && m_x.focusedWindow() == shown->id; });
    if (focused)
        return shown;
    if (shown)
        qWarning("the window saying %s (\"%s\") is shown without the keyboard focus (the "
                 "windows: %s)",
                 qPrintable(what), qPrintable(shown->title), qPrintable(windowTitles()));
    else
        qWarning("no window says %s (the windows: %s)", qPrintable(what),
                 qPrintable(windowTitles()));
    return std::nullopt;
}

bool DesignerSession::boxFocused(const QRect& box)
{
    const std::optional<Accessible> app = m_tree.application(pid());
    return app && !m_tree
                       .find(*app,
                             [&](const Accessible& a) {
                                 // A text object counts only when its extents equal `box` exactly,
                                 // so any box that has moved since it was measured no longer
                                 // matches.
                                 return m_tree.roleName(a) == u"text" && m_tree.extents(a) == box &&
                                        m_tree.focused(a);
                             })
                       .isEmpty();
}

bool DesignerSession::clickIntoBox(const QRect& box)
{
    // The centre is clicked, so the box's own size decides where.
    m_x.click(box.center());
    if (waitUntil([&] { return boxFocused(box); }))
        return true;
    qWarning("a click into the text box at %d,%d did not give it the keys", box.x(), box.y());
    return false;
}

bool DesignerSession::chooseRow(const QString& name)
{
    if (!clickWidget(name))
        return false;
    if (waitUntil([&] {
            const QList<Accessible> chain = findNamed(name);
            // Only the matched row itself must report selected; its list is not checked.
            return !chain.isEmpty() && m_tree.selected(chain.last());
        }))
        return true;
    qWarning("a click on the row \"%s\" did not select it", qPrintable(name));
    return false;
}

bool DesignerSession::typeInto(const QString& label, const QString& text)
{
    QRect box;
    // The box's rectangle is taken once and used for the click and the focus check. The result is
    // read through `textBeside`, which finds the box again.
    if (!waitUntil([&] { return (box = boxBeside(label)).isValid(); })) {
        qWarning("no box beside \"%s\"", qPrintable(label));
        return false;
    }
    if (!clickIntoBox(box))
        return false;
    m_x.key(QStringLiteral("ctrl+a"));
    m_x.type(text);
    QString shown;
    if (waitUntil([&] { return (shown = textBeside(label)) == text; }))
        return true;
    qWarning("the box beside \"%s\" shows \"%s\" after \"%s\" was typed", qPrintable(label),
             qPrintable(shown), qPrintable(text));
    return false;
}

bool DesignerSession::armTool(const QString& button)
{
    QRect r;
    if (!waitUntil([&] { return (r = place(findNamed(button))).isValid(); })) {
        qWarning("no enabled \"%s\" on the screen", qPrintable(button));
        return false;
    }
    // The cursor over the button, before and after the click.
    m_x.moveTo(r.center());
    const unsigned long before = m_x.cursorSerial();
    m_x.click(r.center());
    // Any change of the cursor serial counts as armed; the shape itself is not checked.
    if (waitUntil([&] { return m_x.cursorSerial() != before; }))
        return true;
    qWarning("a click on \"%s\" did not change the pointer's cursor: no tool armed",
             qPrintable(button));
    return false;
}

QByteArray DesignerSession::save(const QString& path, const QByteArray& before)
{
    // Whether the keys went in is seen only through the file: when they did not, it stays equal to
    // `before` and the result is empty.
    keysTo(mainWindow(), QStringLiteral("ctrl+s"));
    QByteArray now;
    // An unreadable file reads as empty, so a `before` that is empty keeps waiting until the file
    // has content.
    if (!waitUntil([&] { return (now = fileBytes(path)) != before; }))
        return QByteArray();
    return now;
}

void DesignerSession::moment(const QString& name)
{
    const QString folder = qEnvironmentVariable("VOR_XINPUT_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Once the program has painted: two pictures a moment apart agree.
    QImage last = m_x.grab();
    // At most 20 more pictures, 150 ms apart (about 3 s), are taken. The loop stops at the first
    // pair that match, and the last one is saved either way.
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(150);
        QImage now = m_x.grab();
        if (now == last)
            break;
        last = std::move(now);
    }
    // Files are named test, number, name, as in "testPaste-3-dropped.png", with the number
    // counting this session's pictures.
    last.save(QDir(folder).filePath(
        QStringLiteral("%1-%2-%3.png").arg(testFunction()).arg(++m_shot).arg(name)));
}

void DesignerSession::failureShot()
{
    QDir().mkpath(FailureShots);
    // One file per test function and data row, so a later failure of the same one writes over the
    // earlier picture.
    const QString file = QDir(FailureShots).filePath(testFunction() + u".png");
    // The path is printed only when the picture was saved.
    if (m_x.grab().save(file))
        qWarning("the screen at the failure: %s", qPrintable(file));
}

} // namespace xinput
