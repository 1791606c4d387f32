/*
 * Forwards the group loop's section, field, filter and page calls to the report objects. Field
 * state saving and restoring walk only the section's field objects, and pre-print announcements go
 * through the add-in relay.
 */
#include "report/GroupPrintSeams.h"

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "report/Addins.h"
#include "report/Scripting.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

namespace seams {

namespace {
// Only objects of Field kind reach f, cast to VorField; RTF objects and shapes are passed over.
template <typename F> void eachField(VorSection* s, F&& f)
{
    for (const auto& o : s->VorObjs().list()) {
        if (o->kind() == IVorObject::Kind::Field)
            f(static_cast<VorField&>(*o));
    }
}
} // namespace

void printSection(VorSection* s, qint32& h, bool& done)
{
    s->PrintTo(h, done);
}
void resumeSection(VorSection* s, qint32& h, bool& done)
{
    s->ResumePrint(h, done);
}
void sectionScript(VorSection* s, bool fPreScript)
{
    s->RunSectionScript(fPreScript);
}
void resetFields(VorSection* s)
{
    s->ResetFields();
}
void calculateValues(VorSection* s)
{
    s->CalculateValues();
}
// A footer's trial calculation leaves its fields as they were.
void saveFieldStates(VorSection* s)
{
    // Calls must pair with restoreFieldStates around the trial calculation, or the footer keeps
    // the trial values.
    eachField(s, [](VorField& f) { f.SaveState(); });
}
void restoreFieldStates(VorSection* s)
{
    eachField(s, [](VorField& f) { f.RestoreState(); });
}
void calcCrossValues(VorSection* s, const QString& column)
{
    s->CalcCrossValues(column);
}
void prePrintObjects(VorSection* s)
{
    // Does nothing when the section's report has no add-ins.
    PrePrintInitialization(s->VorObjs());
}

bool runFilter(VorGroup* group, const QString& text, const QString& source)
{
    bool ran = false;
    // ran reports whether a filter script actually executed.
    const vb::Variant result = RunScriptFrame(
        *group->ParentReport(), text, ScriptWrapper::GroupFilter, group, nullptr, source, &ran);
    // A filter that did not run lets the record through; otherwise the result decides through
    // vb::toBool, so a script returning 0 gives false.
    return !ran || vb::toBool(result);
}

void startNewPage(Vorbook* report)
{
    report->StartNewPage();
}

} // namespace seams
