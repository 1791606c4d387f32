#pragma once

#include <QtGlobal>
#include <functional>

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
// (installVorbookPreviewEngine); tests give it a page store filled by hand.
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

void setPreviewEngine(PreviewEngine engine);
const PreviewEngine& previewEngine();

// Makes the preview run reports through Vorbook's own print run.
void installVorbookPreviewEngine();
