/*
 * Writes a PDF file in one forward pass. Writer sends each object to the device as soon as it is
 * given and keeps only its byte offset by object number; finish then builds the cross-reference
 * table and trailer from those offsets. Objects that refer to each other get their numbers from
 * reserve before any of them is written. Stream data is compressed through the one Deflater the
 * writer owns, whose zlib state is reused across streams. formatNumber and the append helpers
 * build the text of content streams and strings.
 */
#include "platform/pdf/PdfWriter.h"

#include <QIODevice>
#include <QString>
#include <cmath>
#include <limits>
#include <zlib.h>

namespace pdf {

int formatNumber(char* buf, double value)
{
    // Nothing outside what a page can hold reaches here but by mistake.
    if (!std::isfinite(value) || std::abs(value) > 1e12)
        value = 0;
    // Four decimals are far below a device pixel at any resolution we write.
    const double x = value * 10000.0;
    // Rounds half away from zero before truncating: -1.25 gives x = -12500, then -12500.5,
    // truncated to -12500.
    long long scaled = static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5);
    int n = 0;
    if (scaled < 0) {
        buf[n++] = '-';
        scaled = -scaled;
    }
    // Splits into the whole part and a four-digit fraction, so 12500 gives 1 and 2500. Digits are
    // gathered least significant first and reversed below, so a whole part of zero still yields
    // '0'.
    long long whole = scaled / 10000;
    int frac = int(scaled % 10000);
    char digits[24];
    int d = 0;
    do {
        digits[d++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (d)
        buf[n++] = digits[--d];
    if (frac) {
        int places = 4;
        // Trailing zeros are dropped: 2500 becomes 25 with two places. A fraction of 50 (0.005)
        // becomes 5 with three places and is written from the last place backwards, so it keeps
        // its leading zeros as .005.
        while (frac % 10 == 0) {
            frac /= 10;
            --places;
        }
        buf[n++] = '.';
        for (int i = places - 1; i >= 0; --i) {
            buf[n + i] = char('0' + frac % 10);
            frac /= 10;
        }
        n += places;
    }
    return n;
}

void appendMatrix(std::string& out, const QTransform& m, const char* op)
{
    const double v[6] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    for (int i = 0; i < 6; ++i) {
        appendNumber(out, v[i]);
        out += i < 5 ? " " : op;
    }
}

void appendTextString(QByteArray& out, const QString& text)
{
    out += "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode() | 0x10000, 16).mid(1).toUpper();
    out += '>';
}

QByteArray deflate(const char* data, qsizetype size, int level)
{
    // compressBound is zlib's worst case for one-shot compression. The buffer is then shrunk to
    // the packed size that compress2 writes back.
    uLongf packed = compressBound(uLong(size));
    QByteArray out(qsizetype(packed), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &packed,
                  reinterpret_cast<const Bytef*>(data), uLong(size), level) != Z_OK)
        return {};
    out.resize(qsizetype(packed));
    return out;
}

Deflater::Deflater() = default;

Deflater::~Deflater()
{
    if (m_level >= 0)
        deflateEnd(m_stream.get());
}

bool Deflater::deflate(const char* data, qsizetype size, int level, QByteArray& out)
{
    // Beyond half of uInt, either avail_in or the deflateBound value given to avail_out could
    // overflow uInt, so such inputs go through the one-shot compress2 instead.
    if (quint64(size) > std::numeric_limits<uInt>::max() / 2) {
        out = pdf::deflate(data, size, level);
        return !out.isEmpty();
    }
    // The same state for the same level: deflateReset leaves it as deflateInit made it.
    if (m_level == level) {
        // A failed reset discards the state, and the block below builds a new one.
        if (deflateReset(m_stream.get()) != Z_OK) {
            deflateEnd(m_stream.get());
            m_level = -1;
        }
    } else if (m_level >= 0) {
        deflateEnd(m_stream.get());
        m_level = -1;
    }
    if (m_level < 0) {
        if (!m_stream)
            m_stream = std::make_unique<z_stream>();
        *m_stream = z_stream();
        if (deflateInit(m_stream.get(), level) != Z_OK) {
            out.clear();
            return false;
        }
        m_level = level;
    }
    z_stream& zs = *m_stream;
    // With the whole worst-case output space from deflateBound and Z_FINISH, a single deflate call
    // must end the stream; any other result counts as failure.
    const uLong bound = deflateBound(&zs, uLong(size));
    out.resize(qsizetype(bound));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = uInt(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(bound);
    // All of it in one call, as compress2 makes it for inputs below 4 GB.
    if (::deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        out.clear();
        return false;
    }
    out.resize(qsizetype(zs.total_out));
    return true;
}

Writer::Writer(QIODevice* out) : m_out(out) {}

void Writer::write(const QByteArray& bytes)
{
    // A short write makes m_ok false for good. m_pos still advances, so later offsets match what a
    // complete file would hold.
    if (m_out->write(bytes) != bytes.size())
        m_ok = false;
    m_pos += bytes.size();
}

bool Writer::begin()
{
    // The second line's high bytes tell transfer programs the file is binary.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    return m_ok;
}

int Writer::reserve()
{
    m_offsets.append(-1);
    // Object numbers start at 1, because object 0 is the table's free head. The number is
    // therefore the new size, and its offset sits at number - 1.
    return int(m_offsets.size());
}

void Writer::writeObject(int id, const QByteArray& body)
{
    m_offsets[id - 1] = m_pos;
    write(QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n");
}

void Writer::writeStream(int id, const QByteArray& dictEntries, const QByteArray& data, int level)
{
    writeStream(id, dictEntries, data.constData(), data.size(), level);
}

void Writer::writeStream(int id, const QByteArray& dictEntries, const char* data, qsizetype size,
                         int level)
{
    if (level > 0) {
        QByteArray packed;
        m_deflater.deflate(data, size, level, packed);
        writeDeflated(id, dictEntries, packed);
        return;
    }
    writeStreamObject(id, dictEntries, QByteArray::fromRawData(data, size));
}

void Writer::writeDeflated(int id, const QByteArray& dictEntries, const QByteArray& packed)
{
    writeStreamObject(id, dictEntries + " /Filter /FlateDecode", packed);
}

void Writer::writeStreamObject(int id, const QByteArray& dictEntries, const QByteArray& data)
{
    // The offset is taken before writing, so it points at the 'n 0 obj' line, as the table needs.
    m_offsets[id - 1] = m_pos;
    write(QByteArray::number(id) + " 0 obj\n<<" + dictEntries + " /Length " +
          QByteArray::number(data.size()) + " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

bool Writer::finish(int catalogue, int info)
{
    const qint64 xref = m_pos;
    // The count includes object 0, so three objects give '0 4' and a trailer /Size of 4. Every
    // table line is exactly 20 bytes, with offsets padded to ten digits.
    QByteArray table = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n";
    table += "0000000000 65535 f \n";
    for (const qint64 offset : m_offsets) {
        // An object reserved and never written is a free entry.
        if (offset < 0)
            table += "0000000000 65535 f \n";
        else
            table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    table += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " +
             QByteArray::number(catalogue) + " 0 R /Info " + QByteArray::number(info) +
             " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(table);
    return m_ok;
}

} // namespace pdf
