#pragma once

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/gdi/DrawingDevice.h"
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
            log << (args.empty() ? QString() : vb::toText(args[0]));
            return {};
        }
        if (name.compare(u"Host", Qt::CaseInsensitive) == 0) {
            if (onHost)
                onHost();
            return {};
        }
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
        report.ClearPages();
        report.ClearReport();
    }
    VorSection& body() { return *group->Body(); }
};

// A device that only has a kind and a name, for the character map.
class NamedDevice : public gdi::DrawingDevice
{
public:
    NamedDevice(Kind kind, QString name) : m_kind(kind), m_name(std::move(name)) {}
    Kind deviceKind() const override { return m_kind; }
    gdi::HDC hdc() const override { return nullptr; }
    qint32 ScaleMode() const override { return 6; }
    void setScaleMode(qint32) override {}
    qint32 DrawMode() const override { return 13; }
    void setDrawMode(qint32) override {}
    qint32 DrawStyle() const override { return 0; }
    void setDrawStyle(qint32) override {}
    qint32 DrawWidth() const override { return 1; }
    void setDrawWidth(qint32) override {}
    qint32 ForeColor() const override { return 0; }
    void setForeColor(qint32) override {}
    qint32 FillColor() const override { return 0; }
    void setFillColor(qint32) override {}
    qint32 FillStyle() const override { return 1; }
    void setFillStyle(qint32) override {}
    QString DeviceName() const override { return m_name; }

private:
    Kind m_kind;
    QString m_name;
};

} // namespace printfixtures
