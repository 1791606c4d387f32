/*
 * Converts between code page 1254 bytes and QString with one 128-entry table for bytes 0x80 and
 * up. Decoding indexes that table directly, while encoding searches it in reverse through byteFor,
 * which gives -1 for characters the code page lacks. encode1254 then writes "?" or a decimal
 * character reference for each such character, and takes a surrogate pair as one character.
 */
#include "platform/vb/Codec1254.h"

#include <array>

namespace vb {

namespace {

// Bytes 0x80..0xFF of code page 1254. Undefined positions hold the C1 control of
// the same value. Everything below 0x80 is ASCII.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178, // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, // C8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF, // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, // E8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF, // F8
};

// Gives the byte for a UTF-16 unit, or -1 when no byte maps to it.
int byteFor(char16_t u)
{
    if (u < 0x80)
        return u;
    // Shortcut: where the table entry equals its own position, the unit is its own byte and the
    // search below is skipped; any other unit costs a scan of all 128 entries.
    if (u >= 0xA0 && u <= 0xFF && kHigh[u - 0x80] == u)
        return u;
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == u)
            return int(0x80 + i);
    return -1;
}

} // namespace

QString decode1254(QByteArrayView bytes)
{
    // Each byte gives exactly one UTF-16 unit, so the string is sized once and filled through a
    // pointer.
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* p = out.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *p++ = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
    }
    return out;
}

bool in1254(QChar c)
{
    return byteFor(c.unicode()) >= 0;
}

QByteArray encode1254(QStringView text, Unmappable mode)
{
    QByteArray out;
    // A mapped character takes one byte, so this is exact unless references are written.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        const int b = byteFor(u);
        if (b >= 0) {
            out.append(char(b));
            continue;
        }
        if (mode == Unmappable::Question) {
            out.append('?');
            // A surrogate pair is one character, so it becomes a single "?", not two.
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ++i;
            continue;
        }
        char32_t code = u;
        // A pair is combined into its code point: U+1F600 gives "&#128512;". A lone surrogate is
        // written as its own unit value.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
            ++i;
        }
        out.append("&#").append(QByteArray::number(quint32(code))).append(';');
    }
    return out;
}

} // namespace vb
