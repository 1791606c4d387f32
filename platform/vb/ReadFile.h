#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vb {

// The bound on files read whole into memory: report files, scripts, pictures.
constexpr qint64 MaxReadFileBytes = qint64(64) * 1024 * 1024;

// Why readRegularFile read nothing.
struct ReadFailure
{
    enum Reason
    {
        None,
        Missing,    // no such file (or a folder of its path is missing)
        NotRegular, // a folder, a FIFO, a device, a socket
        TooLarge,   // more than the bound
        Unreadable, // no permission, or reading failed
    };
    Reason reason = None;
    int osError = 0;     // errno of a failed open or read
    qint64 maxBytes = 0; // the bound that was asked for

    // For the user: "No such file or directory", "Not a regular file", "File too large
    // (more than 64 MiB)", "Permission denied".
    QString text() const;
};

// The bytes of a file named by report data, a script or the user. Only a regular file
// of at most `maxBytes` is read: it is opened without blocking and checked on the open
// handle, so a FIFO or a device is never read and nothing can be swapped in between.
// Nothing when the file is missing, unreadable, too large or not a regular file; `why`
// then says which.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes,
                                          ReadFailure* why = nullptr);

// The same, raising what cannot be read as an error with `source` as its source:
// 53 (File not found) for a missing file, 75 (Path/File access error) for anything
// else; the description names the file and says why.
QByteArray readRegularFileOrRaise(const QString& path, qint64 maxBytes, const QString& source);

} // namespace vb
