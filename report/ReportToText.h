#pragma once

#include <QString>
#include <QStringList>

class VorPages;
namespace vb {
class TemporaryFiles;
}

// Lays the text of every visible field of a run onto a character grid (100 lines of
// 3.1 mm per page, columns 2.1 mm wide; a character as a reader takes it, a base with its
// marks or a pair of surrogates, never half of one, takes the columns a terminal gives
// it: two when it is wide or an emoji, else one) and writes it as "reporttext.txt" in the
// user's private text-export folder, lines ended by CR LF. Every line break of a value
// ends a line of its field; a tab is one blank, or blanks to the next stop of 8 columns
// in a field that expands tabs; control and format characters are left out.
// fileName receives the written file's path, or stays empty when the file could not be
// written. Never raises. A named new file is noted in `temporaries` while it is written
// (see vb::saveFile).
void ReportToText(VorPages* pages, QString& fileName, vb::TemporaryFiles* temporaries = nullptr);

// The grid as text lines, without writing anything (what ReportToText writes).
QStringList ReportTextLines(VorPages* pages);

// The folder the export writes into: "Vorlane" in the user's cache folder, made
// private (0700). Empty when it cannot be made private.
QString TextExportFolder();
