// Mouse and keyboard editing of a section's objects: the selection a press makes,
// the pointer over the handles, moving and resizing with inverted outlines, and the
// one undo entry a finished gesture leaves.

#include "objects/VorCanvas.h"
#include "objects/VorObjects.h"
#include "platform/gdi/MousePointer.h"
#include "report/Vorbook.h"

void VorObjects::setStatus(qint32 status)
{
    requireReport()->Status = status;
    if (m_canvas)
        m_canvas->setStatus(status);
}

void VorObjects::BeginMouseAction(qint16 Button, qint16 Shift, qint32 X, qint32 Y)
{
    const bool locked = requireReport()->fObjectsLocked;
    // A handle of the single selected object is under the pointer: a resize.
    if (m_resizeTarget) {
        if (Button == 1 && !locked)
            setStatus(6);
        return;
    }
    const IVorObjectPtr hit = HitTest(X, Y);
    if (!hit) {
        if (Shift == 0)
            deselectAll();
        if (Button == 1)
            setStatus(8); // the rubber band
        return;
    }
    if (hit->Selected() > 0 && Shift != 0) {
        if (Button == 1) {
            hit->setSelected(0); // leaves the selection
            if (const IVorObjectPtr primary = SelectedObject())
                primary->setSelected(2);
        } else {
            if (const IVorObjectPtr primary = SelectedObject())
                primary->setSelected(1);
            hit->setSelected(2);
        }
        return;
    }
    // A plain click on a selected object keeps the selection so it can be dragged; a
    // modifier adds the object, except Ctrl with the right button, which selects it alone.
    if (hit->Selected() == 0 && (Shift == 0 || (Shift == 2 && Button == 2))) {
        deselectAll();
    } else if (const IVorObjectPtr primary = SelectedObject()) {
        primary->setSelected(1);
    }
    hit->setSelected(2);
    if (Button == 1 && !locked) {
        setStatus(7);
        if (m_canvas)
            m_canvas->setMousePointer(gdi::pointer::SizeAll);
    }
}

void VorObjects::UpdateMousePointer(qint16 /*Button*/, qint16 /*Shift*/, qint32 X, qint32 Y)
{
    if (requireReport()->Status != 0)
        return;
    SizeIcon.clear();
    m_resizeTarget.reset();
    // Handles are offered only when one object alone is selected.
    if (SelCount() == 1) {
        const IVorObjectPtr selected = SelectedObject();
        if (selected && selected->VorObj().IsPointInSizeIcon(X, Y, SizeIcon))
            m_resizeTarget = selected;
    }
    qint32 pointer = -1;
    if (!m_resizeTarget) {
        SizeIcon.clear();
        pointer = HitTest(X, Y) ? gdi::pointer::SizeAll : gdi::pointer::Arrow;
    } else if (SizeIcon == u"N" || SizeIcon == u"S") {
        pointer = gdi::pointer::SizeNS;
    } else if (SizeIcon == u"W" || SizeIcon == u"E") {
        pointer = gdi::pointer::SizeWE;
    } else if (SizeIcon == u"NW" || SizeIcon == u"SE") {
        pointer = gdi::pointer::SizeNWSE;
    } else if (SizeIcon == u"NE" || SizeIcon == u"SW") {
        pointer = gdi::pointer::SizeNESW;
    }
    if (pointer >= 0 && m_canvas)
        m_canvas->setMousePointer(pointer);
}

void VorObjects::rememberBeforeGesture(const IVorObjectPtr& obj)
{
    for (const undo::Record& r : m_gesture) {
        if (r.live == obj)
            return;
    }
    m_gesture.push_back({obj, undo::Duplicate(*obj)});
}

void VorObjects::endGesture()
{
    m_dragging = false;
    m_gesture.clear();
    m_resizeTarget.reset();
}

void VorObjects::leaveGesture(const IVorObjectPtr& obj)
{
    if (m_resizeTarget == obj) {
        m_resizeTarget.reset();
        SizeIcon.clear();
    }
    std::erase_if(m_gesture, [&](const undo::Record& r) { return r.live == obj; });
    obj->VorObj().fMoving = false;
}

void VorObjects::ResizeByHandle(qint32 X, qint32 Y)
{
    const IVorObjectPtr t = m_resizeTarget;
    if (!t)
        return;
    VorObject& o = t->VorObj();
    if (m_dragging) {
        t->Draw(true, true); // erases the outline drawn last
    } else {
        m_dragging = true;
        o.fMoving = true;
    }
    rememberBeforeGesture(t);
    const qint32 x1 = o.X1, y1 = o.Y1, x2 = o.X2, y2 = o.Y2;
    // An edge follows the pointer up to the opposite edge, never past it.
    if (SizeIcon.contains(u'W') && X <= o.Right())
        o.setLeftX(X);
    if (SizeIcon.contains(u'E') && X >= o.Left())
        o.setRightX(X);
    if (SizeIcon.contains(u'N') && Y <= o.Bottom())
        o.setTopX(Y);
    if (SizeIcon.contains(u'S') && Y >= o.Top())
        o.setBottomX(Y);
    t->Draw(true, true);
    if (o.X1 != x1 || o.Y1 != y1 || o.X2 != x2 || o.Y2 != y2)
        requireReport()->setIsDirty(true);
}

void VorObjects::MoveSelection(qint32 dX, qint32 dY, qint32 dW, qint32 dH)
{
    if (dX == 0 && dY == 0 && dW == 0 && dH == 0)
        return;
    m_dragging = true;
    bool moved = false;
    for (const IVorObjectPtr& o : m_objects) {
        VorObject& v = o->VorObj();
        if (o->Selected() == 0) {
            v.fMoving = false;
            continue;
        }
        if (v.fMoving)
            o->Draw(true, true); // erases the outline drawn last
        v.fMoving = true;
        rememberBeforeGesture(o);
        const qint32 x1 = v.X1, y1 = v.Y1, x2 = v.X2, y2 = v.Y2;
        // A width or height that would not stay above 0 is left as it is.
        v.Move(shifted(v.Left(), dX), shifted(v.Top(), dY), shifted(v.Width(), dW),
               shifted(v.Height(), dH));
        moved = moved || v.X1 != x1 || v.Y1 != y1 || v.X2 != x2 || v.Y2 != y2;
        o->Draw(true, true);
    }
    if (moved)
        requireReport()->setIsDirty(true);
}

void VorObjects::EndMoveSelection()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // Only the objects that stand elsewhere now are recorded, with the state they had
    // before the gesture: a refused size change or a drag back to the start leaves
    // nothing to undo.
    undo::Entry entry(undo::Modify);
    for (const IVorObjectPtr& o : m_objects) {
        for (const undo::Record& r : m_gesture) {
            if (r.live == o && !undo::SamePlace(*o, *r.snapshot)) {
                undo::SaveSnapshot(*entry.item, o, r.snapshot);
                entry.changed = true;
            }
        }
        o->VorObj().fMoving = false;
    }
    m_gesture.clear();
    CommitUndo(entry, false);
    redraw();
}

bool VorObjects::DoKeyCommand(qint16 KeyCode, qint16 Shift)
{
    enum
    {
        KeyLeft = 37,
        KeyUp = 38,
        KeyRight = 39,
        KeyDown = 40
    };
    if (KeyCode < KeyLeft || KeyCode > KeyDown || SelCount() == 0)
        return false;
    const qint32 across = KeyCode == KeyLeft ? -1 : KeyCode == KeyRight ? 1 : 0;
    const qint32 down = KeyCode == KeyUp ? -1 : KeyCode == KeyDown ? 1 : 0;
    switch (Shift) {
    case 0: {
        IVorObjectPtr next;
        switch (KeyCode) {
        case KeyLeft:
            next = NearestLeft(nullptr);
            break;
        case KeyUp:
            next = NearestUp(nullptr);
            break;
        case KeyRight:
            next = NearestRight(nullptr);
            break;
        default:
            next = NearestDown(nullptr);
            break;
        }
        if (next && next != SelectedObject())
            SelectOnly(next.get());
        break;
    }
    case 1: // Shift: 1 mm narrower, wider, shorter or taller
        MoveSelection(0, 0, across, down);
        EndMoveSelection();
        break;
    case 2: // Ctrl: 1 mm that way
        MoveSelection(across, down, 0, 0);
        EndMoveSelection();
        break;
    default:
        break;
    }
    return true;
}
