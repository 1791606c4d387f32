// Rich-text objects on pages and devices: heights, cutting at the page end, drawing.
#include "objects/VorRTF.h"

#include "common/Helpers.h"
#include "objects/VorCanvas.h"
#include "objects/frmRtfTemp.h"
#include "output/GDIPrinter.h"
#include "output/GDIScreen.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawingDevice.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "report/ReportRuntime.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <QGuiApplication>
#include <optional>
#include <type_traits>

namespace {

qint32 whole(double x)
{
    return vb::roundToLong(x);
}

// The report's measuring device during a run. Outside a print run (the designer,
// scripts) there is none: text is then measured on the report's display device, at the
// display's resolution, without a device context.
gdi::DrawingDevice& runDevice(Vorbook& report)
{
    if (gdi::DrawingDevice* d = report.RunDevice())
        return *d;
    return report.runtime().display();
}

// The rich-text box of the object's report. An object outside a report (a default
// object, one not placed yet) lays out in a box of its own for the one call.
class BoxFor
{
public:
    explicit BoxFor(Vorbook* report)
        : m_box(report ? &report->runtime().richTextBox() : &m_own.emplace())
    {}
    frmRtfTemp* operator->() const { return m_box; }

private:
    std::optional<frmRtfTemp> m_own; // before m_box: it is made while m_box is set
    frmRtfTemp* m_box;
};

gdi::HDC hdcOf(const gdi::DrawingDevice& device)
{
    if (const auto* screen = dynamic_cast<const GDIScreen*>(&device); screen && !screen->Surface())
        return nullptr;
    return device.hdc();
}

} // namespace

// Text height on the run device, and the frame around it, in whole millimetres: of the
// text from character `first` on.
VorRTF::Measured VorRTF::MeasureText(const QString& text, int first)
{
    Vorbook* report = ParentReport();
    // Text layout needs the GUI application (fonts); a process without one (a console
    // tool reading reports) keeps the designed height instead of aborting.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const qint32 h = Height();
        return {h, h};
    }
    gdi::DrawingDevice& device = runDevice(*report);
    richedit::TwipsRect rect;
    qint32 background = 0;
    rect = DeviceRect(device, 0, 0, rect, background, -1);
    // Measured at the printed width: a zoomed preview draws the text laid out at that
    // width, so its box must be as tall as the text there.
    if (const double s = report->ScaleFactor; s != 1.0 && s > 0) {
        rect.left = whole(rect.left / s);
        rect.right = whole(rect.right / s);
    }
    frmRtfTemp& form = report->runtime().richTextBox();
    form.RTF.setTextRTF(text);
    const qint32 m = form.MeasureRTF(hdcOf(device), rect, first);
    const VorObject& o = VorObj();
    qint32 b = 0;
    if (o.DrawStyle != 5) {
        b = whole(o.DrawWidth * report->ScaleFactor);
        if (b < 1)
            b = 1;
    }
    const double ty = device.TwipsPerPixelY();
    return {whole((ty * 2 * b + m) / TwipsPerMillimetre + 0.5),
            whole((ty * b + m) / TwipsPerMillimetre + 0.5)};
}

// The rest of a split text as RTF, written when it is asked for.
void VorRTF::writeRest()
{
    if (m_restOf.isEmpty())
        return;
    const BoxFor form(ParentReport());
    form->RTF.setTextRTF(m_restOf);
    const int n = form->RTF.textLength();
    form->RTF.select(m_restAt, n - m_restAt);
    m_calcText = form->RTF.selRTF();
    m_restOf.clear();
}

QString VorRTF::CalculateValue()
{
    writeRest();
    if (m_valueState == 0) {
        if (EvaluateValue != 0) {
            Vorbook* report = ParentReport();
            if (report->fPrinting())
                m_calcText = report->runtime().richTextBox().CalculateValue(
                    *report, ParentSection()->ParentGroup, Value, m_valueState);
        } else {
            m_valueState = 1;
            m_calcText = Value;
        }
    }
    return m_calcText;
}

richedit::TwipsRect VorRTF::DeviceRect(gdi::DrawingDevice& device, qint32 X, qint32 Y,
                                       richedit::TwipsRect& rect, qint32& background, qint32 h)
{
    const VorObject& o = VorObj();
    // Keeps the text clear of the frame.
    qint32 p = 0;
    if (o.DrawStyle != 5) {
        p = o.DrawWidth;
        if (o.DrawStyle != 6 && o.DrawWidth > 1)
            p = o.DrawWidth / 2 + 1;
        if (p < 1)
            p = 1;
    }
    background = o.FillStyle == 0 ? o.FillColor : 0xFFFFFF;
    if (h < 1) {
        h = m_calculatedHeight;
        if (h < 1)
            h = o.Height();
    }
    const double s = ParentReport()->ScaleFactor;
    const double tx = device.TwipsPerPixelX();
    const double ty = device.TwipsPerPixelY();
    const double T = TwipsPerMillimetre;
    rect.left = whole((X * T + tx * p) * s);
    rect.top = whole((Y * T + ty * p) * s);
    rect.right = whole(((double(X) + o.Width()) * T - tx * p) * s);
    rect.bottom = whole(((double(Y) + h) * T - ty * p) * s);
    return rect;
}

void VorRTF::UpdateHeights()
{
    m_calculatedHeight = m_boxHeight = VorObj().Height();
    VorSection* section = ParentSection();
    if ((CanShrink == 0 && CanExpand == 0) || !section || section->IsAutoSize == 0)
        return;
    CalcHeight();
}

void VorRTF::PrintTo(gdi::DrawingDevice& destination, qint32& PrintX, qint32& PrintY)
{
    VorObject& o = VorObj();
    m_calculatedHeight = o.Height();
    IsPrintingComplete = true;
    if (Visible() == 0)
        return;
    o.PrintTo(destination, PrintX, PrintY);
    writeRest();
    if (m_calcText.isEmpty())
        return;
    UpdateHeights();
    const double s = ParentReport()->ScaleFactor;
    const float x1 = float(PrintX * s);
    const float y1 = float(PrintY * s);
    const float x2 = float((double(PrintX) + o.Width()) * s);
    const float y2 = float((double(PrintY) + m_boxHeight) * s);
    const vb::Variant pen = vb::Variant::fromLong(o.ForeColor);
    if (o.FillStyle == 0)
        destination.Line_(x1, y1, x2, y2, pen, true, true);
    richedit::TwipsRect rect;
    qint32 background = 0;
    rect = DeviceRect(destination, PrintX, PrintY, rect, background, m_calculatedHeight);
    // The printer's document opens with the first drawing; text alone would be lost.
    if (auto* printer = dynamic_cast<GDIPrinter*>(&destination))
        printer->StartDocument();
    frmRtfTemp& form = ParentReport()->runtime().richTextBox();
    form.RTF.setTextRTF(m_calcText);
    double zoom = s;
    form.RenderRTF(destination.hdc(), rect, background, zoom);
    gdi::SetBkMode(destination.hdc(), gdi::TRANSPARENT);
    if (o.FillStyle != 0 && o.FillStyle != 1)
        destination.Line_(x1, y1, x2, y2, pen, true, true);
    destination.Line_(x1, y1, x2, y2, pen, true, false);
}

void VorRTF::PrintToCopy(VorRTF& copy, qint32& PrintX, qint32& PrintY)
{
    m_calculatedHeight = VorObj().Height();
    PrintRemainder(copy, false);
    PrintX = copy.Left();
    PrintY = copy.Top();
}

void VorRTF::ResumePrintTo(VorRTF& copy)
{
    PrintRemainder(copy, true);
}

void VorRTF::PrintRemainder(VorRTF& copy, bool continuing)
{
    DupplicateTo(copy, true);
    qint32 x = 0;
    qint32 y = 0;
    VorObj().PlaceCopy(copy.VorObj(), x, y);
    Vorbook* report = ParentReport();
    if (continuing) {
        copy.Value = Value;
        if (m_restOf.isEmpty())
            copy.setCalcValue(m_calcText);
        else
            copy.setCalcRest(m_restOf, m_restAt);
        // The rest starts at the top of the free area, inside the user's top margin.
        copy.VorObj().setTop(report->PageStart + report->UserMarginTop);
    } else {
        CalculateValue();
        copy.Value = Value;
        copy.setCalcValue(m_calcText);
        if (CanSplit == 0 || ParentSection()->IsAutoSize == 0) {
            IsPrintingComplete = true;
            HeightOfPrintedPart = CalcHeight();
            return;
        }
    }
    // A continuation starts on a fresh page: when not even one line fits there, it
    // never will, so the copy takes at least its first line.
    QString restOf;
    int restAt = 0;
    const bool more = copy.SplitAt(continuing, restOf, restAt);
    if (more)
        setCalcRest(restOf, restAt);
    else
        setCalcValue(QString());
    HeightOfPrintedPart = copy.HeightOfPrintedPart;
    copy.VorObj().setHeight(HeightOfPrintedPart);
    IsPrintingComplete = !more;
}

QString VorRTF::Split(bool continuing)
{
    QString restOf;
    int restAt = 0;
    if (!SplitAt(continuing, restOf, restAt))
        return QString();
    frmRtfTemp& form = ParentReport()->runtime().richTextBox();
    form.RTF.setTextRTF(restOf);
    form.RTF.select(restAt, form.RTF.textLength() - restAt);
    return form.RTF.selRTF();
}

bool VorRTF::SplitAt(bool continuing, QString& restOf, int& restAt)
{
    Vorbook* report = ParentReport();
    const qint32 available = report->PageHeightRemained() - (Top() - report->PageStart);
    gdi::DrawingDevice& device = runDevice(*report);
    UpdateHeights();
    HeightOfPrintedPart = m_calculatedHeight;
    if (m_calculatedHeight <= available) {
        VorObj().setHeight(m_calculatedHeight);
        writeRest(); // the copy keeps all that is left
        return false;
    }
    richedit::TwipsRect rect;
    qint32 background = 0;
    rect = DeviceRect(device, 0, 0, rect, background, available);
    frmRtfTemp& form = report->runtime().richTextBox();
    // The text this part is cut from, and where the part starts in it.
    const QString text = m_restOf.isEmpty() ? m_calcText : m_restOf;
    const int from = m_restOf.isEmpty() ? 0 : m_restAt;
    form.RTF.setTextRTF(text);
    const int n = form.RTF.textLength();
    double zoom = report->ScaleFactor;
    QString first;
    int next = form.SplitRTFAt(hdcOf(device), rect, from, first, background, zoom);
    if (continuing && first.isEmpty() && next < n) {
        // Grow the rectangle until the first line goes in.
        qint32 h = available < 1 ? 1 : available;
        while (first.isEmpty() && next < n && h < m_calculatedHeight) {
            h = h * 2 < m_calculatedHeight ? h * 2 : m_calculatedHeight;
            rect = DeviceRect(device, 0, 0, rect, background, h);
            form.RTF.setTextRTF(text);
            next = form.SplitRTFAt(hdcOf(device), rect, from, first, background, zoom);
        }
        if (first.isEmpty()) {
            // All that is left, as it is.
            if (from == 0) {
                first = text;
            } else {
                form.RTF.setTextRTF(text);
                form.RTF.select(from, n - from);
                first = form.RTF.selRTF();
            }
            next = n;
        }
    }
    setCalcValue(first);
    UpdateHeights();
    HeightOfPrintedPart = m_calculatedHeight;
    if (next >= n)
        return false;
    restOf = text;
    restAt = next;
    return true;
}

bool VorRTF::LoadFile(const QString& fileName)
{
    Vorbook* report = ParentReport();
    const BoxFor form(report);
    form->RTF.loadFile(fileName);
    Value = form->RTF.textRTF();
    // The box is let go of once the file is read: a later use starts with a fresh one.
    if (report)
        report->runtime().unloadRichTextBox();
    return true;
}

void VorRTF::Draw(bool fpDrawSelection, bool fpRefreshCanvas)
{
    VorObject& o = VorObj();
    VorCanvas* canvas = o.Canvas();
    if (!canvas)
        return;
    const float x1 = float(o.X1), y1 = float(o.Y1), x2 = float(o.X2), y2 = float(o.Y2);
    if (fpRefreshCanvas)
        canvas->DrawRuler(0, 1);
    o.Draw(fpDrawSelection, true);
    const gdi::HDC dc = canvas->hdc();
    if (o.fMoving || Value.isEmpty()) {
        canvas->DrawRectangle(x1, y1, x2, y2);
    } else {
        qint32 p = 0;
        if (o.DrawStyle != 5) {
            p = o.DrawWidth;
            if (o.DrawStyle != 6 && o.DrawWidth > 1)
                p = o.DrawWidth / 2 + 1;
            if (p < 1)
                p = 1;
        }
        qint32 background = o.FillStyle == 0 ? o.FillColor : 0xFFFFFF;
        if (o.FillStyle == 0)
            canvas->DrawRectangle(x1, y1, x2, y2);
        // Screen twips per pixel, without the report's zoom.
        const double dpiX = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
        const double dpiY = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
        const double tx = 1440.0 / (dpiX > 0 ? dpiX : 96);
        const double ty = 1440.0 / (dpiY > 0 ? dpiY : 96);
        const double T = TwipsPerMillimetre;
        richedit::TwipsRect rect;
        rect.left = whole(o.Left() * T + tx * p);
        rect.top = whole(o.Top() * T + ty * p);
        rect.right = whole(o.Right() * T - tx * p);
        rect.bottom = whole(o.Bottom() * T - ty * p);
        const BoxFor form(ParentReport());
        form->RTF.setTextRTF(Value);
        double zoom = 1.0;
        form->RenderRTF(dc, rect, background, zoom);
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        if (o.FillStyle != 0 && o.FillStyle != 1)
            canvas->DrawRectangle(x1, y1, x2, y2);
    }
    if (!o.fMoving && o.Visible == 0) {
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        gdi::SetBkColor(dc, 0xFFFFFF);
        VorObject::SetHiddenMarkerPen(*canvas);
        canvas->DrawRectangle(x1, y1, x2, y2);
    }
    if (fpRefreshCanvas)
        canvas->DrawRuler(0, 1);
}
