#pragma once

// A folder on a FUSE file system of its own (bindfs over a folder of the test's), which,
// like a FAT stick or many network shares, has no unnamed files: a save there names its
// new file from the start. Mounting needs bindfs and /dev/fuse (install-deps.sh installs
// bindfs; CI runs as root); elsewhere `why()` says what is missing and the test skips.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class FuseFolder
{
public:
    // `options` go to bindfs ("--xattr-none": a file system without extended
    // attributes, and so without ACLs).
    explicit FuseFolder(const QStringList& options = {})
    {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (bindfs.isEmpty()) {
            m_why = QStringLiteral("bindfs, which mounts a FUSE folder, is not installed");
            return;
        }
        QProcess mount;
        mount.start(bindfs, options + QStringList{m_backing.path(), m_dir.path()});
        // bindfs goes to the background once the folder is mounted.
        if (!mount.waitForFinished(20000)) {
            mount.kill();
            mount.waitForFinished();
            m_why = QStringLiteral("bindfs did not mount a FUSE folder within 20 s");
            return;
        }
        if (mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            m_why = QStringLiteral("cannot mount a FUSE folder with bindfs: ") +
                    QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        m_mounted = true;
        // What is asked of the folder is that it has no unnamed files.
        const int fd = ::open(QFile::encodeName(m_dir.path()).constData(),
                              O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            m_why = QStringLiteral("this kernel's FUSE has unnamed files (O_TMPFILE)");
        }
    }
    ~FuseFolder()
    {
        if (!m_mounted)
            return;
        const QByteArray path = QFile::encodeName(m_dir.path());
        if (::umount2(path.constData(), MNT_DETACH) == 0)
            return;
        for (const char* tool : {"fusermount3", "fusermount"}) {
            const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            if (!program.isEmpty() &&
                QProcess::execute(program,
                                  {QStringLiteral("-u"), QStringLiteral("-z"), m_dir.path()}) == 0)
                return;
        }
    }
    FuseFolder(const FuseFolder&) = delete;
    FuseFolder& operator=(const FuseFolder&) = delete;

    // Mounted and without unnamed files.
    bool isUsable() const { return m_mounted && m_why.isEmpty(); }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_backing; // what the mount shows
    QTemporaryDir m_dir;     // where it is mounted
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
