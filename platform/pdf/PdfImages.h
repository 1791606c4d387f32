#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>

namespace pdf {

class Writer;

// The images of one document as image XObjects: Flate-compressed samples, an SMask
// for an image with transparent pixels. An image drawn again, or one with the same
// pixels, is written once.
class Images
{
public:
    explicit Images(Writer& writer);

    // The resource name of the image ("Im1" …); the image is written on first use.
    QByteArray use(const QImage& image, bool interpolate);
    // The images for the resource dictionary: "/Im1 7 0 R …".
    QByteArray resources() const { return m_resources; }

private:
    struct Written
    {
        QImage image;
        bool interpolate;
        QByteArray name;
    };
    QByteArray write(const QImage& image, bool interpolate);

    Writer& m_writer;
    QHash<qint64, QByteArray> m_byKey; // by QImage::cacheKey, interpolation in the low bit
    QMultiHash<size_t, Written> m_byPixels;
    QByteArray m_resources;
    int m_count = 0;
};

} // namespace pdf
