#include "report/ReportFile.h"

#include "common/ReportText.h"
#include "platform/vb/Error.h"
#include "platform/vb/ReadFile.h"
#include "platform/vb/SaveFile.h"
#include "report/Vorbook.h"

#include <QFile>

#include <sys/stat.h>

namespace {

[[noreturn]] void refuseSave(const QString& path, const QString& why)
{
    QString text = QStringLiteral("Cannot write \"%1\": %2.").arg(path, why);
    // Said only of a file that is there (a link counts, even one that leads nowhere).
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        text += QStringLiteral(" The file on disk was left as it was.");
    throw vb::Error(75, QStringLiteral("Report.Save"), text);
}

} // namespace

void SaveReportFile(Vorbook& report, const QString& path, vb::TemporaryFiles* temporaries)
{
    // What could not be opened again is not written: no NUL character, no file larger
    // than a report file may be.
    const QString text = report.buildText();
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) {
        const QStringView before = QStringView(text).first(nul);
        const qsizetype line = before.count(u'\n') + 1;
        const qsizetype column = nul - (before.lastIndexOf(u'\n') + 1) + 1;
        refuseSave(
            path,
            QStringLiteral("Invalid character NUL (line %1, column %2)").arg(line).arg(column));
    }
    const QByteArray bytes = encodeReportFile(text);
    if (bytes.size() > MaxReportFileBytes)
        refuseSave(path, vb::ReadFailure{vb::ReadFailure::TooLarge, 0, MaxReportFileBytes}.text());
    vb::saveFile(path, bytes, QStringLiteral("Report.Save"), vb::ExistingFile::Replace, 0666,
                 temporaries);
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
