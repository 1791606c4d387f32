// An add-in library for the tests only: two listed classes and one the tests leave
// out of the machine-wide list.
#include "platform/automation/AddinPlugin.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"

#include <QObject>

namespace {

// What InitFieldProperties gives: a collection of add-in entries.
class EntryList : public vb::Object
{
public:
    // Reports itself as a "Collection"; enumerate hands back the entries in the order add appended
    // them.
    QString typeName() const override { return QStringLiteral("Collection"); }
    QVector<vb::Variant> enumerate() override { return entries; }
    void add(const QString& caption, const QString& key)
    {
        // Each entry is a fresh PropertyCache holding CAPTION and KEY, plus a NOTE property that
        // is neither of the two keys an entry is read by.
        auto entry = std::make_shared<PropertyCache>();
        entry->Add(QStringLiteral("CAPTION"), caption);
        entry->Add(QStringLiteral("KEY"), key);
        entry->Add(QStringLiteral("NOTE"), QStringLiteral("travels along"));
        entries << vb::Variant::fromObject(entry);
    }
    QVector<vb::Variant> entries;
};

// One class serves all three plugin class names: m_tag ("A", "B" or "U") chooses which branches
// answer differently or throw, and m_log records each successful or logged call in order so the
// tests can read it back through "Log".
class TestAddin : public vb::Object
{
public:
    explicit TestAddin(QString tag) : m_tag(std::move(tag)) {}
    QString typeName() const override { return QStringLiteral("TestAddin"); }

    // Method names are matched with vb::equalsText, and any other name throws
    // ObjectDoesNotSupport. Arguments are read by position with no count check, so each method
    // expects at least as many arguments as it indexes.
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        auto is = [&](const char* n) { return vb::equalsText(name, QLatin1String(n)); };
        if (is("Connect")) {
            const QString connection = vb::toText(args[0]);
            // A careless add-in: its error quotes the connection string, password and all.
            if (connection.contains(QStringLiteral("PWD=")))
                throw vb::Error(1004, QStringLiteral("TestAddin.Connect"),
                                QStringLiteral("cannot connect with ") + connection);
            // Only a connection without "PWD=" reaches the log; AddAddin with an empty connection
            // string logs "Connect();".
            m_log += QStringLiteral("Connect(") + connection + QStringLiteral(");");
            return {};
        }
        if (is("GetScript")) {
            const QString script = vb::toText(args[0]);
            if (script == u"fail")
                throw vb::Error(1001, QStringLiteral("TestAddin.GetScript"),
                                QStringLiteral("no script ") + m_tag);
            // For tag A and script "inc" the answer is "' A inc\r\n"; the script "fail" throws
            // 1001 naming the tag instead.
            return QString(QStringLiteral("' ") + m_tag + QStringLiteral(" ") + script +
                           QStringLiteral("\r\n"));
        }
        if (is("CalculateValue")) {
            // The value to work on is the second argument. A maps exactly "null" to Null, B throws
            // on anything containing "boom", and otherwise the tag is appended, so "v" becomes
            // "v+A" from A.
            const QString value = vb::toText(args[1]);
            if (value.contains(QStringLiteral("boom")) && m_tag == u"B")
                throw vb::Error(1002, QStringLiteral("TestAddin.CalculateValue"),
                                QStringLiteral("boom"));
            if (value == u"null" && m_tag == u"A")
                return vb::Variant::null();
            return QString(value + QStringLiteral("+") + m_tag);
        }
        if (is("PrePrintInitialization")) {
            // args[0] must hold a PropertyCache with an "ID" item, and args[1] names the object's
            // kind.
            auto* props = dynamic_cast<PropertyCache*>(args[0].object().get());
            const QString kind = vb::toText(args[1]);
            m_log += QStringLiteral("Pre(") + kind + QStringLiteral(",") +
                     vb::toText(props->Item(QStringLiteral("ID"))->Value()) + QStringLiteral(");");
            // The call is logged before the throw, so a SHAPE announcement still shows in Log as
            // "Pre(SHAPE,...)".
            if (kind == u"SHAPE")
                throw vb::Error(1003, QStringLiteral("TestAddin"), QStringLiteral("no shapes"));
            return {};
        }
        // The field dialog's buttons. A offers "Colour" and "Width" (and two entries
        // that get no button); B offers "Refuse", "Fail" and a key A has already taken.
        if (is("InitFieldProperties")) {
            m_log += QStringLiteral("InitFieldProperties;");
            auto list = std::make_shared<EntryList>();
            if (m_tag == u"A") {
                list->add(QStringLiteral("Colour"), QStringLiteral("COLOR"));
                list->add(QString(), QStringLiteral("NOCAPTION"));
                list->add(QStringLiteral("Width"), QStringLiteral("WIDTH"));
                list->add(QStringLiteral("No key"), QString());
            } else {
                list->add(QStringLiteral("Refuse"), QStringLiteral("NO"));
                list->add(QStringLiteral("Fail"), QStringLiteral("FAIL"));
                list->add(QStringLiteral("Again"), QStringLiteral("color"));
            }
            return vb::Variant::fromObject(list);
        }
        if (is("FieldProperties")) {
            // The key is logged before any branch, so calls that end in an error still appear in
            // Log.
            const QString key = vb::toText(args[1]);
            m_log += QStringLiteral("FieldProperties(") + key + QStringLiteral(");");
            auto* props = dynamic_cast<PropertyCache*>(args[0].object().get());
            if (key == u"COLOR") {
                // Puts another cache in place of the one it was given.
                auto other = std::make_shared<PropertyCache>();
                other->Add(QStringLiteral("COLOR"), QStringLiteral("red"));
                // args is a span over the caller's arguments, so this assignment replaces the
                // caller's Variant rather than a copy.
                args[0] = vb::Variant::fromObject(other);
                return true;
            }
            if (key == u"WIDTH") {
                // WIDTH edits the given cache in place: it drops "OLD" and adds "WIDTH" = "5".
                props->Remove(QStringLiteral("OLD"));
                props->Add(QStringLiteral("WIDTH"), QStringLiteral("5"));
                return true;
            }
            if (key == u"NO") {
                // Refusal still changes the cache, adding "REFUSED", but answers false.
                props->Add(QStringLiteral("REFUSED"), QStringLiteral("1"));
                return false;
            }
            // Every other key throws, including "FAIL" and B's "color", because the comparisons
            // above are case-sensitive.
            throw vb::Error(1004, QStringLiteral("TestAddin.FieldProperties"),
                            QStringLiteral("failed"));
        }
        if (is("Log"))
            return m_log;
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }

private:
    QString m_tag;
    QString m_log;
};

// createAddin knows three class names; any other name yields nullptr. "Vorlane.Unlisted" is made
// here, yet the registry that initTestCase writes does not name it.
class TestAddinPlugin : public QObject, public automation::AddinPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VorlaneAddinPlugin_iid FILE "testaddin.json")
    Q_INTERFACES(automation::AddinPlugin)
public:
    std::shared_ptr<vb::Object> createAddin(const QString& className) override
    {
        if (vb::equalsText(className, QStringLiteral("Vorlane.TestAddin")))
            return std::make_shared<TestAddin>(QStringLiteral("A"));
        if (vb::equalsText(className, QStringLiteral("Vorlane.TestAddin2")))
            return std::make_shared<TestAddin>(QStringLiteral("B"));
        if (vb::equalsText(className, QStringLiteral("Vorlane.Unlisted")))
            return std::make_shared<TestAddin>(QStringLiteral("U"));
        return nullptr;
    }
};

} // namespace

#include "TestAddin.moc"
