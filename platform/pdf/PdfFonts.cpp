#include "platform/pdf/PdfFonts.h"

#include "platform/pdf/PdfDrawnFont.h"
#include "platform/pdf/PdfWriter.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <map>

namespace pdf {

namespace {

quint16 u16(QByteArrayView table, qsizetype at)
{
    return at + 2 <= table.size() ? qFromBigEndian<quint16>(table.data() + at) : 0;
}

qint16 s16(QByteArrayView table, qsizetype at)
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

// The tables Qt holds of a face traced to no file, as an sfnt: those a program needs, and
// those that say what the face is.
QByteArray qtTables(const QRawFont& raw)
{
    hb_face_t* builder = hb_face_builder_create();
    bool any = false;
    const auto add = [&](const char* name) {
        const QByteArray data = raw.fontTable(name);
        if (data.isEmpty())
            return;
        hb_blob_t* blob = hb_blob_create(data.constData(), unsigned(data.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder, tagOf(name), blob);
        hb_blob_destroy(blob);
        any = true;
    };
    for (const char* name : kTables)
        add(name);
    add("GSUB");
    add("fvar");
    hb_blob_t* file = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    unsigned length = 0;
    const char* bytes = hb_blob_get_data(file, &length);
    QByteArray out = any ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    hb_blob_destroy(file);
    return out;
}

// The font as HarfBuzz's face, over the bytes read of it; they outlive the face.
hb_face_t* faceOf(const EmbeddedFont& font)
{
    hb_blob_t* data = hb_blob_create(font.data.constData(), unsigned(font.data.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(data, unsigned(font.source.face));
    hb_blob_destroy(data);
    return face;
}

// The font file with only the used glyphs, each at its own id, and of the face's tables
// only those in kTables.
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
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    hb_tag_t tags[64];
    for (unsigned start = 0, count = 64; count == 64; start += count) {
        count = 64;
        hb_face_get_table_tags(face, start, &count, tags);
        for (unsigned i = 0; i < count; ++i)
            if (std::none_of(std::begin(kTables), std::end(kTables),
                             [&](const char* name) { return tagOf(name) == tags[i]; }))
                hb_set_add(dropped, tags[i]);
    }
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

QString character(unsigned c)
{
    const char32_t u = c;
    return QString::fromUcs4(&u, 1);
}

// The text of each used glyph: the lowest character the font's cmap maps to it, so a
// ligature glyph reads back as its ligature character.
std::map<unsigned, unsigned> glyphCharacters(hb_face_t* face, const std::vector<double>& used,
                                             bool usedOnly = true)
{
    std::map<unsigned, unsigned> text; // glyph → character
    hb_set_t* unicodes = hb_set_create();
    hb_face_collect_unicodes(face, unicodes);
    hb_font_t* font = hb_font_create(face);
    hb_codepoint_t uc = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes, &uc)) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(font, uc, &glyph) &&
            (!usedOnly || (glyph < used.size() && used[glyph] >= 0)))
            text.emplace(glyph, uc);
    }
    hb_font_destroy(font);
    hb_set_destroy(unicodes);
    return text;
}

// Glyphs the shaper put in place of others, which no cmap entry reaches (a parenthesis
// shaped for capitals, a small capital): each reads back as the character of the glyph
// a single or alternate substitution of the font's GSUB table made it from.
void addSubstituted(QByteArrayView gsub, hb_face_t* cmapFace, const std::vector<double>& used,
                    const std::map<unsigned, QString>& drawn, std::map<unsigned, QString>& text)
{
    hb_set_t* unmapped = hb_set_create();
    for (size_t g = 1; g < used.size(); ++g)
        if (used[g] >= 0 && !text.count(unsigned(g)))
            hb_set_add(unmapped, hb_codepoint_t(g));
    if (hb_set_is_empty(unmapped))
        gsub = {};
    if (gsub.isEmpty()) {
        hb_set_destroy(unmapped);
        return;
    }
    hb_face_t* builder = hb_face_builder_create();
    hb_blob_t* blob = hb_blob_create(gsub.data(), unsigned(gsub.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_builder_add_table(builder, HB_OT_TAG_GSUB, blob);
    hb_blob_destroy(blob);
    hb_blob_t* file = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    hb_face_t* face = hb_face_create(file, 0);
    hb_blob_destroy(file);
    const unsigned lookups = hb_ot_layout_table_get_lookup_count(face, HB_OT_TAG_GSUB);
    // What glyphs are substituted for need not be used themselves.
    std::map<unsigned, QString> sources;
    for (const auto& [glyph, shows] : drawn)
        if (!shows.isEmpty())
            sources.emplace(glyph, shows);
    for (const auto& [glyph, c] : glyphCharacters(cmapFace, used, false))
        sources.emplace(glyph, character(c));
    hb_set_t* input = hb_set_create();
    hb_set_t* output = hb_set_create();
    // A few rounds, for substitutes of substitutes.
    for (int round = 0; round < 3 && !hb_set_is_empty(unmapped); ++round) {
        for (unsigned lookup = 0; lookup < lookups && !hb_set_is_empty(unmapped); ++lookup) {
            hb_set_clear(input);
            hb_set_clear(output);
            hb_ot_layout_lookup_collect_glyphs(face, HB_OT_TAG_GSUB, lookup, nullptr, input,
                                               nullptr, output);
            hb_set_intersect(output, unmapped);
            if (hb_set_is_empty(output))
                continue;
            std::vector<std::pair<unsigned, QString>> found; // substitute, characters
            hb_codepoint_t glyph = HB_SET_VALUE_INVALID;
            while (hb_set_next(input, &glyph)) {
                const auto source = sources.find(glyph);
                if (source == sources.end())
                    continue;
                hb_codepoint_t alternates[16];
                unsigned count = 16;
                hb_ot_layout_lookup_get_glyph_alternates(face, lookup, glyph, 0, &count,
                                                         alternates);
                for (unsigned i = 0; i < count; ++i)
                    if (hb_set_has(unmapped, alternates[i])) {
                        found.emplace_back(alternates[i], source->second);
                        hb_set_del(unmapped, alternates[i]);
                    }
            }
            for (const auto& [substitute, shows] : found) {
                text.emplace(substitute, shows);
                sources.emplace(substitute, shows);
            }
        }
    }
    hb_set_destroy(output);
    hb_set_destroy(input);
    hb_face_destroy(face);
    hb_set_destroy(unmapped);
}

// The glyph → text map as a ToUnicode CMap; a glyph that shows no characters has no entry.
QByteArray toUnicode(const std::map<unsigned, QString>& text)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A text of at most 512 bytes, ending where a character does.
    constexpr qsizetype longest = 256;
    auto it = text.begin();
    while (it != text.end()) {
        QByteArray block;
        int n = 0;
        for (; it != text.end() && n < 100; ++it) {
            QStringView shows = it->second;
            if (shows.size() > longest)
                shows = shows.first(shows[longest - 1].isHighSurrogate() ? longest - 1 : longest);
            if (shows.isEmpty())
                continue;
            block += '<' + hex4(it->first) + "> <";
            for (const QChar c : shows)
                block += hex4(c.unicode());
            block += ">\n";
            ++n;
        }
        if (n == 0)
            break;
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

// How a face's program goes into the file. Its own program only when the bytes of its
// file say what the tables say: TrueType outlines in a TrueType file, CFF in an
// OpenType one. An instance of a variable font is drawn, as only Qt knows which
// instance it is; so are PostScript Type 1, bitmap and unknown faces.
EmbeddedFont::Program programOf(const EmbeddedFont& font)
{
    using Program = EmbeddedFont::Program;
    const auto table = [&](const char* name) { return font.tables.value(name); };
    if (!table("fvar").isEmpty())
        return Program::Outlines;
    const QByteArrayView maxp = table("maxp");
    const bool tables = !table("head").isEmpty() && !table("hhea").isEmpty() &&
                        !table("hmtx").isEmpty() && maxp.size() >= 6;
    // A face traced to no file (one added from memory) is taken at its tables' word.
    const FontSource& source = font.source;
    const bool noFile = source.file.isEmpty();
    if (tables && u16(maxp, 0) == 1 && !table("loca").isEmpty() &&
        (noFile || source.format == FontFormat::TrueType))
        return Program::TrueType;
    if (tables && !table("CFF ").isEmpty() && (noFile || source.format == FontFormat::OpenType))
        return Program::Cff;
    return Program::Outlines;
}

// Widths of a font whose program is its own, from its tables.
void measureTables(EmbeddedFont& font)
{
    const QByteArrayView head = font.tables.value("head");
    const QByteArrayView hhea = font.tables.value("hhea");
    const QByteArrayView hmtx = font.tables.value("hmtx");
    font.unitsPerEm = std::max(16, int(u16(head, 18)));
    font.obliqued = font.raw.style() != QFont::StyleNormal && !(u16(head, 44) & 2);
    const int glyphs = u16(font.tables.value("maxp"), 4);
    const int metrics = u16(hhea, 34);
    font.used.assign(size_t(glyphs), -1);
    font.advances.resize(size_t(glyphs));
    for (int g = 0; g < glyphs; ++g) {
        const int units = u16(hmtx, 4 * std::min(g, std::max(0, metrics - 1)));
        font.advances[size_t(g)] = units * 1000.0 / font.unitsPerEm;
    }
}

// Whether two faces draw the same glyphs alike: the same widths and the same outlines,
// or, without outlines, the same pixels.
bool drawAlike(const QRawFont& a, const QRawFont& b, const QList<quint32>& glyphs)
{
    QRawFont bigA = a;
    QRawFont bigB = b;
    bigA.setPixelSize(kDrawnUnits);
    bigB.setPixelSize(kDrawnUnits);
    if (!bigA.isValid() || !bigB.isValid() ||
        bigA.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics) !=
            bigB.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics))
        return false;
    const auto same = [](const QPainterPath& x, const QPainterPath& y) {
        if (x.elementCount() != y.elementCount())
            return false;
        for (int i = 0; i < x.elementCount(); ++i) {
            const QPainterPath::Element p = x.elementAt(i);
            const QPainterPath::Element q = y.elementAt(i);
            if (p.type != q.type || p.x != q.x || p.y != q.y)
                return false;
        }
        return true;
    };
    for (const quint32 g : glyphs) {
        const QPainterPath outline = drawnOutline(bigA, g);
        if (!same(outline, drawnOutline(bigB, g)))
            return false;
        if (outline.isEmpty() && !same(drawnPixels(a, g), drawnPixels(b, g)))
            return false;
    }
    return true;
}

// Chooses what a program made from outlines is drawn from: the face made from the bytes
// read, when it draws the first text's glyphs as Qt's face does, else Qt's outlines taken
// as glyphs are first drawn.
void chooseDrawnFace(EmbeddedFont& font, std::span<const quint32> first)
{
    if (!font.data.isEmpty()) {
        QList<quint32> glyphs;
        for (const quint32 g : first)
            if (!glyphs.contains(g) && glyphs.size() < 32)
                glyphs.append(g);
        // Letters show a slant or a weight Qt gives the face where the text has none.
        for (const quint32 g : font.raw.glyphIndexesForString(QStringLiteral("Hx")))
            if (g != 0 && !glyphs.contains(g))
                glyphs.append(g);
        const QRawFont face(standaloneFace(font.data, font.source.face), font.raw.pixelSize());
        if (face.isValid() && drawAlike(font.raw, face, glyphs)) {
            font.drawnFace = face;
            return;
        }
    }
    font.captures = true;
    font.capturing = font.raw;
    font.capturing.setPixelSize(kDrawnUnits);
    font.captured.resize(font.used.size());
}

// The CFF program of a subset OpenType font, when it has each used glyph at its glyph
// id and, for a CIDFont, as its CID too: the codes of the text are glyph ids, which a
// CID-keyed CFF font reads as CIDs. Empty otherwise.
QByteArray cffProgram(const QByteArray& openType, const std::vector<double>& used)
{
    const QByteArrayView cff = sfntTables(openType).value("CFF ");
    const CffProgram program = readCff(cff);
    if (!program.valid)
        return {};
    for (size_t g = 0; g < used.size(); ++g) {
        if (used[g] < 0)
            continue;
        if (g >= size_t(program.glyphs) || (program.cidKeyed && program.cids[g] != g))
            return {};
    }
    return cff.toByteArray();
}

// Where a face comes from, for messages: its file, and its face in a collection.
QString where(const FontSource& s)
{
    QString out = s.file.isEmpty() ? QStringLiteral("no font file") : s.file;
    if (s.fileFormat == FontFormat::Collection)
        out += QStringLiteral(", face %1").arg(s.face);
    return out;
}

// Characters that take room on a line: not marks, controls, format characters or line
// and paragraph separators.
bool spacing(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        return true;
    }
}

// Why the text drawn with a face cannot be read, empty when it can: the face has a glyph
// for none of its characters, or Qt drew glyphs that show a character without the width
// the face gives them (it could not read them), or drew every one without a width or
// many ems wide, so that the text lies on top of itself or off the page.
QString unreadableText(const EmbeddedFont& font)
{
    constexpr double widest = 10000; // ten ems
    bool shows = font.missing;
    bool glyphs = false;
    bool measured = false;
    for (size_t g = 1; g < font.drawn.size() && g < font.used.size(); ++g) {
        if (!font.drawn[g] || font.used[g] < 0)
            continue;
        const QStringView text = *font.drawn[g];
        if (!anyCharacter(text, spacing))
            continue;
        const bool ink = anyCharacter(
            text, [](char32_t c) { return spacing(c) && !QChar::isSpace(c) && !drawnByNoFont(c); });
        shows = shows || ink;
        glyphs = glyphs || ink;
        if (ink && font.widthless.count(quint32(g)))
            return QStringLiteral("its glyphs or their widths are damaged");
        measured = measured || (font.used[g] > 0 && font.used[g] <= widest);
    }
    if (shows && !glyphs)
        return QStringLiteral("it has no glyphs for the characters of its text");
    if (glyphs && !measured)
        return QStringLiteral("its glyphs or their widths are damaged");
    return {};
}

// Why the text of a font cannot be written, for unreadableText's reason.
QString textUnwritable(const EmbeddedFont& font, const QString& why)
{
    return QStringLiteral("Font \"%1\" (%2): %3, so its text cannot be written to the PDF file.")
        .arg(font.raw.familyName(), where(font.source), why);
}

// Why a face whose file could not be used cannot be written.
QString unreadable(const EmbeddedFont& font)
{
    return QStringLiteral("Font \"%1\" (%2): %3, so its text cannot be written to the PDF file.")
        .arg(font.raw.familyName(), where(font.source), font.problem);
}

// Why a font's text cannot be written, for the caller to tell the user; damaged names the
// kind of the face's own program when that could not be read.
QString unwritable(const EmbeddedFont& font, const QString& damaged)
{
    const FontSource& s = font.source;
    QString what;
    if (!damaged.isEmpty())
        what = QStringLiteral("its %1 program is damaged").arg(damaged);
    else if (s.format == FontFormat::Unknown && !s.file.isEmpty())
        what = QStringLiteral("its file is of a kind the PDF writer does not know");
    else if (s.format == FontFormat::Unknown)
        what = QStringLiteral("its program cannot be embedded as it is");
    else
        what = QStringLiteral("its %1 program cannot be embedded as it is")
                   .arg(fontFormatName(s.format));
    return QStringLiteral("Font \"%1\" (%2): %3 and none of its glyphs can be drawn, so its "
                          "text cannot be written to the PDF file.")
        .arg(font.raw.familyName(), where(s), what);
}

} // namespace

double EmbeddedFont::firstUse(quint32 glyph)
{
    // Glyph ids are written in two bytes.
    if (glyph > 0xFFFF)
        return 0;
    const size_t known = advances.size();
    if (glyph >= used.size()) {
        used.resize(size_t(glyph) + 1, -1);
        drawn.resize(used.size());
        sums.resize(used.size());
        if (captures)
            captured.resize(used.size());
    }
    double& w = used[glyph];
    w = glyph < known ? advances[glyph] : 0;
    // Nothing more is asked of a face whose file is no longer the face.
    if (!problem.isEmpty())
        return w;
    if (captures) {
        DrawnGlyph& g = captured[glyph];
        g.outline = drawnOutline(capturing, glyph);
        if (g.outline.isEmpty())
            g.pixels = drawnPixels(raw, glyph);
    }
    // Qt measured every glyph of a face drawn from outlines when it was first drawn.
    if (program == Program::Outlines && glyph < known)
        return w;
    // The width the glyph was drawn with, where the face's tables say otherwise (a
    // metrics table cut short, or a glyph the tables do not count).
    const double pixels = raw.pixelSize();
    const QList<QPointF> qt =
        raw.advancesForGlyphIndexes(QList<quint32>{glyph}, QRawFont::UseDesignMetrics);
    const double drawnWidth = qt.isEmpty() || !std::isfinite(qt.first().x()) || !(pixels > 0)
                                  ? 0
                                  : qt.first().x() * 1000 / pixels;
    // Qt measures in 64ths of a pixel.
    const double tolerance = 1000 / (32 * std::max(pixels, 1.0)) + 0.5;
    if (glyph >= known || std::abs(w - drawnWidth) > tolerance) {
        if (drawnWidth == 0 && w > 0)
            widthless.insert(glyph);
        w = drawnWidth;
    }
    return w;
}

void EmbeddedFont::draws(quint32 glyph, QStringView text)
{
    if (glyph == 0) {
        missing = missing || anyCharacter(text, [this](char32_t c) {
                      return !QChar::isSpace(c) && !drawnByNoFont(c) && claims(c);
                  });
        return;
    }
    if (glyph < drawn.size() && !drawn[glyph]) {
        drawn[glyph] = text.toString();
        sums[glyph] = textSum(text);
    }
}

bool EmbeddedFont::claims(char32_t c)
{
    if (const auto known = claimed.constFind(c); known != claimed.constEnd())
        return *known;
    // From the bytes read of the face: Qt's own map leaves out what the face cannot draw.
    bool has = false;
    if (!data.isEmpty()) {
        hb_face_t* face = faceOf(*this);
        hb_font_t* font = hb_font_create(face);
        hb_codepoint_t glyph = 0;
        has = hb_font_get_nominal_glyph(font, c, &glyph) && glyph != 0;
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    claimed.insert(c, has);
    return has;
}

void EmbeddedFont::drawsText(const QRawFont& face, QStringView text,
                             std::span<const quint32> glyphs)
{
    const bool notdef = std::find(glyphs.begin(), glyphs.end(), 0U) != glyphs.end();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QStringView shows = text.sliced(i, pair ? 2 : 1);
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t(text[i].unicode());
        if (pair)
            ++i;
        auto it = nominal.constFind(c);
        if (it == nominal.constEnd()) {
            quint32 glyph = 0;
            int count = 1;
            if (!face.glyphIndexesForChars(shows.data(), int(shows.size()), &glyph, &count) ||
                count != 1)
                glyph = 0;
            it = nominal.insert(c, glyph);
        }
        if (*it != 0 && *it < used.size() && used[*it] >= 0)
            draws(*it, shows);
        else if (*it == 0 && notdef)
            draws(0, shows);
    }
}

Fonts::Fonts(Writer& writer) : m_writer(writer) {}

Fonts::~Fonts() = default;

namespace {

// What tells the faces of a document apart.
QString faceKey(const QRawFont& raw)
{
    return raw.familyName() + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
           QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(int(raw.style()));
}

} // namespace

const EmbeddedFont* Fonts::find(const QRawFont& raw) const
{
    if (!hasFace(raw))
        return nullptr;
    for (const auto& [known, font] : m_recent)
        if (known == raw)
            return font;
    return m_byName.value(faceKey(raw));
}

EmbeddedFont& Fonts::font(const QRawFont& raw, std::span<const quint32> first)
{
    for (auto& [known, font] : m_recent)
        if (known == raw)
            return *font;
    const QString key = faceKey(raw);
    EmbeddedFont* font = m_byName.value(key);
    if (!font) {
        auto made = std::make_unique<EmbeddedFont>();
        font = made.get();
        font->id = m_writer.reserve();
        font->resource = "F" + QByteArray::number(qulonglong(m_fonts.size() + 1));
        font->raw = raw;
        FaceFile file = faceFile(raw);
        font->source = file.source;
        font->problem = file.problem;
        font->data = std::move(file.data);
        if (!font->problem.isEmpty()) {
            fail(unreadable(*font));
        } else {
            if (font->data.isEmpty())
                font->data = qtTables(raw);
            font->tables = faceTables(font->data, font->source.face);
            font->program = programOf(*font);
            font->ascent = raw.ascent();
            font->descent = raw.descent();
            font->capHeight = raw.capHeight();
            if (font->program == EmbeddedFont::Program::Outlines) {
                measureDrawn(*font);
                chooseDrawnFace(*font, first);
            } else {
                measureTables(*font);
            }
            font->drawn.assign(font->used.size(), std::nullopt);
            font->sums.assign(font->used.size(), 0);
        }
        m_fonts.push_back(std::move(made));
        m_byName.insert(key, font);
    }
    if (m_recent.size() >= 8)
        m_recent.erase(m_recent.begin());
    m_recent.emplace_back(raw, font);
    return *font;
}

bool Fonts::anyFaceInstalled()
{
    // Fontconfig's list, where Qt's own names its generic families whether or not any
    // face stands behind them.
    if (!m_anyFace) {
        std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                        &FcPatternDestroy);
        std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
            FcObjectSetBuild(FC_FILE, nullptr), &FcObjectSetDestroy);
        std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
            pattern && objects ? FcFontList(nullptr, pattern.get(), objects.get()) : nullptr,
            &FcFontSetDestroy);
        m_anyFace = fonts && fonts->nfont > 0;
    }
    return *m_anyFace;
}

QByteArray Fonts::resources() const
{
    QByteArray out;
    for (const auto& f : m_fonts)
        if (f->embedded)
            out += '/' + f->resource + ' ' + QByteArray::number(f->id) + " 0 R ";
    return out;
}

void Fonts::writeAll()
{
    for (const auto& f : m_fonts)
        write(*f);
    m_recent.clear();
}

void Fonts::write(EmbeddedFont& font)
{
    using Program = EmbeddedFont::Program;
    // Its error was the document's when the face was first drawn.
    if (!font.problem.isEmpty())
        return;
    // A face that drew nothing but .notdef goes nowhere in the file: its characters were
    // left out, unless it has them and cannot draw them.
    if (std::none_of(font.used.begin(), font.used.end(), [](double w) { return w >= 0; })) {
        if (const QString why = unreadableText(font); !why.isEmpty())
            fail(textUnwritable(font, why));
        return;
    }
    font.embedded = true;
    const int cidFont = m_writer.reserve();
    const int descriptor = m_writer.reserve();
    const int file = m_writer.reserve();
    const int unicode = m_writer.reserve();
    // Six letters tell this subset from others of the same font.
    QByteArray tag;
    for (int i = 0, n = font.id; i < 6; ++i, n /= 26)
        tag += char('A' + n % 26);
    const QByteArray name = '/' + tag + '+' + postScriptName(font.raw);

    // The text of each glyph: the character it was drawn for, else what the face's
    // character map or substitutions say it shows.
    std::map<unsigned, QString> drawn;
    for (size_t g = 0; g < font.drawn.size() && g < font.used.size(); ++g)
        if (font.drawn[g] && font.used[g] >= 0)
            drawn.emplace(unsigned(g), *font.drawn[g]);
    hb_face_t* face = faceOf(font);
    std::map<unsigned, QString> text = drawn;
    if (font.characters.empty())
        for (const auto& [glyph, c] : glyphCharacters(face, font.used))
            text.emplace(glyph, character(c));
    for (const auto& [glyph, c] : font.characters)
        if (glyph < font.used.size() && font.used[glyph] >= 0)
            text.emplace(glyph, character(c));
    addSubstituted(font.tables.value("GSUB"), face, font.used, drawn, text);
    // The program is checked before it goes in, the face's own glyphs and the subset's
    // (the subsetter may write a glyph it cannot read as an empty one): one that cannot
    // be read is drawn instead.
    Program kind = font.program;
    QByteArray program;
    if (kind == Program::TrueType) {
        const bool readable = readableTrueType(font.tables, font.used);
        if (readable)
            program = subset(face, font.used);
        if (!readable || !readableTrueType(program, font.used))
            kind = Program::Outlines;
    } else if (kind == Program::Cff) {
        program = cffProgram(subset(face, font.used), font.used);
        if (program.isEmpty())
            kind = Program::Outlines;
    }
    hb_face_destroy(face);

    // The font's box and heights in thousandths of an em.
    int box[4];
    int ascent = 0;
    int descent = 0;
    int capHeight = 0;
    if (kind == Program::Outlines) {
        // A face whose own program turned out unreadable is drawn from its bytes.
        if (!font.captures && !font.drawnFace.isValid())
            font.drawnFace =
                QRawFont(standaloneFace(font.data, font.source.face), font.raw.pixelSize());
        const DrawnProgram drawn = drawnProgram(font, text, postScriptName(font.raw));
        program = drawn.program;
        if (!drawn.drawable)
            fail(unwritable(font, font.program == Program::TrueType ? QStringLiteral("TrueType")
                                  : font.program == Program::Cff    ? QStringLiteral("CFF")
                                                                    : QString()));
        const auto em = [](double units) { return int(std::lround(units * 1000 / kDrawnUnits)); };
        box[0] = em(drawn.bounds.left());
        box[1] = em(drawn.bounds.top());
        box[2] = em(drawn.bounds.right());
        box[3] = em(drawn.bounds.bottom());
        const double pixels = font.raw.pixelSize();
        const auto perEm = [&](double v) { return int(std::lround(v * 1000 / pixels)); };
        if (pixels > 0) {
            ascent = perEm(font.ascent);
            descent = -perEm(font.descent);
            capHeight = perEm(font.capHeight);
        }
    } else {
        const QByteArrayView head = font.tables.value("head");
        const QByteArrayView hhea = font.tables.value("hhea");
        const double toPdf = 1000.0 / font.unitsPerEm;
        auto scaled = [&](int units) { return int(std::lround(units * toPdf)); };
        const QByteArrayView os2 = font.tables.value("OS/2");
        for (int i = 0; i < 4; ++i)
            box[i] = scaled(s16(head, 36 + 2 * i));
        ascent = scaled(s16(hhea, 4));
        descent = scaled(s16(hhea, 6));
        capHeight = scaled(os2.size() >= 90 ? s16(os2, 88) : s16(hhea, 4));
    }
    // A program that draws nothing says so first; then text that would not read.
    if (const QString why = unreadableText(font); !why.isEmpty())
        fail(textUnwritable(font, why));
    const bool cff = kind == Program::Cff;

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
    const auto number = [](int v) { return QByteArray::number(v); };
    QByteArray desc = "<< /Type /FontDescriptor /FontName " + name + " /Flags 4 /FontBBox [" +
                      number(box[0]) + ' ' + number(box[1]) + ' ' + number(box[2]) + ' ' +
                      number(box[3]) + "] /ItalicAngle " +
                      QByteArray::number(font.raw.style() == QFont::StyleNormal ? 0 : -12) +
                      " /Ascent " + number(ascent) + " /Descent " + number(descent) +
                      " /CapHeight " + number(capHeight) + " /StemV 80";
    // A bare CFF program: PDF 1.3 has it, so the file's 1.4 header holds.
    desc += QByteArray(cff ? " /FontFile3 " : " /FontFile2 ") + QByteArray::number(file) + " 0 R";
    m_writer.writeObject(descriptor, desc + " >>");
    m_writer.writeStream(file,
                         cff ? QByteArray(" /Subtype /CIDFontType0C")
                             : " /Length1 " + QByteArray::number(program.size()),
                         program, 6);
    m_writer.writeStream(unicode, QByteArray(), toUnicode(text), 6);
}

} // namespace pdf
