#pragma once

#include <QByteArray>
#include <QPainterPath>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <map>

// Fonts written as Qt draws them: where a face's own program cannot go into the file
// (PostScript Type 1, an instance of a variable font, a bitmap font, a damaged program),
// the outlines Qt draws its glyphs with, or the pixels of a bitmap face, become a
// TrueType program with the same glyph ids, widths and text.

namespace pdf {

struct EmbeddedFont;

// The units per em of such a program: fine enough that rounding to whole units shows at
// no size.
constexpr int kDrawnUnits = 2048;

// A glyph's outline as `big`, a face at kDrawnUnits an em, draws it; y grows upwards.
QPainterPath drawnOutline(const QRawFont& big, quint32 glyph);
// A glyph of a face without outlines (a bitmap font) as the face draws it at its own
// size, its pixels traced; in kDrawnUnits an em from the glyph's origin, y growing
// upwards.
QPainterPath drawnPixels(const QRawFont& face, quint32 glyph);

// The widths of every glyph as Qt measures them (a variable font's instance's, a Type 1
// face's, which has no tables), and for a face without a cmap table the characters of
// its glyphs.
void measureDrawn(EmbeddedFont& font);

// A TrueType program of the used glyphs as Qt draws them, and the font's box in its
// units; drawable is false when none of the glyphs that show a character (text: glyph →
// characters) can be drawn.
struct DrawnProgram
{
    QByteArray program;
    QRect bounds;
    bool drawable = true;
};
DrawnProgram drawnProgram(const EmbeddedFont& font, const std::map<unsigned, QString>& text,
                          const QByteArray& postScriptName);

} // namespace pdf
