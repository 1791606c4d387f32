#include "platform/pdf/PdfDrawnFont.h"

#include "platform/pdf/PdfFonts.h"
#include "platform/pdf/PdfOutlines.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <cmath>

namespace pdf {

namespace {

quint16 u16(QByteArrayView table, qsizetype at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.data() + at) : 0;
}

// The text of each glyph of a face without a cmap table: the glyphs Qt finds for the
// characters of the Basic Multilingual Plane, the lowest character for each.
std::map<unsigned, unsigned> glyphCharacters(const QRawFont& raw)
{
    std::vector<QChar> chars;
    for (unsigned c = 0x20; c <= 0xFFFF; ++c)
        if ((c < 0x7F || c > 0x9F) && (c < 0xD800 || c > 0xDFFF))
            chars.push_back(QChar(char16_t(c)));
    std::vector<quint32> glyphs(chars.size());
    int count = int(glyphs.size());
    std::map<unsigned, unsigned> text;
    if (!raw.glyphIndexesForChars(chars.data(), int(chars.size()), glyphs.data(), &count))
        return text;
    for (int i = 0; i < count && i < int(chars.size()); ++i)
        if (glyphs[size_t(i)] != 0)
            text.emplace(glyphs[size_t(i)], chars[size_t(i)].unicode());
    return text;
}

// A glyph of a face without outlines (a bitmap font) as Qt draws it at the face's own
// size, traced along its pixels; in pixels from the glyph's origin, y growing upwards.
QPainterPath tracedGlyph(const QRawFont& raw, quint32 glyph)
{
    const double pixels = raw.pixelSize();
    // Bitmap faces come in a few small sizes; a big one has outlines or nothing.
    if (!(pixels > 0 && pixels <= 512))
        return {};
    const int margin = int(std::ceil(pixels)) + 2;
    const double advance = raw.advancesForGlyphIndexes(QList<quint32>{glyph}).value(0).x();
    const int width =
        std::isfinite(advance) ? int(std::ceil(std::clamp(advance, 0.0, 4 * pixels))) : 0;
    QImage image(width + 2 * margin, 3 * margin, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF()});
        p.setPen(Qt::black);
        p.drawGlyphRun(QPointF(margin, 2 * margin), run);
    }
    return QTransform(1, 0, 0, -1, -margin, 2 * margin).map(pixelOutline(image));
}

// Whether a character needs ink: not a space, a control or a format character.
bool visible(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    return !QChar::isSpace(c) && cat != QChar::Other_Control && cat != QChar::Other_Format;
}

} // namespace

QPainterPath drawnOutline(const QRawFont& big, quint32 glyph)
{
    return big.isValid() ? QTransform(1, 0, 0, -1, 0, 0).map(big.pathForGlyph(glyph))
                         : QPainterPath();
}

QPainterPath drawnPixels(const QRawFont& face, quint32 glyph)
{
    const double pixels = face.pixelSize();
    if (!(pixels > 0))
        return {};
    return QTransform::fromScale(kDrawnUnits / pixels, kDrawnUnits / pixels)
        .map(tracedGlyph(face, glyph));
}

void measureDrawn(EmbeddedFont& font)
{
    const QRawFont& raw = font.raw;
    font.unitsPerEm = kDrawnUnits;
    // Qt's outlines carry the slant it gives an upright face.
    font.obliqued = false;
    int glyphs = u16(font.tables.value("maxp"), 4);
    if (glyphs == 0) {
        // No sfnt: the glyphs its characters reach, and .notdef.
        font.characters = glyphCharacters(raw);
        glyphs = font.characters.empty() ? 1 : int(font.characters.rbegin()->first) + 1;
    }
    QList<quint32> ids(glyphs);
    for (int g = 0; g < glyphs; ++g)
        ids[g] = quint32(g);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(ids, QRawFont::UseDesignMetrics);
    const double pixels = raw.pixelSize();
    font.used.assign(size_t(glyphs), -1);
    font.advances.assign(size_t(glyphs), 0);
    for (int g = 0; g < glyphs && g < advances.size() && pixels > 0; ++g)
        if (std::isfinite(advances[g].x()))
            font.advances[size_t(g)] = advances[g].x() * 1000.0 / pixels;
}

DrawnProgram drawnProgram(const EmbeddedFont& font, const std::map<unsigned, QString>& text,
                          const QByteArray& postScriptName)
{
    // The outlines Qt gave each glyph when it was first drawn, or those of the face made
    // from the font's bytes.
    QRawFont big;
    if (!font.captures) {
        big = font.drawnFace;
        big.setPixelSize(kDrawnUnits);
    }
    const auto captured = [&](size_t g) -> const EmbeddedFont::DrawnGlyph* {
        return font.captures && g < font.captured.size() ? &font.captured[g] : nullptr;
    };
    std::vector<OutlineGlyph> glyphs(font.used.size());
    bool outlines = false;
    for (size_t g = 0; g < glyphs.size(); ++g) {
        if (font.used[g] < 0)
            continue;
        glyphs[g].advance =
            int(std::lround(std::clamp(font.used[g] * kDrawnUnits / 1000.0, 0.0, 65535.0)));
        if (font.captures)
            glyphs[g].outline = captured(g) ? captured(g)->outline : QPainterPath();
        else
            glyphs[g].outline = drawnOutline(big, quint32(g));
        outlines = outlines || !glyphs[g].outline.isEmpty();
    }
    if (!outlines) {
        // No glyph has an outline: a bitmap face, drawn as its pixels.
        for (size_t g = 0; g < glyphs.size(); ++g) {
            if (font.used[g] < 0)
                continue;
            if (font.captures)
                glyphs[g].outline = captured(g) ? captured(g)->pixels : QPainterPath();
            else
                glyphs[g].outline = drawnPixels(font.drawnFace, quint32(g));
        }
    }
    DrawnProgram out;
    bool shows = false;
    bool drawn = false;
    for (const auto& [glyph, characters] : text) {
        if (glyph >= glyphs.size() || !anyCharacter(characters, visible))
            continue;
        shows = true;
        drawn = drawn || !glyphs[glyph].outline.isEmpty();
    }
    out.drawable = drawn || !shows;
    const double pixels = font.raw.pixelSize();
    OutlineMetrics metrics;
    metrics.unitsPerEm = kDrawnUnits;
    if (pixels > 0) {
        metrics.ascent = int(std::lround(font.ascent * kDrawnUnits / pixels));
        metrics.descent = int(std::lround(font.descent * kDrawnUnits / pixels));
    }
    metrics.postScriptName = postScriptName;
    out.program = trueTypeProgram(glyphs, metrics, &out.bounds);
    return out;
}

} // namespace pdf
