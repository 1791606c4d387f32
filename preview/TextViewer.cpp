/*
 * Opens a text export with the program named in the settings, trimmed, started detached with the
 * path as its only argument. When that setting is empty or blank, the desktop's handler for the
 * file opens it instead.
 */
#include "preview/TextViewer.h"

#include "platform/settings/Settings.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

bool OpenTextViewer(const QString& path)
{
    const QString program =
        settings::GetSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("Preview"),
                             QStringLiteral("TextViewer"))
            .trimmed();
    if (!program.isEmpty())
        return QProcess::startDetached(program, {path});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
