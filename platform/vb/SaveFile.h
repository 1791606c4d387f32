#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace vb {

// What saveFile does with a file that exists already.
enum class ExistingFile
{
    Replace,         // the new content takes its place and keeps its permissions; a file
                     // marked read-only (its owner may not write it) is refused with 70
    ReplaceReadOnly, // as Replace, and a read-only file too: for the version store, which
                     // marks the copies it writes itself
    Keep             // nothing is written and saveFile gives false
};

// Writes a whole file so that it is either the new content or left as it was: the
// bytes go to a new file in the same folder, every write is checked, the data is
// flushed to the disk, and only then is the file put in place (renamed over the old
// one, or linked where none is, with ExistingFile::Keep). A failure (a full disk, no
// permission, a missing folder) removes the new file and raises a VB file error
// naming the file and the reason: 61 (Disk full), 76 (Path not found), 70 (Permission
// denied: the file is marked read-only, or this process may not write it) or 75
// (Path/File access error), with `source` as its source. The read-only mark is read
// from the file's mode, so it holds for a process that could write the file anyway
// (root). A new file gets `mode`, less the process's umask. A symbolic link at `path`
// is followed when replacing. The new file's name fits the longest name the folder
// takes (NAME_MAX bytes), whatever the length of the file's own name.
bool saveFile(const QString& path, const QByteArray& bytes, const QString& source,
              ExistingFile existing = ExistingFile::Replace, mode_t mode = 0666);

} // namespace vb
