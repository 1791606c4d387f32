#include "report/ReportFile.h"

#include "common/ReportText.h"
#include "platform/vb/Error.h"
#include "platform/vb/ReadFile.h"
#include "platform/vb/SaveFile.h"
#include "platform/xml/XmlChars.h"
#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QFile>

#include <functional>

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

// Calls `visit` with each script the report's file holds and its name as the script
// window's title names it, in the order of the file, until `visit` answers true.
void visitScripts(const Vorbook& report,
                  const std::function<bool(const QString& name, const QString& script)>& visit)
{
    if (visit(QStringLiteral("Report PreScript"), report.PreScript) ||
        visit(QStringLiteral("Report ShowScript"), report.Script) ||
        visit(QStringLiteral("Report Page Post Script"), report.PagePostScript))
        return;
    auto section = [&](const VorSection* s) {
        return s && (visit(s->Name() + QStringLiteral(" ShowScript"), s->Script) ||
                     visit(s->Name() + QStringLiteral(" PreScript"), s->PreScript));
    };
    for (const VorGroup* g = report.FirstGroup(); g; g = g->SubGroup()) {
        if (visit(g->Name() + QStringLiteral(" ShowScript"), g->Script) ||
            visit(g->Name() + QStringLiteral(" PreScript"), g->PreScript))
            return;
        // A group with a body keeps only the body in the file.
        if (g->Body() ? section(g->Body()) : section(g->Header()) || section(g->Footer()))
            return;
    }
}

// Why a text holding a NUL cannot be saved: in a script, the script's name and the place
// in it; elsewhere the place in the file's text.
QString nulRefusal(const Vorbook& report, const QString& text, qsizetype nul)
{
    QString why;
    visitScripts(report, [&](const QString& name, const QString& script) {
        const qsizetype at = script.indexOf(QChar(u'\0'));
        if (at >= 0)
            why = xml::invalidCharText(script, at, name);
        return at >= 0;
    });
    return why.isEmpty() ? xml::invalidCharText(text, nul) : why;
}

} // namespace

void SaveReportFile(Vorbook& report, const QString& path, vb::TemporaryFiles* temporaries)
{
    // What could not be opened again is not written: no NUL character, no file larger
    // than a report file may be.
    const QString text = report.buildText();
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        refuseSave(path, nulRefusal(report, text, nul));
    const QByteArray bytes = encodeReportFile(text);
    if (bytes.size() > MaxReportFileBytes)
        refuseSave(path, vb::ReadFailure{vb::ReadFailure::TooLarge, 0, MaxReportFileBytes}.text());
    vb::saveFile(path, bytes, QStringLiteral("Report.Save"), vb::ExistingFile::Replace, 0666,
                 temporaries ? temporaries : report.services().temporaries);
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
