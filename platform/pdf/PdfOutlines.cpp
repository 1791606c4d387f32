/*
 * Builds a TrueType font program from Qt painter paths, and traces images into such paths.
 * trueTypeProgram walks the glyphs in id order. contoursOf turns each path into closed integer
 * contours, splitting cubic curves into quadratic pieces through addCubic. glyphData encodes the
 * contours as a simple glyph and widens the font box and point count, while loca and hmtx entries
 * are added alongside. The head, hhea, maxp, post and name tables are then filled from the
 * collected extremes and packed into one sfnt with a tag-sorted directory and checksums.
 * pixelOutline stands apart: it turns an image's inked pixels into closed rectilinear loops.
 */
#include "platform/pdf/PdfOutlines.h"

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>

namespace pdf {

namespace {

// Coordinates stay where the differences between two points still fit in 16 bits.
constexpr int kCoordinateLimit = 16383;
// How far a quadratic piece may stray from the cubic curve it stands for, in units.
constexpr double kTolerance = 0.25;
// Caps the split of one cubic; a curve whose error still exceeds the tolerance at 16 pieces (error
// above 1024 units) keeps 16.
constexpr int kMaxPieces = 16;

// Big-endian, like every sfnt field; a negative v keeps its low 16 bits, its two's-complement
// form.
void put16(QByteArray& out, int v)
{
    out += char((v >> 8) & 0xFF);
    out += char(v & 0xFF);
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, int(v >> 16));
    put16(out, int(v & 0xFFFF));
}

// Non-finite input becomes 0. The clamp to ±16383 keeps the difference of any two points within
// ±32766, so every delta fits a signed 16-bit field.
int clampCoordinate(double v)
{
    if (!std::isfinite(v))
        return 0;
    return int(std::lround(std::clamp(v, double(-kCoordinateLimit), double(kCoordinateLimit))));
}

struct Point
{
    int x = 0;
    int y = 0;
    // on marks an on-curve point; off-curve points are the quadratic control points addCubic adds.
    bool on = true;
    bool operator==(const Point&) const = default;
};

using Contour = std::vector<Point>;

// A cubic Bézier curve as quadratic pieces: each piece of the curve cut at equal steps
// of t is stood for by the quadratic whose control point is (3(c1 + c2) - (p0 + p3)) / 4,
// which strays from it by at most √3/36 of |p3 - 3c2 + 3c1 - p0|, a length that shrinks
// with the cube of the number of pieces.
void addCubic(Contour& contour, QPointF p0, QPointF c1, QPointF c2, QPointF p3)
{
    // Example: p0=(0,0), c1=(0,100), c2=(100,100), p3=(100,0) gives d=(-200,0) and error ≈ 9.6;
    // pieces rises to 4, where 9.6/64 ≈ 0.15 is within 0.25.
    const QPointF d = p3 - 3 * c2 + 3 * c1 - p0;
    const double error = std::sqrt(3.0) / 36.0 * std::hypot(d.x(), d.y());
    int pieces = 1;
    if (std::isfinite(error))
        while (pieces < kMaxPieces && error / (pieces * pieces * pieces) > kTolerance)
            ++pieces;
    const auto at = [&](double t) {
        const double s = 1 - t;
        return s * s * s * p0 + 3 * s * s * t * c1 + 3 * s * t * t * c2 + t * t * t * p3;
    };
    const auto slope = [&](double t) {
        const double s = 1 - t;
        return 3 * s * s * (c1 - p0) + 6 * s * t * (c2 - c1) + 3 * t * t * (p3 - c2);
    };
    for (int i = 0; i < pieces; ++i) {
        const double t0 = double(i) / pieces;
        const double t1 = double(i + 1) / pieces;
        // Scaling the end slopes by a third of the parameter step gives the exact control points
        // of the cubic cut to [t0, t1].
        const double h = (t1 - t0) / 3;
        // The piece's own control points, from the curve's points and slopes at its ends.
        const QPointF q0 = at(t0);
        const QPointF q3 = at(t1);
        const QPointF q1 = q0 + h * slope(t0);
        const QPointF q2 = q3 - h * slope(t1);
        const QPointF control = (3 * (q1 + q2) - (q0 + q3)) / 4;
        // Each piece adds an off-curve control and its on-curve end; its start is the point
        // already last in the contour.
        contour.push_back({clampCoordinate(control.x()), clampCoordinate(control.y()), false});
        contour.push_back({clampCoordinate(q3.x()), clampCoordinate(q3.y()), true});
    }
}

// The path's closed contours, without repeated points and without the point that
// closes a contour where it began (TrueType contours are closed by nature).
std::vector<Contour> contoursOf(const QPainterPath& path)
{
    std::vector<Contour> contours;
    Contour current;
    QPointF last;
    // Contours under three points enclose no area and are dropped; clear() leaves current empty
    // whether or not it was moved from.
    const auto finish = [&] {
        if (current.size() > 1 && current.back() == current.front())
            current.pop_back();
        if (current.size() >= 3)
            contours.push_back(std::move(current));
        current.clear();
    };
    const auto addOn = [&](QPointF p) {
        const Point point{clampCoordinate(p.x()), clampCoordinate(p.y()), true};
        // Points are compared after rounding, so nearly coincident on-curve points collapse; a
        // point differing only in on is kept.
        if (current.empty() || !(current.back() == point))
            current.push_back(point);
    };
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            finish();
            addOn(e);
            last = e;
            break;
        case QPainterPath::LineToElement:
            addOn(e);
            last = e;
            break;
        case QPainterPath::CurveToElement:
            // A CurveTo element is followed by two data elements, the second control point and the
            // end; both are consumed here and skipped by i. A curve cut short at the path's end is
            // ignored.
            if (i + 2 < n) {
                const QPointF end = path.elementAt(i + 2);
                addCubic(current, last, e, path.elementAt(i + 1), end);
                last = end;
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    finish();
    return contours;
}

// A simple glyph's data: header, contour ends, no instructions, flags and coordinates
// as differences, short where they fit. Grows box and the point and contour counts.
QByteArray glyphData(const std::vector<Contour>& contours, QRect& box, int& maxPoints)
{
    // Once the total would pass 65535 points, the most a 16-bit point index reaches, the remaining
    // contours are left out; ends holds each kept contour's last point index.
    std::vector<const Point*> points;
    QByteArray ends;
    for (const Contour& c : contours) {
        if (points.size() + c.size() > 0xFFFF)
            break;
        for (const Point& p : c)
            points.push_back(&p);
        put16(ends, int(points.size() - 1));
    }
    // No points kept: an empty glyph, whose loca entry then equals the next.
    if (points.empty())
        return {};
    int xMin = points[0]->x, xMax = xMin, yMin = points[0]->y, yMax = yMin;
    for (const Point* p : points) {
        xMin = std::min(xMin, p->x);
        xMax = std::max(xMax, p->x);
        yMin = std::min(yMin, p->y);
        yMax = std::max(yMax, p->y);
    }
    // A QRect made from two corners is inclusive, so its right() and bottom() are xMax and yMax;
    // joining it to an invalid box gives the glyph's own box.
    box |= QRect(QPoint(xMin, yMin), QPoint(xMax, yMax));
    maxPoints = std::max(maxPoints, int(points.size()));

    QByteArray flags;
    QByteArray xs;
    QByteArray ys;
    int px = 0;
    int py = 0;
    quint8 previous = 0;
    int repeats = 0;
    // A run of equal flags is stored once with the repeat bit (8) set and a count byte after it.
    // The count is kept at 255 or below so it fits a byte.
    const auto flushRepeats = [&] {
        if (repeats > 0) {
            flags[flags.size() - 1] = char(previous | 8);
            flags += char(repeats);
            repeats = 0;
        }
    };
    for (const Point* p : points) {
        quint8 flag = p->on ? 1 : 0;
        // A zero delta sets the same bit and writes nothing. A delta within ±255 sets the short
        // bit and writes its magnitude, and the same bit then means positive. Any other delta
        // takes two signed bytes with both bits clear: -40 writes the byte 40 with the short bit
        // only, 300 writes 0x01 0x2C.
        const auto coordinate = [&](int delta, quint8 shortBit, quint8 sameBit, QByteArray& out) {
            if (delta == 0) {
                flag |= sameBit;
            } else if (std::abs(delta) < 256) {
                flag |= shortBit;
                if (delta > 0)
                    flag |= sameBit;
                out += char(std::abs(delta));
            } else {
                put16(out, delta);
            }
        };
        coordinate(p->x - px, 0x02, 0x10, xs);
        coordinate(p->y - py, 0x04, 0x20, ys);
        px = p->x;
        py = p->y;
        // repeats counts the copies after the first flag; the isEmpty test keeps the first point
        // from matching the initial previous of 0.
        if (!flags.isEmpty() && flag == previous && repeats < 255) {
            ++repeats;
            continue;
        }
        flushRepeats();
        flags += char(flag);
        previous = flag;
    }
    flushRepeats();

    QByteArray out;
    // Each contour end took two bytes, so half the size is the contour count.
    put16(out, int(ends.size() / 2));
    put16(out, xMin);
    put16(out, yMin);
    put16(out, xMax);
    put16(out, yMax);
    out += ends;
    put16(out, 0); // no instructions
    out += flags + xs + ys;
    // Padding each glyph to four bytes keeps every loca offset a multiple of four.
    while (out.size() % 4)
        out += '\0';
    return out;
}

quint32 checksum(const QByteArray& table)
{
    // Sums big-endian 32-bit words with wraparound, zero-padding a short tail, which is how sfnt
    // checksums are defined.
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < table.size() ? quint8(table[i + b]) : 0);
        sum += word;
    }
    return sum;
}

// A name table with the family, style, full and PostScript names in UTF-16.
QByteArray nameTable(const QByteArray& postScriptName)
{
    QByteArray utf16;
    // Each byte becomes one UTF-16BE unit with a zero high byte.
    for (const char c : postScriptName) {
        utf16 += '\0';
        utf16 += c;
    }
    const int ids[] = {1, 2, 4, 6};
    QByteArray out;
    put16(out, 0);
    put16(out, 4);
    // Strings start after the 6-byte header and four 12-byte records.
    put16(out, 6 + 4 * 12);
    QByteArray strings;
    for (const int id : ids) {
        // Name ID 2 is always Regular; IDs 1, 4 and 6 all carry the PostScript name.
        const QByteArray text = id == 2 ? QByteArray("\0R\0e\0g\0u\0l\0a\0r", 14) : utf16;
        put16(out, 3); // Windows, Unicode BMP, US English
        put16(out, 1);
        put16(out, 0x409);
        put16(out, id);
        put16(out, int(text.size()));
        put16(out, int(strings.size()));
        strings += text;
    }
    return out + strings;
}

} // namespace

QByteArray trueTypeProgram(const std::vector<OutlineGlyph>& glyphs, const OutlineMetrics& metrics,
                           QRect* bounds)
{
    // At least one glyph, so glyph 0 exists even for an empty list, and at most 65535, the most a
    // 16-bit glyph count holds; glyphs beyond are not written.
    const int count = int(std::min<size_t>(std::max<size_t>(glyphs.size(), 1), 0xFFFF));
    QByteArray glyf;
    QByteArray loca;
    QByteArray hmtx;
    QRect box;
    int maxPoints = 0;
    int maxContours = 0;
    int maxAdvance = 0;
    int minLeft = 0;
    int minRight = 0;
    int maxExtent = 0;
    for (int g = 0; g < count; ++g) {
        // loca gets each glyph's start and, after the loop, the end of the last: count + 1
        // entries.
        put32(loca, quint32(glyf.size()));
        const OutlineGlyph* glyph = size_t(g) < glyphs.size() ? &glyphs[size_t(g)] : nullptr;
        const int advance = glyph ? std::clamp(glyph->advance, 0, 0xFFFF) : 0;
        QRect own;
        int left = 0;
        if (glyph && !glyph->outline.isEmpty()) {
            const std::vector<Contour> contours = contoursOf(glyph->outline);
            glyf += glyphData(contours, own, maxPoints);
            maxContours = std::max(maxContours, int(std::min<size_t>(contours.size(), 0x7FFF)));
            // own stays invalid when glyphData kept no point, and that glyph then leaves the
            // font-wide extremes alone. minLeft and minRight start at 0, so they never rise above
            // 0.
            if (own.isValid()) {
                box |= own;
                left = own.left();
                minLeft = std::min(minLeft, left);
                // Right side bearing: an advance of 600 and a box reaching x = 550 give 50.
                minRight = std::min(minRight, advance - own.right());
                maxExtent = std::max(maxExtent, own.right());
            }
        }
        maxAdvance = std::max(maxAdvance, advance);
        put16(hmtx, advance);
        put16(hmtx, left);
    }
    put32(loca, quint32(glyf.size()));
    // With no outline at all the box becomes the 1×1 square at the origin.
    if (!box.isValid())
        box = QRect(0, 0, 1, 1);
    if (bounds)
        *bounds = box;

    QByteArray head;
    put32(head, 0x00010000);
    put32(head, 0x00010000);
    put32(head, 0); // the checksum adjustment, set below
    put32(head, 0x5F0F3CF5);
    put16(head, 3); // baseline at y = 0, left side bearing point at x = 0
    put16(head, metrics.unitsPerEm);
    head += QByteArray(16, '\0'); // created, modified
    // QRect's top() is its smallest y and bottom() its largest, so with y growing upwards these
    // are yMin and yMax.
    put16(head, box.left());
    put16(head, box.top());
    put16(head, box.right());
    put16(head, box.bottom());
    put16(head, 0);
    put16(head, 8);
    put16(head, 2);
    // indexToLocFormat 1 matches the 32-bit offsets put32 wrote into loca.
    put16(head, 1); // long loca offsets
    put16(head, 0);

    QByteArray hhea;
    put32(hhea, 0x00010000);
    put16(hhea, metrics.ascent);
    // hhea's descender is negative, while OutlineMetrics keeps it positive.
    put16(hhea, -metrics.descent);
    put16(hhea, 0);
    put16(hhea, maxAdvance);
    put16(hhea, minLeft);
    put16(hhea, minRight);
    put16(hhea, maxExtent);
    put16(hhea, 1);
    hhea += QByteArray(2 + 2 + 4 * 2 + 2, '\0'); // caret run and offset, reserved, format
    // numberOfHMetrics equals count, so hmtx holds an advance and bearing pair for every glyph.
    put16(hhea, count);

    QByteArray maxp;
    put32(maxp, 0x00010000);
    put16(maxp, count);
    put16(maxp, maxPoints);
    put16(maxp, maxContours);
    put16(maxp, 0);
    put16(maxp, 0);
    // Both composite counts before this are zero, since every glyph written is simple.
    put16(maxp, 2);
    maxp += QByteArray(8 * 2, '\0'); // no instructions, no composite glyphs

    QByteArray post;
    // Version 3 stores no glyph names; every other post field stays zero.
    put32(post, 0x00030000);
    post += QByteArray(28, '\0');

    // std::map sorts the tags, giving the ascending order the table directory needs.
    const std::map<QByteArray, QByteArray> tables{{"glyf", glyf},
                                                  {"head", head},
                                                  {"hhea", hhea},
                                                  {"hmtx", hmtx},
                                                  {"loca", loca},
                                                  {"maxp", maxp},
                                                  {"name", nameTable(metrics.postScriptName)},
                                                  {"post", post}};
    const int n = int(tables.size());
    int power = 1;
    int log2 = 0;
    // For the eight tables here power ends at 8 and log2 at 3, so searchRange is 128,
    // entrySelector 3 and rangeShift 0.
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, n);
    put16(out, power * 16);
    put16(out, log2);
    put16(out, n * 16 - power * 16);
    // Table data begins after the 12-byte header and 16 bytes per entry, at 140 for eight tables.
    quint32 offset = quint32(12 + 16 * n);
    QByteArray body;
    qsizetype headAt = 0;
    for (const auto& [tag, data] : tables) {
        out += tag;
        put32(out, checksum(data));
        put32(out, offset + quint32(body.size()));
        put32(out, quint32(data.size()));
        // headAt is head's offset in the whole file, kept for the checksum adjustment.
        if (tag == "head")
            headAt = offset + body.size();
        body += data;
        while (body.size() % 4)
            body += '\0';
    }
    out += body;
    // The file's checksum is taken while checkSumAdjustment is still 0. The standard constant
    // minus it goes at byte 8 of head, so the whole file then sums to that constant.
    qToBigEndian<quint32>(0xB1B0AFBA - checksum(out), out.data() + headAt + 8);
    return out;
}

QPainterPath pixelOutline(const QImage& source)
{
    // Alpha8 gives one coverage byte per pixel whatever the source format; 128 or more counts as
    // ink.
    const QImage image = source.convertToFormat(QImage::Format_Alpha8);
    const int w = image.width();
    const int h = image.height();
    QPainterPath path;
    if (w <= 0 || h <= 0)
        return path;
    const auto inked = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && quint8(image.constScanLine(y)[x]) >= 128;
    };
    // Each inked pixel's edges that border an empty one, turning the same way round
    // every pixel, so the edges meet in closed loops and holes run the other way.
    const int stride = w + 1;
    const auto vertex = [&](int x, int y) { return y * stride + x; };
    std::vector<int> out(size_t(stride) * size_t(h + 1) * 2, -1);
    const auto addEdge = [&](int from, int to) {
        int* slot = &out[size_t(from) * 2];
        slot[slot[0] < 0 ? 0 : 1] = to;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inked(x, y))
                continue;
            // Round each inked pixel the edges run top rightwards, right downwards, bottom
            // leftwards and left upwards; an edge between two inked pixels is never added, so only
            // the border remains.
            if (!inked(x, y - 1))
                addEdge(vertex(x, y), vertex(x + 1, y));
            if (!inked(x + 1, y))
                addEdge(vertex(x + 1, y), vertex(x + 1, y + 1));
            if (!inked(x, y + 1))
                addEdge(vertex(x + 1, y + 1), vertex(x, y + 1));
            if (!inked(x - 1, y))
                addEdge(vertex(x, y + 1), vertex(x, y));
        }
    const auto pointOf = [&](int v) { return QPoint(v % stride, v / stride); };
    // Each corner is a starting point, and tracing repeats from it while a slot is left, since a
    // corner with two outgoing edges lies on two loops or on one loop twice.
    for (size_t start = 0; start < out.size() / 2; ++start) {
        while (out[start * 2] >= 0 || out[start * 2 + 1] >= 0) {
            // Every corner has as many edges in as out, so a walk along unused edges
            // comes back to where it began.
            std::vector<QPoint> loop;
            int v = int(start);
            do {
                int* slot = &out[size_t(v) * 2];
                // Slot 0 is taken first, and clearing each edge as it is walked marks it used.
                const int k = slot[0] >= 0 ? 0 : 1;
                const int next = slot[k];
                slot[k] = -1;
                loop.push_back(pointOf(v));
                v = next;
            } while (v != int(start) && v >= 0);
            // Only the corners where the direction changes.
            std::vector<QPoint> corners;
            const size_t n = loop.size();
            for (size_t i = 0; i < n; ++i) {
                const QPoint before = loop[(i + n - 1) % n];
                const QPoint here = loop[i];
                const QPoint after = loop[(i + 1) % n];
                // A point stays only where the step direction changes: a lone pixel's 4-point loop
                // keeps all 4, and a 3×1 bar's 8-point loop keeps its 4 outer corners.
                if ((here - before) != (after - here))
                    corners.push_back(here);
            }
            if (corners.size() < 3)
                continue;
            path.moveTo(corners.front());
            for (size_t i = 1; i < corners.size(); ++i)
                path.lineTo(corners[i]);
            path.closeSubpath();
        }
    }
    return path;
}

} // namespace pdf
