#pragma once

#include <QJsonObject>
#include <QString>
#include <QtPlugin>

namespace automation {

class ClassRegistry;

// What a class library exports: a shared library of this program that the program does
// not link (Typelens), loaded only when one of its classes is first created. It is a Qt
// plugin whose metadata lists the class names it makes ({"classes": ["Lib.Class", ...]}),
// so the registry can tell which file makes a name without running any of its code.
class ClassLibrary
{
public:
    virtual ~ClassLibrary() = default;
    // Registers every class the metadata lists.
    virtual void registerClasses(ClassRegistry& registry) = 0;
};

// Whether plugin metadata (as QPluginLoader::metaData() gives it) lists the class name
// among its "classes", compared without regard to case.
bool pluginListsClass(const QJsonObject& metaData, const QString& className);

} // namespace automation

#define VorlaneClassLibrary_iid "org.vorlane.ClassLibrary/1"
Q_DECLARE_INTERFACE(automation::ClassLibrary, VorlaneClassLibrary_iid)
