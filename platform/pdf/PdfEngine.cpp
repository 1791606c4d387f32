/*
 * Turns a QPainter's drawing into a PDF document. begin opens the output and reserves the ids of
 * the page tree and of the one resource dictionary every page shares, and end writes the fonts,
 * resources, page tree, catalogue and info after the last page. Each page's content stream grows
 * in m_content. Opaque solid colours are written as path operators, and m_written holds the
 * graphics state already written so only changes are emitted; any other brush goes through
 * rasterFallback as an image. finishPage hands the stream to a worker for compression while the
 * next page is drawn, and writePendingContents must consume that result before m_packing is
 * reused.
 */
#include "platform/pdf/PdfEngine.h"

#include "platform/pdf/PdfDevice.h"
#include "platform/pdf/PdfFonts.h"
#include "platform/pdf/PdfImages.h"
#include "platform/pdf/PdfWriter.h"

#include <QDateTime>
#include <QIODevice>
#include <QPainter>
#include <QThreadPool>
#include <cmath>
#include <string>

namespace pdf {

namespace {

// zlib's level for the pages' content streams: the fastest level that keeps the files
// as small as they were with Qt's writer (text is written far more compactly here).
constexpr int kContentLevel = 1;

// What the engine writes itself. The rest (patterned and gradient brushes, translucent
// colours, opacity, composition modes) is drawn on an image, by QPainter's emulation
// of what an engine lacks or by rasterFallback for what reaches the engine.
constexpr QPaintEngine::PaintEngineFeatures kFeatures =
    QPaintEngine::PrimitiveTransform | QPaintEngine::PixmapTransform | QPaintEngine::PainterPaths |
    QPaintEngine::Antialiasing | QPaintEngine::BrushStroke;

// Writes the colour as three numbers from 0 to 1 followed by op, dropping alpha; 0xFF808000 gives
// 0.502 0.502 0.
void appendColour(std::string& out, QRgb c, const char* op)
{
    appendNumber(out, qRed(c) / 255.0);
    out += ' ';
    appendNumber(out, qGreen(c) / 255.0);
    out += ' ';
    appendNumber(out, qBlue(c) / 255.0);
    out += op;
}

// PDF's re takes a corner and a size; the page matrix written in startPage flips y, so
// device-pixel rectangles go in unchanged.
void appendRect(std::string& out, const QRectF& r)
{
    appendNumber(out, r.x());
    out += ' ';
    appendNumber(out, r.y());
    out += ' ';
    appendNumber(out, r.width());
    out += ' ';
    appendNumber(out, r.height());
    out += " re\n";
}

// True for identity, translation and scaling only: there a mapped rectangle stays an axis-aligned
// rectangle, so mapRect is exact.
bool simpleTransform(const QTransform& m)
{
    return m.type() <= QTransform::TxScale;
}

} // namespace

// Compares only the member the kind uses, so a stale rect or path left in the other member does
// not make two clips differ.
bool Engine::Clip::operator==(const Clip& o) const
{
    if (kind != o.kind)
        return false;
    switch (kind) {
    case Kind::None:
        return true;
    case Kind::Rect:
        return rect == o.rect;
    case Kind::Path:
        return path == o.path;
    }
    return false;
}

Engine::Engine(Device* device) : QPaintEngine(kFeatures), m_device(device) {}

Engine::~Engine()
{
    // A page still being compressed uses this engine's buffer.
    if (m_packed.valid())
        m_packed.wait();
}

// Opens the output write-only unless it is already open. The pages and resources ids are reserved
// first because every page dictionary refers to them. The painter state is reset so a second
// document starts from defaults.
bool Engine::begin(QPaintDevice*)
{
    QIODevice* out = m_device->output();
    if (!out || (!out->isOpen() && !out->open(QIODevice::WriteOnly)))
        return false;
    m_error.clear();
    m_writer = std::make_unique<Writer>(out);
    if (!m_writer->begin()) {
        m_writer.reset();
        return false;
    }
    m_fonts = std::make_unique<Fonts>(*m_writer);
    m_images = std::make_unique<Images>(*m_writer);
    m_pagesId = m_writer->reserve();
    m_resourcesId = m_writer->reserve();
    m_pages.clear();
    m_pen = QPen();
    m_brush = QBrush();
    m_brushOrigin = QPointF();
    m_matrix = QTransform();
    m_hints = {};
    m_opacity = 1;
    m_clip = Clip();
    m_clipEnabled = false;
    startPage();
    return true;
}

// Order matters: finishPage queues the last page and writePendingContents writes it, and fonts are
// written only after every page has named its glyphs. Returns false when writing failed or a
// font's text could not be written.
bool Engine::end()
{
    if (!m_writer)
        return false;
    finishPage();
    writePendingContents();
    m_fonts->writeAll();
    m_error = m_fonts->error();
    m_writer->writeObject(m_resourcesId, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " +
                                             m_fonts->resources() + ">> /XObject << " +
                                             m_images->resources() + ">> >>");
    QByteArray kids;
    for (const int page : std::as_const(m_pages))
        kids += QByteArray::number(page) + " 0 R ";
    m_writer->writeObject(m_pagesId, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                                         QByteArray::number(m_pages.size()) + " >>");
    const int catalogue = m_writer->reserve();
    m_writer->writeObject(catalogue,
                          "<< /Type /Catalog /Pages " + QByteArray::number(m_pagesId) + " 0 R >>");
    const int info = m_writer->reserve();
    QByteArray infoDict = "<< /Producer ";
    appendTextString(infoDict, QStringLiteral("Vorlane"));
    infoDict += " /Title ";
    appendTextString(infoDict, m_device->title());
    // PDF date form D:yyyyMMddHHmmss in UTC, marked by the trailing Z.
    infoDict +=
        " /CreationDate (D:" +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
        "Z)";
    m_writer->writeObject(info, infoDict + " >>");
    const bool ok = m_writer->finish(catalogue, info);
    m_fonts.reset();
    m_images.reset();
    m_writer.reset();
    return ok && m_error.isEmpty();
}

// k converts device pixels to points. At 300 dpi k is 0.24, and a paint rectangle whose top lies
// 118 px down an 841.89 pt page puts device (0,0) at 841.89 - 28.32 = 813.57 pt, with y running
// down by -k.
void Engine::startPage()
{
    const QPageLayout layout = m_device->pageLayout();
    const int res = m_device->resolution();
    const QRect paint = layout.paintRectPixels(res);
    m_mediaBox = QRectF(layout.fullRectPoints());
    m_pageRect = QRect(QPoint(), paint.size());
    m_content.clear();
    // The PDF graphics state starts at its defaults on each page, which Written's defaults mirror
    // (black, width 1, miter limit 10).
    m_written = Written();
    m_outside = Written();
    m_writtenClip = Clip();
    m_pageOpen = true;
    // Everything below is in device pixels from the paint rectangle's top-left corner,
    // y growing downwards.
    const double k = 72.0 / res;
    appendMatrix(m_content,
                 QTransform(k, 0, 0, -k, paint.x() * k, m_mediaBox.height() - paint.y() * k),
                 " cm\n");
}

void Engine::finishPage()
{
    if (!m_pageOpen)
        return;
    // Balances the q of a clip still open, so the page's stream is well nested.
    if (m_writtenClip.kind != Clip::Kind::None)
        m_content += "Q\n";
    // The page is compressed on a worker while the next one is drawn; its stream is
    // written when that one is finished, or at the end.
    writePendingContents();
    const int contents = m_writer->reserve();
    const int page = m_writer->reserve();
    QByteArray box;
    appendNumber(box, m_mediaBox.width());
    box += ' ';
    appendNumber(box, m_mediaBox.height());
    m_writer->writeObject(page, "<< /Type /Page /Parent " + QByteArray::number(m_pagesId) +
                                    " 0 R /MediaBox [0 0 " + box + "] /Resources " +
                                    QByteArray::number(m_resourcesId) + " 0 R /Contents " +
                                    QByteArray::number(contents) + " 0 R >>");
    m_pages.append(page);
    m_pageOpen = false;
    // The stream moves to m_packing, which the task reads on a worker. Nothing may touch m_packing
    // until the future is consumed, which the call above ensures for the previous page.
    std::swap(m_content, m_packing);
    m_content.clear();
    if (!m_deflater)
        m_deflater = std::make_unique<Deflater>();
    // The shared_ptr makes the move-only packaged_task copyable, as the pool's callable must be.
    auto task = std::make_shared<std::packaged_task<bool()>>([this] {
        return m_deflater->deflate(m_packing.data(), qsizetype(m_packing.size()), kContentLevel,
                                   m_packedBytes);
    });
    m_packed = task->get_future();
    m_packedId = contents;
    // Past the end of main Qt's pool is gone: the page is compressed here then.
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->start([task] { (*task)(); });
    else
        (*task)();
}

// get waits for the worker and leaves the future invalid, so a second call writes nothing twice.
// When deflating failed, the raw bytes are written instead.
void Engine::writePendingContents()
{
    if (!m_packed.valid())
        return;
    // zlib fails only without memory; the page then goes as it is.
    if (!m_packed.get())
        m_writer->writeStream(m_packedId, QByteArray(), m_packing.data(),
                              qsizetype(m_packing.size()), 0);
    else
        m_writer->writeDeflated(m_packedId, QByteArray(), m_packedBytes);
}

// False when no document is open or the writer has met an error.
bool Engine::newPage()
{
    if (!m_writer)
        return false;
    finishPage();
    startPage();
    return m_writer->ok();
}

void Engine::updateState(const QPaintEngineState& s)
{
    const DirtyFlags f = s.state();
    // Transform is taken before the clip flags so that a clip arriving in the same state is mapped
    // with its own matrix.
    if (f & DirtyPen)
        m_pen = s.pen();
    if (f & DirtyBrush)
        m_brush = s.brush();
    if (f & DirtyBrushOrigin)
        m_brushOrigin = s.brushOrigin();
    if (f & DirtyTransform)
        m_matrix = s.transform();
    if (f & DirtyHints)
        m_hints = s.renderHints();
    if (f & DirtyOpacity)
        m_opacity = s.opacity();
    // Clips come in the coordinates of the transform they were set with, which
    // QPainter hands over with them.
    if (f & DirtyClipPath) {
        Clip c;
        c.kind = Clip::Kind::Path;
        c.path = m_matrix.map(s.clipPath());
        clipTo(c, s.clipOperation());
    }
    if (f & DirtyClipRegion) {
        const QRegion region = s.clipRegion();
        Clip c;
        // A single rectangle under a scale or translation stays a rectangle; anything else becomes
        // a path in device pixels.
        if (region.rectCount() == 1 && simpleTransform(m_matrix)) {
            c.kind = Clip::Kind::Rect;
            c.rect = m_matrix.mapRect(QRectF(region.boundingRect()));
        } else {
            c.kind = Clip::Kind::Path;
            c.path.addRegion(region);
            c.path = m_matrix.map(c.path);
        }
        clipTo(c, s.clipOperation());
    }
    if (f & DirtyClipEnabled)
        m_clipEnabled = s.isClipEnabled();
}

// NoClip drops the clip, and a replacing operation or the first clip replaces it. Two rectangles
// intersect as a rectangle: (0,0,100,100) with (50,50,100,100) gives (50,50,50,50). Any other pair
// intersects as paths.
void Engine::clipTo(const Clip& clip, Qt::ClipOperation op)
{
    if (op == Qt::NoClip) {
        m_clip = Clip();
        m_clipEnabled = false;
        return;
    }
    if (op != Qt::IntersectClip || m_clip.kind == Clip::Kind::None) {
        m_clip = clip;
        return;
    }
    if (m_clip.kind == Clip::Kind::Rect && clip.kind == Clip::Kind::Rect) {
        m_clip.rect = m_clip.rect.intersected(clip.rect);
        return;
    }
    m_clip.path = m_clip.asPath().intersected(clip.asPath());
    m_clip.kind = Clip::Kind::Path;
}

QPainterPath Engine::Clip::asPath() const
{
    if (kind != Kind::Rect)
        return path;
    QPainterPath p;
    p.addRect(rect);
    return p;
}

void Engine::applyClip(const Clip& clip)
{
    if (clip == m_writtenClip)
        return;
    // A clip can only be narrowed: to change it, the state saved before it comes back.
    if (m_writtenClip.kind != Clip::Kind::None) {
        m_content += "Q\n";
        // Q brings back what q saved, so the cache returns to m_outside. Without this, setFill
        // could skip a colour that Q had just undone.
        m_written = m_outside;
    }
    if (clip.kind != Clip::Kind::None) {
        m_outside = m_written;
        m_content += "q\n";
        if (clip.kind == Clip::Kind::Rect) {
            appendRect(m_content, clip.rect);
            m_content += "W n\n";
        } else {
            writePath(clip.path);
            m_content += clip.path.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }
    m_writtenClip = clip;
}

// Only RGB is compared: nativeBrush lets through only opaque colours or fully transparent ones,
// which fills() skips.
void Engine::setFill(const QColor& colour)
{
    const QRgb c = colour.rgb();
    if (c == m_written.fill)
        return;
    appendColour(m_content, c, " rg\n");
    m_written.fill = c;
}

void Engine::setStroke(const QPen& pen)
{
    const QRgb c = pen.color().rgb();
    if (c != m_written.stroke) {
        appendColour(m_content, c, " RG\n");
        m_written.stroke = c;
    }
    // A non-cosmetic width is scaled by the square root of the matrix's determinant because the
    // path is written already mapped to device pixels. For a scale of 2 by 3, width 1 becomes sqrt
    // 6, about 2.449.
    double w = pen.widthF();
    if (!pen.isCosmetic())
        w *= std::sqrt(std::abs(m_matrix.determinant()));
    if (w != m_written.lineWidth) {
        appendNumber(m_content, w);
        m_content += " w\n";
        m_written.lineWidth = w;
    }
    // Qt's flat, round and square caps map to PDF's butt 0, round 1 and projecting 2.
    const int cap = pen.capStyle() == Qt::RoundCap ? 1 : pen.capStyle() == Qt::SquareCap ? 2 : 0;
    if (cap != m_written.cap) {
        m_content += char('0' + cap);
        m_content += " J\n";
        m_written.cap = cap;
    }
    const int join = pen.joinStyle() == Qt::RoundJoin   ? 1
                     : pen.joinStyle() == Qt::BevelJoin ? 2
                                                        : 0;
    if (join != m_written.join) {
        m_content += char('0' + join);
        m_content += " j\n";
        m_written.join = join;
    }
    // The limit matters only for miter joins, and is written no lower than 1, the least PDF
    // accepts.
    if (join == 0 && pen.miterLimit() != m_written.miterLimit) {
        appendNumber(m_content, std::max(1.0, pen.miterLimit()));
        m_content += " M\n";
        m_written.miterLimit = pen.miterLimit();
    }
    std::string dash;
    // A pattern {3, 1} with a pen 2 wide gives "[6 2 ] 0". A zero-width pen counts in single
    // units. An empty string stands for a solid line, written as "[] 0".
    if (pen.style() != Qt::SolidLine) {
        // Qt counts dashes in pen widths, PDF in units.
        const double unit = w > 0 ? w : 1;
        dash += '[';
        for (const qreal d : pen.dashPattern()) {
            appendNumber(dash, d * unit);
            dash += ' ';
        }
        dash += "] ";
        appendNumber(dash, pen.dashOffset() * unit);
    }
    if (dash != m_written.dash) {
        m_content += dash.empty() ? std::string("[] 0") : dash;
        m_content += " d\n";
        m_written.dash = dash;
    }
}

void Engine::writePoint(const QPointF& p)
{
    appendNumber(m_content, p.x());
    m_content += ' ';
    appendNumber(m_content, p.y());
}

void Engine::writePath(const QPainterPath& path)
{
    QPointF start;
    QPointF last;
    int inSubpath = 0;
    auto close = [&] {
        if (inSubpath > 2 && last == start)
            m_content += "h\n";
    };
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            close();
            start = last = e;
            inSubpath = 1;
            writePoint(e);
            m_content += " m\n";
            break;
        case QPainterPath::LineToElement:
            last = e;
            ++inSubpath;
            writePoint(e);
            m_content += " l\n";
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < n) {
                writePoint(e);
                m_content += ' ';
                writePoint(path.elementAt(i + 1));
                m_content += ' ';
                last = path.elementAt(i + 2);
                writePoint(last);
                m_content += " c\n";
                i += 2;
                inSubpath += 3;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    close();
}

bool Engine::nativeBrush() const
{
    // Opaque colours only: translucency is drawn on an image, which carries it in its
    // soft mask.
    const auto opaque = [](const QBrush& b) {
        // Fully transparent colours pass here, and fills() and strokes() then draw nothing with
        // them.
        return b.style() == Qt::NoBrush || (b.style() == Qt::SolidPattern &&
                                            (b.color().alpha() == 255 || b.color().alpha() == 0));
    };
    // Any opacity below 1 sends the drawing to an image.
    return m_opacity >= 1 && opaque(m_brush) &&
           (m_pen.style() == Qt::NoPen || opaque(m_pen.brush()));
}

bool Engine::fills() const
{
    return m_brush.style() != Qt::NoBrush && m_brush.color().alpha() != 0;
}

bool Engine::strokes() const
{
    return m_pen.style() != Qt::NoPen && m_pen.color().alpha() != 0;
}

// The clip goes first because applyClip may write Q, which would undo colours set before it.
bool Engine::prepareFigure(bool fill, bool stroke)
{
    if (!fill && !stroke)
        return false;
    applyClip(m_clipEnabled ? m_clip : Clip());
    if (fill)
        setFill(m_brush.color());
    if (stroke)
        setStroke(m_pen);
    return true;
}

void Engine::paintFigure(bool fill, bool stroke, bool evenOdd)
{
    // B and f fill by the nonzero rule, and their starred forms by even-odd. A stroke alone
    // ignores evenOdd.
    if (fill && stroke)
        m_content += evenOdd ? "B*\n" : "B\n";
    else if (fill)
        m_content += evenOdd ? "f*\n" : "f\n";
    else
        m_content += "S\n";
}

QRectF Engine::deviceBounds(const QPainterPath& path) const
{
    // Pads by the pen's width, at least one pixel, on every side.
    const qreal pw = m_pen.style() == Qt::NoPen ? 0 : std::max<qreal>(1, m_pen.widthF());
    return m_matrix.mapRect(path.boundingRect()).adjusted(-pw, -pw, pw, pw);
}

void Engine::drawPath(const QPainterPath& path)
{
    if (!m_writer)
        return;
    if (!nativeBrush()) {
        rasterFallback(deviceBounds(path), [&](QPainter& p) { p.drawPath(path); });
        return;
    }
    const bool fill = fills();
    const bool stroke = strokes();
    if (!prepareFigure(fill, stroke))
        return;
    // The path is mapped to device pixels here because the page matrix is the only cm outside
    // images.
    writePath(m_matrix.map(path));
    paintFigure(fill, stroke, path.fillRule() == Qt::OddEvenFill);
}

void Engine::strokeOpenPath(const QPainterPath& path)
{
    if (!strokes())
        return;
    if (!nativeBrush()) {
        rasterFallback(deviceBounds(path), [&](QPainter& p) {
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        });
        return;
    }
    prepareFigure(false, true);
    writePath(m_matrix.map(path));
    paintFigure(false, true, false);
}

void Engine::drawRects(const QRectF* rects, int count)
{
    if (!m_writer || count <= 0)
        return;
    // Under a rotation or shear, or with a brush that needs an image, the rectangles go as one
    // path. Otherwise all are written and painted by a single operator.
    if (!nativeBrush() || !simpleTransform(m_matrix)) {
        QPainterPath path;
        for (int i = 0; i < count; ++i)
            path.addRect(rects[i]);
        drawPath(path);
        return;
    }
    const bool fill = fills();
    const bool stroke = strokes();
    if (!prepareFigure(fill, stroke))
        return;
    for (int i = 0; i < count; ++i)
        appendRect(m_content, m_matrix.mapRect(rects[i]));
    paintFigure(fill, stroke, false);
}

void Engine::drawLines(const QLineF* lines, int count)
{
    if (!m_writer || count <= 0)
        return;
    // Each line is a subpath of its own; the brush plays no part.
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        path.moveTo(lines[i].p1());
        path.lineTo(lines[i].p2());
    }
    strokeOpenPath(path);
}

void Engine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (!m_writer || count <= 0)
        return;
    // Polyline mode is stroked open. The other modes close the path, and ConvexMode and
    // WindingMode both fill by the winding rule.
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    if (mode == PolylineMode) {
        strokeOpenPath(path);
        return;
    }
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    drawPath(path);
}

void Engine::drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr)
{
    drawImage(r, pixmap.toImage(), sr);
}

void Engine::drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                       Qt::ImageConversionFlags)
{
    if (!m_writer || image.isNull() || r.isEmpty())
        return;
    // The source rectangle is widened to whole pixels and cut to the image.
    const QRect part = sr.toAlignedRect().intersected(image.rect());
    if (part.isEmpty())
        return;
    applyClip(m_clipEnabled ? m_clip : Clip());
    // Maps the unit square an image occupies onto r, flipping y. For r = (10,20,100,50), unit
    // (0,0) goes to (10,70) and (0,1) to (10,20), and m_matrix then carries the result to device
    // pixels.
    placeImage(part == image.rect() ? image : image.copy(part),
               QTransform(r.width(), 0, 0, -r.height(), r.x(), r.y() + r.height()) * m_matrix);
}

// q and Q keep the image's cm from changing the page matrix for later drawing.
void Engine::placeImage(const QImage& image, const QTransform& unitToDevice)
{
    const QByteArray name = m_images->use(image, m_hints.testFlag(QPainter::SmoothPixmapTransform));
    m_content += "q\n";
    appendMatrix(m_content, unitToDevice, " cm\n/");
    m_content.append(name.constData(), size_t(name.size()));
    m_content += " Do\nQ\n";
}

void Engine::rasterFallback(const QRectF& bounds, const std::function<void(QPainter&)>& draw)
{
    // The image covers only what can show: the page, and the clip's bounding rectangle; the clip
    // applied below cuts it exactly.
    QRect b = bounds.toAlignedRect().intersected(m_pageRect);
    if (m_clipEnabled && m_clip.kind == Clip::Kind::Rect)
        b = b.intersected(m_clip.rect.toAlignedRect());
    else if (m_clipEnabled && m_clip.kind == Clip::Kind::Path)
        b = b.intersected(m_clip.path.boundingRect().toAlignedRect());
    if (b.isEmpty())
        return;
    // A drawing larger than a few thousand pixels square (a whole page at a high
    // resolution would take gigabytes) is drawn at a lower resolution and placed over
    // the same area.
    constexpr double kMaxPixels = 16.0 * 1024 * 1024;
    const double area = double(b.width()) * double(b.height());
    // For a drawing 8000 by 6000, 48 million pixels, the scale is sqrt(16777216 / 48000000), about
    // 0.591, giving a 4729 by 3547 image.
    const double scale = area > kMaxPixels ? std::sqrt(kMaxPixels / area) : 1.0;
    const QSize size = scale < 1.0 ? QSize(std::max(1, int(b.width() * scale)),
                                           std::max(1, int(b.height() * scale)))
                                   : b.size();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An image that cannot be allocated drops the drawing.
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHints(m_hints);
        p.setOpacity(m_opacity);
        // The scale comes first, then the shift of b's corner to the origin, then the painter's
        // matrix, so the drawing lands in b's pixels whatever the scale.
        if (scale < 1.0)
            p.scale(double(size.width()) / b.width(), double(size.height()) / b.height());
        p.translate(-b.x(), -b.y());
        p.setTransform(m_matrix, true);
        p.setPen(m_pen);
        p.setBrush(m_brush);
        p.setBrushOrigin(m_brushOrigin);
        draw(p);
    }
    applyClip(m_clipEnabled ? m_clip : Clip());
    placeImage(image, QTransform(b.width(), 0, 0, -b.height(), b.x(), b.y() + b.height()));
}

} // namespace pdf
