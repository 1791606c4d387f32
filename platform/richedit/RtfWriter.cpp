/*
 * Turns a character range of a QTextDocument into one RTF text. Writer::collect walks the blocks
 * in the range and flattens them into a list of items: a Block for each paragraph's format, Runs
 * for its pieces of text, and a Par between paragraphs. write then resolves every run's format to
 * font and colour table indices, emits the header with both tables, and emits the body. Paragraph
 * and character control words are written only where they differ from the previous ones, and
 * writeText escapes characters in the code page of the run's font.
 */
#include "platform/richedit/RtfWriter.h"

#include "platform/richedit/CodePage.h"
#include "platform/richedit/TextFormat.h"
#include "platform/vb/Convert.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>
#include <vector>

namespace richedit {

namespace {

// One font table entry; runs whose family, character set, kind and pitch all match share one
// entry.
struct FontKey
{
    QString family;
    int charset = 0;
    int kind = FontNil;
    int pitch = 0;
    bool operator==(const FontKey&) const = default;
};

// A run's character format as RTF values: indices into the font and colour tables, the size in
// half points, and vertical as 0 for none, 1 for superscript, 2 for subscript. The defaults are
// the state the body starts in.
struct RunFormat
{
    int font = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;
    int highlight = 0;
    int vertical = 0;
};

// A paragraph's RTF properties, compared as a whole to decide whether a new \pard is needed; align
// indexes the \qr, \qc, \qj table, with 0 meaning left.
struct ParaFormat
{
    int align = 0;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    std::vector<std::pair<int, int>> tabs; // twips, type
    bool operator==(const ParaFormat&) const = default;
};

// One step of the flattened range: a paragraph start with its block format, a piece of text with
// its character format, or a paragraph break.
struct Item
{
    enum Kind
    {
        Block,
        Run,
        Par
    } kind;
    QString text;
    QTextCharFormat charFormat;
    QTextBlockFormat blockFormat;
};

// Rounds a measurement to a whole number through vb::roundHalfEven, for the integer RTF
// parameters.
int whole(double v)
{
    return int(vb::roundHalfEven(v));
}

// Converts a block format to RTF values in twips. Indents come straight from the margins, which
// are already in layout units (twips); spacing before and after is scaled from screen units.
ParaFormat paraFormat(const QTextBlockFormat& f)
{
    ParaFormat p;
    // Justify is tested first; with none of the three bits set, align stays 0, i.e. left.
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        p.align = 3;
    else if (a & Qt::AlignHCenter)
        p.align = 2;
    else if (a & Qt::AlignRight)
        p.align = 1;
    p.li = whole(f.leftMargin());
    p.ri = whole(f.rightMargin());
    p.fi = whole(f.textIndent());
    p.sb = whole(twipsFromScreenUnits(f.topMargin()));
    p.sa = whole(twipsFromScreenUnits(f.bottomMargin()));
    // Tab stops read from RTF keep their twips in this property and are written back as they
    // stand; otherwise the block's own tab list is converted to twips and shifted by the left
    // indent, e.g. a tab at 48 units with li 360 at 96 DPI becomes 720 + 360 = 1080.
    const QVariant twips = f.property(TabsTwipsProperty);
    if (twips.isValid()) {
        for (const QVariant& v : twips.toList()) {
            const auto tab = v.value<QTextOption::Tab>();
            p.tabs.emplace_back(whole(tab.position), int(tab.type));
        }
    } else {
        for (const QTextOption::Tab& tab : f.tabPositions())
            p.tabs.emplace_back(whole(twipsFromScreenUnits(tab.position)) + p.li, int(tab.type));
    }
    return p;
}

// Builds the RTF for one call; the item list and both tables only grow, so each write needs a
// fresh Writer, as writeRtf makes one per call.
class Writer
{
public:
    Writer(const QTextDocument* doc, const RtfWriteOptions& options)
        : m_doc(doc), m_options(options)
    {}
    QString write(int first, int last);

private:
    void collect(int first, int last);
    int fontIndex(const QTextCharFormat& f);
    int colorIndex(const QBrush& brush);
    RunFormat runFormat(const QTextCharFormat& f);
    void writeText(const QString& text, int codePage);
    void writeFontName(const QString& name, int codePage);

    const QTextDocument* m_doc;
    // Held by reference, so the options must outlive the Writer.
    const RtfWriteOptions& m_options;
    std::vector<Item> m_items;
    std::vector<FontKey> m_fonts;
    std::vector<QColor> m_colors; // index 0 is the automatic colour
    QString m_out;
};

// Flattens the range [first, last) into m_items. Example on a document "ab" / "cd" (blocks at 0
// and 3, each 3 long) with first 0 and last 5: Block, Run "ab", Par, Block, Run "cd"; the loop
// then stops because the second separator, at 5, reaches last, and write adds the closing \par
// itself.
void Writer::collect(int first, int last)
{
    QTextBlock block = m_doc->findBlock(first);
    while (block.isValid() && block.position() <= last) {
        const int blockStart = block.position();
        const int separator = blockStart + block.length() - 1;
        // When the range starts exactly at a block, e.g. an empty document with first = last = 0,
        // that block is still taken.
        if (blockStart > first && blockStart == last)
            break; // the range ends with the previous paragraph mark
        m_items.push_back({Item::Block, {}, block.charFormat(), block.blockFormat()});
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const int fs = frag.position();
            const int fe = fs + frag.length();
            // Fragments are clipped to the range; one lying wholly outside gives s >= e and is
            // skipped.
            const int s = std::max(fs, first);
            const int e = std::min(fe, last);
            if (s >= e)
                continue;
            m_items.push_back({Item::Run, frag.text().mid(s - fs, e - s), frag.charFormat(), {}});
        }
        // An empty paragraph keeps its character format (its line height) on the mark.
        if (block.length() == 1)
            m_items.push_back({Item::Run, QString(), block.charFormat(), {}});
        // No Par follows the paragraph whose mark lies at or past the end of the range; write
        // closes that last paragraph.
        if (separator >= last)
            break;
        m_items.push_back({Item::Par, {}, {}, {}});
        block = block.next();
    }
}

// Returns the table index of the run's font, adding an entry the first time a key is seen. A
// format with no family falls back to the document's default font, and one with no character set
// to the options' default. The search is linear over the entries found so far.
int Writer::fontIndex(const QTextCharFormat& f)
{
    FontKey key;
    const QStringList families = f.fontFamilies().toStringList();
    key.family = families.isEmpty() ? m_doc->defaultFont().family() : families.first();
    const QVariant charset = f.property(CharsetProperty);
    key.charset = charset.isValid() ? charset.toInt() : m_options.defaultCharset;
    key.kind = f.property(FontKindProperty).toInt();
    key.pitch = f.property(FontPitchProperty).toInt();
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
        if (m_fonts[i] == key)
            return int(i);
    m_fonts.push_back(key);
    return int(m_fonts.size() - 1);
}

// Index 0 stands for no colour and is returned for NoBrush. Other colours match on their RGB value
// with alpha left out, and the search starts at 1, so the automatic entry is never matched.
int Writer::colorIndex(const QBrush& brush)
{
    if (brush.style() == Qt::NoBrush)
        return 0;
    const QColor c = brush.color().toRgb();
    for (std::size_t i = 1; i < m_colors.size(); ++i)
        if (m_colors[i].rgb() == c.rgb())
            return int(i);
    m_colors.push_back(c);
    return int(m_colors.size() - 1);
}

// Resolves a character format to RunFormat. Size and weight fall back to the document's default
// font when unset; 10.5 points gives \fs21, and the size never drops below one half point.
RunFormat Writer::runFormat(const QTextCharFormat& f)
{
    RunFormat r;
    r.font = fontIndex(f);
    const double points = f.hasProperty(QTextFormat::FontPointSize)
                              ? f.fontPointSize()
                              : m_doc->defaultFont().pointSizeF();
    r.halfPoints = std::max(1, whole(points * 2));
    // Weights of DemiBold and above count as bold, since RTF has only on and off.
    r.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold
                                                    : m_doc->defaultFont().bold();
    r.italic = f.fontItalic();
    r.underline = f.fontUnderline();
    r.strike = f.fontStrikeOut();
    r.color = colorIndex(f.foreground());
    r.highlight = colorIndex(f.background());
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        r.vertical = 1;
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        r.vertical = 2;
    return r;
}

void Writer::writeText(const QString& text, int codePage)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            m_out += QLatin1String("\\\\");
            continue;
        case u'{':
            m_out += QLatin1String("\\{");
            continue;
        case u'}':
            m_out += QLatin1String("\\}");
            continue;
        case u'\t':
            m_out += QLatin1String("\\tab ");
            continue;
        case QChar::LineSeparator:
            m_out += QLatin1String("\\line ");
            continue;
        case 0x00A0:
            m_out += QLatin1String("\\~");
            continue;
        case 0x00AD:
            m_out += QLatin1String("\\-");
            continue;
        case 0x2011:
            m_out += QLatin1String("\\_");
            continue;
        default:
            break;
        }
        // Other control characters, CR and LF among them, are dropped; paragraph breaks come only
        // from Par items.
        if (u < 0x20)
            continue;
        if (u < 0x80) {
            m_out += c;
            continue;
        }
        // A negative result means the code page cannot hold the character.
        const int b = encodeCodePageByte(c, codePage);
        if (b >= 0)
            m_out += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
        else
            m_out += QStringLiteral("\\u%1?").arg(int(qint16(u)));
    }
}

QString Writer::write(int first, int last)
{
    collect(first, last);
    m_colors.push_back(QColor()); // automatic
    // Resolve every run's format first, so the tables are complete before the body.
    std::vector<RunFormat> formats;
    formats.reserve(m_items.size());
    for (const Item& item : m_items)
        formats.push_back(item.kind == Item::Run ? runFormat(item.charFormat) : RunFormat{});
    // A range without runs still needs a font 0 for \deff0, so the default format's font is added.
    if (m_fonts.empty())
        fontIndex(QTextCharFormat());

    m_out = QStringLiteral("{\\rtf1\\ansi\\ansicpg%1\\deff0").arg(m_options.ansiCodePage);
    const int defTab = whole(twipsFromScreenUnits(m_doc->defaultTextOption().tabStopDistance()));
    if (defTab != 720 && defTab > 0)
        m_out += QStringLiteral("\\deftab%1").arg(defTab);
    m_out += QLatin1String("{\\fonttbl");
    static const char* const kinds[] = {"fnil",    "froman", "fswiss", "fmodern",
                                        "fscript", "fdecor", "ftech",  "fbidi"};
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
        const FontKey& f = m_fonts[i];
        // Kinds outside the eight known families are written as \fnil.
        const int kind = (f.kind >= 0 && f.kind < 8) ? f.kind : 0;
        m_out += QStringLiteral("{\\f%1\\%2").arg(i).arg(QLatin1String(kinds[kind]));
        if (f.pitch > 0)
            m_out += QStringLiteral("\\fprq%1").arg(f.pitch);
        m_out += QStringLiteral("\\fcharset%1 ").arg(f.charset);
        writeText(f.family, codePageForCharset(f.charset, m_options.ansiCodePage));
        m_out += QLatin1String(";}");
    }
    m_out += QLatin1String("}\r\n");
    if (m_colors.size() > 1) {
        // The leading ';' is the empty entry 0, the automatic colour, so \cfN and \highlightN
        // indices match m_colors.
        m_out += QLatin1String("{\\colortbl ;");
        for (std::size_t i = 1; i < m_colors.size(); ++i)
            m_out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                         .arg(m_colors[i].red())
                         .arg(m_colors[i].green())
                         .arg(m_colors[i].blue());
        m_out += QLatin1String("}\r\n");
    }
    m_out += QLatin1String("\\uc1");

    RunFormat cur; // \plain after the header: font 0, 12 points, nothing set
    ParaFormat para;
    bool firstBlock = true;
    for (std::size_t idx = 0; idx < m_items.size(); ++idx) {
        const Item& item = m_items[idx];
        if (item.kind == Item::Par) {
            m_out += QLatin1String("\\par\r\n");
            continue;
        }
        if (item.kind == Item::Block) {
            const ParaFormat p = paraFormat(item.blockFormat);
            // Paragraph properties are written only when they change. \pard resets them all, so
            // every set property is repeated, and zero values are left out as the RTF defaults.
            if (firstBlock || !(p == para)) {
                m_out += QLatin1String("\\pard");
                static const char* const aligns[] = {"", "\\qr", "\\qc", "\\qj"};
                m_out += QLatin1String(aligns[p.align]);
                if (p.li)
                    m_out += QStringLiteral("\\li%1").arg(p.li);
                if (p.ri)
                    m_out += QStringLiteral("\\ri%1").arg(p.ri);
                if (p.fi)
                    m_out += QStringLiteral("\\fi%1").arg(p.fi);
                if (p.sb)
                    m_out += QStringLiteral("\\sb%1").arg(p.sb);
                if (p.sa)
                    m_out += QStringLiteral("\\sa%1").arg(p.sa);
                // Each \tx is preceded by its alignment word; left tabs have none.
                for (const auto& [twips, type] : p.tabs) {
                    if (type == QTextOption::RightTab)
                        m_out += QLatin1String("\\tqr");
                    else if (type == QTextOption::CenterTab)
                        m_out += QLatin1String("\\tqc");
                    else if (type == QTextOption::DelimiterTab)
                        m_out += QLatin1String("\\tqdec");
                    m_out += QStringLiteral("\\tx%1").arg(twips);
                }
                // The space ends the last control word, so following text is not read as part of
                // it.
                m_out += QLatin1Char(' ');
                para = p;
                firstBlock = false;
            }
            continue;
        }
        // Only properties that differ from the previous run are written; going from bold 12 pt to
        // plain 12 pt writes just \b0.
        const RunFormat& r = formats[idx];
        const qsizetype before = m_out.size();
        if (r.font != cur.font)
            m_out += QStringLiteral("\\f%1").arg(r.font);
        if (r.halfPoints != cur.halfPoints)
            m_out += QStringLiteral("\\fs%1").arg(r.halfPoints);
        if (r.bold != cur.bold)
            m_out += r.bold ? QLatin1String("\\b") : QLatin1String("\\b0");
        if (r.italic != cur.italic)
            m_out += r.italic ? QLatin1String("\\i") : QLatin1String("\\i0");
        if (r.underline != cur.underline)
            m_out += r.underline ? QLatin1String("\\ul") : QLatin1String("\\ulnone");
        if (r.strike != cur.strike)
            m_out += r.strike ? QLatin1String("\\strike") : QLatin1String("\\strike0");
        if (r.color != cur.color)
            m_out += QStringLiteral("\\cf%1").arg(r.color);
        if (r.highlight != cur.highlight)
            m_out += QStringLiteral("\\highlight%1").arg(r.highlight);
        if (r.vertical != cur.vertical) {
            static const char* const vert[] = {"\\nosupersub", "\\super", "\\sub"};
            m_out += QLatin1String(vert[r.vertical]);
        }
        // The separating space is written only when some control word was emitted.
        if (m_out.size() != before)
            m_out += QLatin1Char(' ');
        cur = r;
        writeText(item.text, codePageForCharset(m_fonts[r.font].charset, m_options.ansiCodePage));
    }
    // When no paragraph was written, a \pard still opens the body before the closing \par.
    if (firstBlock)
        m_out += QLatin1String("\\pard ");
    m_out += QLatin1String("\\par\r\n}\r\n");
    return m_out;
}

} // namespace

// Clamps the range to the text before the final paragraph mark. With characterCount 6, a last of
// -1 or anything above 5 becomes 5, and first is pulled into [0, last], so a first of 9 yields an
// empty range at 5.
QString writeRtf(const QTextDocument* doc, int first, int last, const RtfWriteOptions& options)
{
    const int length = std::max(0, doc->characterCount() - 1);
    if (last < 0 || last > length)
        last = length;
    first = std::clamp(first, 0, last);
    return Writer(doc, options).write(first, last);
}

} // namespace richedit
