// How wide a framed window is for its title, within its screen: titleWidth, fitTitle and
// fitEveryTitle of the dialog kit.
#include "widgets/DialogKit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace dialogkit {

namespace {

// Whether a window manager frames `widget` with a title bar: a main window, dialog or
// tool window; not a menu, tool tip or splash, nor a widget inside another window (a
// report window in the designer's workspace).
bool framed(const QWidget* widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
           !widget->windowFlags().testAnyFlags(Qt::FramelessWindowHint |
                                               Qt::X11BypassWindowManagerHint);
}

// The borders the window manager has drawn around `window`: none before it frames it
// (or where none runs).
QMargins ownFrame(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// The borders `window` has or is about to have: its own once it is framed; before, the
// widest of those of the program's framed windows on the screen, which the same window
// manager frames alike.
QMargins frameOf(const QWidget* window)
{
    QMargins frame = ownFrame(window);
    if (!frame.isNull())
        return frame;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* other : windows) {
        if (other == window || !other->isVisible() || !framed(other))
            continue;
        const QMargins m = ownFrame(other);
        frame = QMargins(qMax(frame.left(), m.left()), qMax(frame.top(), m.top()),
                         qMax(frame.right(), m.right()), qMax(frame.bottom(), m.bottom()));
    }
    return frame;
}

// The free area of the screen the window is on, or is to show on; empty without one.
QRect freeArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry() : QRect();
}

// What the rules did to one window, kept as the window's child: the minimum and maximum
// widths it has of its own (from its code or its layout) while the title rule holds
// others, and its size and place from before the rule widened it, which it takes back
// when its title shortens while nobody has sized it since.
class WindowFit : public QObject
{
    Q_OBJECT
public:
    explicit WindowFit(QWidget* window) : QObject(window) {}

    static WindowFit* find(const QWidget* window)
    {
        return window->findChild<WindowFit*>(QString(), Qt::FindDirectChildrenOnly);
    }

    static WindowFit* of(QWidget* window)
    {
        WindowFit* fit = find(window);
        return fit ? fit : new WindowFit(window);
    }

    // Limits that are no longer what the rule set were set by the window's own code
    // or layout since: they are its own.
    void adoptOwnLimits(const QWidget* window)
    {
        if (ruleMinimum < 0 || window->minimumWidth() != ruleMinimum) {
            ownMinimum = window->minimumWidth();
            ruleMinimum = -1;
        }
        if (ruleMaximum < 0 || window->maximumWidth() != ruleMaximum) {
            ownMaximum = window->maximumWidth();
            ruleMaximum = -1;
        }
    }

    void giveBackLimits(QWidget* window)
    {
        if (ruleMinimum >= 0)
            window->setMinimumWidth(ownMinimum);
        if (ruleMaximum >= 0)
            window->setMaximumWidth(ownMaximum);
        ruleMinimum = -1;
        ruleMaximum = -1;
    }

    int ownMinimum = 0;
    int ownMaximum = QWIDGETSIZE_MAX;
    // The limits the title rule set in their place; -1: none.
    int ruleMinimum = -1;
    int ruleMaximum = -1;
    // The window's size and its frame's corner before the rule widened it, and after.
    QRect before;
    QRect widened;
    // Kept on the screen with the borders of another window, until it has its own.
    bool frameAwaited = false;
};

// Keeps the frame of `window` inside its screen's free area: no wider or taller than the
// area, as far as the window's minimum size lets it, and moved into it. Until the window
// manager has framed a shown window, its size allows for the borders of the program's
// other windows and it is not moved (Qt would take the corner asked for as the corner of
// the window's own area, inside the frame); once it is framed, which the first paint
// after that tells, it is kept on the screen with its own borders. A window not shown
// yet is left to be placed by Qt (a dialog over its owner) or the window manager.
void keepOnScreen(QWidget* window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QRect area = freeArea(window);
    if (area.isEmpty())
        return;
    const QMargins frame = ownFrame(window);
    const QMargins borders = frame.isNull() ? frameOf(window) : frame;
    WindowFit* fit = WindowFit::of(window);
    fit->frameAwaited = frame.isNull();
    const QSize room = area.size().shrunkBy(borders);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room));
    if (frame.isNull())
        return;
    const QSize outer = window->size().grownBy(frame);
    const QPoint corner = window->pos();
    const QPoint inside(qMax(area.left(), qMin(corner.x(), area.right() + 1 - outer.width())),
                        qMax(area.top(), qMin(corner.y(), area.bottom() + 1 - outer.height())));
    if (inside != corner)
        window->move(inside);
}

// Widens `window` to the width its title needs (which its screen bounds), never below
// what its own layout or code asks; when its title shortens, its minimum width goes
// back down, and a window the rule widened takes back the width and place it had. A
// maximised or full-screen window has the width its screen gives it.
void fitToTitle(QWidget* window)
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    WindowFit* fit = WindowFit::of(window);
    fit->adoptOwnLimits(window);
    // Before the limits: a minimum above its width widens the window at once.
    const QRect now(window->pos(), window->size());
    const int need = titleWidth(window);
    if (need <= qMax(window->minimumSizeHint().width(), fit->ownMinimum)) {
        fit->giveBackLimits(window);
    } else {
        const int maximum = qMax(fit->ownMaximum, need);
        if (window->maximumWidth() != maximum)
            window->setMaximumWidth(maximum);
        fit->ruleMaximum = maximum == fit->ownMaximum ? -1 : maximum;
        if (window->minimumWidth() != need)
            window->setMinimumWidth(need);
        fit->ruleMinimum = need;
    }
    if (now.width() < need) {
        if (now.size() != fit->widened.size())
            fit->before = now;
        if (window->width() < need)
            window->resize(need, window->height());
        keepOnScreen(window);
        fit->widened = QRect(window->pos(), window->size());
    } else if (fit->widened.isValid() && now.size() == fit->widened.size()) {
        const int width = qMax(fit->before.width(), need);
        if (width < window->width()) {
            window->resize(width, window->height());
            if (now.topLeft() == fit->widened.topLeft())
                window->move(fit->before.topLeft());
            keepOnScreen(window);
        }
        fit->widened =
            window->width() > fit->before.width() ? QRect(window->pos(), window->size()) : QRect();
    }
}

// What the rules do as `event` reaches `window`.
void fit(QWidget* window, const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ShowToParent:
        // ShowToParent follows the window's own showEvent, in which a message box fixes
        // its size to its text.
        fitToTitle(window);
        keepOnScreen(window);
        break;
    case QEvent::WindowTitleChange:
        // A window not shown is fitted as it shows: by then it may be a window in
        // another's workspace, which sizes it.
        if (window->isVisible())
            fitToTitle(window);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::WindowActivate:
        // The window manager has framed a window placed with another's borders: it
        // paints (or is moved, sized or activated) once it is on the screen.
        if (const WindowFit* f = WindowFit::find(window);
            f && f->frameAwaited && !ownFrame(window).isNull())
            keepOnScreen(window);
        break;
    default:
        break;
    }
}

bool watched(QEvent::Type type)
{
    return type == QEvent::Show || type == QEvent::ShowToParent ||
           type == QEvent::WindowTitleChange || type == QEvent::Move || type == QEvent::Resize ||
           type == QEvent::Paint || type == QEvent::UpdateRequest ||
           type == QEvent::WindowActivate || type == QEvent::ParentChange;
}

// A window put inside another (a report window into the designer's workspace) is sized
// there: the limits the title rule set go.
void leaveRules(QWidget* widget)
{
    if (WindowFit* f = WindowFit::find(widget)) {
        f->giveBackLimits(widget);
        delete f;
    }
}

// Fits its window as it is shown, moved or retitled.
class TitleFit : public QObject
{
    Q_OBJECT
public:
    explicit TitleFit(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object != m_window || !watched(event->type()))
            return false;
        if (m_window->isWindow())
            fit(m_window, event);
        else if (event->type() == QEvent::ParentChange)
            leaveRules(m_window);
        return false;
    }

private:
    QWidget* m_window;
};

// The same for every window of an application that a window manager frames with a
// title.
class EveryTitleFit : public QObject
{
    Q_OBJECT
public:
    explicit EveryTitleFit(QApplication& app) : QObject(&app) { app.installEventFilter(this); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (!watched(event->type()) || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (event->type() == QEvent::ParentChange && !widget->isWindow())
            leaveRules(widget);
        else if (framed(widget))
            fit(widget, event);
        return false;
    }
};

} // namespace

int titleWidth(const QWidget* window)
{
    QString shown = window->windowTitle();
    shown.remove(QStringLiteral("[*]"));
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && !shown.endsWith(program))
        shown += (shown.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + program;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // The icon, minimise, maximise and close buttons, and the gaps and borders around
    // them: about a title bar's height each.
    const int bar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int need = QFontMetrics(font).horizontalAdvance(shown) + 6 * bar;
    const QRect area = freeArea(window);
    if (area.isEmpty())
        return need;
    const QMargins frame = frameOf(window);
    return qMin(need, area.width() - frame.left() - frame.right());
}

void fitTitle(QWidget* window)
{
    if (!window->findChild<TitleFit*>(QString(), Qt::FindDirectChildrenOnly))
        new TitleFit(window);
}

QObject* fitEveryTitle(QApplication& app)
{
    return new EveryTitleFit(app);
}

} // namespace dialogkit

#include "WindowFit.moc"
