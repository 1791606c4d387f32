// A section's part of printing: its script, the running sums, its objects on the
// current page, and continuing cut objects on the next page.
#include "report/VorSection.h"

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/Scripting.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/Vorbook.h"

// Sums are accumulated and the show script runs before visibility is checked, so the script can
// hide the section. A hidden section reports itself done and uses no height. Without autosize the
// section always takes its fixed Height and is done in one pass. With autosize it takes the
// objects' height plus AutoSizeGap and may continue on the next page.
void VorSection::PrintTo(qint32& ipPageHeightUsed, bool& fDone)
{
    ipPageHeightUsed = 0;
    AccumulateFieldSums();
    RunSectionScript(false);
    if (IsVisible() != 1) {
        fDone = true;
        return;
    }
    if (ParentReport)
        setRunTimeSectionID(ParentReport->NextRunTimeSectionID());
    qint32 used = 0;
    bool done = true;
    VorObjs().PrintTo(used, done);
    fDone = IsAutoSize == 0 ? true : done;
    ipPageHeightUsed = IsAutoSize == 1 ? used + AutoSizeGap : Height;
    if (ParentReport && ParentReport->HistoryOfCurrentPage()) {
        const vb::Variant type = vb::Variant::fromLong(SectionType);
        ParentReport->HistoryOfCurrentPage()->PushItem(
            ParentGroup ? ParentGroup->Name() : QString(), nullptr, &type);
    }
}

// Clearing m_sumsAccumulated lets the next run add this section's fields into the sums again.
void VorSection::resetRunState()
{
    rsSection = nullptr;
    m_currentHorzRepeat = 0;
    m_runTimeSectionID = 0;
    m_sumsAccumulated = false;
    if (m_objs)
        m_objs->resetRunState();
}

// A continued section always reports its objects' height plus AutoSizeGap, whatever IsAutoSize is,
// and it does not run the script or accumulate sums again.
void VorSection::ResumePrint(qint32& ipPageHeightUsed, bool& fDone)
{
    qint32 used = 0;
    bool done = true;
    VorObjs().ResumePrint(used, done);
    ipPageHeightUsed = used + AutoSizeGap;
    fDone = done;
}

// Runs at most once per run, because ResumePrint never reaches it and the flag blocks repeats. The
// sums live on the group above this section's group. Each sum item names a field of this section,
// and names without such a field are skipped. Example: a sum of 100 and a field value of "3000.1"
// give 3100.1.
void VorSection::AccumulateFieldSums()
{
    if (m_sumsAccumulated)
        return;
    m_sumsAccumulated = true;
    VorGroup* above = ParentGroup ? ParentGroup->ParentGroup() : nullptr;
    if (!above || !above->FieldSums)
        return;
    for (const auto& item : above->FieldSums->items()) {
        const std::shared_ptr<VorField> f = Fields(vb::Variant(item->Name()));
        if (!f)
            continue;
        // The field's value is data (a column's text, "3000.1") or text the engine wrote
        // in the locale: read as the engine reads data.
        const double sum = vb::dataNumber(item->Value()) + vb::dataVal(f->CalcValue());
        item->setValue(vb::Variant(sum));
    }
}

// A blank script is skipped. rsSection points at the group's record source only while the script
// runs, and it is cleared again on both a normal and a throwing exit.
void VorSection::RunSectionScript(bool fPreScript)
{
    const QString text = fPreScript ? PreScript : Script;
    if (text.trimmed().isEmpty())
        return;
    rsSection = ParentGroup ? ParentGroup->rsGroup() : nullptr;
    try {
        RunScriptFrame(
            *ParentReport, text, ScriptWrapper::Section, ParentGroup, this,
            Name() + QStringLiteral(".RunScript(") +
                (fPreScript ? QStringLiteral("PreScript") : QStringLiteral("ShowScript")) +
                QLatin1Char(')'));
    } catch (...) {
        rsSection = nullptr;
        throw;
    }
    rsSection = nullptr;
}

void VorSection::CalculateValues()
{
    VorObjs().CalculateValues();
}

void VorSection::ResetFields()
{
    VorObjs().ResetFields();
}

void VorSection::CalcCrossValues(const QString& ForValue)
{
    VorObjs().CalcCrossValues(ForValue);
}
