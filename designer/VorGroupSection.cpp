/*
 * Lays out one band of the designer: a caption label across the top, the section's canvas under
 * it, and a 30-twip grip at the bottom whose drag sets the band's height. Sizes are kept in twips
 * in m_heightTwips and become pixels through the logical DPI. layoutChildren snaps the canvas to
 * whole millimetres and rebuilds m_heightTwips from it. A drag runs from a press in the grip
 * through moves to a release or EndResize, with fResizing set throughout; each applied height goes
 * out as SectionSize, and the final one is written back to the VorSection in millimetres.
 */
#include "designer/VorGroupSection.h"

#include "common/Helpers.h"
#include "platform/vb/Convert.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {
// Twips to whole millimetres and back, both roundings to the nearest whole number.
double snapToMillimetre(double twips)
{
    // The value becomes a whole number of millimetres, then a whole number of twips, so heights
    // built from it land on the canvas's millimetre steps.
    return vb::roundHalfEven(vb::roundHalfEven(twips / VorGroupSection::TwipsPerMm) *
                             VorGroupSection::TwipsPerMm);
}
// At 96 dpi, where a pixel is 15 twips, the caption is 17 pixels high.
constexpr double CaptionHeightTwips = 255;
} // namespace

VorGroupSection::VorGroupSection(QWidget* parent) : QWidget(parent)
{
    // The band, not the canvas, holds the focus, so its focus events make it active and its key
    // handler passes the arrows on; mouse tracking lets the grip cursor show with no button held.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_caption = dialogkit::label(QString(), this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setIndent(4);
    m_caption->setMouseTracking(true);
    m_caption->installEventFilter(this);
    m_caption->setFixedHeight(pixels(CaptionHeightTwips));
    m_canvas = new SectionCanvas(this);
    m_canvas->setFocusPolicy(Qt::NoFocus);
    connect(m_canvas, &SectionCanvas::SelChanged, this, &VorGroupSection::SelChanged);
    connect(m_canvas, &SectionCanvas::ShowMenu, this, &VorGroupSection::ShowMenu);
    connect(m_canvas, &SectionCanvas::DblClick, this, &VorGroupSection::DblClick);
    connect(m_canvas, &SectionCanvas::MouseMove, this, &VorGroupSection::MouseMove);
    // A press on the canvas of an inactive band makes the band active first.
    connect(m_canvas, &SectionCanvas::MouseDown, this, [this] {
        if (!m_active)
            setFocus(Qt::MouseFocusReason);
    });
    setActive(false);
    m_heightTwips = 1000;
    resize(200, pixels(m_heightTwips));
}

VorGroupSection::~VorGroupSection()
{
    // ~QWidget deletes the children only after this body, so the canvas still exists here to let
    // go of its objects.
    Destroy();
}

float VorGroupSection::twipsPerPixel() const
{
    // At 96 dpi this gives 15 twips per pixel; qMax keeps a zero DPI from dividing by zero.
    return 1440.0f / float(qMax(1, logicalDpiY()));
}

int VorGroupSection::pixels(double twips) const
{
    return int(vb::roundHalfEven(twips / twipsPerPixel()));
}

qint32 VorGroupSection::Height() const
{
    return qint32(vb::roundHalfEven(height() * twipsPerPixel()));
}

double VorGroupSection::canvasHeightTwips() const
{
    // The fixed parts are the canvas's top (255 twips) and the 30-twip grip, 285 twips in all, the
    // same split layoutChildren uses to rebuild the band.
    return m_heightTwips - (CaptionHeightTwips + 15 + 30 - 15);
}

void VorGroupSection::setCanvasHeightTwips(double twips)
{
    // rest = band height - canvas height stays as it is.
    m_heightTwips = twips + (m_heightTwips - canvasHeightTwips());
    // Qt sends no resize event when the pixel height stays the same, so the children are laid out
    // explicitly.
    resize(width(), pixels(m_heightTwips));
    layoutChildren();
}

qint32 VorGroupSection::SectionHeight() const
{
    return qint32(vb::roundHalfEven(canvasHeightTwips() / TwipsPerMm));
}

void VorGroupSection::setSectionHeight(qint32 mm)
{
    // Zero and negative heights are ignored, leaving band and section as they were.
    if (mm < 1)
        return;
    setCanvasHeightTwips(mm * TwipsPerMm);
    if (m_section)
        m_section->Height = mm;
    Q_EMIT SectionSize(true);
}

QString VorGroupSection::Caption() const
{
    return m_caption->text();
}

void VorGroupSection::setCaption(const QString& caption)
{
    m_caption->setText(caption);
}

float VorGroupSection::MinHeight() const
{
    return float(snapToMillimetre(CaptionHeightTwips + 30));
}

double VorGroupSection::SnapBandHeight(double h) const
{
    const double c = CaptionHeightTwips;
    // Caption and grip stay fixed and only the canvas part is snapped, so the result is 285 twips
    // plus whole millimetres.
    const double r = c + 30 + snapToMillimetre(h - c - 30);
    return r < MinHeight() ? MinHeight() : r;
}

void VorGroupSection::setVorSect(VorSection* section)
{
    if (section == m_section)
        return;
    m_section = section;
    if (section) {
        setCanvasHeightTwips(section->Height * TwipsPerMm);
        setCaption(section->Name());
        m_canvas->setVorObjs(&section->VorObjs());
        m_canvas->DrawAll();
    } else {
        setCaption(QString());
        m_canvas->Cls();
        m_canvas->setVorObjs(nullptr);
    }
}

void VorGroupSection::Init(Vorbook* report, editing::ReportEditor* editor)
{
    // The section is dropped directly, not through setVorSect, so the caption and the canvas's
    // objects stay until the next setVorSect, which is then never skipped as a repeat.
    m_section = nullptr;
    fResizing = false;
    setActive(false);
    m_report = report;
    m_canvas->setParentReport(report);
    m_canvas->setEditor(editor);
    // Cls comes after the report is set, so the page-edge line can be drawn for it.
    m_canvas->Cls();
}

void VorGroupSection::Move(double left, double top, double width, double height)
{
    const float tpp = twipsPerPixel();
    // A negative height keeps the band's height; the other three values are always applied.
    if (height >= 0)
        m_heightTwips = height;
    setGeometry(int(vb::roundHalfEven(left / tpp)), int(vb::roundHalfEven(top / tpp)),
                int(vb::roundHalfEven(width / tpp)), pixels(m_heightTwips));
    layoutChildren();
}

void VorGroupSection::Destroy()
{
    m_section = nullptr;
    m_report = nullptr;
    if (m_canvas)
        m_canvas->Destroy();
}

void VorGroupSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void VorGroupSection::layoutChildren()
{
    // The resize below can send a resize event back here; the flag stops a second layout inside
    // the first.
    if (m_inResize)
        return;
    m_inResize = true;
    if (m_heightTwips < MinHeight())
        m_heightTwips = MinHeight();
    // Caption at (15, 15), the canvas right under it, the grip below the canvas.
    const int edge = pixels(15);
    m_caption->setGeometry(edge, edge, qMax(1, width() - 2 * edge), pixels(CaptionHeightTwips));
    const double canvasTop = 15 + CaptionHeightTwips - 15;
    // Example: 400 twips of band leave 100 twips for the canvas before snapping; the band is then
    // rebuilt as 285 twips plus the snapped canvas.
    const double canvasHeight = snapToMillimetre(m_heightTwips - (15 + CaptionHeightTwips + 30));
    m_canvas->setGeometry(edge, pixels(canvasTop), qMax(1, width() - 2 * edge),
                          qMax(1, pixels(canvasHeight)));
    m_heightTwips = canvasTop + canvasHeight + 30;
    if (height() != pixels(m_heightTwips))
        resize(width(), pixels(m_heightTwips));
    m_inResize = false;
}

void VorGroupSection::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // The frame in the colours of an active or inactive window caption.
    p.setPen(QPen(palette().color(m_active ? QPalette::Highlight : QPalette::Mid), 1));
    // Shrunk by one pixel on the right and bottom so the 1-pixel pen draws the frame inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void VorGroupSection::setActive(bool active)
{
    m_active = active;
    QPalette pal = m_caption->palette();
    pal.setColor(QPalette::Window, active ? QColor(0x99, 0xB4, 0xD1) : QColor(0xBF, 0xCD, 0xDB));
    pal.setColor(QPalette::WindowText, active ? Qt::black : QColor(0x43, 0x4E, 0x54));
    m_caption->setPalette(pal);
    QFont f = m_caption->font();
    f.setBold(active);
    m_caption->setFont(f);
    update();
}

void VorGroupSection::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    setActive(true);
    Q_EMIT FocusGained();
}

void VorGroupSection::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A context menu takes the focus for a moment; the band stays the active one.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    setActive(false);
    Q_EMIT FocusLost();
}

void VorGroupSection::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        // The canvas takes no focus, so the arrow keys reach it only through here.
        m_canvas->keyCommand(Qt::Key(event->key()), event->modifiers());
        break;
    default:
        QWidget::keyPressEvent(event);
        break;
    }
}

void VorGroupSection::mousePressEvent(QMouseEvent* event)
{
    // Another button while the grip is held: the drag ends where it stands, and this
    // press starts nothing.
    if (fResizing) {
        EndResize();
        return;
    }
    const double y = event->position().y() * twipsPerPixel();
    // Only a press in the bottom 30 twips starts a drag; at 96 dpi that is the last 2 pixel rows.
    if (y < Height() - 30)
        return;
    m_startHeight = Height();
    // The drag is announced as a move to (-1, -1), which no point of the canvas has, since its
    // coordinates start at 0.
    Q_EMIT MouseMove(vbButton(event->button()), vbShift(event->modifiers()), -1, -1);
    m_canvas->SelectAll(false, true, true, true, true, true);
    fResizing = true;
}

void VorGroupSection::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer's distance from the band's top, in twips, serves directly as the wanted band
    // height.
    const double y = event->position().y() * twipsPerPixel();
    if (fResizing) {
        // With no button held the release went elsewhere (a window that opened, say):
        // the drag ends where it last stood, and this move only moves the pointer.
        if (event->buttons() == Qt::NoButton)
            EndResize();
        else
            ResizeBand(y, false);
        if (fResizing)
            return;
    }
    if (y >= Height() - 30)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void VorGroupSection::mouseReleaseEvent(QMouseEvent* event)
{
    if (fResizing)
        finishResize(event->position().y() * twipsPerPixel());
}

void VorGroupSection::EndResize()
{
    // The height applied last is already a snapped one, so the release there keeps it.
    if (fResizing)
        finishResize(m_heightTwips);
}

void VorGroupSection::finishResize(double Y)
{
    // Idle before the events go out: what answers them (a layout, the changed mark)
    // finds the drag over.
    fResizing = false;
    ResizeBand(Y, true);
    if (m_section)
        m_section->Height = SectionHeight();
    unsetCursor();
    m_canvas->DrawAll();
}

void VorGroupSection::ResizeBand(double Y, bool Final)
{
    // A move back to the height last applied sends nothing; a final call always goes on.
    if (Y == m_startHeight && !Final)
        return;
    const double h = SnapBandHeight(Y);
    if (m_heightTwips != h) {
        m_startHeight = h;
        m_heightTwips = h;
        resize(width(), pixels(h));
        layoutChildren();
        Q_EMIT SectionSize(Final);
    } else if (Final) {
        Q_EMIT SectionSize(true);
    }
}

bool VorGroupSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_caption) {
        if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            const double tpp = twipsPerPixel();
            const double x = me->position().x() * tpp;
            // Measured from the canvas's top, so a point on the caption is negative: at 96 dpi,
            // caption row 0 gives (0 + 1) * 15 - 17 * 15 = -240 twips.
            const double y = (me->position().y() + m_caption->y()) * tpp - m_canvas->y() * tpp;
            Q_EMIT MouseMove(vbButtons(me->buttons()), vbShift(me->modifiers()),
                             float(x / TwipsPerMm), float(y / TwipsPerMm));
        } else if (event->type() == QEvent::MouseButtonPress) {
            setFocus(Qt::MouseFocusReason);
        }
    }
    // The base filter returns false, so the caption still gets every event seen here.
    return QWidget::eventFilter(watched, event);
}
