/*
 * Presents the PDF writer as a QPaintDevice whose Engine does the drawing and writing. The
 * layout's paint rectangle is kept in device pixels, recomputed with each new layout, so metric
 * answers sizes without recomputing them.
 */
#include "platform/pdf/PdfDevice.h"

#include "platform/pdf/PdfEngine.h"

#include <QPageSize>
#include <climits>

namespace pdf {

Device::Device(QIODevice* out, int resolution)
    : m_out(out), m_resolution(resolution),
      m_layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()),
      m_engine(std::make_unique<Engine>(this))
{
    // A4 portrait without margins to start; at 600 dots per inch its width is about 4960 pixels.
    m_paintRect = m_layout.paintRectPixels(m_resolution);
}

Device::~Device() = default;

bool Device::setPageLayout(const QPageLayout& layout)
{
    // An invalid layout is refused and the current one stays in force.
    if (!layout.isValid())
        return false;
    m_layout = layout;
    m_paintRect = m_layout.paintRectPixels(m_resolution);
    return true;
}

bool Device::newPage()
{
    // Without an active document the engine is not asked for a page.
    return m_engine->isActive() && m_engine->newPage();
}

QString Device::errorString() const
{
    return m_engine->errorString();
}

QPaintEngine* Device::paintEngine() const
{
    return m_engine.get();
}

int Device::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_paintRect.width();
    case PdmHeight:
        return m_paintRect.height();
    case PdmWidthMM:
        return qRound(m_layout.paintRect(QPageLayout::Millimeter).width());
    case PdmHeightMM:
        return qRound(m_layout.paintRect(QPageLayout::Millimeter).height());
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_resolution;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    // Any metric not listed gives 0.
    return 0;
}

} // namespace pdf
