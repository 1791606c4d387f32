#pragma once

// The designer program as a user meets it, for the tests that drive its windows and
// dialogs with real input: the real `vorlane` on a virtual X server of the session's
// own, pointer and keys through XTest, widgets found through the program's
// accessibility tree by the names a user reads on the screen. One session is one X
// server and one program; `stop` ends both.
#include "tests/designer/A11yTree.h"
#include "tests/designer/XInput.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace xinput {

// Time in ms for anything the program is to do.
constexpr int Patience = 30000;
// Time in ms for all the waits of one test function (one data row) together: well
// inside Qt Test's watchdog (300 s), which ends the process without a picture or a
// word of the step it was at. A wait past it fails at once.
constexpr int TestBudget = 200000;

// Whether the session runs a window manager.
enum class Desktop
{
    Bare,
    WindowManager
};

// The whole of a file; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

class DesignerSession
{
public:
    DesignerSession() = default;
    ~DesignerSession();
    DesignerSession(const DesignerSession&) = delete;
    DesignerSession& operator=(const DesignerSession&) = delete;

    // Starts the X server (with openbox for Desktop::WindowManager) and the
    // accessibility bus in a temporary folder of the session's own, which holds the bus
    // socket and the program's settings, cache and runtime, and is there for the test's
    // files too until `stop`. The X server's screen is `screen`. The test's time budget
    // starts here.
    bool start(QString* error, Desktop desktop = Desktop::Bare, QSize screen = DefaultScreen);
    QString folder() const;
    QString filePath(const QString& name) const;
    // A variable of the environment the programs are started in from now on (a
    // desktop's LANG, say); an empty value removes it.
    void setEnvironment(const QString& name, const QString& value);
    // Starts the designer on `report` (a path) in `workingFolder` and waits until its
    // main window shows the report (a window titled "Vorlane" with a band captioned
    // `band`). The window is made the active one, as a window manager would.
    bool open(const QString& report, const QString& workingFolder, const QString& band,
              QString* error);
    // Starts `program` (a path) with `arguments` in `workingFolder` in the session's
    // environment, as `open` starts the designer, and waits for nothing more.
    bool launch(const QString& program, const QStringList& arguments, const QString& workingFolder,
                QString* error);
    // Polls `condition` (the test's own events keep running) until it holds; false when
    // `timeout` ms pass first, or the test's budget runs out. Every look-up of the
    // accessibility tree inside `condition` ends by the same deadline, so no single
    // look-up outlasts the wait. Every look-up of a test belongs inside such a wait,
    // and a test fails naming what it waited for (the picture comes from `finish`).
    bool waitUntil(const std::function<bool()>& condition, int timeout = Patience);
    // Waits for the program to end of itself; false when it still runs at `timeout`.
    bool waitForExit(int timeout = Patience);

    // Puts `formats` (MIME type and bytes each) on the X server's clipboard, held by a
    // program of the test's own (the one that held it before ends), as a program the
    // user copied from holds it; false, with `error` set, when it does not come up.
    bool offerClipboard(const QList<std::pair<QString, QByteArray>>& formats, QString* error);

    // Ends the program, the bus and the X server, and removes the folder.
    void stop();
    // Ends the session at a test's cleanup: first, when the test failed, a picture
    // of the screen (failureShot).
    void finish();

    XServer& x() { return m_x; }
    A11yTree& tree() { return m_tree; }
    qint64 pid() const { return m_designer ? m_designer->processId() : 0; }
    bool running() const { return m_designer && m_designer->state() != QProcess::NotRunning; }

    // The program's top-level windows (menus and tooltips left out).
    std::optional<TopWindow> window(const std::function<bool(const TopWindow&)>& which) const;
    // The first window whose title starts with `start`.
    std::optional<TopWindow> titled(const QString& start) const;
    // The window titled `title`, the program's own name after a dash or not.
    std::optional<TopWindow> titledAs(const QString& title) const;
    TopWindow mainWindow() const;
    // The titles of the program's windows, for a failure's message.
    QString windowTitles() const;

    // The chain from the program's root (or from `root`) to the first shown object
    // whose accessible name `matches` accepts; empty when there is none, or no tree yet.
    QList<Accessible> findNamed(const std::function<bool(const QString&)>& matches);
    QList<Accessible> findNamed(const QString& name);
    QList<Accessible> findNamedIn(const Accessible& root, const QString& name);
    // The name of the first such object `matches` accepts (a caption, say, when only its
    // start is known); empty when there is none.
    QString nameMatching(const std::function<bool(const QString&)>& matches);
    // The shown window (dialog or frame) whose accessible name is `title`.
    std::optional<Accessible> windowObject(const QString& title);

    // Where an enabled object is on the screen; empty while it is not shown or does
    // not take input.
    QRect place(const QList<Accessible>& chain);
    // The canvas of the band captioned `band`: the largest part of that band; empty
    // while the band is not shown.
    QRect canvas(const QString& band);
    // The text box a label names, as a user finds it: on the label's line, the nearest
    // one to its right; empty when there is none.
    QRect boxBeside(const QString& label);
    // The text in that box; empty when there is none.
    QString textBeside(const QString& label);
    // Clicks an enabled widget by its name, in `within` when given; false, with a
    // warning, when none is there in time.
    bool clickWidget(const QString& name, const std::optional<Accessible>& within = {});
    // Gives `w` the keyboard focus, as a click on its title bar would, and waits until
    // it has it: keys go to the window that has the focus when the X server takes
    // them, and a window manager, or a program activating a window it has just shown,
    // moves the focus in its own time. False, with a warning naming the window, when
    // the focus does not come in time.
    bool focus(const TopWindow& w);
    // The window titled `title` once it is shown and has the keyboard focus, which the
    // program gives each window it opens, in its own time: keys typed before then go to
    // the window that had the focus. None when that does not come in time, with a
    // warning when the window is shown without the focus.
    std::optional<TopWindow> waitForFocus(const QString& title);
    // Keys to `w` once it has the focus (`focus`); false, with nothing typed, when it
    // does not get it.
    bool keysTo(const TopWindow& w, const QString& combination);
    // Whether a menu of the program (a window the window manager does not frame) is on
    // the screen.
    bool popupShown() const;
    // A menu item chosen by its keys: `opener` ("alt+f") to `w`, and `item` ("o") once
    // the menu it opens is on the screen, the program's sign that it took the opener;
    // typed sooner, the item's key would go to the window instead. False, with a warning
    // naming the step and nothing more typed, when the menu does not come in time.
    bool menuKeys(const TopWindow& w, const QString& opener, const QString& item);
    // Clicks the caption of the band `band` and waits until the band has the keys: the
    // designer's sign that the click was taken and the band is the current one, which
    // the commands that follow act on. False, with a warning, when it does not come.
    bool activateBand(const QString& band);
    // Whether the band captioned `band` has the keyboard focus.
    bool bandActive(const QString& band);
    // Clicks the text box beside `label` (boxBeside) and, once it has the keys, types
    // `text` over what it holds; true once the box shows it, false with a warning
    // naming the step that did not come.
    bool typeInto(const QString& label, const QString& text);
    // The editable list (a box with a drop-down list of values) a label names, as
    // `boxBeside` finds a text box, in `within` when given; none when there is none.
    std::optional<Accessible> listBeside(const QString& label,
                                         const std::optional<Accessible>& within = {});
    // Clicks into the box of the editable list beside `label` (left of its arrow) and
    // waits until it has the keys; false, with a warning, when it does not get them.
    bool clickIntoList(const QString& label, const std::optional<Accessible>& within = {});
    // Clicks into that list's box and, once it has the keys, types `text` over what it
    // holds; true once the box shows it, false with a warning naming the step that did
    // not come.
    bool typeIntoList(const QString& label, const QString& text,
                      const std::optional<Accessible>& within = {});
    // The text the box of an editable list shows.
    QString listText(const Accessible& list);
    // The shown window that holds an object whose name `says` accepts, told by its place
    // on the screen (windows may share a title); none while there is none.
    std::optional<TopWindow> windowShowing(const std::function<bool(const QString&)>& says);
    // The window that shows a text `says` accepts (a message box, say), once it is the
    // one with the keyboard focus: the program gives a window it opens the focus in its
    // own time, and a key sent sooner goes to the window beneath, which may well have
    // the same title. None, with a warning naming `what`, when that does not come in
    // time.
    std::optional<TopWindow> waitForFocusSaying(const std::function<bool(const QString&)>& says,
                                                const QString& what);
    // Whether the text box at `box` has the keyboard focus.
    bool boxFocused(const QRect& box);
    // Clicks the text box at `box` and waits until it has the keys; false, with a
    // warning, when it does not get them.
    bool clickIntoBox(const QRect& box);
    // Clicks the row `name` of a list and waits until the list shows it selected, the
    // row that the keys that follow act on; false, with a warning, when it is not.
    bool chooseRow(const QString& name);
    // Clicks the toolbar button `button` ("New Field") and waits until the pointer's
    // cursor changes: the program's sign that the drawing tool is armed, which the drag
    // that follows draws with. False, with a warning, when it does not change.
    bool armTool(const QString& button);
    // Saves with Ctrl+S in the main window and returns the file at `path` once it is no
    // longer `before`; empty when it stays so.
    QByteArray save(const QString& path, const QByteArray& before);

    // With VOR_XINPUT_SHOTS set to a folder, a picture of the screen once the program
    // has painted, named after the running test function and `name`.
    void moment(const QString& name);
    // A picture of the screen into the build tree's xinput-failures folder, named
    // after the running test function and data row (call from cleanup when the test
    // failed).
    void failureShot();

private:
    // The object of role `role` on the line of the label `label`, the nearest one to its
    // right, in `within` when given.
    std::optional<Accessible> objectBeside(const QString& label, const QString& role,
                                           const std::optional<Accessible>& within = {});
    // The environment of a program on the session's X server and bus.
    QProcessEnvironment programEnvironment() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QProcess> m_designer;
    std::unique_ptr<QProcess> m_clipboard;
    QList<std::pair<QString, QString>> m_environment;
    XServer m_x;
    A11yTree m_tree;
    QDeadlineTimer m_budget;
    int m_shot = 0;
};

} // namespace xinput
