#include "platform/pdf/PdfFonts.h"

#include "platform/pdf/PdfWriter.h"

#include <QtEndian>
#include <hb-subset.h>
#include <hb.h>
#include <map>

namespace pdf {

namespace {

quint16 u16(const QByteArray& table, int at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.constData() + at) : 0;
}

qint16 s16(const QByteArray& table, int at)
{
    return qint16(u16(table, at));
}

// The tables a TrueType or CFF font needs to be drawn; layout and hinting tables stay
// out of the file.
const char* const kTables[] = {"head", "hhea", "maxp", "hmtx", "loca", "glyf",
                               "OS/2", "post", "name", "cmap", "CFF "};

hb_tag_t tagOf(const char* name)
{
    return HB_TAG(name[0], name[1], name[2], name[3]);
}

// The font as HarfBuzz's face, built from the tables Qt reads from it.
hb_face_t* faceOf(const QRawFont& raw)
{
    hb_face_t* builder = hb_face_builder_create();
    for (const char* name : kTables) {
        const QByteArray data = raw.fontTable(name);
        if (data.isEmpty())
            continue;
        hb_blob_t* blob = hb_blob_create(data.constData(), unsigned(data.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder, tagOf(name), blob);
        hb_blob_destroy(blob);
    }
    hb_blob_t* file = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    hb_face_t* face = hb_face_create(file, 0);
    hb_blob_destroy(file);
    return face;
}

// The font file with only the used glyphs, each at its own id.
QByteArray subset(hb_face_t* face, const std::vector<double>& used)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        return {};
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_add(glyphs, 0);
    for (size_t g = 0; g < used.size(); ++g)
        if (used[g] >= 0)
            hb_set_add(glyphs, hb_codepoint_t(g));
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* cut = hb_subset_or_fail(face, input);
    hb_subset_input_destroy(input);
    if (!cut)
        return {};
    hb_blob_t* blob = hb_face_reference_blob(cut);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    QByteArray out(data, qsizetype(length));
    hb_blob_destroy(blob);
    hb_face_destroy(cut);
    return out;
}

QByteArray hex4(unsigned v)
{
    return QByteArray::number(v | 0x10000, 16).mid(1).toUpper();
}

// The glyph → text map: each used glyph gets the lowest character the font's cmap maps
// to it, so a ligature glyph reads back as its ligature character.
QByteArray toUnicode(hb_face_t* face, const std::vector<double>& used)
{
    std::map<unsigned, unsigned> text; // glyph → character
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(face, unicodes);
    hb_font_t* font = hb_font_create(face);
    hb_codepoint_t uc = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes, &uc)) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(font, uc, &glyph) && glyph < used.size() && used[glyph] >= 0)
            text.emplace(glyph, uc);
    }
    hb_font_destroy(font);
    hb_set_destroy(unicodes);

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    auto it = text.begin();
    while (it != text.end()) {
        QByteArray block;
        int n = 0;
        for (; it != text.end() && n < 100; ++it, ++n) {
            block += '<' + hex4(it->first) + "> <";
            const unsigned c = it->second;
            if (c > 0xFFFF)
                block += hex4(0xD800 + ((c - 0x10000) >> 10)) + hex4(0xDC00 + (c & 0x3FF));
            else
                block += hex4(c);
            block += ">\n";
        }
        cmap += QByteArray::number(n) + " beginbfchar\n" + block + "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return cmap;
}

// The widths of the used glyphs: runs of consecutive ids, "g [w w …]".
QByteArray widthArray(const std::vector<double>& used)
{
    QByteArray out = "[";
    size_t g = 0;
    while (g < used.size()) {
        if (used[g] < 0) {
            ++g;
            continue;
        }
        out += QByteArray::number(qulonglong(g)) + " [";
        for (; g < used.size() && used[g] >= 0; ++g) {
            appendNumber(out, used[g]);
            out += ' ';
        }
        out += "] ";
    }
    out += ']';
    return out;
}

// A PostScript name: letters and digits of the family, a dash and the style.
QByteArray postScriptName(const QRawFont& raw)
{
    QByteArray name;
    const QString full = raw.familyName() + QLatin1Char('-') + raw.styleName();
    for (const QChar c : full)
        if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
            name += char(c.unicode());
    return name.isEmpty() ? QByteArray("Font") : name;
}

} // namespace

Fonts::Fonts(Writer& writer) : m_writer(writer) {}

Fonts::~Fonts() = default;

EmbeddedFont& Fonts::font(const QRawFont& raw)
{
    for (auto& [known, font] : m_recent)
        if (known == raw)
            return *font;
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
                        QString::number(raw.weight()) + QLatin1Char('\n') +
                        QString::number(int(raw.style()));
    EmbeddedFont* font = m_byName.value(key);
    if (!font) {
        auto made = std::make_unique<EmbeddedFont>();
        font = made.get();
        font->id = m_writer.reserve();
        font->resource = "F" + QByteArray::number(qulonglong(m_fonts.size() + 1));
        font->raw = raw;
        const QByteArray head = raw.fontTable("head");
        const QByteArray hhea = raw.fontTable("hhea");
        const QByteArray hmtx = raw.fontTable("hmtx");
        font->unitsPerEm = std::max(16, int(u16(head, 18)));
        font->obliqued = raw.style() != QFont::StyleNormal && !(u16(head, 44) & 2);
        const int glyphs = u16(raw.fontTable("maxp"), 4);
        const int metrics = u16(hhea, 34);
        font->used.assign(size_t(glyphs), -1);
        font->advances.resize(size_t(glyphs));
        for (int g = 0; g < glyphs; ++g) {
            const int units = u16(hmtx, 4 * std::min(g, std::max(0, metrics - 1)));
            font->advances[size_t(g)] = units * 1000.0 / font->unitsPerEm;
        }
        m_fonts.push_back(std::move(made));
        m_byName.insert(key, font);
    }
    if (m_recent.size() >= 8)
        m_recent.erase(m_recent.begin());
    m_recent.emplace_back(raw, font);
    return *font;
}

QByteArray Fonts::resources() const
{
    QByteArray out;
    for (const auto& f : m_fonts)
        out += '/' + f->resource + ' ' + QByteArray::number(f->id) + " 0 R ";
    return out;
}

void Fonts::writeAll()
{
    for (const auto& f : m_fonts)
        write(*f);
    m_recent.clear();
}

void Fonts::write(const EmbeddedFont& font)
{
    const int cidFont = m_writer.reserve();
    const int descriptor = m_writer.reserve();
    const int file = m_writer.reserve();
    const int unicode = m_writer.reserve();
    // Six letters tell this subset from others of the same font.
    QByteArray tag;
    for (int i = 0, n = font.id; i < 6; ++i, n /= 26)
        tag += char('A' + n % 26);
    const QByteArray name = '/' + tag + '+' + postScriptName(font.raw);

    const QByteArray head = font.raw.fontTable("head");
    const QByteArray hhea = font.raw.fontTable("hhea");
    const double toPdf = 1000.0 / font.unitsPerEm;
    auto scaled = [&](int units) { return QByteArray::number(int(std::lround(units * toPdf))); };
    const QByteArray os2 = font.raw.fontTable("OS/2");
    const int capHeight = os2.size() >= 90 ? s16(os2, 88) : s16(hhea, 4);
    const bool cff = !font.raw.fontTable("CFF ").isEmpty();

    hb_face_t* face = faceOf(font.raw);
    const QByteArray program = subset(face, font.used);
    const QByteArray cmap = toUnicode(face, font.used);
    hb_face_destroy(face);

    m_writer.writeObject(font.id, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                                      " /Encoding /Identity-H /DescendantFonts [" +
                                      QByteArray::number(cidFont) + " 0 R] /ToUnicode " +
                                      QByteArray::number(unicode) + " 0 R >>");
    m_writer.writeObject(cidFont, "<< /Type /Font /Subtype " +
                                      QByteArray(cff ? "/CIDFontType0" : "/CIDFontType2") +
                                      " /BaseFont " + name +
                                      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
                                      "/Supplement 0 >> /FontDescriptor " +
                                      QByteArray::number(descriptor) + " 0 R" +
                                      (cff ? QByteArray() : QByteArray(" /CIDToGIDMap /Identity")) +
                                      " /W " + widthArray(font.used) + " >>");
    QByteArray desc = "<< /Type /FontDescriptor /FontName " + name + " /Flags 4 /FontBBox [" +
                      scaled(s16(head, 36)) + ' ' + scaled(s16(head, 38)) + ' ' +
                      scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42)) + "] /ItalicAngle " +
                      QByteArray::number(font.raw.style() == QFont::StyleNormal ? 0 : -12) +
                      " /Ascent " + scaled(s16(hhea, 4)) + " /Descent " + scaled(s16(hhea, 6)) +
                      " /CapHeight " + scaled(capHeight) + " /StemV 80";
    if (!program.isEmpty())
        desc +=
            QByteArray(cff ? " /FontFile3 " : " /FontFile2 ") + QByteArray::number(file) + " 0 R";
    m_writer.writeObject(descriptor, desc + " >>");
    if (!program.isEmpty())
        m_writer.writeStream(file,
                             cff ? QByteArray(" /Subtype /OpenType")
                                 : " /Length1 " + QByteArray::number(program.size()),
                             program, 6);
    m_writer.writeStream(unicode, QByteArray(), cmap, 6);
}

} // namespace pdf
