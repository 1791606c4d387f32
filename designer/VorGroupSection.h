#pragma once

#include "platform/vb/Units.h"

#include "designer/SectionCanvas.h"

#include <QWidget>

class QLabel;
class VorSection;
class Vorbook;

// The band of one section in a designer window: a caption strip with the section's
// name, the section's canvas under it and a grip along the lower edge that drags the
// section's height in whole millimetres. Positions and heights are in twips, as the
// window lays its bands out; the canvas part is always a whole number of millimetres.
namespace editing {
class ReportEditor;
}

class VorGroupSection : public QWidget
{
    Q_OBJECT
public:
    explicit VorGroupSection(QWidget* parent = nullptr);
    ~VorGroupSection() override;

    static constexpr double TwipsPerMm = vb::TwipsPerMillimetre;

    bool fResizing = false;

    SectionCanvas* Canvas() const { return m_canvas; }
    bool IsActive() const { return m_active; }
    std::shared_ptr<IVorObject> SelectedObject() const { return m_canvas->SelectedObject(); }
    // The band's height in twips.
    qint32 Height() const;
    // The canvas height in whole millimetres; writing (1 or more) sizes the band and
    // the section and raises SectionSize(true).
    qint32 SectionHeight() const;
    void setSectionHeight(qint32 mm);
    QString Caption() const;
    void setCaption(const QString& caption);
    // The smallest band: the caption and the frame, as whole millimetres of twips.
    float MinHeight() const;

    VorSection* VorSect() const { return m_section; }
    void setVorSect(VorSection* section);
    void Init(Vorbook* report, editing::ReportEditor* editor);
    void Cls() { m_canvas->Cls(); }
    // Places the band in its container, in twips.
    void Move(double left, double top, double width, double height);
    void Destroy();
    void DrawRuler(float x, int mode) { m_canvas->DrawRuler(x, mode); }

    // The band's height for a requested one in twips: whole millimetres of canvas,
    // never below MinHeight.
    double SnapBandHeight(double h) const;
    // A drag of the height grip to Y (twips from the band's top).
    void ResizeBand(double Y, bool Final);
    // Ends a drag of the height grip as its release at the last point would: the band
    // keeps the height it shows, the section takes it and SectionSize(true) is raised.
    // Nothing happens while no drag runs.
    void EndResize();

    void setActive(bool active);
    float twipsPerPixel() const;

Q_SIGNALS:
    void SelChanged();
    void ShowMenu();
    void DblClick();
    void SectionSize(bool Final);
    void MouseMove(int button, int shift, float x, float y);
    void FocusGained();
    void FocusLost();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutChildren();
    void finishResize(double Y);
    double canvasHeightTwips() const;
    void setCanvasHeightTwips(double twips);
    int pixels(double twips) const;

    QLabel* m_caption = nullptr;
    SectionCanvas* m_canvas = nullptr;
    VorSection* m_section = nullptr;
    Vorbook* m_report = nullptr;
    bool m_active = false;
    bool m_inResize = false;
    double m_startHeight = 0;
    double m_heightTwips = 0; // the band's height as asked for, before pixel rounding
};
