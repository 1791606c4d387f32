#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vb {

// Reads a whole regular file of at most `maxBytes` bytes. The file is opened without
// blocking and checked on the open handle, so a FIFO or a device named by outside data
// is never read and nothing can be swapped in between the check and the read. Gives
// nothing when the file is missing, unreadable, not a regular file or too large.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace vb
