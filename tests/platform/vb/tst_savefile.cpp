// Saving a whole file: the new content or the old file, never a piece of either.
#include "platform/vb/Error.h"
#include "platform/vb/SaveFile.h"
#include "platform/vb/TemporaryFiles.h"
#include "tests/support/FileNodes.h"
#include "tests/support/SmallDisk.h"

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
#include <vector>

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

// Runs `save` in a child process as user `uid` with the groups `groups` (the first its
// primary group): "" when it saved, else "NUMBER DESCRIPTION" of what it raised. Needs
// root.
QString savedAs(uid_t uid, const std::vector<gid_t>& groups, const std::function<void()>& save)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        QByteArray result;
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups.front()) != 0 ||
            ::setuid(uid) != 0) {
            result = "<cannot become the user>";
        } else {
            try {
                save();
            } catch (const vb::Error& e) {
                result = QByteArray::number(e.number()) + ' ' + e.description().toUtf8();
            }
        }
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
    // ends by that signal.
    void signalRemovesTheNamedTemporary_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void signalRemovesTheNamedTemporary()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.pdf"));
        writeBytes(path, "old");
        const pid_t child = ::fork();
        if (child == 0) {
            // What the test was started with (an ignored SIGINT) is not what is tested.
            ::signal(signal, SIG_DFL);
            vb::TemporaryFiles files;
            const vb::RemoveOnSignals remove(files);
            vb::SaveFile file(QStringLiteral("GDIPrinter"));
            file.setNamedTemporary(true);
            file.setTemporaryFiles(&files);
            file.setFileName(path);
            file.begin();
            file.write(QByteArray(1 << 20, 'n'));
            if (QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() != 2)
                ::_exit(3);
            ::raise(signal);
            ::_exit(4);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY2(
            WIFSIGNALED(status),
            qPrintable(
                QStringLiteral("exit code %1").arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1)));
        QCOMPARE(WTERMSIG(status), signal);
        QCOMPARE(readBytes(path), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"out.pdf"});
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
