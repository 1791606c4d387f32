// An add-in library for the tests only: two listed classes and one the tests leave
// out of the machine-wide list.
#include "platform/automation/AddinPlugin.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"

#include <QObject>

namespace {

class TestAddin : public vb::Object
{
public:
    explicit TestAddin(QString tag) : m_tag(std::move(tag)) {}
    QString typeName() const override { return QStringLiteral("TestAddin"); }

    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        auto is = [&](const char* n) { return vb::equalsText(name, QLatin1String(n)); };
        if (is("Connect")) {
            const QString connection = vb::toText(args[0]);
            // A careless add-in: its error quotes the connection string, password and all.
            if (connection.contains(QStringLiteral("PWD=")))
                throw vb::Error(1004, QStringLiteral("TestAddin.Connect"),
                                QStringLiteral("cannot connect with ") + connection);
            m_log += QStringLiteral("Connect(") + connection + QStringLiteral(");");
            return {};
        }
        if (is("GetScript")) {
            const QString script = vb::toText(args[0]);
            if (script == u"fail")
                throw vb::Error(1001, QStringLiteral("TestAddin.GetScript"),
                                QStringLiteral("no script ") + m_tag);
            return QString(QStringLiteral("' ") + m_tag + QStringLiteral(" ") + script +
                           QStringLiteral("\r\n"));
        }
        if (is("CalculateValue")) {
            const QString value = vb::toText(args[1]);
            if (value.contains(QStringLiteral("boom")) && m_tag == u"B")
                throw vb::Error(1002, QStringLiteral("TestAddin.CalculateValue"),
                                QStringLiteral("boom"));
            if (value == u"null" && m_tag == u"A")
                return vb::Variant::null();
            return QString(value + QStringLiteral("+") + m_tag);
        }
        if (is("PrePrintInitialization")) {
            auto* props = dynamic_cast<PropertyCache*>(args[0].object().get());
            const QString kind = vb::toText(args[1]);
            m_log += QStringLiteral("Pre(") + kind + QStringLiteral(",") +
                     vb::toText(props->Item(QStringLiteral("ID"))->Value()) + QStringLiteral(");");
            if (kind == u"SHAPE")
                throw vb::Error(1003, QStringLiteral("TestAddin"), QStringLiteral("no shapes"));
            return {};
        }
        if (is("Log"))
            return m_log;
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }

private:
    QString m_tag;
    QString m_log;
};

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
