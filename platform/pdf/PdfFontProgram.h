#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <vector>

class QRawFont;

// What a font's program is, read from its own bytes: the kind of file a face comes from,
// the tables of an sfnt, the parts of a CFF program, and whether the glyphs of a
// TrueType program can be read. The PDF writer embeds a program only when these say it
// is what the file will call it.

namespace pdf {

// The kind of font file, told by its first bytes, never by its name.
enum class FontFormat
{
    Unknown,
    TrueType,   // sfnt with TrueType outlines: version 0x00010000 or 'true'
    OpenType,   // sfnt with PostScript outlines (CFF or CFF2): 'OTTO'
    Collection, // 'ttcf': several sfnt faces in one file
    Type1,      // PostScript Type 1: PFB segments (0x80 0x01) or PFA text
    Type42,     // a TrueType font wrapped in PostScript
    Bitmap,     // PCF, BDF or Windows FNT/FON bitmap fonts
    Compressed, // gzip, as bitmap fonts are often kept
    Web,        // WOFF or WOFF2
};

FontFormat fontFormat(QByteArrayView start);
// The format's name in messages: "TrueType", "PostScript Type 1" …
QString fontFormatName(FontFormat format);

// Where a face comes from: its file, the face's index in it, and the kind of program
// that face is (a collection's face is TrueType or OpenType). The file is empty when
// the face cannot be traced to one (a font added from memory).
struct FontSource
{
    QString file;
    int face = 0;
    FontFormat fileFormat = FontFormat::Unknown; // Collection for a collection
    FontFormat format = FontFormat::Unknown;     // of the face itself
};

// Finds the file of a face Qt drew with among the fonts fontconfig lists: a face of
// the raw font's family whose 'head' table is the raw font's own, or, for a font
// without sfnt tables, the family's face of that style in such a file.
FontSource fontSource(const QRawFont& raw);
// The kind of face at `face` of the file, read from the file's first bytes and, for a
// collection, from the face's own header.
FontSource fontSourceOfFile(const QString& file, int face);

// The tables of an sfnt by tag; empty when the bytes are no sfnt (or a table lies
// outside them).
QHash<QByteArray, QByteArrayView> sfntTables(QByteArrayView sfnt);

// Whether each used glyph of a TrueType program can be read: the tables a renderer
// needs are there, and each glyph's contours, flags and coordinates, or components,
// stay within its data. `used` is by glyph id, >= 0 for a glyph used.
bool readableTrueType(QByteArrayView sfnt, const std::vector<double>& used);
// The same for a face whose tables are at hand by tag.
bool readableTrueType(const QHash<QByteArray, QByteArrayView>& tables,
                      const std::vector<double>& used);

// A CFF program's outline: its top DICT's kind and the number of its glyphs; for a
// CIDFont, the CID of each glyph from its charset.
struct CffProgram
{
    bool valid = false;
    bool cidKeyed = false;
    int glyphs = 0;
    std::vector<quint16> cids; // by glyph id, for a CIDFont
};
CffProgram readCff(QByteArrayView cff);

} // namespace pdf
