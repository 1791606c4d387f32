#pragma once

#include <QIcon>
#include <QString>

// The icon name of a toolbar command by its tag ("new" gives "document-new"): a
// freedesktop name where the desktop's icon themes have one, else a "vorlane-" name of
// the program's own picture. Empty for a tag that is no command.
QString toolbarIconName(const QString& tag);

// The icon a toolbar command shows, by its tag (see widgets/Icons.h).
QIcon toolbarIcon(const QString& tag);
