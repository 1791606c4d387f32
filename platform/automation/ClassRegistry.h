#pragma once

#include "platform/vb/Variant.h"

#include <QHash>
#include <QMutex>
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
class ClassRegistry
{
public:
    static ClassRegistry& instance();

    // Registers (or replaces) the factory of a class name such as "Vorlanelib.PropertyCache".
    void registerClass(const QString& progId, Factory factory);
    void unregisterClass(const QString& progId);
    bool contains(const QString& progId) const;
    QStringList classNames() const;

    // A new instance; raises 429 for names that are not registered or a factory that
    // gives nothing.
    std::shared_ptr<vb::Object> create(const QString& progId) const;

private:
    struct Entry
    {
        QString progId;
        Factory factory;
    };
    mutable QMutex m_mutex;
    QHash<QString, Entry> m_classes; // keyed by the folded name
};

// The instance as a script value (an owning reference); raises 429 like create().
vb::Variant createObject(const QString& progId);

} // namespace automation
