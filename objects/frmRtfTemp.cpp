/*
 * Drives the report's hidden rich-text box RTF: each public call lays the box's text out with
 * formatRange at the device's resolution to draw it, measure its height or find where a rectangle
 * is full. RenderRTF draws straight onto the device at zoom 1 and otherwise through a memory
 * bitmap stretched onto it; SplitRTF and SplitRTFAt turn the cut position into rich-text pieces by
 * selecting ranges. CalculateValue loads rich text and runs three replacement passes in a fixed
 * order, "@" variables, then "[" columns, then "{" fields, each through the caller's evaluator or
 * the report's default.
 */
#include "objects/frmRtfTemp.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"

#include "report/Placeholders.h"

#include <QPainter>
#include <QTextDocument>
#include <algorithm>

namespace {

// Rounds to the nearest whole number, halves to even; 6 when it does not fit.
qint32 whole(double x)
{
    return vb::roundToLong(x);
}

// Raises a division-by-zero error instead of giving an infinite result, as when a device reports
// no resolution.
double checkedDiv(double a, double b)
{
    if (b == 0)
        throw vb::Error::runtime(vb::err::DivisionByZero, QStringLiteral("frmRtfTemp"));
    return a / b;
}

VorGroup& groupOf(VorGroup* group)
{
    // Only the default evaluators need the group dereferenced, so a caller's own evaluator may be
    // handed a null group.
    if (!group)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet, QStringLiteral("frmRtfTemp"));
    return *group;
}

// The report's placeholder expansion, in text mode (not query literals).
QString defaultSpecial(Vorbook& report, VorGroup* group, const QString& name, quint8& state,
                       bool first, bool any)
{
    // state passes by reference, so the expansion can change the value the caller keeps.
    return EvalSpecialValue(report, groupOf(group), name, state, false, first, any);
}
QString defaultQueryField(Vorbook& report, VorGroup* group, const QString& name)
{
    return ParseQueryFields(report, groupOf(group), name);
}
QString defaultReportField(Vorbook& report, VorGroup* group, const QString& name)
{
    return ParseReportFieldValue(report, groupOf(group), name);
}

} // namespace

qint32 frmRtfTemp::RenderRTF(gdi::HDC hdc, richedit::TwipsRect& rc, qint32& BackColor, double& Zoom)
{
    // The back colour is set even without a device; with no device nothing is laid out and 0 is
    // returned.
    RTF.setBackColor(richedit::colorFromLong(BackColor));
    if (!hdc)
        return 0;
    const double dpiX = gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSX);
    const double dpiY = gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSY);
    // At zoom 1, rc is turned into pixels at 1440 / dpi twips per pixel and widened by 4 pixels on
    // each side for the painting bounds: at 96 dpi a left edge of 1440 twips is pixel 96, bounds
    // from 92.
    if (Zoom == 1.0) {
        qint32 result = 0;
        bool drawn = false;
        const double tx = checkedDiv(1440.0, dpiX);
        const double ty = checkedDiv(1440.0, dpiY);
        const QRect bounds(QPoint(int(rc.left / tx) - 4, int(rc.top / ty) - 4),
                           QPoint(int(rc.right / tx) + 4, int(rc.bottom / ty) + 4));
        hdc->drawWith(bounds, [&](QPainter& p) {
            result = RTF.formatRange(&p, dpiX, dpiY, rc).nextChar;
            drawn = true;
        });
        if (!drawn) // nothing can be drawn now (a printer between documents)
            result = RTF.formatRange(nullptr, dpiX, dpiY, rc).nextChar;
        return result;
    }

    // Laid out at the unzoomed size, drawn scaled through a white memory bitmap.
    const double tx = checkedDiv(1440.0, dpiX);
    const double ty = checkedDiv(1440.0, dpiY);
    const double w = double(rc.right) - rc.left;
    const double h = double(rc.bottom) - rc.top;
    // With Zoom 2 at 96 dpi (15 twips per pixel), a rectangle 2880 twips wide is laid out 1440
    // twips wide on a bitmap 96 pixels wide, then stretched onto the 192 pixels from dl to dr.
    const qint32 bw = whole(checkedDiv(w, tx * Zoom));
    const qint32 bh = whole(checkedDiv(h, ty * Zoom));
    const qint32 lw = whole(checkedDiv(w, Zoom));
    const qint32 lh = whole(checkedDiv(h, Zoom));
    const qint32 sw = whole(lw / tx);
    const qint32 sh = whole(lh / ty);
    const qint32 dl = whole(rc.left / tx);
    const qint32 dt = whole(rc.top / ty);
    const qint32 dr = whole(rc.right / tx);
    const qint32 db = whole(rc.bottom / ty);

    gdi::HDC mem = gdi::CreateCompatibleDC(hdc);
    gdi::HBITMAP bmp = gdi::CreateCompatibleBitmap(hdc, bw, bh);
    // When no bitmap can be made nothing is selected or drawn into the memory context; the layout
    // still runs without a painter so the result is known.
    gdi::HGDIOBJ kept = bmp ? gdi::SelectObject(mem, bmp) : nullptr;
    // Only the laid-out area sw by sh is whitened, since only that area is stretched onto the
    // device.
    gdi::FillRect(mem, gdi::RECT{0, 0, sw, sh},
                  static_cast<gdi::HBRUSH>(gdi::GetStockObject(gdi::WHITE_BRUSH)));
    const richedit::TwipsRect layout{0, 0, lw, lh};
    qint32 result = 0;
    bool drawn = false;
    if (bmp) {
        mem->drawWith(QRect(0, 0, bw, bh), [&](QPainter& p) {
            result = RTF.formatRange(&p, dpiX, dpiY, layout).nextChar;
            drawn = true;
        });
    }
    if (!drawn)
        result = RTF.formatRange(nullptr, dpiX, dpiY, layout).nextChar;
    // The old bitmap goes back into the memory context before the new one and the context are
    // deleted.
    gdi::StretchBlt(hdc, dl, dt, dr - dl, db - dt, mem, 0, 0, sw, sh, gdi::SRCCOPY);
    if (kept)
        gdi::SelectObject(mem, kept);
    gdi::DeleteObject(bmp);
    gdi::DeleteDC(mem);
    return result;
}

qint32 frmRtfTemp::MeasureRTF(gdi::HDC hdc, richedit::TwipsRect& rc, int first)
{
    // The layout keeps rc's width but starts at 0 with a bottom of 100000 twips, so the bottom
    // returned is where the text ends, up to that limit; rc is not changed.
    richedit::TwipsRect r{rc.left, 0, rc.right, 100000};
    // Layout is in twips on every device, so a device without resolution measures too.
    const double dpiX = hdc ? gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSX) : 96;
    const double dpiY = hdc ? gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSY) : 96;
    return RTF.formatRange(nullptr, dpiX, dpiY, r, first).bottom;
}

QString frmRtfTemp::SplitRTF(gdi::HDC hdc, richedit::TwipsRect& rc, QString& FirstPart,
                             qint32& BackColor, double& Zoom)
{
    // When SplitRTFAt reports that everything fits the rest is empty; otherwise characters k to n
    // are selected and returned as rich text.
    const int n = RTF.textLength();
    const int k = SplitRTFAt(hdc, rc, 0, FirstPart, BackColor, Zoom);
    if (k >= n)
        return QString();
    RTF.select(k, n - k);
    return RTF.selRTF();
}

int frmRtfTemp::SplitRTFAt(gdi::HDC hdc, richedit::TwipsRect& rc, int first, QString& FirstPart,
                           qint32& BackColor, double& Zoom)
{
    RTF.setBackColor(richedit::colorFromLong(BackColor));
    const int n = RTF.textLength();
    // first is kept between 0 and the text length.
    first = std::clamp(first, 0, n);
    // Zoom goes to the box as tenths: Zoom 1.5 becomes 15 over 10.
    RTF.setZoom(whole(Zoom * 10), 10);
    const double dpiX = hdc ? gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSX) : 96;
    const double dpiY = hdc ? gdi::GetDeviceCaps(hdc, gdi::LOGPIXELSY) : 96;
    const int k = RTF.formatRange(nullptr, dpiX, dpiY, rc, first).nextChar;
    // Everything from first on fits: with first 0 the whole text is taken as it is, otherwise the
    // selection to the end, and n is returned.
    if (k >= n) {
        if (first == 0) {
            FirstPart = RTF.textRTF();
        } else {
            RTF.select(first, n - first);
            FirstPart = RTF.selRTF();
        }
        return n;
    }
    // The character at the cut is the first one of the rest: nothing is lost.
    if (k > first) {
        // A cut behind a paragraph or line break: the cut ends the line already, and
        // the break kept as text would add an empty line below the first part.
        const QChar last = RTF.document()->characterAt(k - 1);
        const bool atBreak = last == QChar::ParagraphSeparator || last == QChar::LineSeparator;
        RTF.select(first, (atBreak ? k - 1 : k) - first);
        FirstPart = RTF.selRTF();
    } else {
        // No character past first fits, so the first part is empty and k is returned as it is.
        FirstPart.clear();
    }
    return k;
}

QString frmRtfTemp::CalculateValue(Vorbook& report, VorGroup* group, const QString& rtf,
                                   quint8& state, const Evaluators& evaluators)
{
    // Each pass works on the text left by the one before, so a "@" value containing "[...]" or
    // "{...}" is expanded by the later passes.
    RTF.setTextRTF(rtf);
    ReplaceReportVariables(report, group, state, evaluators);
    ReplaceQueryFields(report, group, evaluators);
    ReplaceReportFields(report, group, evaluators);
    return RTF.textRTF();
}

// Replaces each token from an opening delimiter to the next closing one with the value for the
// name between them, then searches on after the inserted value, so a value is never expanded again
// in the same pass. An empty name, as in "@@", is left as text and the search resumes after it; an
// opening delimiter with no closing one ends the pass.
void frmRtfTemp::replacePass(QChar opening, QChar closing,
                             const std::function<QString(const QString&)>& evaluate)
{
    const QString open(opening);
    const QString close(closing);
    int pos = 0;
    for (;;) {
        const int p1 = RTF.find(open, pos, -1, richedit::FindOption::NoHighlight);
        if (p1 < 0)
            return;
        const int p2 = RTF.find(close, p1 + 1, -1, richedit::FindOption::NoHighlight);
        if (p2 < 0)
            return;
        RTF.select(p1, p2 - p1 + 1);
        const QString token = RTF.selText();
        // The selection includes both delimiters, so "[Total]" gives the name "Total".
        const QString name = token.mid(1, token.size() - 2);
        if (!name.isEmpty()) {
            const QString value = evaluate(name);
            RTF.setSelText(value);
            pos = p1 + int(value.size());
        } else {
            pos = p2 + 1;
        }
    }
}

void frmRtfTemp::ReplaceReportVariables(Vorbook& report, VorGroup* group, quint8& state,
                                        const Evaluators& e)
{
    // first and any come from the state on entry: 0 gives both false, 1 both true, 2 first false
    // and any true. state is then set to 1 before any value is evaluated, and an evaluator may
    // still change it.
    const bool first = state == 1;
    const bool any = state > 0;
    state = 1;
    replacePass(u'@', u'@', [&](const QString& name) {
        if (!e.special)
            return defaultSpecial(report, group, name, state, first, any);
        return e.special(report, group, name, state, first, any);
    });
}

void frmRtfTemp::ReplaceQueryFields(Vorbook& report, VorGroup* group, const Evaluators& e)
{
    replacePass(u'[', u']', [&](const QString& name) {
        if (!e.queryField)
            return defaultQueryField(report, group, name);
        return e.queryField(report, group, name);
    });
}

void frmRtfTemp::ReplaceReportFields(Vorbook& report, VorGroup* group, const Evaluators& e)
{
    replacePass(u'{', u'}', [&](const QString& name) {
        if (!e.reportField)
            return defaultReportField(report, group, name);
        return e.reportField(report, group, name);
    });
}
