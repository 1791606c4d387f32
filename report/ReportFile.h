#pragma once

#include <QString>

class Vorbook;

// Writes the report to a file atomically (a temporary file renamed over the old
// one), as windows-1254 with character references for what the code page cannot
// hold. When the report text cannot be built or the file cannot be written nothing
// is changed on disk and the report stays dirty. On success the report is clean.
bool SaveReportFile(Vorbook& report, const QString& path, QString* error = nullptr);

// Reads a report file into the report (a fresh load).
bool LoadReportFile(Vorbook& report, const QString& path, QString* error = nullptr);
