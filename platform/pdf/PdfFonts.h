#pragma once

#include "platform/pdf/PdfFontProgram.h"

#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <QStringView>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace pdf {

class Writer;

// Whether no font draws the character, by what it is: a control character, a
// noncharacter, a code point not assigned, a surrogate on its own. Such characters are left
// out of the page. Which other characters no installed face has only the fonts tell: Qt
// draws them as .notdef, or with no face at all (hasFace).
inline bool drawnByNoFont(char32_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return false;
    if (c < 0xA0)
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_NotAssigned:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

// Calls f with each character of the text, a surrogate pair as one character, until f
// returns true; whether it did.
template <typename F> bool anyCharacter(QStringView text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (f(c))
            return true;
    }
    return false;
}

// A character's share of the sum of a text: texts of the same characters, in whatever
// order, have the same sum. It tells cheaply whether the glyphs of a line were drawn
// before for the characters of this line.
inline quint64 characterSum(char32_t c)
{
    quint64 x = quint64(c) + 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

inline quint64 textSum(QStringView text)
{
    quint64 sum = 0;
    anyCharacter(text, [&](char32_t c) {
        sum += characterSum(c);
        return false;
    });
    return sum;
}

// Whether Qt drew the run with a face. Characters for which no installed face has glyphs
// (a script no font covers) are laid out, as all text is where no font is installed at
// all, with a stand-in that draws boxes: it has no family, size, tables or file, and
// asking it for them crashes. Its glyphs are never written.
inline bool hasFace(const QRawFont& raw)
{
    return raw.isValid() && raw.pixelSize() > 0;
}

// One font of the document, embedded at the end as a Type0 font over a CID font
// (Identity-H, glyph ids as character codes) with the glyphs it used.
//
// Qt reads a face's tables and glyphs from a mapping of its file, which another program
// may replace, change or cut short while a long document prints. So the face is read
// when it is first drawn: its file once, whole, and from Qt what only Qt knows (its
// heights, and the glyphs' outlines where its bytes cannot make the face Qt draws).
// Everything written later comes from what was read then.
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
    // A glyph's outline as Qt draws it, taken when the glyph is first drawn: at
    // kDrawnUnits an em, y growing upwards; its pixels traced where it has no outline.
    struct DrawnGlyph
    {
        QPainterPath outline;
        QPainterPath pixels;
    };

    int id = 0;          // the Type0 font's object
    QByteArray resource; // its name in the page resources, "F1" …
    // The face Qt drew with. Once it has been read, only its names, size and style are
    // asked of it, and what Qt drew with it as that is drawn: the width of a glyph drawn
    // the first time, the glyph its character map gives a character of shaped text.
    QRawFont raw;
    Program program = Program::TrueType;
    FontSource source; // its file, for what the program is and for messages
    // The face's file as it was read; for a face traced to no file, its tables as Qt
    // held them. Empty for a face without sfnt tables and without a file.
    QByteArray data;
    QHash<QByteArray, QByteArrayView> tables; // the face's, within data
    // Why the face cannot be written at all (its file could not be read, or no longer
    // holds the face), for the document's error; empty when it can.
    QString problem;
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
    // The characters each glyph was drawn for, by glyph id, from the clusters of the
    // shaping: all of a cluster's for its first glyph, none for the others; unset for a
    // glyph whose text is not known yet. The first text a glyph is drawn for stays: the
    // font's character map reads the glyph back as it, and where the glyph is drawn for
    // other characters later the page marks what it shows there.
    std::vector<std::optional<QString>> drawn;
    std::vector<quint64> sums; // textSum of each glyph's drawn text, by glyph id
    // The characters drawn in shaped text whose clusters are not known, each with the
    // glyph Qt's character map gives it in this face.
    QHash<char32_t, quint32> nominal;
    // Glyphs Qt draws without a width that the face's tables give one: Qt could not read
    // them.
    std::set<quint32> widthless;
    // Whether a character that needs ink and that the face's own character map has was
    // drawn as .notdef: the face cannot draw what it claims to have.
    bool missing = false;
    // Whether the face's own character map has each character asked about.
    QHash<char32_t, bool> claimed;
    // Whether the font's objects went into the file: not for a face whose glyphs were all
    // left out.
    bool embedded = false;
    // Qt's heights of the face in pixels at raw's size, for a program made from outlines.
    double ascent = 0;
    double descent = 0;
    double capHeight = 0;
    // What a program made from outlines is drawn from: a face made from data, which draws
    // as Qt's does; or, where data cannot make the face Qt draws (an instance of a
    // variable font, a slant or weight Qt makes up), each glyph's outline taken from Qt
    // when the glyph is first drawn (captured, by glyph id).
    QRawFont drawnFace;
    bool captures = false;
    QRawFont capturing; // Qt's face at kDrawnUnits, while capturing
    std::vector<DrawnGlyph> captured;

    // The glyph's width in thousandths of an em; marks it used. Text is mostly glyphs
    // drawn before, which is all this looks at.
    double use(quint32 glyph)
    {
        if (glyph < used.size() && used[glyph] >= 0)
            return used[glyph];
        return firstUse(glyph);
    }
    // Whether the text the glyph shows is known.
    bool told(quint32 glyph) const { return glyph < drawn.size() && drawn[glyph].has_value(); }
    // Whether the glyph, whose text is known, shows other characters than these. One
    // character's sum is its own (characterSum is one to one), so most texts are told
    // apart by their sums alone.
    bool showsOther(quint32 glyph, QStringView text) const
    {
        return sums[glyph] != textSum(text) || (text.size() > 1 && *drawn[glyph] != text);
    }
    // Records that a used glyph shows the characters (none: it is a later glyph of its
    // cluster), the first text it is drawn for. .notdef shows nothing and is never
    // written; drawn for characters that need ink and that the face's character map
    // has, it tells that the face cannot draw them.
    void draws(quint32 glyph, QStringView text);
    // Whether the face's own character map has a glyph for the character.
    bool claims(char32_t c);
    // Records the characters of shaped text for the glyphs of this face that show them,
    // where the text's clusters are not known; glyphs are those the text was drawn with
    // in this face.
    void drawsText(const QRawFont& face, QStringView text, std::span<const quint32> glyphs);

private:
    double firstUse(quint32 glyph);
};

// The fonts of one document.
class Fonts
{
public:
    explicit Fonts(Writer& writer);
    ~Fonts();

    // The embedded font the raw font's glyphs are written with; first is what the face's
    // first text draws, to tell whether its bytes draw as Qt does. The raw font has a
    // face (hasFace).
    EmbeddedFont& font(const QRawFont& raw, std::span<const quint32> first = {});
    // The embedded font of the raw font when its text has been drawn; none otherwise,
    // and none for a run Qt laid out without a face.
    const EmbeddedFont* find(const QRawFont& raw) const;
    // Whether any font is installed at all: where none is, Qt lays out all text without
    // a face, and the document has no text it can write.
    bool anyFaceInstalled();
    // The fonts for the resource dictionary: "/F1 5 0 R …".
    QByteArray resources() const;
    // Writes every font with its subset, widths and character map.
    void writeAll();
    // Why a font's text could not be written, naming the face and its file; empty
    // when every font was written.
    QString error() const { return m_error; }
    // Records why the document's text cannot be written whole; the first reason stays.
    void fail(const QString& why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

private:
    void write(EmbeddedFont& font);

    Writer& m_writer;
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
    QHash<QString, EmbeddedFont*> m_byName;
    // The raw fonts asked for lately: comparing them is cheaper than naming them.
    std::vector<std::pair<QRawFont, EmbeddedFont*>> m_recent;
    QString m_error;
    std::optional<bool> m_anyFace;
};

} // namespace pdf
