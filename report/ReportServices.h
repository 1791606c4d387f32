#pragma once

#include "common/ErrorReport.h"
#include "report/Addins.h"
#include "report/KelFont.h"

#include <QString>
#include <functional>
#include <memory>

class VorSection;
class Vorbook;
namespace vb {
class TemporaryFiles;
}

// Asks the user for a report's visible parameters before a run.
class ParameterPrompt
{
public:
    virtual ~ParameterPrompt() = default;
    // Shows the visible parameters; false when the user cancelled.
    virtual bool Prompt(Vorbook& report) = 0;
};

// What a report takes from the program around it. Each program builds its own in one
// place and hands it to the reports it makes (Vorbook::setServices); a report given
// none has the engine's, which is what a run without windows needs. Copies are cheap
// to make and nothing in here is shared between programs or reports behind their back.
struct ReportServices
{
    // Makes an add-in by class name; null when it cannot. The engine's loads the plugin
    // the machine-wide list names; without a factory no add-in is made, and the ones a
    // file names are dropped.
    std::function<std::shared_ptr<vb::Object>(const QString& className)> addinFactory =
        &CreateAddin;
    // Asked before a run when a parameter is visible and not given. Without one the run
    // goes on with the values the parameters hold.
    std::shared_ptr<ParameterPrompt> parameterPrompt;
    // The font dialog behind KelFont::Choose. Without one nothing is shown and Choose
    // answers false.
    KelFont::Chooser fontChooser;
    // Shows the errors the report reports itself (saving). Without one they go to the
    // diagnostic output.
    MessagePresenter messagePresenter;
    // The text format new fields start with (the designer's defaults); empty without.
    std::function<QString()> newFieldTextFormat;
    // Told of every section about to print (with the page cursor) and of every page
    // break of the run (section null). Tests follow the pagination with it.
    std::function<void(VorSection* section, qint32 pageStart)> printObserver;
    // The numbers "@pagenumber@" and "@pagecount@" stand for; without them the report's
    // own (CurrentPageNumber, TotalPageCount). Tests number pages with them.
    std::function<qint32(const Vorbook& report)> pageNumber;
    std::function<qint32(const Vorbook& report)> pageCount;
    // The bytes the report's scripts may hold together (their values, variables, compiled
    // code and what the objects they create hold); past it a script fails with "Out of
    // memory" (7). 0: a quarter of the machine's memory.
    qint64 scriptMemoryLimit = 0;
    // Where the report's own saves (its file, its text export, a new protection key)
    // note a named new file while it exists, for the program to remove when a signal
    // ends it (vb::ProgramSaves, which the program's main makes); none: not noted.
    vb::TemporaryFiles* temporaries = nullptr;
};

// The engine's services: add-ins from the machine-wide list and nothing else. One shared
// instance; it cannot be changed, so sharing it shares nothing.
std::shared_ptr<const ReportServices> engineReportServices();
