#pragma once

#include <QByteArray>
#include <QString>

namespace richedit {

// The code page that a font's character set (\fcharsetN) stands for. Character sets
// 0 (ANSI) and 1 (default) take the document's \ansicpg; 2 (symbol) reads bytes as
// Latin-1 (returned as 0).
int codePageForCharset(int charset, int ansiCodePage);

// The character set written for a code page, for fonts that carry none.
int charsetForCodePage(int codePage);

// Decodes bytes of a code page. 1254 and 1252 come from our own tables; others from
// the platform's converters when it has them, else as 1252.
QString decodeCodePage(QByteArrayView bytes, int codePage);

// The byte of a character in a single-byte code page we can write (1254, 1252,
// Latin-1), or -1 when the code page cannot hold it or is not one of those.
int encodeCodePageByte(QChar c, int codePage);

} // namespace richedit
