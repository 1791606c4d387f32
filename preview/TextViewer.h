#pragma once

#include <QString>
#include <functional>

// Opens a text export (report/ReportToText.h) in the user's text viewer: the program
// named in the settings (VorlaneDesigner/Preview/TextViewer) or the desktop's handler
// for text files. Started with an argument list, never through a shell. Returns false
// when nothing started.
bool OpenTextViewer(const QString& path);
// Replaces the viewer start (tests record the path instead).
void setTextViewerLauncher(std::function<bool(const QString& path)> launcher);
