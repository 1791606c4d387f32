#include "platform/vb/SaveFile.h"

#include "platform/vb/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {

constexpr int PermissionDenied = 70;

int errorNumber(int code)
{
    if (code == ENOSPC || code == EDQUOT)
        return 61; // Disk full
    if (code == ENOENT || code == ENOTDIR)
        return 76; // Path not found
    return 75;     // Path/File access error
}

[[noreturn]] void fail(const QString& path, const QString& source, int code, int number = 0)
{
    throw Error(number != 0 ? number : errorNumber(code), source,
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

// The name of the new file beside `name`: ".NAME.XXXXXXXX.tmp". Where that would be
// longer than a name may be, NAME is cut short on a character boundary; the random
// part and O_EXCL keep it unique.
QByteArray temporaryName(const QString& name, quint32 random)
{
    const QByteArray suffix = '.' + QByteArray::number(random, 16).rightJustified(8, '0') + ".tmp";
    const qsizetype room = NAME_MAX - 1 - suffix.size();
    QByteArray base = QFile::encodeName(name);
    if (base.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(base.at(cut)) & 0xC0) == 0x80) // inside a UTF-8 sequence
            --cut;
        base.truncate(cut);
    }
    return '.' + base + suffix;
}

// A file the user marked read-only, or one this process may not write, is not
// replaced. The owner's write bit is the mark: root may write any file, so access()
// alone would let a save go over a checked-in copy.
void requireWritable(const QByteArray& target, const QString& path, const QString& source)
{
    struct stat st = {};
    if (::stat(target.constData(), &st) != 0)
        return; // a new file
    if (!(st.st_mode & S_IWUSR) || (::access(target.constData(), W_OK) != 0 && errno == EACCES))
        fail(path, source, EACCES, PermissionDenied);
}

} // namespace

bool saveFile(const QString& path, const QByteArray& bytes, const QString& source,
              ExistingFile existing, mode_t mode)
{
    // A link is followed, so the file it names gets the new content.
    QFileInfo info(path);
    if (existing != ExistingFile::Keep && info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    const QByteArray target = QFile::encodeName(info.absoluteFilePath());
    const QString folder = info.absolutePath();

    if (existing == ExistingFile::Replace)
        requireWritable(target, path, source);

    // The new file, under a name nobody else uses, beside the target so the rename
    // stays on one file system.
    QByteArray temporary;
    int fd = -1;
    const QByteArray folderName = QFile::encodeName(folder);
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folderName + '/' +
                    temporaryName(info.fileName(), QRandomGenerator::global()->generate());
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
    const bool replace = existing != ExistingFile::Keep;
    if (replace && ::stat(target.constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        abandon(errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0)
        abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        abandon(errno);

    if (replace) {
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
    const int dir = ::open(folderName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace vb
