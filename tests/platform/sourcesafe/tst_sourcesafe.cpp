/*
 * Tests the vss store: creating a database in a temporary folder, signing in against argon2id
 * password hashes, refusing damaged or oversized store files, checking item paths and project
 * names, and running a file through check-out, check-in, undo and get. initTestCase creates the
 * store, adds the users ann and cost and the projects $/Reports/Sales, and opens two sessions that
 * later cases reuse. Qt runs the slots in declaration order, and several cases rely on items that
 * earlier ones created. Errors are compared by number through errorNumber; rows use 0 for a call
 * that succeeds.
 */
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"
#include "tests/support/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>

using vortest::errorNumber;
namespace e = vss::errors;

namespace {

// Owner write permission is added first because check-ins and gets leave the local copy read-only,
// and the open would otherwise fail.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (QFileInfo::exists(path))
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    // Returns the marker <missing> when the file cannot be opened, so a comparison with expected
    // content fails instead of matching an empty read.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool readOnly(const QString& path)
{
    return !QFileInfo(path).permission(QFileDevice::WriteOwner);
}

// The most memory the process has held so far, in KiB.
long peakKiB()
{
    struct rusage usage = {};
    // ru_maxrss is a peak, so a later value minus an earlier one measures only how far a call
    // pushed the peak beyond any earlier one; on Linux it is counted in KiB.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Signs in to the store of `ini`: fails with `error` and a text that says `says` and
// names the database, or (error 0) signs in; either way without taking more than 32 MiB
// above what the process held before.
void checkSignIn(const QString& ini, const QString& user, const QString& password, int error,
                 const QString& says)
{
    const long before = peakKiB();
    vss::Database db;
    try {
        db.Open(ini, user, password);
        // Reaching this line means Open succeeded, so the expected error must be 0.
        QCOMPARE(0, error);
    } catch (const vb::Error& failure) {
        QCOMPARE(failure.number(), error);
        // The text must name the ini path of the database as well as the reason.
        QVERIFY2(failure.description().contains(says) && failure.description().contains(ini),
                 qPrintable(failure.description()));
    }
    QCOMPARE(db.isOpen(), error == 0);
    // 32 * 1024 KiB is 32 MiB. A hash that asked for more memory than that, or an oversized file
    // loaded whole, would exceed it.
    QVERIFY2(peakKiB() - before < 32 * 1024, qPrintable(QString::number(peakKiB() - before)));
}

// Runs SQL on a store's data file from outside, as whoever can write the file could.
void tamper(const QString& dataFile, const QString& sql, const QVariantList& args)
{
    {
        // Its own connection name keeps it apart from the default connection and from hashCost's
        // "read" connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "tamper");
        db.setDatabaseName(dataFile);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.prepare(sql));
        for (const QVariant& a : args)
            q.addBindValue(a);
        QVERIFY(q.exec());
    }
    // The block ends the query and the connection handle first, because Qt wants a connection out
    // of use before removeDatabase.
    QSqlDatabase::removeDatabase("tamper");
}

} // namespace

// The cases share one store in m_dir, created once by initTestCase and removed with the folder
// when the object is destroyed.
class TestSourceSafe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Path of the store's srcsafe.ini, which is the file Open takes.
    QString m_ini;
    // Folder for the local copies used by the file cases.
    QString m_work;
    // Signing in verifies a deliberately slow password hash: the cases share two sessions.
    vss::Database m_me;
    // A second user's session, used to see the first user's check-outs from outside and to be
    // refused.
    vss::Database m_ann;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The store is created for "Admin" but later opened as "admin", which relies on user names
        // being compared without case, as the signIn rows also check.
        vss::Database::create(m_dir.filePath(QStringLiteral("db")), QStringLiteral("Admin"),
                              QStringLiteral("s3cret pass"));
        m_ini = m_dir.filePath(QStringLiteral("db/srcsafe.ini"));
        m_work = m_dir.filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_work));
        vss::Database admin;
        admin.Open(m_ini, QStringLiteral("admin"), QStringLiteral("s3cret pass"));
        admin.addUser(QStringLiteral("ann"), QStringLiteral("ann-pw"));
        admin.addUser(QStringLiteral("cost"), QStringLiteral("cost-pw"));
        // Reports and Sales made here are used by paths, projectNames and the file cases.
        admin.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Reports"));
        admin.VSSItem(QStringLiteral("$/Reports"))->NewSubproject(QStringLiteral("Sales"));
        m_me.Open(m_ini, QStringLiteral("Admin"), QStringLiteral("s3cret pass"));
        m_ann.Open(m_ini, QStringLiteral("ann"), QStringLiteral("ann-pw"));
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("error");
        // The ini column is relative to the temporary folder.
        QTest::newRow("admin, name in other case") << "db/srcsafe.ini"
                                                   << "ADMIN"
                                                   << "s3cret pass" << 0;
        QTest::newRow("wrong password") << "db/srcsafe.ini"
                                        << "Admin"
                                        << "s3cret" << e::BadLogin;
        QTest::newRow("unknown user") << "db/srcsafe.ini"
                                      << "bob"
                                      << "s3cret pass" << e::BadLogin;
        QTest::newRow("no ini") << "nowhere/srcsafe.ini"
                                << "Admin"
                                << "s3cret pass" << e::NoDatabase;
        // other.ini is a valid ini file without the store's section, so it is refused as no
        // database.
        QTest::newRow("not a database") << "other.ini"
                                        << "Admin"
                                        << "s3cret pass" << e::NoDatabase;
    }
    void signIn()
    {
        QFETCH(QString, ini);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, error);
        // Written for every row so that the "not a database" row finds it.
        write(m_dir.filePath(QStringLiteral("other.ini")), "[Other]\nx=1\n");
        vss::Database db;
        QCOMPARE(errorNumber([&] { db.Open(m_dir.filePath(ini), user, password); }), error);
        QCOMPARE(db.isOpen(), error == 0);
    }

    // The cost of the password hash is written in the stored hash. A store rewritten to
    // ask more than the program's own hashes do is refused as damaged before any of that
    // work starts: no memory is given to it. A cheaper hash still signs in.
    void hashCost_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("error");
        // m is the memory cost in KiB. 4294967295 KiB is about 4 TiB and 262144 KiB is 256 MiB,
        // against 65536 KiB (64 MiB) in the program's own hashes; even one KiB more is refused.
        QTest::newRow("4 TiB of memory") << "m=65536,"
                                         << "m=4294967295," << e::NoDatabase;
        QTest::newRow("256 MiB of memory") << "m=65536,"
                                           << "m=262144," << e::NoDatabase;
        QTest::newRow("1 KiB over") << "m=65536,"
                                    << "m=65537," << e::NoDatabase;
        // t counts passes, and the stored hashes use 2.
        QTest::newRow("a third pass") << ",t=2,"
                                      << ",t=3," << e::NoDatabase;
        QTest::newRow("endless passes") << ",t=2,"
                                        << ",t=4294967295," << e::NoDatabase;
        QTest::newRow("two lanes") << ",p=1$"
                                   << ",p=2$" << e::NoDatabase;
        QTest::newRow("other variant") << "$argon2id$"
                                       << "$argon2i$" << e::NoDatabase;
        // Replacing the whole prefix leaves a string that no longer parses as a hash.
        QTest::newRow("not a hash") << "$argon2id$v=19$"
                                    << "plain" << e::NoDatabase;
        // An empty from marks the row that plants a freshly made cheaper hash instead of editing
        // the stored one.
        QTest::newRow("cheaper") << ""
                                 << "" << 0;
    }
    void hashCost()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, error);
        const QString data = m_dir.filePath(QStringLiteral("db/srcsafe.sqlite"));
        QString hash;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "read");
            db.setDatabaseName(data);
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("SELECT hash FROM users WHERE name = 'cost'"), db);
            QVERIFY(q.next());
            hash = q.value(0).toString();
        }
        QSqlDatabase::removeDatabase("read");
        // Every row must start from the program's own hash; the scope guard below restores it so
        // the next row finds this prefix again.
        QVERIFY2(hash.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")),
                 qPrintable(hash));
        QString planted = hash;
        if (from.isEmpty()) {
            QVERIFY(sodium_init() >= 0);
            char out[crypto_pwhash_STRBYTES];
            // 7 is the length of "cost-pw". The minimum limits give a hash cheaper than the stored
            // one, which must still sign in.
            QCOMPARE(crypto_pwhash_str(out, "cost-pw", 7, crypto_pwhash_OPSLIMIT_MIN,
                                       crypto_pwhash_MEMLIMIT_MIN),
                     0);
            planted = QString::fromLatin1(out);
        } else {
            // Only the named cost field is edited, leaving salt and hash bytes as they were, so
            // any refusal comes from the cost alone.
            planted.replace(from, to);
        }
        tamper(data, QStringLiteral("UPDATE users SET hash = ? WHERE name = 'cost'"), {planted});
        // The restore runs on every exit, including a failed check, so the stored hash is intact
        // for later rows.
        const auto restore = qScopeGuard([&] {
            tamper(data, QStringLiteral("UPDATE users SET hash = ? WHERE name = 'cost'"), {hash});
        });

        // Refusals must say "damaged". checkSignIn also bounds the memory taken, which shows that
        // no hashing work started.
        checkSignIn(m_ini, QStringLiteral("cost"), QStringLiteral("cost-pw"), error,
                    QStringLiteral("damaged"));
    }

    // "srcsafe.ini" is read only when it is a regular file of at most 64 MiB: a FIFO or a
    // device is not read (nothing blocks or grows), a huge file is not loaded.
    void iniFileKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("says");
        // Blanks around section and key, CR LF line ends and ; comments are accepted.
        QTest::newRow("blanks and CR LF") << "crlf" << 0 << "";
        QTest::newRow("other version")
            << "version 2" << e::NoDatabase << "not a database of this kind";
        QTest::newRow("FIFO") << "fifo" << e::NoDatabase << "regular file of at most 64 MiB";
        QTest::newRow("zero device") << "zero" << e::NoDatabase << "regular file of at most 64 MiB";
        QTest::newRow("folder") << "folder" << e::NoDatabase << "regular file of at most 64 MiB";
        QTest::newRow("over 64 MiB") << "huge" << e::NoDatabase << "regular file of at most 64 MiB";
    }
    void iniFileKinds()
    {
        QFETCH(QString, kind);
        QFETCH(int, error);
        QFETCH(QString, says);
        // A copy of the store with another ini file beside its data.
        QTemporaryDir dir;
        // The ini sits beside a copied data file, making a separate store, so the shared store's
        // ini is never touched.
        const QString ini = dir.filePath(QStringLiteral("srcsafe.ini"));
        QVERIFY(QFile::copy(m_dir.filePath(QStringLiteral("db/srcsafe.sqlite")),
                            dir.filePath(QStringLiteral("srcsafe.sqlite"))));
        const QByteArray header = "[Database]\nVersion=1\n";
        if (kind == QLatin1String("crlf")) {
            write(ini, " [Database] \r\n; a comment\r\n Version = 1 \r\n");
        } else if (kind == QLatin1String("version 2")) {
            write(ini, "[Database]\nVersion=2\n");
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            // A symbolic link to /dev/zero, a device whose content never ends.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(ini));
        } else {
            write(ini, header);
            QFile f(ini);
            QVERIFY(f.resize(vss::MaxFileBytes + 1)); // sparse: nothing is written
        }
        checkSignIn(ini, QStringLiteral("Admin"), QStringLiteral("s3cret pass"), error, says);
    }

    // Only a salted hash is stored: the password's bytes appear nowhere in the data.
    void passwordNotStored()
    {
        // If the file could not be opened, read gives <missing>, which fails the first check
        // instead of passing the other two.
        const QByteArray data = read(m_dir.filePath(QStringLiteral("db/srcsafe.sqlite")));
        QVERIFY(data.contains("Admin"));
        QVERIFY(!data.contains("s3cret pass"));
        QVERIFY(!data.contains("ann-pw"));
    }

    void onlyTheAdministratorAddsUsers()
    {
        // Only the administrator may add users, so ann is refused with Denied.
        QCOMPARE(errorNumber([&] { m_ann.addUser(QStringLiteral("eve"), QStringLiteral("x")); }),
                 e::Denied);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("expected");
        // Paths come back in canonical form: the root as $/, no trailing slash, and the stored
        // case of each name.
        QTest::newRow("root") << "$" << 0 << "$/";
        QTest::newRow("root slash") << "$/" << 0 << "$/";
        QTest::newRow("project") << "$/Reports" << 0 << "$/Reports";
        QTest::newRow("trailing slash") << "$/Reports/" << 0 << "$/Reports";
        QTest::newRow("other case") << "$/reports/SALES" << 0 << "$/Reports/Sales";
        // A doubled slash right after $ is accepted, but the same doubling further in is a bad
        // path.
        QTest::newRow("root project joined") << "$//Reports" << 0 << "$/Reports";
        QTest::newRow("no dollar") << "/Reports" << e::BadPath << "";
        QTest::newRow("dollar glued") << "$Reports" << e::BadPath << "";
        QTest::newRow("empty segment") << "$/Reports//Sales" << e::BadPath << "";
        QTest::newRow("dot") << "$/Reports/./Sales" << e::BadPath << "";
        QTest::newRow("dot dot") << "$/Reports/Sales/.." << e::BadPath << "";
        // NotFound is for well-formed paths that name nothing; BadPath is for malformed ones.
        QTest::newRow("missing") << "$/Reports/Nothing" << e::NotFound << "";
        QTest::newRow("missing below") << "$/Nothing/x.vor" << e::NotFound << "";
        // Names the database would keep as other names are no names at all.
        QTest::newRow("byte-order mark first")
            << QStringLiteral("$/\uFEFFReports") << e::BadPath << "";
        QTest::newRow("lone surrogate")
            << QStringLiteral("$/Reports/") + QChar(0xD800) << e::BadPath << "";
        QTest::newRow("non-character") << QStringLiteral("$/Reports\uFFFE") << e::BadPath << "";
        QTest::newRow("NUL") << QStringLiteral("$/Re") + QChar(0) + QStringLiteral("ports")
                             << e::BadPath << "";
    }
    void paths()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        QFETCH(QString, expected);
        vss::Database& db = m_me;
        std::shared_ptr<vss::Item> item;
        // item stays null when VSSItem raises an error, so Path is checked only for rows that
        // succeed.
        QCOMPARE(errorNumber([&] { item = db.VSSItem(path); }), error);
        if (item)
            QCOMPARE(item->Path(), expected);
    }

    void projectNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("empty") << "" << e::BadPath;
        QTest::newRow("dot") << "." << e::BadPath;
        QTest::newRow("dot dot") << ".." << e::BadPath;
        QTest::newRow("slash") << "a/b" << e::BadPath;
        QTest::newRow("backslash") << "a\\b" << e::BadPath;
        // Sales already exists and names are compared without case, so sales is refused with
        // Exists.
        QTest::newRow("existing, other case") << "sales" << e::Exists;
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << e::BadPath;
        QTest::newRow("byte-order mark") << QStringLiteral("\uFEFFx") << e::BadPath;
        QTest::newRow("lone surrogate") << QString(QChar(0xDC00)) << e::BadPath;
        QTest::newRow("non-character") << QStringLiteral("\uFFFF") << e::BadPath;
        QTest::newRow("supplementary non-character")
            << QString::fromUcs4(U"x\U0001FFFE") << e::BadPath;
        // A 256-character name is over the allowed name length.
        QTest::newRow("256 letters") << QString(256, u'n') << e::BadPath;
        // This project is created and stays, and itemsListProjectsThenFiles counts it.
        QTest::newRow("fine") << "Archive 2026" << 0;
    }
    void projectNames()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        vss::Database& db = m_me;
        QCOMPARE(errorNumber([&] { db.VSSItem(QStringLiteral("$/Reports"))->NewSubproject(name); }),
                 error);
    }

    // The report's life in the store: added checked out, checked in, checked out again,
    // changed, and the change undone; a second user sees the check-out and is refused.
    void fileLifecycle()
    {
        const QString local = QDir(m_work).filePath(QStringLiteral("sales.vor"));
        write(local, "<REPORT v=\"1\"/>");
        vss::Database& me = m_me;
        vss::Database& ann = m_ann;

        auto project = me.VSSItem(QStringLiteral("$/Reports/Sales"));
        // With KeepYes the added file stays checked out to this user, and the local copy stays
        // writable.
        auto file = project->Add(local, QString(), vss::flags::KeepYes);
        QCOMPARE(file->Type(), vss::FileType);
        QCOMPARE(file->Name(), QStringLiteral("sales.vor"));
        QCOMPARE(file->Parent()->Path(), QStringLiteral("$/Reports/Sales"));
        QCOMPARE(file->IsCheckedOut(), vss::CheckedOutMe);
        QVERIFY(!readOnly(local));
        // Adding the same name again to the same project is refused.
        QCOMPARE(errorNumber([&] { project->Add(local, QString(), 0); }), e::Exists);

        // Lookup ignores case, so ann finds the file as SALES.VOR.
        auto seen = ann.VSSItem(QStringLiteral("$/Reports/Sales/SALES.VOR"));
        QCOMPARE(seen->IsCheckedOut(), vss::CheckedOutOther);
        // Ann can neither take the check-out nor check in a file that Admin has checked out.
        QCOMPARE(errorNumber([&] { seen->Checkout(QString(), local, 0); }), e::CheckedOut);
        QCOMPARE(errorNumber([&] { seen->Checkin(QString(), local, 0); }), e::NotYours);

        write(local, "<REPORT v=\"2\"/>");
        QVERIFY(file->IsDifferent(local));
        // KeepNo ends the check-out, and the local copy becomes read-only and equal to the stored
        // version.
        file->Checkin(QString(), local, vss::flags::KeepNo);
        QCOMPARE(file->VersionCount(), 2);
        QCOMPARE(file->IsCheckedOut(), vss::NotCheckedOut);
        QVERIFY(readOnly(local));
        QVERIFY(!file->IsDifferent(local));

        // Check out taking the stored version; change; undo restores version 2, read-only.
        write(local, "<REPORT v=\"stale\"/>");
        // GetDatabase overwrites the stale local content with the stored version.
        file->Checkout(QString(), local, vss::flags::GetDatabase);
        QCOMPARE(read(local), QByteArray("<REPORT v=\"2\"/>"));
        QVERIFY(!readOnly(local));
        write(local, "<REPORT v=\"3\"/>");
        // Undo throws away the local change and leaves the version count unchanged.
        file->UndoCheckout(local);
        QCOMPARE(read(local), QByteArray("<REPORT v=\"2\"/>"));
        QVERIFY(readOnly(local));
        QCOMPARE(file->IsCheckedOut(), vss::NotCheckedOut);
        QCOMPARE(file->VersionCount(), 2);

        // Check out keeping the local file: its content stays.
        write(local, "<REPORT v=\"mine\"/>");
        // GetNo keeps the local content, which the next check-in stores as version 3.
        file->Checkout(QString(), local, vss::flags::GetNo);
        QCOMPARE(read(local), QByteArray("<REPORT v=\"mine\"/>"));
        file->Checkin(QString(), local, vss::flags::KeepNo);
        QCOMPARE(file->VersionCount(), 3);

        // Get: a writable local copy is kept unless the caller asks to replace it.
        write(local, "<REPORT v=\"local edit\"/>");
        // Without Replace, Get refuses to overwrite a writable local copy and leaves it as it is.
        QCOMPARE(errorNumber([&] { file->Get(local, 0); }), e::Exists);
        QCOMPARE(read(local), QByteArray("<REPORT v=\"local edit\"/>"));
        file->Get(local, vss::flags::Replace);
        QCOMPARE(read(local), QByteArray("<REPORT v=\"mine\"/>"));
        QVERIFY(readOnly(local));
        // A read-only copy is simply refreshed.
        file->Get(local, 0);
    }

    void itemsListProjectsThenFiles()
    {
        vss::Database& db = m_me;
        const QString local = QDir(m_work).filePath(QStringLiteral("a.vor"));
        write(local, "a");
        auto reports = db.VSSItem(QStringLiteral("$/Reports"));
        // Adds a.vor with no flags; failedCheckoutLeavesNoTrace uses this file later.
        reports->Add(local, QString(), 0);
        QStringList seen;
        // Each entry is written as its type number and name, so the projects and the file can be
        // told apart in one string.
        for (const auto& item : reports->Items())
            seen << QString::number(item->Type()) + u':' + item->Name();
        // "Archive 2026" comes from projectNames, which runs before.
        QCOMPARE(seen.join(u','), QStringLiteral("0:Archive 2026,0:Sales,1:a.vor"));
        // Asking a file for its items is refused with WrongType.
        QCOMPARE(errorNumber([&] { db.VSSItem(QStringLiteral("$/Reports/a.vor"))->Items(); }),
                 e::WrongType);
        // The root has no parent.
        QCOMPARE(db.VSSItem(QStringLiteral("$"))->Parent(), nullptr);
    }

    // Only regular files are read: a folder or a FIFO named as the local file is refused.
    void localFilesMustBeRegular()
    {
        vss::Database& db = m_me;
        const QString fifo = QDir(m_work).filePath(QStringLiteral("pipe.vor"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        auto project = db.VSSItem(QStringLiteral("$/Reports/Sales"));
        QCOMPARE(errorNumber([&] { project->Add(fifo, QString(), 0); }), e::LocalFile);
        // The work folder itself is a folder, so it is refused the same way as the FIFO.
        QCOMPARE(errorNumber([&] { project->Add(m_work, QString(), 0); }), e::LocalFile);
        // A refused add must leave no item behind.
        QCOMPARE(errorNumber([&] { db.VSSItem(QStringLiteral("$/Reports/Sales/pipe.vor")); }),
                 e::NotFound);
    }

    // A check-out whose local write fails is not recorded.
    void failedCheckoutLeavesNoTrace()
    {
        vss::Database& db = m_me;
        auto file = db.VSSItem(QStringLiteral("$/Reports/a.vor"));
        // The missing folder makes the local write fail.
        const QString nowhere = QDir(m_work).filePath(QStringLiteral("missing/a.vor"));
        QVERIFY(errorNumber([&] { file->Checkout(QString(), nowhere, 0); }) != 0);
        // The failed check-out is not recorded, so the file is still free to check out.
        QCOMPARE(file->IsCheckedOut(), vss::NotCheckedOut);
    }
};

QTEST_GUILESS_MAIN(TestSourceSafe)
#include "tst_sourcesafe.moc"
