#include "preview/TextViewer.h"

#include "platform/settings/Settings.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {

std::function<bool(const QString&)>& launcher()
{
    static std::function<bool(const QString&)> l;
    return l;
}

} // namespace

void setTextViewerLauncher(std::function<bool(const QString& path)> l)
{
    launcher() = std::move(l);
}

bool OpenTextViewer(const QString& path)
{
    if (launcher())
        return launcher()(path);
    const QString program =
        settings::GetSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("Preview"),
                             QStringLiteral("TextViewer"))
            .trimmed();
    if (!program.isEmpty())
        return QProcess::startDetached(program, {path});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
