#include "platform/automation/ClassRegistry.h"

#include "platform/vb/Text.h"

namespace automation {

ClassRegistry& ClassRegistry::instance()
{
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::registerClass(const QString& progId, Factory factory)
{
    QMutexLocker lock(&m_mutex);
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

std::shared_ptr<vb::Object> ClassRegistry::create(const QString& progId) const
{
    Factory factory;
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_classes.constFind(vb::foldCase(progId.trimmed()));
        if (it != m_classes.cend())
            factory = it->factory;
    }
    // The factory runs unlocked: a constructor may itself create registered classes.
    std::shared_ptr<vb::Object> object = factory ? factory() : nullptr;
    if (!object)
        throw vb::Error::runtime(vb::err::CannotCreateObject);
    return object;
}

vb::Variant createObject(const QString& progId)
{
    return vb::Variant::fromObject(ClassRegistry::instance().create(progId));
}

} // namespace automation
