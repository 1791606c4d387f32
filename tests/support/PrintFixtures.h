/*
 * Recorder is a script object: Log and Say append their first argument as text, and Host runs a
 * callback. OneBody builds report "R" with one group "MAIN" holding a body, and registers its
 * Recorder as script object "Rec".
 */
#pragma once

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QStringList>
#include <functional>

namespace printfixtures {

// A script object that logs what scripts tell it and can call back into the host.
class Recorder : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("Recorder"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        if (name.compare(u"Log", Qt::CaseInsensitive) == 0 ||
            name.compare(u"Say", Qt::CaseInsensitive) == 0) {
            // A call with no arguments logs an empty entry.
            log << (args.empty() ? QString() : vb::toText(args[0]));
            return {};
        }
        if (name.compare(u"Host", Qt::CaseInsensitive) == 0) {
            // With no callback set, Host does nothing and returns an empty value.
            if (onHost)
                onHost();
            return {};
        }
        // Any other member name raises runtime error 438.
        throw vb::Error::runtime(438);
    }
    QStringList log;
    std::function<void()> onHost;
};

// A report with one group "MAIN" holding a body.
struct OneBody
{
    Vorbook report;
    VorGroup* group = nullptr;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
    OneBody()
    {
        report.InitNewReport();
        report.Name = QStringLiteral("R");
        group = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
        group->setBody(std::make_unique<VorSection>());
        report.ScriptObjects = std::make_shared<PropertyCache>();
        report.ScriptObjects->Add(QStringLiteral("Rec"), vb::Variant::fromObject(rec));
    }
    ~OneBody()
    {
        // Pages are cleared before the report itself.
        report.ClearPages();
        report.ClearReport();
    }
    VorSection& body() { return *group->Body(); }
};

} // namespace printfixtures
