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

// An element of the report's text: its tag and where its content starts.
struct Element
{
    QString tag;
    qsizetype content = 0;
};

// The tags of the report's text from `from` on, as `visit(tag, closing, end)` with `end`
// just after the tag, until `visit` answers false. The text is the writer's own: tags
// without attributes, and no "<" in a value.
template <typename Visit> void walkTags(const QString& text, qsizetype from, Visit visit)
{
    for (qsizetype at = text.indexOf(u'<', from); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const qsizetype end = text.indexOf(u'>', at);
        if (end < 0)
            return;
        const bool closing = text.at(at + 1) == u'/';
        if (text.at(at + 1) == u'?')
            continue;
        if (!visit(text.mid(at + (closing ? 2 : 1), end - at - (closing ? 2 : 1)), closing,
                   end + 1))
            return;
    }
}

// The value a writer's escaped text stands for.
QString unescaped(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// The Name the element whose content starts at `content` holds among its own children;
// empty when it has none.
QString elementName(const QString& text, qsizetype content)
{
    QString name;
    int depth = 0;
    walkTags(text, content, [&](const QString& tag, bool closing, qsizetype end) {
        if (closing) {
            if (depth == 0)
                return false;
            --depth;
            return true;
        }
        if (depth == 0 && tag == u"Name") {
            // As a message can show it: a character no text can hold is a "?" there.
            name = unescaped(text.mid(end, text.indexOf(u'<', end) - end));
            for (qsizetype at = xml::firstNonXmlChar(name); at >= 0;
                 at = xml::firstNonXmlChar(name))
                name[at] = u'?';
            return false;
        }
        ++depth;
        return true;
    });
    return name;
}

// Why the report's text cannot be saved for the character at `offset`: the property
// that holds it, the object, parameter, menu, query, group or report it belongs to, and
// the place in the property's value ("Invalid character NUL in Value of Total in MAIN
// Body (line 1, column 4)"); a script is named as the script window names it.
QString characterRefusal(const Vorbook& report, const QString& text, qsizetype offset)
{
    const QChar bad = text.at(offset);
    QString why;
    visitScripts(report, [&](const QString& name, const QString& script) {
        const qsizetype at = script.indexOf(bad);
        if (at >= 0)
            why = xml::invalidCharText(script, at, name);
        return at >= 0;
    });
    if (!why.isEmpty())
        return why;
    // The elements open at the character, the outermost first.
    QList<Element> open;
    walkTags(text, 0, [&](const QString& tag, bool closing, qsizetype end) {
        if (end > offset)
            return false;
        if (!closing)
            open.append({tag, end});
        else if (!open.isEmpty())
            open.removeLast();
        return true;
    });
    if (open.isEmpty())
        return xml::invalidCharText(text, offset);
    const Element property = open.takeLast();
    // The innermost element with a name holds the property; a section is named by its
    // group and its kind, as its band is.
    QString holder;
    QString kind;
    QString group;
    QString section;
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        const QString& tag = open.at(i).tag;
        if (tag == u"BODY" || tag == u"HEADER" || tag == u"FOOTER")
            section = tag.left(1) + tag.mid(1).toLower();
        if (tag == u"GROUP")
            group = elementName(text, open.at(i).content);
        if (holder.isEmpty() && tag != u"REPORT") {
            holder = elementName(text, open.at(i).content);
            kind = tag;
        }
    }
    QString where = property.tag + QStringLiteral(" of ");
    if (kind == u"OBJECT")
        where += holder;
    else if (kind == u"PARAM")
        where += QStringLiteral("parameter ") + holder;
    else if (kind == u"Menu")
        where += QStringLiteral("menu ") + holder;
    else if (kind == u"Data")
        where += QStringLiteral("query ") + holder;
    else if (kind == u"GROUP" && section.isEmpty())
        where += QStringLiteral("group ") + holder;
    else if (kind == u"GROUP")
        where += group + u' ' + section;
    else if (holder.isEmpty() && open.size() > 1)
        where += QStringLiteral("the report's ") + open.constLast().tag;
    else
        where += QStringLiteral("the report");
    if (!section.isEmpty() && kind != u"GROUP")
        where += QStringLiteral(" in ") + group + u' ' + section;
    else if (!group.isEmpty() && kind == u"Data")
        where += QStringLiteral(" in group ") + group;
    const QString value = unescaped(text.mid(property.content, offset - property.content)) + bad;
    return xml::invalidCharText(value, value.size() - 1, where);
}

} // namespace

void SaveReportFile(Vorbook& report, const QString& path, vb::TemporaryFiles* temporaries)
{
    // What could not be opened again is not written: no NUL character, no file larger
    // than a report file may be.
    const QString text = report.buildText();
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0)
        refuseSave(path, characterRefusal(report, text, nul));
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
