#include "report/ReportFile.h"

#include "common/ReportText.h"
#include "report/Vorbook.h"

#include <QFile>
#include <QSaveFile>

bool SaveReportFile(Vorbook& report, const QString& path, QString* error)
{
    const QString text = report.SaveNew();
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("Error Saving Report");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(encodeReportFile(text));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    report.setIsDirty(false);
    return true;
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
