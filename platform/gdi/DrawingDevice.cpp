/*
 * Default bodies for DrawingDevice's optional members: each one a device does not override raises
 * error 438, naming the member, through notOffered. printsDosCodePage is worked out from
 * DeviceName, so a device that keeps the default DeviceName raises instead of answering false.
 * isMissing treats Empty and the missing-argument value alike.
 */
#include "platform/gdi/DrawingDevice.h"

namespace gdi {

DrawingDevice::~DrawingDevice() = default;

void DrawingDevice::notOffered(const char* member) const
{
    // notOffered is declared [[noreturn]], which is why the value-returning defaults below need no
    // return statement.
    throw vb::Error::runtime(vb::err::ObjectDoesNotSupport, QString::fromLatin1(member));
}

float DrawingDevice::TwipsPerPixelX() const
{
    notOffered("TwipsPerPixelX");
}

float DrawingDevice::TwipsPerPixelY() const
{
    notOffered("TwipsPerPixelY");
}

void DrawingDevice::Line_(float, float, float, float, const vb::Variant&, bool, bool)
{
    notOffered("Line");
}

void DrawingDevice::Circle_(float, float, float, float, const vb::Variant&)
{
    notOffered("Circle");
}

void DrawingDevice::PaintPicture(const Picture&, float, float, const vb::Variant&,
                                 const vb::Variant&, const vb::Variant&, const vb::Variant&,
                                 const vb::Variant&, const vb::Variant&, const vb::Variant&)
{
    notOffered("PaintPicture");
}

void DrawingDevice::Refresh()
{
    notOffered("Refresh");
}

void DrawingDevice::NewPage()
{
    notOffered("NewPage");
}

void DrawingDevice::EndDoc()
{
    notOffered("EndDoc");
}

qint32 DrawingDevice::Page() const
{
    notOffered("Page");
}

QString DrawingDevice::DeviceName() const
{
    notOffered("DeviceName");
}

bool DrawingDevice::printsDosCodePage() const
{
    // The match is case-insensitive and anywhere in the name, so both "Laser-gt" and "X-GT 2"
    // count.
    return DeviceName().contains(QStringLiteral("-GT"), Qt::CaseInsensitive);
}

bool isMissing(const vb::Variant& v)
{
    return v.isEmpty() || vb::isMissingArgument(v);
}

} // namespace gdi
