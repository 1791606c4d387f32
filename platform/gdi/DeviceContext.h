#pragma once

#include "platform/gdi/Gdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QRawFont>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

namespace gdi {

// What a device context draws on: an image, or the pages of a printer document.
class Surface
{
public:
    virtual ~Surface();
    // The device fonts are measured against.
    virtual QPaintDevice* paintDevice() = 0;
    // The pixels of a raster surface (raster operations are exact there), else null.
    virtual QImage* image() { return nullptr; }
    // A painter for one drawing call, or null when nothing can be drawn now (a printer
    // without an open document). Every successful beginPaint is paired with endPaint.
    virtual QPainter* beginPaint() = 0;
    virtual void endPaint(QPainter* painter) = 0;
    virtual bool isPrinter() const { return false; }
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    // Printable area in device pixels (the context's origin is its top-left corner).
    virtual QSize printableSize() const = 0;
    // The whole sheet and the printable area's offset on it; the image itself on screens.
    virtual QSize physicalSize() const { return printableSize(); }
    virtual QPoint physicalOffset() const { return {}; }
    // Whether nothing has been drawn in the rectangle of the page yet, so the paper
    // shows there: only a printer's pages start blank, and paper is white.
    virtual bool isBlank(const QRect&) const { return false; }
    // Told the bounds of everything drawn.
    virtual void markDrawn(const QRect&) {}
};

// A surface over an image the caller owns (a picture box's retained image).
class ImageSurface : public Surface
{
public:
    explicit ImageSurface(QImage* image, int dpiX = 96, int dpiY = 96);
    QPaintDevice* paintDevice() override;
    QImage* image() override { return m_image; }
    QPainter* beginPaint() override;
    void endPaint(QPainter* painter) override;
    int dpiX() const override { return m_dpiX; }
    int dpiY() const override { return m_dpiY; }
    QSize printableSize() const override { return m_image->size(); }
    void setImage(QImage* image) { m_image = image; }

private:
    QImage* m_image;
    int m_dpiX;
    int m_dpiY;
};

class GdiObject
{
public:
    enum class Kind
    {
        Pen = 1,
        Brush = 2,
        Font = 6,
        Bitmap = 7
    };
    explicit GdiObject(Kind kind) : m_kind(kind) {}
    virtual ~GdiObject();
    Kind kind() const { return m_kind; }
    bool isStock() const { return m_stock; }
    int selections() const { return m_selections; }

private:
    friend class DeviceContext;
    friend HGDIOBJ GetStockObject(int);
    Kind m_kind;
    bool m_stock = false;
    int m_selections = 0;
};

class Pen : public GdiObject
{
public:
    Pen(int style, int width, COLORREF color);
    int style;
    int width;
    COLORREF color;
};

class Brush : public GdiObject
{
public:
    Brush(unsigned style, COLORREF color, int hatch);
    unsigned style;
    COLORREF color;
    int hatch;
};

// One line of text laid out as QPainter::drawText lays it out: in the text's own
// direction, starting at the left, blanks at the end included.
std::shared_ptr<QTextLayout> layOutLine(const QString& text, const QFont& font,
                                        QPaintDevice* device);

// A character's script as QChar::script() gives it, answered without Qt's property
// lookup for the Latin letters, digits and signs most report text is made of (up to
// Latin Extended-B, Turkish letters among them).
inline QChar::Script scriptOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        const char16_t lower = u | 0x20;
        return lower >= u'a' && lower <= u'z' ? QChar::Script_Latin : QChar::Script_Common;
    }
    if (u < 0xC0)
        return u == 0xAA || u == 0xBA ? QChar::Script_Latin : QChar::Script_Common;
    if (u < 0x250)
        return u == 0xD7 || u == 0xF7 ? QChar::Script_Common : QChar::Script_Latin;
    return c.script();
}

class Font : public GdiObject
{
public:
    explicit Font(const LOGFONT& lf);
    const LOGFONT logFont;
    // The Qt font for a device of the given vertical resolution, and its metrics; kept
    // by the font until it is next asked for another device.
    const QFont& qfont(QPaintDevice* device) const;
    const QFontMetrics& metrics(QPaintDevice* device) const;
    // The unrounded advance of a piece of text on the device. Pieces are kept for the
    // font's life, so text laid out again (a cut being searched for) measures each of
    // its words once.
    qreal advance(QPaintDevice* device, const QString& piece) const;
    // A line of text shaped on the device, to be measured and drawn from the same glyphs.
    // A line with control characters (tabs among them) has no layout: it is measured the
    // way QFontMetrics measures it and drawn with QPainter::drawText.
    struct Shaped
    {
        std::shared_ptr<const QTextLayout> layout; // one line, or none
        qreal advance = 0;
        qreal ascent = 0; // the line's, from its top to the baseline
        // The line's glyphs, for a PDF page that takes them as they are: worked out
        // the first time a line is drawn there and kept with the line.
        const QList<QGlyphRun>& glyphRuns() const;
        // With the layout; or, for a line put together from the font's own glyphs
        // (see Font::shaped), with no layout at all.
        std::shared_ptr<std::optional<QList<QGlyphRun>>> runs;
        bool drawable() const { return layout || (runs && runs->has_value()); }
    };
    // A line the font's own glyphs make on a PDF page (see shapedFromFont) is put
    // together from them each time, which costs less than keeping it. The shaper's
    // recent lines are kept, so such a line is shaped once for measuring and drawing,
    // and a text that comes again is shaped once.
    Shaped shaped(QPaintDevice* device, const QString& line) const;
    // The advance of shaped(device, line), without its glyphs where they are not kept.
    qreal lineAdvance(QPaintDevice* device, const QString& line) const;
    // A line of more than LongLine characters (a field holding megabytes of text on one
    // line) is measured and drawn in runs of about that length, cut where a word starts:
    // shaped whole it would take tens of bytes a character, while a page shows a few
    // hundred of them. A line the shaper may reorder (right-to-left text) stays whole.
    static constexpr qsizetype LongLine = 4096;
    static bool inRuns(QStringView line);
    // The end of the run that starts at `from` (see LongLine): the first word start
    // after LongLine characters, or in a longer word, the next character that stands
    // on its own.
    static qsizetype runEnd(QStringView line, qsizetype from);
    // The advance of one run; nothing is kept of it.
    qreal runAdvance(QPaintDevice* device, const QString& run) const;
    // A line made only of the font's own glyphs (see shapedFromFont) as glyph indexes
    // and positions from the line's origin, written into buffers the caller keeps from
    // line to line, so drawing it on a PDF page allocates nothing. Returns the raw font
    // they belong to, or null when the line needs the shaper; ascent is the line's.
    struct PlainGlyphs
    {
        std::vector<quint32> indexes;
        std::vector<QPointF> positions;
        qreal ascent = 0;
    };
    const QRawFont* plainGlyphs(QPaintDevice* device, const QString& line, PlainGlyphs& out) const;
    // The font's cell on the device, worked out once: QFontMetrics asks the font
    // engine again on every call.
    struct Cell
    {
        int ascent = 0;
        int descent = 0;
        int averageCharWidth = 0;
    };
    const Cell& cell(QPaintDevice* device) const;
    // How far one character's glyph reaches out of its cell: left of its start, right
    // of its advance, above the ascent and below the descent (negative or 0 for the
    // first and third, positive or 0 for the others when it does), kept per character.
    struct Ink
    {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
    };
    Ink ink(QPaintDevice* device, QChar c) const;
    // The characters' inks together (each side the farthest); false for a text with a
    // mark or half a surrogate pair, which has no box of its own.
    bool lineInk(QPaintDevice* device, const QString& text, Ink& out) const;

private:
    // What was worked out for the last device the font was used on.
    struct ForDevice
    {
        QPaintDevice* device = nullptr;
        int dpiX = 0;
        int dpiY = 0;
        QFont font;
        std::optional<QFontMetrics> metrics;
        std::optional<QFontMetricsF> exactMetrics;
        QHash<QString, qreal> advances;
        // Lines shaped lately, in two generations: a line found in the older one moves
        // to the newer, and the older is dropped when the newer is full.
        QHash<QString, Shaped> lines;
        QHash<QString, Shaped> olderLines;
        Cell cell;
        QHash<char16_t, Ink> inks;
        // Latin-1 characters' inks, kept in a table once one is asked for: most text is
        // made of them.
        std::vector<std::optional<Ink>> latinInks;
        // On a PDF page a line of simple characters is put together from the font's
        // glyphs and advances when the shaper has been seen to do no more with each of
        // its characters and each pair of neighbours (see shapedFromFont).
        bool fromFont = false;
        QRawFont raw;
        qreal rawAscent = 0;
        struct Glyph
        {
            quint32 index = 0;
            qreal advance = 0;
            bool plain = false; // the shaper gives this glyph and advance for it alone
        };
        QHash<char16_t, Glyph> glyphs;
        QHash<quint32, bool> plainPairs; // two characters, the first in the high half
        // The same for Latin-1 characters and pairs of them, in tables: a line's every
        // character and pair is looked up each time it is put together.
        std::vector<std::optional<Glyph>> latinGlyphs; // 256 once used
        std::vector<qint8> latinPairs; // 256 x 256 once used: 0 not known, 1 plain, -1 not
    };
    ForDevice& forDevice(QPaintDevice* device) const;
    Ink inkOf(ForDevice& d, QChar c) const;
    // Whether a line is made of the font's own glyphs: every character and neighbour
    // pair plain. Its advance then, and with glyphs, its glyph run.
    // Puts the line together from the font's own glyphs; the glyphs and their positions
    // go to indexes and positions when given, each with room for the line's length.
    bool plainLine(ForDevice& d, const QString& line, qreal* advance, quint32* indexes = nullptr,
                   QPointF* positions = nullptr) const;
    const ForDevice::Glyph& glyph(ForDevice& d, QChar c) const;
    bool plainPair(ForDevice& d, const QString& line, qsizetype i, quint32 previousIndex,
                   qreal previousAdvance, const ForDevice::Glyph& g) const;
    // A line built from the font's glyphs, when every character and neighbour pair is
    // plain; false otherwise.
    bool shapedFromFont(ForDevice& d, const QString& line, Shaped& out) const;
    // A line in runs: their advances added up.
    qreal runsAdvance(QPaintDevice* device, const QString& line) const;
    mutable ForDevice m_cache;
};

class Bitmap : public GdiObject
{
public:
    Bitmap(int width, int height, bool monochrome = false);
    explicit Bitmap(QImage image);
    QImage image;
};

// A device context: the drawing state (pen, brush, font, colours, modes, current
// position) and a surface. MM_TEXT only: logical units are device pixels.
class DeviceContext
{
public:
    explicit DeviceContext(Surface* surface, bool ownsSurface = false);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Surface* surface() const { return m_surface; }
    // Replaces the surface (a printer re-created for a new paper size, say).
    void setSurface(Surface* surface, bool owns);

    HGDIOBJ select(HGDIOBJ object);
    HGDIOBJ current(GdiObject::Kind kind) const;
    Pen* pen() const { return m_pen; }
    Brush* brush() const { return m_brush; }
    Font* font() const { return m_font; }

    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = 0;
    int rop2 = R2_COPYPEN;
    QPoint currentPosition;
    // Told the text of every DrawText that draws (not of one that only measures), for
    // tools that record what a page shows.
    std::function<void(const QString& text)> textDrawn;

    // A memory context draws on its selected bitmap.
    bool isMemory() const { return m_memory; }

    int deviceCaps(int index) const;
    QFont qfont() const;
    // A font for this context that it keeps while it is used: drawing that selects the
    // same font for object after object gets the same one back, with what was measured
    // with it. Select it into this context only, and do not delete it.
    HFONT keptFont(const LOGFONT& lf);

    // The drawing primitives; all honour the raster operation on raster surfaces.
    void lineTo(int x, int y);
    void rectangle(int left, int top, int right, int bottom);
    void ellipse(int left, int top, int right, int bottom);
    void fillRect(const RECT& r, const Brush& brush);
    void textOut(int x, int y, const QString& text);
    // Draws text with its top-left cell corner at (x, y), turned by the font's
    // escapement, clipped to clip when given.
    void drawTextAt(int x, int y, const QString& text, const QRect* clip, bool underlineAt = false,
                    int underlinePos = -1);
    // The same for a text already measured: width is its advance in the font.
    void drawTextAt(int x, int y, const QString& text, int width, const QRect* clip,
                    bool underlineAt = false, int underlinePos = -1);
    // Draws a line of text already measured (width is its advance) turned by the
    // font's escapement about origin, the top-left corner of its cell, which need not
    // stand on a whole pixel: DrawText places each line of a turned text so.
    void drawTurnedAt(const QPointF& origin, const QString& text, int width, const QRect* clip,
                      bool underlineAt = false, int underlinePos = -1);
    void stretchFrom(const QRect& dest, const QImage& source, const QRect& src, quint32 rop);
    // Draws with QPainter through the surface and the mix mode, for callers that lay
    // out their own content (rich text). bounds limits the pixels a mix mode changes.
    // Nothing is drawn on a printer without an open document.
    void drawWith(const QRect& bounds, const std::function<void(QPainter&)>& draw);

private:
    friend HDC CreateCompatibleDC(HDC);
    template <typename Paint> void paint(const QRect& bounds, Paint&& draw);
    // drawTextAt for a line in runs (see Font::LongLine), and for one run or a line
    // drawn whole.
    void drawLongLine(int x, int y, const QString& text, const QRect* clip, bool underlineAt,
                      int underlinePos);
    void drawRun(int x, int y, const QString& text, int width, const QRect* clip, bool underlineAt,
                 int underlinePos);
    void drawRun(const QPointF& origin, const QString& text, int width, const QRect* clip,
                 bool underlineAt, int underlinePos);
    void markDrawn(const QRect& r)
    {
        if (m_surface)
            m_surface->markDrawn(r);
    }

    Surface* m_surface = nullptr;
    bool m_ownsSurface = false;
    bool m_memory = false;
    std::unique_ptr<ImageSurface> m_memorySurface;
    Pen* m_pen = nullptr;
    Brush* m_brush = nullptr;
    Font* m_font = nullptr;
    // Room for the glyphs of a line drawn on a PDF page, kept from text to text.
    Font::PlainGlyphs m_plainGlyphs;
    Bitmap* m_bitmap = nullptr;
    Bitmap* m_initialBitmap = nullptr;              // a memory context's own 1 x 1 bitmap
    std::vector<std::unique_ptr<Font>> m_keptFonts; // the most recently asked for last
};

} // namespace gdi
