// The layout commands: drawing order, aligning, same size and spacing of the
// selected objects. Each command but the reordering is one undoable edit.

#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "report/Vorbook.h"

#include <algorithm>

template <typename Change>
void VorObjects::modify(undo::Entry& entry, const IVorObjectPtr& obj, Change&& change)
{
    IVorObjectPtr before = undo::Duplicate(*obj);
    change(obj->VorObj());
    // Rounding can bring an object back where it stood; that is no change.
    if (undo::SamePlace(*obj, *before)) {
        undo::SaveUndo(*entry.item, obj, true);
        return;
    }
    undo::SaveSnapshot(*entry.item, obj, before);
    entry.changed = true;
}

bool VorObjects::RepositionObject(bool BringToFront)
{
    if (Count() < 2 || SelCount() != 1)
        return false;
    const auto at = std::find_if(m_objects.begin(), m_objects.end(),
                                 [](const IVorObjectPtr& o) { return o->Selected() == 2; });
    if (at == m_objects.end())
        return false;
    Vorbook* report = requireReport();
    const IVorObjectPtr obj = *at;
    obj->setSelected(0);
    m_objects.erase(at);
    if (BringToFront)
        m_objects.push_back(obj); // drawn last: on top, and the one a click hits
    else
        m_objects.insert(m_objects.begin(), obj);
    obj->setSelected(2);
    qint32 i = 0;
    for (const IVorObjectPtr& o : m_objects)
        o->VorObj().Index = ++i;
    report->setIsDirty(true);
    return true;
}

namespace {

// The reference of aligning and sizing: the one given (it may stand in another
// section), else the primary object when more than one object is selected.
bool chooseReference(const VorObjects& objs, IVorObjectPtr& reference)
{
    const qint16 selected = objs.SelCount();
    if (selected == 0)
        return false;
    if (!reference) {
        if (selected == 1)
            return false;
        reference = objs.SelectedObject();
    }
    return bool(reference);
}

// The edge or centre line that an alignment mode (1 to 6) lines up.
struct AlignedLine
{
    double (*of)(const VorObject&);
    void (*moveTo)(VorObject&, double);
};

const AlignedLine kAlignedLines[] = {
    {[](const VorObject& o) { return double(o.Left()); },
     [](VorObject& o, double v) { o.setLeft(qint32(v)); }},
    {[](const VorObject& o) { return o.Center(); },
     [](VorObject& o, double v) { o.setCenter(v); }}, // halves to even
    {[](const VorObject& o) { return double(o.Right()); },
     [](VorObject& o, double v) { o.setRight(qint32(v)); }},
    {[](const VorObject& o) { return double(o.Top()); },
     [](VorObject& o, double v) { o.setTop(qint32(v)); }},
    {[](const VorObject& o) { return o.Middle(); }, [](VorObject& o, double v) { o.setMiddle(v); }},
    {[](const VorObject& o) { return double(o.Bottom()); },
     [](VorObject& o, double v) { o.setBottom(qint32(v)); }},
};

} // namespace

void VorObjects::MakeAligned(qint32 mode, IVorObjectPtr& reference)
{
    if (!chooseReference(*this, reference))
        return;
    undo::Entry entry(undo::Modify);
    if (mode >= 1 && mode <= 6) {
        const AlignedLine& line = kAlignedLines[mode - 1];
        const double target = line.of(reference->VorObj());
        for (const IVorObjectPtr& o : m_objects) {
            if (o->Selected() != 1 && o->Selected() != 2)
                continue;
            if (line.of(o->VorObj()) == target)
                undo::SaveUndo(*entry.item, o, true);
            else
                modify(entry, o, [&](VorObject& w) { line.moveTo(w, target); });
        }
    }
    CommitUndo(entry, true);
}

void VorObjects::MakeSameSize(bool fpWidth, bool fpHeight, IVorObjectPtr& reference)
{
    if (!fpWidth && !fpHeight)
        return;
    if (!chooseReference(*this, reference))
        return;
    const qint32 width = reference->Width();
    const qint32 height = reference->Height();
    undo::Entry entry(undo::Modify);
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() == 0)
            continue;
        if ((!fpWidth || o->Width() == width) && (!fpHeight || o->Height() == height)) {
            undo::SaveUndo(*entry.item, o, true);
            continue;
        }
        modify(entry, o, [&](VorObject& w) {
            if (fpWidth)
                w.setWidth(width);
            if (fpHeight)
                w.setHeight(height);
        });
    }
    CommitUndo(entry, true);
}

namespace {

// Where an object starts and ends, and its size, across (left edge, right edge, width)
// or downwards (top, bottom, height).
qint32 startOf(const IVorObject& o, bool downwards)
{
    return downwards ? o.Top() : o.Left();
}
qint32 endOf(const IVorObject& o, bool downwards)
{
    return downwards ? o.Bottom() : o.Right();
}
qint32 sizeOf(const IVorObject& o, bool downwards)
{
    return downwards ? o.Height() : o.Width();
}

} // namespace

std::vector<IVorObjectPtr> VorObjects::SortSelected(bool downwards, double& gap) const
{
    std::vector<IVorObjectPtr> out;
    qint64 first = 1000000, last = -1000000, sizes = 0;
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() == 0)
            continue;
        first = qMin<qint64>(first, startOf(*o, downwards));
        last = qMax<qint64>(last, endOf(*o, downwards));
        sizes += sizeOf(*o, downwards);
        // Before the first that starts further on: equal starts keep the list order.
        const auto at = std::find_if(out.begin(), out.end(), [&](const IVorObjectPtr& p) {
            return startOf(*p, downwards) > startOf(*o, downwards);
        });
        out.insert(at, o);
    }
    gap = double(last - first - sizes) / double(out.size() - 1);
    return out;
}

void VorObjects::Distribute(qint32 mode)
{
    const qint16 n = SelCount();
    if (((mode == 1 || mode == 5) && n < 3) || n < 2)
        return;
    double gap = 0;
    const bool down = mode >= 5 && mode <= 8;
    // 1 equal spaces, 2 no spaces, 3 every space 1 mm wider, 4 1 mm narrower.
    const qint32 spacing = mode >= 1 && mode <= 8 ? (mode - 1) % 4 + 1 : 0;
    const std::vector<IVorObjectPtr> ordered = SortSelected(down, gap);
    undo::Entry entry(undo::Modify);
    for (size_t i = 0; i < ordered.size(); ++i) {
        const IVorObjectPtr& o = ordered[i];
        qint32 start = startOf(*o, down);
        // The first object stays, and for equal spaces the last one too.
        if (i > 0 && !(spacing == 1 && i + 1 == ordered.size())) {
            const IVorObject& prev = *ordered[i - 1]; // already in its new place
            switch (spacing) {
            case 1:
                start = vb::toLong(vb::Variant(endOf(prev, down) + gap)); // halves to even
                break;
            case 2:
                start = shifted(startOf(prev, down), sizeOf(prev, down));
                break;
            case 3:
                start = shifted(start, qint64(i));
                break;
            case 4:
                start = shifted(start, -qint64(i));
                break;
            default:
                break;
            }
        }
        const qint32 left = down ? o->Left() : start;
        const qint32 top = down ? start : o->Top();
        if (left == o->Left() && top == o->Top()) {
            undo::SaveUndo(*entry.item, o, true);
            continue;
        }
        modify(entry, o, [&](VorObject& w) {
            w.setLeft(left);
            w.setTop(top);
        });
    }
    CommitUndo(entry, true);
}
