#pragma once

#include <QIcon>
#include <QString>

// The icon of a command by its freedesktop icon name ("document-new", "zoom-in", …): the
// desktop theme's when it has one of that name, else the picture the program ships
// (widgets/icons). Names that start with "vorlane-" are the program's own pictures, for
// commands no icon theme names; the theme is not asked for them.
QIcon commandIcon(const QString& name);

// The picture the program ships under that name at the nearest size it has (16, 22 or
// 32 pixels); a null icon for a name it does not ship.
QIcon shippedIcon(const QString& name);
