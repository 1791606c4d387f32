/*
 * Reads RTF into a QTextDocument through a cursor, keeping character formatting, paragraph
 * formatting, fonts, colours and tab stops. Reader::run scans the input one character at a time.
 * Braces save and restore a State snapshot. Control words are looked up in a static table and
 * handled according to the current destination: document text, skipped content, the font table or
 * the colour table. Text gathers in m_run, and raw code-page bytes gather in m_bytes until a
 * formatting change flushes them into the document with the current character format. A paragraph
 * mark only defers the next block through m_pendingPar, so a final \par creates no empty
 * paragraph.
 */
#include "platform/richedit/RtfReader.h"

#include "platform/richedit/CodePage.h"
#include "platform/richedit/TextFormat.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <vector>

namespace richedit {

namespace {

constexpr int MaxDepth = 256;     // saved group states; deeper groups are skipped
constexpr int MaxFonts = 4096;    // font table entries
constexpr int MaxColors = 4096;   // colour table entries
constexpr int MaxTabs = 32;       // tab stops per paragraph
constexpr int MaxFontName = 256;  // characters of a font name
constexpr int MaxWordLength = 32; // letters of a control word kept
constexpr int MaxIndent = 31680;  // 22 inches, in twips
constexpr int MaxHalfPoints = 3276;

// Where text and control words currently go: Text goes into the document, Skip discards
// everything, and FontTable and ColorTable fill the reader's tables; the value is part of the
// group state, so it reverts when the group closes.
enum class Dest
{
    Text,
    Skip,
    FontTable,
    ColorTable
};

// Each recognised control word, chosen by handleWord; a font kind is stored as the word's offset
// from FNil and compared with the Font* kind constants in charFormat, so reordering FNil through
// FBidi changes the kinds stored.
enum class Word
{
    Unknown,
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    DefTab,
    FontTbl,
    ColorTbl,
    SkipDest,
    FldInst,
    Par,
    Line,
    Tab,
    Page,
    Cell,
    Row,
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tb,
    Tqr,
    Tqc,
    Tqdec,
    Plain,
    Hidden,
    F,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    FCharset,
    FPrq,
    FNil,
    FRoman,
    FSwiss,
    FModern,
    FScript,
    FDecor,
    FTech,
    FBidi,
    Cpg,
    Red,
    Green,
    Blue,
    U,
    Uc,
    Bin,
    Emdash,
    Endash,
    Emspace,
    Enspace,
    Qmspace,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Zwj,
    Zwnj,
    LtrMark,
    RtlMark,
};

// Built once, on the first call, as a function-local static; lookups are case-sensitive, and any
// name not inserted here becomes Word::Unknown and is ignored.
const QHash<QString, Word>& words()
{
    static const QHash<QString, Word> table = [] {
        QHash<QString, Word> t;
        auto add = [&t](const char* name, Word w) { t.insert(QString::fromLatin1(name), w); };
        add("rtf", Word::Rtf);
        add("ansi", Word::Ansi);
        add("mac", Word::Mac);
        add("pc", Word::Pc);
        add("pca", Word::Pca);
        add("ansicpg", Word::AnsiCpg);
        add("deff", Word::Deff);
        add("deftab", Word::DefTab);
        add("fonttbl", Word::FontTbl);
        add("colortbl", Word::ColorTbl);
        add("fldinst", Word::FldInst);
        // Destinations whose whole group content is discarded; handleWord switches the current
        // group to Dest::Skip when one of them is met.
        for (const char* d : {"stylesheet",
                              "info",
                              "pict",
                              "object",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "annotation",
                              "xe",
                              "tc",
                              "listtable",
                              "listoverridetable",
                              "revtbl",
                              "rsidtbl",
                              "generator",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "xmlnstbl",
                              "filetbl",
                              "pn",
                              "pntext",
                              "pntxta",
                              "pntxtb",
                              "shp",
                              "shpinst",
                              "shppict",
                              "nonshppict",
                              "userprops",
                              "docvar",
                              "template",
                              "objdata",
                              "result",
                              "bkmkstart",
                              "bkmkend",
                              "atnid",
                              "atnauthor",
                              "private",
                              "macpict",
                              "wmetafile",
                              "dibitmap",
                              "wbitmap",
                              "pgdsctbl",
                              "listtext"})
            add(d, Word::SkipDest);
        add("par", Word::Par);
        add("line", Word::Line);
        add("tab", Word::Tab);
        add("page", Word::Page);
        // A section break ends the paragraph the same way a page break does.
        add("sect", Word::Page);
        add("cell", Word::Cell);
        add("nestcell", Word::Cell);
        add("row", Word::Row);
        add("nestrow", Word::Row);
        add("pard", Word::Pard);
        add("ql", Word::Ql);
        add("qc", Word::Qc);
        add("qr", Word::Qr);
        add("qj", Word::Qj);
        add("li", Word::Li);
        add("ri", Word::Ri);
        add("fi", Word::Fi);
        add("sb", Word::Sb);
        add("sa", Word::Sa);
        add("tx", Word::Tx);
        add("tb", Word::Tb);
        add("tqr", Word::Tqr);
        add("tqc", Word::Tqc);
        add("tqdec", Word::Tqdec);
        add("plain", Word::Plain);
        add("v", Word::Hidden);
        add("f", Word::F);
        add("fs", Word::Fs);
        add("b", Word::B);
        add("i", Word::I);
        add("ul", Word::Ul);
        add("ulnone", Word::UlNone);
        // Every underline style collapses to the single underline flag.
        for (const char* d :
             {"uld", "uldb", "uldash", "uldashd", "uldashdd", "ulhwave", "ulth", "ulw", "ulwave",
              "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulldash", "ululdbwave", "ulthldash"})
            add(d, Word::Ul);
        add("strike", Word::Strike);
        add("striked", Word::Strike);
        add("cf", Word::Cf);
        add("highlight", Word::Highlight);
        add("super", Word::Super);
        add("sub", Word::Sub);
        add("nosupersub", Word::NoSuperSub);
        add("fcharset", Word::FCharset);
        add("fprq", Word::FPrq);
        add("fnil", Word::FNil);
        add("froman", Word::FRoman);
        add("fswiss", Word::FSwiss);
        add("fmodern", Word::FModern);
        add("fscript", Word::FScript);
        add("fdecor", Word::FDecor);
        add("ftech", Word::FTech);
        add("fbidi", Word::FBidi);
        add("cpg", Word::Cpg);
        add("red", Word::Red);
        add("green", Word::Green);
        add("blue", Word::Blue);
        add("u", Word::U);
        add("uc", Word::Uc);
        add("bin", Word::Bin);
        add("emdash", Word::Emdash);
        add("endash", Word::Endash);
        add("emspace", Word::Emspace);
        add("enspace", Word::Enspace);
        add("qmspace", Word::Qmspace);
        add("bullet", Word::Bullet);
        add("lquote", Word::Lquote);
        add("rquote", Word::Rquote);
        add("ldblquote", Word::Ldblquote);
        add("rdblquote", Word::Rdblquote);
        add("zwj", Word::Zwj);
        add("zwnj", Word::Zwnj);
        add("ltrmark", Word::LtrMark);
        add("rtlmark", Word::RtlMark);
        return t;
    }();
    return table;
}

// Character formatting, saved and restored with each group; halfPoints 24 gives 12 points, because
// charFormat divides it by 2.
struct CharState
{
    int font = -1; // -1: the default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    int color = 0;     // colour table index; 0 is the automatic colour
    int highlight = 0; // colour table index; 0 is none
    int vertical = 0;  // 0 normal, 1 superscript, 2 subscript
    bool hidden = false;
};

// One tab stop, measured in twips from the left edge of the page area, not from the paragraph's
// indent.
struct TabStop
{
    int twips;
    QTextOption::TabType type;
};

// Paragraph formatting in twips; nextTabType is set by \tqr, \tqc or \tqdec and used up by the
// next \tx or \tb.
struct ParaState
{
    int align = 0; // 0 left, 1 right, 2 centre, 3 justified
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0;
    std::vector<TabStop> tabs;
    QTextOption::TabType nextTabType = QTextOption::LeftTab;
};

struct State
{
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

// One font table entry; charset -1 means no \fcharset was given, and codePage 0 means the code
// page comes from the charset.
struct FontDef
{
    QString name;
    int charset = -1;
    int kind = FontNil;
    int pitch = 0;
    int codePage = 0;
};

bool isHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Clamps in 64 bits before narrowing, so huge parameters cannot wrap; for example clampInt(99999,
// 0, 255) gives 255.
int clampInt(long long v, int lo, int hi)
{
    return int(std::min<long long>(std::max<long long>(v, lo), hi));
}

// One-shot parser: construct it, call run once, then discard it; the cursor and the options are
// held by reference and must outlive it.
class Reader
{
public:
    // With rawBytes, each character of in is a byte widened from Latin-1, so values of 0x80 and
    // above are decoded through a code page instead of being taken as Unicode.
    Reader(QTextCursor& cursor, QStringView in, bool rawBytes, const RtfReadOptions& options)
        : m_cur(cursor), m_in(in), m_rawBytes(rawBytes), m_options(options)
    {}

    void run();

private:
    void pushGroup();
    void popGroup();
    void controlWord();
    void handleWord(QStringView word, bool hasParam, long long param);
    void handleSymbol(QChar c);
    void handleByte(unsigned char b);
    void handleText(QChar c);
    bool skippingFallback();

    void appendChar(char16_t u);
    void appendKnown(char16_t u);
    void flushBytes();
    void flushRun();
    void ensureParagraph();
    void endParagraph();
    void commitFontName();

    // An explicit \cpg wins; otherwise the code page comes from the charset, with a missing
    // charset treated as 0 and the document's code page passed as the fallback.
    int fontCodePage(const FontDef& def) const
    {
        if (def.codePage > 0)
            return def.codePage;
        return codePageForCharset(def.charset < 0 ? 0 : def.charset, m_ansiCodePage);
    }
    // Font -1 means the group has chosen no font, so the \deff font applies.
    int fontNumber() const { return m_st.ch.font >= 0 ? m_st.ch.font : m_deff; }
    int currentCodePage() const;
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;

    // Insertion point; each insertText and insertBlock moves it forward.
    QTextCursor& m_cur;
    QStringView m_in;
    // Read index into m_in, advanced by run, controlWord, the hex escape and \bin.
    qsizetype m_pos = 0;
    bool m_rawBytes;
    const RtfReadOptions& m_options;

    State m_st;
    // One saved State per open group; the bottom entry belongs to the document's outer group.
    std::vector<State> m_stack;
    int m_overflow = 0; // groups open beyond MaxDepth
    // State at the moment the depth limit was first passed, restored when m_overflow falls back to
    // 0.
    State m_overflowSaved;
    // Set once the outer group closes; run stops there and ignores the rest of the input.
    bool m_ended = false;

    // Document code page, changed by \ansi, \mac, \pc, \pca and \ansicpg, and used whenever no
    // font supplies a code page.
    int m_ansiCodePage = 1252;
    int m_deff = -1;
    // -1 means no \deftab; a value is applied only when a whole document is read.
    int m_defTab = -1;
    QHash<int, FontDef> m_fonts;
    // Font number whose entry is being read in the font table, or -1 when none was accepted.
    int m_fontEntry = -1;
    // A font name in two pieces: bytes still to be decoded, and text already decoded; decoding the
    // bytes whenever a Unicode character arrives keeps the name in its written order.
    QByteArray m_fontNameBytes;
    QString m_fontName;
    std::vector<QColor> m_colors;
    // Components of the colour entry being read; when m_colorSet is still false at ';', the entry
    // becomes an invalid QColor, meaning the automatic colour.
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorSet = false;

    // Decoded text sharing one character format, waiting to be inserted.
    QString m_run;
    // Code-page bytes waiting to be decoded together, so that a multibyte character written as
    // several \'hh escapes decodes as a single character.
    QByteArray m_bytes;
    // High surrogate waiting for its low half; 0 when none is waiting.
    char16_t m_highSurrogate = 0;
    // A paragraph was ended but its successor block is not inserted yet; ensureParagraph inserts
    // it only when more content arrives.
    bool m_pendingPar = false;
    // Counts characters, bytes, hex escapes and control words alike, because skippingFallback is
    // called for each of them.
    int m_skip = 0; // fallback characters still to skip after \uN
};

// Scans until the input ends or the outer group closes; each branch advances m_pos past whatever
// it consumes.
void Reader::run()
{
    const qsizetype n = m_in.size();
    while (m_pos < n && !m_ended) {
        const QChar c = m_in[m_pos];
        if (c == u'{') {
            ++m_pos;
            m_skip = 0;
            pushGroup();
        } else if (c == u'}') {
            ++m_pos;
            m_skip = 0;
            popGroup();
        } else if (c == u'\\') {
            controlWord();
        } else if (c == u'\r' || c == u'\n') {
            ++m_pos;
        } else {
            ++m_pos;
            // In byte mode, only bytes of 0x80 and above need code-page decoding; ASCII goes
            // straight through as text.
            if (m_rawBytes && c.unicode() >= 0x80)
                handleByte(static_cast<unsigned char>(c.unicode()));
            else
                handleText(c);
        }
    }
    flushRun();
    if (m_options.wholeDocument) {
        // With a pending paragraph, endParagraph has already formatted the last block; otherwise
        // the text ended without a mark and its block takes the final paragraph state here.
        if (!m_pendingPar)
            m_cur.setBlockFormat(blockFormat());
        // An empty document takes the final character format, so text typed into it starts with
        // that format.
        if (m_cur.document()->isEmpty())
            m_cur.setBlockCharFormat(charFormat());
        if (m_defTab > 0) {
            QTextOption option = m_cur.document()->defaultTextOption();
            // \deftab is in twips, while the document's tab distance is in screen units.
            option.setTabStopDistance(screenUnitsFromTwips(m_defTab));
            m_cur.document()->setDefaultTextOption(option);
        }
    }
    // A \par that ends the document is the final paragraph mark, not an empty paragraph.
}

// Pending bytes are decoded first, so they use the code page of the font in the group they were
// written in.
void Reader::pushGroup()
{
    flushBytes();
    // Past MaxDepth the stack no longer grows: the first overflowing group saves the state and
    // switches to Skip, and deeper groups only raise the counter, so all content below the limit
    // is dropped.
    if (m_overflow > 0 || int(m_stack.size()) >= MaxDepth) {
        if (m_overflow++ == 0) {
            flushRun();
            m_overflowSaved = m_st;
            m_st.dest = Dest::Skip;
        }
        return;
    }
    m_stack.push_back(m_st);
}

// The run is flushed first, so its text takes the format of the group it was written in, before
// the state is restored.
void Reader::popGroup()
{
    flushRun();
    // A font entry whose group closes without ';' still gets its name.
    if (m_st.dest == Dest::FontTable)
        commitFontName();
    if (m_overflow > 0) {
        if (--m_overflow == 0)
            m_st = m_overflowSaved;
        return;
    }
    // A stray closing brace with no group open also ends the reading here.
    if (m_stack.size() <= 1) {
        // The document's outer group is closed; its state stays for the last paragraph.
        m_ended = true;
        return;
    }
    m_st = std::move(m_stack.back());
    m_stack.pop_back();
}

// Reads a control word or a control symbol after a backslash. The whole run of letters is
// consumed, but only the first MaxWordLength letters are looked up. An optional '-' and ASCII
// digits form the parameter, and one following space is a delimiter and is consumed: "\fs24 x"
// yields word fs, parameter 24, and the text "x".
void Reader::controlWord()
{
    const qsizetype n = m_in.size();
    ++m_pos; // the backslash
    // A backslash at the very end of the input is dropped.
    if (m_pos >= n)
        return;
    const QChar c = m_in[m_pos];
    // Any character that is not a letter makes a control symbol, such as \' or \{.
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
        ++m_pos;
        handleSymbol(c);
        return;
    }
    const qsizetype start = m_pos;
    while (m_pos < n && ((m_in[m_pos] >= u'a' && m_in[m_pos] <= u'z') ||
                         (m_in[m_pos] >= u'A' && m_in[m_pos] <= u'Z')))
        ++m_pos;
    const QStringView word = m_in.mid(start, std::min<qsizetype>(m_pos - start, MaxWordLength));
    bool negative = false;
    // The '-' counts only before an ASCII digit, because QChar::isDigit also accepts digits from
    // other scripts; otherwise the '-' stays in the input as text.
    if (m_pos + 1 < n && m_in[m_pos] == u'-' && m_in[m_pos + 1].isDigit() &&
        m_in[m_pos + 1].unicode() < 0x80) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    long long param = 0;
    while (m_pos < n && m_in[m_pos] >= u'0' && m_in[m_pos] <= u'9') {
        hasParam = true;
        // Digits beyond the cap are still consumed but no longer accumulated, so the value cannot
        // overflow; clampInt then brings it into each word's range.
        if (param < 10'000'000'000LL)
            param = param * 10 + (m_in[m_pos].unicode() - u'0');
        ++m_pos;
    }
    if (negative)
        param = -param;
    if (m_pos < n && m_in[m_pos] == u' ')
        ++m_pos;
    handleWord(word, hasParam, param);
}

bool Reader::skippingFallback()
{
    if (m_skip > 0) {
        --m_skip;
        return true;
    }
    return false;
}

void Reader::handleSymbol(QChar c)
{
    if (c == u'\'') {
        // \'hh: up to two hex digits; a broken escape is dropped.
        int value = 0, digits = 0;
        while (digits < 2 && m_pos < m_in.size()) {
            const char16_t h = m_in[m_pos].unicode();
            int d = -1;
            if (h >= u'0' && h <= u'9')
                d = h - u'0';
            else if (h >= u'a' && h <= u'f')
                d = h - u'a' + 10;
            else if (h >= u'A' && h <= u'F')
                d = h - u'A' + 10;
            if (d < 0)
                break;
            value = value * 16 + d;
            ++digits;
            ++m_pos;
        }
        if (digits > 0)
            handleByte(static_cast<unsigned char>(value));
        return;
    }
    // \* marks an ignorable destination; the skip lasts until the current group closes, because
    // dest is part of the group state.
    if (c == u'*') {
        flushBytes();
        if (m_st.dest == Dest::Text || m_st.dest == Dest::FontTable ||
            m_st.dest == Dest::ColorTable) {
            flushRun();
            m_st.dest = Dest::Skip;
        }
        return;
    }
    // Inside the tables, only an escaped brace or backslash counts, and only as part of a font
    // name.
    if (m_st.dest != Dest::Text) {
        if (m_st.dest == Dest::FontTable && (c == u'\\' || c == u'{' || c == u'}'))
            handleText(c);
        return;
    }
    if (skippingFallback())
        return;
    switch (c.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        handleText(c);
        break;
    // Non-breaking space, non-breaking hyphen and soft hyphen, each as its Unicode character.
    case u'~':
        flushBytes();
        appendKnown(0x00A0);
        break;
    case u'_':
        flushBytes();
        appendKnown(0x2011);
        break;
    case u'-':
        flushBytes();
        appendKnown(0x00AD);
        break;
    // A backslash before a line break ends the paragraph like \par.
    case u'\r':
    case u'\n':
        endParagraph();
        break;
    case u'\t':
        flushBytes();
        appendKnown(u'\t');
        break;
    default:
        break; // \: \| and the like
    }
}

// In the font table, bytes are kept for decoding with that font's own code page; the length cap
// counts both the decoded and the undecoded pieces of the name.
void Reader::handleByte(unsigned char b)
{
    if (m_st.dest == Dest::FontTable) {
        if (m_fontName.size() + m_fontNameBytes.size() < MaxFontName)
            m_fontNameBytes.append(char(b));
        return;
    }
    if (m_st.dest != Dest::Text || skippingFallback())
        return;
    // A pending paragraph is created before the byte is stored, so the text lands in the new
    // block.
    ensureParagraph();
    m_bytes.append(char(b));
}

void Reader::handleText(QChar c)
{
    switch (m_st.dest) {
    case Dest::Skip:
        return;
    case Dest::ColorTable:
        // Only ';' matters in the colour table, and each one ends an entry; the components
        // themselves come through handleWord.
        if (c == u';') {
            if (int(m_colors.size()) < MaxColors)
                m_colors.push_back(m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colorSet = false;
        }
        return;
    case Dest::FontTable:
        if (c == u';') {
            commitFontName();
        } else if (m_fontName.size() + m_fontNameBytes.size() < MaxFontName) {
            if (c.unicode() < 0x80) {
                m_fontNameBytes.append(char(c.unicode()));
            } else {
                // When no entry is being read, value() returns a default FontDef, so the bytes
                // decode with the code page derived from the document code page.
                const FontDef def = m_fonts.value(m_fontEntry);
                m_fontName += decodeCodePage(m_fontNameBytes, fontCodePage(def));
                m_fontNameBytes.clear();
                m_fontName += c;
            }
        }
        return;
    case Dest::Text:
        break;
    }
    if (skippingFallback())
        return;
    // Earlier bytes are decoded first so they stay ahead of this character in the run.
    flushBytes();
    ensureParagraph();
    appendChar(c.unicode());
}

// Only the first non-empty name given for an entry is kept, trimmed and capped at MaxFontName;
// without an accepted entry the collected pieces are simply discarded.
void Reader::commitFontName()
{
    if (m_fontEntry >= 0 && m_fonts.contains(m_fontEntry)) {
        FontDef& def = m_fonts[m_fontEntry];
        QString name = m_fontName + decodeCodePage(m_fontNameBytes, fontCodePage(def));
        name = name.trimmed();
        if (!name.isEmpty() && def.name.isEmpty())
            def.name = name.left(MaxFontName);
    }
    m_fontName.clear();
    m_fontNameBytes.clear();
}

// Picks the code page for text bytes: the current font's code page, else the charset stored in the
// base format, else the document code page.
int Reader::currentCodePage() const
{
    auto it = m_fonts.constFind(fontNumber());
    if (it != m_fonts.constEnd()) {
        return fontCodePage(*it);
    }
    const QVariant charset = m_options.baseFormat.property(CharsetProperty);
    if (charset.isValid())
        return codePageForCharset(charset.toInt(), m_ansiCodePage);
    return m_ansiCodePage;
}

// Adds a character chosen by the reader itself, bypassing appendChar's filter so that the tab and
// U+2028 get through; a lone waiting high surrogate becomes U+FFFD first.
void Reader::appendKnown(char16_t u)
{
    ensureParagraph();
    if (m_highSurrogate) {
        m_run += QChar(0xFFFD);
        m_highSurrogate = 0;
    }
    m_run += QChar(u);
}

void Reader::appendChar(char16_t u)
{
    if (m_highSurrogate) {
        if (isLowSurrogate(u)) {
            m_run += QChar(m_highSurrogate);
            m_run += QChar(u);
            m_highSurrogate = 0;
            return;
        }
        m_run += QChar(0xFFFD);
        m_highSurrogate = 0;
    }
    if (isHighSurrogate(u)) {
        m_highSurrogate = u;
        return;
    }
    if (isLowSurrogate(u)) {
        m_run += QChar(0xFFFD);
        return;
    }
    if (u < 0x20 && u != u'\t')
        return; // line ends inside text are no paragraphs; other controls are dropped
    if (u == 0x2029 || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0xFFFE || u == 0xFFFF)
        u = 0xFFFD; // characters the document would take for structure
    m_run += QChar(u);
}

// The bytes decode as one string with the current code page, and each resulting character still
// passes through appendChar's filters.
void Reader::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QString text = decodeCodePage(m_bytes, currentCodePage());
    m_bytes.clear();
    for (QChar ch : text)
        appendChar(ch.unicode());
}

// Inserts the run with charFormat computed now, so every caller that changes character state or
// the font table must flush before making the change.
void Reader::flushRun()
{
    flushBytes();
    if (m_highSurrogate) {
        m_run += QChar(0xFFFD);
        m_highSurrogate = 0;
    }
    if (m_run.isEmpty())
        return;
    // Hidden text is cleared only after any unpaired surrogate has been handled, so no half pair
    // survives into the next run.
    if (m_st.ch.hidden) {
        m_run.clear(); // hidden text (\v) is not shown, so it is not kept
        return;
    }
    m_cur.insertText(m_run, charFormat());
    m_run.clear();
}

// Inserts the block that endParagraph deferred, with the paragraph and character formats in force
// when the content arrives.
void Reader::ensureParagraph()
{
    if (!m_pendingPar)
        return;
    m_pendingPar = false;
    m_cur.insertBlock(blockFormat(), charFormat());
}

// Ends the current paragraph. ensureParagraph runs first, so "\par\par" inserts a block between
// the two marks and leaves it empty. The text is flushed and the block format is then set from the
// state at the mark, so paragraph words anywhere before the mark apply to the whole paragraph.
void Reader::endParagraph()
{
    if (m_st.dest != Dest::Text)
        return;
    ensureParagraph();
    flushRun();
    m_cur.setBlockFormat(blockFormat());
    // A length of 1 means the block holds only its separator, so it has no text.
    if (m_cur.block().length() == 1)
        m_cur.setBlockCharFormat(charFormat()); // an empty paragraph takes the mark's format
    m_pendingPar = true;
}

// Starts from the caller's base format and adds the current font entry and character state; point
// size is halfPoints / 2, so \fs21 gives 10.5. A colour index of 0, past the table, or naming an
// automatic entry clears the colour, and vertical 0 leaves the base's vertical alignment.
QTextCharFormat Reader::charFormat() const
{
    QTextCharFormat f = m_options.baseFormat;
    auto it = m_fonts.constFind(fontNumber());
    if (it != m_fonts.constEnd()) {
        if (!it->name.isEmpty())
            f.setFontFamilies(QStringList{it->name});
        // Kept as written; 0 and 1 go with the document's code page, here and when written.
        f.setProperty(CharsetProperty, std::max(0, it->charset));
        f.setProperty(FontKindProperty, it->kind);
        f.setProperty(FontPitchProperty, it->pitch);
        switch (it->kind) {
        case FontRoman:
            f.setFontStyleHint(QFont::Serif);
            break;
        case FontSwiss:
            f.setFontStyleHint(QFont::SansSerif);
            break;
        case FontModern:
            f.setFontStyleHint(QFont::TypeWriter);
            break;
        case FontScript:
            f.setFontStyleHint(QFont::Cursive);
            break;
        case FontDecor:
            f.setFontStyleHint(QFont::Decorative);
            break;
        default:
            // A nil, tech or bidi font still hints at a fixed-pitch face when \fprq1 was given.
            if (it->pitch == 1)
                f.setFontStyleHint(QFont::TypeWriter);
            break;
        }
    }
    const CharState& ch = m_st.ch;
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    if (ch.color > 0 && ch.color < int(m_colors.size()) && m_colors[ch.color].isValid())
        f.setForeground(m_colors[ch.color]);
    else
        f.clearForeground();
    if (ch.highlight > 0 && ch.highlight < int(m_colors.size()) && m_colors[ch.highlight].isValid())
        f.setBackground(m_colors[ch.highlight]);
    else
        f.clearBackground();
    if (ch.vertical == 1)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (ch.vertical == 2)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
}

// Builds the paragraph format from the current paragraph state; spacing before and after is
// converted from twips to screen units.
QTextBlockFormat Reader::blockFormat() const
{
    const ParaState& p = m_st.para;
    QTextBlockFormat f;
    switch (p.align) {
    case 1:
        f.setAlignment(Qt::AlignRight);
        break;
    case 2:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case 3:
        f.setAlignment(Qt::AlignJustify);
        break;
    default:
        f.setAlignment(Qt::AlignLeft);
        break;
    }
    // Indents are in layout units, which are twips.
    f.setLeftMargin(p.li);
    f.setRightMargin(p.ri);
    f.setTextIndent(p.fi);
    f.setTopMargin(screenUnitsFromTwips(p.sb));
    f.setBottomMargin(screenUnitsFromTwips(p.sa));
    // Two lists are kept: every stop in twips as a property, and the stops Qt can use, measured
    // from the indent. With li=720, a stop at 1440 becomes a Qt stop 720 twips on, while a stop at
    // 360 is kept only in the twips property.
    if (!p.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        QList<QVariant> twips;
        for (const TabStop& t : p.tabs) {
            twips.append(QVariant::fromValue(QTextOption::Tab(t.twips, t.type)));
            // Qt counts tab stops from the start of the line, we from the left edge.
            const int fromIndent = t.twips - p.li;
            if (fromIndent > 0)
                tabs.append(
                    QTextOption::Tab(screenUnitsFromTwips(fromIndent), t.type,
                                     t.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar()));
        }
        f.setTabPositions(tabs);
        f.setProperty(TabsTwipsProperty, twips);
    }
    return f;
}

void Reader::handleWord(QStringView wordText, bool hasParam, long long param)
{
    const auto it = words().constFind(wordText.toString());
    const Word word = it == words().constEnd() ? Word::Unknown : *it;

    if (word == Word::Bin) {
        // Binary data: skipped whatever the destination, never read as RTF.
        flushBytes();
        // Skips param characters, capped at the input's end; without a positive parameter nothing
        // is skipped.
        if (hasParam && param > 0)
            m_pos += std::min<long long>(param, m_in.size() - m_pos);
        return;
    }

    switch (m_st.dest) {
    case Dest::Skip:
        return;
    case Dest::FontTable:
        switch (word) {
        case Word::F:
            commitFontName();
            m_fontEntry = -1;
            // A new number is accepted while the table has room, and a number already present is
            // always accepted; either way the entry starts from a fresh FontDef, so a redefinition
            // replaces the old one. Without a parameter the number is 0.
            if (m_fonts.size() < MaxFonts || m_fonts.contains(clampInt(param, 0, 1 << 30))) {
                m_fontEntry = clampInt(param, 0, 1 << 30);
                m_fonts[m_fontEntry] = FontDef{};
            }
            return;
        case Word::FCharset:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].charset = clampInt(param, 0, 255);
            return;
        case Word::Cpg:
            if (m_fontEntry >= 0 && param > 0 && param < 65536)
                m_fonts[m_fontEntry].codePage = int(param);
            return;
        case Word::FPrq:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].pitch = clampInt(param, 0, 2);
            return;
        case Word::FNil:
        case Word::FRoman:
        case Word::FSwiss:
        case Word::FModern:
        case Word::FScript:
        case Word::FDecor:
        case Word::FTech:
        case Word::FBidi:
            if (m_fontEntry >= 0)
                m_fonts[m_fontEntry].kind = int(word) - int(Word::FNil);
            return;
        // A skipped destination inside the font table discards the rest of its group, including
        // any ';' there.
        case Word::SkipDest:
            m_st.dest = Dest::Skip;
            return;
        default:
            return;
        }
    case Dest::ColorTable:
        switch (word) {
        case Word::Red:
            m_red = clampInt(param, 0, 255);
            m_colorSet = true;
            return;
        case Word::Green:
            m_green = clampInt(param, 0, 255);
            m_colorSet = true;
            return;
        case Word::Blue:
            m_blue = clampInt(param, 0, 255);
            m_colorSet = true;
            return;
        default:
            return;
        }
    case Dest::Text:
        break;
    }

    if (word == Word::U) {
        flushBytes();
        if (skippingFallback())
            return;
        if (hasParam && param >= -32768 && param <= 65535) {
            ensureParagraph();
            appendChar(char16_t(param < 0 ? param + 65536 : param));
        }
        m_skip = m_st.uc;
        return;
    }
    if (skippingFallback())
        return;

    CharState& ch = m_st.ch;
    ParaState& para = m_st.para;
    // A word without a parameter, or with a non-zero one, switches its flag on: \b sets bold and
    // \b0 clears it.
    const bool on = !hasParam || param != 0;
    switch (word) {
    case Word::Unknown:
        break;
    case Word::Rtf:
        break;
    case Word::Ansi:
        m_ansiCodePage = 1252;
        break;
    case Word::Mac:
        m_ansiCodePage = 10000;
        break;
    case Word::Pc:
        m_ansiCodePage = 437;
        break;
    case Word::Pca:
        m_ansiCodePage = 850;
        break;
    case Word::AnsiCpg:
        if (param > 0 && param < 65536)
            m_ansiCodePage = int(param);
        break;
    case Word::Deff:
        flushRun();
        // The run is flushed because the default font feeds into charFormat.
        m_deff = clampInt(param, 0, 1 << 30);
        break;
    case Word::DefTab:
        if (param > 0)
            m_defTab = clampInt(param, 1, MaxIndent);
        break;
    // The table destination is set on the current group's state, so it ends with that group.
    case Word::FontTbl:
        flushRun();
        m_st.dest = Dest::FontTable;
        m_fontEntry = -1;
        break;
    case Word::ColorTbl:
        flushRun();
        m_st.dest = Dest::ColorTable;
        m_colorSet = false;
        m_red = m_green = m_blue = 0;
        break;
    case Word::SkipDest:
    case Word::FldInst:
        flushRun();
        m_st.dest = Dest::Skip;
        break;
    case Word::Par:
    case Word::Page:
    case Word::Row:
        endParagraph();
        break;
    case Word::Line:
        flushBytes();
        // A line break stays inside the block as U+2028 instead of starting a paragraph.
        appendKnown(QChar::LineSeparator);
        break;
    case Word::Tab:
    // Table cells become tab-separated text, and \row ends the paragraph like \par.
    case Word::Cell:
        flushBytes();
        appendKnown(u'\t');
        break;
    case Word::Pard:
        // Only the paragraph state resets; character formatting is kept. No run flush is needed,
        // because the paragraph format is read only at the mark.
        flushBytes();
        para = ParaState{};
        break;
    case Word::Ql:
        para.align = 0;
        break;
    case Word::Qr:
        para.align = 1;
        break;
    case Word::Qc:
        para.align = 2;
        break;
    case Word::Qj:
        para.align = 3;
        break;
    case Word::Li:
        para.li = clampInt(param, 0, MaxIndent);
        break;
    case Word::Ri:
        para.ri = clampInt(param, 0, MaxIndent);
        break;
    case Word::Fi:
        para.fi = clampInt(param, -MaxIndent, MaxIndent);
        break;
    case Word::Sb:
        para.sb = clampInt(param, 0, MaxIndent);
        break;
    case Word::Sa:
        para.sa = clampInt(param, 0, MaxIndent);
        break;
    case Word::Tqr:
        para.nextTabType = QTextOption::RightTab;
        break;
    case Word::Tqc:
        para.nextTabType = QTextOption::CenterTab;
        break;
    case Word::Tqdec:
        para.nextTabType = QTextOption::DelimiterTab;
        break;
    case Word::Tx:
    case Word::Tb:
        // At most MaxTabs stops are kept; \tx without a parameter adds none, but it still resets
        // the pending tab type.
        if (int(para.tabs.size()) < MaxTabs && hasParam)
            para.tabs.push_back({clampInt(param, 0, MaxIndent), para.nextTabType});
        para.nextTabType = QTextOption::LeftTab;
        break;
    case Word::Plain:
        flushRun();
        // Resets font too, back to -1, so the \deff font applies again.
        ch = CharState{};
        break;
    case Word::Hidden:
        flushRun();
        ch.hidden = on;
        break;
    case Word::F:
        flushRun();
        ch.font = clampInt(param, 0, 1 << 30);
        break;
    case Word::Fs:
        flushRun();
        // A missing, zero or negative size returns to 24 half-points, which is 12 points.
        ch.halfPoints = (hasParam && param > 0) ? clampInt(param, 2, MaxHalfPoints) : 24;
        break;
    case Word::B:
        flushRun();
        ch.bold = on;
        break;
    case Word::I:
        flushRun();
        ch.italic = on;
        break;
    case Word::Ul:
        flushRun();
        ch.underline = on;
        break;
    case Word::UlNone:
        flushRun();
        ch.underline = false;
        break;
    case Word::Strike:
        flushRun();
        ch.strike = on;
        break;
    case Word::Cf:
        flushRun();
        // Indexes past the colour table are kept, but charFormat treats them as no colour.
        ch.color = clampInt(param, 0, MaxColors);
        break;
    case Word::Highlight:
        flushRun();
        ch.highlight = clampInt(param, 0, MaxColors);
        break;
    case Word::Super:
        flushRun();
        ch.vertical = 1;
        break;
    case Word::Sub:
        flushRun();
        ch.vertical = 2;
        break;
    case Word::NoSuperSub:
        flushRun();
        ch.vertical = 0;
        break;
    case Word::Uc:
        // Scoped to the group, because uc is part of State.
        m_st.uc = clampInt(param, 0, 16);
        break;
    case Word::Emdash:
        flushBytes();
        appendKnown(0x2014);
        break;
    case Word::Endash:
        flushBytes();
        appendKnown(0x2013);
        break;
    case Word::Emspace:
        flushBytes();
        appendKnown(0x2003);
        break;
    case Word::Enspace:
        flushBytes();
        appendKnown(0x2002);
        break;
    case Word::Qmspace:
        flushBytes();
        appendKnown(0x2005);
        break;
    case Word::Bullet:
        flushBytes();
        appendKnown(0x2022);
        break;
    case Word::Lquote:
        flushBytes();
        appendKnown(0x2018);
        break;
    case Word::Rquote:
        flushBytes();
        appendKnown(0x2019);
        break;
    case Word::Ldblquote:
        flushBytes();
        appendKnown(0x201C);
        break;
    case Word::Rdblquote:
        flushBytes();
        appendKnown(0x201D);
        break;
    case Word::Zwj:
        flushBytes();
        appendKnown(0x200D);
        break;
    case Word::Zwnj:
        flushBytes();
        appendKnown(0x200C);
        break;
    case Word::LtrMark:
        flushBytes();
        appendKnown(0x200E);
        break;
    case Word::RtlMark:
        flushBytes();
        appendKnown(0x200F);
        break;
    default:
        break;
    }
}

// True when, after spaces, tabs and line breaks, the text starts with exactly "{\rtf"; the check
// is case-sensitive, so "  {\rtf1" passes and "{\RTF1" fails. It works for both string and byte
// views.
template <typename View> bool startsAsRtf(View text)
{
    qsizetype i = 0;
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    const char prefix[] = "{\\rtf";
    for (int k = 0; k < 5; ++k, ++i)
        if (i >= text.size() || text[i] != prefix[k])
            return false;
    return true;
}

} // namespace

bool looksLikeRtf(QStringView text)
{
    return startsAsRtf(text);
}

bool looksLikeRtf(QByteArrayView bytes)
{
    return startsAsRtf(bytes);
}

// The whole read is one edit block, so the import undoes as a single step; content goes in at the
// cursor's position.
void readRtf(QTextCursor& cursor, QStringView rtf, const RtfReadOptions& options)
{
    cursor.beginEditBlock();
    Reader(cursor, rtf, false, options).run();
    cursor.endEditBlock();
}

void readRtf(QTextCursor& cursor, QByteArrayView rtf, const RtfReadOptions& options)
{
    // Latin-1 maps each byte to the code unit of the same value, so the reader can recover the
    // bytes exactly in raw-byte mode.
    const QString latin1 = QString::fromLatin1(rtf.data(), rtf.size());
    cursor.beginEditBlock();
    Reader(cursor, latin1, true, options).run();
    cursor.endEditBlock();
}

} // namespace richedit
