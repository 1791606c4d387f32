#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <vector>

class QImage;

// Font programs made from glyph outlines, for faces whose own program a PDF cannot
// hold (PostScript Type 1, variable fonts, bitmap fonts): the outlines Qt draws become
// a TrueType program, so the text is set with the same glyph ids as any other font.

namespace pdf {

// A glyph of such a program: its advance and outline in font units, y growing upwards.
struct OutlineGlyph
{
    int advance = 0;
    QPainterPath outline;
};

// What the program's tables say of the font as a whole, in font units.
struct OutlineMetrics
{
    int unitsPerEm = 2048;
    int ascent = 0;
    int descent = 0; // below the baseline, positive
    QByteArray postScriptName;
};

// A TrueType program with the glyphs by glyph id. Cubic curves become quadratic ones
// that stay within a quarter of a unit of them; no hinting, no character map (the PDF's
// CID font maps codes to glyph ids itself). bounds, when given, receives the font's box.
QByteArray trueTypeProgram(const std::vector<OutlineGlyph>& glyphs, const OutlineMetrics& metrics,
                           QRect* bounds = nullptr);

// The inked pixels of an image (alpha at least half) as closed outlines along the
// pixels' edges, in the image's coordinates; holes run the other way round.
QPainterPath pixelOutline(const QImage& image);

} // namespace pdf
