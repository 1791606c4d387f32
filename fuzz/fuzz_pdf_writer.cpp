// The PDF writer: a page drawn by a sequence of operations the input spells (glyph runs,
// images, clips, paths, transforms, text, new pages) with coordinates and sizes that may be
// huge, negative, infinite or not numbers, empty and giant images, degenerate clips. The
// file must come out whole. An input whose first byte is odd is a font program instead,
// read as the writer reads a face's file and program before embedding it.

#include "fuzz/FuzzSupport.h"
#include "platform/pdf/PdfDevice.h"
#include "platform/pdf/PdfEngine.h"
#include "platform/pdf/PdfFontProgram.h"
#include "platform/pdf/PdfOutlines.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

// The input read from the front; past its end every read gives 0.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int word()
    {
        const int high = byte();
        return high << 8 | byte();
    }
    // Mostly numbers a page holds, sometimes any double, sometimes the worst ones.
    double number()
    {
        const uint8_t kind = byte();
        if (kind < 200)
            return double(int16_t(word())) / (kind < 100 ? 1 : 16);
        if (kind < 240) {
            double d = 0;
            uint8_t bytes[sizeof d];
            for (uint8_t& b : bytes)
                b = byte();
            std::memcpy(&d, bytes, sizeof d);
            return d;
        }
        static const double worst[] = {std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       1e300,
                                       -1e300,
                                       1e12,
                                       -0.0,
                                       std::numeric_limits<double>::denorm_min()};
        return worst[kind % 8];
    }
    // Braces read their values in order, as calls' arguments need not.
    // For QPainter's own state (its transform and clip), which it turns into regions
    // scan line by scan line itself: finite and within a page or so (a clip path of
    // curves across 100,000 units took Qt a minute and a gigabyte to fill). The engine's own
    // clip and transform of glyph runs take any number.
    double bounded()
    {
        const double v = number();
        return std::isfinite(v) ? std::clamp(v, -1e4, 1e4) : 0;
    }
    QPointF point() { return QPointF{number(), number()}; }
    QRectF rect() { return QRectF{number(), number(), number(), number()}; }
    QTransform transform()
    {
        return QTransform{number(), number(), number(), number(), number(), number()};
    }
    QTransform boundedTransform()
    {
        return QTransform{bounded(), bounded(), bounded(), bounded(), bounded(), bounded()};
    }
    QRectF boundedRect() { return QRectF{bounded(), bounded(), bounded(), bounded()}; }
    QColor colour(bool alpha)
    {
        const int rgba[4] = {byte(), byte(), byte(), alpha ? byte() : 255};
        return QColor::fromRgb(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    QByteArray bytes(int max)
    {
        const int n = std::min<int>(byte() % (max + 1), int(m_size - std::min(m_at, m_size)));
        QByteArray out(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += size_t(n);
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

QImage image(Reader& in)
{
    static const QImage::Format formats[] = {QImage::Format_ARGB32,
                                             QImage::Format_RGB32,
                                             QImage::Format_Mono,
                                             QImage::Format_Indexed8,
                                             QImage::Format_Grayscale8,
                                             QImage::Format_RGB888,
                                             QImage::Format_ARGB32_Premultiplied,
                                             QImage::Format_Alpha8};
    const int shape = in.byte();
    int w = in.word() % 600;
    int h = in.word() % 600;
    const QImage::Format format = formats[in.byte() % 8];
    if (shape == 1) // a giant strip
        w = 60000;
    else if (shape == 2)
        h = 60000;
    QImage img(w, h, format);
    if (img.isNull())
        return img;
    if (img.format() == QImage::Format_Indexed8)
        img.setColorTable({qRgb(0, 0, 0), qRgba(255, 0, 0, 128), qRgb(255, 255, 255)});
    // The pattern repeated over every byte, a few kilobytes at a time: a giant strip is
    // 144 MB.
    const QByteArray pixels = in.bytes(64);
    if (!pixels.isEmpty()) {
        const QByteArray chunk = pixels.repeated(std::max<qsizetype>(1, 4096 / pixels.size()));
        uchar* bits = img.bits();
        const qsizetype total = img.sizeInBytes();
        for (qsizetype i = 0; i < total; i += chunk.size())
            std::memcpy(bits + i, chunk.constData(), size_t(std::min(chunk.size(), total - i)));
    }
    return img;
}

QPainterPath path(Reader& in, bool bounded = false)
{
    const auto point = [&] { return bounded ? QPointF{in.bounded(), in.bounded()} : in.point(); };
    QPainterPath p;
    const int elements = in.byte() % 12;
    for (int i = 0; i < elements; ++i) {
        switch (in.byte() % 5) {
        case 0:
            p.moveTo(point());
            break;
        case 1:
            p.lineTo(point());
            break;
        case 2: {
            const QPointF c[3] = {point(), point(), point()};
            p.cubicTo(c[0], c[1], c[2]);
            break;
        }
        case 3:
            p.addRect(bounded ? in.boundedRect() : in.rect());
            break;
        default:
            p.closeSubpath();
        }
    }
    p.setFillRule(in.byte() & 1 ? Qt::WindingFill : Qt::OddEvenFill);
    return p;
}

// Text of characters every DejaVu face has (ligatures, a combining accent, Turkish letters
// and tabs among them), and from the highest bytes others: presentation forms whose glyphs
// are those of ligatures, and characters no face has, letters of scripts without a face
// (which Qt lays out with no face at all) and characters drawn as .notdef. For such text Qt
// asks fontconfig for fallback faces and loses some of what fontconfig gives it, which the
// leak checker is told to let pass (__lsan_default_suppressions).
const QStringList& rareCharacters()
{
    static const QStringList characters = [] {
        QStringList out;
        for (const char32_t c :
             {U'\u0928',     U'\u092E',     U'\u0938', U'\u094D', U'\u0924',     U'\u0947',
              U'\u0995',     U'\u0A95',     U'\u0A15', U'\u0B15', U'\u0B95',     U'\u0C15',
              U'\u0C95',     U'\u0D15',     U'\u0D9A', U'\u1780', U'\U0001E900', U'\U0001F9FF',
              U'\U000F0000', U'\U0010FFFD', U'\uFB01', U'\uFB02'})
            out << QString::fromUcs4(&c, 1);
        return out;
    }();
    return characters;
}

QString textOf(const QByteArray& bytes)
{
    static const QString alphabet = QStringLiteral(
        "AaBbFfIiLlOoTtWwXx\u0131\u0130\u00C7\u00E7\u011E\u011F\u015E\u015F\u00DC\u00FC"
        "0123456789 .,;:-()/'\"\u0301\t");
    QString out;
    for (const char b : bytes) {
        const int byte = quint8(b);
        if (byte >= 0xE0)
            out += rareCharacters()[(byte - 0xE0) % rareCharacters().size()];
        else
            out += alphabet[byte % alphabet.size()];
    }
    return out;
}

QFont font(int choice, int pixels)
{
    static const char* const families[] = {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"};
    QFont f(QString::fromLatin1(families[choice % 3]));
    f.setPixelSize(1 + pixels % 3000);
    f.setItalic(choice & 4);
    f.setBold(choice & 8);
    return f;
}

// Faces loaded from their files, outside the font database, which the PDF writer draws
// from their outlines: a CFF2 variable font, and a PostScript Type 1 face where the
// machine has it. Made after the application, so let go before it.
const QList<QRawFont>& loadedFaces()
{
    static const QList<QRawFont> faces = [] {
        QList<QRawFont> out;
        for (const char* file : {VOR_FUZZ_CFF2_FONT, VOR_FUZZ_TYPE1_FONT}) {
            const QRawFont raw(QString::fromUtf8(file), 40);
            if (raw.isValid())
                out.append(raw);
        }
        return out;
    }();
    return faces;
}

// A line of text (text) as glyph runs: shaped by Qt in a DejaVu face (laid out in
// layout), or set glyph by glyph in a loaded face; its glyphs are then moved and swapped
// as the input says.
QList<QGlyphRun> textRuns(Reader& in, QPaintDevice* device, QString& text,
                          std::unique_ptr<QTextLayout>& layout)
{
    text = textOf(in.bytes(24));
    if (text.isEmpty())
        text = QStringLiteral("Hamburg 12,50");
    const int choice = in.byte();
    const QList<QRawFont>& faces = loadedFaces();
    if (choice % 4 == 3 && !faces.isEmpty()) {
        QRawFont raw = faces[in.byte() % faces.size()];
        raw.setPixelSize(1 + in.word() % 3000);
        QGlyphRun run;
        run.setRawFont(raw);
        const QList<quint32> glyphs = raw.glyphIndexesForString(text);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions;
        QPointF at;
        for (const QPointF& advance : advances) {
            positions.append(at);
            at += advance;
        }
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        return {run};
    }
    layout = std::make_unique<QTextLayout>(text, font(choice, in.word()), device);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(100000);
    layout->endLayout();
    return line.glyphRuns();
}

void glyphRuns(Reader& in, QPainter& painter)
{
    QString text;
    std::unique_ptr<QTextLayout> layout;
    QList<QGlyphRun> runs = textRuns(in, painter.device(), text, layout);
    for (QGlyphRun& run : runs) {
        QList<quint32> glyphs = run.glyphIndexes();
        QList<QPointF> positions = run.positions();
        const int changes = in.byte() % 4;
        for (int i = 0; i < changes && !glyphs.isEmpty(); ++i) {
            const qsizetype at = in.byte() % glyphs.size();
            if (in.byte() & 1) {
                const quint32 glyph = quint32(in.word());
                glyphs[at] = glyph << (in.byte() % 17);
            } else if (at < positions.size()) {
                positions[at] = in.point();
            }
        }
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
    }
    QRectF clip;
    const bool clipped = in.byte() & 1;
    if (clipped)
        clip = in.rect();
    const QTransform transform = in.transform();
    const QPointF origin = in.point();
    const QColor colour = in.colour(false);
    auto* engine = static_cast<pdf::Engine*>(painter.paintEngine());
    // The line's clusters tell what its glyphs show, however they were moved and swapped;
    // its font draws what a face has of a run laid out without one.
    const QTextLine line = layout ? layout->lineAt(0) : QTextLine();
    const QFont lineFont = layout ? layout->font() : QFont();
    engine->drawGlyphRuns(origin, runs, text, colour, transform, clipped ? &clip : nullptr,
                          line.isValid() ? &line : nullptr, layout ? &lineFont : nullptr);
}

void draw(Reader& in, pdf::Device& device, QPainter& painter)
{
    for (int op = 0; op < 48 && !in.atEnd(); ++op) {
        switch (in.byte() % 12) {
        case 0:
            glyphRuns(in, painter);
            break;
        case 1: {
            const QImage img = image(in);
            const QRectF target = in.rect();
            const QRectF source = in.rect();
            painter.drawImage(target, img, source);
            break;
        }
        case 2: {
            const QRectF r = in.boundedRect();
            painter.setClipRect(r, Qt::ClipOperation(in.byte() % 3));
            break;
        }
        case 3: {
            const QPainterPath p = path(in, true);
            painter.setClipPath(p, Qt::ClipOperation(in.byte() % 3));
            break;
        }
        case 4:
            painter.setTransform(in.boundedTransform());
            break;
        case 5: {
            const QColor pen = in.colour(true);
            const double width = in.number();
            painter.setPen(QPen(pen, width, Qt::PenStyle(in.byte() % 6)));
            const QColor brush = in.colour(true);
            painter.setBrush(QBrush(brush, Qt::BrushStyle(in.byte() % 15)));
            break;
        }
        case 6:
            painter.drawPath(path(in));
            break;
        case 7: {
            const QRectF r = in.rect();
            if (in.byte() & 1)
                painter.drawRect(r);
            else
                painter.drawEllipse(r);
            const QPointF from = in.point();
            painter.drawLine(from, in.point());
            break;
        }
        case 8: {
            const int choice = in.byte();
            painter.setFont(font(choice, in.word()));
            const QPointF at = in.point();
            painter.drawText(at, textOf(in.bytes(16)));
            break;
        }
        case 9:
            painter.setOpacity(in.number());
            break;
        case 10:
            if (in.byte() & 1) {
                const QSizeF size{in.number(), in.number()};
                device.setPageLayout(QPageLayout(QPageSize(size, QPageSize::Point),
                                                 QPageLayout::Portrait, QMarginsF()));
            }
            device.newPage();
            break;
        default:
            if (in.byte() & 1)
                painter.save();
            else
                painter.restore();
        }
    }
}

// A font program's bytes, read as the writer reads one.
void readProgram(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)pdf::fontFormat(bytes);
    (void)pdf::sfntTables(bytes);
    // A collection's face, as the writer reads it from a font file.
    const int face = int(size % 3);
    const QByteArray standalone = pdf::standaloneFace(bytes.toByteArray(), face);
    fuzz::require(standalone.isEmpty() ||
                      pdf::faceTables(bytes, face).size() ==
                          pdf::faceTables(standalone, 0).size() ||
                      pdf::fontFormat(bytes) != pdf::FontFormat::Collection,
                  "a collection's face on its own has the face's tables");
    const std::vector<double> used(size_t(bytes.size() % 300), 500);
    (void)pdf::readableTrueType(bytes, used);
    const pdf::CffProgram cff = pdf::readCff(bytes);
    fuzz::require(!cff.cidKeyed || int(cff.cids.size()) == cff.glyphs || !cff.valid,
                  "a CIDFont read whole has a CID for each glyph");
    // A program made from what a bitmap's pixels trace reads as a TrueType program.
    QImage pixels(16, int(size / 16), QImage::Format_Alpha8);
    if (!pixels.isNull()) {
        for (int y = 0; y < pixels.height(); ++y)
            std::memcpy(pixels.scanLine(y), data + 16 * y, 16);
        std::vector<pdf::OutlineGlyph> glyphs(2);
        glyphs[1].advance = 1000;
        glyphs[1].outline = pdf::pixelOutline(pixels);
        const QByteArray program = pdf::trueTypeProgram(glyphs, pdf::OutlineMetrics());
        fuzz::require(pdf::readableTrueType(program, {500, 500}),
                      "a program made from outlines must read back");
    }
}

} // namespace

// What fontconfig allocates for Qt's fallback faces, which Qt does not free, is no finding
// of this target: the writer's own fontconfig lookups free theirs through their owners.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    fuzz::startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0 && (data[0] & 1)) {
        readProgram(data + 1, size - 1);
        return 0;
    }
    Reader in(data, size);
    in.byte();
    QBuffer out;
    {
        pdf::Device device(&out, 600);
        device.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A6), QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        fuzz::require(painter.begin(&device), "the document must open");
        draw(in, device, painter);
        // Every face here is one Qt draws, so every font's text can be written.
        const bool ended = painter.end();
        fuzz::require(ended && device.errorString().isEmpty(), "the document must end whole",
                      device.errorString());
    }
    const QByteArray pdf = out.data();
    fuzz::require(pdf.startsWith("%PDF-1.4\n") && pdf.endsWith("%%EOF\n"),
                  "the file must be whole");
    return 0;
}
