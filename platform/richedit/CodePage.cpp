/*
 * Translates between RTF font character sets, Windows code page numbers and Unicode for rich text.
 * A character set maps to a code page, and the code page picks a decoder: the 1254 codec, Latin-1,
 * a named platform converter, or the 1252 table here as the fallback. Writing back goes one
 * character at a time through encodeCodePageByte. The k1252 table serves both directions:
 * decode1252 reads it by byte and byte1252 searches it by character.
 */
#include "platform/richedit/CodePage.h"

#include "platform/vb/Codec1254.h"

#include <QHash>
#include <QStringDecoder>
#include <array>

namespace richedit {

namespace {

// Bytes 0x80..0x9F of code page 1252; 0xA0..0xFF equal Latin-1. Undefined bytes map to
// the C1 control of the same value, so they survive a round trip.
constexpr std::array<char16_t, 32> k1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

QString decode1252(QByteArrayView bytes)
{
    // Each byte becomes exactly one UTF-16 unit, so the string is sized up front and filled in
    // place.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *p++ = QChar((b >= 0x80 && b < 0xA0) ? k1252[b - 0x80] : char16_t(b));
    }
    return out;
}

int byte1252(char16_t u)
{
    // Outside 0x80..0x9F, code page 1252 agrees with Latin-1, so those values are their own byte.
    // The rest needs a search of the 32 table entries, and a character not found gives -1.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < k1252.size(); ++i)
        if (k1252[i] == u)
            return int(0x80 + i);
    return -1;
}

// These are the names handed to QStringDecoder. 1252 has no entry here, so decodeCodePage reaches
// its own table for it.
const char* codePageName(int codePage)
{
    switch (codePage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 857:
        return "IBM857";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

} // namespace

int codePageForCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 0:
    case 1:
        return ansiCodePage;
    // Zero is not a real code page; decodeCodePage reads it as Latin-1.
    case 2:
        return 0;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 437;
    default:
        // Unknown character sets fall back to the document's code page, just as 0 and 1 do.
        return ansiCodePage;
    }
}

int charsetForCodePage(int codePage)
{
    switch (codePage) {
    case 1254:
        return 162;
    case 1250:
        return 238;
    case 1251:
        return 204;
    case 1253:
        return 161;
    case 1255:
        return 177;
    case 1256:
        return 178;
    case 1257:
        return 186;
    case 1258:
        return 163;
    case 874:
        return 222;
    case 932:
        return 128;
    case 936:
        return 134;
    case 949:
        return 129;
    case 950:
        return 136;
    // Code pages without an entry, 1252 among them, are written as character set 0, which reading
    // maps back to the document's ANSI code page.
    default:
        return 0;
    }
}

QString decodeCodePage(QByteArrayView bytes, int codePage)
{
    if (codePage == 1254)
        return vb::decode1254(bytes);
    if (codePage == 0 || codePage == 28591)
        return QString::fromLatin1(bytes.data(), bytes.size());
    if (const char* name = codePageName(codePage)) {
        QStringDecoder decoder(name);
        // A name the platform cannot convert leaves the decoder invalid, and the bytes are then
        // read as 1252.
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return decode1252(bytes);
}

int encodeCodePageByte(QChar c, int codePage)
{
    switch (codePage) {
    case 1254:
        if (!vb::in1254(c))
            return -1;
        return static_cast<unsigned char>(vb::encode1254(QStringView(&c, 1)).at(0));
    case 1252:
        return byte1252(c.unicode());
    case 0:
    case 28591:
        // Latin-1 holds exactly the first 256 code points, each with a byte equal to its code
        // point.
        return c.unicode() <= 0xFF ? c.unicode() : -1;
    default:
        // Other code pages are written only for ASCII, which they share; any other character gives
        // -1.
        return c.unicode() < 0x80 ? c.unicode() : -1;
    }
}

} // namespace richedit
