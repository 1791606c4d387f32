// The editor's tools and mouse gestures, its keys, and the journal's commands that
// are not layout (ReportEditorLayout.cpp).

#include "editing/ReportEditor.h"

#include "objects/ObjectClipboard.h"
#include "objects/VorCanvas.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/gdi/MousePointer.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <limits>

namespace editing {

namespace {

// The modifier keys as the selection rules count them: 1 Shift, 2 Ctrl, 4 Alt.
int shiftCode(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

void deselectAll(VorObjects& objs)
{
    objs.SelectAll(false, true, true, true, true, true);
}

bool listed(const VorObjects& objs, const IVorObjectPtr& obj)
{
    return std::find(objs.list().begin(), objs.list().end(), obj) != objs.list().end();
}

} // namespace

// v + by; raises 6 beyond the Long range.
qint32 shifted(qint32 v, qint64 by)
{
    const qint64 r = v + by;
    if (r < std::numeric_limits<qint32>::min() || r > std::numeric_limits<qint32>::max())
        throw vb::Error::runtime(vb::err::Overflow);
    return qint32(r);
}

ReportEditor::ReportEditor(Vorbook& report, QObject* parent)
    : QObject(parent), m_report(report), m_journal(report, this)
{
    // Objects the model adds as the user's edit (a script's or a command's AddNew...
    // with drawing) are journaled here.
    connect(&report, &Vorbook::ObjectsAdded, this, &ReportEditor::objectsAdded);
    connect(&report, &Vorbook::ObjectsChanged, this, &ReportEditor::objectsChanged);
    // An edit, its undo or its redo may take objects out of their section.
    connect(&m_journal, &EditJournal::changed, this, &ReportEditor::forgetRemovedObjects);
    updateStatusView();
}

ReportEditor::~ReportEditor() = default;

// --- tools and gestures ------------------------------------------------------------

void ReportEditor::updateStatusView()
{
    m_report.Status = statusCode(m_tool, m_gesture);
}

void ReportEditor::setGesture(VorObjects* objs, Gesture gesture)
{
    VorObjects* before = m_section;
    const bool was = m_gesture != Gesture::None;
    m_gesture = gesture;
    m_section = objs;
    if (was && before && before != objs && before->Canvas())
        before->Canvas()->setStatus(0);
    if (objs && objs->Canvas())
        objs->Canvas()->setStatus(gesture == Gesture::None ? 0 : statusCode(m_tool, gesture));
    updateStatusView();
    Q_EMIT modeChanged();
}

void ReportEditor::setPointer(VorObjects& objs, qint32 pointer)
{
    if (objs.Canvas())
        objs.Canvas()->setMousePointer(pointer);
}

bool ReportEditor::armTool(Tool tool)
{
    const bool selecting = m_gesture == Gesture::Resize || m_gesture == Gesture::Move ||
                           m_gesture == Gesture::RubberBand;
    if (tool == m_tool || selecting)
        return false;
    m_tool = tool;
    updateStatusView();
    Q_EMIT modeChanged();
    return true;
}

bool ReportEditor::escapeTool()
{
    if (m_tool == Tool::Select)
        return false;
    m_tool = Tool::Select;
    // A box being dragged out goes too, so that releasing the mouse creates nothing.
    if (m_gesture == Gesture::Draw)
        setGesture(m_section, Gesture::None);
    updateStatusView();
    Q_EMIT modeChanged();
    return true;
}

void ReportEditor::resetTool()
{
    m_tool = Tool::Select;
    updateStatusView();
    Q_EMIT modeChanged();
}

void ReportEditor::press(VorObjects& objs, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                         QPoint at, QSize clickSize)
{
    // Another button while one is held, or a press after a release that went elsewhere:
    // the gesture ends first, where it was last seen.
    endGesture();
    if (button == Qt::LeftButton) {
        m_anchor = m_last = at;
        if (m_tool == Tool::Field || m_tool == Tool::RichText) {
            const QPoint end = at + QPoint(clickSize.width(), clickSize.height());
            const Tool tool = std::exchange(m_tool, Tool::Select);
            if (tool == Tool::Field)
                objs.AddNewField(at.x(), at.y(), end.x(), end.y(), true);
            else
                objs.AddNewRTF(at.x(), at.y(), end.x(), end.y(), true);
            setGesture(&objs, Gesture::None);
            return;
        }
        if (m_tool != Tool::Select) {
            setGesture(&objs, Gesture::Draw);
            return;
        }
    }
    if (m_tool == Tool::Select && m_gesture == Gesture::None && objs.Canvas())
        objs.Canvas()->setStatus(0);
    beginMouseAction(objs, button, modifiers, at);
}

void ReportEditor::mouseMove(VorObjects& objs, Qt::MouseButtons buttons, Qt::KeyboardModifiers,
                             QPoint at)
{
    // The buttons of the move itself: with none held the release went elsewhere (a
    // dialog or menu took it), and what follows the pointer now is a hover.
    if (buttons == Qt::NoButton)
        endGesture();
    if (m_tool == Tool::Select && m_gesture == Gesture::None) {
        if (objs.Canvas())
            objs.Canvas()->setStatus(0);
        updateMousePointer(objs, at);
    }
    const Gesture here = gestureSection() == &objs ? m_gesture : Gesture::None;
    if (here == Gesture::Resize)
        resizeByHandle(objs, at);
    else if (here == Gesture::Move)
        moveSelection(objs, at.x() - m_last.x(), at.y() - m_last.y(), 0, 0);
    if (here != Gesture::None)
        m_last = at;
}

void ReportEditor::release(VorObjects& objs, Qt::KeyboardModifiers modifiers, QPoint at)
{
    const Gesture here = gestureSection() == &objs ? m_gesture : Gesture::None;
    if (here == Gesture::None)
        return;
    const Tool tool = std::exchange(m_tool, Tool::Select);
    setGesture(&objs, Gesture::None);
    const QPoint a = m_anchor;
    switch (here) {
    case Gesture::Draw:
        switch (tool) {
        case Tool::Rectangle:
            objs.AddNewShape(1, a.x(), a.y(), at.x(), at.y(), true);
            break;
        case Tool::Circle:
            objs.AddNewShape(2, a.x(), a.y(), at.x(), at.y(), true);
            break;
        case Tool::Line:
            objs.AddNewShape(0, a.x(), a.y(), at.x(), at.y(), true);
            break;
        case Tool::Field:
            objs.AddNewField(a.x(), a.y(), at.x(), at.y(), true);
            break;
        case Tool::RichText:
            objs.AddNewRTF(a.x(), a.y(), at.x(), at.y(), true);
            break;
        case Tool::Select:
            break;
        }
        break;
    case Gesture::Resize:
        endMoveSelection(objs);
        break;
    case Gesture::Move:
        moveSelection(objs, at.x() - m_last.x(), at.y() - m_last.y(), 0, 0);
        endMoveSelection(objs);
        break;
    case Gesture::RubberBand:
        objs.SelectObjectsInRange(a.x(), a.y(), at.x(), at.y(), qint16(shiftCode(modifiers)));
        break;
    case Gesture::None:
        break;
    }
}

void ReportEditor::endGesture()
{
    if (m_gesture != Gesture::None && m_section)
        release(*m_section, {}, m_last);
}

void ReportEditor::dropGesture()
{
    if (m_gesture == Gesture::None || !m_section)
        return;
    VorObjects& objs = *m_section;
    // The moved or resized objects stand where the press found them again.
    for (const undo::Record& r : m_before) {
        VorObject& v = r.live->VorObj();
        const VorObject& was = r.snapshot->VorObj();
        v.X1 = was.X1;
        v.Y1 = was.Y1;
        v.X2 = was.X2;
        v.Y2 = was.Y2;
    }
    for (const IVorObjectPtr& o : objs.list())
        o->VorObj().fMoving = false;
    const bool dragged = m_dragging;
    m_dragging = false;
    m_before.clear();
    m_tool = Tool::Select;
    setGesture(&objs, Gesture::None);
    if (dragged && objs.Canvas())
        objs.Canvas()->DrawAll();
}

void ReportEditor::beginMouseAction(VorObjects& objs, Qt::MouseButton button,
                                    Qt::KeyboardModifiers modifiers, QPoint at)
{
    const bool left = button == Qt::LeftButton;
    const int shift = shiftCode(modifiers);
    const bool locked = m_report.fObjectsLocked;
    // The handle is looked up again at the press: since the pointer last moved the
    // selection may have changed (Select All, an arrow key) or its object moved (a key,
    // an undo). A resize in progress keeps its handle until its release.
    if (m_gesture != Gesture::Resize)
        findHandle(objs, at);
    // A handle of the single selected object is under the pointer: a resize.
    if (m_resizeTarget && listed(objs, m_resizeTarget)) {
        if (left && !locked) {
            setGesture(&objs, Gesture::Resize);
            setPointer(objs, pointerFor(m_handle));
        }
        return;
    }
    const IVorObjectPtr hit = objs.HitTest(at.x(), at.y());
    if (!hit) {
        if (shift == 0)
            deselectAll(objs);
        if (left)
            setGesture(&objs, Gesture::RubberBand);
        return;
    }
    if (hit->Selected() > 0 && shift != 0) {
        if (left) {
            hit->setSelected(0); // leaves the selection
            if (const IVorObjectPtr primary = objs.SelectedObject())
                primary->setSelected(2);
        } else {
            if (const IVorObjectPtr primary = objs.SelectedObject())
                primary->setSelected(1);
            hit->setSelected(2);
        }
        return;
    }
    // A plain click on a selected object keeps the selection so it can be dragged; a
    // modifier adds the object, except Ctrl with the right button, which selects it alone.
    if (hit->Selected() == 0 && (shift == 0 || (shift == 2 && !left))) {
        deselectAll(objs);
    } else if (const IVorObjectPtr primary = objs.SelectedObject()) {
        primary->setSelected(1);
    }
    hit->setSelected(2);
    if (left && !locked) {
        setGesture(&objs, Gesture::Move);
        setPointer(objs, gdi::pointer::SizeAll);
    }
}

void ReportEditor::updateMousePointer(VorObjects& objs, QPoint at)
{
    if (m_tool != Tool::Select || m_gesture != Gesture::None)
        return;
    if (findHandle(objs, at))
        setPointer(objs, pointerFor(m_handle));
    else
        setPointer(objs,
                   objs.HitTest(at.x(), at.y()) ? gdi::pointer::SizeAll : gdi::pointer::Arrow);
}

bool ReportEditor::findHandle(VorObjects& objs, QPoint at)
{
    m_handle = Handle::None;
    m_resizeTarget.reset();
    // Handles are offered only when one object alone is selected.
    if (objs.SelCount() == 1) {
        const IVorObjectPtr selected = objs.SelectedObject();
        QString name;
        if (selected && selected->VorObj().IsPointInSizeIcon(at.x(), at.y(), name)) {
            m_handle = handleFromName(name);
            if (m_handle != Handle::None)
                m_resizeTarget = selected;
        }
    }
    objs.SizeIcon = handleName(m_handle);
    return bool(m_resizeTarget);
}

void ReportEditor::forgetRemovedObjects()
{
    // An object taken out of its section is no longer the resize target, no part of the
    // gesture and drawn whole again, wherever it comes back.
    auto removed = [](const IVorObjectPtr& obj) {
        const VorObjects* owner = obj->VorObj().vorObjs();
        return !owner || !listed(*owner, obj);
    };
    if (m_resizeTarget && removed(m_resizeTarget)) {
        if (VorObjects* owner = m_resizeTarget->VorObj().vorObjs())
            owner->SizeIcon.clear();
        m_resizeTarget.reset();
        m_handle = Handle::None;
    }
    std::erase_if(m_before, [&](const undo::Record& r) {
        if (!removed(r.live))
            return false;
        r.live->VorObj().fMoving = false;
        return true;
    });
}

void ReportEditor::rememberBeforeGesture(VorObjects&, const IVorObjectPtr& obj)
{
    for (const undo::Record& r : m_before) {
        if (r.live == obj)
            return;
    }
    m_before.push_back({obj, undo::Snapshot(obj)});
}

void ReportEditor::resizeByHandle(VorObjects& objs, QPoint at)
{
    const IVorObjectPtr t = m_resizeTarget;
    if (!t || !listed(objs, t))
        return;
    VorObject& o = t->VorObj();
    if (m_dragging) {
        t->Draw(true, true); // erases the outline drawn last
    } else {
        m_dragging = true;
        o.fMoving = true;
    }
    rememberBeforeGesture(objs, t);
    const qint32 x1 = o.X1, y1 = o.Y1, x2 = o.X2, y2 = o.Y2;
    const qint32 X = at.x(), Y = at.y();
    // An edge follows the pointer up to the opposite edge, never past it.
    if (movesLeft(m_handle) && X <= o.Right())
        o.setLeftX(X);
    if (movesRight(m_handle) && X >= o.Left())
        o.setRightX(X);
    if (movesTop(m_handle) && Y <= o.Bottom())
        o.setTopX(Y);
    if (movesBottom(m_handle) && Y >= o.Top())
        o.setBottomX(Y);
    t->Draw(true, true);
    if (o.X1 != x1 || o.Y1 != y1 || o.X2 != x2 || o.Y2 != y2)
        m_report.setIsDirty(true);
}

void ReportEditor::moveSelection(VorObjects& objs, qint32 dX, qint32 dY, qint32 dW, qint32 dH)
{
    if (dX == 0 && dY == 0 && dW == 0 && dH == 0)
        return;
    m_dragging = true;
    bool moved = false;
    for (const IVorObjectPtr& o : objs.list()) {
        VorObject& v = o->VorObj();
        if (o->Selected() == 0) {
            v.fMoving = false;
            continue;
        }
        if (v.fMoving)
            o->Draw(true, true); // erases the outline drawn last
        v.fMoving = true;
        rememberBeforeGesture(objs, o);
        const qint32 x1 = v.X1, y1 = v.Y1, x2 = v.X2, y2 = v.Y2;
        // A width or height that would not stay above 0 is left as it is.
        v.Move(shifted(v.Left(), dX), shifted(v.Top(), dY), shifted(v.Width(), dW),
               shifted(v.Height(), dH));
        moved = moved || v.X1 != x1 || v.Y1 != y1 || v.X2 != x2 || v.Y2 != y2;
        o->Draw(true, true);
    }
    if (moved)
        m_report.setIsDirty(true);
}

void ReportEditor::endMoveSelection(VorObjects& objs)
{
    if (!m_dragging)
        return;
    // Only the objects that stand elsewhere now are recorded, with the state they had
    // before the gesture: a refused size change or a drag back to the start leaves
    // nothing to undo, and however many steps the drag took it is one entry.
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Move, *objs.ParentSection);
    for (const IVorObjectPtr& o : objs.list()) {
        for (const undo::Record& r : m_before) {
            if (r.live == o && !undo::SamePlace(*o, *r.snapshot)) {
                command->addSnapshot(o, r.snapshot);
                command->setChanged();
            }
        }
        o->VorObj().fMoving = false;
    }
    m_dragging = false;
    m_before.clear();
    m_journal.push(std::move(command));
    if (objs.Canvas())
        objs.Canvas()->DrawAll();
}

bool ReportEditor::keyCommand(VorObjects& objs, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (key < Qt::Key_Left || key > Qt::Key_Down || objs.SelCount() == 0)
        return false;
    const qint32 across = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const qint32 down = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    switch (shiftCode(modifiers)) {
    case 0: {
        IVorObjectPtr next;
        switch (key) {
        case Qt::Key_Left:
            next = objs.NearestLeft(nullptr);
            break;
        case Qt::Key_Up:
            next = objs.NearestUp(nullptr);
            break;
        case Qt::Key_Right:
            next = objs.NearestRight(nullptr);
            break;
        default:
            next = objs.NearestDown(nullptr);
            break;
        }
        if (next && next != objs.SelectedObject())
            objs.SelectOnly(next.get());
        break;
    }
    case 1: // Shift: 1 mm narrower, wider, shorter or taller
        moveSelection(objs, 0, 0, across, down);
        endMoveSelection(objs);
        break;
    case 2: // Ctrl: 1 mm that way
        moveSelection(objs, across, down, 0, 0);
        endMoveSelection(objs);
        break;
    default:
        break;
    }
    return true;
}

// --- commands ---------------------------------------------------------------------

bool ReportEditor::deleteSelected(VorObjects& objs)
{
    dropGesture();
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Delete, *objs.ParentSection);
    qsizetype i = 0, removed = 0;
    while (i < objs.Count()) {
        const IVorObjectPtr o = objs.list()[std::size_t(i)];
        o->VorObj().Index = qint32(i + 1);
        if (o->Selected() != 0) {
            command->setChanged();
            command->addRemoved(o, i + removed++);
            objs.detachObjectAt(i); // the command keeps it
        } else {
            ++i;
        }
    }
    const bool changed = command->changed();
    m_journal.push(std::move(command));
    if (changed && objs.Canvas())
        objs.Canvas()->DrawAll();
    return changed;
}

bool ReportEditor::cut(VorObjects& objs)
{
    dropGesture();
    copy(objs);
    return deleteSelected(objs);
}

void ReportEditor::copy(VorObjects& objs)
{
    ObjectClipboard& clipboard = m_report.objectClipboard();
    clipboard.Clear();
    for (const IVorObjectPtr& o : objs.list()) {
        if (o->Selected() == 0)
            continue;
        IVorObjectPtr copy = undo::Duplicate(*o);
        copy->setSelected(o->Selected()); // detached: nothing is drawn
        clipboard.Add(std::move(copy));
    }
}

bool ReportEditor::paste(VorObjects& objs, QPoint at)
{
    ObjectClipboard& clipboard = m_report.objectClipboard();
    if (clipboard.Count() == 0)
        return false;
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Add, *objs.ParentSection);
    deselectAll(objs);
    // The copies keep their arrangement with its top-left corner at 0, 0.
    qint32 minLeft = 999999, minTop = 999999;
    for (const IVorObjectPtr& c : clipboard.copies()) {
        minLeft = qMin(minLeft, c->Left());
        minTop = qMin(minTop, c->Top());
    }
    for (const IVorObjectPtr& c : clipboard.copies()) {
        VorObject& v = c->VorObj();
        v.setLeft(shifted(v.Left(), -qint64(minLeft)));
        v.setTop(shifted(v.Top(), -qint64(minTop)));
    }
    std::vector<IVorObjectPtr> pasted;
    for (const IVorObjectPtr& c : clipboard.copies()) {
        IVorObjectPtr p = undo::Duplicate(*c);
        objs.MakeUniqueName(*p, true);
        p->setSelected(0);
        VorObject& v = p->VorObj();
        v.setLeft(shifted(v.Left(), at.x()));
        v.setTop(shifted(v.Top(), at.y()));
        objs.attachObject(p);
        p->Draw(true, true);
        command->addReference(p);
        pasted.push_back(std::move(p));
    }
    command->setChanged();
    m_journal.push(std::move(command));
    if (objs.Canvas())
        objs.Canvas()->DrawAll();
    // The primary object of the copied selection is the primary one again.
    for (size_t i = 0; i < pasted.size(); ++i)
        pasted[i]->setSelected(clipboard.copies()[i]->Selected());
    return true;
}

void ReportEditor::recordAdded(VorObjects& objs, const std::vector<IVorObjectPtr>& objects)
{
    if (objects.empty() || !objs.ParentSection)
        return;
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Add, *objs.ParentSection);
    for (const IVorObjectPtr& obj : objects)
        command->addReference(obj);
    command->setChanged();
    m_journal.push(std::move(command));
}

void ReportEditor::objectsAdded(VorSection* section, const std::vector<IVorObjectPtr>& objects)
{
    if (section)
        recordAdded(section->VorObjs(), objects);
}

void ReportEditor::objectsChanged(VorSection* section, const std::vector<IVorObjectPtr>& objects,
                                  const std::vector<IVorObjectPtr>& before)
{
    if (!section || objects.empty())
        return;
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Modify, *section);
    for (size_t i = 0; i < objects.size() && i < before.size(); ++i)
        command->addSnapshot(objects[i], before[i]);
    command->setChanged();
    m_journal.push(std::move(command));
}

std::unique_ptr<EditCommand> ReportEditor::beginModify(VorObjects& objs)
{
    return std::make_unique<EditCommand>(EditCommand::Kind::Modify, *objs.ParentSection);
}

void ReportEditor::commit(std::unique_ptr<EditCommand> command)
{
    m_journal.push(std::move(command));
}

} // namespace editing
