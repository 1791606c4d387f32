// A minimal group walk used until the full record loop and pagination are built:
// one instance per group, sections placed one below the other, cut sections
// continued on new pages.
#include "report/VorGroup.h"

#include "report/Addins.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

namespace {

void printSection(Vorbook& report, VorSection* s)
{
    if (!s)
        return;
    s->RunSectionScript(true);
    if (s->IsVisible() == 1 && s->CalcMinHeight() > report.PageHeightRemained())
        report.StartNewPage();
    qint32 used = 0;
    bool done = true;
    s->PrintTo(used, done);
    report.PageStart += used;
    while (!done) {
        report.StartNewPage();
        s->ResumePrint(used, done);
        report.PageStart += used;
    }
}

} // namespace

void VorGroup::PrintTo()
{
    Vorbook* report = ParentReport();
    if (!report)
        return;
    if (Body()) {
        Body()->ResetFields();
        printSection(*report, Body());
        return;
    }
    if (Header())
        Header()->ResetFields();
    if (Footer())
        Footer()->ResetFields();
    printSection(*report, Header());
    if (SubGroup())
        SubGroup()->PrintTo();
    printSection(*report, Footer());
}

void VorGroup::InitAddins()
{
    ::InitAddins(*this);
}
