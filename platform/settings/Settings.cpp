/*
 * Maps registry-style calls onto INI files through QSettings. Per-user calls open the
 * application's file under userRoot afresh each time, enter the section as a group, and read or
 * write keys there. Machine-wide calls only read registry.ini under machineRoot. setRoots can
 * redirect both roots; the redirections are held in function-local statics.
 */
#include "platform/settings/Settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace settings {

namespace {

QString& userDirOverride()
{
    static QString dir;
    return dir;
}

QString& machineDirOverride()
{
    static QString dir;
    return dir;
}

// Registry key paths use "\\"; settings groups use "/".
QString groupPath(const QString& keyPath)
{
    // E.g. "\\SOFTWARE\\X" becomes "SOFTWARE/X"; leading slashes are stripped so the group path is
    // relative.
    QString p = keyPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    return p;
}

QString fileName(const QString& app)
{
    // Path separators in the application name become '_', so "a/b" is stored as a_b.ini directly
    // in the root folder.
    QString name = app;
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name + QLatin1String(".ini");
}

std::unique_ptr<QSettings> userFile(const QString& app)
{
    return std::make_unique<QSettings>(QDir(userRoot()).filePath(fileName(app)),
                                       QSettings::IniFormat);
}

// A value written by hand with an unquoted comma reads back as a list.
QString valueText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1String(", "));
    return v.toString();
}

} // namespace

QString userRoot()
{
    if (!userDirOverride().isEmpty())
        return userDirOverride();
    // Without an override, a fixed folder under the user's generic configuration location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/Vorlane");
}

QString machineRoot()
{
    if (!machineDirOverride().isEmpty())
        return machineDirOverride();
    return QStringLiteral("/etc/xdg/Vorlane");
}

void setRoots(const QString& userDir, const QString& machineDir)
{
    userDirOverride() = userDir;
    machineDirOverride() = machineDir;
}

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& def)
{
    const auto s = userFile(app);
    s->beginGroup(groupPath(section));
    const QVariant v = s->value(key);
    return v.isValid() ? v.toString() : def;
}

void SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value)
{
    QDir().mkpath(userRoot());
    const auto s = userFile(app);
    s->beginGroup(groupPath(section));
    s->setValue(key, value);
    s->endGroup();
    s->sync();
}

void DeleteSetting(const QString& app, const QString& section, const QString& key)
{
    const auto s = userFile(app);
    // An empty key removes the section's group together with all its keys and subgroups.
    if (key.isEmpty()) {
        s->remove(groupPath(section));
    } else {
        s->beginGroup(groupPath(section));
        s->remove(key);
        s->endGroup();
    }
    s->sync();
}

QList<NameValue> GetAllSettings(const QString& app, const QString& section)
{
    const auto s = userFile(app);
    s->beginGroup(groupPath(section));
    QList<NameValue> out;
    // childKeys lists only the keys directly in the section, not those of its subsections.
    for (const QString& key : s->childKeys())
        out.append({key, valueText(s->value(key))});
    return out;
}

QList<NameValue> machineValues(const QString& keyPath)
{
    const auto s = std::make_unique<QSettings>(
        QDir(machineRoot()).filePath(QStringLiteral("registry.ini")), QSettings::IniFormat);
    s->beginGroup(groupPath(keyPath));
    QList<NameValue> out;
    for (const QString& key : s->childKeys())
        out.append({key, valueText(s->value(key))});
    return out;
}

QString machineValue(const QString& keyPath, const QString& name, const QString& def)
{
    // Names match case-insensitively, like registry value names; the first match wins, and def is
    // returned when none matches.
    for (const NameValue& nv : machineValues(keyPath))
        if (nv.first.compare(name, Qt::CaseInsensitive) == 0)
            return nv.second;
    return def;
}

} // namespace settings
