/*
 * Turns images into PDF image XObjects for a Writer, and finds repeats in two ways: by the
 * QImage's cache key together with the interpolation flag, and by a hash of the converted pixels
 * that is then checked by comparing the images in full. So the same picture reached through
 * different QImage objects is still written once. use answers from either cache or calls write.
 * write splits the 32-bit pixels into an RGB stream and, when some pixel is not opaque, a gray
 * SMask stream written first. Each new image takes the next ImN name and adds its entry to the
 * resource string.
 */
#include "platform/pdf/PdfImages.h"

#include "platform/pdf/PdfWriter.h"

namespace pdf {

namespace {

// Images are written once each and are mostly small, so they take zlib's default.
constexpr int kImageLevel = 6;

} // namespace

Images::Images(Writer& writer) : m_writer(writer) {}

QByteArray Images::use(const QImage& source, bool interpolate)
{
    const qint64 key = (source.cacheKey() << 1) | (interpolate ? 1 : 0);
    if (const auto it = m_byKey.constFind(key); it != m_byKey.constEnd())
        return *it;
    // Converting to one of two 32-bit formats lets write read every pixel as a QRgb, and lets
    // sources of different formats that convert alike hash and compare equal.
    const QImage image = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                         : QImage::Format_RGB32);
    // The seed mixes in the dimensions, so equal byte buffers of different shapes (2×8 and 4×4)
    // hash apart; a hash match alone decides nothing, the loop below compares the images.
    const size_t hash =
        qHash(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
              size_t(image.width()) * 31 + size_t(image.height()));
    QByteArray name;
    // QMultiHash keeps entries of one key together, so walking from constFind while the key
    // matches visits every collision.
    for (auto it = m_byPixels.constFind(hash); it != m_byPixels.constEnd() && it.key() == hash;
         ++it) {
        if (it->interpolate == interpolate && it->image == image) {
            name = it->name;
            break;
        }
    }
    if (name.isEmpty()) {
        name = write(image, interpolate);
        m_byPixels.insert(hash, {image, interpolate, name});
    }
    // Recorded under the cache key even when found by its pixels, so the next use of this QImage
    // skips conversion and hashing.
    m_byKey.insert(key, name);
    return name;
}

QByteArray Images::write(const QImage& image, bool interpolate)
{
    const int w = image.width();
    const int h = image.height();
    QByteArray rgb(qsizetype(w) * h * 3, Qt::Uninitialized);
    QByteArray alpha;
    bool translucent = false;
    if (image.hasAlphaChannel())
        alpha.resize(qsizetype(w) * h);
    char* out = rgb.data();
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb c = line[x];
            *out++ = char(qRed(c));
            *out++ = char(qGreen(c));
            *out++ = char(qBlue(c));
            // translucent turns true at the first alpha below 255; an ARGB image that is wholly
            // opaque gets no SMask and its alpha bytes go unused.
            if (!alpha.isNull()) {
                alpha[qsizetype(y) * w + x] = char(qAlpha(c));
                translucent = translucent || qAlpha(c) != 255;
            }
        }
    }
    const QByteArray size = " /Width " + QByteArray::number(w) + " /Height " +
                            QByteArray::number(h) + " /BitsPerComponent 8";
    const QByteArray smooth = interpolate ? " /Interpolate true" : "";
    int mask = 0;
    // The mask is reserved and written first so its object number is known for the image's /SMask
    // entry.
    if (translucent) {
        mask = m_writer.reserve();
        m_writer.writeStream(
            mask, " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceGray" + smooth,
            alpha, kImageLevel);
    }
    const int id = m_writer.reserve();
    QByteArray dict = " /Type /XObject /Subtype /Image" + size + " /ColorSpace /DeviceRGB" + smooth;
    if (mask)
        dict += " /SMask " + QByteArray::number(mask) + " 0 R";
    m_writer.writeStream(id, dict, rgb, kImageLevel);
    QByteArray name = "Im" + QByteArray::number(++m_count);
    m_resources += '/' + name + ' ' + QByteArray::number(id) + " 0 R ";
    return name;
}

} // namespace pdf
