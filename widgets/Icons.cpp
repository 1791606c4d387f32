#include "widgets/Icons.h"

#include <QFile>

static void loadIconResources()
{
    Q_INIT_RESOURCE(icons);
}

QIcon shippedIcon(const QString& name)
{
    loadIconResources();
    QIcon icon;
    for (int size : {16, 22, 32}) {
        const QString path = QStringLiteral(":/icons/%1x%1/%2.png").arg(size).arg(name);
        if (QFile::exists(path))
            icon.addFile(path, QSize(size, size));
    }
    return icon;
}

QIcon commandIcon(const QString& name)
{
    if (name.startsWith(QLatin1String("vorlane-")))
        return shippedIcon(name);
    return QIcon::fromTheme(name, shippedIcon(name));
}
