/*
 * Keeps a versioned store of files in an SQLite database, next to an ini file that declares its
 * format version. Database creates a store, or opens one by checking the ini, opening a Store
 * connection and verifying the user's Argon2id password hash with libsodium. VSSItem then resolves
 * "$/…" paths to Items that share that Store. Projects form a tree under row 1, files hold
 * numbered versions, and a checkouts row marks who may change a file. Each change runs in one
 * transaction, and local copies are made writable only for their holder.
 */
#include "platform/sourcesafe/SourceSafe.h"

#include "platform/vb/Error.h"
#include "platform/vb/ReadFile.h"
#include "platform/vb/SaveFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sodium.h>

#include <atomic>
#include <initializer_list>
#include <optional>

namespace vss {

namespace {

const QString Source = QStringLiteral("SourceSafe");
const QString IniName = QStringLiteral("srcsafe.ini");
const QString DataName = QStringLiteral("srcsafe.sqlite");
// Written into srcsafe.ini on creation; Open refuses any other value.
constexpr int FormatVersion = 1;
// The root project's row, inserted by createSchema.
constexpr qint64 RootId = 1;

// Every failure leaves through a vb::Error carrying this store's source name.
[[noreturn]] void fail(int number, const QString& description)
{
    throw vb::Error(number, Source, description);
}

// A name of one project or file: what may stand between two "/" of a store path. The
// database gives back a lone surrogate or a non-character as U+FFFD and drops a
// leading byte-order mark, so a name holding one would be stored, and found, as
// another name.
bool validName(const QString& name)
{
    // size() counts UTF-16 units, so the 255 limit is in code units, not characters.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.size() > 255 || !QStringView(name).isValidUtf16())
        return false;
    // Each code point is checked: the two separators, the byte-order mark, non-characters and
    // control characters are refused.
    for (const uint c : name.toUcs4()) {
        if (c == u'/' || c == u'\\' || c == 0xFEFF || QChar::isNonCharacter(c) ||
            QChar::category(c) == QChar::Other_Control)
            return false;
    }
    return true;
}

void checkName(const QString& name)
{
    if (!validName(name))
        fail(errors::BadPath, QStringLiteral("Invalid name \"%1\"").arg(name));
}

// The segments of a store path. "$" and "$/" are the root; a project path "/" joined
// with a name ("$//x.vor") names the root's item "x.vor".
QStringList pathSegments(const QString& path)
{
    // Examples: "$" and "$/" give no segments, "$/a/b/" gives a and b, "$a" fails, and "$/a//b"
    // fails because its empty segment is no valid name.
    if (!path.startsWith(u'$'))
        fail(errors::BadPath, QStringLiteral("Invalid path \"%1\"").arg(path));
    QString rest = path.mid(1);
    if (rest.isEmpty() || rest == QLatin1String("/"))
        return {};
    if (!rest.startsWith(u'/'))
        fail(errors::BadPath, QStringLiteral("Invalid path \"%1\"").arg(path));
    // Only one extra slash after the root is dropped, so "$///x" leaves "/x", which splits into an
    // empty first segment and fails.
    rest.remove(0, rest.startsWith(QLatin1String("//")) ? 2 : 1);
    if (rest.endsWith(u'/'))
        rest.chop(1);
    QStringList segments = rest.split(u'/');
    for (const QString& s : segments) {
        if (!validName(s))
            fail(errors::BadPath, QStringLiteral("Invalid path \"%1\"").arg(path));
    }
    return segments;
}

// The work one password hash costs: passes over memory, and bytes of memory.
constexpr unsigned long long HashOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t HashBytes = crypto_pwhash_MEMLIMIT_INTERACTIVE;

QString hashPassword(const QString& password)
{
    // sodium_init may be called repeatedly; only a negative result means failure.
    if (sodium_init() < 0)
        fail(errors::Denied, QStringLiteral("The password library cannot start"));
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_str writes a NUL-terminated ASCII string that fits this buffer, and fromLatin1
    // reads it up to the NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), HashOps, HashBytes) != 0)
        fail(errors::Denied, QStringLiteral("Out of memory while hashing a password"));
    return QString::fromLatin1(out);
}

// Whether a stored hash asks no more work than this program's own hashes do. The
// cost is written in the hash itself ("$argon2id$v=19$m=65536,t=2,p=1$…", m in KiB),
// and the verifier would spend whatever it says: a store rewritten to ask gigabytes
// would hold every sign-in for as long and as much as it likes.
bool hashCostAllowed(const QString& hash)
{
    // Only Argon2id hashes of version 19 with one lane are accepted; allowing at most ten digits
    // keeps each number inside quint64.
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=1\\$"));
    const QRegularExpressionMatch m = form.match(hash);
    if (!m.hasMatch())
        return false;
    const quint64 kib = m.captured(1).toULongLong();
    const quint64 passes = m.captured(2).toULongLong();
    // Memory is compared in KiB, so HashBytes is divided by 1024 first; a hash made here with the
    // same limits passes exactly at the bounds.
    return kib <= HashBytes / 1024 && passes <= HashOps;
}

bool passwordMatches(const QString& hash, const QString& password)
{
    // A library that cannot start counts as a mismatch rather than as an error.
    if (sodium_init() < 0)
        return false;
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) ==
           0;
}

// A local file as the store reads it: a regular file of bounded size.
QByteArray readLocal(const QString& local)
{
    // Any file readRegularFile refuses gives the same LocalFile error.
    std::optional<QByteArray> bytes = vb::readRegularFile(local, MaxFileBytes);
    if (!bytes)
        fail(errors::LocalFile, QStringLiteral("Cannot read the file %1").arg(local));
    return *bytes;
}

// The format version a database's "srcsafe.ini" declares ([Database] Version=…), 0
// when it declares none. The file is read as the store reads local files: a FIFO, a
// device or a huge file named "srcsafe.ini" is refused, not read.
int iniVersion(const QString& path)
{
    const std::optional<QByteArray> bytes = vb::readRegularFile(path, MaxFileBytes);
    if (!bytes)
        fail(errors::NoDatabase,
             QStringLiteral("Cannot read %1: a database's ini file must be a regular file of at "
                            "most %2 MiB")
                 .arg(path)
                 .arg(MaxFileBytes / (1024 * 1024)));
    const QByteArray& text = *bytes;
    bool inDatabase = false;
    int version = 0;
    // Reads line by line. trimmed removes a CR before the LF, a section header switches whether
    // lines belong to [Database], and within it the last Version= line wins; text that is not a
    // number gives 0. E.g. "[Database]\r\nVersion=1\r\n" gives 1.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.sliced(at, end - at).trimmed();
        at = end + 1;
        if (line.startsWith('[') && line.endsWith(']')) {
            inDatabase = line.sliced(1, line.size() - 2).trimmed() == "Database";
        } else if (inDatabase) {
            // eq > 0 skips lines with no '=' and lines that start with it.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && line.first(eq).trimmed() == "Version")
                version = line.sliced(eq + 1).trimmed().toInt();
        }
    }
    return version;
}

void setWritable(const QString& local, bool writable)
{
    const QFileDevice::Permissions write =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup;
    QFile file(local);
    QFileDevice::Permissions p = file.permissions();
    // Making a file writable adds the owner's write bits; making it read-only clears the owner and
    // group write bits.
    p = writable ? (p | QFileDevice::WriteOwner | QFileDevice::WriteUser) : (p & ~write);
    if (!file.setPermissions(p))
        fail(errors::LocalFile, QStringLiteral("Cannot change the attributes of %1").arg(local));
}

} // namespace

// One open database: the SQLite connection and who is signed in.
class Store
{
public:
    // Each Store gets its own connection name from the counter, since Qt keeps connections by name
    // and two open stores must not share one.
    explicit Store(const QString& dataFile) : m_connection(QStringLiteral("vss-%1").arg(++s_next))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(dataFile);
        // Waits up to five seconds for another connection's lock before a statement fails as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            fail(errors::NoDatabase,
                 QStringLiteral("Cannot open the database: %1").arg(db.lastError().text()));
        // SQLite enforces foreign keys per connection, so each new connection turns them on.
        exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    ~Store()
    {
        {
            // The handle lives in its own scope so it is released before removeDatabase, which
            // expects no copy of the connection to remain in use.
            QSqlDatabase db = QSqlDatabase::database(m_connection, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connection);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Where the copies written from the store note their named new files.
    vb::TemporaryFiles* temporaries = nullptr;

    // Prepares sql, binds args to its '?' placeholders in order and runs it; any failure raises
    // NoDatabase with the driver's message.
    QSqlQuery exec(const QString& sql, std::initializer_list<QVariant> args = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        if (!q.prepare(sql))
            fail(errors::NoDatabase, q.lastError().text());
        for (const QVariant& a : args)
            q.addBindValue(a);
        if (!q.exec())
            fail(errors::NoDatabase, q.lastError().text());
        return q;
    }
    // The first column of the first row, or an invalid QVariant when there is no row; callers use
    // isValid() to test whether a row exists.
    QVariant value(const QString& sql, std::initializer_list<QVariant> args = {})
    {
        QSqlQuery q = exec(sql, args);
        return q.next() ? q.value(0) : QVariant();
    }

    // Runs one operation in one transaction: all of it is stored, or nothing.
    template <typename F> auto transaction(F&& f)
    {
        // IMMEDIATE takes the write lock at the start, so a check such as who holds a file and the
        // change that follows it cannot interleave with another writer.
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                exec(QStringLiteral("COMMIT"));
            } else {
                auto result = f();
                exec(QStringLiteral("COMMIT"));
                return result;
            }
        } catch (...) {
            // Rolled back with a bare query instead of exec, so a failing rollback cannot throw
            // over the original exception, which is rethrown.
            QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
    }

    // Names collate NOCASE, so "A.txt" and "a.txt" are one name within a project, and user names
    // work the same way. Project and file names are unique only within their own table, so
    // requireFreeName checks both. The root gets id 1 with a NULL parent.
    void createSchema()
    {
        const char* statements[] = {
            "CREATE TABLE users(name TEXT PRIMARY KEY COLLATE NOCASE, hash TEXT NOT NULL, "
            "admin INTEGER NOT NULL DEFAULT 0)",
            "CREATE TABLE projects(id INTEGER PRIMARY KEY, parent INTEGER REFERENCES projects(id), "
            "name TEXT NOT NULL COLLATE NOCASE, UNIQUE(parent, name))",
            "CREATE TABLE files(id INTEGER PRIMARY KEY, project INTEGER NOT NULL REFERENCES "
            "projects(id), name TEXT NOT NULL COLLATE NOCASE, UNIQUE(project, name))",
            "CREATE TABLE versions(file INTEGER NOT NULL REFERENCES files(id), number INTEGER NOT "
            "NULL, content BLOB NOT NULL, user TEXT NOT NULL, at TEXT NOT NULL, "
            "PRIMARY KEY(file, number))",
            "CREATE TABLE checkouts(file INTEGER PRIMARY KEY REFERENCES files(id), user TEXT NOT "
            "NULL COLLATE NOCASE, local TEXT NOT NULL)",
            "INSERT INTO projects(id, parent, name) VALUES(1, NULL, '')",
        };
        for (const char* s : statements)
            exec(QString::fromLatin1(s));
    }

    // A file's latest stored content.
    QByteArray latest(qint64 file)
    {
        // With no versions the value is invalid, giving an empty QByteArray.
        return value(QStringLiteral("SELECT content FROM versions WHERE file = ? "
                                    "ORDER BY number DESC LIMIT 1"),
                     {file})
            .toByteArray();
    }
    // Appends the next numbered version. Numbers count from 1 per file, the first getting
    // COALESCE(NULL, 0) + 1 = 1. Each row records the signed-in user and the current UTC time in
    // ISO form.
    void addVersion(qint64 file, const QByteArray& content)
    {
        const qint64 next =
            value(
                QStringLiteral("SELECT COALESCE(MAX(number), 0) + 1 FROM versions WHERE file = ?"),
                {file})
                .toLongLong();
        exec(QStringLiteral("INSERT INTO versions(file, number, content, user, at) "
                            "VALUES(?, ?, ?, ?, ?)"),
             {file, next, content, user, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    }
    // A project holds one item of a name, project or file.
    void requireFreeName(qint64 project, const QString& name)
    {
        const bool taken =
            value(QStringLiteral("SELECT 1 FROM projects WHERE parent = ? AND name = ?"),
                  {project, name})
                .isValid() ||
            value(QStringLiteral("SELECT 1 FROM files WHERE project = ? AND name = ?"),
                  {project, name})
                .isValid();
        if (taken)
            fail(errors::Exists, QStringLiteral("%1 already exists").arg(name));
    }
    // Who holds a file checked out, empty when nobody.
    QString holder(qint64 file)
    {
        // No row gives an invalid value, read as an empty string.
        return value(QStringLiteral("SELECT user FROM checkouts WHERE file = ?"), {file})
            .toString();
    }

    // The name as stored, set by Open after the password check; admin comes from the same row.
    QString user;
    bool admin = false;

private:
    // Shared by all Stores and atomic, so connections made on different threads still get distinct
    // names.
    static inline std::atomic<int> s_next{0};
    QString m_connection;
};

// ------------------------------------------------------------------------- database

Database::Database(vb::TemporaryFiles* temporaries) : m_temporaries(temporaries) {}
Database::~Database() = default;

// Makes the folder if needed and refuses one that already holds either file. It then creates the
// schema and the administrator in one transaction and writes the ini last, after the Store's scope
// has closed the connection, so a store whose schema step failed has no ini and Open refuses it.
void Database::create(const QString& folder, const QString& admin, const QString& password)
{
    checkName(admin);
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        fail(errors::NoDatabase, QStringLiteral("Cannot make the folder %1").arg(folder));
    if (dir.exists(IniName) || dir.exists(DataName))
        fail(errors::Exists, QStringLiteral("A database exists already in %1").arg(folder));
    {
        Store store(dir.filePath(DataName));
        store.transaction([&] {
            store.createSchema();
            store.exec(QStringLiteral("INSERT INTO users(name, hash, admin) VALUES(?, ?, 1)"),
                       {admin, hashPassword(password)});
        });
    }
    const QByteArray ini = QByteArrayLiteral("[Database]\nVersion=") +
                           QByteArray::number(FormatVersion) + QByteArrayLiteral("\n");
    vb::saveFile(dir.filePath(IniName), ini, Source, vb::ExistingFile::Keep);
}

void Database::Open(const QString& iniFile, const QString& user, const QString& password)
{
    // The previous store is dropped first, so a failed Open leaves the Database closed.
    m_store.reset();
    const QFileInfo ini(iniFile);
    if (!ini.exists())
        fail(errors::NoDatabase, QStringLiteral("No database at %1").arg(iniFile));
    // The ini must be readable and must declare this format; the data file is looked for beside
    // it.
    if (iniVersion(ini.absoluteFilePath()) != FormatVersion)
        fail(errors::NoDatabase, QStringLiteral("%1 is not a database of this kind").arg(iniFile));
    const QString data = ini.absoluteDir().filePath(DataName);
    if (!QFileInfo(data).isFile())
        fail(errors::NoDatabase, QStringLiteral("The database at %1 has no data").arg(iniFile));
    auto store = std::make_shared<Store>(data);
    store->temporaries = m_temporaries;
    // The lookup is case-insensitive through the NOCASE key.
    QSqlQuery q =
        store->exec(QStringLiteral("SELECT name, hash, admin FROM users WHERE name = ?"), {user});
    // The same answer for an unknown user and a wrong password.
    if (!q.next())
        fail(errors::BadLogin, QStringLiteral("Invalid user name or password"));
    // The hash's cost is checked before verifying, since verifying spends whatever the hash asks;
    // an over-costly hash is reported as damage, not as a wrong password.
    if (!hashCostAllowed(q.value(1).toString()))
        fail(errors::NoDatabase,
             QStringLiteral("The database at %1 is damaged: a stored password hash asks more "
                            "than a sign-in of this program allows")
                 .arg(iniFile));
    if (!passwordMatches(q.value(1).toString(), password))
        fail(errors::BadLogin, QStringLiteral("Invalid user name or password"));
    // The stored spelling of the name is kept, whatever case the caller used.
    store->user = q.value(0).toString();
    store->admin = q.value(2).toBool();
    m_store = std::move(store);
}

bool Database::isOpen() const
{
    return m_store != nullptr;
}

QString Database::userName() const
{
    return m_store ? m_store->user : QString();
}

// Only an administrator signed in on an open database may add users; the new user is not an
// administrator.
void Database::addUser(const QString& name, const QString& password)
{
    if (!m_store)
        fail(errors::NotOpen, QStringLiteral("The database is not open"));
    if (!m_store->admin)
        fail(errors::Denied, QStringLiteral("Only the administrator may add users"));
    checkName(name);
    m_store->transaction([&] {
        // Checked inside the transaction, so two additions of the same name cannot both pass; the
        // NOCASE key also refuses a name that differs only in case.
        if (m_store->value(QStringLiteral("SELECT 1 FROM users WHERE name = ?"), {name}).isValid())
            fail(errors::Exists, QStringLiteral("The user %1 exists already").arg(name));
        m_store->exec(QStringLiteral("INSERT INTO users(name, hash) VALUES(?, ?)"),
                      {name, hashPassword(password)});
    });
}

// Walks the segments from the root, looking each one up first as a subproject and, only when it is
// the last segment, as a file. "$/a/b.txt" finds project a and then file b.txt in it, while
// "$/a/b.txt/c" fails because a file holds no items. Paths with no segments, "$" and "$/", return
// the root project.
std::shared_ptr<Item> Database::VSSItem(const QString& path)
{
    if (!m_store)
        fail(errors::NotOpen, QStringLiteral("The database is not open"));
    const QStringList segments = pathSegments(path);
    qint64 project = RootId;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QVariant child =
            m_store->value(QStringLiteral("SELECT id FROM projects WHERE parent = ? AND name = ?"),
                           {project, segments[i]});
        if (child.isValid()) {
            project = child.toLongLong();
            continue;
        }
        if (i + 1 == segments.size()) {
            const QVariant file = m_store->value(
                QStringLiteral("SELECT id FROM files WHERE project = ? AND name = ?"),
                {project, segments[i]});
            if (file.isValid())
                return std::make_shared<Item>(m_store, file.toLongLong(), FileType);
        }
        fail(errors::NotFound,
             QStringLiteral("%1 is not an existing filename or project").arg(path));
    }
    return std::make_shared<Item>(m_store, project, ProjectType);
}

// ----------------------------------------------------------------------------- items

Item::Item(std::shared_ptr<Store> store, qint64 id, int type)
    : m_store(std::move(store)), m_id(id), m_type(type)
{}

// Raises WrongType, naming the operation and the kind of item it needs.
void Item::requireType(int type, const char* operation) const
{
    if (m_type != type)
        fail(errors::WrongType,
             QStringLiteral("%1 works on a %2 only")
                 .arg(QLatin1String(operation),
                      type == FileType ? QStringLiteral("file") : QStringLiteral("project")));
}

QString Item::Name() const
{
    // An id whose row no longer exists gives an empty name.
    return m_store
        ->value(m_type == FileType ? QStringLiteral("SELECT name FROM files WHERE id = ?")
                                   : QStringLiteral("SELECT name FROM projects WHERE id = ?"),
                {m_id})
        .toString();
}

// Climbs the parent rows up to the root, prepending names: file b.txt in project a gives
// "$/a/b.txt", and the root gives "$/". A missing row ends the climb.
QString Item::Path() const
{
    QStringList names;
    qint64 project = m_id;
    if (m_type == FileType) {
        names.prepend(Name());
        project = m_store->value(QStringLiteral("SELECT project FROM files WHERE id = ?"), {m_id})
                      .toLongLong();
    }
    while (project != RootId) {
        QSqlQuery q = m_store->exec(
            QStringLiteral("SELECT parent, name FROM projects WHERE id = ?"), {project});
        if (!q.next())
            break;
        names.prepend(q.value(1).toString());
        project = q.value(0).toLongLong();
    }
    return QStringLiteral("$/") + names.join(u'/');
}

std::shared_ptr<Item> Item::Parent() const
{
    const QVariant parent = m_store->value(
        m_type == FileType ? QStringLiteral("SELECT project FROM files WHERE id = ?")
                           : QStringLiteral("SELECT parent FROM projects WHERE id = ?"),
        {m_id});
    // Also null when the row is gone, since value() then returns an invalid QVariant.
    if (parent.isNull())
        return nullptr; // the root has none
    return std::make_shared<Item>(m_store, parent.toLongLong(), ProjectType);
}

// Projects are never checked out; the holder's name is compared case-insensitively with the
// signed-in user.
int Item::IsCheckedOut() const
{
    if (m_type != FileType)
        return NotCheckedOut;
    const QString holder = m_store->holder(m_id);
    if (holder.isEmpty())
        return NotCheckedOut;
    return holder.compare(m_store->user, Qt::CaseInsensitive) == 0 ? CheckedOutMe : CheckedOutOther;
}

bool Item::IsDifferent(const QString& local) const
{
    requireType(FileType, "IsDifferent");
    // Compares the whole local content with the latest version, byte for byte.
    return readLocal(local) != m_store->latest(m_id);
}

int Item::VersionCount() const
{
    requireType(FileType, "VersionCount");
    return m_store->value(QStringLiteral("SELECT COUNT(*) FROM versions WHERE file = ?"), {m_id})
        .toInt();
}

void Item::Get(const QString& local, int flags)
{
    requireType(FileType, "Get");
    // An empty local falls back to m_localSpec; with neither, the call fails.
    const QString target = local.isEmpty() ? m_localSpec : local;
    if (target.isEmpty())
        fail(errors::LocalFile, QStringLiteral("No local file given for %1").arg(Name()));
    const QFileInfo info(target);
    const bool mine = IsCheckedOut() == CheckedOutMe;
    // The file's own read-only mark decides, as it does for the user (access() would
    // say writable to an administrator).
    if (info.exists() && info.permission(QFileDevice::WriteOwner) && !(flags & flags::Replace))
        fail(errors::Exists, QStringLiteral("A writable copy of %1 already exists").arg(target));
    // The copy replaces even a read-only file, and is then made writable only for the holder of
    // the checkout, read-only otherwise.
    vb::saveFile(target, m_store->latest(m_id), Source, vb::ExistingFile::ReplaceReadOnly, 0666,
                 m_store->temporaries);
    setWritable(target, mine);
}

void Item::Checkout(const QString& /*comment*/, const QString& local, int flags)
{
    requireType(FileType, "Checkout");
    // Everything, including writing the local copy, runs inside the transaction, so a failed write
    // also undoes the checkout row.
    m_store->transaction([&] {
        const QString holder = m_store->holder(m_id);
        // Holding the file already and someone else holding it get distinct messages.
        if (holder.compare(m_store->user, Qt::CaseInsensitive) == 0)
            fail(errors::CheckedOut,
                 QStringLiteral("You currently have file %1 checked out").arg(Name()));
        if (!holder.isEmpty())
            fail(errors::CheckedOut,
                 QStringLiteral("File %1 is checked out by %2").arg(Name(), holder));
        m_store->exec(QStringLiteral("INSERT INTO checkouts(file, user, local) VALUES(?, ?, ?)"),
                      {m_id, m_store->user, local});
        // With GetNo, or with no local path, the checkout is recorded without writing a copy; the
        // path is stored as given, possibly empty.
        if (!(flags & flags::GetNo) && !local.isEmpty()) {
            vb::saveFile(local, m_store->latest(m_id), Source, vb::ExistingFile::ReplaceReadOnly,
                         0666, m_store->temporaries);
            setWritable(local, true);
        }
    });
}

void Item::Checkin(const QString& /*comment*/, const QString& local, int flags)
{
    requireType(FileType, "Checkin");
    m_store->transaction([&] {
        // Only the holder may check in; if anything below fails, the checkout row stays.
        if (m_store->holder(m_id).compare(m_store->user, Qt::CaseInsensitive) != 0)
            fail(errors::NotYours, QStringLiteral("File %1 is not checked out by you").arg(Name()));
        const QByteArray content = readLocal(local);
        // A new version is added only when the content differs, so an unchanged check-in leaves
        // VersionCount as it is.
        if (content != m_store->latest(m_id))
            m_store->addVersion(m_id, content);
        // KeepYes keeps the checkout and leaves the local file writable.
        if (!(flags & flags::KeepYes)) {
            m_store->exec(QStringLiteral("DELETE FROM checkouts WHERE file = ?"), {m_id});
            setWritable(local, false);
        }
    });
}

void Item::UndoCheckout(const QString& local)
{
    requireType(FileType, "UndoCheckout");
    m_store->transaction([&] {
        if (m_store->holder(m_id).compare(m_store->user, Qt::CaseInsensitive) != 0)
            fail(errors::NotYours, QStringLiteral("File %1 is not checked out by you").arg(Name()));
        // When a local path is given, the copy there is overwritten with the latest version and
        // made read-only, discarding its changes.
        m_store->exec(QStringLiteral("DELETE FROM checkouts WHERE file = ?"), {m_id});
        if (!local.isEmpty()) {
            vb::saveFile(local, m_store->latest(m_id), Source, vb::ExistingFile::ReplaceReadOnly,
                         0666, m_store->temporaries);
            setWritable(local, false);
        }
    });
}

// Subprojects come first, then files, each sorted by name under the column's NOCASE collation.
std::vector<std::shared_ptr<Item>> Item::Items() const
{
    requireType(ProjectType, "Items");
    std::vector<std::shared_ptr<Item>> out;
    QSqlQuery projects = m_store->exec(
        QStringLiteral("SELECT id FROM projects WHERE parent = ? ORDER BY name"), {m_id});
    while (projects.next())
        out.push_back(std::make_shared<Item>(m_store, projects.value(0).toLongLong(), ProjectType));
    QSqlQuery files = m_store->exec(
        QStringLiteral("SELECT id FROM files WHERE project = ? ORDER BY name"), {m_id});
    while (files.next())
        out.push_back(std::make_shared<Item>(m_store, files.value(0).toLongLong(), FileType));
    return out;
}

// The store name is the local file's name, checked before the transaction. The content becomes
// version 1; with KeepYes the caller holds the new file checked out at local, otherwise local is
// made read-only. A failure anywhere, including reading the file, leaves no row behind.
std::shared_ptr<Item> Item::Add(const QString& local, const QString& /*comment*/, int flags)
{
    requireType(ProjectType, "Add");
    const QString name = QFileInfo(local).fileName();
    checkName(name);
    const qint64 id = m_store->transaction([&] {
        m_store->requireFreeName(m_id, name);
        const QByteArray content = readLocal(local);
        const qint64 file =
            m_store
                ->exec(QStringLiteral("INSERT INTO files(project, name) VALUES(?, ?)"),
                       {m_id, name})
                .lastInsertId()
                .toLongLong();
        m_store->addVersion(file, content);
        if (flags & flags::KeepYes)
            m_store->exec(
                QStringLiteral("INSERT INTO checkouts(file, user, local) VALUES(?, ?, ?)"),
                {file, m_store->user, local});
        else
            setWritable(local, false);
        return file;
    });
    return std::make_shared<Item>(m_store, id, FileType);
}

std::shared_ptr<Item> Item::NewSubproject(const QString& name)
{
    requireType(ProjectType, "NewSubproject");
    checkName(name);
    // The free-name check and the insert share one transaction, so a concurrent add of the same
    // name cannot slip between them.
    const qint64 id = m_store->transaction([&] {
        m_store->requireFreeName(m_id, name);
        return m_store
            ->exec(QStringLiteral("INSERT INTO projects(parent, name) VALUES(?, ?)"), {m_id, name})
            .lastInsertId()
            .toLongLong();
    });
    return std::make_shared<Item>(m_store, id, ProjectType);
}

} // namespace vss
