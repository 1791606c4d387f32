// Item paths and names of the version store: every line of the input is looked up as a
// store path (as given, after "$" and below a project) and made a subproject's name.
// A lookup either fails with "invalid path" or "not found", or finds an item of the
// store's own tree that its path finds again; a name is refused or makes a project that
// is found under that name, in that parent. Nothing on the disk changes but the data
// file: no file or folder is ever made from a path or a name.
//
// The first byte chooses how the rest becomes text: UTF-8, or raw UTF-16 code units
// (lone surrogates and all). Each input starts from the same store: what it added is
// removed again afterwards.

#include "fuzz/FuzzSupport.h"
#include "platform/sourcesafe/SourceSafe.h"
#include "platform/vb/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Each line costs some twenty statements of the store: a few lines keep runs quick.
constexpr int MaxLines = 4;

struct Sandbox
{
    // tmpfs when there is one: every new project is a committed transaction.
    QTemporaryDir root{QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                           ? QStringLiteral("/dev/shm/vor-fuzz-XXXXXX")
                           : QDir::temp().filePath(QStringLiteral("vor-fuzz-XXXXXX"))};
    vss::Database db;
    QStringList files; // everything under the root, as made
    qint64 lastProject = 0;
    QString cleaner = QStringLiteral("fuzz-cleaner");

    QStringList listing() const
    {
        QStringList out;
        QDirIterator it(root.path(),
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(root.path().size());
        out.sort();
        return out;
    }

    qint64 maxProject() const
    {
        QSqlQuery q(QSqlDatabase::database(cleaner));
        q.exec(QStringLiteral("SELECT MAX(id) FROM projects"));
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    Sandbox()
    {
        const QString store = root.filePath(QStringLiteral("store"));
        vss::Database::create(store, QStringLiteral("Admin"), QStringLiteral("pw"));
        QDir().mkpath(root.filePath(QStringLiteral("work")));
        const QString local = root.filePath(QStringLiteral("work/a.vor"));
        QFile f(local);
        f.open(QIODevice::WriteOnly);
        f.write("<REPORT/>");
        f.close();
        db.Open(root.filePath(QStringLiteral("store/srcsafe.ini")), QStringLiteral("Admin"),
                QStringLiteral("pw"));
        auto reports = db.VSSItem(QStringLiteral("$"))->NewSubproject(QStringLiteral("Reports"));
        reports->NewSubproject(QStringLiteral("Sales"));
        reports->Add(local, QString(), 0);
        db.VSSItem(QStringLiteral("$"))->NewSubproject(QString::fromUtf8("Ünïcode şğİ"));
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cleaner);
        c.setDatabaseName(root.filePath(QStringLiteral("store/srcsafe.sqlite")));
        c.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        c.open();
        lastProject = maxProject();
        files = listing();
    }

    ~Sandbox()
    {
        QSqlDatabase::database(cleaner, false).close();
        QSqlDatabase::removeDatabase(cleaner);
    }

    // Back to the store as made: the projects an input added go.
    void reset()
    {
        QSqlQuery q(QSqlDatabase::database(cleaner));
        q.prepare(QStringLiteral("DELETE FROM projects WHERE id > ?"));
        q.addBindValue(lastProject);
        fuzz::require(q.exec(), "the store cannot be reset");
    }
};

Sandbox* sandbox = nullptr;

QString show(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// An item found by a lookup lies in the store's tree: its path starts at the root,
// finds the same item again, and has as many segments as it has parents.
void checkFound(vss::Database& db, const vss::Item& item, const QString& asked)
{
    const QString path = item.Path();
    if (!path.startsWith(QLatin1String("$/")))
        fuzz::fail("a path outside the root", show(asked) + QStringLiteral(" -> ") + show(path));
    std::shared_ptr<vss::Item> again;
    try {
        again = db.VSSItem(path);
    } catch (const vb::Error& e) {
        fuzz::fail("an item's own path must find it", show(asked) + QStringLiteral(" -> ") +
                                                          show(path) + QStringLiteral(": ") +
                                                          e.description());
    }
    if (!(again->Path() == path && again->Type() == item.Type()))
        fuzz::fail("an item's own path finds another item", show(path));
    int depth = 0;
    for (auto parent = item.Parent(); parent; parent = parent->Parent())
        ++depth;
    const int segments = path == QLatin1String("$/") ? 0 : int(path.count(u'/'));
    if (depth != segments)
        fuzz::fail("an item's parents and its path disagree", show(path));
}

void lookUp(vss::Database& db, const QString& path)
{
    std::shared_ptr<vss::Item> item;
    try {
        item = db.VSSItem(path);
    } catch (const vb::Error& e) {
        if (e.source() != QLatin1String("SourceSafe") ||
            (e.number() != vss::errors::BadPath && e.number() != vss::errors::NotFound))
            fuzz::fail("a lookup fails with another error", show(path) + QStringLiteral(": ") +
                                                                QString::number(e.number()) +
                                                                QLatin1Char(' ') + e.description());
        return;
    }
    checkFound(db, *item, path);
}

void makeProject(vss::Database& db, const QString& parentPath, const QString& name)
{
    auto parent = db.VSSItem(parentPath);
    std::shared_ptr<vss::Item> made;
    try {
        made = parent->NewSubproject(name);
    } catch (const vb::Error& e) {
        if (e.number() != vss::errors::BadPath && e.number() != vss::errors::Exists)
            fuzz::fail("a name is refused with another error",
                       show(name) + QStringLiteral(": ") + QString::number(e.number()) +
                           QLatin1Char(' ') + e.description());
        return;
    }
    if (made->Name() != name)
        fuzz::fail("a project keeps another name than it was given",
                   show(name) + QStringLiteral(" -> ") + show(made->Name()));
    if (made->Parent()->Path() != parent->Path())
        fuzz::fail("a project made in another parent", show(name));
    const QString path = parent->Path() + QLatin1Char('/') + name;
    std::shared_ptr<vss::Item> found;
    try {
        found = db.VSSItem(path);
    } catch (const vb::Error& e) {
        fuzz::fail("a project made must be found by its name",
                   show(path) + QStringLiteral(": ") + e.description());
    }
    if (found->Path() != made->Path())
        fuzz::fail("a project's name finds another item", show(path));
    checkFound(db, *made, name);
}

QString textOf(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    if (!(data[0] & 1))
        return fuzz::utf8Of(data + 1, size - 1);
    QString out;
    for (size_t i = 1; i + 1 < size; i += 2)
        out += QChar(char16_t(data[i] | (data[i + 1] << 8)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Sandbox box;
    sandbox = &box;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vss::Database& db = sandbox->db;
    const QStringList lines = textOf(data, size).split(u'\n');
    for (qsizetype i = 0; i < lines.size() && i < MaxLines; ++i) {
        const QString& line = lines.at(i);
        lookUp(db, line);
        lookUp(db, QStringLiteral("$") + line);
        lookUp(db, QStringLiteral("$/Reports/") + line);
        makeProject(db, QStringLiteral("$/Reports/Sales"), line);
        makeProject(db, QStringLiteral("$"), line);
    }
    sandbox->reset();
    const QStringList now = sandbox->listing();
    if (now != sandbox->files)
        fuzz::fail("a file or folder was made or removed", now.join(u'\n'));
    return 0;
}
