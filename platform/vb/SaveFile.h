#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace vb {

class TemporaryFiles;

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
// (Path/File access error: a folder that takes no new file, which it names, a name
// longer than the folder takes, or a file there that is not a regular file: a folder,
// a FIFO, a device, a socket, or a link to one; nothing is put in its place), with
// `source` as its source; it adds that the file on disk was left as it was when there
// was one. The read-only mark is read from the file's mode, so it holds for a process
// that could write the file anyway (root). A new file gets `mode`, less the process's
// umask; a replaced file's mode, owner and group, ACL and other extended attributes
// carry over to the new one, as far as this process may set them (root sets the
// owner; another user a group of its own). No one gains access by a save, and the old
// owner and group lose none: where the owner cannot be kept and the new file would give
// the old owner other access than it had (the others' permissions, or a group's), the
// new file's ACL gives it what it had by an entry of its own; where the group cannot be
// kept, the old group keeps what it could do by an entry of its own too (also none,
// where the others may do more), and the new group gets what the others have, no more
// than any group of the old ACL had. A file system without ACLs refuses such a save
// with 70, as the owner or the group's members would be locked out or let in. A symbolic link at
// `path` is followed when replacing: the file it names gets the new content and the link stays. The
// new file has no name until it is complete where the file system allows (see SaveFile), so a
// process stopped half-way leaves nothing behind; elsewhere it is named
// ".NAME.XXXXXXXX.tmp", a name that fits the longest name the folder takes (NAME_MAX
// bytes), whatever the length of the file's own name, and is noted in `temporaries`
// (when given) for the program to remove when it is stopped. With `temporaries`, the
// file is put in place only while the program is not stopped (TemporaryFiles::stop()):
// a save that comes too late raises 18 and leaves the old file as it was.
bool saveFile(const QString& path, const QByteArray& bytes, const QString& source,
              ExistingFile existing = ExistingFile::Replace, mode_t mode = 0666,
              TemporaryFiles* temporaries = nullptr);

// The same for content written piece by piece (a PDF as its pages are finished): a
// write-only device whose bytes go to a new file beside the target, which takes the
// target's place only at commit(). Until then the target is left exactly as it was,
// and cancel(), close() or destruction without commit() remove the new file.
//
// The new file is made without a name (O_TMPFILE) and named only once it is complete,
// just before it is renamed over the target: a process killed while writing leaves
// nothing at all. On a file system that has no unnamed files it is named
// ".NAME.XXXXXXXX.tmp" from the start: it is noted in the program's TemporaryFiles,
// which a program stopped by a signal or its time limit removes, and a process killed
// outright leaves it behind; nothing sweeps such files, as another process may still be
// writing one.
class SaveFile final : public QIODevice
{
    Q_OBJECT
public:
    explicit SaveFile(QString source, ExistingFile existing = ExistingFile::Replace,
                      mode_t mode = 0666);
    ~SaveFile() override;
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // The file to write; set while the device is closed.
    void setFileName(const QString& path) { m_path = path; }
    QString fileName() const { return m_path; }
    // Whether a replaced file's mode, owner, group and extended attributes (its ACL
    // among them) carry over to the new one (the default), or the new one gets `mode`
    // (less the umask) and this process's owner whatever the old one had.
    void setKeepPermissions(bool keep) { m_keepPermissions = keep; }
    // Makes the new file named from the start, as on a file system without unnamed
    // files: what such a file system does can be seen on any.
    void setNamedTemporary(bool named) { m_namedTemporary = named; }
    // Where a named new file is noted while it exists, for the program to remove when
    // it is stopped, and whose stop keeps the file from being put in place; none by
    // default. It must outlive the writing.
    void setTemporaryFiles(TemporaryFiles* files) { m_temporaries = files; }

    // Checks, without writing anything, what begin() checks before it makes the new
    // file: that the target is a regular file or none, is not marked read-only, has a
    // name the folder takes, and that the folder is there and lets new files be made in
    // it. Raises as saveFile.
    void check();

    // Checks the target and opens the new file for writing. Raises as saveFile, before
    // anything is written, when the target is marked read-only or is not a regular
    // file, or the new file cannot be made.
    void begin();
    // begin() for users of a QIODevice: false, with errorString(), instead of raising.
    bool open(OpenMode mode) override;
    // Writes what is left, flushes the file to the disk and puts it in place. Raises as
    // saveFile when any write failed or it cannot be put in place, and 18 when the
    // program's TemporaryFiles were stopped first; the new file is then gone and the
    // target as it was. False only with ExistingFile::Keep, when a file is there
    // already. The device is closed afterwards, whatever happened.
    bool commit();
    // Gives the new file up: it is removed and the target stays as it was.
    void cancel();
    void close() override { cancel(); }
    // Whether a write has failed; commit() will raise.
    bool writeFailed() const { return m_writeError != 0; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    friend bool saveFile(const QString&, const QByteArray&, const QString&, ExistingFile, mode_t,
                         TemporaryFiles*);

    // Writes straight to the file, past the buffer: what saveFile hands in (a key
    // among it) leaves no copy in memory of ours.
    bool writeThrough(const char* data, qint64 size);
    bool flushBuffer();
    // Removes the new file, closes the device and raises as saveFile.
    [[noreturn]] void abandon(int code, int number = 0, const QString& reason = QString());
    // Raises the VB error for errno `code` (or `number`), with `reason` or the code's text.
    [[noreturn]] void fail(int code, int number = 0, const QString& reason = QString());
    // fail() for a new file, a name or a replacement the folder refused, naming it.
    [[noreturn]] void failInFolder(int code, bool replacing = false);
    // Resolves the target and checks it (check(); whether the folder lets this process
    // make files only with `askFolder`); the old file's status, st_mode 0 when there is
    // none to replace.
    struct stat prepare(bool askFolder);
    // Gives the replaced file's owner, group, attributes and mode to the new file;
    // errno of a failure that stops the save, else 0.
    int copyMetadata(const struct stat& old);
    // Where the new file cannot keep the old one's owner or group, gives that owner, and
    // that group, an entry of its own in the file's ACL with the access it had, where
    // the new file would give them anything else, so that a save by a user whom the ACL
    // lets write another's file neither locks the owner or the group's members out nor
    // gives them what the old mode denied them (a group shut out while the others may
    // write); a new group gets what the others have and no more than the groups of the
    // old ACL had. Refuses the save (70) where the file system keeps no ACL. Errno of
    // another failure, else 0.
    int keepAccess(const struct stat& old);
    // Refuses a save that would take the file from its owner (or its group) on a file
    // system that keeps no ACL: they would lose access, or with `gains` get what the
    // file's mode denies them.
    [[noreturn]] void refuseTakingOver(const struct stat& old, bool owner, bool gains);
    // The new file's name, noted in m_temporaries, or none.
    void setTemporary(const QByteArray& name);
    void discard();

    QString m_path;
    QString m_source;
    ExistingFile m_existing;
    mode_t m_mode;
    bool m_keepPermissions = true;
    bool m_namedTemporary = false;
    TemporaryFiles* m_temporaries = nullptr;
    int m_temporarySlot = -1;
    bool m_hadFile = false; // something stood at m_path when the save began
    QByteArray m_target;    // the file to replace, a link at m_path followed
    QByteArray m_folder;    // the target's folder
    QByteArray m_temporary; // the new file's name; empty while it has none
    int m_fd = -1;
    int m_writeError = 0; // errno of the first failed write
    QByteArray m_buffer;
};

} // namespace vb
