#pragma once

#include "platform/vb/Variant.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace automation {

// Creates a fresh instance of one script-creatable class.
using Factory = std::function<std::shared_ptr<vb::Object>()>;

// Creation by class name, the role ProgIDs play: only the classes this program
// registers are creatable, so a script naming anything else gets error 429 and
// never reaches processes, files or the network. Names compare without regard to case.
//
// The program's class libraries (ClassLibrary.h) register their classes when loaded;
// a name that is not registered yet loads the library whose metadata lists it, from the
// class-library folders only. When that library is not installed the name stays
// error 429, like a class that was never registered.
class ClassRegistry
{
public:
    static ClassRegistry& instance();

    // Registers (or replaces) the factory of a class name such as "Vorlanelib.PropertyCache".
    void registerClass(const QString& progId, Factory factory);
    void unregisterClass(const QString& progId);
    bool contains(const QString& progId) const;
    QStringList classNames() const;

    // A new instance; raises 429 for names that are not registered (nor made by a
    // class library) or a factory that gives nothing.
    std::shared_ptr<vb::Object> create(const QString& progId);

    // Where class libraries are looked for: by default "../lib/vorlane" beside the
    // program. Setting them forgets what was found in the old ones; libraries already
    // loaded stay loaded and their classes registered.
    void setLibraryFolders(const QStringList& folders);
    QStringList libraryFolders() const;

private:
    struct Entry
    {
        QString progId;
        Factory factory;
    };
    Factory factoryOf(const QString& progId) const;
    bool loadLibraryFor(const QString& progId);
    QStringList foldersLocked() const; // with m_libraryMutex held

    mutable QMutex m_mutex;
    QHash<QString, Entry> m_classes; // keyed by the folded name

    // Class libraries, guarded by their own lock: a library registers its classes
    // while it is being loaded.
    mutable QMutex m_libraryMutex;
    QStringList m_libraryFolders;
    bool m_foldersSet = false;
    bool m_scanned = false;
    QHash<QString, QString> m_libraryFiles; // folded class name -> library file
    QSet<QString> m_triedFiles;             // loaded once, whatever came of it
};

// The instance as a script value (an owning reference); raises 429 like create().
vb::Variant createObject(const QString& progId);

} // namespace automation
