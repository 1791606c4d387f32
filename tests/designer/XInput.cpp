#include "tests/designer/XInput.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

// Xlib's macros (Bool, Status, None, ...) clash with Qt's names: included after Qt.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace xinput {

namespace {

unsigned long keysymOf(const QString& name)
{
    const QByteArray n = name.toLatin1();
    return XStringToKeysym(n.constData());
}

QString propertyText(Display* dpy, ::Window w, Atom property, Atom type)
{
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString text;
    if (XGetWindowProperty(dpy, w, property, 0, 1024, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (actual == type && format == 8)
            text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    return text;
}

// The owner's process of a window (_NET_WM_PID), -1 when it names none.
qint64 ownerOf(Display* dpy, ::Window w)
{
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    qint64 owner = -1;
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &actual, &format, &n, &after,
                           &data) == Success &&
        data) {
        if (n == 1 && format == 32)
            owner = qint64(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return owner;
}

// A window manager puts each program window into a frame of its own: the program's
// window somewhere below `w` (or `w` itself) that names an owner; 0 when none does.
::Window clientIn(Display* dpy, ::Window w, int depth = 0)
{
    if (ownerOf(dpy, w) >= 0)
        return w;
    if (depth >= 3)
        return 0;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && !found; ++i)
            found = clientIn(dpy, children[i], depth + 1);
        if (children)
            XFree(children);
    }
    return found;
}

// A window can go between finding it and using it (a dialog that closes): the request
// fails, the test goes on and sees the window gone. Xlib's default handler would end
// the process.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

QByteArray firstLine(QProcess& process, int timeout)
{
    QByteArray out;
    const QDeadlineTimer deadline(timeout);
    while (!out.contains('\n') && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        out += process.readAllStandardOutput();
    }
    return out.contains('\n') ? out.left(out.indexOf('\n')).trimmed() : QByteArray();
}

void endWithTest(QProcess& process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void endProcess(QProcess& process)
{
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
}

XServer::~XServer()
{
    stop();
}

bool XServer::start(QString* error, QSize size)
{
    stop();
    m_xvfb = std::make_unique<QProcess>();
    endWithTest(*m_xvfb);
    // -displayfd 1: the server takes the first free display and writes its number to
    // its standard output once it accepts clients.
    m_xvfb->start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_xvfb->waitForStarted(30000)) {
        *error = QStringLiteral("Xvfb does not start (package xvfb): ") + m_xvfb->errorString();
        m_xvfb.reset();
        return false;
    }
    const QByteArray out = firstLine(*m_xvfb, 60000);
    bool ok = false;
    const int number = out.toInt(&ok);
    if (!ok) {
        *error = QStringLiteral("Xvfb gave no display number: ") +
                 QString::fromLocal8Bit(m_xvfb->readAllStandardError());
        stop();
        return false;
    }
    m_display = QStringLiteral(":") + QString::number(number);
    XSetErrorHandler(ignoreErrors);
    m_dpy = XOpenDisplay(m_display.toLatin1().constData());
    if (!m_dpy) {
        *error = QStringLiteral("cannot open display ") + m_display;
        stop();
        return false;
    }
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_dpy, &event, &errorBase, &major, &minor)) {
        *error = QStringLiteral("the X server has no XTest extension");
        stop();
        return false;
    }
    return true;
}

bool XServer::startWindowManager(const QString& folder, QString* error)
{
    m_wm = std::make_unique<QProcess>();
    endWithTest(*m_wm);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(folder).filePath(QStringLiteral("wm")));
    env.insert(QStringLiteral("HOME"), folder);
    m_wm->setProcessEnvironment(env);
    m_wm->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_wm->waitForStarted(30000)) {
        *error = QStringLiteral("openbox does not start (package openbox): ") + m_wm->errorString();
        m_wm.reset();
        return false;
    }
    // It manages the screen once it has named itself on the root window.
    const Atom check = XInternAtom(m_dpy, "_NET_SUPPORTING_WM_CHECK", False);
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_wm->state() == QProcess::Running) {
        Atom actual = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        bool named = false;
        if (XGetWindowProperty(m_dpy, DefaultRootWindow(m_dpy), check, 0, 1, False, XA_WINDOW,
                               &actual, &format, &n, &after, &data) == Success &&
            data) {
            named = n == 1;
            XFree(data);
        }
        if (named)
            return true;
        QThread::msleep(50);
    }
    *error = QStringLiteral("openbox did not take over the screen within 30 s");
    m_wm.reset();
    return false;
}

void XServer::stop()
{
    if (m_wm) {
        endProcess(*m_wm);
        m_wm.reset();
    }
    if (m_dpy) {
        XCloseDisplay(m_dpy);
        m_dpy = nullptr;
    }
    if (m_xvfb) {
        endProcess(*m_xvfb);
        m_xvfb.reset();
    }
    m_display.clear();
}

void XServer::sync() const
{
    XSync(m_dpy, False);
}

void XServer::moveTo(QPoint p)
{
    XTestFakeMotionEvent(m_dpy, -1, p.x(), p.y(), CurrentTime);
    sync();
}

void XServer::press(int button)
{
    XTestFakeButtonEvent(m_dpy, unsigned(button), True, CurrentTime);
    sync();
}

void XServer::release(int button)
{
    XTestFakeButtonEvent(m_dpy, unsigned(button), False, CurrentTime);
    sync();
}

void XServer::click(QPoint p, int button)
{
    moveTo(p);
    press(button);
    release(button);
}

void XServer::doubleClick(QPoint p)
{
    // Both clicks go to the server at once, as a quick hand makes them: the second
    // release is in the queue before the program handles the double click.
    XTestFakeMotionEvent(m_dpy, -1, p.x(), p.y(), CurrentTime);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
    }
    sync();
}

void XServer::drag(QPoint from, QPoint to)
{
    moveTo(from);
    press(1);
    constexpr int steps = 5;
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    release(1);
}

void XServer::fakeKey(unsigned long keysym, bool down)
{
    const KeyCode code = XKeysymToKeycode(m_dpy, keysym);
    if (code)
        XTestFakeKeyEvent(m_dpy, code, down ? True : False, CurrentTime);
}

void XServer::key(const QString& combination)
{
    const QStringList parts = combination.split(QLatin1Char('+'));
    QList<unsigned long> held;
    for (int i = 0; i < parts.size() - 1; ++i) {
        const QString m = parts[i].toLower();
        held << (m == u"ctrl"  ? keysymOf(QStringLiteral("Control_L"))
                 : m == u"alt" ? keysymOf(QStringLiteral("Alt_L"))
                               : keysymOf(QStringLiteral("Shift_L")));
    }
    for (unsigned long sym : held)
        fakeKey(sym, true);
    const unsigned long sym = keysymOf(parts.last());
    fakeKey(sym, true);
    fakeKey(sym, false);
    for (auto it = held.crbegin(); it != held.crend(); ++it)
        fakeKey(*it, false);
    sync();
}

void XServer::type(const QString& text)
{
    for (const QChar c : text) {
        // A Latin-1 character's keysym is its code; Shift where the keyboard has it on
        // the key's second level (upper case, '_', ':' ...).
        const unsigned long sym = c.unicode();
        const KeyCode code = XKeysymToKeycode(m_dpy, sym);
        if (!code || c.unicode() > 0xff)
            continue;
        const bool shifted = XkbKeycodeToKeysym(m_dpy, code, 0, 0) != sym &&
                             XkbKeycodeToKeysym(m_dpy, code, 0, 1) == sym;
        const unsigned long shift = XStringToKeysym("Shift_L");
        if (shifted)
            fakeKey(shift, true);
        XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
        if (shifted)
            fakeKey(shift, false);
        sync();
    }
}

QList<TopWindow> XServer::windows(qint64 pid) const
{
    QList<TopWindow> out;
    ::Window root = DefaultRootWindow(m_dpy), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_dpy, root, &root, &parent, &children, &count))
        return out;
    const Atom nameAtom = XInternAtom(m_dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(m_dpy, "UTF8_STRING", False);
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(m_dpy, children[i], &a) || a.map_state != IsViewable)
            continue;
        // Menus and tooltips go straight onto the root window; the rest may be framed.
        const ::Window client = a.override_redirect ? children[i] : clientIn(m_dpy, children[i]);
        if (!client || ownerOf(m_dpy, client) != pid)
            continue;
        // A window the program has hidden stays in its frame, which shows on, until the
        // window manager has taken the frame down: in its own time, long on a busy
        // machine. Only a window shown itself counts (the designer's splash, hidden as
        // its main window of the same title comes, is not taken for that).
        XWindowAttributes own;
        if (client != children[i] &&
            (!XGetWindowAttributes(m_dpy, client, &own) || own.map_state != IsViewable))
            continue;
        TopWindow w;
        w.id = client;
        w.title = propertyText(m_dpy, client, nameAtom, utf8);
        if (w.title.isEmpty())
            w.title = propertyText(m_dpy, client, XA_WM_NAME, XA_STRING);
        w.popup = a.override_redirect;
        out << w;
    }
    if (children)
        XFree(children);
    return out;
}

void XServer::requestFocus(const TopWindow& window)
{
    if (!window.id)
        return;
    if (!m_wm) {
        XRaiseWindow(m_dpy, window.id);
        XSetInputFocus(m_dpy, window.id, RevertToPointerRoot, CurrentTime);
        sync();
        return;
    }
    // _NET_ACTIVE_WINDOW from a pager (source 2): the window manager raises the window
    // and gives it the focus, whatever its focus-stealing rules.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window.id;
    e.xclient.message_type = XInternAtom(m_dpy, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, DefaultRootWindow(m_dpy), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    sync();
}

unsigned long XServer::focusedWindow() const
{
    ::Window w = 0;
    int revert = 0;
    XGetInputFocus(m_dpy, &w, &revert);
    // Up to the window that names its owner: the program may focus a child of it.
    while (w > 1 && ownerOf(m_dpy, w) < 0) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_dpy, w, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return 0;
        w = parent;
    }
    return w > 1 ? w : 0;
}

QRect XServer::geometry(const TopWindow& window) const
{
    XWindowAttributes a;
    ::Window child = 0;
    int x = 0, y = 0;
    if (!window.id || !XGetWindowAttributes(m_dpy, window.id, &a) ||
        !XTranslateCoordinates(m_dpy, window.id, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child))
        return QRect();
    return QRect(x, y, a.width, a.height);
}

QRect XServer::frame(const TopWindow& window) const
{
    const QRect inner = geometry(window);
    if (!inner.isValid())
        return inner;
    // _NET_FRAME_EXTENTS: the frame's left, right, top and bottom borders.
    const Atom extents = XInternAtom(m_dpy, "_NET_FRAME_EXTENTS", False);
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    QRect outer = inner;
    if (XGetWindowProperty(m_dpy, window.id, extents, 0, 4, False, XA_CARDINAL, &actual, &format,
                           &n, &after, &data) == Success &&
        data) {
        if (n == 4 && format == 32) {
            const auto* b = reinterpret_cast<const unsigned long*>(data);
            outer.adjust(-int(b[0]), -int(b[2]), int(b[1]), int(b[3]));
        }
        XFree(data);
    }
    return outer;
}

void XServer::requestClose(const TopWindow& window)
{
    if (!window.id)
        return;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window.id;
    e.xclient.message_type = XInternAtom(m_dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(m_dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_dpy, window.id, False, NoEventMask, &e);
    sync();
}

unsigned long XServer::cursorSerial() const
{
    if (!m_dpy)
        return 0;
    XFixesCursorImage* image = XFixesGetCursorImage(m_dpy);
    if (!image)
        return 0;
    const unsigned long serial = image->cursor_serial;
    XFree(image);
    return serial;
}

QImage XServer::grab() const
{
    if (!m_dpy)
        return QImage();
    const ::Window root = DefaultRootWindow(m_dpy);
    XWindowAttributes a;
    XGetWindowAttributes(m_dpy, root, &a);
    XImage* img =
        XGetImage(m_dpy, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!img)
        return QImage();
    QImage out(a.width, a.height, QImage::Format_RGB32);
    for (int y = 0; y < a.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            line[x] = qRgb(int((p & img->red_mask) >> 16), int((p & img->green_mask) >> 8),
                           int(p & img->blue_mask));
        }
    }
    XDestroyImage(img);
    return out;
}

} // namespace xinput
