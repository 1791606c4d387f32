/*
 * Gives the group print loop section calls with fixed results, a page reset and record-set calls
 * that raise. Sections are charged their minimum height and logged in the page history that
 * startNewPage clears. Opening, reading or moving a record set throws one Automation error, while
 * the calls that close a set or stash its records do nothing.
 */
#include "report/GroupPrintSeams.h"

#include "platform/vb/Error.h"
#include "report/VorList.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

// Stand-ins until section printing and record sets come: sections print their height
// without objects, and record sets are not available.
namespace seams {

namespace {
// Marked noreturn, so the bool and Variant functions below that only call it need no return
// statement.
[[noreturn]] void noRecords()
{
    throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorDataSet"),
                    QStringLiteral("Record sets are not available"));
}
} // namespace

// A section counts as visible only when IsVisible() is exactly 1; it is then charged its minimum
// height and pushed onto the current page's history, if there is one. done is always true.
void printSection(VorSection* s, qint32& h, bool& done)
{
    h = 0;
    done = true;
    if (s->IsVisible() != 1)
        return;
    h = s->CalcMinHeight();
    if (VorList* history = s->ParentReport ? s->ParentReport->HistoryOfCurrentPage() : nullptr) {
        const vb::Variant type = vb::Variant::fromLong(s->SectionType);
        history->PushItem(s->ParentGroup ? s->ParentGroup->Name() : QString(), nullptr, &type);
    }
}
// A page break leaves nothing to resume: no height, and done.
void resumeSection(VorSection*, qint32& h, bool& done)
{
    h = 0;
    done = true;
}
void sectionScript(VorSection*, bool) {}
void resetFields(VorSection*) {}
void calculateValues(VorSection*) {}
void saveFieldStates(VorSection*) {}
void restoreFieldStates(VorSection*) {}
void calcCrossValues(VorSection*, const QString&) {}
void prePrintObjects(VorSection*) {}

// Empties the page history and makes the page run from 0 to the printable height.
void startNewPage(Vorbook* report)
{
    if (VorList* history = report->HistoryOfCurrentPage())
        history->Clear();
    report->PageStart = 0;
    report->PageEnd = report->PrintablePageHeight();
}
// The text is left unchanged.
void expandInclude(Vorbook*, QString&) {}

// Every call that opens, reads or moves a record set raises the error from noRecords. closeSet,
// setUseCache, pushRecords and popRecords do nothing, so closeSet after a failed open raises no
// second error.
void openSet(VorDataSet*) { noRecords(); }
bool atEOF(VorDataSet*) { noRecords(); }
void moveNext(VorDataSet*) { noRecords(); }
void movePrevious(VorDataSet*) { noRecords(); }
bool isLastData(VorDataSet*) { noRecords(); }
void closeSet(VorDataSet*) {}
vb::Variant field(VorDataSet*, const QString&) { noRecords(); }
void setUseCache(VorDataSet*, bool) {}
void pushRecords(VorDataSet*) {}
void popRecords(VorDataSet*) {}

} // namespace seams
