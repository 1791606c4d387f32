#pragma once

#include <QWidget>
#include <memory>

class Vorbook;
class frmPreview;
namespace gdi {
class PrinterCatalogue;
}

// The report viewer control of Vorpane: loads a report file, runs it through the
// engine (which asks for its parameters) and shows its pages in the preview.
class Viewer : public QWidget
{
    Q_OBJECT
public:
    // Reports print on the catalogue's printers; without one, on the engine's
    // PDF-file printer only.
    explicit Viewer(QWidget* parent = nullptr,
                    std::shared_ptr<const gdi::PrinterCatalogue> printers = nullptr);
    ~Viewer() override;

    // Places the control in its container; all four in twips.
    void Move(float left, float top, float width, float height);
    // Loads the report file and shows its first page. Raises an error with a
    // description when the file cannot be read, does not load (the reason follows
    // the path), or the run fails (the run's own error).
    void OpenReportFile(QString& path);

    Vorbook* report() const { return m_report.get(); }
    frmPreview* preview() const { return m_preview; }

Q_SIGNALS:
    // The preview's caption (report name, page, run time) whenever it changes.
    void captionChanged(const QString& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void closePreview();

    std::shared_ptr<const gdi::PrinterCatalogue> m_catalogue;
    std::unique_ptr<Vorbook> m_report;
    frmPreview* m_preview = nullptr;
};
