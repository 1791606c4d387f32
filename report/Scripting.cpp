#include "report/Scripting.h"

#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/ReportRuntime.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <new>

namespace {

const QString CrLf = QStringLiteral("\r\n");

void addScriptObjects(vbs::ScriptControl& engine, Vorbook& report, VorGroup* group,
                      VorSection* section, ScriptWrapper kind)
{
    engine.AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(&report), true);
    if (kind != ScriptWrapper::Report)
        engine.AddObject(QStringLiteral("VorG"), vb::Variant::fromBorrowed(group), true);
    if (kind == ScriptWrapper::Section)
        engine.AddObject(QStringLiteral("VorS"), vb::Variant::fromBorrowed(section), true);
    if (!report.ScriptObjects)
        return;
    for (const auto& item : report.ScriptObjects->items()) {
        if (!item || item->Name().isEmpty())
            continue;
        const vb::Variant& v = item->Value();
        if (!v.isObject() || v.object().isNothing() || v.object().isDead())
            continue;
        engine.AddObject(item->Name(), v, true);
    }
}

// Lines the wrapper puts before the body.
int wrapperHeadLines(ScriptWrapper kind)
{
    return kind == ScriptWrapper::GroupFilter ? 2 : 1;
}

// The error a failed script raises, from what the engine kept of the failure: the
// engine's line is one of the wrapped code, told the user as one of their script.
vb::Error scriptFailure(const vbs::ScriptError& se, const vb::Error& e, ScriptWrapper kind,
                        const QString& source)
{
    const int number = se.Number() ? se.Number() : e.number();
    const QString desc = se.Number() ? se.Description() : e.description();
    const int head = wrapperHeadLines(kind);
    const int bodyLine = se.Line() > head ? se.Line() - head : qMin(se.Line(), 1);
    return vb::Error(number, source,
                     CrLf + QStringLiteral("Line: ") + QString::number(bodyLine) + CrLf +
                         QStringLiteral("Column: ") + QString::number(se.Column()) + CrLf +
                         QStringLiteral("Text: ") + se.Text() + CrLf + desc);
}

const QString IncludeHead = QStringLiteral("#Include <");

// The ">" that ends a leading include line with a name; -1 when the text has none.
qsizetype includeLineEnd(const QString& text)
{
    if (!text.startsWith(IncludeHead))
        return -1;
    const qsizetype close = text.indexOf(QLatin1Char('>'), IncludeHead.size());
    return close > IncludeHead.size() ? close : -1;
}

} // namespace

QString WrapScript(ScriptWrapper kind, const QString& body)
{
    switch (kind) {
    case ScriptWrapper::Report:
        return QStringLiteral("Sub ReportScript()") + CrLf + body + CrLf +
               QStringLiteral("End Sub") + CrLf;
    case ScriptWrapper::Section:
        return QStringLiteral("Sub SectionScript()") + CrLf + body + CrLf +
               QStringLiteral("End Sub") + CrLf;
    case ScriptWrapper::GroupFilter:
        break;
    }
    return QStringLiteral("Function ShowRecord()") + CrLf + QStringLiteral("ShowRecord = True") +
           CrLf + body + CrLf + QStringLiteral("End Function") + CrLf;
}

QString ReportScriptKindName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("PreScript");
    case 1:
        return QStringLiteral("ShowScript");
    case 2:
        return QStringLiteral("PagePostScript");
    default:
        return QString();
    }
}

void ExpandInclude(Vorbook& report, QString& text)
{
    const qsizetype close = includeLineEnd(text);
    if (close < 0)
        return;
    const QString name = text.mid(IncludeHead.size(), close - IncludeHead.size());
    QString included;
    report.GetIncludeScript(name, included);
    text = included + CrLf + text.mid(close + 1);
}

namespace {

vb::Variant runScriptFrame(Vorbook& report, const QString& scriptText, ScriptWrapper kind,
                           VorGroup* group, VorSection* section, const QString& source, bool* ran)
{
    if (ran)
        *ran = false;
    QString text = scriptText.trimmed();
    if (text.isEmpty())
        return vb::Variant();
    ExpandInclude(report, text);
    if (ran)
        *ran = true;

    vbs::ScriptControl& engine = report.runtime().scriptControl();
    vb::Variant result;
    try {
        engine.SetLanguage(QStringLiteral("VBScript"));
        engine.Reset();
        engine.AddCode(WrapScript(kind, text));
        addScriptObjects(engine, report, group, section, kind);
        const QString proc = kind == ScriptWrapper::Report    ? QStringLiteral("ReportScript")
                             : kind == ScriptWrapper::Section ? QStringLiteral("SectionScript")
                                                              : QStringLiteral("ShowRecord");
        result = engine.Run(proc);
        engine.Reset();
    } catch (const vb::Error& e) {
        // The reset comes first: it frees what the script held, which may be what the
        // error's texts need.
        const vbs::ScriptError failed = engine.Error();
        try {
            engine.Reset();
        } catch (const vb::Error& stop) {
            // A Class_Terminate the reset ran was stopped (an interrupt, the step limit):
            // the run ends with that, unless it ended so already.
            const int number = failed.Number() ? failed.Number() : e.number();
            if (stop.number() != number)
                throw scriptFailure(engine.Error(), stop, kind, source);
        }
        throw scriptFailure(failed, e, kind, source);
    }
    return result;
}

} // namespace

vb::Variant RunScriptFrame(Vorbook& report, const QString& scriptText, ScriptWrapper kind,
                           VorGroup* group, VorSection* section, const QString& source, bool* ran)
{
    try {
        return runScriptFrame(report, scriptText, kind, group, section, source, ran);
    } catch (const std::bad_alloc&) {
        // An allocation that failed outside the engine's own guard (the wrapped text,
        // the error's position texts): the run fails with "Out of memory", without
        // them.
        throw vb::Error::runtime(vb::err::OutOfMemory, source);
    }
}

void CheckScriptSyntax(const Vorbook& report)
{
    vbs::ScriptControl checker;
    auto check = [&checker](const QString& scriptText, ScriptWrapper kind, const QString& source) {
        QString text = scriptText.trimmed();
        if (text.isEmpty())
            return;
        // The included text is the run's to fetch; the rest keeps its line numbers.
        if (const qsizetype close = includeLineEnd(text); close >= 0)
            text = text.mid(close + 1);
        try {
            checker.CheckCode(WrapScript(kind, text));
        } catch (const vb::Error& e) {
            throw scriptFailure(checker.Error(), e, kind, source);
        }
    };
    // The sources are those of the runs (Vorbook::RunReportScript, VorGroup::ShowRecord,
    // VorSection::RunSectionScript).
    const QString reportScripts[] = {report.PreScript, report.Script, report.PagePostScript};
    for (int kind = 0; kind < 3; ++kind)
        check(reportScripts[kind], ScriptWrapper::Report,
              QStringLiteral("Report(") + report.Name + QStringLiteral(").RunScript(") +
                  ReportScriptKindName(kind) + QLatin1Char(')'));
    for (const VorGroup* g = report.FirstGroup(); g; g = g->SubGroup()) {
        const QString group = QStringLiteral("Group(") + g->Name() + QStringLiteral(").RunScript(");
        check(g->PreScript, ScriptWrapper::GroupFilter, group + QStringLiteral("PreScript)"));
        check(g->Script, ScriptWrapper::GroupFilter, group + QStringLiteral("ShowScript)"));
        for (const VorSection* s : {g->Header(), g->Body(), g->Footer()}) {
            if (!s)
                continue;
            const QString section = s->Name() + QStringLiteral(".RunScript(");
            check(s->PreScript, ScriptWrapper::Section, section + QStringLiteral("PreScript)"));
            check(s->Script, ScriptWrapper::Section, section + QStringLiteral("ShowScript)"));
        }
    }
}
