#pragma once

// A virtual X server of the test's own, and a user's hands on it: pointer and keys go in
// through the XTest extension, so a program sees them exactly as it sees a person's
// input (the server makes the press, release and motion events; a double click is two
// real clicks). Windows are found by their owner's process and their title. A session
// runs with a window manager (openbox, which frames, places and activates windows as a
// desktop does) or without one, when focus is given explicitly.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

struct _XDisplay;

namespace xinput {

// The first line a helper process prints (a display number, a bus address); empty when
// it prints none within `timeout` ms or ends.
QByteArray firstLine(QProcess& process, int timeout);
// The process ends when the test does, even when the test is killed (a timeout, a
// crash): no X server or program is left behind. Call before starting it.
void endWithTest(QProcess& process);
// Ends a helper process: asked first, then forced.
void endProcess(QProcess& process);

// The screen a session has unless it asks for another.
inline constexpr QSize DefaultScreen(1280, 1024);

struct TopWindow
{
    unsigned long id = 0;
    QString title;      // _NET_WM_NAME, else WM_NAME
    bool popup = false; // a menu, tooltip or completer list (override-redirect)
};

class XServer
{
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts Xvfb with a screen of `size` on a display number it picks itself
    // (-displayfd), so servers of other test runs never collide. False, with `error`
    // set, when it does not come up.
    bool start(QString* error, QSize size = DefaultScreen);
    // Starts openbox on the server with its packaged configuration (`folder` stands in
    // for the user's configuration, so nobody's own settings apply) and waits until it
    // manages the screen.
    bool startWindowManager(const QString& folder, QString* error);
    bool managed() const { return m_wm != nullptr; }
    void stop();
    // ":N"
    QString display() const { return m_display; }

    // Pointer and keys. Each call flushes, so the server has the events on return.
    void moveTo(QPoint p);
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint p, int button = 1);
    void doubleClick(QPoint p);
    // Press at `from`, move there in a few steps, release at `to`.
    void drag(QPoint from, QPoint to);
    // A key combination as "ctrl+s", "alt+f", "Return", "Escape", "shift+Tab": '+'
    // separated, the last part a key (a letter, a digit or an X keysym name).
    void key(const QString& combination);
    // Types text of printable Latin-1 characters (with Shift where the key needs it).
    void type(const QString& text);

    // Viewable top-level windows of a process (by _NET_WM_PID), in stacking order; under
    // a window manager, the program's own windows inside the frames it drew.
    QList<TopWindow> windows(qint64 pid) const;
    // Asks for a window to have the keyboard focus: asks the window manager to activate
    // it, as a click on its task bar entry does, or sets the focus where none runs. The
    // window manager does so in its own time: keys sent before it has are typed into
    // the window that had the focus (DesignerSession::focus waits for it).
    void requestFocus(const TopWindow& window);
    // The window that has the keyboard focus (its top-level window), 0 when none.
    unsigned long focusedWindow() const;
    // Where a window's own area is on the screen, and where its frame is (the window
    // manager's title bar and borders around it; the same without one).
    QRect geometry(const TopWindow& window) const;
    QRect frame(const TopWindow& window) const;
    // Asks a window to close, as a window manager's close button does
    // (WM_DELETE_WINDOW).
    void requestClose(const TopWindow& window);

    // What the screen shows.
    QImage grab() const;
    // The serial number of the pointer's cursor as the screen shows it: it changes when
    // a program shows another cursor (the crosshair of a drawing tool, say).
    unsigned long cursorSerial() const;

private:
    void fakeKey(unsigned long keysym, bool down);
    void sync() const;

    std::unique_ptr<QProcess> m_xvfb;
    std::unique_ptr<QProcess> m_wm;
    _XDisplay* m_dpy = nullptr;
    QString m_display;
};

} // namespace xinput
