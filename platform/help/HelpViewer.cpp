#include "platform/help/HelpViewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

namespace {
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
        g_window = new QTextBrowser();
        g_window->setAttribute(Qt::WA_DeleteOnClose);
        g_window->setWindowTitle(QStringLiteral("Help"));
        g_window->setOpenExternalLinks(false);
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
