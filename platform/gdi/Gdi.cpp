/*
 * Emulates a subset of Win32 GDI over Qt. Free functions create and delete handle objects (pens,
 * brushes, fonts, bitmaps), select them into a DeviceContext, set its state and forward drawing
 * calls to it. Text takes two steps: LayOutText strips "&" prefixes, splits paragraphs, wraps
 * words and expands tabs into TextLayout lines of segments, and DrawTextLayout then places and
 * draws those lines, turning them when the selected font has an escapement. DrawText joins the two
 * steps, with TextLayoutWidth giving the wrap width for turned text. Stock objects are shared
 * instances that DeleteObject refuses.
 */
#include "platform/gdi/Gdi.h"

#include "platform/gdi/DeviceContext.h"

#include <QFontMetrics>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace gdi {

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Colours are cut to their low 24 bits here and in the setters below, so a COLORREF's top byte
    // never reaches a pen, a brush or the context.
    return new Pen(style, width, color & 0xFFFFFF);
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    return new Brush(BS_SOLID, color & 0xFFFFFF, 0);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // Hatch indices outside HS_HORIZONTAL..HS_DIAGCROSS give no brush at all.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return new Brush(BS_HATCHED, color & 0xFFFFFF, hatch);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& lb)
{
    // Only solid, null and hatched styles are built; any other lbStyle yields nullptr.
    switch (lb.lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(lb.lbColor);
    case BS_NULL:
        return new Brush(BS_NULL, 0, 0);
    case BS_HATCHED:
        return CreateHatchBrush(lb.lbHatch, lb.lbColor);
    default:
        return nullptr;
    }
}

HFONT CreateFontIndirect(const LOGFONT& lf)
{
    return new Font(lf);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    // The context is only checked, not used; a zero or negative size yields nullptr.
    if (!hdc || width <= 0 || height <= 0)
        return nullptr;
    return new Bitmap(width, height);
}

HGDIOBJ GetStockObject(int index)
{
    // Marking an object as stock makes DeleteObject refuse it, so these shared instances live for
    // the whole process.
    auto stock = [](GdiObject* o) {
        o->m_stock = true;
        return o;
    };
    // Function-local statics: all eleven objects are built once, on the first call, whichever
    // index that call asks for.
    static GdiObject* const whiteBrush = stock(new Brush(BS_SOLID, RGB(255, 255, 255), 0));
    static GdiObject* const ltgrayBrush = stock(new Brush(BS_SOLID, RGB(192, 192, 192), 0));
    static GdiObject* const grayBrush = stock(new Brush(BS_SOLID, RGB(128, 128, 128), 0));
    static GdiObject* const dkgrayBrush = stock(new Brush(BS_SOLID, RGB(64, 64, 64), 0));
    static GdiObject* const blackBrush = stock(new Brush(BS_SOLID, 0, 0));
    static GdiObject* const nullBrush = stock(new Brush(BS_NULL, 0, 0));
    static GdiObject* const whitePen = stock(new Pen(PS_SOLID, 0, RGB(255, 255, 255)));
    static GdiObject* const blackPen = stock(new Pen(PS_SOLID, 0, 0));
    static GdiObject* const nullPen = stock(new Pen(PS_NULL, 0, 0));
    static GdiObject* const systemFont = stock([] {
        LOGFONT lf;
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        lf.lfFaceName = QStringLiteral("DejaVu Sans");
        return new Font(lf);
    }());
    static GdiObject* const guiFont = stock([] {
        LOGFONT lf;
        lf.lfHeight = -11;
        lf.lfFaceName = QStringLiteral("DejaVu Sans");
        return new Font(lf);
    }());
    switch (index) {
    case WHITE_BRUSH:
        return whiteBrush;
    case LTGRAY_BRUSH:
        return ltgrayBrush;
    case GRAY_BRUSH:
        return grayBrush;
    case DKGRAY_BRUSH:
        return dkgrayBrush;
    case BLACK_BRUSH:
        return blackBrush;
    case NULL_BRUSH:
        return nullBrush;
    case WHITE_PEN:
        return whitePen;
    case BLACK_PEN:
        return blackPen;
    case NULL_PEN:
        return nullPen;
    case SYSTEM_FONT:
        return systemFont;
    case DEFAULT_GUI_FONT:
        return guiFont;
    default:
        return nullptr;
    }
}

bool DeleteObject(HGDIOBJ object)
{
    // Null, stock and still-selected objects are refused with false, and the handle stays valid;
    // only an unselected, non-stock object is freed.
    if (!object || object->isStock() || object->selections() > 0)
        return false;
    delete object;
    return true;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    if (!hdc || !object)
        return nullptr;
    return hdc->select(object);
}

HGDIOBJ GetCurrentObject(HDC hdc, int kind)
{
    // The kind is cast to GdiObject::Kind without any range check.
    return hdc ? hdc->current(GdiObject::Kind(kind)) : nullptr;
}

HDC CreateCompatibleDC(HDC hdc)
{
    // The memory context takes its resolution from the given context's surface, or 96 dpi when
    // there is no context or surface.
    const int dx = hdc && hdc->surface() ? hdc->surface()->dpiX() : 96;
    const int dy = hdc && hdc->surface() ? hdc->surface()->dpiY() : 96;
    // As in GDI, a memory context starts with a 1×1 bitmap selected. surface.get() is read before
    // the move, and the pointer stays the same once the context owns the surface.
    auto* initial = new Bitmap(1, 1, true);
    auto surface = std::make_unique<ImageSurface>(&initial->image, dx, dy);
    auto* dc = new DeviceContext(surface.get(), false);
    dc->m_memory = true;
    dc->m_memorySurface = std::move(surface);
    dc->m_initialBitmap = initial;
    dc->select(initial);
    return dc;
}

bool DeleteDC(HDC hdc)
{
    if (!hdc)
        return false;
    delete hdc;
    return true;
}

int SetBkMode(HDC hdc, int mode)
{
    // Only TRANSPARENT and OPAQUE are accepted; otherwise 0 is returned and the mode is left
    // alone. On success the previous mode comes back.
    if (!hdc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(hdc->bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    return hdc ? hdc->bkMode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
    // 0xFFFFFFFF signals a missing context; a stored colour is masked to 24 bits, so it can never
    // equal it.
    return hdc ? std::exchange(hdc->bkColor, color & 0xFFFFFF) : 0xFFFFFFFF;
}

COLORREF GetBkColor(HDC hdc)
{
    return hdc ? hdc->bkColor : 0xFFFFFFFF;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
    return hdc ? std::exchange(hdc->textColor, color & 0xFFFFFF) : 0xFFFFFFFF;
}

COLORREF GetTextColor(HDC hdc)
{
    return hdc ? hdc->textColor : 0xFFFFFFFF;
}

int SetROP2(HDC hdc, int mode)
{
    // Modes outside R2_BLACK..R2_WHITE are refused with 0, leaving the current mode.
    if (!hdc || mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(hdc->rop2, mode);
}

int GetROP2(HDC hdc)
{
    return hdc ? hdc->rop2 : 0;
}

int GetDeviceCaps(HDC hdc, int index)
{
    return hdc ? hdc->deviceCaps(index) : 0;
}

bool MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    if (!hdc)
        return false;
    // previous is optional; when given, it receives the position from before the move.
    if (previous)
        *previous = {hdc->currentPosition.x(), hdc->currentPosition.y()};
    hdc->currentPosition = QPoint(x, y);
    return true;
}

bool GetCurrentPositionEx(HDC hdc, POINT* point)
{
    if (!hdc || !point)
        return false;
    *point = {hdc->currentPosition.x(), hdc->currentPosition.y()};
    return true;
}

bool LineTo(HDC hdc, int x, int y)
{
    if (!hdc)
        return false;
    hdc->lineTo(x, y);
    return true;
}

bool Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    if (!hdc)
        return false;
    hdc->rectangle(left, top, right, bottom);
    return true;
}

bool Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    if (!hdc)
        return false;
    hdc->ellipse(left, top, right, bottom);
    return true;
}

int FillRect(HDC hdc, const RECT& rect, HBRUSH brush)
{
    if (!hdc || !brush)
        return 0;
    // Returns 1 on success, following GDI's int result.
    hdc->fillRect(rect, *brush);
    return 1;
}

bool TextOut(HDC hdc, int x, int y, const QString& text)
{
    if (!hdc)
        return false;
    hdc->textOut(x, y, text);
    return true;
}

bool GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    if (!hdc || !tm || !hdc->surface())
        return false;
    // The QFont is needed only for its pixel size, used as the character height below.
    const QFont f = hdc->qfont();
    const QFontMetrics& fm = hdc->font()->metrics(hdc->surface()->paintDevice());
    const LOGFONT& lf = hdc->font()->logFont;
    tm->tmAscent = fm.ascent();
    tm->tmDescent = fm.descent();
    tm->tmHeight = fm.ascent() + fm.descent();
    // Internal leading is the cell height minus the character height, never below 0: ascent 13
    // plus descent 3 with a 13-pixel font gives 3.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - f.pixelSize());
    tm->tmExternalLeading = std::max(0, fm.leading());
    tm->tmAveCharWidth = fm.averageCharWidth();
    tm->tmMaxCharWidth = fm.maxWidth();
    // A weight of 0 is reported as FW_NORMAL.
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    tm->tmCharSet = lf.lfCharSet;
    return true;
}

bool GetTextExtentPoint32(HDC hdc, const QString& text, SIZE* size)
{
    if (!hdc || !size || !hdc->surface())
        return false;
    const QFontMetrics& fm = hdc->font()->metrics(hdc->surface()->paintDevice());
    size->cx = fm.horizontalAdvance(text);
    // Height is ascent plus descent, without leading, matching tmHeight.
    size->cy = fm.ascent() + fm.descent();
    return true;
}

namespace {

struct TextLine
{
    QString text;
    // Index into the stripped text, not the source string.
    int underline = -1; // position of the character an "&" marked
};

// Removes the "&" prefixes: "&&" shows one "&", "&x" underlines x.
TextLine stripPrefix(const QString& s)
{
    // Example: "a&&b&cd" gives text "a&bcd" with underline 3, the "c". A lone "&" at the end is
    // dropped and marks nothing; with several "&x" marks, the last one wins.
    TextLine line;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                line.text += u'&';
                ++i;
            } else if (i + 1 < s.size()) {
                line.underline = int(line.text.size());
            }
            continue;
        }
        line.text += s[i];
    }
    return line;
}

// Measures the lines of one layout: whole lines, and the words word wrap puts
// together.
class Measure
{
public:
    // The tab stop width is eight average character widths, at least 1 so the division in segments
    // never divides by zero. The Measure keeps references to the font and its metrics, so it must
    // not outlive the font it was built from.
    Measure(const Font& font, QPaintDevice* device, bool expandTabs)
        : m_font(font), m_device(device), m_fm(font.metrics(device)), m_tabs(expandTabs),
          m_tabWidth(std::max(1, 8 * font.cell(device).averageCharWidth))
    {}

    const QFontMetrics& metrics() const { return m_fm; }
    bool expandsTabs() const { return m_tabs; }

    // Width of a line with tabs at every tab stop from the line's start.
    int width(const QString& s) const
    {
        // When tabs are not expanded, or there are none, the whole-line measure applies.
        if (!m_tabs || !s.contains(u'\t'))
            return whole(s);
        const QList<TextLayout::Segment> parts = segments(s);
        return parts.constLast().x + parts.constLast().width;
    }

    // The unrounded advance of a word or a run of blanks. Glyphs do not reach across
    // blanks (no kerning), so a line's width is its pieces' advances added up and
    // rounded once, which is what measuring the whole line gives.
    qreal advance(const QString& piece) const { return m_font.advance(m_device, piece); }
    // What QFontMetrics::horizontalAdvance says, from the glyphs the line is drawn with.
    int whole(const QString& s) const
    {
        return s.isEmpty() ? 0 : qRound(m_font.lineAdvance(m_device, s));
    }

    // Segments of a line and where each begins, tabs expanded.
    QList<TextLayout::Segment> segments(const QString& s) const
    {
        QList<TextLayout::Segment> out;
        if (!m_tabs) {
            // Without expansion a tab stays inside the single segment as an ordinary character.
            out.append({0, s, whole(s)});
            return out;
        }
        int x = 0;
        const QStringList parts = s.split(u'\t');
        for (int i = 0; i < parts.size(); ++i) {
            const int w = whole(parts[i]);
            out.append({x, parts[i], w});
            x += w;
            if (i + 1 < parts.size())
                x = (x / m_tabWidth + 1) * m_tabWidth;
        }
        return out;
    }

private:
    const Font& m_font;
    QPaintDevice* m_device;
    const QFontMetrics& m_fm;
    bool m_tabs;
    int m_tabWidth;
};

bool isBreakSpace(QChar c, bool expandTabs)
{
    // A tab separates words only when tabs are expanded.
    return c == u' ' || (expandTabs && c == u'\t');
}

// A line of a paragraph: where it starts and how many characters it has.
struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Breaks one paragraph into lines no wider than maxWidth, between words only: a word
// wider than the line stays whole on its own line. Each word is measured once and a
// line's width is kept as it grows; a paragraph with tabs to expand measures each
// candidate line whole, as tab stops depend on everything before them. A line is a
// stretch of the paragraph, given by its place, so that it is copied once, at its size.
std::vector<Span> wrap(const QString& para, const Measure& measure, int maxWidth)
{
    const bool expandTabs = measure.expandsTabs();
    // Summing word advances is exact only without expanded tabs; otherwise each candidate line is
    // re-measured from its start.
    const bool additive = !expandTabs || !para.contains(u'\t');
    std::vector<Span> lines;
    Span line;             // the words taken so far; each piece taken continues it
    qreal lineAdvance = 0; // the line's unrounded width, when additive
    // In the non-additive case from is ignored, pieceAdvance is left untouched, and the whole line
    // up to `to` is measured.
    auto fits = [&](qsizetype from, qsizetype to, qreal& pieceAdvance) {
        if (!additive)
            return measure.width(para.mid(line.start, to - line.start)) <= maxWidth;
        pieceAdvance = to == from ? 0 : measure.advance(para.mid(from, to - from));
        return qRound(lineAdvance + pieceAdvance) <= maxWidth;
    };
    auto take = [&](qsizetype from, qsizetype to) {
        if (line.length == 0)
            line.start = from;
        line.length = to - line.start;
    };
    auto breakLine = [&] {
        lines.push_back(line);
        line = Span{};
        lineAdvance = 0;
    };
    qsizetype i = 0;
    const qsizetype n = para.size();
    while (i < n) {
        // One word with the blanks that follow it.
        qsizetype j = i;
        // [i, j) is the word and [j, k) the blanks after it; j == i when the paragraph starts with
        // blanks or the piece is blanks only.
        while (j < n && !isBreakSpace(para[j], expandTabs))
            ++j;
        qsizetype k = j;
        while (k < n && isBreakSpace(para[k], expandTabs))
            ++k;
        qreal wordAdvance = 0;
        // The first word of an empty line is taken without a check, so a word wider than maxWidth
        // gets a line of its own.
        if (line.length != 0 && !fits(i, j, wordAdvance))
            breakLine();
        // Leading blanks of the paragraph's first line are kept; only a wrapped line loses them.
        if (line.length == 0 && j == i && !lines.empty()) {
            // Blanks at the start of a continued line are dropped.
            i = k;
            continue;
        }
        // fits was skipped for an empty line, so the word is measured here.
        if (line.length == 0 && additive)
            wordAdvance = j == i ? 0 : measure.advance(para.mid(i, j - i));
        take(i, j);
        lineAdvance += wordAdvance;
        // Blanks stay on the line only while they fit; a break eats them.
        qreal blankAdvance = 0;
        // Example with maxWidth 50, words 20 wide and a blank 5: "aa bb cc" builds "aa bb " (50),
        // then "cc" would make 70, so it moves to a new line; trimming leaves "aa bb" and "cc".
        if (!fits(j, k, blankAdvance) && line.length != 0) {
            breakLine();
        } else {
            take(j, k);
            lineAdvance += blankAdvance;
        }
        i = k;
    }
    // An empty paragraph still produces one empty line.
    if (line.length != 0 || lines.empty())
        lines.push_back(line);
    // Trailing blanks take no width in alignment.
    for (Span& l : lines) {
        // Only spaces are trimmed, and trimming stops at a tab, because an expanded tab moves the
        // text after it.
        while (l.length > 0 && isBreakSpace(para[l.start + l.length - 1], expandTabs) &&
               para[l.start + l.length - 1] != u'\t')
            --l.length;
    }
    return lines;
}

// The paragraphs of a text: the pieces between line ends (CR LF, CR or LF), the empty
// ones included. The whole text is one when it has no line end.
template <typename Use> void forEachParagraph(const QString& text, Use use)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (;;) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        // A text with no line end is passed as it is, without copying.
        use(start == 0 && end == n ? text : text.mid(start, end - start));
        if (end >= n)
            return;
        // CR LF counts as one break: "a\r\n\nb" gives "a", "" and "b", and "a\n" gives "a" and a
        // final empty paragraph.
        start = end + (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n' ? 2 : 1);
    }
}

// A turn of the text, from an escapement in tenths of a degree counter-clockwise:
// degrees, and the cosine and sine, exact at the right angles so that text turned a
// quarter stands exactly upright.
struct Turn
{
    double degrees = 0;
    double cos = 1;
    double sin = 0;
};

Turn turnOf(int escapement)
{
    // Negative escapements are brought into 0..3599 as well: -900 becomes 2700.
    const int tenths = ((escapement % 3600) + 3600) % 3600;
    switch (tenths) {
    case 0:
        return {0, 1, 0};
    case 900:
        return {90, 0, 1};
    case 1800:
        return {180, -1, 0};
    case 2700:
        return {270, 0, -1};
    default: {
        const double radians = qDegreesToRadians(tenths / 10.0);
        return {tenths / 10.0, std::cos(radians), std::sin(radians)};
    }
    }
}

int escapementOf(HDC hdc)
{
    // The sign is kept, so an escapement of 3600 means no turn, and a null context or font does
    // too.
    return hdc && hdc->font() ? hdc->font()->logFont.lfEscapement % 3600 : 0;
}

} // namespace

int TextLayoutWidth(HDC hdc, const RECT& rect)
{
    const int width = rect.right - rect.left;
    const int escapement = escapementOf(hdc);
    // A nonzero escapement implies a non-null context, because escapementOf returns 0 without one.
    if (escapement == 0 || !hdc->surface())
        return width;
    const Turn turn = turnOf(escapement);
    const double c = std::abs(turn.cos);
    const double s = std::abs(turn.sin);
    const double height = rect.bottom - rect.top;
    // At 180° the line runs across the rectangle as usual; at 90° or 270° its length is the
    // rectangle's height.
    if (s == 0)
        return width;
    if (c == 0)
        return std::max(0, int(height));
    // A line of one line's height turned by the angle covers w·c + h·s across and
    // w·s + h·c down; the longest that the rectangle holds both ways.
    const Font::Cell& cell = hdc->font()->cell(hdc->surface()->paintDevice());
    const double line = cell.ascent + cell.descent;
    // Example: width 200, height 100, line height 20 at 45°: (200 − 14.1) / 0.707 ≈ 263 and (100 −
    // 14.1) / 0.707 ≈ 121.4, so lines wrap at 121.
    const double longest = std::min((width - line * s) / c, (height - line * c) / s);
    return longest > 0 ? int(std::floor(longest)) : 0;
}

namespace {

// What a layout of the text is made from: its text up to a NUL, how it is measured, and
// its line height.
struct LayoutBasis
{
    QString body;
    Measure measure;
    int lineHeight = 0;
};

// Callers must have checked the context and its surface. The line height is ascent plus descent,
// plus the font's leading with DT_EXTERNALLEADING (a negative leading adds nothing), and
// everything from the first NUL on is dropped.
LayoutBasis layoutBasis(HDC hdc, const QString& text, unsigned format)
{
    LayoutBasis basis{
        text, Measure(*hdc->font(), hdc->surface()->paintDevice(), format & DT_EXPANDTABS), 0};
    const Font::Cell& cell = hdc->font()->cell(hdc->surface()->paintDevice());
    basis.lineHeight = cell.ascent + cell.descent;
    if (format & DT_EXTERNALLEADING)
        basis.lineHeight += std::max(0, basis.measure.metrics().leading());
    const qsizetype nul = basis.body.indexOf(QChar(0));
    if (nul >= 0)
        basis.body.truncate(nul);
    return basis;
}

// Hands each line DrawText makes of `body`, in order, to `line` with the character its
// "&" marked (-1: none).
template <typename Line>
void forEachLine(const QString& body, const Measure& measure, int width, unsigned format, Line line)
{
    const bool single = format & DT_SINGLELINE;
    // DT_SINGLELINE overrides DT_WORDBREAK.
    const bool wordBreak = (format & DT_WORDBREAK) && !single;
    auto addParagraph = [&](const QString& para) {
        const TextLine stripped = (format & DT_NOPREFIX) ? TextLine{para, -1} : stripPrefix(para);
        if (!wordBreak) {
            line(stripped.text, stripped.underline);
            return;
        }
        for (const Span& l : wrap(stripped.text, measure, width)) {
            int underline = -1;
            // The paragraph-relative mark is moved to the line: mark 7 on a line starting at 6
            // becomes 1. A mark on a dropped or trimmed blank is lost.
            if (stripped.underline >= l.start && stripped.underline < l.start + l.length)
                underline = int(stripped.underline - l.start);
            // A line that is the whole paragraph reuses the string instead of copying it.
            line(l.length == stripped.text.size() ? stripped.text
                                                  : stripped.text.mid(l.start, l.length),
                 underline);
        }
    };
    if (single)
        addParagraph(QString(body).remove(u'\r').remove(u'\n'));
    else
        forEachParagraph(body, addParagraph);
}

} // namespace

TextLayout LayOutText(HDC hdc, const QString& text, int width, unsigned format)
{
    TextLayout layout;
    layout.format = format;
    // Without a context or surface the layout is empty but still carries the format.
    if (!hdc || !hdc->surface())
        return layout;
    LayoutBasis basis = layoutBasis(hdc, text, format);
    layout.lineHeight = basis.lineHeight;
    layout.body = std::move(basis.body);
    const Measure& measure = basis.measure;
    forEachLine(layout.body, measure, width, format, [&](const QString& s, int underline) {
        TextLayout::Line line;
        line.segments = measure.segments(s);
        line.width = line.segments.constLast().x + line.segments.constLast().width;
        line.underline = underline;
        layout.widest = std::max(layout.widest, line.width);
        layout.lines.append(std::move(line));
    });
    return layout;
}

int TextLayoutHeight(HDC hdc, const QString& text, int width, unsigned format)
{
    if (!hdc || !hdc->surface())
        return 0;
    const LayoutBasis basis = layoutBasis(hdc, text, format);
    qint64 lines = 0;
    forEachLine(basis.body, basis.measure, width, format, [&](const QString&, int) { ++lines; });
    // Counted in 64 bits and capped at INT_MAX so a huge text cannot overflow the product.
    return int(std::min<qint64>(lines * basis.lineHeight, std::numeric_limits<int>::max()));
}

namespace {

// The lines of a layout turned about their middle, the box they then cover placed in the
// rectangle by the layout's flags (see DrawText).
void drawTurned(HDC hdc, const TextLayout& layout, const RECT& rect, const Turn& turn,
                const QRect* clip)
{
    const unsigned format = layout.format;
    const double width = layout.widest;
    const double height = layout.height();
    const double c = std::abs(turn.cos);
    const double s = std::abs(turn.sin);
    // The bounding box of the turned block: 100 wide and 20 high at 90° covers 20 across and 100
    // down.
    const double across = width * c + height * s;
    const double down = width * s + height * c;
    double left = rect.left;
    if (format & DT_CENTER)
        left = (rect.left + rect.right - across) / 2;
    else if (format & DT_RIGHT)
        left = rect.right - across;
    double top = rect.top;
    if (format & DT_VCENTER)
        top = (rect.top + rect.bottom - down) / 2;
    else if (format & DT_BOTTOM)
        top = rect.bottom - down;
    // From the lines' own frame (their top-left corner at 0, 0) to the device's.
    QTransform toDevice;
    // Applied to a point in reverse order: the block's centre is moved to the origin, turned (a
    // negative angle, because device y grows downward, so the text turns counter-clockwise on
    // screen), then moved to the centre of the placed box.
    toDevice.translate(left + across / 2, top + down / 2);
    toDevice.rotate(-turn.degrees);
    toDevice.translate(-width / 2, -height / 2);
    double y = 0;
    for (const TextLayout::Line& l : layout.lines) {
        double x = 0;
        // Lines are aligned within the widest line, not the rectangle.
        if (format & DT_CENTER)
            x = (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = width - l.width;
        int offset = 0;
        for (const TextLayout::Segment& seg : l.segments) {
            // Each segment lost one tab to the split, hence the + 1: in "ab\tcd" a mark at 4 is 4
            // in the first segment (too far) and 1, the "d", in the second.
            const int under = l.underline - offset;
            hdc->drawTurnedAt(toDevice.map(QPointF(x + seg.x, y)), seg.text, seg.width, clip,
                              under >= 0 && under < seg.text.size(), under);
            offset += int(seg.text.size()) + 1;
        }
        y += layout.lineHeight;
    }
}

} // namespace

int DrawTextLayout(HDC hdc, const TextLayout& layout, const RECT& rect)
{
    if (!hdc || !hdc->surface())
        return 0;
    const unsigned format = layout.format;
    const bool single = format & DT_SINGLELINE;
    const int lineHeight = layout.lineHeight;
    const int height = layout.height();
    // The observer, if set, gets the whole laid-out body once, before anything is drawn.
    if (hdc->textDrawn)
        hdc->textDrawn(layout.body);

    int y0 = rect.top;
    // Vertical centring and bottom alignment apply only to single-line text; multi-line text
    // always starts at the top.
    if (single && (format & DT_VCENTER))
        y0 = (rect.top + rect.bottom - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        y0 = rect.bottom - lineHeight;

    // The rectangle's right and bottom are exclusive, hence the − 1; a rectangle with right ≤ left
    // or bottom ≤ top clips to empty.
    const QRect clip(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    const bool clipped = !(format & DT_NOCLIP);
    if (clipped && clip.isEmpty())
        return single && (format & (DT_VCENTER | DT_BOTTOM)) ? y0 - rect.top + lineHeight : height;
    if (const int escapement = escapementOf(hdc); escapement != 0) {
        drawTurned(hdc, layout, rect, turnOf(escapement), clipped ? &clip : nullptr);
        if (single && (format & (DT_VCENTER | DT_BOTTOM)))
            return y0 - rect.top + lineHeight;
        return height;
    }
    // A line wider than the rectangle starts left of rect.left when centred or right-aligned.
    const int maxWidth = rect.right - rect.left;
    int y = y0;
    for (const TextLayout::Line& l : layout.lines) {
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (maxWidth - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - l.width;
        int offset = 0;
        for (const TextLayout::Segment& seg : l.segments) {
            const int under = l.underline - offset;
            hdc->drawTextAt(x + seg.x, y, seg.text, seg.width, clipped ? &clip : nullptr,
                            under >= 0 && under < seg.text.size(), under);
            offset += int(seg.text.size()) + 1;
        }
        y += lineHeight;
    }
    // The bottom of the text measured from rect.top: top 0, bottom 100 and line height 20 centred
    // give y0 40 and a result of 60.
    if (single && (format & (DT_VCENTER | DT_BOTTOM)))
        return y0 - rect.top + lineHeight;
    return height;
}

int DrawText(HDC hdc, const QString& text, RECT* rect, unsigned format)
{
    if (!hdc || !rect || !hdc->surface())
        return 0;
    // The wrap width is TextLayoutWidth, so turned text wraps to the length that fits turned.
    const TextLayout layout = LayOutText(hdc, text, TextLayoutWidth(hdc, *rect), format);
    // DT_CALCRECT only grows or shrinks the rectangle to the layout and draws nothing.
    if (format & DT_CALCRECT) {
        rect->right = rect->left + layout.widest;
        rect->bottom = rect->top + layout.height();
        return layout.height();
    }
    return DrawTextLayout(hdc, layout, *rect);
}

bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, quint32 rop)
{
    // A plain copy is a stretch with equal source and destination sizes.
    return StretchBlt(dest, x, y, width, height, src, sx, sy, width, height, rop);
}

bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                int sheight, quint32 rop)
{
    if (!dest || width <= 0 || height <= 0)
        return false;
    // These raster ops, by their GDI meaning, read no source pixels, so src may be null;
    // stretchFrom gets an image of the destination size whose contents these ops leave unread.
    if (rop == BLACKNESS || rop == WHITENESS || rop == DSTINVERT) {
        QImage none(1, 1, QImage::Format_RGB32);
        dest->stretchFrom(QRect(x, y, width, height), none.scaled(width, height),
                          QRect(0, 0, width, height), rop);
        return true;
    }
    // Any other op needs a source context backed by an image and a positive source size.
    if (!src || !src->surface() || !src->surface()->image() || swidth <= 0 || sheight <= 0)
        return false;
    QImage source = *src->surface()->image();
    // Monochrome images are widened to RGB32 before stretching; the image is copied either way,
    // leaving the source untouched.
    if (source.format() == QImage::Format_Mono)
        source = source.convertToFormat(QImage::Format_RGB32);
    dest->stretchFrom(QRect(x, y, width, height), source, QRect(sx, sy, swidth, sheight), rop);
    return true;
}

} // namespace gdi
