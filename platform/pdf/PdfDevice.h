#pragma once

#include <QPageLayout>
#include <QPaintDevice>
#include <QString>
#include <memory>

class QIODevice;

namespace pdf {

class Engine;

// A PDF document as a paint device: QPainter draws on its pages in device pixels at the
// device's resolution, from the top-left corner of the page layout's paint rectangle,
// and the file is written as the pages are finished. The document begins with
// QPainter::begin and ends with QPainter::end; the output device is opened for writing
// when it is not open yet. Paper and orientation come from a QPageLayout, as
// QPdfWriter takes them; a new layout applies from the next page on.
class Device : public QPaintDevice
{
public:
    explicit Device(QIODevice* out, int resolution = 600);
    ~Device() override;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    int resolution() const { return m_resolution; }
    void setTitle(const QString& title) { m_title = title; }
    QString title() const { return m_title; }
    bool setPageLayout(const QPageLayout& layout);
    QPageLayout pageLayout() const { return m_layout; }
    // Finishes the page and starts the next; false while no document is open.
    bool newPage();

    QIODevice* output() const { return m_out; }
    // Why the last document could not be written whole, when QPainter::end said so
    // and the file itself was written: the font whose text could not be written.
    QString errorString() const;
    QPaintEngine* paintEngine() const override;
    Engine* engine() const { return m_engine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QIODevice* m_out;
    int m_resolution;
    QString m_title;
    QPageLayout m_layout;
    QRect m_paintRect; // of the layout, in device pixels
    std::unique_ptr<Engine> m_engine;
};

} // namespace pdf
