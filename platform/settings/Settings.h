#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The registry of the program as settings files.
//
// Per-user values (GetSetting and friends) live in one file per application under
// the user folder, grouped by section. Machine-wide values are read-only here: an
// administrator writes them into the machine folder's "registry.ini", one group per
// key path with "/" for "\" (e.g. [SOFTWARE/Vorlane/Addins]).
namespace settings {

using NameValue = QPair<QString, QString>;

QString GetSetting(const QString& app, const QString& section, const QString& key,
                   const QString& def = QString());
void SaveSetting(const QString& app, const QString& section, const QString& key,
                 const QString& value);
// Deletes one key, or the whole section when key is empty.
void DeleteSetting(const QString& app, const QString& section, const QString& key = QString());
// Every key of a section with its value.
QList<NameValue> GetAllSettings(const QString& app, const QString& section);

// The values under a machine-wide key path such as "SOFTWARE\\Vorlane\\Addins", by name.
QList<NameValue> machineValues(const QString& keyPath);
QString machineValue(const QString& keyPath, const QString& name, const QString& def = QString());

// Points both scopes at other folders (tests use temporary ones). An empty text
// restores that scope's standard folder.
void setRoots(const QString& userDir, const QString& machineDir);
QString userRoot();
QString machineRoot();

} // namespace settings
