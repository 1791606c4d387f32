#pragma once

#include "platform/pdf/PdfFontProgram.h"

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <map>
#include <memory>
#include <vector>

namespace pdf {

class Writer;

// One font of the document, embedded at the end as a Type0 font over a CID font
// (Identity-H, glyph ids as character codes) with the glyphs it used.
struct EmbeddedFont
{
    // How the font's program goes into the file: its own TrueType or CFF program cut
    // down to the used glyphs, or, where the file cannot hold the face's program as it
    // is, a TrueType program made from the outlines Qt draws.
    enum class Program
    {
        TrueType,
        Cff,
        Outlines
    };

    int id = 0;          // the Type0 font's object
    QByteArray resource; // its name in the page resources, "F1" …
    QRawFont raw;        // the tables are read from it
    Program program = Program::TrueType;
    FontSource source; // its file, for what the program is and for messages
    // The character of each glyph, for a face without a character map of its own.
    std::map<unsigned, unsigned> characters;
    int unitsPerEm = 1000;
    // An italic the font file does not have, slanted by Qt when it draws: the PDF
    // slants it the same way.
    bool obliqued = false;
    // Advance widths in thousandths of an em, unrounded so that glyphs set at their
    // widths need no shifts; by glyph id, -1 for a glyph not used.
    std::vector<double> used;
    std::vector<double> advances; // of every glyph, from the hmtx table or as Qt measures it

    // The glyph's width in thousandths of an em; marks it used.
    double use(quint32 glyph)
    {
        if (glyph >= used.size())
            return 0;
        double& w = used[glyph];
        if (w < 0)
            w = advances[glyph];
        return w;
    }
};

// The fonts of one document.
class Fonts
{
public:
    explicit Fonts(Writer& writer);
    ~Fonts();

    // The embedded font the raw font's glyphs are written with.
    EmbeddedFont& font(const QRawFont& raw);
    // The fonts for the resource dictionary: "/F1 5 0 R …".
    QByteArray resources() const;
    // Writes every font with its subset, widths and character map.
    void writeAll();
    // Why a font's text could not be written, naming the face and its file; empty
    // when every font was written.
    QString error() const { return m_error; }

private:
    void write(const EmbeddedFont& font);

    Writer& m_writer;
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
    QHash<QString, EmbeddedFont*> m_byName;
    // The raw fonts asked for lately: comparing them is cheaper than naming them.
    std::vector<std::pair<QRawFont, EmbeddedFont*>> m_recent;
    QString m_error;
};

} // namespace pdf
