// Saving a whole file: the new content or the old file, never a piece of either.
#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"
#include "platform/vb/TemporaryFiles.h"
#include "tests/support/FileNodes.h"
#include "tests/support/FuseFolder.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestAccounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QtEndian>

#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The error saveFile raises, or number 0.
vb::Error errorOf(const std::function<void()>& save)
{
    try {
        save();
    } catch (const vb::Error& e) {
        return e;
    }
    return vb::Error();
}

struct Owner
{
    uid_t uid = 0;
    gid_t gid = 0;
};

Owner ownerOf(const QString& path)
{
    struct stat st = {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return {st.st_uid, st.st_gid};
}

// Runs `work` in a child process that is user `uid` with the groups `groups` (the first
// its primary group) and gives back what it returned; "<cannot become the user>" when
// the child could not become that user. Needs root.
QString asUser(uid_t uid, const std::vector<gid_t>& groups, const std::function<QByteArray()>& work)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray result;
        if (groups.empty() || ::setgroups(groups.size(), groups.data()) != 0 ||
            ::setresgid(groups.front(), groups.front(), groups.front()) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            result = "<cannot become the user>";
        else
            result = work();
        if (::write(pipe[1], result.constData(), size_t(result.size())) != result.size())
            ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("<the child failed>");
    return QString::fromUtf8(result);
}

// Runs `save` in a child process as user `uid` with the groups `groups` (the first its
// primary group): "" when it saved, else "NUMBER DESCRIPTION" of what it raised. Needs
// root.
QString savedAs(uid_t uid, const std::vector<gid_t>& groups, const std::function<void()>& save)
{
    return asUser(uid, groups, [&]() -> QByteArray {
        try {
            save();
        } catch (const vb::Error& e) {
            return QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
        }
        return QByteArray();
    });
}

// What the process may do with the file `file`: "r" and "w" for what it may open the file
// for, "-" for what it may not; with `content`, the content it read after ':'.
QByteArray openAccess(const QByteArray& file, bool content)
{
    QByteArray read;
    const int r = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
    if (r >= 0) {
        char buffer[256];
        for (ssize_t n; content && (n = ::read(r, buffer, sizeof buffer)) > 0;)
            read.append(buffer, n);
        ::close(r);
    }
    const int w = ::open(file.constData(), O_WRONLY | O_CLOEXEC);
    if (w >= 0)
        ::close(w);
    QByteArray result = QByteArray(r >= 0 ? "r" : "-") + (w >= 0 ? "w" : "-");
    if (content)
        result += ':' + read;
    return result;
}

// What user `uid` (group `gid`, no other groups) may do with the file at `path`, asked
// by opening it in a child process that is that user: openAccess with the content.
// Needs root.
QString accessAs(uid_t uid, gid_t gid, const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    return asUser(uid, {gid}, [&] { return openAccess(file, true); });
}

// How a child process that ran `body` ended: "signal N" or "exit N".
QString endOfChild(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return QStringLiteral("<no child>");
    return WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                               : QStringLiteral("exit %1").arg(WEXITSTATUS(status));
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access or _default: the owner,
// one named user, the owning group, the mask and others, with their permissions.
QByteArray aclBytes(int owner, uint32_t user, int userPerm, int group, int mask, int other)
{
    QByteArray bytes;
    auto add32 = [&](uint32_t v) {
        const uint32_t le = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&le), 4);
    };
    auto entry = [&](uint16_t tag, int perm, uint32_t id) {
        const uint16_t t = qToLittleEndian(tag);
        const uint16_t p = qToLittleEndian(uint16_t(perm));
        bytes.append(reinterpret_cast<const char*>(&t), 2);
        bytes.append(reinterpret_cast<const char*>(&p), 2);
        add32(id);
    };
    constexpr uint32_t none = 0xFFFFFFFF;
    add32(2); // version
    entry(0x01, owner, none);
    entry(0x02, userPerm, user);
    entry(0x04, group, none);
    entry(0x10, mask, none);
    entry(0x20, other, none);
    return bytes;
}

// An extended attribute's value; "<none>" when the file has no such attribute.
QByteArray attributeOf(const QString& path, const char* name)
{
    const QByteArray file = QFile::encodeName(path);
    QByteArray value(65536, '\0');
    const ssize_t n = ::getxattr(file.constData(), name, value.data(), size_t(value.size()));
    if (n < 0)
        return "<none>";
    value.resize(n);
    return value;
}

bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::setxattr(QFile::encodeName(path).constData(), name, value.constData(),
                      size_t(value.size()), 0) == 0;
}

// What a real user (with every group the system's user database gives it) may do with
// the file at `path`, as openAccess says it. Needs root.
QString accessOfUser(const testsupport::TestAccounts& accounts, const QString& key,
                     const QString& path)
{
    const std::vector<gid_t> groups = accounts.groupsOf(key);
    const uid_t uid = accounts.uid(key);
    if (groups.empty() || uid == uid_t(-1))
        return QStringLiteral("<no such user>");
    const QByteArray file = QFile::encodeName(path);
    return asUser(uid, groups, [&] { return openAccess(file, false); });
}

// Whether access `after` ("rw", "r-", ...) gives nothing that `before` did not.
bool noMoreThan(const QString& after, const QString& before)
{
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after.at(i) != u'-' && (i >= before.size() || before.at(i) == u'-'))
            return false;
    return true;
}

// A folder everybody may write, for files of other owners: in a temporary folder of the
// test's file system (which keeps ACLs), or with `acls` false on a FUSE mount that keeps
// no extended attributes, where a file can hold no ACL.
struct SharedFolder
{
    QTemporaryDir top;
    std::optional<testsupport::FuseFolder> fuse;
    QString path;
    QString why; // why make() made none where the test did not fail

    // False when there is none: the test failed, or (a FUSE mount that cannot be used)
    // `why` says why it is skipped.
    bool make(bool acls)
    {
        if (acls) {
            path = top.filePath(QStringLiteral("shared"));
            if (::chmod(QFile::encodeName(top.path()).constData(), 0755) != 0 ||
                !QDir().mkdir(path)) {
                QTest::qFail("no folder could be made to share", __FILE__, __LINE__);
                return false;
            }
        } else {
            fuse.emplace(QStringList{QStringLiteral("--xattr-none")});
            if (!fuse->isUsable()) {
                why = fuse->why();
                return false;
            }
            path = fuse->path();
        }
        if (::chmod(QFile::encodeName(path).constData(), 0777) == 0)
            return true;
        QTest::qFail("the shared folder could not be opened to everybody", __FILE__, __LINE__);
        return false;
    }
};

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replacesAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        writeBytes(path, "old");
        ::chmod(QFile::encodeName(path).constData(), 0640);
        QVERIFY(vb::saveFile(path, "new content", QStringLiteral("test")));
        QCOMPARE(readBytes(path), QByteArray("new content"));
        QCOMPARE(modeOf(path), mode_t(0640));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.vor"});

        const QString fresh = dir.filePath(QStringLiteral("key"));
        QVERIFY(vb::saveFile(fresh, "k", QStringLiteral("test"), vb::ExistingFile::Replace, 0600));
        QCOMPARE(modeOf(fresh), mode_t(0600));
    }

    void followsALink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.vor"));
        const QString link = dir.filePath(QStringLiteral("link.vor"));
        writeBytes(real, "old");
        QVERIFY(QFile::link(real, link));
        QVERIFY(vb::saveFile(link, "new", QStringLiteral("test")));
        QCOMPARE(readBytes(real), QByteArray("new"));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    // What stands at the file's place and is not a regular file, a link to one
    // followed, is refused before anything is written, by a save and by a file written
    // piece by piece: 75 with the reason; the node stays as it was (a rename would put a
    // regular file in its place) and nothing is left beside it.
    void notRegularFilesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("pieceByPiece");
        for (const char* kind :
             {"FIFO", "null device", "folder", "link to FIFO", "link to null device"}) {
            QTest::addRow("%s, saved", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, piece by piece", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void notRegularFilesRefused()
    {
        QFETCH(QString, kind);
        QFETCH(bool, pieceByPiece);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("node"));
        QString why;
        if (!testsupport::makeFileNode(kind, path, &why))
            QSKIP(qPrintable(why));
        const QDir::Filters all =
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        const QStringList entries = QDir(dir.path()).entryList(all);
        const testsupport::FileNode before = testsupport::fileNodeAt(path);
        const testsupport::FileNode real = testsupport::fileNodeAt(path + QStringLiteral(".real"));
        for (const vb::ExistingFile existing :
             {vb::ExistingFile::Replace, vb::ExistingFile::ReplaceReadOnly}) {
            const vb::Error e = errorOf([&] {
                if (!pieceByPiece) {
                    vb::saveFile(path, "new", QStringLiteral("Report.Save"), existing);
                    return;
                }
                vb::SaveFile file(QStringLiteral("Report.Save"), existing);
                file.setFileName(path);
                file.begin();
                file.write("new");
                file.commit();
            });
            QCOMPARE(e.number(), 75);
            QCOMPARE(e.source(), QStringLiteral("Report.Save"));
            QCOMPARE(e.description(),
                     QStringLiteral("Cannot write \"%1\": Not a regular file. The file on disk "
                                    "was left as it was.")
                         .arg(path));
            QVERIFY(testsupport::fileNodeAt(path) == before);
            QVERIFY(testsupport::fileNodeAt(path + QStringLiteral(".real")) == real);
            QCOMPARE(QDir(dir.path()).entryList(all), entries);
        }
        // Asked as a device is opened, it says why instead.
        vb::SaveFile file(QStringLiteral("test"));
        file.setFileName(path);
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QCOMPARE(file.errorString(), QStringLiteral("Not a regular file"));
    }

    // A regular file that turns into something else while the new one is written is not
    // replaced either.
    void targetReplacedByANodeMeanwhile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        writeBytes(path, "old");
        vb::SaveFile file(QStringLiteral("test"));
        file.setFileName(path);
        file.begin();
        file.write("new");
        QVERIFY(QFile::remove(path));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        const vb::Error e = errorOf([&] { file.commit(); });
        QCOMPARE(e.number(), 75);
        QVERIFY(S_ISFIFO(testsupport::fileNodeAt(path).mode));
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"out.pdf"});
        QVERIFY(!file.isOpen());
    }

    // Written piece by piece, the new content takes the old file's place only at
    // commit(): until then the old bytes stay, and the new file has no name (or, as on a
    // file system without unnamed files, one hidden name beside the old one). Given up,
    // closed or dropped without commit(), it leaves the old file alone and nothing else.
    void writtenPieceByPiece_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("end");
        for (const bool named : {false, true}) {
            for (const char* end : {"commit", "cancel", "close", "drop"})
                QTest::addRow("%s, %s", named ? "named" : "unnamed", end) << named << end;
        }
    }
    void writtenPieceByPiece()
    {
        QFETCH(bool, named);
        QFETCH(QString, end);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        writeBytes(path, "old");
        ::chmod(QFile::encodeName(path).constData(), 0640);
        const QDir::Filters all = QDir::Files | QDir::Hidden | QDir::System;

        auto file = std::make_unique<vb::SaveFile>(QStringLiteral("test"));
        file->setNamedTemporary(named);
        file->setFileName(path);
        QVERIFY(file->open(QIODevice::WriteOnly));
        // Small pieces that gather, and one larger than what is gathered.
        QByteArray expected;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray piece = QByteArray::number(i) + ' ';
            QCOMPARE(file->write(piece), piece.size());
            expected += piece;
            if (i == 10000) {
                const QByteArray block(300 * 1024, 'b');
                QCOMPARE(file->write(block), block.size());
                expected += block;
            }
        }
        QCOMPARE(readBytes(path), QByteArray("old"));
        const QStringList meanwhile = QDir(dir.path()).entryList(all);
        if (named) {
            QCOMPARE(meanwhile.size(), 2);
            QVERIFY2(meanwhile.contains(QStringLiteral("out.pdf")),
                     qPrintable(meanwhile.join(' ')));
            static const QRegularExpression name(
                QStringLiteral("^\\.out\\.pdf\\.[0-9a-f]{8}\\.tmp$"));
            QVERIFY2(name.match(meanwhile.first()).hasMatch() ||
                         name.match(meanwhile.last()).hasMatch(),
                     qPrintable(meanwhile.join(' ')));
        } else {
            QCOMPARE(meanwhile, QStringList{"out.pdf"});
        }

        if (end == u"commit")
            QVERIFY(file->commit());
        else if (end == u"cancel")
            file->cancel();
        else if (end == u"close")
            file->close();
        QCOMPARE(file->isOpen(), end == u"drop");
        file.reset();
        QCOMPARE(readBytes(path), end == u"commit" ? expected : QByteArray("old"));
        QCOMPARE(modeOf(path), mode_t(0640));
        QCOMPARE(QDir(dir.path()).entryList(all), QStringList{"out.pdf"});
    }

    // On a full disk a file written piece by piece fails at commit() with "Disk full",
    // and the old file keeps every byte.
    void fullDiskPieceByPiece_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("unnamed") << false;
        QTest::newRow("named") << true;
    }
    void fullDiskPieceByPiece()
    {
        QFETCH(bool, named);
        testsupport::SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath(QStringLiteral("out.pdf"));
        writeBytes(path, "old content");
        QVERIFY(disk.fill(8192));
        vb::SaveFile file(QStringLiteral("GDIPrinter"));
        file.setNamedTemporary(named);
        file.setFileName(path);
        file.begin();
        for (int i = 0; i < 64; ++i)
            file.write(QByteArray(1000, 'n'));
        const vb::Error e = errorOf([&] { file.commit(); });
        QCOMPARE(e.number(), 61);
        QCOMPARE(file.errorString(), QStringLiteral("No space left on device"));
        QCOMPARE(readBytes(path), QByteArray("old content"));
        QCOMPARE(disk.entries(), QStringList{"out.pdf"});
    }

    void keepLeavesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("key"));
        QVERIFY(vb::saveFile(path, "first", QStringLiteral("test"), vb::ExistingFile::Keep));
        QVERIFY(!vb::saveFile(path, "second", QStringLiteral("test"), vb::ExistingFile::Keep));
        QCOMPARE(readBytes(path), QByteArray("first"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"key"});
    }

    // A file whose owner may not write it (the read-only mark) is not replaced, also for
    // a process that could write it anyway: 70, the old bytes and mode, no new file
    // left. The version store replaces the copies it marks itself.
    void readOnlyMark_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<int>("error");
        QTest::newRow("r--r--r--") << 0444 << false << 70;
        QTest::newRow("r--rw-rw-") << 0466 << false << 70;
        QTest::newRow("r-x------") << 0500 << false << 70;
        QTest::newRow("r--r--r-- through a link") << 0444 << true << 70;
        QTest::newRow("rw-r--r--") << 0644 << false << 0;
        QTest::newRow("-w-------") << 0200 << false << 0;
    }
    void readOnlyMark()
    {
        QFETCH(int, mode);
        QFETCH(bool, viaLink);
        QFETCH(int, error);
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("r.vor"));
        writeBytes(real, "checked in");
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), mode_t(mode)), 0);
        QString path = real;
        if (viaLink) {
            path = dir.filePath(QStringLiteral("link.vor"));
            QVERIFY(QFile::link(real, path));
        }
        const QDir::Filters all = QDir::Files | QDir::Hidden | QDir::System;
        const QStringList entries = QDir(dir.path()).entryList(all);
        const vb::Error e =
            errorOf([&] { vb::saveFile(path, "edited", QStringLiteral("Report.Save")); });
        QCOMPARE(e.number(), error);
        QCOMPARE(readBytes(real), error ? QByteArray("checked in") : QByteArray("edited"));
        QCOMPARE(modeOf(real), mode_t(mode));
        QCOMPARE(QDir(dir.path()).entryList(all), entries);
        if (error) {
            QCOMPARE(e.source(), QStringLiteral("Report.Save"));
            QVERIFY2(e.description().contains(path) &&
                         e.description().contains(QLatin1String("Permission denied")),
                     qPrintable(e.description()));
            QVERIFY(vb::saveFile(path, "from the store", QStringLiteral("test"),
                                 vb::ExistingFile::ReplaceReadOnly));
            QCOMPARE(readBytes(real), QByteArray("from the store"));
            QCOMPARE(modeOf(real), mode_t(mode));
        }
    }

    // A name of up to 255 bytes saves, new and over itself, however its characters are
    // encoded: the new file's name beside it stays within the same limit.
    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("242 bytes") << QString(238, u'n') + QStringLiteral(".vor");
        QTest::newRow("255 bytes") << QString(251, u'n') + QStringLiteral(".vor");
        QTest::newRow("255 bytes, two-byte letters")
            << QString(125, QChar(0x015F)) + QStringLiteral("x.vor");
        QTest::newRow("255 bytes, four-byte characters")
            << QString::fromUtf8("\xF0\x9F\x93\x84").repeated(62) + QStringLiteral("abc.vor");
    }
    void longNames()
    {
        QFETCH(QString, name);
        QCOMPARE(QFile::encodeName(name).size() > 241, true);
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(vb::saveFile(path, "first", QStringLiteral("test")));
        QVERIFY(vb::saveFile(path, "second", QStringLiteral("test")));
        QCOMPARE(readBytes(path), QByteArray("second"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void missingFolder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/r.vor"));
        const vb::Error e =
            errorOf([&] { vb::saveFile(path, "x", QStringLiteral("Report.Save")); });
        QCOMPARE(e.number(), 76);
        QCOMPARE(e.source(), QStringLiteral("Report.Save"));
        QVERIFY2(e.description().contains(path), qPrintable(e.description()));
    }

    // On a full disk, or one with too little room, the save fails with "Disk full" and
    // the old file keeps every byte; no piece of the new one is left behind.
    void fullDisk_data()
    {
        QTest::addColumn<qint64>("spare");
        QTest::newRow("no room at all") << qint64(0);
        QTest::newRow("room for a piece") << qint64(8192);
    }
    void fullDisk()
    {
        QFETCH(qint64, spare);
        testsupport::SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath(QStringLiteral("r.vor"));
        writeBytes(path, "old content");
        QVERIFY(disk.fill(spare));
        const QByteArray big(64 * 1024, 'n');
        const vb::Error e =
            errorOf([&] { vb::saveFile(path, big, QStringLiteral("Report.Save")); });
        QCOMPARE(e.number(), 61);
        QVERIFY2(e.description().contains(path) &&
                     e.description().contains(QLatin1String("No space left on device")),
                 qPrintable(e.description()));
        QCOMPARE(readBytes(path), QByteArray("old content"));
        QCOMPARE(disk.entries(), QStringList{"r.vor"});

        disk.drain();
        QVERIFY(vb::saveFile(path, big, QStringLiteral("Report.Save")));
        QCOMPARE(readBytes(path), big);
        QCOMPARE(disk.entries(), QStringList{"r.vor"});
    }

    // A replaced file keeps its owner, group and mode, as far as the writer may set them:
    // root's save over a user's file leaves it the user's; a co-editor's save over another
    // member's file in a shared folder (set-group-ID or not) keeps the file's group, so
    // the other can still write it. One who is not in the file's group keeps it as far as
    // it can: the mode. Named from the start or not, the new file is the same.
    void replacingKeepsOwnerAndGroup_data()
    {
        QTest::addColumn<uint>("writer");
        QTest::addColumn<QList<uint>>("groups");
        QTest::addColumn<uint>("folderGroup");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<uint>("fileUid");
        QTest::addColumn<uint>("fileGid");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<uint>("uid");
        QTest::addColumn<uint>("gid");
        QTest::addColumn<bool>("named");
        for (const bool named : {false, true}) {
            const char* how = named ? "named" : "unnamed";
            QTest::addRow("root over a user's file, %s", how)
                << 0u << QList<uint>{0} << 0u << 0755 << 1000u << 1000u << 0640 << 1000u << 1000u
                << named;
            QTest::addRow("root over a user's set-group-ID file, %s", how)
                << 0u << QList<uint>{0} << 0u << 0755 << 1000u << 1000u << 02750 << 1000u << 1000u
                << named;
            QTest::addRow("co-editor in a shared folder, %s", how)
                << 1000u << QList<uint>{1000, 50} << 50u << 0775 << 1001u << 50u << 0664 << 1000u
                << 50u << named;
            QTest::addRow("co-editor in a set-group-ID shared folder, %s", how)
                << 1000u << QList<uint>{1000, 50} << 50u << 02775 << 1001u << 50u << 0664 << 1000u
                << 50u << named;
            QTest::addRow("co-editor in a set-group-ID folder of another group, %s", how)
                << 1000u << QList<uint>{1000, 50, 60} << 60u << 02775 << 1001u << 50u << 0664
                << 1000u << 50u << named;
            QTest::addRow("not in the file's group, %s", how)
                << 1000u << QList<uint>{1000} << 50u << 0777 << 1001u << 50u << 0666 << 1000u
                << 1000u << named;
        }
    }
    void replacingKeepsOwnerAndGroup()
    {
        QFETCH(uint, writer);
        QFETCH(QList<uint>, groups);
        QFETCH(uint, folderGroup);
        QFETCH(int, folderMode);
        QFETCH(uint, fileUid);
        QFETCH(uint, fileGid);
        QFETCH(int, fileMode);
        QFETCH(uint, uid);
        QFETCH(uint, gid);
        QFETCH(bool, named);
        if (::geteuid() != 0)
            QSKIP("saving over files of other owners and groups needs root");
        QTemporaryDir top;
        QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        const QString folder = top.filePath(QStringLiteral("shared"));
        const QByteArray folderName = QFile::encodeName(folder);
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chown(folderName.constData(), 0, folderGroup), 0);
        QCOMPARE(::chmod(folderName.constData(), mode_t(folderMode)), 0);
        const QString path = QDir(folder).filePath(QStringLiteral("r.vor"));
        const QByteArray file = QFile::encodeName(path);
        writeBytes(path, "old");
        QCOMPARE(::chown(file.constData(), fileUid, fileGid), 0);
        QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);

        auto save = [&] {
            vb::SaveFile f(QStringLiteral("Report.Save"));
            f.setNamedTemporary(named);
            f.setFileName(path);
            f.begin();
            f.write("new");
            f.commit();
        };
        if (writer == 0) {
            save();
        } else {
            const std::vector<gid_t> ids(groups.begin(), groups.end());
            QCOMPARE(savedAs(writer, ids, save), QString());
        }
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(ownerOf(path).uid, uid);
        QCOMPARE(ownerOf(path).gid, gid);
        QCOMPARE(modeOf(path), mode_t(fileMode));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"r.vor"});
    }

    // A replaced file's ACL and other extended attributes carry over to the new one; an
    // ACL the folder's default would give a new file is not added to one that had none.
    void replacingKeepsAttributes_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("unnamed") << false;
        QTest::newRow("named") << true;
    }
    void replacingKeepsAttributes()
    {
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        writeBytes(path, "old");
        if (!setAttribute(path, "user.vorlane.note", "kept"))
            QSKIP("the test folder's file system keeps no user attributes");
        const QByteArray acl = aclBytes(6, 4321, 6, 4, 6, 4);
        if (!setAttribute(path, "system.posix_acl_access", acl))
            QSKIP("the test folder's file system keeps no POSIX ACLs");
        const mode_t mode = modeOf(path);
        auto save = [&](const QString& target) {
            vb::SaveFile f(QStringLiteral("Report.Save"));
            f.setNamedTemporary(named);
            f.setFileName(target);
            f.begin();
            f.write("new");
            f.commit();
        };
        save(path);
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(attributeOf(path, "user.vorlane.note"), QByteArray("kept"));
        QCOMPARE(attributeOf(path, "system.posix_acl_access"), acl);
        QCOMPARE(modeOf(path), mode);

        const QString folder = dir.filePath(QStringLiteral("inherits"));
        QVERIFY(QDir().mkdir(folder));
        const QString plain = QDir(folder).filePath(QStringLiteral("plain.vor"));
        writeBytes(plain, "old");
        ::chmod(QFile::encodeName(plain).constData(), 0640);
        QVERIFY(setAttribute(folder, "system.posix_acl_default", aclBytes(6, 4321, 6, 4, 6, 0)));
        save(plain);
        QCOMPARE(readBytes(plain), QByteArray("new"));
        QCOMPARE(attributeOf(plain, "system.posix_acl_access"), QByteArray("<none>"));
        QCOMPARE(modeOf(plain), mode_t(0640));
    }

    // A user whom the file's ACL lets write another user's file (mode 0600, owned by
    // 1001) saves it as a new file, which cannot keep that owner: the old owner keeps the
    // access it had by an ACL entry of its own, and the writer keeps its own. No one else
    // gains any: the mask that bounds the ACL's entries lets through no more than
    // before. Named from the start or not, the new file is the same. The save is made
    // by an unprivileged user whoever runs the test (root keeps the owner).
    void ownerNotKeptKeepsItsAccess_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("mask");
        QTest::newRow("unnamed") << false << 6;
        QTest::newRow("named") << true << 6;
        // The writer may write through the others' bits while the mask holds the ACL's
        // named entries to reading: the owner's entry needs a wider mask, which then
        // must not widen what the named entry for user 1002 lets it do.
        QTest::newRow("narrow mask") << false << 4;
    }
    void ownerNotKeptKeepsItsAccess()
    {
        QFETCH(bool, named);
        QFETCH(int, mask);
        if (::geteuid() != 0)
            QSKIP("a file of another owner, and a user to save it, need root to be made");
        QTemporaryDir top;
        QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        const QString folder = top.filePath(QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        const QString path = QDir(folder).filePath(QStringLiteral("r.vor"));
        const QByteArray file = QFile::encodeName(path);
        writeBytes(path, "old");
        QCOMPARE(::chown(file.constData(), 1001, 1001), 0);
        QCOMPARE(::chmod(file.constData(), mask == 6 ? 0600 : 0602), 0);
        // user::rw- user:1000:rw- (or user:1002:rw-) group::--- mask other::--- (or -w-)
        const QByteArray acl = aclBytes(6, mask == 6 ? 1000 : 1002, 6, 0, mask, mask == 6 ? 0 : 2);
        if (!setAttribute(path, "system.posix_acl_access", acl))
            QSKIP("the test folder's file system keeps no POSIX ACLs");
        QCOMPARE(accessAs(1001, 1001, path), QStringLiteral("rw:old"));
        QCOMPARE(accessAs(1002, 1002, path),
                 mask == 6 ? QStringLiteral("--:") : QStringLiteral("r-:old"));

        auto save = [&] {
            vb::SaveFile f(QStringLiteral("Report.Save"));
            f.setNamedTemporary(named);
            f.setFileName(path);
            f.begin();
            f.write("new");
            f.commit();
        };
        QCOMPARE(savedAs(1000, {1000}, save), QString());
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(accessAs(1001, 1001, path), QStringLiteral("rw:new"));
        QCOMPARE(accessAs(1000, 1000, path), QStringLiteral("rw:new"));
        if (mask == 6) {
            QCOMPARE(accessAs(1002, 1002, path), QStringLiteral("--:"));
        } else {
            // User 1002's entry reads, as the mask let it; others still only write.
            QCOMPARE(accessAs(1002, 1002, path), QStringLiteral("r-:new"));
            QCOMPARE(accessAs(1003, 1003, path), QStringLiteral("-w:"));
        }
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"r.vor"});
    }

    // Where the file system keeps no ACL, a save that cannot keep the owner and would
    // lock it out (a co-editor whose group may write a file of mode 0660; the owner is
    // no member of it) is refused, saying why, and the file is left as it was. On the
    // same file system a co-editor's save that leaves the owner what it had (the others
    // may write too) goes through.
    void ownerNotKeptWithoutAclsRefused_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0660") << 0660 << true;
        QTest::newRow("0666") << 0666 << false;
    }
    void ownerNotKeptWithoutAclsRefused()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, refused);
        if (::geteuid() != 0)
            QSKIP("a file of another owner, and a user to save it, need root to be made");
        testsupport::FuseFolder fuse({QStringLiteral("--xattr-none")});
        if (!fuse.isUsable())
            QSKIP(qPrintable(fuse.why()));
        QCOMPARE(::chmod(QFile::encodeName(fuse.path()).constData(), 0777), 0);
        const QString path = fuse.filePath(QStringLiteral("r.vor"));
        const QByteArray file = QFile::encodeName(path);
        writeBytes(path, "old");
        QCOMPARE(::chown(file.constData(), 1001, 50), 0);
        QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);
        QVERIFY(!setAttribute(path, "system.posix_acl_access", aclBytes(6, 1000, 6, 6, 6, 0)));

        const QString result = savedAs(
            1000, {1000, 50}, [&] { vb::saveFile(path, "new", QStringLiteral("Report.Save")); });
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        if (refused) {
            QCOMPARE(result, QStringLiteral("70 Cannot write \"%1\": Permission denied: saving "
                                            "would take the file from its owner, user 1001, who "
                                            "could then no longer use it as before, and this "
                                            "file system keeps no ACL that would let them. The "
                                            "file on disk was left as it was.")
                                 .arg(path));
            QCOMPARE(readBytes(path), QByteArray("old"));
            QCOMPARE(ownerOf(path).uid, 1001u);
            QCOMPARE(accessAs(1001, 1001, path), QStringLiteral("rw:old"));
        } else {
            QCOMPARE(result, QString());
            QCOMPARE(readBytes(path), QByteArray("new"));
            QCOMPARE(accessAs(1001, 1001, path), QStringLiteral("rw:new"));
        }
        QCOMPARE(QDir(fuse.path()).entryList(all), QStringList{"r.vor"});
    }

    // A user whom the file's ACL lets write a file of another owner and a group it is no
    // member of (relown's report, group relrd, ACL user:relwri:rw) saves it as a new
    // file of its own user and group: the members of the old group keep what they could
    // do by an entry of that group (within the mask), as the owner does by one of its
    // own, and the saver's group gains nothing (its members keep what the others have).
    // Where the file system keeps no ACL, a save that would take from the group what the
    // others' bits do not give it is refused, saying so. The saves are made by
    // unprivileged users; root makes the files.
    void groupNotKeptKeepsItsAccess_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("groupPerm"); // the ACL's entry for the owning group
        QTest::addColumn<bool>("acls");
        QTest::addColumn<QString>("member"); // what a member of the old group may do after
        QTest::newRow("0660") << false << 0660 << 6 << true << "rw:new";
        QTest::newRow("0660, named") << true << 0660 << 6 << true << "rw:new";
        QTest::newRow("0640") << false << 0640 << 4 << true << "r-:new";
        // Owner rw, group rw, others only write: the group would lose reading.
        QTest::newRow("no ACLs, 0662") << false << 0662 << 6 << false << "rw:old";
        QTest::newRow("no ACLs, 0262") << false << 0262 << 6 << false << "rw:old";
    }
    void groupNotKeptKeepsItsAccess()
    {
        QFETCH(bool, named);
        QFETCH(int, fileMode);
        QFETCH(int, groupPerm);
        QFETCH(bool, acls);
        QFETCH(QString, member);
        if (::geteuid() != 0)
            QSKIP("files of other owners and groups, and users to save them, need root");
        constexpr uid_t relown = 1001, relwri = 1000, relrdMember = 1003, relwriMate = 1004,
                        stranger = 1005;
        constexpr gid_t relrd = 1050, relwriGroup = 1000;
        SharedFolder shared;
        if (!shared.make(acls)) {
            if (!QTest::currentTestFailed())
                QSKIP(qPrintable(shared.why));
            return;
        }
        const QString folder = shared.path;
        const QString path = QDir(folder).filePath(QStringLiteral("r.vor"));
        const QByteArray file = QFile::encodeName(path);
        writeBytes(path, "old");
        QCOMPARE(::chown(file.constData(), relown, relrd), 0);
        QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);
        if (acls) {
            // user::rw- user:relwri:rw- group::rw- (or r--) mask::rw- other::---
            if (!setAttribute(path, "system.posix_acl_access",
                              aclBytes(6, relwri, 6, groupPerm, 6, 0)))
                QSKIP("the test folder's file system keeps no POSIX ACLs");
        }
        QCOMPARE(accessAs(relrdMember, relrd, path), member.left(2) + QStringLiteral(":old"));
        QCOMPARE(accessAs(relwriMate, relwriGroup, path),
                 fileMode & 2 ? QStringLiteral("-w:") : QStringLiteral("--:"));

        auto save = [&] {
            vb::SaveFile f(QStringLiteral("Report.Save"));
            f.setNamedTemporary(named);
            f.setFileName(path);
            f.begin();
            f.write("new");
            f.commit();
        };
        const QString result = savedAs(relwri, {relwriGroup}, save);
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(folder).entryList(all), QStringList{"r.vor"});
        if (!acls) {
            const QString whose = fileMode == 0662 ? QStringLiteral("its owner, user 1001, who")
                                                   : QStringLiteral("its group, group 1050, "
                                                                    "whose members");
            QCOMPARE(result, QStringLiteral("70 Cannot write \"%1\": Permission denied: saving "
                                            "would take the file from %2 could then no longer "
                                            "use it as before, and this file system keeps no "
                                            "ACL that would let them. The file on disk was left "
                                            "as it was.")
                                 .arg(path, whose));
            QCOMPARE(readBytes(path), QByteArray("old"));
            QCOMPARE(ownerOf(path).gid, relrd);
            QCOMPARE(accessAs(relrdMember, relrd, path), member);
            return;
        }
        QCOMPARE(result, QString());
        QCOMPARE(readBytes(path), QByteArray("new"));
        QCOMPARE(ownerOf(path).uid, relwri);
        QCOMPARE(ownerOf(path).gid, relwriGroup);
        QCOMPARE(accessAs(relwri, relwriGroup, path), QStringLiteral("rw:new"));
        QCOMPARE(accessAs(relown, relown, path), QStringLiteral("rw:new"));
        QCOMPARE(accessAs(relrdMember, relrd, path), member);
        QCOMPARE(accessAs(relwriMate, relwriGroup, path), QStringLiteral("--:"));
        QCOMPARE(accessAs(stranger, stranger, path), QStringLiteral("--:"));
    }

    // A folder that takes no new file is named as what refused it. "The file on disk was
    // left as it was." is said of a file that was there, not of a new one.
    void folderRefusesTheNewFile_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("over a file") << true;
        QTest::newRow("a new file") << false;
    }
    void folderRefusesTheNewFile()
    {
        QFETCH(bool, existing);
        QTemporaryDir top;
        QCOMPARE(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
        const QString folder = top.filePath(QStringLiteral("locked"));
        QVERIFY(QDir().mkdir(folder));
        const QString path = QDir(folder).filePath(QStringLiteral("r.vor"));
        if (existing) {
            writeBytes(path, "old");
            ::chmod(QFile::encodeName(path).constData(), 0666);
        }
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        auto save = [&] { vb::saveFile(path, "new", QStringLiteral("Report.Save")); };
        // Root may write in any folder: the save is made by a user who may not.
        QString result;
        if (::geteuid() == 0) {
            result = savedAs(1000, {1000}, save);
        } else {
            try {
                save();
            } catch (const vb::Error& e) {
                result = QString::number(e.number()) + u' ' + e.description();
            }
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        QCOMPARE(result, QStringLiteral("75 Cannot write \"%1\": Permission denied: the folder "
                                        "\"%2\" does not let this user create files in it.%3")
                             .arg(path, folder,
                                  existing ? QStringLiteral(" The file on disk was left as it was.")
                                           : QString()));
        QCOMPARE(readBytes(path), existing ? QByteArray("old") : QByteArray("<missing>"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 existing ? QStringList{"r.vor"} : QStringList());
    }

    // What a failed save says of the file on disk: that it was left as it was only where
    // there was one.
    void leftAsItWasOnlyOfAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing folder")
            << "no/such/r.vor" << false << 76 << "No such file or directory.";
        QTest::newRow("name too long") << QString(252, u'n') + QStringLiteral(".vor") << false << 75
                                       << "File name too long (256 bytes; the folder takes at "
                                          "most 255).";
        QTest::newRow("read-only file") << "r.vor" << true << 70
                                        << "Permission denied. The file on disk was left as it "
                                           "was.";
    }
    void leftAsItWasOnlyOfAFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        QFETCH(int, number);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (existing) {
            writeBytes(path, "old");
            ::chmod(QFile::encodeName(path).constData(), 0444);
        }
        const vb::Error e =
            errorOf([&] { vb::saveFile(path, "new", QStringLiteral("Report.Save")); });
        QCOMPARE(e.number(), number);
        QCOMPARE(e.description(), QStringLiteral("Cannot write \"%1\": %2").arg(path, why));
    }

    // A name longer than the folder takes is refused as the file is begun, and by
    // check(), before anything is written: not once the whole content is.
    void nameTooLongRefusedAtTheStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString(126, QChar(0x015F)) + QStringLiteral(".pdf"));
        const QString why = QStringLiteral("File name too long (256 bytes; the folder takes at "
                                           "most 255)");
        vb::SaveFile file(QStringLiteral("GDIPrinter"));
        file.setFileName(path);
        QCOMPARE(errorOf([&] { file.check(); }).number(), 75);
        QCOMPARE(file.errorString(), why);
        const vb::Error e = errorOf([&] { file.begin(); });
        QCOMPARE(e.number(), 75);
        QCOMPARE(e.description(), QStringLiteral("Cannot write \"%1\": %2.").arg(path, why));
        QVERIFY(!file.isOpen());
        QVERIFY(!file.open(QIODevice::WriteOnly));
        QCOMPARE(file.errorString(), why);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());

        // A name that fits is checked without leaving anything.
        file.setFileName(dir.filePath(QString(251, u'n') + QStringLiteral(".pdf")));
        file.check();
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A named new file is noted in the program's TemporaryFiles while it exists, for a
    // stopped program to remove (removeAll()); once in place it is no longer noted, so
    // saves without end never run out of room.
    void namedTemporaryNoted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        vb::TemporaryFiles files;
        for (int i = 0; i < 3 * vb::TemporaryFiles::Capacity; ++i) {
            vb::SaveFile file(QStringLiteral("test"));
            file.setNamedTemporary(true);
            file.setTemporaryFiles(&files);
            file.setFileName(path);
            file.begin();
            file.write(QByteArray::number(i));
            QVERIFY(file.commit());
        }
        QCOMPARE(readBytes(path), QByteArray::number(3 * vb::TemporaryFiles::Capacity - 1));

        vb::SaveFile file(QStringLiteral("test"));
        file.setNamedTemporary(true);
        file.setTemporaryFiles(&files);
        file.setFileName(path);
        file.begin();
        file.write("unfinished");
        QCOMPARE(QDir(dir.path()).entryList(all).size(), 2);
        files.removeAll();
        QCOMPARE(QDir(dir.path()).entryList(all), QStringList{"r.vor"});
        file.cancel();
        QCOMPARE(readBytes(path), QByteArray::number(3 * vb::TemporaryFiles::Capacity - 1));
    }

    // A program that removes its noted files on signals, stopped by one while it
    // writes a file named from the start, leaves the old file and nothing beside it, and
    // ends by that signal: every signal whose default action ends the process, sent to
    // it, and a crash (a fault of its own, SIGSEGV).
    void signalRemovesTheNamedTemporary_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("fault");
        for (const int signal :
             {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
              SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
              SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS})
            QTest::addRow("%s", sigabbrev_np(signal)) << signal << false;
        QTest::newRow("RTMIN") << SIGRTMIN << false;
        QTest::newRow("RTMIN+1") << SIGRTMIN + 1 << false;
        QTest::newRow("RTMAX") << SIGRTMAX << false;
        QTest::newRow("a crash") << SIGSEGV << true;
    }
    void signalRemovesTheNamedTemporary()
    {
        QFETCH(int, signal);
        QFETCH(bool, fault);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        writeBytes(path, "old");
        const QString end = endOfChild([&] {
            // What the test was started with (an ignored SIGINT, the test library's
            // handlers) is not what is tested; nor is a core file wanted.
            ::signal(signal, SIG_DFL);
            const struct rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            vb::TemporaryFiles files;
            const vb::RemoveOnSignals remove(files);
            if (!remove.handles(signal))
                ::_exit(5);
            vb::SaveFile file(QStringLiteral("GDIPrinter"));
            file.setNamedTemporary(true);
            file.setTemporaryFiles(&files);
            file.setFileName(path);
            file.begin();
            file.write(QByteArray(1 << 20, 'n'));
            if (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() != 2)
                ::_exit(3);
            if (fault) {
                // A page that may not be written: the store faults.
                void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                if (page == MAP_FAILED)
                    ::_exit(6);
                *static_cast<volatile char*>(page) = 1;
            } else {
                ::raise(signal);
            }
            ::_exit(4);
        });
        QCOMPARE(end, QStringLiteral("signal %1").arg(signal));
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"out.pdf"});
    }

    // A program whose work is done once its file is in place (vorrun) lets a signal that
    // comes after that go, and ends with success and the new file; one stopped before
    // ends by the signal with the old file. Any other program ends by the signal
    // whenever it comes.
    void signalAfterTheFileIsInPlace_data()
    {
        QTest::addColumn<bool>("doneOnceReplaced");
        QTest::addColumn<bool>("before");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("done once in place, after")
            << true << false << QStringLiteral("exit 0") << QByteArray("new");
        QTest::newRow("done once in place, before")
            << true << true << QStringLiteral("signal %1").arg(SIGTERM) << QByteArray("old");
        QTest::newRow("another program, after")
            << false << false << QStringLiteral("signal %1").arg(SIGTERM) << QByteArray("new");
    }
    void signalAfterTheFileIsInPlace()
    {
        QFETCH(bool, doneOnceReplaced);
        QFETCH(bool, before);
        QFETCH(QString, end);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        writeBytes(path, "old");
        QCOMPARE(endOfChild([&] {
                     ::signal(SIGTERM, SIG_DFL);
                     vb::TemporaryFiles files;
                     files.setDoneOnceReplaced(doneOnceReplaced);
                     const vb::RemoveOnSignals remove(files);
                     vb::SaveFile file(QStringLiteral("GDIPrinter"));
                     file.setNamedTemporary(true);
                     file.setTemporaryFiles(&files);
                     file.setFileName(path);
                     file.begin();
                     file.write("new");
                     if (before)
                         ::raise(SIGTERM);
                     file.commit();
                     ::raise(SIGTERM);
                     ::raise(SIGTERM);
                 }),
                 end);
        QCOMPARE(readBytes(path), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"out.pdf"});
    }

    // A program's stop and its save's last step, putting the file in place: whichever
    // comes first decides, and the other knows. A save whose program was stopped before
    // leaves the old file and nothing beside it, and raises 18; a stop after the file is
    // in place says so. Raced from two threads, each outcome is one or the other: never
    // the new file with a stop that came first.
    void stopOrFileInPlace_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("unnamed") << false;
        QTest::newRow("named") << true;
    }
    void stopOrFileInPlace()
    {
        QFETCH(bool, named);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.vor"));
        const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
        writeBytes(path, "old");
        auto begun = [&](vb::TemporaryFiles& files) {
            auto file = std::make_unique<vb::SaveFile>(QStringLiteral("Report.Save"));
            file->setNamedTemporary(named);
            file->setTemporaryFiles(&files);
            file->setFileName(path);
            file->begin();
            file->write("new");
            return file;
        };
        {
            vb::TemporaryFiles files;
            const auto file = begun(files);
            QVERIFY(files.stop());
            const vb::Error e = errorOf([&] { file->commit(); });
            QCOMPARE(e.number(), 18);
            QCOMPARE(e.description(),
                     QStringLiteral("Cannot write \"%1\": The program was stopped before the "
                                    "file was put in place. The file on disk was left as it was.")
                         .arg(path));
            QCOMPARE(readBytes(path), QByteArray("old"));
            QCOMPARE(QDir(dir.path()).entryList(all), QStringList{"r.vor"});
            QVERIFY(!files.replaced());
        }
        {
            vb::TemporaryFiles files;
            QVERIFY(begun(files)->commit());
            QVERIFY(files.replaced());
            QVERIFY(!files.stop());
            QCOMPARE(readBytes(path), QByteArray("new"));
        }
        int stoppedFirst = 0;
        for (int round = 0; round < 200; ++round) {
            writeBytes(path, "old");
            vb::TemporaryFiles files;
            const auto file = begun(files);
            bool committed = false;
            // The stop comes a little later each round, over the time a commit takes.
            const auto delay = std::chrono::microseconds(round * 50);
            std::thread saver([&] {
                try {
                    committed = file->commit();
                } catch (const vb::Error&) {
                }
            });
            std::this_thread::sleep_for(delay);
            const bool first = files.stop();
            saver.join();
            QCOMPARE(committed, !first);
            QCOMPARE(readBytes(path), first ? QByteArray("old") : QByteArray("new"));
            QCOMPARE(QDir(dir.path()).entryList(all), QStringList{"r.vor"});
            stoppedFirst += first ? 1 : 0;
        }
        qDebug() << "the stop came first in" << stoppedFirst << "of 200 rounds";
    }

    // Nobody gains access by a save, and the old owner and group lose none. Real users
    // and groups: the report's owner (a member of its group "grp" or not), the saver,
    // whose own group "mates" it shares with others, a member of "grp", one of both
    // groups and a stranger. The saver writes the file through an ACL entry of its own
    // (or, without ACLs, through the group's or the others' bits), which makes the new
    // file its own: for every pattern of the mode (a group below the others, the others
    // below the group, an empty group, bits neither below the other, an owner below the
    // others) each of them may do no more than before, and the owner, the members of
    // "grp" and the stranger exactly as much. Where the file system keeps no ACL, a save
    // that would need an entry is refused and the file left as it was.
    void nobodyGainsAccessBySaving_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("ownerInGroup");
        QTest::addColumn<bool>("saverInGroup");
        QTest::addColumn<bool>("acls");
        QTest::addColumn<QString>("refused"); // who the refusal names; empty: saved
        const struct
        {
            int mode;
            const char* pattern;
        } modes[] = {{0600, "empty group, no others"},     {0606, "empty group, others rw"},
                     {0604, "empty group, others r"},      {0640, "others below group"},
                     {0660, "others below group, none"},   {0664, "others below group, r"},
                     {0646, "group below others"},         {0626, "group w, others rw"},
                     {0666, "group and others alike"},     {0624, "group w, others r"},
                     {0642, "group r, others w"},          {0266, "owner below the others"},
                     {0246, "owner w, group r, others rw"}};
        for (const auto& m : modes) {
            for (const bool ownerIn : {false, true}) {
                for (const bool saverIn : {false, true}) {
                    QTest::addRow("%04o %s, owner %s grp, saver %s grp", m.mode, m.pattern,
                                  ownerIn ? "in" : "not in", saverIn ? "in" : "not in")
                        << m.mode << ownerIn << saverIn << true << QString();
                }
            }
        }
        // Without ACLs the saver writes through the group's or the others' bits.
        QTest::newRow("no ACLs, 0606, saver not in grp")
            << 0606 << false << false << false << "its group";
        QTest::newRow("no ACLs, 0666, saver not in grp") << 0666 << false << false << false << "";
        QTest::newRow("no ACLs, 0646, saver not in grp")
            << 0646 << false << false << false << "its group";
        QTest::newRow("no ACLs, 0662, owner and saver in grp")
            << 0662 << true << true << false << "";
        QTest::newRow("no ACLs, 0660, saver in grp")
            << 0660 << false << true << false << "its owner";
        QTest::newRow("no ACLs, 0266, owner and saver in grp")
            << 0266 << true << true << false << "its owner";
    }
    void nobodyGainsAccessBySaving()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, ownerInGroup);
        QFETCH(bool, saverInGroup);
        QFETCH(bool, acls);
        QFETCH(QString, refused);
        if (::geteuid() != 0)
            QSKIP("real users and groups, and files of theirs, need root to be made");
        if (!m_accounts) {
            m_accounts = std::make_unique<testsupport::TestAccounts>();
            testsupport::TestAccounts& a = *m_accounts;
            const bool made =
                a.addGroup(QStringLiteral("grp")) && a.addGroup(QStringLiteral("mates")) &&
                a.addGroup(QStringLiteral("own")) && a.addGroup(QStringLiteral("lone")) &&
                a.addUser(QStringLiteral("owner"), QStringLiteral("own")) &&
                a.addUser(QStringLiteral("ownermem"), QStringLiteral("own"),
                          {QStringLiteral("grp")}) &&
                a.addUser(QStringLiteral("saver"), QStringLiteral("mates")) &&
                a.addUser(QStringLiteral("savermem"), QStringLiteral("mates"),
                          {QStringLiteral("grp")}) &&
                a.addUser(QStringLiteral("member"), QStringLiteral("grp")) &&
                a.addUser(QStringLiteral("mate"), QStringLiteral("mates")) &&
                a.addUser(QStringLiteral("both"), QStringLiteral("mates"),
                          {QStringLiteral("grp")}) &&
                a.addUser(QStringLiteral("stranger"), QStringLiteral("lone"));
            if (!made)
                QSKIP(qPrintable(a.why()));
        }
        const testsupport::TestAccounts& a = *m_accounts;
        const QString owner = ownerInGroup ? QStringLiteral("ownermem") : QStringLiteral("owner");
        const QString saver = saverInGroup ? QStringLiteral("savermem") : QStringLiteral("saver");

        SharedFolder shared;
        if (!shared.make(acls)) {
            if (!QTest::currentTestFailed())
                QSKIP(qPrintable(shared.why));
            return;
        }
        const QString folder = shared.path;
        const QString path = QDir(folder).filePath(QStringLiteral("r.vor"));
        const QByteArray file = QFile::encodeName(path);
        writeBytes(path, "old");
        QCOMPARE(::chown(file.constData(), a.uid(owner), a.gid(QStringLiteral("grp"))), 0);
        QCOMPARE(::chmod(file.constData(), mode_t(fileMode)), 0);
        if (acls) {
            // user::OWNER user:SAVER:rw- group::GROUP mask::rw- other::OTHERS
            if (!setAttribute(path, "system.posix_acl_access",
                              aclBytes((fileMode >> 6) & 7, a.uid(saver), 6, (fileMode >> 3) & 7, 6,
                                       fileMode & 7)))
                QSKIP("the test folder's file system keeps no POSIX ACLs");
        }
        const QStringList people{owner, QStringLiteral("member"), QStringLiteral("mate"),
                                 QStringLiteral("both"), QStringLiteral("stranger")};
        QHash<QString, QString> before;
        for (const QString& who : people)
            before.insert(who, accessOfUser(a, who, path));
        QVERIFY2(accessOfUser(a, saver, path).endsWith(u'w'), "the saver cannot write the file");

        const QString result = savedAs(a.uid(saver), a.groupsOf(saver), [&] {
            vb::saveFile(path, "new", QStringLiteral("Report.Save"));
        });
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"r.vor"});
        if (!refused.isEmpty()) {
            QVERIFY2(result.startsWith(QStringLiteral("70 Cannot write \"%1\": Permission "
                                                      "denied: saving would take the file from ")
                                           .arg(path) +
                                       refused),
                     qPrintable(result));
            QCOMPARE(readBytes(path), QByteArray("old"));
        } else {
            QCOMPARE(result, QString());
            QCOMPARE(readBytes(path), QByteArray("new"));
            QCOMPARE(ownerOf(path).uid, a.uid(saver));
        }
        for (const QString& who : people) {
            const QString after = accessOfUser(a, who, path);
            QVERIFY2(
                noMoreThan(after, before.value(who)),
                qPrintable(
                    QStringLiteral("%1 had %2 and has %3").arg(who, before.value(who), after)));
            // The old owner, the old group's own members and the stranger keep all they had.
            if (who != u"mate" && who != u"both")
                QVERIFY2(
                    after == before.value(who),
                    qPrintable(
                        QStringLiteral("%1 had %2 and has %3").arg(who, before.value(who), after)));
        }
        QCOMPARE(accessOfUser(a, saver, path).right(1), QStringLiteral("w"));
    }

    void cleanupTestCase() { m_accounts.reset(); }

private:
    std::unique_ptr<testsupport::TestAccounts> m_accounts;
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
