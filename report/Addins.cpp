/*
 * Reads the machine-wide add-in list into property caches, loads a listed add-in class from the
 * plugins in the add-in folder, and relays report events to the add-in instances a report holds.
 * Each relay walks the report's add-in list through addinObjects, which skips entries without a
 * set OBJECT, and calls one method by name on each instance in list order. PrePrintInitialization
 * is called once per object, CalculateValue hands the value from one add-in to the next, and
 * GetScript results are joined. Errors in the first two are logged with the report's connection
 * passwords masked and then dropped; GetScript errors reach the caller.
 */
#include "report/Addins.h"

#include "objects/VorObject.h"
#include "objects/VorObjects.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Provider.h"
#include "platform/automation/AddinPlugin.h"
#include "platform/automation/ClassLibrary.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/Logging.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QDir>
#include <QPluginLoader>

namespace {

bool isListed(const QString& className)
{
    // The settings are read afresh on every call, and names compare through vb::equalsText.
    for (const std::shared_ptr<PropertyCache>& entry : GetAddins())
        if (vb::equalsText(vb::toText(entry->Item(QStringLiteral("CLASSNAME"))->Value()),
                           className))
            return true;
    return false;
}

// The instance of every add-in in list order whose object is set.
QList<vb::Object*> addinObjects(const Vorbook& report)
{
    QList<vb::Object*> out;
    const Vorbook::AddinList* list = report.Addins();
    if (!list)
        return out;
    for (const std::shared_ptr<PropertyCache>& entry : *list) {
        // ItemExists comes first because Item on a miss makes a new detached item instead of
        // returning null.
        if (!entry || !entry->ItemExists(QStringLiteral("OBJECT")))
            continue;
        const vb::Variant object = entry->Item(QStringLiteral("OBJECT"))->Value();
        // An OBJECT holding a non-object value or Nothing is skipped; the pointers stay owned by
        // the caches in the report's list, so that list must outlive the returned QList.
        if (object.isObject() && object.object().get())
            out.append(object.object().get());
    }
    return out;
}

bool hasAddins(const Vorbook* report)
{
    // A null report, a report with no list and an empty list all count as having no add-ins.
    return report && report->Addins() && !report->Addins()->isEmpty();
}

void announce(VorSection* section)
{
    if (section)
        PrePrintInitialization(section->VorObjs());
}

} // namespace

vb::Collection<std::shared_ptr<PropertyCache>> GetAddins()
{
    vb::Collection<std::shared_ptr<PropertyCache>> out;
    try {
        for (const settings::NameValue& nv :
             settings::machineValues(QString::fromLatin1(AddinsKey))) {
            // The list is read through fixed buffers (1000 characters of name, 1000 bytes
            // of data with its terminator): an entry that does not fit ends the list.
            if (nv.first.size() >= 1000 || vb::encode1254(nv.second).size() >= 1000)
                break;
            // Values without a name are skipped.
            if (nv.first.isEmpty())
                continue;
            QString description = nv.second;
            // The description ends at the first NUL: data "Charts\0xyz" gives "Charts".
            const qsizetype zero = description.indexOf(QChar(0));
            if (zero >= 0)
                description.truncate(zero);
            // The fallback tests the untruncated data, so data beginning with a NUL keeps an empty
            // description while empty data takes the class name.
            if (nv.second.isEmpty())
                description = nv.first;
            auto entry = std::make_shared<PropertyCache>();
            entry->Add(QStringLiteral("CLASSNAME"), nv.first);
            entry->Add(QStringLiteral("DESCRIPTION"), description);
            out.add(entry);
        }
    } catch (const vb::Error& e) {
        // What was read stays: a report then offers fewer add-ins, nothing worse.
        qCWarning(lcModel) << "reading the add-in list failed:" << e.what();
    }
    return out;
}

QString AddinFolder()
{
    return QDir(settings::machineRoot()).filePath(QStringLiteral("addins"));
}

std::shared_ptr<vb::Object> CreateAddin(const QString& className)
{
    // Only the machine-wide list decides what code is loaded, never a report file.
    if (className.isEmpty() || !isListed(className))
        return nullptr;
    const QDir folder(AddinFolder());
    const QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!QLibrary::isLibrary(file.fileName()))
            continue;
        QPluginLoader loader(file.absoluteFilePath());
        // Files are tried in name order; a file is skipped unless its metadata carries the add-in
        // IID and lists the class.
        if (loader.metaData().value(QStringLiteral("IID")).toString() !=
                QLatin1String(VorlaneAddinPlugin_iid) ||
            !automation::pluginListsClass(loader.metaData(), className))
            continue;
        // The library stays loaded for the life of the process: instances may outlive
        // the report that made them.
        auto* plugin = qobject_cast<automation::AddinPlugin*>(loader.instance());
        // instance() gives null when the library cannot be loaded or its root object is not an
        // AddinPlugin.
        if (!plugin)
            continue;
        // A plugin that returns null for the class lets the search go on to later files.
        if (std::shared_ptr<vb::Object> addin = plugin->createAddin(className))
            return addin;
    }
    return nullptr;
}

QString addinErrorText(const Vorbook& report, const std::exception& error)
{
    // The passwords come from parsing the report's own connection string and are removed from the
    // error's text.
    return ado::scrubSecrets(QString::fromUtf8(error.what()),
                             ado::ConnectionString::parse(report.sConnectionString).passwords());
}

void InitAddins(VorGroup& group)
{
    if (!hasAddins(group.ParentReport()))
        return;
    try {
        // With a body only the body is announced; header, footer and sub-groups are visited only
        // when there is no body, recursing until a group with a body is reached.
        if (group.Body()) {
            announce(group.Body());
        } else {
            announce(group.Header());
            announce(group.Footer());
            if (group.SubGroup())
                InitAddins(*group.SubGroup());
        }
    } catch (const std::exception& e) {
        // Add-ins only hear of the objects; printing does not depend on them.
        qCWarning(lcModel).noquote()
            << "announcing objects to add-ins failed:" << addinErrorText(*group.ParentReport(), e);
    }
}

void PrePrintInitialization(VorObjects& objects)
{
    const Vorbook* report = objects.ParentReport();
    if (!hasAddins(report))
        return;
    // Add-ins form the outer loop, so each add-in hears of every object before the next add-in
    // hears of any.
    for (vb::Object* addin : addinObjects(*report)) {
        for (const IVorObjectPtr& object : objects.list()) {
            std::shared_ptr<PropertyCache> props = object->VorObj().ExtentedProperties;
            if (!props)
                continue;
            // Any kind other than Field or RTF is passed as "SHAPE".
            const QString kind = object->kind() == IVorObject::Kind::Field ? QStringLiteral("FIELD")
                                 : object->kind() == IVorObject::Kind::RTF
                                     ? QStringLiteral("RTF")
                                     : QStringLiteral("SHAPE");
            vb::Variant args[] = {vb::Variant::fromObject(props), vb::Variant(kind)};
            try {
                addin->invoke(QStringLiteral("PrePrintInitialization"), vb::CallType::Method, args);
            } catch (const std::exception& e) {
                // The object prints as it is; the other add-ins still hear of it.
                qCDebug(lcModel).noquote()
                    << "add-in PrePrintInitialization failed:" << addinErrorText(*report, e);
            }
        }
    }
}

void RaiseAddinCalculateValue(Vorbook& report,
                              const std::shared_ptr<PropertyCache>& extendedProperties,
                              QString& value)
{
    if (!extendedProperties || !hasAddins(&report))
        return;
    for (vb::Object* addin : addinObjects(report)) {
        // The arguments are rebuilt for each add-in, so each one receives the value the previous
        // one returned: "12" turned into "12.00" by the first is passed as "12.00" to the second.
        vb::Variant args[] = {vb::Variant::fromObject(extendedProperties), vb::Variant(value),
                              vb::Variant(QStringLiteral("FIELD"))};
        try {
            const vb::Variant result =
                addin->invoke(QStringLiteral("CalculateValue"), vb::CallType::Method, args);
            value = vb::toString(result);
        } catch (const std::exception& e) {
            // The value stays as the add-ins before this one left it.
            qCDebug(lcModel).noquote()
                << "add-in CalculateValue failed:" << addinErrorText(report, e);
        }
    }
}

QString AddinsGetScript(Vorbook& report, const QString& spScriptName)
{
    QString text;
    // There is no try here: the first failing add-in ends the call and the text gathered so far is
    // lost. Results are joined with no separator, so "a" and "b" give "ab".
    for (vb::Object* addin : addinObjects(report)) {
        vb::Variant args[] = {vb::Variant(spScriptName)};
        text += vb::toText(addin->invoke(QStringLiteral("GetScript"), vb::CallType::Method, args));
    }
    return text;
}
