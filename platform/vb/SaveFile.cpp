#include "platform/vb/SaveFile.h"

#include "platform/vb/Error.h"
#include "platform/vb/TemporaryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <acl/libacl.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace vb {

namespace {

constexpr int UserInterrupt = 18;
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

QString stoppedReason()
{
    return QStringLiteral("The program was stopped before the file was put in place");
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

// Whether user `uid` is a member of group `gid`, by the user database; not when the
// user is not in it.
bool isMember(uid_t uid, gid_t gid)
{
    struct passwd entry = {};
    struct passwd* found = nullptr;
    QByteArray buffer(16384, '\0');
    if (::getpwuid_r(uid, &entry, buffer.data(), size_t(buffer.size()), &found) != 0 || !found)
        return false;
    if (found->pw_gid == gid)
        return true;
    std::vector<gid_t> groups(64);
    for (int attempt = 0; attempt < 4; ++attempt) {
        int count = int(groups.size());
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return std::find(groups.begin(), groups.end(), gid) != groups.end();
        }
        groups.resize(size_t(std::max(count, int(groups.size()) * 2)));
    }
    return false;
}

// The name under which an open file without a name of its own can be linked into its
// folder; it exists only where /proc is mounted.
QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// The one step that puts a complete file in place, passed through the gate of the
// program's saves (when it has one, TemporaryFiles): a program stopped before it
// leaves the old file as it was, and a stop that comes during it waits for it to end.
// No signal is taken meanwhile, so that its handler never waits for its own thread.
class PlacingStep
{
public:
    explicit PlacingStep(TemporaryFiles* files) : m_files(files)
    {
        if (!m_files)
            return;
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &m_mask);
        m_open = m_files->beginReplace();
    }
    ~PlacingStep()
    {
        if (!m_files)
            return;
        if (m_open)
            m_files->endReplace(m_placed);
        ::pthread_sigmask(SIG_SETMASK, &m_mask, nullptr);
    }
    PlacingStep(const PlacingStep&) = delete;
    PlacingStep& operator=(const PlacingStep&) = delete;

    // False once the program is stopped: the file must not take its place.
    bool isOpen() const { return m_open; }
    void placed() { m_placed = true; }

private:
    TemporaryFiles* m_files;
    sigset_t m_mask = {};
    bool m_open = true;
    bool m_placed = false;
};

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
    return keepAccess(old);
}

void SaveFile::refuseTakingOver(const struct stat& old, bool owner, bool gains)
{
    QString who;
    if (owner) {
        who = QString::number(old.st_uid);
        struct passwd entry = {};
        struct passwd* found = nullptr;
        QByteArray buffer(16384, '\0');
        if (::getpwuid_r(old.st_uid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 &&
            found)
            who = QStringLiteral("\"%1\" (%2)").arg(QFile::decodeName(found->pw_name), who);
    } else {
        who = QString::number(old.st_gid);
        struct group entry = {};
        struct group* found = nullptr;
        QByteArray buffer(16384, '\0');
        if (::getgrgid_r(old.st_gid, &entry, buffer.data(), size_t(buffer.size()), &found) == 0 &&
            found)
            who = QStringLiteral("\"%1\" (%2)").arg(QFile::decodeName(found->gr_name), who);
    }
    const QString whom = owner ? QStringLiteral("its owner, user %1, who").arg(who)
                               : QStringLiteral("its group, group %1, whose members").arg(who);
    abandon(EPERM, PermissionDenied,
            gains ? QStringLiteral("Permission denied: saving would take the file from %1 could "
                                   "then do with it what its mode denies them, and this file "
                                   "system keeps no ACL that would keep them out")
                        .arg(whom)
                  : QStringLiteral("Permission denied: saving would take the file from %1 could "
                                   "then no longer use it as before, and this file system keeps "
                                   "no ACL that would let them")
                        .arg(whom));
}

int SaveFile::keepAccess(const struct stat& old)
{
    struct stat now = {};
    if (::fstat(m_fd, &now) != 0)
        return errno;
    const bool ownerKept = now.st_uid == old.st_uid;
    const bool groupKept = now.st_gid == old.st_gid;
    if (ownerKept && groupKept)
        return 0;

    // The old ACL, copied to the new file (or the one its mode stands for), says what
    // the owner, the group and the others could do.
    acl_t acl = ::acl_get_fd(m_fd);
    if (!acl) {
        if (notSettable(errno))
            refuseTakingOver(old, !ownerKept, false);
        return errno;
    }
    const auto freeAcl = qScopeGuard([&acl] { ::acl_free(acl); });
    const acl_perm_t perms[] = {ACL_READ, ACL_WRITE, ACL_EXECUTE};
    const auto bits = [&perms](acl_entry_t entry) {
        acl_permset_t set = nullptr;
        mode_t out = 0;
        if (::acl_get_permset(entry, &set) == 0) {
            for (int i = 0; i < 3; ++i)
                if (::acl_get_perm(set, perms[i]) == 1)
                    out |= mode_t(04 >> i);
        }
        return out;
    };
    const auto setBits = [&perms](acl_entry_t entry, mode_t value) {
        acl_permset_t set = nullptr;
        if (::acl_get_permset(entry, &set) != 0 || ::acl_clear_perms(set) != 0)
            return false;
        for (int i = 0; i < 3; ++i)
            if ((value & mode_t(04 >> i)) && ::acl_add_perm(set, perms[i]) != 0)
                return false;
        return ::acl_set_permset(entry, set) == 0;
    };
    acl_entry_t entry = nullptr;
    acl_entry_t ownersEntry = nullptr;
    acl_entry_t groupsEntry = nullptr;
    acl_entry_t groupObject = nullptr;
    acl_entry_t mask = nullptr;
    struct NamedGroup
    {
        gid_t gid;
        acl_entry_t entry;
    };
    std::vector<NamedGroup> namedGroups; // other than the old group
    for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        ::acl_get_tag_type(entry, &tag);
        if (tag == ACL_MASK) {
            mask = entry;
        } else if (tag == ACL_GROUP_OBJ) {
            groupObject = entry;
        } else if (tag == ACL_USER || tag == ACL_GROUP) {
            void* qualifier = ::acl_get_qualifier(entry);
            if (qualifier && tag == ACL_USER && *static_cast<uid_t*>(qualifier) == old.st_uid)
                ownersEntry = entry;
            if (qualifier && tag == ACL_GROUP) {
                const gid_t gid = *static_cast<gid_t*>(qualifier);
                if (gid == old.st_gid)
                    groupsEntry = entry;
                else
                    namedGroups.push_back({gid, entry});
            }
            ::acl_free(qualifier);
        }
    }
    if (!groupObject)
        return EINVAL;
    const mode_t oldMask = mask ? bits(mask) : 07;
    const mode_t others = old.st_mode & 07;
    const mode_t owner = (old.st_mode >> 6) & 07;
    // What the members of the file's group could do with it: its entries within the mask.
    const mode_t group = (bits(groupObject) | (groupsEntry ? bits(groupsEntry) : 0)) & oldMask;

    // No one gains access by a save. Each class of users keeps what it could do: the old
    // owner and the members of the old group by entries of their own where the new file
    // would give them anything else (more or less); the others as they were. A new group
    // gets what the others have, and no more than any group of the ACL had, so that its
    // members who are in one of those groups too gain nothing either.
    mode_t newGroup = group;
    if (!groupKept) {
        newGroup = others & group;
        for (const NamedGroup& g : namedGroups)
            newGroup &= bits(g.entry) & oldMask;
    }
    const bool groupNeeds =
        !groupKept && (group != others || (groupsEntry && (bits(groupsEntry) & oldMask) != group));

    // What the old owner would be given without an entry of its own: what the groups of
    // the new ACL it is a member of give it, else what the others have.
    bool ownerNeeds = false;
    if (!ownerKept) {
        if (ownersEntry) {
            ownerNeeds = true;
        } else {
            bool member = false;
            mode_t would = 0;
            auto join = [&](gid_t gid, mode_t value) {
                if (isMember(old.st_uid, gid)) {
                    member = true;
                    would |= value;
                }
            };
            join(now.st_gid, newGroup);
            if (!groupKept && groupNeeds)
                join(old.st_gid, group);
            for (const NamedGroup& g : namedGroups)
                join(g.gid, bits(g.entry) & oldMask);
            ownerNeeds = (member ? would : others) != owner;
        }
    }
    const bool extended = ::acl_extended_fd(m_fd) == 1;
    if (!ownerNeeds && !groupNeeds) {
        if (groupKept)
            return 0;
        if (!extended)
            return ::fchmod(m_fd, (old.st_mode & 07707) | (newGroup << 3)) == 0 ? 0 : errno;
    }

    // The new file is this user's, or of this user's group: the old owner and the old
    // group keep their access by entries of their own in the file's ACL. The mask,
    // which bounds every entry but the owner's and the others', grows to let those
    // through; the entries it bounded keep what it let them do before, so no one else
    // gains anything.
    const mode_t granted = (ownerNeeds ? owner : 0) | (groupNeeds ? group : 0) | newGroup;
    if (mask && (granted & ~oldMask) != 0) {
        for (int which = ACL_FIRST_ENTRY; ::acl_get_entry(acl, which, &entry) == 1;
             which = ACL_NEXT_ENTRY) {
            acl_tag_t tag = ACL_UNDEFINED_TAG;
            ::acl_get_tag_type(entry, &tag);
            if ((tag == ACL_USER || tag == ACL_GROUP || tag == ACL_GROUP_OBJ) &&
                !setBits(entry, bits(entry) & oldMask))
                return errno;
        }
    }
    if (!groupKept && !setBits(groupObject, newGroup))
        return errno;
    if (ownerNeeds) {
        if (!ownersEntry && (::acl_create_entry(&acl, &ownersEntry) != 0 ||
                             ::acl_set_tag_type(ownersEntry, ACL_USER) != 0 ||
                             ::acl_set_qualifier(ownersEntry, &old.st_uid) != 0))
            return errno;
        if (!setBits(ownersEntry, owner))
            return errno;
    }
    if (groupNeeds) {
        if (!groupsEntry && (::acl_create_entry(&acl, &groupsEntry) != 0 ||
                             ::acl_set_tag_type(groupsEntry, ACL_GROUP) != 0 ||
                             ::acl_set_qualifier(groupsEntry, &old.st_gid) != 0))
            return errno;
        if (!setBits(groupsEntry, group))
            return errno;
    }
    if (mask) {
        if (!setBits(mask, oldMask | granted))
            return errno;
    } else if (::acl_calc_mask(&acl) != 0) {
        return errno;
    }
    if (::acl_set_fd(m_fd, acl) != 0) {
        if (notSettable(errno)) {
            // Told as what the save would do to the one an entry was for: take from it,
            // or give it what its mode denies.
            const bool aboutOwner = ownerNeeds;
            const mode_t had = aboutOwner ? owner : group;
            refuseTakingOver(old, aboutOwner, (had & ~others) == 0);
        }
        return errno;
    }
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
        PlacingStep step(m_temporaries);
        if (!step.isOpen())
            abandon(0, UserInterrupt, stoppedReason());
        if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
            const int code = errno;
            discard();
            failInFolder(code, true);
        }
        setTemporary(QByteArray());
        step.placed();
    } else if (m_temporary.isEmpty()) {
        PlacingStep step(m_temporaries);
        if (!step.isOpen())
            abandon(0, UserInterrupt, stoppedReason());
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
        if (!kept)
            step.placed();
    } else {
        const int closed = ::close(m_fd);
        m_fd = -1;
        if (closed != 0)
            abandon(errno);
        PlacingStep step(m_temporaries);
        if (!step.isOpen())
            abandon(0, UserInterrupt, stoppedReason());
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
        if (!kept)
            step.placed();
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
