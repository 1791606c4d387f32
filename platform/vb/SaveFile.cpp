#include "platform/vb/SaveFile.h"

#include "platform/vb/Error.h"
#include "platform/vb/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vb {

namespace {

constexpr int PermissionDenied = 70;
constexpr int FileAccessError = 75;

// Small writes are gathered up to this size before they go to the file.
constexpr qsizetype ChunkBytes = 64 * 1024;

int errorNumber(int code)
{
    if (code == ENOSPC || code == EDQUOT)
        return 61; // Disk full
    if (code == ENOENT || code == ENOTDIR)
        return 76; // Path not found
    return FileAccessError;
}

QString notRegularFile()
{
    return QStringLiteral("Not a regular file");
}

// The name of the new file beside `name`: ".NAME.XXXXXXXX.tmp". Where that would be
// longer than a name may be, NAME is cut short on a character boundary; the random
// part and O_EXCL (or link()'s refusal of a name in use) keep it unique.
QByteArray temporaryName(const QByteArray& name, quint32 random)
{
    const QByteArray suffix = '.' + QByteArray::number(random, 16).rightJustified(8, '0') + ".tmp";
    const qsizetype room = NAME_MAX - 1 - suffix.size();
    QByteArray base = name;
    if (base.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(base.at(cut)) & 0xC0) == 0x80) // inside a UTF-8 sequence
            --cut;
        base.truncate(cut);
    }
    return '.' + base + suffix;
}

QByteArray fileNameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// What an errno from fchown() or fsetxattr() means for the save: the process may not
// set that, or the file system keeps no such thing, and the file is saved without it.
bool notSettable(int code)
{
    return code == EPERM || code == EACCES || code == EINVAL || code == ENOTSUP ||
           code == EOPNOTSUPP || code == ENODATA || code == ERANGE;
}

// The names of the extended attributes of the file at `path`, or else of the open file
// `fd`; none when it has none or the file system keeps none.
QList<QByteArray> attributeNames(const char* path, int fd = -1)
{
    auto list = [path, fd](char* names, size_t size) {
        return path ? ::listxattr(path, names, size) : ::flistxattr(fd, names, size);
    };
    QByteArray names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = list(nullptr, 0);
        if (size <= 0)
            return {};
        names.resize(size);
        const ssize_t got = list(names.data(), size_t(names.size()));
        if (got >= 0) {
            names.resize(got);
            QList<QByteArray> out = names.split('\0');
            out.removeAll(QByteArray());
            return out;
        }
        if (errno != ERANGE) // else the list grew meanwhile
            return {};
    }
    return {};
}

// The name under which an open file without a name of its own can be linked into its
// folder; it exists only where /proc is mounted.
QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

} // namespace

SaveFile::SaveFile(QString source, ExistingFile existing, mode_t mode)
    : m_source(std::move(source)), m_existing(existing), m_mode(mode)
{}

SaveFile::~SaveFile()
{
    discard();
}

void SaveFile::fail(int code, int number, const QString& reason)
{
    const QString why = reason.isEmpty() ? qt_error_string(code) : reason;
    setErrorString(why);
    QString text = QStringLiteral("Cannot write \"%1\": %2.").arg(m_path, why);
    if (m_hadFile)
        text += QStringLiteral(" The file on disk was left as it was.");
    throw Error(number != 0 ? number : errorNumber(code), m_source, text);
}

void SaveFile::failInFolder(int code, bool replacing)
{
    if (code != EACCES && code != EPERM)
        fail(code);
    const QString folder = QFile::decodeName(m_folder);
    fail(code, 0,
         replacing ? QStringLiteral("Permission denied: the folder \"%1\" does not let this "
                                    "user replace the file")
                         .arg(folder)
                   : QStringLiteral("Permission denied: the folder \"%1\" does not let this "
                                    "user create files in it")
                         .arg(folder));
}

void SaveFile::abandon(int code, int number, const QString& reason)
{
    discard();
    fail(code, number, reason);
}

void SaveFile::setTemporary(const QByteArray& name)
{
    if (m_temporaries)
        m_temporaries->forget(m_temporarySlot);
    m_temporarySlot = -1;
    m_temporary = name;
    if (m_temporaries && !name.isEmpty())
        m_temporarySlot = m_temporaries->add(name);
}

void SaveFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    setTemporary(QByteArray());
    m_buffer.clear();
    if (QIODevice::isOpen())
        QIODevice::close();
}

void SaveFile::cancel()
{
    discard();
}

struct stat SaveFile::prepare(bool askFolder)
{
    // A link is followed, so the file it names gets the new content.
    const bool replace = m_existing != ExistingFile::Keep;
    QFileInfo info(m_path);
    if (replace && info.isSymLink() && info.exists())
        info = QFileInfo(info.canonicalFilePath());
    m_target = QFile::encodeName(info.absoluteFilePath());
    m_folder = QFile::encodeName(info.absolutePath());

    struct stat there = {};
    m_hadFile = ::lstat(QFile::encodeName(m_path).constData(), &there) == 0;
    struct stat old = {};
    const bool exists = replace && ::stat(m_target.constData(), &old) == 0;
    // A FIFO, a device or a folder is no file to replace: a rename would put a regular
    // file in its place.
    if (exists && !S_ISREG(old.st_mode))
        fail(0, FileAccessError, notRegularFile());
    // A file the user marked read-only, or one this process may not write, is not
    // replaced. The owner's write bit is the mark: root may write any file, so access()
    // alone would let a save go over a checked-in copy.
    if (exists && m_existing == ExistingFile::Replace &&
        (!(old.st_mode & S_IWUSR) ||
         (::access(m_target.constData(), W_OK) != 0 && errno == EACCES)))
        fail(EACCES, PermissionDenied);

    // The folder must be there and take the name, which is otherwise found out only as
    // the complete file is put in place.
    struct stat folder = {};
    if (::stat(m_folder.constData(), &folder) != 0)
        fail(errno);
    if (!S_ISDIR(folder.st_mode))
        fail(ENOTDIR);
    const long nameMax = ::pathconf(m_folder.constData(), _PC_NAME_MAX);
    const qsizetype nameBytes = fileNameOf(m_target).size();
    if (nameMax > 0 && nameBytes > nameMax)
        fail(ENAMETOOLONG, 0,
             QStringLiteral("File name too long (%1 bytes; the folder takes at most %2)")
                 .arg(nameBytes)
                 .arg(nameMax));
    if (m_target.size() >= PATH_MAX)
        fail(ENAMETOOLONG);
    // Asked only ahead of a save: the save itself is told by the folder as it makes the
    // file, which no file system can get wrong.
    if (askFolder && ::faccessat(AT_FDCWD, m_folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        failInFolder(errno);
    if (!exists)
        old.st_mode = 0;
    return old;
}

void SaveFile::check()
{
    if (!isOpen())
        prepare(true);
}

int SaveFile::copyMetadata(const struct stat& old)
{
    // Owner and group first: a change of owner clears the set-id bits and file
    // capabilities, which the mode and attributes below give back.
    if (::fchown(m_fd, old.st_uid, old.st_gid) != 0) {
        if (!notSettable(errno))
            return errno;
        // Not root: at least the group, where it is one of this process's, so the
        // members of a shared folder's group can still write the file.
        if (::fchown(m_fd, uid_t(-1), old.st_gid) != 0 && !notSettable(errno))
            return errno;
    }

    // Every extended attribute: the ACL (system.posix_acl_access), labels, the user's
    // own. One the new file was given and the old one lacks (the folder's default ACL)
    // is taken off.
    const char* from = m_target.constData();
    const QList<QByteArray> names = attributeNames(from);
    QByteArray value;
    for (const QByteArray& name : names) {
        const ssize_t size = ::getxattr(from, name.constData(), nullptr, 0);
        if (size < 0)
            continue;
        value.resize(size);
        const ssize_t got = ::getxattr(from, name.constData(), value.data(), size_t(size));
        if (got < 0)
            continue;
        if (::fsetxattr(m_fd, name.constData(), value.constData(), size_t(got), 0) != 0 &&
            !notSettable(errno))
            return errno;
    }
    for (const QByteArray& name : attributeNames(nullptr, m_fd)) {
        if (!names.contains(name))
            ::fremovexattr(m_fd, name.constData());
    }

    if (::fchmod(m_fd, old.st_mode & 07777) != 0)
        return errno;
    return 0;
}

void SaveFile::begin()
{
    if (isOpen())
        return;
    m_writeError = 0;
    setErrorString(QString());
    const struct stat old = prepare(false);
    const bool exists = old.st_mode != 0;

    // The new file beside the target, so the rename stays on one file system: without
    // a name while the file system has unnamed files and /proc can name it later. What
    // refuses that is asked for a named file, which says why it cannot be made.
    if (!m_namedTemporary) {
        m_fd = ::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, m_mode);
        struct stat st = {};
        if (m_fd >= 0 && ::stat(procPath(m_fd).constData(), &st) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Else under a name nobody else uses, noted before the file is made so that a
    // program stopped at any point finds it.
    for (int attempt = 0; m_fd < 0 && attempt < 100; ++attempt) {
        setTemporary(m_folder + '/' +
                     temporaryName(fileNameOf(m_target), QRandomGenerator::global()->generate()));
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_mode);
        if (m_fd < 0) {
            const int code = errno;
            setTemporary(QByteArray());
            if (code != EEXIST)
                failInFolder(code);
        }
    }
    if (m_fd < 0)
        fail(EEXIST);

    if (exists && m_keepPermissions) {
        if (const int code = copyMetadata(old); code != 0)
            abandon(code);
    }
    m_buffer.reserve(ChunkBytes);
    QIODevice::open(QIODevice::WriteOnly);
}

bool SaveFile::open(OpenMode mode)
{
    if (mode & QIODevice::ReadOnly) {
        setErrorString(QStringLiteral("A file being saved cannot be read"));
        return false;
    }
    try {
        begin();
    } catch (const Error&) {
        // errorString() says why, for the caller to report.
        return false;
    }
    return true;
}

qint64 SaveFile::readData(char*, qint64)
{
    return -1;
}

bool SaveFile::writeThrough(const char* data, qint64 size)
{
    if (m_fd < 0 || m_writeError != 0)
        return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_writeError = n == 0 ? EIO : errno;
            setErrorString(qt_error_string(m_writeError));
            return false;
        }
        done += n;
    }
    return true;
}

bool SaveFile::flushBuffer()
{
    const bool ok = writeThrough(m_buffer.constData(), m_buffer.size());
    m_buffer.resize(0);
    return ok;
}

qint64 SaveFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_writeError != 0)
        return -1;
    if (m_buffer.size() + size > ChunkBytes) {
        if (!flushBuffer())
            return -1;
        if (size >= ChunkBytes)
            return writeThrough(data, size) ? size : -1;
    }
    m_buffer.append(data, qsizetype(size));
    return size;
}

bool SaveFile::commit()
{
    if (m_fd < 0)
        fail(EBADF);
    if (!flushBuffer() || ::fsync(m_fd) != 0)
        abandon(m_writeError != 0 ? m_writeError : errno);

    const bool replace = m_existing != ExistingFile::Keep;
    bool kept = false;
    if (replace) {
        // What stands at the target may have changed while the file was written.
        struct stat st = {};
        if (::stat(m_target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
            abandon(0, FileAccessError, notRegularFile());
        // The complete file gets a name beside the target, to be renamed over it.
        const QByteArray unnamed = procPath(m_fd);
        for (int attempt = 0; m_temporary.isEmpty() && attempt < 100; ++attempt) {
            const QByteArray name =
                m_folder + '/' +
                temporaryName(fileNameOf(m_target), QRandomGenerator::global()->generate());
            setTemporary(name);
            if (::linkat(AT_FDCWD, unnamed.constData(), AT_FDCWD, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                break;
            const int code = errno;
            setTemporary(QByteArray());
            if (code != EEXIST) {
                discard();
                failInFolder(code);
            }
        }
        if (m_temporary.isEmpty())
            abandon(EEXIST);
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            abandon(errno);
        if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
            const int code = errno;
            discard();
            failInFolder(code, true);
        }
        setTemporary(QByteArray());
    } else if (m_temporary.isEmpty()) {
        // linkat() never replaces: whoever put the file there first wins.
        if (::linkat(AT_FDCWD, procPath(m_fd).constData(), AT_FDCWD, m_target.constData(),
                     AT_SYMLINK_FOLLOW) != 0) {
            const int code = errno;
            if (code != EEXIST) {
                discard();
                failInFolder(code);
            }
            kept = true;
        }
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0) {
            const int code = errno;
            if (!kept)
                ::unlink(m_target.constData());
            abandon(code);
        }
    } else {
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            abandon(errno);
        // link() never replaces: whoever put the file there first wins.
        const int linked = ::link(m_temporary.constData(), m_target.constData());
        const int code = errno;
        ::unlink(m_temporary.constData());
        setTemporary(QByteArray());
        if (linked != 0 && code != EEXIST) {
            discard();
            failInFolder(code);
        }
        kept = linked != 0;
    }
    discard();
    if (kept)
        return false;
    // The new name itself reaches the disk with the folder.
    const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool saveFile(const QString& path, const QByteArray& bytes, const QString& source,
              ExistingFile existing, mode_t mode, TemporaryFiles* temporaries)
{
    SaveFile file(source, existing, mode);
    file.setFileName(path);
    file.setTemporaryFiles(temporaries);
    file.begin();
    file.writeThrough(bytes.constData(), bytes.size());
    return file.commit();
}

} // namespace vb
