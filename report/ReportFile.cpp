#include "report/ReportFile.h"

#include "common/ReportText.h"
#include "platform/vb/ReadFile.h"
#include "platform/vb/SaveFile.h"
#include "report/Vorbook.h"

void SaveReportFile(Vorbook& report, const QString& path)
{
    const QByteArray bytes = encodeReportFile(report.buildText());
    vb::saveFile(path, bytes, QStringLiteral("Report.Save"));
    report.setIsDirty(false);
}

QByteArray ReadReportFile(const QString& path)
{
    return vb::readRegularFileOrRaise(path, MaxReportFileBytes, QStringLiteral("Report.Open"));
}

bool LoadReportBytes(Vorbook& report, const QByteArray& bytes, QString* error)
{
    QString why;
    const std::optional<QString> text = decodeReportFile(bytes, &why);
    if (!text || !report.LoadNew(*text, nullptr, false, &why)) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool LoadReportFile(Vorbook& report, const QString& path, QString* error)
{
    vb::ReadFailure failure;
    const std::optional<QByteArray> bytes = vb::readRegularFile(path, MaxReportFileBytes, &failure);
    if (!bytes) {
        if (error)
            *error = failure.text();
        return false;
    }
    if (!LoadReportBytes(report, *bytes, error))
        return false;
    report.setFileName(path);
    return true;
}
