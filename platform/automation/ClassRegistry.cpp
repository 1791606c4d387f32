/*
 * Maps class names to factories without regard to case, and creates objects from them. create
 * first looks up a registered factory. If there is none, the first miss scans the library folders,
 * reading only plugin metadata to map class names to files. The file for the requested name is
 * then loaded once and registers its classes, after which the lookup is repeated. m_mutex guards
 * the class table and m_libraryMutex guards the folder, scan and loaded-file state. Factories run
 * with no lock held.
 */
#include "platform/automation/ClassRegistry.h"

#include "platform/automation/ClassLibrary.h"
#include "platform/vb/Text.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QLibrary>
#include <QPluginLoader>

namespace automation {

namespace {

// Without an application object the program's folder is unknown, so no folder is returned.
QStringList defaultLibraryFolders()
{
    if (!QCoreApplication::instance())
        return {};
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../lib/vorlane"))};
}

// The plugin's own JSON sits under "MetaData" in what QPluginLoader reports.
QJsonArray listedClasses(const QJsonObject& metaData)
{
    return metaData.value(QStringLiteral("MetaData"))
        .toObject()
        .value(QStringLiteral("classes"))
        .toArray();
}

} // namespace

bool pluginListsClass(const QJsonObject& metaData, const QString& className)
{
    for (const auto& v : listedClasses(metaData))
        if (vb::equalsText(v.toString(), className))
            return true;
    return false;
}

ClassRegistry& ClassRegistry::instance()
{
    // Built on the first call and shared by every caller.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(const QString& progId, Factory factory)
{
    QMutexLocker lock(&m_mutex);
    // A second registration under the same folded name replaces the first. The spelling given is
    // kept for classNames.
    m_classes.insert(vb::foldCase(progId), Entry{progId, std::move(factory)});
}

void ClassRegistry::unregisterClass(const QString& progId)
{
    QMutexLocker lock(&m_mutex);
    m_classes.remove(vb::foldCase(progId));
}

bool ClassRegistry::contains(const QString& progId) const
{
    QMutexLocker lock(&m_mutex);
    return m_classes.contains(vb::foldCase(progId));
}

QStringList ClassRegistry::classNames() const
{
    QMutexLocker lock(&m_mutex);
    QStringList names;
    for (const Entry& e : m_classes)
        names << e.progId;
    names.sort(Qt::CaseInsensitive);
    return names;
}

Factory ClassRegistry::factoryOf(const QString& progId) const
{
    QMutexLocker lock(&m_mutex);
    // Unlike contains and unregisterClass, this lookup trims the name first.
    auto it = m_classes.constFind(vb::foldCase(progId.trimmed()));
    return it != m_classes.cend() ? it->factory : Factory();
}

std::shared_ptr<vb::Object> ClassRegistry::create(const QString& progId)
{
    Factory factory = factoryOf(progId);
    // The second lookup finds what the loaded library just registered through registerClass.
    if (!factory && loadLibraryFor(progId))
        factory = factoryOf(progId);
    // The factory runs unlocked: a constructor may itself create registered classes.
    std::shared_ptr<vb::Object> object = factory ? factory() : nullptr;
    // A missing factory and a factory returning null both raise the same error.
    if (!object)
        throw vb::Error::runtime(vb::err::CannotCreateObject);
    return object;
}

void ClassRegistry::setLibraryFolders(const QStringList& folders)
{
    QMutexLocker lock(&m_libraryMutex);
    m_libraryFolders = folders;
    m_foldersSet = true;
    // The next miss rescans the folders. m_triedFiles is kept, so a file loaded or tried before is
    // never loaded again.
    m_scanned = false;
    m_libraryFiles.clear();
}

QStringList ClassRegistry::libraryFolders() const
{
    QMutexLocker lock(&m_libraryMutex);
    return foldersLocked();
}

QStringList ClassRegistry::foldersLocked() const
{
    return m_foldersSet ? m_libraryFolders : defaultLibraryFolders();
}

bool ClassRegistry::loadLibraryFor(const QString& progId)
{
    QMutexLocker lock(&m_libraryMutex);
    if (!m_scanned) {
        // Only the metadata is read here: no code of a library runs before one of its
        // classes is asked for. Before the application object exists the program's
        // folder is not known, so the folders are looked at again next time.
        m_scanned = m_foldersSet || QCoreApplication::instance();
        for (const QString& folder : foldersLocked()) {
            const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo& file : files) {
                // Only files whose names look like shared libraries are opened for metadata.
                if (!QLibrary::isLibrary(file.fileName()))
                    continue;
                const QJsonObject metaData = QPluginLoader(file.absoluteFilePath()).metaData();
                if (metaData.value(QStringLiteral("IID")).toString() !=
                    QLatin1String(VorlaneClassLibrary_iid))
                    continue;
                // The first folder that makes a name wins.
                for (const auto& v : listedClasses(metaData)) {
                    const QString key = vb::foldCase(v.toString());
                    if (!m_libraryFiles.contains(key))
                        m_libraryFiles.insert(key, file.absoluteFilePath());
                }
            }
        }
    }
    const QString file = m_libraryFiles.value(vb::foldCase(progId.trimmed()));
    // Each file is tried once, even if it failed to load, so a name it lists is not retried.
    if (file.isEmpty() || m_triedFiles.contains(file))
        return false;
    m_triedFiles.insert(file);
    // The library stays loaded for the life of the process: its objects may live on
    // anywhere.
    QPluginLoader loader(file);
    auto* library = qobject_cast<ClassLibrary*>(loader.instance());
    if (!library)
        return false;
    // Runs under m_libraryMutex. registerClass takes the other mutex, m_mutex, so the two locks do
    // not collide.
    library->registerClasses(*this);
    return true;
}

vb::Variant createObject(const QString& progId)
{
    return vb::Variant::fromObject(ClassRegistry::instance().create(progId));
}

} // namespace automation
