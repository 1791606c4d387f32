#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <QtPlugin>
#include <memory>

namespace automation {

// What an add-in library exports: a Qt plugin whose metadata lists the class names it
// makes ({"classes": ["Maker.Addin", ...]}) and that creates them by name. The objects
// answer their members by name through vb::Object::invoke.
class AddinPlugin
{
public:
    virtual ~AddinPlugin() = default;
    // Null for a name the plugin does not make.
    virtual std::shared_ptr<vb::Object> createAddin(const QString& className) = 0;
};

} // namespace automation

#define VorlaneAddinPlugin_iid "org.vorlane.AddinPlugin/1"
Q_DECLARE_INTERFACE(automation::AddinPlugin, VorlaneAddinPlugin_iid)
