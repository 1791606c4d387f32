/*
 * Implements a windowless rich-text box over a QTextDocument. Whole-content setters first retire
 * the current document, then pause its layout, reset it and fill it with converted plain text or
 * parsed RTF; undo is switched off while it is filled. The selection is two stored ints that every
 * read clamps to the current text length. Format getters scan the selected fragments through
 * uniform, and setters merge a change into the selection, or into a pending format when nothing is
 * selected. A cached plain text, with separators mapped to \r and \v, serves find and the line
 * services. The contentsChange handler set up in newDocument invalidates that cache and clears
 * m_readRtf, so an edited document is never kept for reuse.
 */
#include "platform/richedit/RichTextBox.h"

#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#include "platform/richedit/TextFormat.h"
#include "platform/vb/Codec1254.h"
#include "platform/vb/Error.h"
#include "platform/vb/ReadFile.h"
#include "platform/vb/Text.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>

namespace richedit {

namespace {

const QString Source = QStringLiteral("RichTextBox");

// With no description, vb::Error::runtime builds the error from the number alone; otherwise the
// given text is used.
[[noreturn]] void raise(int number, const QString& description = {})
{
    if (description.isEmpty())
        throw vb::Error::runtime(number, Source);
    throw vb::Error(number, Source, description);
}

// Zero passes; only negative selection values raise 380.
void checkNotNegative(int value)
{
    if (value < 0)
        raise(380, QStringLiteral("Invalid property value"));
}

// Plain text as the document holds it: one paragraph separator per line end (CR LF, CR
// or LF), \v as a line break, other control characters dropped.
QString toDocumentText(const QString& text)
{
    // Example: "a\r\nb\rc\nd" becomes a, b, c and d joined by three paragraph separators, because
    // CR LF counts once.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QChar(QChar::ParagraphSeparator);
        } else if (u == u'\n' || u == QChar::ParagraphSeparator) {
            out += QChar(QChar::ParagraphSeparator);
        } else if (u == u'\v' || u == QChar::LineSeparator) {
            out += QChar(QChar::LineSeparator);
        } else if (u < 0x20 && u != u'\t') {
            // Control characters below 0x20 other than tab are dropped, so the output can be
            // shorter than the input.
            continue;
        } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            // A valid surrogate pair is copied as both of its units, and i skips past the low one.
            out += text[i];
            out += text[++i];
        } else if (QChar::isSurrogate(u) || u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC ||
                   u == 0xFFFE || u == 0xFFFF) {
            out += QChar(0xFFFD); // a lone surrogate, or a character the document reserves
        } else {
            out += QChar(u);
        }
    }
    return out;
}

// A document lays itself out after every change while it has a page size. Reading a
// whole text, that is a layout per paragraph, and past Qt's fixed-point range (some
// 30,000 lines at twips) one that never ends: the layout waits until the text is in.
class LayoutPause
{
public:
    // Saves the page size and sets 0 x 0 so that no layout runs while text goes in. The destructor
    // restores the saved size, so a document that had a page size is laid out once when the pause
    // ends, even when the reader throws.
    explicit LayoutPause(QTextDocument* doc) : m_doc(doc), m_size(doc->pageSize())
    {
        m_doc->setPageSize(QSizeF(0, 0));
    }
    ~LayoutPause() { m_doc->setPageSize(m_size); }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    QTextDocument* m_doc;
    QSizeF m_size;
};

// Letters, digits and underscore count as word characters for WholeWord in find.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// The low byte is red, the next green, the third blue; the top byte is ignored. Example: 255 gives
// (255,0,0) and 65280 gives (0,255,0).
QColor colorFromLong(qint32 value)
{
    const auto v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 colorToLong(const QColor& color)
{
    // Converting with toRgb first makes colours given in other specs yield RGB components. Alpha
    // is dropped, so (0,0,255) gives 16711680.
    const QColor c = color.toRgb();
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

RichTextBox::RichTextBox()
{
    // m_doc is still null here, so newDocument copies no font. setDefaultFont then prepares the
    // document, and resetDocument leaves undo off until it is switched on below.
    m_doc = newDocument();
    setDefaultFont(QStringLiteral("Courier New"), 9.75, 162);
    resetDocument();
    m_doc->setUndoRedoEnabled(true);
}

RichTextBox::~RichTextBox()
{
    // Gone before the members its change handler writes.
    m_kept.clear();
    // m_doc is declared first and would otherwise be destroyed last, after m_readRtf and m_text.
    m_doc.reset();
}

std::unique_ptr<QTextDocument> RichTextBox::newDocument()
{
    auto doc = std::make_unique<QTextDocument>();
    // Connecting with the document as context means the handler goes away together with its
    // document.
    QObject::connect(doc.get(), &QTextDocument::contentsChange, doc.get(),
                     [this, d = doc.get()](int, int, int) {
                         // Kept documents, and a new one not yet stored in m_doc, leave the cache
                         // and m_readRtf alone.
                         if (d != m_doc.get())
                             return;
                         m_textValid = false;
                         m_readRtf.clear();
                     });
    // No layout of its own: format-range lays out copies of the part it places, so a
    // text of any length costs nothing here, not even in the background of an event
    // loop. A text edit showing the document gives it a page size, and so a layout.
    doc->setPageSize(QSizeF(0, 0));
    // Each replacement document inherits the current default font.
    if (m_doc)
        doc->setDefaultFont(m_doc->defaultFont());
    return doc;
}

void RichTextBox::setLongTextsKept(int count)
{
    // A negative count means none. Shrinking drops the least recently used documents from the
    // back.
    m_keptCount = std::max(0, count);
    if (m_kept.size() > std::size_t(m_keptCount))
        m_kept.resize(std::size_t(m_keptCount));
}

// Before new content: a long text read and not changed since is kept, and the box goes
// on with a document of its own.
void RichTextBox::retireDocument()
{
    // m_readRtf is empty once the document has changed, so this single size check also skips
    // edited documents and texts shorter than LongTextChars.
    if (m_keptCount == 0 || m_readRtf.size() < LongTextChars)
        return;
    // The newest goes in front and the oldest falls off the back once the limit is passed.
    m_kept.insert(m_kept.begin(), Kept{std::move(m_doc), m_readRtf});
    if (m_kept.size() > std::size_t(m_keptCount))
        m_kept.pop_back();
    m_doc = newDocument();
    // The new document is made from the kept one's settings; the kept one moved away.
    m_doc->setDefaultFont(m_kept.front().doc->defaultFont());
    // The fresh document was read from nothing, so it cannot be kept until a long RTF is read into
    // it.
    m_readRtf.clear();
}

// Takes back the document kept for this RTF, if there is one.
bool RichTextBox::takeKept(const QString& rtf)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        // Comparing sizes first rejects most candidates without comparing whole texts.
        if (it->rtf.size() != rtf.size() || it->rtf != rtf)
            continue;
        // The entry is moved out and erased before retireDocument, which may insert into and pop
        // from m_kept.
        Kept kept = std::move(*it);
        m_kept.erase(it);
        retireDocument();
        m_doc = std::move(kept.doc);
        // Restoring the source text lets this document be kept again when the text is replaced.
        m_readRtf = kept.rtf;
        // The caret goes to 0 and the pending format is dropped, as after a fresh read.
        m_selStart = m_selLength = 0;
        m_pendingFormat.reset();
        m_textValid = false;
        return true;
    }
    return false;
}

void RichTextBox::setDefaultFont(const QString& family, double pointSize, int charset)
{
    m_kept.clear(); // read with the font before
    QFont font(family);
    // A size of zero or below becomes 9.75 points.
    font.setPointSizeF(pointSize > 0 ? pointSize : 9.75);
    font.setStyleHint(QFont::TypeWriter);
    // The format is rebuilt from nothing, so no property of the previous default survives.
    m_defaultFormat = QTextCharFormat();
    m_defaultFormat.setFontFamilies(QStringList{family});
    m_defaultFormat.setFontPointSize(font.pointSizeF());
    m_defaultFormat.setProperty(CharsetProperty, charset);
    m_defaultFormat.setProperty(FontKindProperty, FontNil);
    m_defaultFormat.setProperty(FontPitchProperty, 0);
    prepareDocument(m_doc.get(), font);
}

void RichTextBox::resetDocument()
{
    // Undo stays off while the document is cleared and refilled. Each caller switches it back on
    // afterwards, so the new content cannot be undone.
    m_doc->setUndoRedoEnabled(false);
    const QFont font = m_doc->defaultFont();
    m_doc->clear();
    prepareDocument(m_doc.get(), font);
    // The empty first paragraph's mark carries the default format; formatAt reads it for empty
    // paragraphs.
    QTextCursor(m_doc.get()).setBlockCharFormat(m_defaultFormat);
    m_selStart = m_selLength = 0;
    m_pendingFormat.reset();
    m_textValid = false;
}

const QString& RichTextBox::cachedText() const
{
    if (!m_textValid) {
        // Each document character maps to one character here, so positions agree with the
        // document. Example: "ab", a paragraph separator, "c" becomes "ab\rc".
        m_text = m_doc->toRawText();
        for (QChar& c : m_text) {
            if (c == QChar::ParagraphSeparator)
                c = u'\r';
            else if (c == QChar::LineSeparator)
                c = u'\v';
        }
        m_textValid = true;
    }
    return m_text;
}

QString RichTextBox::text() const
{
    return cachedText();
}

int RichTextBox::textLength() const
{
    // characterCount includes the final paragraph mark, so an empty document gives 1 and this
    // gives 0.
    return std::max(0, m_doc->characterCount() - 1);
}

void RichTextBox::setText(const QString& text)
{
    // The old document is retired before the reset, so a kept document is moved away and never
    // cleared.
    retireDocument();
    LayoutPause pause(m_doc.get());
    resetDocument();
    QTextCursor cursor(m_doc.get());
    cursor.insertText(toDocumentText(text), m_defaultFormat);
    m_doc->setUndoRedoEnabled(true);
}

QString RichTextBox::textRTF() const
{
    return writeRtf(m_doc.get());
}

void RichTextBox::setTextRTF(const QString& rtf)
{
    if (!looksLikeRtf(rtf)) {
        setText(rtf);
        return;
    }
    // A kept document read from the same RTF replaces this one and skips parsing.
    if (takeKept(rtf))
        return;
    retireDocument();
    {
        LayoutPause pause(m_doc.get());
        resetDocument();
        QTextCursor cursor(m_doc.get());
        readRtf(cursor, rtf, RtfReadOptions{m_defaultFormat, true});
        m_doc->setUndoRedoEnabled(true);
    }
    // Set only after reading, because every change during the read runs the handler that clears
    // m_readRtf.
    if (m_keptCount > 0 && rtf.size() >= LongTextChars)
        m_readRtf = rtf;
}

void RichTextBox::loadFile(const QString& path, FileType type)
{
    if (!QFileInfo::exists(path))
        raise(53);
    // Scripts name the file: a FIFO, a device or a huge file is refused, not read.
    const std::optional<QByteArray> read = vb::readRegularFile(path, MaxLoadFileBytes);
    if (!read)
        raise(75);
    const QByteArray& bytes = *read;
    if (type == FileType::Text) {
        setText(vb::decode1254(bytes));
        return;
    }
    // A file read as RTF never sets m_readRtf, so it is never kept.
    if (!looksLikeRtf(bytes))
        raise(321, QStringLiteral("Invalid file format"));
    retireDocument();
    LayoutPause pause(m_doc.get());
    resetDocument();
    QTextCursor cursor(m_doc.get());
    readRtf(cursor, QByteArrayView(bytes), RtfReadOptions{m_defaultFormat, true});
    m_doc->setUndoRedoEnabled(true);
}

int RichTextBox::selStart() const
{
    // Stored values may outrun the text after it shrinks. Example: a length of 5 with a stored
    // start of 8 and length of 3 reads as 5 and 0.
    return std::min(m_selStart, textLength());
}

int RichTextBox::selLength() const
{
    return std::min(m_selLength, textLength() - selStart());
}

void RichTextBox::setSelStart(int start)
{
    checkNotNegative(start);
    select(start, 0);
}

void RichTextBox::setSelLength(int length)
{
    checkNotNegative(length);
    select(selStart(), length);
}

void RichTextBox::select(int start, int length)
{
    const int n = textLength();
    // Any explicit selection drops the pending insertion format.
    m_selStart = std::clamp(start, 0, n);
    m_selLength = std::clamp(length, 0, n - m_selStart);
    m_pendingFormat.reset();
}

QTextCursor RichTextBox::selectionCursor() const
{
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(selStart());
    // The anchor is at the start, so after an insertion the cursor's position is the end of the
    // inserted text.
    cursor.setPosition(selStart() + selLength(), QTextCursor::KeepAnchor);
    return cursor;
}

QString RichTextBox::selText() const
{
    return cachedText().mid(selStart(), selLength());
}

QTextCharFormat RichTextBox::formatAt(int position) const
{
    const QTextBlock block = m_doc->findBlock(position);
    QTextCursor cursor(m_doc.get());
    // A cursor reports the format of the character before it, hence position + 1. Example: block
    // "ab" at 0, position 1 gives 'b'; position 2, the mark, also gives 'b' through the branch
    // below.
    if (position < block.position() + block.length() - 1) {
        cursor.setPosition(position + 1); // the format of the character before the cursor
        return cursor.charFormat();
    }
    // A paragraph mark takes the format of the paragraph's last character.
    if (block.length() > 1) {
        cursor.setPosition(position);
        return cursor.charFormat();
    }
    return block.charFormat();
}

QTextCharFormat RichTextBox::insertionFormat() const
{
    // A format set on the insertion point wins until the selection changes, undo runs or the
    // content is reset.
    if (m_pendingFormat)
        return *m_pendingFormat;
    QTextCursor cursor(m_doc.get());
    cursor.setPosition(selStart());
    return cursor.charFormat();
}

void RichTextBox::setSelText(const QString& text)
{
    // The format is read before removal, which would lose it.
    const QTextCharFormat format = selLength() > 0 ? formatAt(selStart()) : insertionFormat();
    QTextCursor cursor = selectionCursor();
    // The edit block makes removal and insertion a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(toDocumentText(text), format);
    cursor.endEditBlock();
    select(cursor.position(), 0);
}

QString RichTextBox::selRTF() const
{
    return writeRtf(m_doc.get(), selStart(), selStart() + selLength());
}

void RichTextBox::setSelRTF(const QString& rtf)
{
    if (!looksLikeRtf(rtf)) {
        setSelText(rtf);
        return;
    }
    // The selected text is removed and the RTF is read in as one undo step, and the caret ends
    // after the inserted content.
    QTextCursor cursor = selectionCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    readRtf(cursor, rtf, RtfReadOptions{m_defaultFormat, false});
    cursor.endEditBlock();
    select(cursor.position(), 0);
}

template <typename T, typename Get> std::optional<T> RichTextBox::uniform(Get get) const
{
    if (selLength() == 0)
        return get(insertionFormat());
    const int s = selStart();
    const int e = s + selLength();
    std::optional<T> value;
    // Blocks are walked from the selection's first until one starts at or after its end. Fragments
    // outside [s, e) are skipped, and the first value that differs returns nullopt.
    for (QTextBlock block = m_doc->findBlock(s); block.isValid() && block.position() < e;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (frag.position() + frag.length() <= s || frag.position() >= e)
                continue;
            const T v = get(frag.charFormat());
            if (!value)
                value = v;
            else if (!(*value == v))
                return std::nullopt;
        }
    }
    if (!value) // only paragraph marks selected
        return get(formatAt(s));
    return value;
}

void RichTextBox::mergeSelectionFormat(const QTextCharFormat& change)
{
    // With no selection the change goes to the pending format and the document is left unchanged.
    if (selLength() == 0) {
        QTextCharFormat f = insertionFormat();
        f.merge(change);
        m_pendingFormat = f;
        return;
    }
    selectionCursor().mergeCharFormat(change);
}

std::optional<bool> RichTextBox::selBold() const
{
    // DemiBold or heavier reads as bold; the setter writes Bold or Normal.
    return uniform<bool>(
        [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::DemiBold; });
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::selItalic() const
{
    return uniform<bool>([](const QTextCharFormat& f) { return f.fontItalic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::selUnderline() const
{
    return uniform<bool>([](const QTextCharFormat& f) { return f.fontUnderline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeSelectionFormat(f);
}

std::optional<bool> RichTextBox::selStrikeThru() const
{
    return uniform<bool>([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}

void RichTextBox::setSelStrikeThru(bool on)
{
    QTextCharFormat f;
    f.setFontStrikeOut(on);
    mergeSelectionFormat(f);
}

std::optional<QColor> RichTextBox::selColor() const
{
    // The automatic colour is black.
    return uniform<QColor>([](const QTextCharFormat& f) {
        return f.foreground().style() == Qt::NoBrush ? QColor(Qt::black)
                                                     : f.foreground().color().toRgb();
    });
}

void RichTextBox::setSelColor(const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeSelectionFormat(f);
}

std::optional<QString> RichTextBox::selFontName() const
{
    const QString fallback = m_doc->defaultFont().family();
    // A format that names no family reports the document's default family.
    return uniform<QString>([&fallback](const QTextCharFormat& f) {
        const QStringList families = f.fontFamilies().toStringList();
        return families.isEmpty() ? fallback : families.first();
    });
}

void RichTextBox::setSelFontName(const QString& name)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{name});
    mergeSelectionFormat(f);
}

std::optional<double> RichTextBox::selFontSize() const
{
    const double fallback = m_doc->defaultFont().pointSizeF();
    return uniform<double>([fallback](const QTextCharFormat& f) {
        // A format without its own point size reports the default size.
        return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : fallback;
    });
}

void RichTextBox::setSelFontSize(double points)
{
    // Written as a negated range test, so NaN raises too.
    if (!(points >= 1 && points <= 1638))
        raise(380, QStringLiteral("Invalid property value"));
    QTextCharFormat f;
    f.setFontPointSize(points);
    mergeSelectionFormat(f);
}

std::optional<Alignment> RichTextBox::selAlignment() const
{
    const int s = selStart();
    // e is the last selected character. Selecting "ab\r" (s 0, length 3) gives e = 2, so the
    // paragraph starting at 3 does not count.
    const int e = selLength() > 0 ? s + selLength() - 1 : s;
    std::optional<Alignment> value;
    for (QTextBlock block = m_doc->findBlock(s); block.isValid() && block.position() <= e;
         block = block.next()) {
        const Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        Alignment v = Alignment::Left;
        // Flags are tested in this order, so the first matching flag decides; anything else is
        // Left.
        if (a & Qt::AlignJustify)
            v = Alignment::Justify;
        else if (a & Qt::AlignHCenter)
            v = Alignment::Center;
        else if (a & Qt::AlignRight)
            v = Alignment::Right;
        if (!value)
            value = v;
        else if (*value != v)
            return std::nullopt;
    }
    return value;
}

void RichTextBox::setSelAlignment(Alignment alignment)
{
    QTextBlockFormat f;
    switch (alignment) {
    case Alignment::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case Alignment::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Alignment::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    case Alignment::Left:
        f.setAlignment(Qt::AlignLeft);
        break;
    }
    // Merged into every paragraph the selection touches, or into the caret's paragraph when
    // nothing is selected.
    selectionCursor().mergeBlockFormat(f);
}

int RichTextBox::find(const QString& what, int start, int end, int options)
{
    const QString& text = cachedText();
    const int n = int(text.size());
    if (start < 0)
        start = selStart();
    // An end past the text is cut to it; start is cut below as well.
    if (end < 0 || end > n)
        end = n;
    start = std::min(start, n);
    const int m = int(what.size());
    if (m == 0 || end - start < m)
        return -1;
    const bool matchCase = options & FindOption::MatchCase;
    const QString needle = matchCase ? what : vb::foldCase(what);
    for (int p = start; p + m <= end; ++p) {
        bool match = true;
        for (int k = 0; k < m && match; ++k) {
            const QChar c = text[p + k];
            match = (matchCase ? c : vb::foldChar(c)) == needle[k];
        }
        if (!match)
            continue;
        // The neighbours are checked against the whole text, not the search end. Example: "cat" in
        // "concat cat" is rejected at 3 ('n' before it) and found at 7.
        if ((options & FindOption::WholeWord) &&
            ((p > 0 && isWordChar(text[p - 1])) || (p + m < n && isWordChar(text[p + m]))))
            continue;
        if (!(options & FindOption::NoHighlight))
            select(p, m);
        return p;
    }
    return -1;
}

bool RichTextBox::setZoom(int numerator, int denominator)
{
    // 0 / 0 resets to 1:1, which zoom() reports as 1.0.
    if (numerator == 0 && denominator == 0) {
        m_zoomNum = m_zoomDen = 0;
        return true;
    }
    if (numerator <= 0 || denominator <= 0)
        return false;
    const double ratio = double(numerator) / denominator;
    // The bounds are exclusive, so 1/64 and 64/1 are refused, while 2/1 is accepted.
    if (ratio <= 1.0 / 64 || ratio >= 64)
        return false;
    m_zoomNum = numerator;
    m_zoomDen = denominator;
    return true;
}

double RichTextBox::zoom() const
{
    return m_zoomDen == 0 ? 1.0 : double(m_zoomNum) / m_zoomDen;
}

int RichTextBox::lineCount() const
{
    const QString& text = cachedText();
    // One line more than separators, so an empty text has 1 line.
    return 1 + int(text.count(u'\r') + text.count(u'\v'));
}

int RichTextBox::lineFromChar(int position) const
{
    const QString& text = cachedText();
    if (position < 0)
        position = selStart();
    position = std::min<int>(position, int(text.size()));
    int line = 0;
    for (int i = 0; i < position; ++i)
        if (text[i] == u'\r' || text[i] == u'\v')
            ++line;
    return line;
}

int RichTextBox::lineIndex(int line) const
{
    if (line < 0)
        line = lineFromChar(-1);
    const QString& text = cachedText();
    if (line == 0)
        return 0;
    int seen = 0;
    for (int i = 0; i < int(text.size()); ++i)
        if ((text[i] == u'\r' || text[i] == u'\v') && ++seen == line)
            return i + 1;
    return -1;
}

bool RichTextBox::canUndo() const
{
    return m_doc->isUndoAvailable();
}

void RichTextBox::undo()
{
    m_doc->undo();
    // The pending format belonged to the caret before undo. The selection is left as stored, and
    // reads clamp it.
    m_pendingFormat.reset();
}

void RichTextBox::emptyUndoBuffer()
{
    m_doc->clearUndoRedoStacks();
}

FormatRangeResult RichTextBox::formatRange(QPainter* painter, double dpiX, double dpiY,
                                           const TwipsRect& rect, int first, int last)
{
    // The zoom ratio is not applied here.
    return richedit::formatRange(m_doc.get(), painter, dpiX, dpiY, rect, first, last);
}

} // namespace richedit
