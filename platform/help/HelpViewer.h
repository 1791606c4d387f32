#pragma once

#include <QString>

class QWidget;

// The help window: HTML pages from the program's help folder, shown in one window
// that later calls reuse. A page that does not exist shows as missing in that window;
// nothing is reported to the caller.

// Opens the help window at a page of the help folder ("Report properties.htm"); an
// empty topic opens the folder's default page.
void ShowHelpTopic(const QString& topic = QString());
// Closes the help window if one is open.
void CloseHelp();

namespace help {
// The folder the pages are read from: "help" beside the program unless set.
QString helpFolder();
void setHelpFolder(const QString& folder);
// The default page of the folder.
inline constexpr const char* DefaultPage = "index.htm";
// The open help window, or nullptr.
QWidget* helpWindow();
} // namespace help
