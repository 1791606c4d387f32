#pragma once

#include <QByteArray>
#include <QList>
#include <QTransform>
#include <memory>
#include <string>

class QIODevice;
struct z_stream_s;

namespace pdf {

// zlib's deflate in its zlib wrapper, as FlateDecode wants it, with one compression
// state for every input it is given: the state (some 260 KB) is allocated once and
// reset between inputs, so a document of many streams does not have the allocator
// hand that memory back and fault it in again for each one. The bytes are the ones
// compress2 gives at the same level. One thread at a time.
class Deflater
{
public:
    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses data into out (its capacity is kept for the next input); false, with
    // out empty, when zlib fails, which it does only without memory.
    bool deflate(const char* data, qsizetype size, int level, QByteArray& out);

private:
    std::unique_ptr<z_stream_s> m_stream;
    int m_level = -1; // the level the state was made for; -1 before it is made
};

// Writes a number as PDF writes it into buf (at least 32 bytes): at most four
// decimals, no exponent, no trailing zeros; returns its length. Content streams are
// mostly numbers, so this is kept cheap.
int formatNumber(char* buf, double value);

// Appends a number to a QByteArray or a std::string (the content streams).
template <typename Out> void appendNumber(Out& out, double value)
{
    char buf[32];
    out.append(buf, formatNumber(buf, value));
}
// Appends a matrix, its six numbers, and the operator after them (" cm\n" …).
void appendMatrix(std::string& out, const QTransform& m, const char* op);

// Appends a text string: UTF-16BE with its byte order mark, as a hex string.
void appendTextString(QByteArray& out, const QString& text);

// The file's objects, written as they are finished: each goes to the device at once,
// and only its offset is kept for the cross-reference table.
class Writer
{
public:
    explicit Writer(QIODevice* out);

    // The header; false when the device refuses it.
    bool begin();
    // A number for an object written later (objects may refer to it before then).
    int reserve();
    // Writes an object: "n 0 obj", the body, "endobj".
    void writeObject(int id, const QByteArray& body);
    // Writes a stream object with its dictionary entries (without << >> and /Length);
    // Flate-compressed at the given zlib level, or as it is at level 0.
    void writeStream(int id, const QByteArray& dictEntries, const QByteArray& data, int level);
    void writeStream(int id, const QByteArray& dictEntries, const char* data, qsizetype size,
                     int level);
    // Writes a stream object whose data is Flate-compressed already.
    void writeDeflated(int id, const QByteArray& dictEntries, const QByteArray& packed);
    // The cross-reference table and the trailer naming the catalogue and the info
    // dictionary; false when a write failed anywhere in the file.
    bool finish(int catalogue, int info);
    bool ok() const { return m_ok; }

private:
    void write(const QByteArray& bytes);
    void writeStreamObject(int id, const QByteArray& dictEntries, const QByteArray& data);

    QIODevice* m_out;
    Deflater m_deflater;
    qint64 m_pos = 0;
    bool m_ok = true;
    QList<qint64> m_offsets; // by object number - 1; -1 while not yet written
};

// Compresses with zlib's deflate in its zlib wrapper, as FlateDecode wants it, with a
// compression state of its own.
QByteArray deflate(const char* data, qsizetype size, int level);

} // namespace pdf
