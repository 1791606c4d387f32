// What the program sees of Typelens: a class library (ClassLibrary.h) that makes the
// four classes by their class names, with or without the version ".1".
#include "platform/automation/ClassLibrary.h"
#include "platform/automation/ClassRegistry.h"
#include "typelens/FunctionDesc.h"
#include "typelens/Identify.h"
#include "typelens/IdentifyFile.h"

#include <QObject>

namespace typelens {

namespace {

template <class T> void registerClass(automation::ClassRegistry& registry, const char* name)
{
    const QString progId = QStringLiteral("Typelens.") + QLatin1String(name);
    const automation::Factory make = [] { return std::make_shared<T>(); };
    registry.registerClass(progId, make);
    registry.registerClass(progId + QStringLiteral(".1"), make);
}

} // namespace

class TypelensLibrary : public QObject, public automation::ClassLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VorlaneClassLibrary_iid FILE "typelens.json")
    Q_INTERFACES(automation::ClassLibrary)
public:
    void registerClasses(automation::ClassRegistry& registry) override
    {
        registerClass<Identify>(registry, "Identify");
        registerClass<IdentifyFile>(registry, "IdentifyFile");
        registerClass<FunctionDesc>(registry, "FunctionDesc");
        registerClass<EnumDesc>(registry, "EnumDesc");
    }
};

} // namespace typelens

#include "TypelensPlugin.moc"
