#pragma once

#include "platform/richedit/FormatRange.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QTextDocument;

namespace richedit {

// Paragraph alignment, numbered as the rich-text box's SelAlignment counts.
enum class Alignment
{
    Left = 0,
    Right = 1,
    Center = 2,
    Justify = 3
};

// Find options; they add up.
namespace FindOption {
constexpr int WholeWord = 2;
constexpr int MatchCase = 4;
constexpr int NoHighlight = 8; // leave the selection where it is
} // namespace FindOption

// Colours as the system keeps them: a Long holding red + green * 256 + blue * 65536.
QColor colorFromLong(qint32 value);
qint32 colorToLong(const QColor& color);

// The rich-text box without a window: a document with a selection, read and written as
// RTF or plain text, searched, formatted through the selection, and laid out into
// rectangles on any device (format-range).
//
// Positions count characters of the plain text `text()`, where every paragraph break is
// one character "\r" and a line break inside a paragraph (RTF \line) is "\v". The same
// positions serve the selection, find, the line services and format-range.
class RichTextBox
{
public:
    enum class FileType
    {
        Rtf = 0,
        Text = 1
    };

    RichTextBox();
    ~RichTextBox();
    RichTextBox(const RichTextBox&) = delete;
    RichTextBox& operator=(const RichTextBox&) = delete;

    // The font text takes where the content names none: new plain text, and RTF runs
    // whose font the RTF does not define. Defaults to Courier New, 9.75 points, Turkish.
    void setDefaultFont(const QString& family, double pointSize, int charset = 162);

    // Whole content. Setting either replaces everything, puts the caret at 0 and empties
    // the undo history. A TextRTF that is not RTF is taken as plain text.
    QString text() const;
    void setText(const QString& text);
    int textLength() const;
    QString textRTF() const;
    void setTextRTF(const QString& rtf);
    // Loads a file as RTF (raises 321 when it is not RTF) or as windows-1254 text.
    // A missing file raises 53; one that cannot be read, is not a regular file or is
    // larger than MaxLoadFileBytes raises 75.
    static constexpr qint64 MaxLoadFileBytes = qint64(64) * 1024 * 1024;
    void loadFile(const QString& path, FileType type = FileType::Rtf);

    // Selection. A negative start or length raises 380; too large values are cut to the
    // text. Setting the start collapses the selection to an insertion point.
    int selStart() const;
    void setSelStart(int start);
    int selLength() const;
    void setSelLength(int length);
    void select(int start, int length);
    // Replacing the selection: the new text takes the format of the replaced text's first
    // character (of the insertion point when nothing is selected); the caret ends after it.
    QString selText() const;
    void setSelText(const QString& text);
    QString selRTF() const;
    void setSelRTF(const QString& rtf);

    // Character format of the selection: nullopt when it is mixed. With nothing selected
    // they read and set the format the next inserted text takes.
    std::optional<bool> selBold() const;
    void setSelBold(bool on);
    std::optional<bool> selItalic() const;
    void setSelItalic(bool on);
    std::optional<bool> selUnderline() const;
    void setSelUnderline(bool on);
    std::optional<bool> selStrikeThru() const;
    void setSelStrikeThru(bool on);
    std::optional<QColor> selColor() const;
    void setSelColor(const QColor& color);
    std::optional<QString> selFontName() const;
    void setSelFontName(const QString& name);
    std::optional<double> selFontSize() const; // points
    void setSelFontSize(double points);        // raises 380 outside 1..1638
    // Alignment of the paragraphs the selection touches.
    std::optional<Alignment> selAlignment() const;
    void setSelAlignment(Alignment alignment);

    // Searches the plain text in [start, end) (start < 0: from the caret; end < 0: to the
    // end of the text). Returns the position of the first match, or -1; selects the match
    // unless NoHighlight is given. Without MatchCase the comparison ignores case the
    // Turkish way (I/ı and İ/i fold together).
    int find(const QString& what, int start = -1, int end = -1, int options = 0);

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color) { m_backColor = color; }

    // Zoom ratio numerator / denominator; 0 / 0 is 1:1. Ratios outside 1/64..64 are
    // refused (false). The ratio is kept for display; format-range does not use it.
    bool setZoom(int numerator, int denominator);
    double zoom() const;

    // Lines of the unwrapped text (paragraphs and line breaks), 0-based.
    int lineCount() const;
    int lineFromChar(int position) const; // -1: the line of the selection start
    int lineIndex(int line) const;        // start of the line; -1 for no such line

    // Edit history of changes made through the selection.
    bool canUndo() const;
    void undo();
    void emptyUndoBuffer();

    // Format-range over this box's text; see formatRange().
    FormatRangeResult formatRange(QPainter* painter, double dpiX, double dpiY,
                                  const TwipsRect& rect, int first = 0, int last = -1);

    // The document the box holds now. A box that keeps long texts (below) may hold
    // another document after the text is set again.
    QTextDocument* document() const { return m_doc.get(); }

    // Keeps up to `count` long texts read as RTF (none by default): setting the same RTF
    // again takes the document read before instead of reading it again, as splitting a
    // long text page by page does for every page. A kept document is one nothing has
    // changed since it was read.
    void setLongTextsKept(int count);
    static constexpr qsizetype LongTextChars = 4096;

private:
    QTextCharFormat formatAt(int position) const;
    QTextCharFormat insertionFormat() const;
    QTextCursor selectionCursor() const;
    template <typename T, typename Get> std::optional<T> uniform(Get get) const;
    void mergeSelectionFormat(const QTextCharFormat& change);
    void resetDocument();
    const QString& cachedText() const;
    std::unique_ptr<QTextDocument> newDocument();
    void retireDocument();
    bool takeKept(const QString& rtf);

    struct Kept
    {
        std::unique_ptr<QTextDocument> doc;
        QString rtf;
    };

    std::unique_ptr<QTextDocument> m_doc;
    QString m_readRtf;        // what the document was read from, while it is unchanged
    std::vector<Kept> m_kept; // most recently used first
    int m_keptCount = 0;
    QTextCharFormat m_defaultFormat;
    int m_selStart = 0;
    int m_selLength = 0;
    std::optional<QTextCharFormat> m_pendingFormat; // set on an insertion point
    QColor m_backColor = Qt::white;
    int m_zoomNum = 0;
    int m_zoomDen = 0;
    mutable QString m_text;
    mutable bool m_textValid = false;
};

} // namespace richedit
