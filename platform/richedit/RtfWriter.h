#pragma once

#include <QString>

class QTextDocument;

namespace richedit {

struct RtfWriteOptions
{
    int ansiCodePage = 1254;  // written as \ansicpgN
    int defaultCharset = 162; // for runs whose font carries no character set
};

// Writes the characters [first, last) of the document as a complete RTF document, in
// the form a Windows rich-text control writes: \'hh escapes in each font's code page,
// \uN for characters the code page cannot hold, \par after every paragraph (the last
// one being the document's final paragraph mark). last < 0 means the end of the text.
QString writeRtf(const QTextDocument* doc, int first = 0, int last = -1,
                 const RtfWriteOptions& options = {});

} // namespace richedit
