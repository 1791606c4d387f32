#pragma once

#include "preview/TextViewer.h"
#include "widgets/MessageBox.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class GDIPrinter;
class GDIScreen;
class Vorbook;
class VorPages;

namespace gdi {
class DrawingDevice;
}

// The page geometry of the last run, in millimetres.
struct PreviewPageGeometry
{
    qint32 PhysicalPageWidth = 0;
    qint32 PhysicalPageHeight = 0;
    qint32 PrinterHorzSize = 0;
    qint32 PrinterVertSize = 0;
};

// What the preview asks of the report's print run. The report's own members fill it
// (vorbookPreviewEngine); tests give it a page store filled by hand.
struct PreviewEngine
{
    std::function<bool(Vorbook&, GDIPrinter* printer, GDIScreen* screen, bool keepState)>
        PrintToPages;
    std::function<void(Vorbook&, gdi::DrawingDevice& destination, GDIPrinter* runPrinter,
                       qint32 from, qint32 to, qint16 copies, bool collate)>
        PrintPages;
    std::function<VorPages*(Vorbook&)> Pages;
    std::function<void(Vorbook&)> ClearPages;
    std::function<PreviewPageGeometry(Vorbook&)> Geometry;
    std::function<qint32(Vorbook&)> ReportTime;
};

// The preview over Vorbook's own print run.
PreviewEngine vorbookPreviewEngine();

// What a preview window takes from its program besides its printers: the print run it
// drives, how it opens a text export and its message box. The defaults are the
// report's own print run, the user's text viewer (OpenTextViewer) and boxes without an
// owner.
struct PreviewServices
{
    PreviewEngine engine = vorbookPreviewEngine();
    std::function<bool(const QString& path)> openTextViewer = &OpenTextViewer;
    std::shared_ptr<MessageBoxServices> messageBox = std::make_shared<MessageBoxServices>();
    // A failed print is shown as the error's number, "-" and its description; without,
    // as its description alone (the viewer's way with every error).
    bool printErrorNumber = true;
};
