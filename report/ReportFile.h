#pragma once

#include "platform/vb/ReadFile.h"

#include <QByteArray>
#include <QString>

class Vorbook;

namespace vb {
class TemporaryFiles;
}

// Writes the report to a file atomically (see vb::saveFile: every write is checked
// and a new file takes the old one's place only when complete), as windows-1254 with
// character references for what the code page cannot hold. What LoadReportFile would
// refuse is not written: a file larger than MaxReportFileBytes, or text holding a NUL
// character (error 75, naming its line and column: in the script that holds it, named
// as the script window names it, e.g. "MAIN Body PreScript", else in the file). When the report
// text cannot be built or written, or the file cannot be written (a full disk, no permission, a
// target that is not a regular file) nothing is changed on disk, the report stays
// dirty and the vb::Error raised says why. On success the report is clean. A named new
// file is noted in `temporaries` while it exists (see vb::saveFile), by default in the
// report's services' (ReportServices::temporaries).
void SaveReportFile(Vorbook& report, const QString& path,
                    vb::TemporaryFiles* temporaries = nullptr);

// The largest report file read: a bigger one is refused before it is read.
constexpr qint64 MaxReportFileBytes = vb::MaxReadFileBytes;

// The bytes of a report file. Only a regular file of at most MaxReportFileBytes is
// read; otherwise a vb::Error (53 for a missing file, 75 for any other) says why.
QByteArray ReadReportFile(const QString& path);

// Loads the bytes of a report file into the report (a fresh load). On failure the
// report stays as it was and `error` says why: the text is not in the encoding it
// declares, its XML is broken or holds a NUL character (each with line and column),
// its root is not REPORT, or a value in it cannot be read.
bool LoadReportBytes(Vorbook& report, const QByteArray& bytes, QString* error = nullptr);

// Reads a report file into the report (a fresh load) and names the report after the
// file. On failure the report stays as it was and `error` says why: the file cannot
// be read (missing, not a regular file, larger than MaxReportFileBytes), or as
// LoadReportBytes.
bool LoadReportFile(Vorbook& report, const QString& path, QString* error = nullptr);
