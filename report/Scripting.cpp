#include "report/Scripting.h"

#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"
#include "report/ReportRuntime.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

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
    static const QString head = QStringLiteral("#Include <");
    if (!text.startsWith(head))
        return;
    const qsizetype close = text.indexOf(QLatin1Char('>'), head.size());
    if (close < 0)
        return;
    const QString name = text.mid(head.size(), close - head.size());
    if (name.isEmpty())
        return;
    QString included;
    report.GetIncludeScript(name, included);
    text = included + CrLf + text.mid(close + 1);
}

vb::Variant RunScriptFrame(Vorbook& report, const QString& scriptText, ScriptWrapper kind,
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
        const vbs::ScriptError& se = engine.Error();
        int number = se.Number() ? se.Number() : e.number();
        const QString desc = se.Number() ? se.Description() : e.description();
        const QString line = QString::number(se.Line());
        const QString column = QString::number(se.Column());
        const QString failing = se.Text();
        engine.Reset();
        throw vb::Error(number, source,
                        CrLf + QStringLiteral("Line: ") + line + CrLf + QStringLiteral("Column: ") +
                            column + CrLf + QStringLiteral("Text: ") + failing + CrLf + desc);
    }
    return result;
}
