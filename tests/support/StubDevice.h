#pragma once

#include "platform/gdi/DrawingDevice.h"

#include <QStringList>

namespace vortest {

// A drawing device with a kind and a name of the test's choosing. It keeps what is set
// on it and writes down what reaches it in `log`: "Line x1,y1,x2,y2[ box][ fill]",
// "Circle x1,y1,x2,y2", "N" for a new page, "E" for the end of the document (page
// items under test add their own entries). Fields lay out text at 15 twips a pixel.
class StubDevice : public gdi::DrawingDevice
{
public:
    explicit StubDevice(Kind kind, QString name = QStringLiteral("Recorder"))
        : m_kind(kind), m_name(std::move(name))
    {}
    Kind deviceKind() const override { return m_kind; }
    gdi::HDC hdc() const override { return nullptr; }
    QString DeviceName() const override { return m_name; }
    float TwipsPerPixelX() const override { return 15.0f; }
    float TwipsPerPixelY() const override { return 15.0f; }
    qint32 ScaleMode() const override { return scaleMode; }
    void setScaleMode(qint32 v) override { scaleMode = v; }
    qint32 DrawMode() const override { return drawMode; }
    void setDrawMode(qint32 v) override { drawMode = v; }
    qint32 DrawStyle() const override { return drawStyle; }
    void setDrawStyle(qint32 v) override { drawStyle = v; }
    qint32 DrawWidth() const override { return drawWidth; }
    void setDrawWidth(qint32 v) override { drawWidth = v; }
    qint32 ForeColor() const override { return foreColor; }
    void setForeColor(qint32 v) override { foreColor = v; }
    qint32 FillColor() const override { return fillColor; }
    void setFillColor(qint32 v) override { fillColor = v; }
    qint32 FillStyle() const override { return fillStyle; }
    void setFillStyle(qint32 v) override { fillStyle = v; }
    void Line_(float x1, float y1, float x2, float y2, const vb::Variant&, bool box,
               bool fill) override
    {
        log << QStringLiteral("Line %1,%2,%3,%4%5%6")
                   .arg(x1)
                   .arg(y1)
                   .arg(x2)
                   .arg(y2)
                   .arg(box ? QStringLiteral(" box") : QString())
                   .arg(fill ? QStringLiteral(" fill") : QString());
    }
    void Circle_(float x1, float y1, float x2, float y2, const vb::Variant&) override
    {
        log << QStringLiteral("Circle %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void NewPage() override { log << QStringLiteral("N"); }
    void EndDoc() override { log << QStringLiteral("E"); }

    qint32 scaleMode = 1, drawMode = 0, drawStyle = 0, drawWidth = 0, foreColor = -1,
           fillColor = -1, fillStyle = -1;
    QStringList log;

private:
    Kind m_kind;
    QString m_name;
};

} // namespace vortest
