#include "platform/gdi/DeviceContext.h"

#include "platform/pdf/PdfDevice.h"
#include "platform/pdf/PdfEngine.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace gdi {

Surface::~Surface() = default;
GdiObject::~GdiObject() = default;

ImageSurface::ImageSurface(QImage* image, int dpiX, int dpiY)
    : m_image(image), m_dpiX(dpiX), m_dpiY(dpiY)
{}

QPaintDevice* ImageSurface::paintDevice()
{
    return m_image;
}

QPainter* ImageSurface::beginPaint()
{
    if (!m_image || m_image->isNull() || m_image->format() == QImage::Format_Mono)
        return nullptr;
    return new QPainter(m_image);
}

void ImageSurface::endPaint(QPainter* painter)
{
    delete painter;
}

Pen::Pen(int style_, int width_, COLORREF color_)
    : GdiObject(Kind::Pen), style(style_), width(width_), color(color_)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        style = PS_SOLID;
    if (width < 0)
        width = 0;
    // Styled pens exist only one pixel wide; wider ones draw solid.
    if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT)
        style = PS_SOLID;
}

Brush::Brush(unsigned style_, COLORREF color_, int hatch_)
    : GdiObject(Kind::Brush), style(style_), color(color_), hatch(hatch_)
{}

namespace {

QFont makeQFont(const LOGFONT& logFont, QPaintDevice* device)
{
    QFont f(logFont.lfFaceName.left(31));
    if (logFont.lfFaceName.isEmpty())
        f.setFamily(QStringLiteral("DejaVu Sans"));
    f.setKerning(false);
    f.setStyleHint(QFont::AnyStyle, QFont::PreferMatch);
    const int dpi = device ? device->logicalDpiY() : 96;
    int h = logFont.lfHeight;
    if (h == 0)
        h = -int(std::lround(12.0 * dpi / 72.0));
    if (h < 0) {
        f.setPixelSize(-h);
    } else {
        // A positive height is the whole cell: scale the em size down to fit it.
        f.setPixelSize(h);
        const int cell = device ? QFontMetrics(f, device).height() : h;
        if (cell > 0 && cell != h)
            f.setPixelSize(std::max(1, int(std::lround(double(h) * h / cell))));
    }
    f.setWeight(
        QFont::Weight(std::clamp(logFont.lfWeight == 0 ? FW_NORMAL : logFont.lfWeight, 1, 1000)));
    f.setItalic(logFont.lfItalic != 0);
    f.setUnderline(logFont.lfUnderline != 0);
    f.setStrikeOut(logFont.lfStrikeOut != 0);
    if (logFont.lfQuality == NONANTIALIASED_QUALITY)
        f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

} // namespace

Font::Font(const LOGFONT& lf) : GdiObject(Kind::Font), logFont(lf) {}

Font::ForDevice& Font::forDevice(QPaintDevice* device) const
{
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (m_cache.metrics && m_cache.device == device && m_cache.dpiX == dpiX && m_cache.dpiY == dpiY)
        return m_cache;
    m_cache = ForDevice();
    m_cache.device = device;
    m_cache.dpiX = dpiX;
    m_cache.dpiY = dpiY;
    m_cache.font = makeQFont(logFont, device);
    m_cache.metrics.emplace(m_cache.font, device);
    m_cache.exactMetrics.emplace(m_cache.font, device);
    m_cache.cell = {m_cache.metrics->ascent(), m_cache.metrics->descent(),
                    m_cache.metrics->averageCharWidth()};
    // Lines on a PDF page are drawn from their glyphs, which the font itself gives for
    // most text; an underline or a strike-out is drawn with the line's layout.
    if (dynamic_cast<pdf::Device*>(device) && !m_cache.font.underline() &&
        !m_cache.font.strikeOut()) {
        m_cache.raw = QRawFont::fromFont(m_cache.font);
        m_cache.fromFont = m_cache.raw.isValid();
        m_cache.rawAscent = m_cache.raw.ascent();
    }
    return m_cache;
}

const QFont& Font::qfont(QPaintDevice* device) const
{
    return forDevice(device).font;
}

const QFontMetrics& Font::metrics(QPaintDevice* device) const
{
    return *forDevice(device).metrics;
}

namespace {

// A control character (a tab among them) or a line or paragraph break: QTextLayout
// would not lay it out as QPainter::drawText does on one line.
bool breaksOneLine(QChar c)
{
    return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Text QTextLayout shapes as QPainter::drawText does.
bool shapesAsOneLine(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), breaksOneLine);
}

// A character that can make the shaper order the text otherwise than left to right:
// right-to-left letters and the explicit direction marks.
bool turnsDirection(QChar c)
{
    if (c.unicode() < 0x590) // Hebrew is the first right-to-left script
        return false;
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Font::inRuns(QStringView line)
{
    return line.size() > LongLine && std::none_of(line.begin(), line.end(), turnsDirection);
}

qsizetype Font::runEnd(QStringView line, qsizetype from)
{
    const qsizetype n = line.size();
    qsizetype at = from + LongLine;
    if (at >= n)
        return n;
    // After a blank nothing the shaper does reaches back across it (no kerning).
    for (qsizetype i = at, last = std::min(n, at + LongLine); i < last; ++i) {
        if (line[i - 1] == u' ' && line[i] != u' ')
            return i;
    }
    while (at < n && (line[at].isLowSurrogate() || line[at].isMark()))
        ++at;
    return at;
}

qreal Font::runAdvance(QPaintDevice* device, const QString& run) const
{
    ForDevice& d = forDevice(device);
    qreal advance = 0;
    if (d.fromFont && plainLine(d, run, &advance))
        return advance;
    return d.exactMetrics->horizontalAdvance(run);
}

qreal Font::runsAdvance(QPaintDevice* device, const QString& line) const
{
    qreal advance = 0;
    for (qsizetype at = 0; at < line.size();) {
        const qsizetype end = runEnd(line, at);
        advance += runAdvance(device, line.mid(at, end - at));
        at = end;
    }
    return advance;
}

qreal Font::advance(QPaintDevice* device, const QString& piece) const
{
    if (inRuns(piece))
        return runsAdvance(device, piece);
    ForDevice& d = forDevice(device);
    if (const auto it = d.advances.constFind(piece); it != d.advances.constEnd())
        return *it;
    // A font that measures everything a long run prints keeps only recent words.
    if (d.advances.size() > 4096)
        d.advances.clear();
    const qreal a = d.exactMetrics->horizontalAdvance(piece);
    d.advances.insert(piece, a);
    return a;
}

std::shared_ptr<QTextLayout> layOutLine(const QString& text, const QFont& font,
                                        QPaintDevice* device)
{
    // The text's own direction, as the painter takes it, and the line starting at the
    // left whatever that direction is.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    auto layout = std::make_shared<QTextLayout>(text, font, device);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    constexpr int unbounded = std::numeric_limits<int>::max() / 256;
    line.setLineWidth(unbounded);
    layout->endLayout();
    return layout;
}

Font::Shaped Font::shaped(QPaintDevice* device, const QString& line) const
{
    ForDevice& d = forDevice(device);
    Shaped s;
    if (d.fromFont && shapedFromFont(d, line, s))
        return s;
    if (const auto it = d.lines.constFind(line); it != d.lines.constEnd())
        return *it;
    // Each kept line holds its layout: a font keeps only recent ones.
    if (d.lines.size() >= 512) {
        d.olderLines = std::move(d.lines);
        d.lines = {};
    }
    if (const auto it = d.olderLines.constFind(line); it != d.olderLines.constEnd())
        return *d.lines.insert(line, *it);
    if (!line.isEmpty() && shapesAsOneLine(line)) {
        std::shared_ptr<QTextLayout> layout = layOutLine(line, d.font, device);
        const QTextLine shapedLine = layout->lineAt(0);
        s.advance = shapedLine.horizontalAdvance();
        s.ascent = shapedLine.ascent();
        s.layout = std::move(layout);
        s.runs = std::make_shared<std::optional<QList<QGlyphRun>>>();
    } else if (!line.isEmpty()) {
        s.advance = d.exactMetrics->horizontalAdvance(line);
    }
    return *d.lines.emplace(line, std::move(s));
}

qreal Font::lineAdvance(QPaintDevice* device, const QString& line) const
{
    if (inRuns(line))
        return runsAdvance(device, line);
    ForDevice& d = forDevice(device);
    qreal advance = 0;
    if (d.fromFont && plainLine(d, line, &advance))
        return advance;
    return shaped(device, line).advance;
}

namespace {

// Characters the shaper takes one by one in a left-to-right line: letters and digits
// of the alphabetic scripts, punctuation and blanks; no marks, no right-to-left or
// complex scripts, nothing outside the basic plane.
bool simpleCharacter(QChar c)
{
    if (breaksOneLine(c) || c.isSurrogate() || c.isMark() || c == QChar::SoftHyphen)
        return false;
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        break;
    default:
        return false;
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

// The glyphs and positions the shaper gives a piece of text on its own, in one font, and
// the line's ascent and advance.
struct ShapedAlone
{
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QRawFont raw;
    qreal ascent = 0;
    qreal advance = 0;
};

bool shapeAlone(const QFont& font, QPaintDevice* device, const QString& text, ShapedAlone& out)
{
    const std::shared_ptr<QTextLayout> layout = layOutLine(text, font, device);
    const QTextLine line = layout->lineAt(0);
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1)
        return false;
    out.glyphs = runs.first().glyphIndexes();
    out.positions = runs.first().positions();
    out.raw = runs.first().rawFont();
    out.ascent = line.ascent();
    out.advance = line.horizontalAdvance();
    return out.glyphs.size() == out.positions.size();
}

} // namespace

// A line is put together from the font's own glyphs only where that is what the shaper
// makes of it. Every character is checked once on its own (one glyph, the font's, with
// the font's advance) and every pair of neighbours once together (the two glyphs side by
// side, nothing joined or moved): ligatures, kerning and substitutions show up there, and
// such a line is shaped.
const Font::ForDevice::Glyph& Font::glyph(ForDevice& d, QChar c) const
{
    const char16_t u = c.unicode();
    if (u < 256 && d.latinGlyphs.empty())
        d.latinGlyphs.resize(256);
    if (u < 256 && d.latinGlyphs[u])
        return *d.latinGlyphs[u];
    if (u >= 256) {
        if (const auto it = d.glyphs.constFind(u); it != d.glyphs.constEnd())
            return *it;
    }
    ForDevice::Glyph g;
    const QList<quint32> own = d.raw.glyphIndexesForString(QString(c));
    if (simpleCharacter(c) && own.size() == 1 && own.first() != 0) {
        g.index = own.first();
        g.advance = d.raw.advancesForGlyphIndexes(own).value(0).x();
        ShapedAlone alone;
        g.plain = shapeAlone(d.font, d.device, QString(c), alone) && alone.raw == d.raw &&
                  alone.ascent == d.rawAscent && alone.glyphs == own &&
                  alone.positions.first() == QPointF(0, alone.ascent) && alone.advance == g.advance;
    }
    if (u < 256)
        return d.latinGlyphs[u].emplace(g);
    return *d.glyphs.insert(u, g);
}

// The pair of the characters at i - 1 and i, whose first glyph has the given index and
// stands previousAdvance before the second.
bool Font::plainPair(ForDevice& d, const QString& line, qsizetype i, quint32 previousIndex,
                     qreal previousAdvance, const ForDevice::Glyph& g) const
{
    const char16_t first = line.at(i - 1).unicode();
    const char16_t second = line.at(i).unicode();
    auto shapePair = [&] {
        ShapedAlone alone;
        return shapeAlone(d.font, d.device, line.mid(i - 1, 2), alone) && alone.raw == d.raw &&
               alone.glyphs == QList<quint32>{previousIndex, g.index} &&
               alone.positions[1] == QPointF(previousAdvance, d.rawAscent) &&
               alone.advance == previousAdvance + g.advance;
    };
    if (first < 256 && second < 256) {
        if (d.latinPairs.empty())
            d.latinPairs.assign(256 * 256, 0);
        qint8& known = d.latinPairs[std::size_t(first) << 8 | second];
        if (known == 0)
            known = shapePair() ? 1 : -1;
        return known > 0;
    }
    const quint32 pair = (quint32(first) << 16) | second;
    auto p = d.plainPairs.constFind(pair);
    if (p == d.plainPairs.constEnd())
        p = d.plainPairs.insert(pair, shapePair());
    return *p;
}

bool Font::plainLine(ForDevice& d, const QString& line, qreal* advance, quint32* indexes,
                     QPointF* positions) const
{
    if (line.isEmpty())
        return false;
    qreal x = 0;
    qreal previousX = 0;
    quint32 previousIndex = 0;
    // The shaper takes each script apart: a line of one script besides the common
    // characters stays one run.
    QChar::Script script = QChar::Script_Common;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (const QChar::Script charScript = scriptOf(c); charScript != QChar::Script_Common) {
            if (script != QChar::Script_Common && charScript != script)
                return false;
            script = charScript;
        }
        const ForDevice::Glyph& g = glyph(d, c);
        if (!g.plain)
            return false;
        if (i > 0 && !plainPair(d, line, i, previousIndex, x - previousX, g))
            return false;
        if (indexes) {
            indexes[i] = g.index;
            positions[i] = QPointF(x, d.rawAscent);
        }
        previousIndex = g.index;
        previousX = x;
        x += g.advance;
    }
    *advance = x;
    return true;
}

bool Font::shapedFromFont(ForDevice& d, const QString& line, Shaped& out) const
{
    QList<quint32> indexes(line.size());
    QList<QPointF> positions(line.size());
    qreal advance = 0;
    if (!plainLine(d, line, &advance, indexes.data(), positions.data()))
        return false;
    QGlyphRun run;
    run.setRawFont(d.raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    out.advance = advance;
    out.ascent = d.rawAscent;
    out.runs = std::make_shared<std::optional<QList<QGlyphRun>>>(QList<QGlyphRun>{run});
    return true;
}

const QRawFont* Font::plainGlyphs(QPaintDevice* device, const QString& line, PlainGlyphs& out) const
{
    ForDevice& d = forDevice(device);
    if (!d.fromFont)
        return nullptr;
    const auto length = std::size_t(line.size());
    if (out.indexes.size() < length) {
        out.indexes.resize(length);
        out.positions.resize(length);
    }
    qreal advance = 0;
    if (!plainLine(d, line, &advance, out.indexes.data(), out.positions.data()))
        return nullptr;
    out.ascent = d.rawAscent;
    return &d.raw;
}

const QList<QGlyphRun>& Font::Shaped::glyphRuns() const
{
    if (!runs->has_value())
        runs->emplace(layout->lineAt(0).glyphRuns());
    return **runs;
}

const Font::Cell& Font::cell(QPaintDevice* device) const
{
    return forDevice(device).cell;
}

namespace {

Font::Ink measureInk(const QFontMetrics& fm, const Font::Cell& cell, QChar c)
{
    const QRect box = fm.boundingRect(c);
    Font::Ink ink;
    ink.left = std::min(0, box.left());
    ink.right = std::max(0, box.right() + 1 - fm.horizontalAdvance(c));
    ink.top = std::min(0, cell.ascent + box.top());
    ink.bottom = std::max(0, cell.ascent + box.bottom() + 1 - (cell.ascent + cell.descent));
    return ink;
}

} // namespace

Font::Ink Font::inkOf(ForDevice& d, QChar c) const
{
    const char16_t u = c.unicode();
    if (u < 256) {
        if (d.latinInks.empty())
            d.latinInks.resize(256);
        std::optional<Ink>& kept = d.latinInks[u];
        if (!kept)
            kept = measureInk(*d.metrics, d.cell, c);
        return *kept;
    }
    if (const auto it = d.inks.constFind(u); it != d.inks.constEnd())
        return *it;
    return *d.inks.insert(u, measureInk(*d.metrics, d.cell, c));
}

bool Font::lineInk(QPaintDevice* device, const QString& text, Ink& out) const
{
    ForDevice& d = forDevice(device);
    Ink all;
    for (const QChar c : text) {
        // Marks and surrogates lie at and above U+0300.
        if (c.unicode() >= 0x300 && (c.isSurrogate() || c.isMark()))
            return false;
        const Ink ink = inkOf(d, c);
        all.left = std::min(all.left, ink.left);
        all.right = std::max(all.right, ink.right);
        all.top = std::min(all.top, ink.top);
        all.bottom = std::max(all.bottom, ink.bottom);
    }
    out = all;
    return true;
}

Font::Ink Font::ink(QPaintDevice* device, QChar c) const
{
    return inkOf(forDevice(device), c);
}

Bitmap::Bitmap(int width, int height, bool monochrome) : GdiObject(Kind::Bitmap)
{
    image = QImage(std::max(1, width), std::max(1, height),
                   monochrome ? QImage::Format_Mono : QImage::Format_RGB32);
    image.fill(0);
}

Bitmap::Bitmap(QImage img) : GdiObject(Kind::Bitmap), image(std::move(img)) {}

namespace {

// The result of a mix mode for one pixel: pen P over destination D.
quint32 mix(int rop, quint32 p, quint32 d)
{
    switch (rop) {
    case R2_BLACK:
        return 0;
    case R2_NOTMERGEPEN:
        return ~(p | d);
    case R2_MASKNOTPEN:
        return ~p & d;
    case R2_NOTCOPYPEN:
        return ~p;
    case R2_MASKPENNOT:
        return p & ~d;
    case R2_NOT:
        return ~d;
    case R2_XORPEN:
        return p ^ d;
    case R2_NOTMASKPEN:
        return ~(p & d);
    case R2_MASKPEN:
        return p & d;
    case R2_NOTXORPEN:
        return ~(p ^ d);
    case R2_NOP:
        return d;
    case R2_MERGENOTPEN:
        return ~p | d;
    case R2_MERGEPENNOT:
        return p | ~d;
    case R2_MERGEPEN:
        return p | d;
    case R2_WHITE:
        return 0xFFFFFF;
    default:
        return p;
    }
}

// The result of a ternary raster operation, for the ones bitmaps are drawn with.
bool blitMix(quint32 rop, quint32 s, quint32 d, quint32* out)
{
    switch (rop) {
    case SRCCOPY:
        *out = s;
        return true;
    case SRCPAINT:
        *out = s | d;
        return true;
    case SRCAND:
        *out = s & d;
        return true;
    case SRCINVERT:
        *out = s ^ d;
        return true;
    case NOTSRCCOPY:
        *out = ~s;
        return true;
    case DSTINVERT:
        *out = ~d;
        return true;
    case BLACKNESS:
        *out = 0;
        return true;
    case WHITENESS:
        *out = 0xFFFFFF;
        return true;
    default:
        return false;
    }
}

// The 8 x 8 hatch patterns, one byte per row, the high bit leftmost; aligned to the
// surface's origin.
const quint8 kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // falling "\"
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // rising "/"
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

bool hatchBit(int hatch, int x, int y)
{
    if (hatch < 0 || hatch > 5)
        return false;
    return (kHatch[hatch][y & 7] >> (7 - (x & 7))) & 1;
}

} // namespace

DeviceContext::DeviceContext(Surface* surface, bool ownsSurface)
    : m_surface(surface), m_ownsSurface(ownsSurface)
{
    select(GetStockObject(BLACK_PEN));
    select(GetStockObject(WHITE_BRUSH));
    select(GetStockObject(SYSTEM_FONT));
}

HFONT DeviceContext::keptFont(const LOGFONT& lf)
{
    const auto same = [&](const std::unique_ptr<Font>& f) { return f->logFont == lf; };
    auto it = std::find_if(m_keptFonts.begin(), m_keptFonts.end(), same);
    if (it == m_keptFonts.end()) {
        // A handful of fonts serve a report; one that has not been asked for in a
        // while goes unless it is selected.
        if (m_keptFonts.size() >= 16) {
            const auto idle = std::find_if(m_keptFonts.begin(), m_keptFonts.end(),
                                           [](const auto& f) { return f->selections() == 0; });
            if (idle != m_keptFonts.end())
                m_keptFonts.erase(idle);
        }
        auto font = std::make_unique<Font>(lf);
        font->m_stock = true; // DeleteObject leaves it alone
        m_keptFonts.push_back(std::move(font));
        return m_keptFonts.back().get();
    }
    std::rotate(it, it + 1, m_keptFonts.end());
    return m_keptFonts.back().get();
}

DeviceContext::~DeviceContext()
{
    if (m_pen)
        --m_pen->m_selections;
    if (m_brush)
        --m_brush->m_selections;
    if (m_font)
        --m_font->m_selections;
    if (m_bitmap)
        --m_bitmap->m_selections;
    delete m_initialBitmap;
    if (m_ownsSurface)
        delete m_surface;
}

void DeviceContext::setSurface(Surface* surface, bool owns)
{
    if (m_ownsSurface && surface != m_surface)
        delete m_surface;
    m_surface = surface;
    m_ownsSurface = owns;
}

HGDIOBJ DeviceContext::current(GdiObject::Kind kind) const
{
    switch (kind) {
    case GdiObject::Kind::Pen:
        return m_pen;
    case GdiObject::Kind::Brush:
        return m_brush;
    case GdiObject::Kind::Font:
        return m_font;
    case GdiObject::Kind::Bitmap:
        return m_bitmap;
    }
    return nullptr;
}

HGDIOBJ DeviceContext::select(HGDIOBJ object)
{
    if (!object)
        return nullptr;
    auto swap = [&](auto*& slot, auto* value) -> HGDIOBJ {
        HGDIOBJ old = slot;
        if (slot)
            --slot->m_selections;
        slot = value;
        ++slot->m_selections;
        return old;
    };
    switch (object->kind()) {
    case GdiObject::Kind::Pen:
        return swap(m_pen, static_cast<Pen*>(object));
    case GdiObject::Kind::Brush:
        return swap(m_brush, static_cast<Brush*>(object));
    case GdiObject::Kind::Font:
        return swap(m_font, static_cast<Font*>(object));
    case GdiObject::Kind::Bitmap: {
        if (!m_memory)
            return nullptr;
        auto* bmp = static_cast<Bitmap*>(object);
        if (bmp->m_selections > 0 && bmp != m_bitmap)
            return nullptr; // a bitmap lives in one context at a time
        HGDIOBJ old = swap(m_bitmap, bmp);
        m_memorySurface->setImage(&bmp->image);
        return old;
    }
    }
    return nullptr;
}

int DeviceContext::deviceCaps(int index) const
{
    if (!m_surface)
        return 0;
    // Only what the index asks for is looked up: resolutions are asked for most, and
    // the page's sizes come from the page layout.
    auto mm = [](int px, int dpi) { return dpi > 0 ? int(std::lround(px * 25.4 / dpi)) : 0; };
    const bool printer = m_surface->isPrinter();
    switch (index) {
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
        return mm(m_surface->printableSize().width(), m_surface->dpiX());
    case VERTSIZE:
        return mm(m_surface->printableSize().height(), m_surface->dpiY());
    case HORZRES:
        return m_surface->printableSize().width();
    case VERTRES:
        return m_surface->printableSize().height();
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case RASTERCAPS:
        return 0x0001 | 0x0800; // bit blits and stretching
    case LOGPIXELSX:
        return m_surface->dpiX();
    case LOGPIXELSY:
        return m_surface->dpiY();
    case PHYSICALWIDTH:
        return printer ? m_surface->physicalSize().width() : 0;
    case PHYSICALHEIGHT:
        return printer ? m_surface->physicalSize().height() : 0;
    case PHYSICALOFFSETX:
        return printer ? m_surface->physicalOffset().x() : 0;
    case PHYSICALOFFSETY:
        return printer ? m_surface->physicalOffset().y() : 0;
    default:
        return 0;
    }
}

QFont DeviceContext::qfont() const
{
    return m_font->qfont(m_surface ? m_surface->paintDevice() : nullptr);
}

// Draws one figure. With copy-pen, or on a surface without pixels of its own, the
// figure goes straight through QPainter. Any other mix mode on a raster surface is
// drawn into a transparent layer first, and every pixel the figure touched is then
// combined with the destination once, so inverting twice gives back the old pixels.
template <typename Paint> void DeviceContext::paint(const QRect& bounds, Paint&& draw)
{
    if (!m_surface || rop2 == R2_NOP)
        return;
    QImage* img = m_surface->image();
    if (!img || rop2 == R2_COPYPEN) {
        QPainter* p = m_surface->beginPaint();
        if (!p)
            return;
        // A printer's painter lasts the whole document. Each figure sets the pen, brush
        // and font it draws with, and QPainter passes on only what changed, so a PDF
        // says a colour once for a run of figures in it; clip and transform are put back
        // below, as a figure that sets none must not inherit them.
        if (p->testRenderHint(QPainter::Antialiasing) ||
            p->testRenderHint(QPainter::SmoothPixmapTransform))
            p->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform, false);
        // Vector surfaces cannot combine with what is below: the modes that do not
        // depend on the destination keep their colour, the others draw the pen.
        const int rop = rop2;
        draw(*p, [rop](COLORREF c) {
            switch (rop) {
            case R2_BLACK:
                return QColor(Qt::black);
            case R2_WHITE:
                return QColor(Qt::white);
            case R2_NOTCOPYPEN:
                return toQColor(~c & 0xFFFFFF);
            default:
                return toQColor(c);
            }
        });
        if (p->hasClipping())
            p->setClipping(false);
        if (!p->transform().isIdentity())
            p->resetTransform();
        m_surface->endPaint(p);
        return;
    }
    if (img->format() == QImage::Format_Mono)
        return;
    const QRect b = bounds.intersected(img->rect());
    if (b.isEmpty())
        return;
    QImage layer(b.size(), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing, false);
        lp.translate(-b.topLeft());
        draw(lp, [](COLORREF c) { return toQColor(c); });
    }
    if (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32)
        *img = img->convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < b.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(img->scanLine(b.top() + y)) + b.left();
        for (int x = 0; x < b.width(); ++x) {
            if (qAlpha(src[x]) < 128)
                continue;
            // Bitwise mixing does not care about the order of the channels.
            dst[x] = 0xFF000000u | (mix(rop2, src[x] & 0xFFFFFF, dst[x] & 0xFFFFFF) & 0xFFFFFF);
        }
    }
}

namespace {

// Whether the gaps of a one-pixel styled pen are painted: in the background colour when
// the background mode is opaque, except under the mix modes that take a figure away when
// it is drawn again. The gaps are no part of such a figure (a dotted drag outline or
// rubber band): painted, they would be inverted as well and the outline look solid.
bool paintsGaps(int bkMode, int rop)
{
    return bkMode == OPAQUE && rop != R2_NOT && rop != R2_XORPEN && rop != R2_NOTXORPEN;
}

// The dash pattern of a one-pixel styled pen, in pixels: on, off, on, off ...
QVector<qreal> dashPattern(int style)
{
    switch (style) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

template <typename ColorFn>
QBrush makeBrush(const Brush& brush, int bkMode, COLORREF bkColor, ColorFn color)
{
    if (brush.style == BS_NULL)
        return Qt::NoBrush;
    if (brush.style == BS_HATCHED && brush.hatch >= HS_HORIZONTAL && brush.hatch <= HS_DIAGCROSS) {
        QImage tile(8, 8, QImage::Format_ARGB32);
        const QRgb fg = color(brush.color).rgba();
        const QRgb bg = bkMode == OPAQUE ? color(bkColor).rgba() : qRgba(0, 0, 0, 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                tile.setPixel(x, y, hatchBit(brush.hatch, x, y) ? fg : bg);
        return QBrush(tile);
    }
    return QBrush(color(brush.color));
}

} // namespace

void DeviceContext::lineTo(int x, int y)
{
    const QPoint from = currentPosition;
    const QPoint to(x, y);
    currentPosition = to;
    const Pen& pen = *m_pen;
    if (pen.style == PS_NULL || from == to)
        return;
    const int w = std::max(1, pen.width);
    const QRect bounds = QRect(from, to).normalized().adjusted(-w - 1, -w - 1, w + 1, w + 1);
    markDrawn(bounds);
    const bool gaps = paintsGaps(bkMode, rop2);
    const COLORREF bk = bkColor;
    paint(bounds, [&](QPainter& p, auto color) {
        if (w == 1) {
            // A one-pixel line leaves its end point out.
            p.setClipRegion(QRegion(bounds) - QRegion(to.x(), to.y(), 1, 1));
            QPen qp(color(pen.color), 1, Qt::SolidLine, Qt::SquareCap);
            const QVector<qreal> dashes = dashPattern(pen.style);
            if (!dashes.isEmpty()) {
                if (gaps) {
                    QPen gap(color(bk), 1, Qt::SolidLine, Qt::SquareCap);
                    p.setPen(gap);
                    p.drawLine(from, to);
                }
                qp.setCapStyle(Qt::FlatCap);
                qp.setDashPattern(dashes);
            }
            p.setPen(qp);
            p.drawLine(from, to);
        } else {
            p.setPen(QPen(color(pen.color), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(from) + QPointF(0.5, 0.5), QPointF(to) + QPointF(0.5, 0.5));
        }
    });
}

void DeviceContext::rectangle(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const Pen& pen = *m_pen;
    const Brush& brush = *m_brush;
    const int w = pen.style == PS_NULL ? 0 : std::max(1, pen.width);
    const QRect bounds = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-w, -w, w, w);
    if (!m_surface)
        return;
    if (w == 0) {
        // Without a pen only the brush shows: a hollow one draws nothing, and white
        // on paper nothing has been drawn on yet leaves the page as it is.
        const QRect inner(QPoint(left, top), QPoint(right - 2, bottom - 2));
        if (brush.style == BS_NULL || !inner.isValid())
            return;
        if (brush.style == BS_SOLID && brush.color == RGB(255, 255, 255) && rop2 == R2_COPYPEN &&
            m_surface->isBlank(inner))
            return;
    }
    markDrawn(bounds);
    const int mode = bkMode;
    const bool gaps = paintsGaps(bkMode, rop2);
    const COLORREF bk = bkColor;
    paint(bounds, [&](QPainter& p, auto color) {
        // The figure covers left .. right - 1; without a pen one pixel less each way.
        QRect inner = w == 0 ? QRect(QPoint(left, top), QPoint(right - 2, bottom - 2))
                             : QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        const QBrush qb = makeBrush(brush, mode, bk, color);
        if (qb.style() != Qt::NoBrush && inner.isValid())
            p.fillRect(inner, qb);
        if (w == 0)
            return;
        if (w == 1) {
            const QVector<qreal> dashes = dashPattern(pen.style);
            QPen qp(color(pen.color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
            if (!dashes.isEmpty()) {
                if (gaps) {
                    p.setPen(QPen(color(bk), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
                }
                qp.setCapStyle(Qt::FlatCap);
                qp.setDashPattern(dashes);
            }
            p.setPen(qp);
            p.setBrush(Qt::NoBrush);
            // QPainter's aliased outline of a w x h rectangle covers w + 1 pixels.
            p.drawRect(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
            return;
        }
        QRectF path(QPointF(left, top), QPointF(right, bottom));
        if (pen.style == PS_INSIDEFRAME)
            path.adjust(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
        p.setPen(QPen(color(pen.color), w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(path);
    });
}

void DeviceContext::ellipse(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const Pen& pen = *m_pen;
    const Brush& brush = *m_brush;
    const int w = pen.style == PS_NULL ? 0 : std::max(1, pen.width);
    const QRect bounds = QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-w, -w, w, w);
    const int mode = bkMode;
    const bool gaps = paintsGaps(bkMode, rop2);
    const COLORREF bk = bkColor;
    markDrawn(bounds);
    paint(bounds, [&](QPainter& p, auto color) {
        const QBrush qb = makeBrush(brush, mode, bk, color);
        p.setBrush(qb);
        if (w == 0) {
            p.setPen(Qt::NoPen);
            p.drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
            return;
        }
        if (w == 1) {
            QPen qp(color(pen.color), 1);
            const QVector<qreal> dashes = dashPattern(pen.style);
            if (!dashes.isEmpty()) {
                if (gaps) {
                    p.setPen(QPen(color(bk), 1));
                    p.drawEllipse(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
                    p.setBrush(Qt::NoBrush);
                }
                qp.setCapStyle(Qt::FlatCap);
                qp.setDashPattern(dashes);
            }
            p.setPen(qp);
            p.drawEllipse(QRect(QPoint(left, top), QPoint(right - 2, bottom - 2)));
            return;
        }
        QRectF path(QPointF(left, top), QPointF(right, bottom));
        if (pen.style == PS_INSIDEFRAME)
            path.adjust(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
        p.setPen(QPen(color(pen.color), w));
        p.drawEllipse(path);
    });
}

void DeviceContext::fillRect(const RECT& r, const Brush& brush)
{
    const QRect rect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    if (!rect.isValid())
        return;
    markDrawn(rect);
    // FillRect ignores the mix mode.
    const int saved = rop2;
    rop2 = R2_COPYPEN;
    const int mode = bkMode;
    const COLORREF bk = bkColor;
    paint(rect,
          [&](QPainter& p, auto color) { p.fillRect(rect, makeBrush(brush, mode, bk, color)); });
    rop2 = saved;
}

void DeviceContext::textOut(int x, int y, const QString& text)
{
    drawTextAt(x, y, text, nullptr);
}

void DeviceContext::drawTextAt(int x, int y, const QString& text, const QRect* clip,
                               bool underlineAt, int underlinePos)
{
    if (text.isEmpty() || !m_surface)
        return;
    if (m_font->logFont.lfEscapement == 0 && Font::inRuns(text)) {
        drawLongLine(x, y, text, clip, underlineAt, underlinePos);
        return;
    }
    const int width = m_font->metrics(m_surface->paintDevice()).horizontalAdvance(text);
    drawRun(x, y, text, width, clip, underlineAt, underlinePos);
}

namespace {

// Whether every glyph of an unturned line of text drawn with its cell at (x, y) lies
// inside the rectangle: then clipping to it changes nothing.
bool inkInside(const Font& font, QPaintDevice* device, int x, int y, const QString& text, int width,
               const QRect& r)
{
    const Font::Cell& cell = font.cell(device);
    const int height = cell.ascent + cell.descent;
    if (!r.contains(QRect(x, y, width, height)))
        return false;
    // Glyphs may reach past their advance (italic overhangs) and above the ascent or
    // below the descent: each character's own box says how far. A character starts at
    // or after the line's start and ends at or before its end, so its box bounds its
    // ink wherever on the line it stands. Marks are placed by the shaper, and halves of
    // a pair have no box of their own: such text keeps its clip.
    Font::Ink ink;
    if (!font.lineInk(device, text, ink))
        return false;
    return r.contains(QRect(QPoint(x + ink.left, y + ink.top),
                            QPoint(x + width + ink.right - 1, y + height + ink.bottom - 1)));
}

} // namespace

void DeviceContext::drawTextAt(int x, int y, const QString& text, int width, const QRect* clip,
                               bool underlineAt, int underlinePos)
{
    if (text.isEmpty() || !m_surface)
        return;
    if (m_font->logFont.lfEscapement == 0 && Font::inRuns(text))
        drawLongLine(x, y, text, clip, underlineAt, underlinePos);
    else
        drawRun(x, y, text, width, clip, underlineAt, underlinePos);
}

void DeviceContext::drawLongLine(int x, int y, const QString& text, const QRect* clip,
                                 bool underlineAt, int underlinePos)
{
    // Run by run, as the line was measured. Right of the clip nothing more is seen, so
    // the rest is neither measured nor drawn; left of it a run costs its measuring.
    QPaintDevice* device = m_surface->paintDevice();
    const Font::Cell& cell = m_font->cell(device);
    const int reach = cell.ascent + cell.descent; // how far ink may stand off its advance
    qreal along = 0;
    for (qsizetype at = 0; at < text.size();) {
        const int left = x + qRound(along);
        if (clip && left > clip->right() + reach)
            return;
        const qsizetype end = Font::runEnd(text, at);
        const QString run = text.mid(at, end - at);
        along += m_font->runAdvance(device, run);
        const bool underlined = underlineAt && underlinePos >= at && underlinePos < end;
        drawRun(left, y, run, x + qRound(along) - left, clip, underlined,
                underlined ? int(underlinePos - at) : -1);
        at = end;
    }
}

void DeviceContext::drawRun(int x, int y, const QString& text, int width, const QRect* clip,
                            bool underlineAt, int underlinePos)
{
    drawRun(QPointF(x, y), text, width, clip, underlineAt, underlinePos);
}

void DeviceContext::drawTurnedAt(const QPointF& origin, const QString& text, int width,
                                 const QRect* clip, bool underlineAt, int underlinePos)
{
    if (text.isEmpty() || !m_surface)
        return;
    drawRun(origin, text, width, clip, underlineAt, underlinePos);
}

void DeviceContext::drawRun(const QPointF& origin, const QString& text, int width,
                            const QRect* clip, bool underlineAt, int underlinePos)
{
    QPaintDevice* device = m_surface->paintDevice();
    const QFont& f = m_font->qfont(device);
    const Font::Cell& cell = m_font->cell(device);
    const int height = cell.ascent + cell.descent;
    const double angle = m_font->logFont.lfEscapement / 10.0;
    // Unturned text starts on a whole pixel; turned text where its line's turn puts it.
    const int x = qRound(origin.x());
    const int y = qRound(origin.y());
    QTransform t;
    if (angle == 0)
        t.translate(x, y);
    else
        t.translate(origin.x(), origin.y());
    t.rotate(-angle);
    QRect bounds = t.mapRect(QRect(0, 0, width, height)).adjusted(-2, -2, 2, 2);
    if (clip)
        bounds = bounds.intersected(*clip);
    if (bounds.isEmpty())
        return;
    // Glyphs reach past their cell by a fraction of it at most; a clip keeps them in.
    QRect ink = t.mapRect(
        QRect(0, 0, width, height).adjusted(-height / 2, -height / 2, height / 2, height / 2));
    if (clip)
        ink = ink.intersected(*clip);
    markDrawn(ink);
    // A text that stays inside its clip draws the same without one, and a clip costs
    // a clip path and a saved state in a PDF.
    if (clip && angle == 0 && inkInside(*m_font, device, x, y, text, width, *clip))
        clip = nullptr;
    const int mode = bkMode;
    const COLORREF bk = bkColor;
    const COLORREF fg = textColor;
    // Text is drawn with copy-pen whatever the mix mode, as GDI does.
    const int saved = rop2;
    rop2 = R2_COPYPEN;
    // Shaped when the text was measured, most of the time; a line of the font's own
    // glyphs on one of our PDF pages is written from its glyphs without being shaped.
    std::optional<Font::Shaped> shapedLine;
    const auto shaped = [&]() -> const Font::Shaped& {
        if (!shapedLine)
            shapedLine = m_font->shaped(device, text);
        return *shapedLine;
    };
    paint(bounds, [&](QPainter& p, auto color) {
        if (clip)
            p.setClipRect(*clip);
        // Unturned text is placed by its origin: a transform per text would cost a
        // saved state in a PDF.
        QPoint at(x, y);
        if (angle != 0) {
            p.setTransform(t, true);
            at = QPoint();
        }
        // Our PDF pages take the glyphs as they were shaped, with the state this text
        // is drawn in, instead of having each text item shaped again; the painter's
        // pen and font are not needed then. The lines under or through the text
        // QTextLine::draw draws itself.
        pdf::Engine* pdfEngine =
            p.paintEngine()->type() == pdf::Engine::kType && !f.underline() && !f.strikeOut()
                ? static_cast<pdf::Engine*>(p.paintEngine())
                : nullptr;
        const QRawFont* plain =
            pdfEngine ? m_font->plainGlyphs(device, text, m_plainGlyphs) : nullptr;
        if (pdfEngine && !plain && !shaped().drawable())
            pdfEngine = nullptr;
        if (!pdfEngine)
            p.setFont(f);
        if (mode == OPAQUE)
            p.fillRect(QRect(at, QSize(width, height)), color(bk));
        const QRectF clipRect = clip ? QRectF(*clip) : QRectF();
        const QTransform turn = angle != 0 ? t : QTransform();
        const qreal ascent = plain ? m_plainGlyphs.ascent : shaped().ascent;
        const QPointF origin(at.x(), at.y() + cell.ascent - ascent);
        if (plain) {
            const auto count = std::size_t(text.size());
            pdfEngine->drawGlyphs(origin, *plain, {m_plainGlyphs.indexes.data(), count},
                                  {m_plainGlyphs.positions.data(), count}, text, color(fg), turn,
                                  clip ? &clipRect : nullptr);
        } else if (pdfEngine) {
            // The line's clusters tell what each glyph shows, and its font draws what it
            // has of a run laid out without a face.
            const QTextLine line = shaped().layout ? shaped().layout->lineAt(0) : QTextLine();
            const QFont lineFont = shaped().layout ? shaped().layout->font() : QFont();
            pdfEngine->drawGlyphRuns(origin, shaped().glyphRuns(), text, color(fg), turn,
                                     clip ? &clipRect : nullptr, line.isValid() ? &line : nullptr,
                                     shaped().layout ? &lineFont : nullptr);
        } else {
            p.setPen(color(fg));
            if (shaped().layout)
                shaped().layout->lineAt(0).draw(&p, origin);
            else
                p.drawText(at + QPoint(0, cell.ascent), text);
        }
        if (underlineAt && underlinePos >= 0 && underlinePos < text.size()) {
            const QFontMetrics& fm = m_font->metrics(device);
            const int ux = fm.horizontalAdvance(text.left(underlinePos));
            const int uw = fm.horizontalAdvance(text.mid(underlinePos, 1));
            const int uy = cell.ascent + std::max(1, fm.underlinePos());
            p.fillRect(QRect(at + QPoint(ux, uy), QSize(uw, std::max(1, fm.lineWidth()))),
                       color(fg));
        }
    });
    rop2 = saved;
}

void DeviceContext::drawWith(const QRect& bounds, const std::function<void(QPainter&)>& draw)
{
    // What the caller draws may reach past the bounds it gives.
    markDrawn(QRect(QPoint(INT_MIN / 2, INT_MIN / 2), QPoint(INT_MAX / 2, INT_MAX / 2)));
    paint(bounds, [&](QPainter& p, auto) {
        p.save();
        draw(p);
        p.restore();
    });
}

void DeviceContext::stretchFrom(const QRect& dest, const QImage& source, const QRect& src,
                                quint32 rop)
{
    if (!m_surface || dest.isEmpty() || src.isEmpty())
        return;
    // A source part reaching past the picture draws only what the picture has, on the
    // same scale.
    const QRect have = src.intersected(source.rect());
    if (have.isEmpty())
        return;
    if (have != src) {
        const double fx = double(dest.width()) / src.width();
        const double fy = double(dest.height()) / src.height();
        const QRect clipped(dest.left() + int(std::lround((have.left() - src.left()) * fx)),
                            dest.top() + int(std::lround((have.top() - src.top()) * fy)),
                            int(std::lround(have.width() * fx)),
                            int(std::lround(have.height() * fy)));
        stretchFrom(clipped, source, have, rop);
        return;
    }
    markDrawn(dest);
    QImage part = source.copy(src).convertToFormat(QImage::Format_RGB32);
    QImage* img = m_surface->image();
    if (!img || rop == SRCCOPY || rop == NOTSRCCOPY || rop == BLACKNESS || rop == WHITENESS) {
        if (rop == NOTSRCCOPY)
            part.invertPixels();
        QPainter* p = m_surface->beginPaint();
        if (!p)
            return;
        p->save();
        p->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (rop == BLACKNESS || rop == WHITENESS)
            p->fillRect(dest, rop == BLACKNESS ? Qt::black : Qt::white);
        else
            p->drawImage(dest, part);
        p->restore();
        m_surface->endPaint(p);
        return;
    }
    quint32 probe = 0;
    if (!blitMix(rop, 0, 0, &probe))
        return;
    const QImage scaled = part.scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32)
        *img = img->convertToFormat(QImage::Format_RGB32);
    const QRect b = dest.intersected(img->rect());
    for (int y = b.top(); y <= b.bottom(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(scaled.constScanLine(y - dest.top()));
        QRgb* d = reinterpret_cast<QRgb*>(img->scanLine(y));
        for (int x = b.left(); x <= b.right(); ++x) {
            quint32 out = 0;
            blitMix(rop, s[x - dest.left()] & 0xFFFFFF, d[x] & 0xFFFFFF, &out);
            d[x] = 0xFF000000u | (out & 0xFFFFFF);
        }
    }
}

} // namespace gdi
