#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace vb {
class TemporaryFiles;
}

// A small local version store that the designer's source-control commands talk to.
//
// A database is a folder holding "srcsafe.ini" (which marks the folder as a database)
// and "srcsafe.sqlite": projects, files, their versions, check-outs and users. Users
// sign in with a name and a password; only a salted hash of the password is stored.
// Every operation runs in one transaction, with bound parameters only.
//
// Items are named by paths in the store's own namespace: "$" is the root project,
// "$/Reports/x.vor" a file in the project "/Reports". Names are compared without regard
// to case. Empty segments, "." and ".." are refused, and no path on the machine is ever
// built from an item path: local files are named by the caller.
//
// Failures raise vb::Error with the source "SourceSafe".
namespace vss {

// Flags of the operations, as the designer passes them.
namespace flags {
constexpr int Replace = 128;          // Get: overwrite a writable local file
constexpr int KeepNo = 65536;         // Checkin: the file is no longer checked out
constexpr int KeepYes = 131072;       // Add: the file stays checked out
constexpr int GetDatabase = 67108864; // Checkout: write the stored version to the local file
constexpr int GetNo = 134217728;      // Checkout: keep the local file as it is
} // namespace flags

// Item types.
constexpr int ProjectType = 0;
constexpr int FileType = 1;

// Answers of IsCheckedOut.
constexpr int NotCheckedOut = 0;
constexpr int CheckedOutOther = 1;
constexpr int CheckedOutMe = 2;

// The error numbers the store raises.
namespace errors {
constexpr int NotFound = static_cast<int>(0x80040000u) + 1;
constexpr int BadPath = static_cast<int>(0x80040000u) + 2;
constexpr int BadLogin = static_cast<int>(0x80040000u) + 3;
constexpr int NoDatabase = static_cast<int>(0x80040000u) + 4;
constexpr int CheckedOut = static_cast<int>(0x80040000u) + 5;
constexpr int NotYours = static_cast<int>(0x80040000u) + 6;
constexpr int Exists = static_cast<int>(0x80040000u) + 7;
constexpr int LocalFile = static_cast<int>(0x80040000u) + 8;
constexpr int NotOpen = static_cast<int>(0x80040000u) + 9;
constexpr int WrongType = static_cast<int>(0x80040000u) + 10;
constexpr int Denied = static_cast<int>(0x80040000u) + 11;
} // namespace errors

// The machine-wide list of databases (system-scope settings): one value per database,
// each a database folder.
constexpr const char* DatabaseListKey = "SOFTWARE\\Microsoft\\SourceSafe\\Databases";

// Local files larger than this are refused rather than read into memory.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

class Store;
class Item;

class Database
{
public:
    // The copies its items write into the user's folders note their named new files in
    // `temporaries` while they exist (see vb::saveFile); it must outlive the database.
    explicit Database(vb::TemporaryFiles* temporaries = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the database whose "srcsafe.ini" is `iniFile`, signed in as `user`.
    void Open(const QString& iniFile, const QString& user, const QString& password);
    bool isOpen() const;
    QString userName() const;

    // The item at a store path ("$", "$/Reports", "$/Reports/x.vor").
    std::shared_ptr<Item> VSSItem(const QString& path);

    // Makes a new database in `folder` with its first user, who administers it.
    static void create(const QString& folder, const QString& admin, const QString& password);
    // Adds a user; only the database's administrator may.
    void addUser(const QString& name, const QString& password);

private:
    std::shared_ptr<Store> m_store;
    vb::TemporaryFiles* m_temporaries;
};

class Item
{
public:
    Item(std::shared_ptr<Store> store, qint64 id, int type);

    int Type() const { return m_type; }
    QString Name() const;
    QString Path() const; // the item's store path, "$/Reports/x.vor"
    std::shared_ptr<Item> Parent() const;

    // The local copy the caller associates with the item (kept in this object only).
    QString LocalSpec() const { return m_localSpec; }
    void setLocalSpec(const QString& path) { m_localSpec = path; }

    // Files
    int IsCheckedOut() const;
    bool IsDifferent(const QString& local) const;
    void Get(const QString& local, int flags);
    void Checkout(const QString& comment, const QString& local, int flags);
    void Checkin(const QString& comment, const QString& local, int flags);
    void UndoCheckout(const QString& local);
    int VersionCount() const;

    // Projects
    std::vector<std::shared_ptr<Item>> Items() const;
    std::shared_ptr<Item> Add(const QString& local, const QString& comment, int flags);
    std::shared_ptr<Item> NewSubproject(const QString& name);

private:
    void requireType(int type, const char* operation) const;

    std::shared_ptr<Store> m_store;
    qint64 m_id;
    int m_type;
    QString m_localSpec;
};

} // namespace vss
