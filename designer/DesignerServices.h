#pragma once

#include "common/ErrorReport.h"
#include "preview/PreviewEngine.h"
#include "widgets/MessageBox.h"

#include <QString>
#include <functional>
#include <memory>

class DataTypeDefaults;
class ObjectClipboard;
class QWidget;
class VorGroup;
class VorGroupSection;
class VorSection;
class Vorbook;
struct ReportServices;
namespace gdi {
class PrinterCatalogue;
}
namespace vb {
class TemporaryFiles;
}

// The dialogs and services a designer window opens that live elsewhere. Each is
// optional: an empty one leaves its command doing nothing, and the program's main()
// hands in what exists. `owner` is the main window, which owns the dialogs.
struct DesignerDialogs
{
    // Report properties of a new report (its name, connection, page). True when the
    // user confirmed; the report's Name is then what the dialog set. From the Report
    // menu a confirmed dialog marks the report changed and redraws the bands. Without one, a
    // new report is named after what NewReport was given, else "Report1".
    std::function<bool(QWidget* owner, Vorbook& report)> reportProperties;
    std::function<void(QWidget* owner, Vorbook& report, VorGroup& group)> groupProperties;
    std::function<void(QWidget* owner, Vorbook& report, VorGroupSection& band)> sectionProperties;
    std::function<void(QWidget* owner, Vorbook& report, VorGroupSection& band)> objectProperties;
    std::function<void(QWidget* owner, Vorbook& report)> fieldDefaults;
    std::function<void(QWidget* owner, Vorbook& report)> shapeDefaults;
    std::function<void(QWidget* owner, Vorbook& report)> parameters;
    // Calls `added` after each insertion, while the dialog stays open for more: the
    // window shows the fields it selected.
    std::function<void(QWidget* owner, Vorbook& report, VorGroupSection& band,
                       const std::function<void()>& added)>
        insertQueryFields;
};

// What the designer program hands to its windows, built once by its main()
// (designerServices()). The reports a window opens get the report services, the
// printers and the one object clipboard of the program, so objects copied in one window
// paste into another.
struct DesignerServices
{
    // The program's message box; the main window makes itself the owner of its boxes.
    std::shared_ptr<MessageBoxServices> messageBox = std::make_shared<MessageBoxServices>();
    std::shared_ptr<const ReportServices> reports;
    std::shared_ptr<ObjectClipboard> clipboard;
    std::shared_ptr<const gdi::PrinterCatalogue> printers;
    PreviewServices preview;
    DesignerDialogs dialogs;

    // The Open and Save As file dialogs: the chosen path, empty when cancelled.
    // `initial` is the file name the dialog starts with. Tests answer them.
    std::function<QString(QWidget* owner, const QString& initial)> openFileName;
    std::function<QString(QWidget* owner, const QString& initial)> saveFileName;
    // The input box (prompt, title); an empty text when cancelled. An answer `accepts`
    // refuses (saying why itself, over the box it is handed) keeps the box open.
    using InputCheck = std::function<bool(QWidget* box, const QString& answer)>;
    std::function<QString(QWidget* owner, const QString& prompt, const QString& title,
                          const InputCheck& accepts)>
        inputBox;
    // Where a window's error messages go (a report it cannot open or save); empty: the
    // message box. A window working for an automation client holds them back while the
    // client's call runs.
    MessagePresenter errorMessages;
};

// Where the designer finds the user's field defaults (the main window keeps them); none
// before that window is made.
using FieldDefaultsSource = std::function<const DataTypeDefaults*()>;

// The program's dialogs: the report, group, section, object, field default, shape
// default, parameter and query field dialogs, sharing one message box, help window,
// colour dialog, script window and query builder. Inserted query fields take their
// sizes from `defaults`. A box a dialog shows belongs to that dialog; one shown for no
// window belongs to `messageBox`'s owner (none given: to no window).
DesignerDialogs designerDialogs(FieldDefaultsSource defaults,
                                const std::shared_ptr<MessageBoxServices>& messageBox = {});

// The Save As dialog of reports: the chosen path with ".vor" added when the name had no
// extension, empty when cancelled. It asks before it replaces a file, naming the file the
// extension makes. It starts in the folder of `initial` when that is a full path (the
// report's file), else in the last folder a report was opened from or saved to, with
// `initial`'s name.
QString saveReportFileName(QWidget* owner, const QString& initial);
// The Open dialog of reports: an existing file, empty when cancelled. It starts in the
// last folder a report was opened from or saved to; `initial` is a name to select or a
// pattern ("*.vor") the filter shows already.
QString openReportFileName(QWidget* owner, const QString& initial);

// The program's own: the print system's printers, the message box, font dialog and
// parameter prompt for the reports, the file dialogs and input box of the desktop, a
// fresh clipboard and the program's dialogs. The field defaults' format reaches new
// fields from `defaults`. Every save of the program (report files, PDF files, text
// exports, version-store copies) notes its named new file in `temporaries`, the
// program's vb::ProgramSaves.
DesignerServices designerServices(FieldDefaultsSource defaults,
                                  vb::TemporaryFiles* temporaries = nullptr);
