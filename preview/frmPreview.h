#pragma once

#include "output/GDIScreen.h"
#include "preview/PreviewEngine.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class GDIPrinter;
namespace gdi {
class PrinterCatalogue;
}
class IVorObject;
class QAction;
class QComboBox;
class QLabel;
class QScrollBar;
class QToolBar;
class QWheelEvent;
class Vorbook;
class VorPages;

// The page canvas: shows the screen device's picture box and reports the pointer.
class PreviewCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewCanvas(gdi::PictureBox& box, QWidget* parent);

Q_SIGNALS:
    void mouseMoved(QPointF pixels);
    void mouseReleased(QPointF pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    gdi::PictureBox& m_box;
};

// What the preview does on a toolbar button or a key: every button and every key the
// window answers is one of these.
enum class PreviewCommand
{
    FirstPage,
    PreviousPage,
    NextPage,
    LastPage,
    ZoomIn,
    ActualSize,
    ZoomOut,
    Print,
    ExportText,
    ScrollUp,
    ScrollDown,
    ScrollLeft,
    ScrollRight,
};

// The print preview: paginates a report for the chosen printer and shows its pages one
// at a time with zoom and scrolling; prints a page range through the print dialog and
// exports all pages as text. A click on the page outlines the section instance under it.
class frmPreview : public QDialog
{
    Q_OBJECT
public:
    // Lists the catalogue's printers; without one, the engine's PDF-file printer only.
    // Runs reports and opens text exports through `services` (see PreviewEngine.h).
    explicit frmPreview(QWidget* parent = nullptr,
                        std::shared_ptr<const gdi::PrinterCatalogue> printers = nullptr,
                        PreviewServices services = {});
    ~frmPreview() override;

    // Paginates opVorlane (or, without one, the report of the last Init again for the
    // printer chosen in the list) and shows page 1. ok is true only then.
    void Init(Vorbook* opVorlane, bool fpKeepState, bool& ok);
    // Where Init's failures go: by default the error report; a host that shows errors
    // itself (Vorpane's viewer control) takes them instead.
    void setErrorHandler(std::function<void(const vb::Error&)> handler)
    {
        m_errorHandler = std::move(handler);
    }
    // Text export of a run's pages (see ReportToText.h).
    void ReportToText(VorPages* pages, QString& fileName);

    // Controls, as the window names them.
    QToolBar* tbPreview;
    QComboBox* cbPrinters;
    PreviewCanvas* pbCanvas;
    // The area under the toolbar that shows the page; the canvas is clipped to it, so a
    // page scrolled up never covers the toolbar.
    QWidget* pageArea;
    QScrollBar* sbVert;
    QScrollBar* sbHorz;
    QWidget* picKose;
    // The zoom of the page shown, in per cent, beside the pointer's position.
    QLabel* lblZoom;
    QLabel* lblCoords;
    // A toolbar button by key ("firstpg", "print", …).
    QAction* button(const QString& key) const;
    // The toolbar button of a command; null for a command only a key runs.
    QAction* action(PreviewCommand command) const { return m_actions.value(command); }
    // Runs a command as its button or key does.
    void runCommand(PreviewCommand command);

    GDIScreen& screenDevice() { return m_screen; }
    gdi::PictureBox& canvasBox() { return *m_box; }
    GDIPrinter* printerDevice() const { return m_printer.get(); }
    Vorbook* report() const { return m_report; }
    // The recorded outline (left, top, right, bottom; all -1 for none) and section id.
    QRect outlineBox() const
    {
        return QRect(QPoint(m_outline[0], m_outline[1]), QPoint(m_outline[2], m_outline[3]));
    }
    const qint32* outline() const { return m_outline; }
    qint32 selectedSectionId() const { return m_selectedSection; }
    bool isUnloaded() const { return m_unloaded; }

    // The click handler of the canvas; X and Y in canvas units (millimetres).
    void pbCanvas_MouseUp(float X, float Y);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateCaption();
    void ShowPage();
    // The buttons' enabled states for page n of `count` and the zoom.
    void updateActions(qint32 n, qint32 count, double zoom);
    void Form_Resize();
    void Form_Unload();
    void cbPrinters_Click();
    void sbHorz_Change();
    void sbVert_Change();
    void pbCanvas_MouseMove(float X, float Y);
    void wheelScroll(QWheelEvent* event);
    void PrintReport();
    QString askPdfFile();
    // Says that printing failed, as the services ask (with the number or without).
    void showPrintFailure(int number, const QString& description);
    void ExportText();
    bool IsPointInObject(IVorObject& object, qint32 X, qint32 Y) const;
    void drawOutline(const qint32 box[4]);
    void clearOutline();
    void placeCanvas();
    void sizeCanvas();
    VorPages* pages() const;
    bool hasRun() const;
    float twipsPerPixel() const;
    qint32 toolbarHeight() const;

    std::unique_ptr<gdi::PictureBox> m_box;
    GDIScreen m_screen;
    std::shared_ptr<const gdi::PrinterCatalogue> m_catalogue;
    PreviewServices m_services;
    std::unique_ptr<GDIPrinter> m_printer;
    Vorbook* m_report = nullptr;
    bool m_keepState = false;
    bool m_running = false;
    bool m_unloaded = false;
    qint32 m_outline[4] = {-1, -1, -1, -1};
    qint32 m_selectedSection = -1;
    QHash<PreviewCommand, QAction*> m_actions;
    std::function<void(const vb::Error&)> m_errorHandler;
    // False until the first run is shown: the bars and the printer list set while
    // loading neither scroll nor paginate.
    bool m_runShown = false;
};
