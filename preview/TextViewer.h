#pragma once

#include <QString>

// Opens a text export (report/ReportToText.h) in the user's text viewer: the program
// named in the settings (VorlaneDesigner/Preview/TextViewer) or the desktop's handler
// for text files. Started with an argument list, never through a shell. Returns false
// when nothing started. The preview's default (PreviewServices).
bool OpenTextViewer(const QString& path);
