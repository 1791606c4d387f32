/*
 * Loads image files as pictures, applying their stored orientation, and converts pixel sizes to
 * himetric using each axis's own resolution, or 96 dpi when the image states none.
 */
#include "platform/gdi/Picture.h"

#include <QImageReader>

namespace gdi {

Picture::Picture(QImage image) : m_image(std::move(image)) {}

std::shared_ptr<Picture> Picture::load(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    return std::make_shared<Picture>(std::move(image));
}

namespace {
double dpiOf(int dotsPerMeter)
{
    // 3780 dots per metre gives 96.012 dpi; zero or negative falls back to 96.
    return dotsPerMeter > 0 ? dotsPerMeter * 0.0254 : 96.0;
}
} // namespace

double Picture::himetricWidth() const
{
    return m_image.width() * 2540.0 / dpiOf(m_image.dotsPerMeterX());
}

double Picture::himetricHeight() const
{
    return m_image.height() * 2540.0 / dpiOf(m_image.dotsPerMeterY());
}

} // namespace gdi
