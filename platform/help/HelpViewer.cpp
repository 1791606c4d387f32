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
#include <QWindow>

namespace {

// The help window stays usable beside a modal dialog: the dialog whose Help button
// opened it, or one opened while it is on screen. Such a dialog blocks every window
// that is not its own; when it blocks this one, the window makes itself the dialog's
// transient child, which the dialog leaves alone, so the page still scrolls and its
// links still work. A dialog closed leaves it a window of its own again.
class HelpWindow : public QTextBrowser
{
protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked) {
            QWindow* modal = QGuiApplication::modalWindow();
            QWindow* own = windowHandle();
            if (modal && own && modal != own)
                own->setTransientParent(modal);
        }
        return QTextBrowser::event(event);
    }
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
