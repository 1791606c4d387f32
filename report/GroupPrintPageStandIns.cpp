/*
 * Gives the group print loop section calls with fixed results, a script filter and a page reset.
 * printSection charges a visible section its minimum height and logs it in the current page's
 * history, which startNewPage empties. resumeSection and the other section hooks do no work.
 * runFilter wraps a filter body in a VBScript ShowRecord function and shows it the report, the
 * group and the report's script objects. It resets the shared engine before and after the run, on
 * failure as well.
 */
#include "report/GroupPrintSeams.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "propcache/PropertyCache.h"
#include "report/ScriptEngine.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

// Stand-ins until section printing comes: sections print their height without objects.
namespace seams {

// Only a section whose IsVisible() is exactly 1 uses height, its minimum height; any other value
// leaves h at 0. Either way done is true, so the print loop never has to resume the section.
void printSection(VorSection* s, qint32& h, bool& done)
{
    h = 0;
    done = true;
    if (s->IsVisible() != 1)
        return;
    h = s->CalcMinHeight();
    // When the report keeps a history of the current page, the section is pushed onto it under its
    // group's name (empty without a group), with its SectionType as the third argument.
    if (VorList* history = s->ParentReport ? s->ParentReport->HistoryOfCurrentPage() : nullptr) {
        const vb::Variant type = vb::Variant::fromLong(s->SectionType);
        history->PushItem(s->ParentGroup ? s->ParentGroup->Name() : QString(), nullptr, &type);
    }
}
// Nothing carries over a page break: no height, and done.
void resumeSection(VorSection*, qint32& h, bool& done)
{
    h = 0;
    done = true;
}
// The section hooks below take their arguments and do nothing.
void sectionScript(VorSection*, bool) {}
void resetFields(VorSection*) {}
void calculateValues(VorSection*) {}
void saveFieldStates(VorSection*) {}
void restoreFieldStates(VorSection*) {}
void calcCrossValues(VorSection*, const QString&) {}
void prePrintObjects(VorSection*) {}

bool runFilter(VorGroup* group, const QString& body, const QString& source)
{
    const QString text = body.trimmed();
    Vorbook* report = group->ParentReport();
    vbs::ScriptControl& engine = ScriptEngine();
    try {
        engine.SetLanguage(QStringLiteral("VBScript"));
        // Resetting first drops what an earlier script left in the shared engine, so the
        // ShowRecord added next is the only one.
        engine.Reset();
        // The body runs after ShowRecord = True, so an empty body, or one that never assigns
        // ShowRecord, keeps the record; only an assignment such as ShowRecord = False hides it.
        engine.AddCode(QStringLiteral("Function ShowRecord()\r\nShowRecord = True\r\n") + text +
                       QStringLiteral("\r\nEnd Function\r\n"));
        engine.AddObject(QStringLiteral("VorT"), vb::Variant::fromBorrowed(report), true);
        engine.AddObject(QStringLiteral("VorG"), vb::Variant::fromBorrowed(group), true);
        if (report && report->ScriptObjects) {
            PropertyCache& objs = *report->ScriptObjects;
            // The report's script objects are indexed from 1; an item without a name or without a
            // live object is not added.
            for (int i = 1; i <= objs.Count(); ++i) {
                auto item = objs.Item(vb::Variant::fromLong(i));
                const vb::Variant& v = item->Value();
                if (!item->Name().isEmpty() && v.isObject() && v.object().get())
                    engine.AddObject(item->Name(), v, true);
            }
        }
        // The result goes through vb::toBool, then the engine is reset so nothing of this filter
        // stays in it.
        const bool show = vb::toBool(engine.Run(QStringLiteral("ShowRecord")));
        engine.Reset();
        return show;
    } catch (const vb::Error& err) {
        const vbs::ScriptError& e = engine.Error();
        const QString description =
            QStringLiteral("\r\nLine: %1\r\nColumn: %2\r\nText: %3\r\n%4")
                .arg(e.Line())
                .arg(e.Column())
                .arg(e.Text(), e.Number() ? e.Description() : err.description());
        const int number = e.Number() ? e.Number() : err.number();
        engine.Reset();
        throw vb::Error(number, source, description);
    }
}

void startNewPage(Vorbook* report)
{
    // A new page starts with an empty page history and spans from 0 to the printable page height.
    if (VorList* history = report->HistoryOfCurrentPage())
        history->Clear();
    report->PageStart = 0;
    report->PageEnd = report->PrintablePageHeight();
}

} // namespace seams
