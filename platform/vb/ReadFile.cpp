#include "platform/vb/ReadFile.h"

#include "platform/vb/Error.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

QString ReadFailure::text() const
{
    switch (reason) {
    case None:
        return {};
    case Missing:
        return qt_error_string(osError ? osError : ENOENT);
    case NotRegular:
        return QStringLiteral("Not a regular file");
    case TooLarge: {
        constexpr qint64 MiB = 1024 * 1024;
        const QString bound = maxBytes > 0 && maxBytes % MiB == 0
                                  ? QStringLiteral("%1 MiB").arg(maxBytes / MiB)
                                  : QStringLiteral("%1 bytes").arg(maxBytes);
        return QStringLiteral("File too large (more than %1)").arg(bound);
    }
    case Unreadable:
        break;
    }
    return qt_error_string(osError ? osError : EIO);
}

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, ReadFailure* why)
{
    auto refuse = [&](ReadFailure::Reason reason, int osError = 0) -> std::optional<QByteArray> {
        if (why)
            *why = ReadFailure{reason, osError, maxBytes};
        return std::nullopt;
    };
    if (why)
        *why = ReadFailure{ReadFailure::None, 0, maxBytes};
    if (path.isEmpty())
        return refuse(ReadFailure::Missing, ENOENT);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        return refuse(code == ENOENT || code == ENOTDIR ? ReadFailure::Missing
                                                        : ReadFailure::Unreadable,
                      code);
    }
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return refuse(ReadFailure::Unreadable, errno);
    if (!S_ISREG(st.st_mode))
        return refuse(ReadFailure::NotRegular);
    if (st.st_size > maxBytes)
        return refuse(ReadFailure::TooLarge);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(ReadFailure::Unreadable, errno);
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

QByteArray readRegularFileOrRaise(const QString& path, qint64 maxBytes, const QString& source)
{
    ReadFailure why;
    std::optional<QByteArray> bytes = readRegularFile(path, maxBytes, &why);
    if (bytes)
        return *std::move(bytes);
    throw Error(why.reason == ReadFailure::Missing ? 53 : 75, source,
                QStringLiteral("Cannot read \"%1\": %2").arg(path, why.text()));
}

} // namespace vb
