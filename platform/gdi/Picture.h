#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace gdi {

// A picture as the devices paint it: pixels plus a size in himetric (0.01 mm), from
// the image's own resolution (96 dots per inch when it states none). Every format the
// image readers know is a picture, so whatever the screen shows also prints.
class Picture
{
public:
    Picture() = default;
    explicit Picture(QImage image);

    // The picture in a file, or null when it cannot be read.
    static std::shared_ptr<Picture> load(const QString& path);

    const QImage& image() const { return m_image; }
    bool isNull() const { return m_image.isNull(); }
    // Width and height in himetric units.
    double himetricWidth() const;
    double himetricHeight() const;

private:
    QImage m_image;
};

} // namespace gdi
