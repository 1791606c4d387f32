#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QTextCharFormat>

class QTextCursor;

namespace richedit {

struct RtfReadOptions
{
    // Font family and character set of text whose RTF names no font.
    QTextCharFormat baseFormat;
    // True: the RTF is the whole document, so its last paragraph's format is applied to
    // the last block. False: it is inserted at the cursor into existing text.
    bool wholeDocument = true;
};

// True when the text is an RTF document: "{\rtf" after optional blanks and line ends.
bool looksLikeRtf(QStringView text);
bool looksLikeRtf(QByteArrayView bytes);

// Reads an RTF document into the document of the cursor, at the cursor. Text input takes
// characters above 0x7F as they stand; byte input (a file) reads raw bytes above 0x7F in
// the current font's code page, as \'hh escapes are. Untrusted input is safe: group depth,
// tables and skipped binary data are bounded, pictures, objects and field instructions are
// skipped, and malformed input ends the reading quietly where it breaks.
void readRtf(QTextCursor& cursor, QStringView rtf, const RtfReadOptions& options);
void readRtf(QTextCursor& cursor, QByteArrayView rtf, const RtfReadOptions& options);

} // namespace richedit
