#pragma once

#include "platform/gdi/DrawingDevice.h"
#include "platform/gdi/Printers.h"

#include <functional>
#include <memory>

namespace gdi {
class DeviceContext;
}

// The printer device's font description.
struct PrinterFont
{
    QString Name = QStringLiteral("DejaVu Sans");
    double Size = 10.0; // points, four decimals
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    qint32 Weight = 400;
    qint32 Charset = 0;
};

// The printer device: binds one installed printer, keeps its paper and orientation,
// runs the print document and its pages, and draws through a device context over the
// printer. Coordinates are in ScaleMode units; the unit factors use 25.40002 mm per
// inch. Errors carry 0x80040000 and "GDIPrinter." sources.
class GDIPrinter : public gdi::DrawingDevice
{
public:
    // Binds the catalogue's default printer; when that one cannot be used, the next
    // printer that can, so one broken printer does not stop printing on the others.
    // Without a catalogue the device knows only the PDF-file printer.
    explicit GDIPrinter(std::shared_ptr<const gdi::PrinterCatalogue> printers = nullptr);
    ~GDIPrinter() override;
    GDIPrinter(const GDIPrinter&) = delete;
    GDIPrinter& operator=(const GDIPrinter&) = delete;

    Kind deviceKind() const override { return Kind::Printer; }

    qint32 Page() const override { return m_page; }
    qint32 DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(qint32 ipDrawWidth) override;
    float CurrentX() const { return m_currentX; }
    void setCurrentX(float ipCurrentX);
    float CurrentY() const { return m_currentY; }
    void setCurrentY(float ipCurrentY);
    qint32 ForeColor() const override { return m_foreColor; }
    void setForeColor(qint32 ipForeColor) override;
    qint32 DrawStyle() const override { return m_drawStyle; }
    void setDrawStyle(qint32 ipDrawStyle) override;
    qint32 FillStyle() const override { return m_fillStyle; }
    void setFillStyle(qint32 ipFillStyle) override;
    qint32 FillColor() const override { return m_fillColor; }
    void setFillColor(qint32 ipFillColor) override;
    qint32 DrawMode() const override { return m_drawMode; }
    void setDrawMode(qint32 ipDrawMode) override;
    const PrinterFont& Font() const { return m_font; }
    // Setting none raises "Font cannot be set to nothing !".
    void setFont(const PrinterFont* opFont);
    // Changes properties of the font; every change builds the device font again.
    void changeFont(const std::function<void(PrinterFont&)>& edit);
    qint32 FontAngle() const { return m_fontAngle; }
    void setFontAngle(qint32 ipFontAngle);
    gdi::HDC hdc() const override { return m_dc.get(); }
    QString DeviceName() const override { return m_deviceName; }
    bool printsDosCodePage() const override { return m_dosCodePage; }
    void setDeviceName(const QString& spDeviceName);
    QString DriverName() const { return m_driverName; }
    QString DocumentName() const { return m_documentName; }
    void setDocumentName(const QString& spDocumentName) { m_documentName = spDocumentName; }
    float MarginLeft() const;
    float MarginRight() const;
    float MarginTop() const;
    float MarginBottom() const;
    qint32 Width() const;
    void setWidth(qint32 ipWidth);
    qint32 Height() const;
    void setHeight(qint32 ipHeight);
    void SetUserPaperSize(qint32 ipWidth, qint32 ipHeight);
    qint16 PaperSize() const { return m_paperSize; }
    void setPaperSize(qint16 ipPaperSize);
    qint32 Orientation() const { return m_orientation; }
    void setOrientation(qint32 ipOrientation);
    qint32 ScaleMode() const override { return m_scaleMode; }
    void setScaleMode(qint32 ipScaleMode) override;
    float TwipsPerPixelX() const override;
    float TwipsPerPixelY() const override;
    void EndDoc() override;
    void KillDoc();
    void NewPage() override;
    void Print_(const QString& spText);
    void Line_(float x1, float y1, float x2, float y2, const vb::Variant& color = {},
               bool fpBox = false, bool fpFill = false) override;
    void Circle_(float x1, float y1, float x2, float y2, const vb::Variant& color = {}) override;
    void PaintPicture(const gdi::Picture& picture, float x1, float y1,
                      const vb::Variant& width1 = {}, const vb::Variant& height1 = {},
                      const vb::Variant& x2 = {}, const vb::Variant& y2 = {},
                      const vb::Variant& width2 = {}, const vb::Variant& height2 = {},
                      const vb::Variant& opcode = {}) override;
    void StartDocument(const QString& spDocName = QString());
    float FromTwip(float ipTwips, qint32 ipToScale, bool fpHorizantal,
                   gdi::HDC ipForhDC = nullptr) const;
    float ToTwip(float ipUnits, qint32 ipFromScale, bool fpHorizantal,
                 gdi::HDC ipForhDC = nullptr) const;
    float ScaleX(float value, qint32 fromScale, qint32 toScale) const;
    float ScaleY(float value, qint32 fromScale, qint32 toScale) const;
    float ScaleWidth() const;
    float ScaleHeight() const;

    bool documentOpen() const { return m_docOpen; }
    // The PDF-file printer writes a file rather than paper. Its next document goes to the
    // file set here, or, while that is empty, to the file the settings name.
    bool printsToFile() const { return m_dc && m_printer.pdf; }
    void setOutputFile(const QString& path) { m_outputFile = path; }
    // Raises, as StartDocument would, when the next document could not start because its
    // output file cannot be written (a missing folder, one that takes no new file, a
    // name longer than it takes): asked before a report runs, so that it fails at once
    // rather than once every page is laid out. Nothing for a printer without a file.
    void CheckOutputFile();
    // The printer surface, for tests and the print dialog; null without a context.
    gdi::PrinterSurface* printerSurface() const { return m_surface; }

private:
    void setUserSide(bool width, qint32 value);
    struct DevMode
    {
        qint16 paperSize = 0;
        qint16 orientation = 1;
        qint16 paperWidth = 0;  // tenths of a millimetre, for paper 256
        qint16 paperLength = 0; // tenths of a millimetre, for paper 256
    };

    void CreatePrnDC(const std::optional<gdi::PrinterInfo>& printer);
    void DestroyPrnDC();
    void ResetPrnDC();
    void GetMargins();
    void applyChange();
    bool applyDevMode(gdi::PrinterSurface& surface) const;
    void selectObjects();
    void rebuildPen();
    void rebuildBrush();
    void rebuildFont();
    int pixelAt(float v, bool horizontal) const;
    int pixelX(float v) const;
    int pixelY(float v) const;

    std::shared_ptr<const gdi::PrinterCatalogue> m_catalogue;
    std::unique_ptr<gdi::DeviceContext> m_dc;
    gdi::PrinterSurface* m_surface = nullptr; // owned by m_dc
    gdi::PrinterInfo m_printer;
    DevMode m_devMode;
    QString m_deviceName;
    bool m_dosCodePage = false; // what DrawingDevice::printsDosCodePage says of the name
    QString m_driverName;
    QString m_documentName;
    QString m_outputFile;
    bool m_docOpen = false;
    qint32 m_page = 0;
    qint32 m_orientation = 1;
    qint16 m_paperSize = 9;
    qint32 m_scaleMode = 1;
    int m_margins[4] = {0, 0, 0, 0}; // left, top, right, bottom in device pixels

    qint32 m_drawMode = 13;
    qint32 m_drawStyle = 0;
    qint32 m_drawWidth = 1;
    qint32 m_foreColor = 0;
    qint32 m_fillColor = 0;
    qint32 m_fillStyle = 1;
    PrinterFont m_font;
    qint32 m_fontAngle = 0;
    float m_currentX = 0;
    float m_currentY = 0;
    int m_lineHeight = 0;
    gdi::HPEN m_pen = nullptr;
    gdi::HBRUSH m_brush = nullptr;
    gdi::HFONT m_hfont = nullptr;
};
