#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vb {

// The bytes of a file named by report data or a script. Only a regular file of at most
// `maxBytes` is read: it is opened without blocking and checked on the open handle, so
// a FIFO or a device is never read and nothing can be swapped in between. Nothing when
// the file is missing, unreadable, too large or not a regular file.
std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes);

} // namespace vb
