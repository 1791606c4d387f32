/*
 * Turns a section band's mouse input into report edits and shows the result from a retained image.
 * SectionCanvas, the widget, converts Qt events into 1/2/4 button and shift codes and into
 * millimetres. It passes them to the editing::ReportEditor acting on the band's VorObjects and
 * reports them through its MouseDown, MouseMove, SelChanged, ShowMenu and DblClick signals.
 * DesignerCanvas, the image it owns, paints the page's right edge and the rubber band of a running
 * gesture in an inverting mode, so drawing the same shape twice erases it.
 */
#include "designer/SectionCanvas.h"

#include "platform/vb/Units.h"

#include "designer/DataTypeDefaults.h"
#include "editing/ReportEditor.h"
#include "objects/ObjectClipboard.h"
#include "objects/VorObjects.h"
#include "platform/gdi/MousePointer.h"
#include "platform/vb/Convert.h"
#include "report/Vorbook.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr double TwipsPerMm = vb::TwipsPerMillimetre;

// The nearest whole millimetre, a half to the even neighbour.
qint32 whole(float mm)
{
    // For example, 2.5 mm becomes 2 and 3.5 mm becomes 4.
    return qint32(vb::roundHalfEven(double(mm)));
}

QPoint wholePoint(float x, float y)
{
    return QPoint(whole(x), whole(y));
}

// The canvas's button and modifier codes (the signals' and the tests' drivers') as Qt's.
Qt::MouseButton qtButton(int button)
{
    // Only the single codes 1, 2 and 4 map to a button. A combined code such as 3 gives
    // Qt::NoButton.
    switch (button) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::RightButton;
    case 4:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

Qt::MouseButtons qtButtons(int buttons)
{
    Qt::MouseButtons b;
    // The code is a bit mask, so 3 gives the left and right buttons together.
    if (buttons & 1)
        b |= Qt::LeftButton;
    if (buttons & 2)
        b |= Qt::RightButton;
    if (buttons & 4)
        b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers qtModifiers(int shift)
{
    // Bit 1 is Shift, bit 2 is Control and bit 4 is Alt, so 3 gives Shift with Control.
    Qt::KeyboardModifiers m;
    if (shift & 1)
        m |= Qt::ShiftModifier;
    if (shift & 2)
        m |= Qt::ControlModifier;
    if (shift & 4)
        m |= Qt::AltModifier;
    return m;
}
} // namespace

int vbButton(Qt::MouseButton button)
{
    // This is the inverse of qtButton. Any other Qt button, such as a side button, becomes 0, and
    // the press then matches neither the left nor the right button case.
    switch (button) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

int vbButtons(Qt::MouseButtons buttons)
{
    // For example, the left and middle buttons held together give 1 | 4 = 5.
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
           (buttons & Qt::MiddleButton ? 4 : 0);
}

int vbShift(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// --- the retained image ---------------------------------------------------------

DesignerCanvas::DesignerCanvas(SectionCanvas& widget)
    : ImageCanvas(1, 1, widget.logicalDpiX()), m_widget(widget)
{
    // The background of the section and the first pen, as a scroll-bar area and an
    // inactive caption look.
    box().setBackColor(gdi::RGB(0xF0, 0xF0, 0xF0));
    box().setForeColor(gdi::RGB(0xBF, 0xCD, 0xDB));
    box().Cls();
}

void DesignerCanvas::Cls()
{
    ImageCanvas::Cls();
    // Without a report only the cleared image remains, so a detached canvas shows no page edge.
    if (!ParentReport)
        return;
    // The page's right edge, in red, so objects are kept inside the printed width.
    setDrawWidth(1);
    setDrawStyle(0);
    setDrawMode(gdi::R2_COPYPEN);
    setScaleMode(6);
    // An Orientation of 2 takes the page height as the printed width. The line spans the whole
    // scale height of the image.
    const float x = float(ParentReport->Orientation == 2 ? ParentReport->PageHeight()
                                                         : ParentReport->PageWidth());
    setForeColor(gdi::RGB(255, 0, 0));
    DrawLine(x, 0, x, box().ScaleHeight());
}

void DesignerCanvas::setStatus(qint32 status)
{
    // The band must be erased at its last point before m_band is cleared, because DrawRubberBand
    // draws nothing once the band is None.
    if (status == 0) {
        DrawRubberBand(lastX, lastY);
        m_band = Band::None;
    } else if (const editing::ReportEditor* editor = m_widget.editor()) {
        m_band = bandFor(editor->tool(), editor->gesture());
    }
    ImageCanvas::setStatus(status);
}

DesignerCanvas::Band DesignerCanvas::bandFor(editing::Tool tool, editing::Gesture gesture)
{
    using editing::Gesture;
    using editing::Tool;
    // A rubber-band selection draws the dotted rectangle. Of the draw gestures, circles draw an
    // ellipse, lines draw a line, Select draws nothing, and fields, rich text and rectangles draw
    // a box.
    if (gesture == Gesture::RubberBand)
        return Band::Selection;
    if (gesture != Gesture::Draw)
        return Band::None;
    switch (tool) {
    case Tool::Circle:
        return Band::Ellipse;
    case Tool::Line:
        return Band::Line;
    case Tool::Select:
        return Band::None;
    case Tool::Field:
    case Tool::RichText:
    case Tool::Rectangle:
        break;
    }
    return Band::Box;
}

void DesignerCanvas::setMousePointer(qint32 pointer)
{
    ImageCanvas::setMousePointer(pointer);
    m_widget.applyPointer(pointer);
}

void DesignerCanvas::rubberPen(bool dotted)
{
    setDrawWidth(1);
    // R2_NOT inverts the pixels it touches, so drawing a shape a second time at the same place
    // restores the image beneath it.
    setDrawMode(gdi::R2_NOT);
    setDrawStyle(dotted ? 2 : 0);
    setFillStyle(1);
    setScaleMode(6);
}

void DesignerCanvas::DrawRubberRect(float X, float Y)
{
    // A band of zero size is neither drawn nor erased, so draws and erases stay paired. The first
    // move after a press therefore erases nothing, because lastX and lastY still equal the anchor.
    if (X == anchorX && Y == anchorY)
        return;
    rubberPen(m_band == Band::Selection);
    DrawRectangle(anchorX, anchorY, X, Y);
}

void DesignerCanvas::DrawRubberLine(float X, float Y)
{
    if (X == anchorX && Y == anchorY)
        return;
    rubberPen(false);
    DrawLine(anchorX, anchorY, X, Y);
}

void DesignerCanvas::DrawRubberEllipse(float X, float Y)
{
    if (X == anchorX && Y == anchorY)
        return;
    rubberPen(false);
    DrawCircle(anchorX, anchorY, X, Y);
}

void DesignerCanvas::DrawRubberBand(float X, float Y)
{
    if (m_band == Band::None)
        return;
    // Used by setStatus to erase. Unlike drawBand, it refreshes the widget at once.
    drawBand(X, Y);
    Refresh();
}

void DesignerCanvas::drawBand(float X, float Y)
{
    // drawBand does not refresh, so mouseMove can erase and redraw and then ask for a single
    // refresh.
    switch (m_band) {
    case Band::Box:
    case Band::Selection:
        DrawRubberRect(X, Y);
        break;
    case Band::Ellipse:
        DrawRubberEllipse(X, Y);
        break;
    case Band::Line:
        DrawRubberLine(X, Y);
        break;
    case Band::None:
        break;
    }
}

// --- the widget -----------------------------------------------------------------

SectionCanvas::SectionCanvas(QWidget* parent) : QWidget(parent), m_canvas(*this)
{
    // paintEvent covers every pixel of the exposed area itself, so Qt does not need to clear it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves with no button held must reach mouseMove, which ends a gesture whose release went
    // elsewhere and emits MouseMove.
    setMouseTracking(true);
    // A refresh of the image schedules a repaint of the widget.
    m_canvas.box().onRefresh = [this] { update(); };
}

SectionCanvas::~SectionCanvas()
{
    Destroy();
}

void SectionCanvas::Destroy()
{
    // The objects are unhooked from this canvas in both directions, so neither side keeps a
    // pointer to the other.
    if (VorObjects* objs = m_canvas.VorObjs()) {
        objs->SetCanvas(nullptr);
        m_canvas.setVorObjs(nullptr);
    }
    m_canvas.ParentReport = nullptr;
    // With the report and editor cleared, the mouse handlers return early and Cls draws no page
    // edge.
    m_editor = nullptr;
    m_canvas.Cls();
    update();
}

float SectionCanvas::toMillimetresX(double px) const
{
    // The conversion goes pixels to twips to millimetres. With 15 twips per pixel, 100 px is 1500
    // twips, about 26.5 mm.
    return float(px * m_canvas.box().twipsPerPixel() / TwipsPerMm);
}

float SectionCanvas::toMillimetresY(double py) const
{
    return float(py * m_canvas.box().twipsPerPixel() / TwipsPerMm);
}

int SectionCanvas::toPixelsY(double mm) const
{
    // This is the inverse of toMillimetresY, rounded half to even to a whole pixel.
    return int(vb::roundHalfEven(mm * TwipsPerMm / m_canvas.box().twipsPerPixel()));
}

void SectionCanvas::paintEvent(QPaintEvent* event)
{
    // Only shows the retained image: drawing happens when the objects change.
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), m_canvas.image(), event->rect());
    const QRect img(QPoint(0, 0), m_canvas.image().size());
    // Any part of the exposed area beyond the image is filled with the same grey the canvas
    // background uses.
    if (!img.contains(event->rect()))
        p.fillRect(QRegion(event->rect()).subtracted(img).boundingRect(), QColor(0xF0, 0xF0, 0xF0));
}

void SectionCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The image keeps the largest size the canvas had; growing past it redraws.
    if (width() > m_largestWidth || height() > m_largestHeight) {
        m_largestWidth = qMax(m_largestWidth, width());
        m_largestHeight = qMax(m_largestHeight, height());
        m_canvas.box().resizePixels(m_largestWidth, m_largestHeight);
        m_canvas.DrawAll();
    }
}

void SectionCanvas::applyPointer(qint32 pointer)
{
    switch (pointer) {
    case gdi::pointer::SizeNESW:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case gdi::pointer::SizeNS:
        setCursor(Qt::SizeVerCursor);
        break;
    case gdi::pointer::SizeNWSE:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case gdi::pointer::SizeWE:
        setCursor(Qt::SizeHorCursor);
        break;
    case gdi::pointer::SizeAll:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        // Any other pointer unsets the widget's own cursor, so the widget shows its parent's
        // cursor.
        unsetCursor();
        break;
    }
}

void SectionCanvas::resetToolCursor()
{
    // Override cursors stack, so one restore could leave an older tool cursor in place. The loop
    // empties the stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void SectionCanvas::mousePressEvent(QMouseEvent* event)
{
    mousePress(vbButton(event->button()), vbShift(event->modifiers()),
               toMillimetresX(event->position().x()), toMillimetresY(event->position().y()));
}

void SectionCanvas::mouseMoveEvent(QMouseEvent* event)
{
    // A move has no single button, so the held buttons are passed as a mask.
    mouseMove(vbButtons(event->buttons()), vbShift(event->modifiers()),
              toMillimetresX(event->position().x()), toMillimetresY(event->position().y()));
}

void SectionCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    mouseRelease(vbButton(event->button()), vbShift(event->modifiers()),
                 toMillimetresX(event->position().x()), toMillimetresY(event->position().y()));
}

void SectionCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a press as well, and the double click ends
    // as a click does. Its own release comes after the dialog the window opens on it,
    // or never reaches the canvas: the gesture the press began ends here, so the dialog
    // finds the canvas idle and nothing follows the pointer once it is closed.
    mousePressEvent(event);
    mouseReleaseEvent(event);
    Q_EMIT DblClick();
}

void SectionCanvas::mousePress(int button, int shift, float x, float y)
{
    // MouseDown is emitted before the checks, so listeners hear every press, even on a canvas
    // without objects, report or editor.
    Q_EMIT MouseDown(button, shift, x, y);
    VorObjects* objs = m_canvas.VorObjs();
    if (!objs || !m_canvas.ParentReport || !m_editor)
        return;
    // Another button while one is held: the gesture of the first ends before this
    // press starts anything (its rubber band is taken away from where it was drawn).
    endGesture();
    using editing::Tool;
    // The editor works in whole millimetres. New objects take their size from the first row of the
    // field defaults, or from a default-constructed row when there are none.
    const QPoint at = wholePoint(x, y);
    const Tool tool = m_editor->tool();
    const DataTypeDefault size = m_defaults ? m_defaults->Get(0) : DataTypeDefault{};
    if (button == 1) {
        // Anchor and last point start equal, so the band's first erase is skipped by the zero-size
        // check.
        m_canvas.anchorX = m_canvas.lastX = float(at.x());
        m_canvas.anchorY = m_canvas.lastY = float(at.y());
        // Creation tools return here. Fields and rich text exist after the click, so their
        // selection is announced now, while a shape's selection follows at release through
        // gestureEnded.
        if (tool != Tool::Select) {
            // A field or rich text is made by the click; a shape's box is dragged out.
            if (tool == Tool::Field || tool == Tool::RichText)
                resetToolCursor();
            m_editor->press(*objs, Qt::LeftButton, qtModifiers(shift), at,
                            QSize(size.Width, size.Height));
            if (tool == Tool::Field || tool == Tool::RichText)
                Q_EMIT SelChanged();
            return;
        }
    }
    resetToolCursor();
    // SelChanged fires only when the number of selected objects changed, so a different selection
    // of the same size is not reported.
    const qint16 before = objs->SelCount();
    m_editor->press(*objs, qtButton(button), qtModifiers(shift), at,
                    QSize(size.Width, size.Height));
    if (objs->SelCount() != before)
        Q_EMIT SelChanged();
    if (button == 2) {
        // The unrounded click point is kept for Paste, which rounds it, so pasted objects land
        // where the context menu was opened.
        m_canvas.PasteX = x;
        m_canvas.PasteY = y;
        Q_EMIT ShowMenu();
    }
}

void SectionCanvas::mouseMove(int button, int shift, float x, float y)
{
    VorObjects* objs = m_canvas.VorObjs();
    // Without objects the move still ends a stale gesture, but the editor is not called.
    if (!m_canvas.ParentReport || !m_editor)
        return;
    const QPoint at = wholePoint(x, y);
    using editing::Gesture;
    // With no button held the editor ends a gesture whose release went elsewhere.
    if (button == 0)
        endGesture();
    if (objs)
        m_editor->mouseMove(*objs, qtButtons(button), qtModifiers(shift), at);
    // The gesture counts only when it runs on this section's objects. A gesture held in another
    // section is neither drawn nor refreshed here.
    const Gesture here =
        objs && m_editor->gestureSection() == objs ? m_editor->gesture() : Gesture::None;
    if (here == Gesture::Draw || here == Gesture::RubberBand) {
        // The band moves: drawn away at the last point, drawn at the new one.
        m_canvas.drawBand(m_canvas.lastX, m_canvas.lastY);
        m_canvas.drawBand(float(at.x()), float(at.y()));
        if (m_canvas.band() != DesignerCanvas::Band::Ellipse)
            m_canvas.Refresh();
    } else if (here == Gesture::Resize || here == Gesture::Move) {
        m_canvas.Refresh();
    }
    // The last point moves only while a gesture runs, so the next erase hits exactly what was
    // drawn.
    if (here != Gesture::None) {
        m_canvas.lastX = float(at.x());
        m_canvas.lastY = float(at.y());
    }
    // MouseMove carries the rounded point, while MouseDown carries the raw millimetres it was
    // given.
    Q_EMIT MouseMove(button, shift, float(at.x()), float(at.y()));
}

void SectionCanvas::mouseRelease(int /*button*/, int shift, float x, float y)
{
    VorObjects* objs = m_canvas.VorObjs();
    using editing::Gesture;
    // The released button is ignored. A release ends this section's gesture whichever button
    // started it.
    const Gesture here = objs && m_editor && m_editor->gestureSection() == objs
                             ? m_editor->gesture()
                             : Gesture::None;
    if (here == Gesture::None)
        return;
    resetToolCursor();
    m_editor->release(*objs, qtModifiers(shift), wholePoint(x, y));
    gestureEnded(here);
}

void SectionCanvas::endGesture()
{
    using editing::Gesture;
    const Gesture running = m_editor ? m_editor->gesture() : Gesture::None;
    if (running == Gesture::None)
        return;
    resetToolCursor();
    // The editor ends the gesture without a release point, and the same refresh and signal follow
    // as for a release.
    m_editor->endGesture();
    gestureEnded(running);
}

void SectionCanvas::gestureEnded(editing::Gesture gesture)
{
    m_canvas.Refresh();
    // Moving and resizing leave the selection as it was. Drawing and rubber-band selection change
    // it.
    if (gesture != editing::Gesture::Move && gesture != editing::Gesture::Resize)
        Q_EMIT SelChanged();
}

// --- editing commands -----------------------------------------------------------

std::shared_ptr<IVorObject> SectionCanvas::SelectedObject() const
{
    VorObjects* objs = m_canvas.VorObjs();
    return objs ? objs->SelectedObject() : nullptr;
}

void SectionCanvas::setSelectedObject(const std::shared_ptr<IVorObject>& obj)
{
    VorObjects* objs = m_canvas.VorObjs();
    // Choosing the object that is already selected changes nothing and emits no signal.
    if (!objs || objs->SelectedObject() == obj)
        return;
    objs->SelectOnly(obj.get());
    m_canvas.Refresh();
    Q_EMIT SelChanged();
}

void SectionCanvas::SelectAll(bool fpSelected, bool fpFields, bool fpLines, bool fpRects,
                              bool fpCircles, bool fpRTFs)
{
    if (VorObjects* objs = m_canvas.VorObjs()) {
        objs->SelectAll(fpSelected, fpFields, fpLines, fpRects, fpCircles, fpRTFs);
        m_canvas.Refresh();
    }
    // SelChanged is emitted even when the canvas has no objects.
    Q_EMIT SelChanged();
}

bool SectionCanvas::DeleteSelectedObjects()
{
    VorObjects* objs = m_canvas.VorObjs();
    // When the editor deletes nothing, the method returns false and emits no signal.
    if (!objs || !m_editor || !m_editor->deleteSelected(*objs))
        return false;
    Q_EMIT SelChanged();
    return true;
}

bool SectionCanvas::Cut()
{
    VorObjects* objs = m_canvas.VorObjs();
    if (!objs || !m_editor || !m_editor->cut(*objs))
        return false;
    // Cut redraws every object onto the image before reporting the new selection.
    m_canvas.DrawAll();
    Q_EMIT SelChanged();
    return true;
}

void SectionCanvas::Copy()
{
    // Copy leaves the selection as it was, so no signal follows.
    if (VorObjects* objs = m_canvas.VorObjs(); objs && m_editor)
        m_editor->copy(*objs);
}

bool SectionCanvas::Paste()
{
    VorObjects* objs = m_canvas.VorObjs();
    // Pasting uses the point of the last right-click, rounded to whole millimetres.
    if (!objs || !m_editor || !m_editor->paste(*objs, wholePoint(m_canvas.PasteX, m_canvas.PasteY)))
        return false;
    Q_EMIT SelChanged();
    return true;
}

void SectionCanvas::RepositionObject(bool BringToFront)
{
    VorObjects* objs = m_canvas.VorObjs();
    // The image is redrawn only when the objects' order actually changed.
    if (objs && objs->RepositionObject(BringToFront))
        m_canvas.DrawAll();
}

void SectionCanvas::keyCommand(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    VorObjects* objs = m_canvas.VorObjs();
    if (!objs || !m_editor)
        return;
    // The image is refreshed and the selection reported only when the editor handled the key.
    if (m_editor->keyCommand(*objs, key, modifiers)) {
        m_canvas.Refresh();
        Q_EMIT SelChanged();
    }
}
