#include "report/ReportFile.h"

#include "common/ReportText.h"
#include "platform/vb/SaveFile.h"
#include "report/Vorbook.h"

#include <QFile>

void SaveReportFile(Vorbook& report, const QString& path)
{
    const QByteArray bytes = encodeReportFile(report.buildText());
    vb::saveFile(path, bytes, QStringLiteral("Report.Save"));
    report.setIsDirty(false);
}

bool LoadReportFile(Vorbook& report, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QString why;
    if (!report.LoadNew(decodeReportFile(file.readAll()), nullptr, false, &why)) {
        if (error)
            *error = why;
        return false;
    }
    report.setFileName(path);
    return true;
}
