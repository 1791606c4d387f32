#include "designer/SectionCanvas.h"

#include "platform/vb/Units.h"

#include "designer/DataTypeDefaults.h"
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
    return qint32(vb::roundHalfEven(double(mm)));
}
} // namespace

int vbButton(Qt::MouseButton button)
{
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
    if (!ParentReport)
        return;
    // The page's right edge, in red, so objects are kept inside the printed width.
    setDrawWidth(1);
    setDrawStyle(0);
    setDrawMode(gdi::R2_COPYPEN);
    setScaleMode(6);
    const float x = float(ParentReport->Orientation == 2 ? ParentReport->PageHeight()
                                                         : ParentReport->PageWidth());
    setForeColor(gdi::RGB(255, 0, 0));
    DrawLine(x, 0, x, box().ScaleHeight());
}

void DesignerCanvas::setStatus(qint32 status)
{
    if (status == 0)
        DrawRubberBand(Status());
    ImageCanvas::setStatus(status);
}

void DesignerCanvas::setMousePointer(qint32 pointer)
{
    ImageCanvas::setMousePointer(pointer);
    m_widget.applyPointer(pointer);
}

void DesignerCanvas::rubberPen(bool dotted)
{
    setDrawWidth(1);
    setDrawMode(gdi::R2_NOT);
    setDrawStyle(dotted ? 2 : 0);
    setFillStyle(1);
    setScaleMode(6);
}

void DesignerCanvas::DrawRubberRect(float X, float Y)
{
    if (X == anchorX && Y == anchorY)
        return;
    rubberPen(Status() == 8);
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

void DesignerCanvas::DrawRubberBand(qint32 mode)
{
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 8:
        DrawRubberRect(lastX, lastY);
        break;
    case 4:
        DrawRubberEllipse(lastX, lastY);
        break;
    case 5:
        DrawRubberLine(lastX, lastY);
        break;
    default:
        return;
    }
    Refresh();
}

// --- the widget -----------------------------------------------------------------

SectionCanvas::SectionCanvas(QWidget* parent) : QWidget(parent), m_canvas(*this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_canvas.box().onRefresh = [this] { update(); };
}

SectionCanvas::~SectionCanvas()
{
    Destroy();
}

void SectionCanvas::Destroy()
{
    if (VorObjects* objs = m_canvas.VorObjs()) {
        objs->SetCanvas(nullptr);
        m_canvas.setVorObjs(nullptr);
    }
    m_canvas.ParentReport = nullptr;
    m_canvas.Cls();
    update();
}

float SectionCanvas::toMillimetresX(double px) const
{
    return float(px * m_canvas.box().twipsPerPixel() / TwipsPerMm);
}

float SectionCanvas::toMillimetresY(double py) const
{
    return float(py * m_canvas.box().twipsPerPixel() / TwipsPerMm);
}

int SectionCanvas::toPixelsY(double mm) const
{
    return int(vb::roundHalfEven(mm * TwipsPerMm / m_canvas.box().twipsPerPixel()));
}

void SectionCanvas::paintEvent(QPaintEvent* event)
{
    // Only shows the retained image: drawing happens when the objects change.
    QPainter p(this);
    p.drawImage(event->rect().topLeft(), m_canvas.image(), event->rect());
    const QRect img(QPoint(0, 0), m_canvas.image().size());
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
        unsetCursor();
        break;
    }
}

void SectionCanvas::resetToolCursor()
{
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
    Q_EMIT MouseDown(button, shift, x, y);
    VorObjects* objs = m_canvas.VorObjs();
    Vorbook* report = m_canvas.ParentReport;
    if (!objs || !report)
        return;
    const qint32 X = whole(x), Y = whole(y);
    if (button == 1) {
        m_canvas.anchorX = m_canvas.lastX = float(X);
        m_canvas.anchorY = m_canvas.lastY = float(Y);
        if (report->Status == 1 || report->Status == 2) {
            resetToolCursor();
            const DataTypeDefault size = m_defaults ? m_defaults->Get(0) : DataTypeDefault{};
            if (report->Status == 1)
                objs->AddNewField(X, Y, X + size.Width, Y + size.Height, true);
            else
                objs->AddNewRTF(X, Y, X + size.Width, Y + size.Height, true);
            m_canvas.setStatus(0);
            report->Status = 0;
            Q_EMIT SelChanged();
            return;
        }
        if (report->Status >= 3 && report->Status <= 5) {
            m_canvas.setStatus(report->Status);
            return;
        }
    }
    if (report->Status == 0)
        m_canvas.setStatus(0);
    resetToolCursor();
    const qint16 before = objs->SelCount();
    objs->BeginMouseAction(qint16(button), qint16(shift), X, Y);
    if (objs->SelCount() != before)
        Q_EMIT SelChanged();
    if (button == 2) {
        m_canvas.PasteX = x;
        m_canvas.PasteY = y;
        Q_EMIT ShowMenu();
    }
}

void SectionCanvas::mouseMove(int button, int shift, float x, float y)
{
    Vorbook* report = m_canvas.ParentReport;
    VorObjects* objs = m_canvas.VorObjs();
    if (!report)
        return;
    const qint32 X = whole(x), Y = whole(y);
    if (report->Status == 0) {
        m_canvas.setStatus(0);
        if (objs)
            objs->UpdateMousePointer(qint16(button), qint16(shift), X, Y);
    }
    const qint32 mode = m_canvas.Status();
    switch (mode) {
    case 1:
    case 2:
    case 3:
    case 8:
        m_canvas.DrawRubberRect(m_canvas.lastX, m_canvas.lastY);
        m_canvas.DrawRubberRect(float(X), float(Y));
        m_canvas.Refresh();
        break;
    case 4:
        m_canvas.DrawRubberEllipse(m_canvas.lastX, m_canvas.lastY);
        m_canvas.DrawRubberEllipse(float(X), float(Y));
        break;
    case 5:
        m_canvas.DrawRubberLine(m_canvas.lastX, m_canvas.lastY);
        m_canvas.DrawRubberLine(float(X), float(Y));
        m_canvas.Refresh();
        break;
    case 6:
        if (objs)
            objs->ResizeByHandle(X, Y);
        m_canvas.Refresh();
        break;
    case 7:
        if (objs)
            objs->MoveSelection(X - qint32(m_canvas.lastX), Y - qint32(m_canvas.lastY), 0, 0);
        m_canvas.Refresh();
        break;
    default:
        break;
    }
    if (mode != 0) {
        m_canvas.lastX = float(X);
        m_canvas.lastY = float(Y);
    }
    Q_EMIT MouseMove(button, shift, float(X), float(Y));
}

void SectionCanvas::mouseRelease(int /*button*/, int shift, float x, float y)
{
    const qint32 mode = m_canvas.Status();
    if (mode == 0)
        return;
    VorObjects* objs = m_canvas.VorObjs();
    Vorbook* report = m_canvas.ParentReport;
    const qint32 X = whole(x), Y = whole(y);
    const qint32 aX = qint32(m_canvas.anchorX), aY = qint32(m_canvas.anchorY);
    m_canvas.setStatus(0);
    if (report)
        report->Status = 0;
    resetToolCursor();
    if (!objs)
        return;
    switch (mode) {
    case 3:
        objs->AddNewShape(1, aX, aY, X, Y, true);
        break;
    case 4:
        objs->AddNewShape(2, aX, aY, X, Y, true);
        break;
    case 5:
        objs->AddNewShape(0, aX, aY, X, Y, true);
        break;
    case 1:
        objs->AddNewField(aX, aY, X, Y, true);
        break;
    case 2:
        objs->AddNewRTF(aX, aY, X, Y, true);
        break;
    case 6:
        objs->EndMoveSelection();
        break;
    case 7:
        objs->MoveSelection(X - qint32(m_canvas.lastX), Y - qint32(m_canvas.lastY), 0, 0);
        objs->EndMoveSelection();
        break;
    case 8:
        objs->SelectObjectsInRange(aX, aY, X, Y, qint16(shift));
        break;
    default:
        break;
    }
    m_canvas.Refresh();
    if (mode != 6 && mode != 7)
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
    Q_EMIT SelChanged();
}

bool SectionCanvas::DeleteSelectedObjects()
{
    VorObjects* objs = m_canvas.VorObjs();
    if (!objs || !objs->DeleteSelectedObjects())
        return false;
    Q_EMIT SelChanged();
    return true;
}

bool SectionCanvas::Cut()
{
    VorObjects* objs = m_canvas.VorObjs();
    if (!objs || !objs->Cut())
        return false;
    m_canvas.DrawAll();
    Q_EMIT SelChanged();
    return true;
}

void SectionCanvas::Copy()
{
    if (VorObjects* objs = m_canvas.VorObjs())
        objs->Copy();
}

bool SectionCanvas::Paste()
{
    VorObjects* objs = m_canvas.VorObjs();
    Vorbook* report = m_canvas.ParentReport;
    if (!objs || !report || report->objectClipboard().Count() < 1)
        return false;
    objs->Paste(whole(m_canvas.PasteX), whole(m_canvas.PasteY));
    Q_EMIT SelChanged();
    return true;
}

void SectionCanvas::RepositionObject(bool BringToFront)
{
    VorObjects* objs = m_canvas.VorObjs();
    if (objs && objs->RepositionObject(BringToFront))
        m_canvas.DrawAll();
}

void SectionCanvas::Undo()
{
    if (VorObjects* objs = m_canvas.VorObjs())
        objs->Undo();
}

void SectionCanvas::Redo()
{
    if (VorObjects* objs = m_canvas.VorObjs())
        objs->Redo();
}

void SectionCanvas::DoKeyCommand(int KeyCode, int Shift)
{
    VorObjects* objs = m_canvas.VorObjs();
    if (!objs)
        return;
    if (objs->DoKeyCommand(qint16(KeyCode), qint16(Shift))) {
        m_canvas.Refresh();
        Q_EMIT SelChanged();
    }
}
