#include "platform/vb/SaveFile.h"

#include "platform/vb/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {

[[noreturn]] void fail(const QString& path, const QString& source, int code)
{
    int number = 75; // Path/File access error
    if (code == ENOSPC || code == EDQUOT)
        number = 61; // Disk full
    else if (code == ENOENT || code == ENOTDIR)
        number = 76; // Path not found
    throw Error(number, source,
                QStringLiteral("Cannot write \"%1\": %2. The file on disk was left as it was.")
                    .arg(path, qt_error_string(code)));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool saveFile(const QString& path, const QByteArray& bytes, const QString& source,
              ExistingFile existing, mode_t mode)
{
    // A link is followed, so the file it names gets the new content.
    QFileInfo info(path);
    if (existing == ExistingFile::Replace && info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QString folder = info.absolutePath();

    // The new file, under a name nobody else uses, beside the target so the rename
    // stays on one file system.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = QFile::encodeName(
            QDir(folder).filePath(QStringLiteral(".%1.%2.tmp")
                                      .arg(info.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16,
                                           QLatin1Char('0'))));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            fail(path, source, errno);
    }
    if (fd < 0)
        fail(path, source, EEXIST);

    auto abandon = [&](int code) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        fail(path, source, code);
    };
    struct stat old = {};
    if (existing == ExistingFile::Replace && ::stat(target.constData(), &old) == 0 &&
        ::fchmod(fd, old.st_mode & 07777) != 0)
        abandon(errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        abandon(errno);

    if (existing == ExistingFile::Replace) {
        if (::rename(temporary.constData(), target.constData()) != 0)
            abandon(errno);
    } else {
        // link() never replaces: whoever put the file there first wins.
        const int linked = ::link(temporary.constData(), target.constData());
        const int code = errno;
        ::unlink(temporary.constData());
        if (linked != 0 && code == EEXIST)
            return false;
        if (linked != 0)
            fail(path, source, code);
    }
    // The new name itself reaches the disk with the folder.
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace vb
