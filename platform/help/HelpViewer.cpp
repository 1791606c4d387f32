#include "platform/help/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {

// The help window stays usable beside modal dialogs, however they were opened and
// closed: the dialog whose Help button opened it, one opened while it is on screen, and
// one a dialog opens over another (the query builder over the group dialog). While modal
// windows are shown, Qt lets input reach a window only when the one on top is that
// window or one of its ancestors, transient parents included: it swallows the clicks and
// keys of any other (the wheel still scrolls), raises the dialog over it and hands the
// dialog the focus. So the help window hangs, as a transient child, from the modal
// window on top, and from none while no modal window is shown, each time that changes:
// - a modal window shown over the help window blocks it, which Qt tells it
//   (WindowBlocked);
// - a modal window closed leaves the one under it on top, or none, and Qt tells that to
//   no window it did not block: the help window, hanging from the dialog that closed (or
//   from a dialog kept for its next use), would be blocked by the one under it. Qt sends
//   a window its Hide event once it has taken it off the modal windows, and the help
//   window sees every window's while it is open.
// A transient parent shows nowhere for a window of this kind (the window manager is told
// of one only for dialogs and tool windows): it only makes Qt share a dialog's input
// with the help window.
class HelpWindow : public QTextBrowser
{
public:
    HelpWindow() { QCoreApplication::instance()->installEventFilter(&m_closings); }

    void hangFromTopModal()
    {
        QWindow* own = windowHandle();
        if (!own)
            return;
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal == own)
            return;
        if (own->transientParent() != modal)
            own->setTransientParent(modal);
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            hangFromTopModal();
        return QTextBrowser::event(event);
    }

private:
    // Sees every window of the program hide: a dialog closed.
    class Closings : public QObject
    {
    public:
        explicit Closings(HelpWindow* help) : m_help(help) {}

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide && isWindow(watched))
                m_help->hangFromTopModal();
            return false;
        }

    private:
        // A window of its own: a QWindow, or a widget that is a window (a dialog the
        // desktop draws in its place, as a colour dialog may be, hides only as a widget).
        static bool isWindow(const QObject* o)
        {
            if (o->isWindowType())
                return true;
            const auto* widget = qobject_cast<const QWidget*>(o);
            return widget && widget->isWindow();
        }

        HelpWindow* m_help;
    };

    Closings m_closings{this};
};

QString g_folder;
QPointer<QTextBrowser> g_window;

} // namespace

namespace help {

QString helpFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

void setHelpFolder(const QString& folder)
{
    g_folder = folder;
}

QWidget* helpWindow()
{
    return g_window.data();
}

} // namespace help

void ShowHelpTopic(const QString& topic)
{
    if (!g_window) {
        g_window = new HelpWindow();
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QStringLiteral("Help"));
        g_window->setOpenExternalLinks(false);
        // A page is read without scrolling sideways: an example wider than the window
        // (a connection string, a line of script) wraps at its edge, where a blank is, or
        // inside a word that has none.
        g_window->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        g_window->document()->setDefaultStyleSheet(
            QStringLiteral("pre { white-space: pre-wrap; }"));
        g_window->resize(700, 600);
    }
    const QDir folder(help::helpFolder());
    g_window->setSearchPaths({folder.absolutePath()});
    const QString page = topic.isEmpty() ? QString::fromLatin1(help::DefaultPage) : topic;
    const QString path = folder.absoluteFilePath(page);
    // Only pages inside the help folder are shown.
    const bool inside = QFileInfo(path).canonicalFilePath().startsWith(
        QFileInfo(folder.absolutePath()).canonicalFilePath() + QLatin1Char('/'));
    if (inside && QFileInfo(path).isFile()) {
        g_window->setSource(QUrl::fromLocalFile(path));
    } else {
        g_window->setSource(QUrl());
        g_window->setPlainText(
            QStringLiteral("The page \"%1\" is missing from the help.").arg(page));
    }
    g_window->show();
    g_window->raise();
}

void CloseHelp()
{
    if (g_window)
        g_window->close();
    g_window = nullptr;
}
