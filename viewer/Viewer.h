#pragma once

#include "preview/PreviewEngine.h"

#include <QWidget>
#include <memory>

class Vorbook;
class frmPreview;
struct ReportServices;
namespace gdi {
class PrinterCatalogue;
}

// What the viewer control hands to each report it opens and to the report's preview.
// Vorpane's main() builds it (vorpaneServices()); what is left out is the engine's.
struct ViewerServices
{
    // The printers reports print on and the preview lists; without, the engine's
    // PDF-file printer only.
    std::shared_ptr<const gdi::PrinterCatalogue> printers;
    // The reports' add-in factory, font dialog, message box, parameter prompt, ...
    std::shared_ptr<const ReportServices> reports;
    // The preview's print run and text viewer.
    PreviewServices preview;
};

// The report viewer control of Vorpane: loads a report file, runs it through the
// engine (which asks for its parameters) and shows its pages in the preview.
class Viewer : public QWidget
{
    Q_OBJECT
public:
    explicit Viewer(QWidget* parent = nullptr, ViewerServices services = {});
    ~Viewer() override;

    // Places the control in its container; all four in twips.
    void Move(float left, float top, float width, float height);
    // Loads the report file and shows its first page. Raises an error with a
    // description when the file cannot be read, does not load (the reason follows
    // the path), or the run fails (the run's own error).
    void OpenReportFile(QString& path);

    Vorbook* report() const { return m_report.get(); }
    // The preview: of the report shown, or, when none is, an empty one with its toolbar.
    frmPreview* preview() const { return m_preview; }

Q_SIGNALS:
    // The preview's caption (report name, page, run time) whenever it changes.
    void captionChanged(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void closePreview();
    // Replaces the preview with a new, empty one.
    void newPreview();

    ViewerServices m_services;
    std::unique_ptr<Vorbook> m_report;
    frmPreview* m_preview = nullptr;
};
