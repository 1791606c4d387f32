/*
 * Shared report-test helpers: finding data files under the build-time test folder, reading them
 * whole, fixing the locale and protection key folder, and building report services whose add-in
 * factory hands out a FakeAddin. Set up the environment before loading or running reports.
 */
#pragma once

#include "common/ReportText.h"
#include "platform/protect/Protect.h"
#include "platform/vb/Locale.h"
#include "report/ReportServices.h"
#include "report/Vorbook.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The name is appended with no separator added.
inline QString dataPath(const QString& name)
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/report/") + name;
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, indistinguishable from an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A stand-in add-in: it answers Connect and remembers the connection string.
class FakeAddin : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("FakeAddin"); }
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant> args) override
    {
        // The name is matched ignoring case; any argument count above zero succeeds and only sets
        // connected.
        if (name.compare(u"Connect", Qt::CaseInsensitive) == 0 && !args.empty()) {
            connected = true;
            return {};
        }
        // Every other member, and Connect with no arguments, raises ObjectDoesNotSupport.
        throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
    }
    bool connected = false;
};

// Fixed locale and a private protection key.
inline void setUpEnvironment(const QTemporaryDir& dir)
{
    vb::setLocale(vb::Locale::english());
    protect::setKeyFolder(dir.filePath(QStringLiteral("key")));
}

// The tests' report services: add-ins named "Acme.*" are fakes, no other can be made.
inline std::shared_ptr<const ReportServices> reportServices()
{
    auto services = std::make_shared<ReportServices>();
    services->addinFactory = [](const QString& name) -> std::shared_ptr<vb::Object> {
        // The prefix match is case-sensitive, so "acme.X" gets nullptr.
        if (name.startsWith(QStringLiteral("Acme.")))
            return std::make_shared<FakeAddin>();
        return nullptr;
    };
    return services;
}

inline QString wrapReport(const QString& children)
{
    // Children go in verbatim and need their own CRLF endings.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1254\" ?>\r\n<REPORT>\r\n") +
           children + QStringLiteral("</REPORT>\r\n");
}

} // namespace testsupport
