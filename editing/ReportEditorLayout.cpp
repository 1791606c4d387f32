// The layout commands: aligning, same size and spacing of the selected objects of a
// section, each one Move entry holding the objects it changed.

#include "editing/ReportEditor.h"

#include "objects/VorCanvas.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "report/VorSection.h"

#include <algorithm>

namespace editing {

qint32 shifted(qint32 v, qint64 by); // ReportEditor.cpp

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

// The edge or centre line that an alignment lines up.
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

template <typename Change>
void ReportEditor::modify(EditCommand& command, const IVorObjectPtr& obj, Change&& change)
{
    IVorObjectPtr before = undo::Snapshot(obj);
    change(obj->VorObj());
    // Rounding can bring an object back where it stood; that is no change.
    if (undo::SamePlace(*obj, *before)) {
        command.addReference(obj);
        return;
    }
    command.addSnapshot(obj, before);
    command.setChanged();
}

namespace {

void commitLayout(EditJournal& journal, VorObjects& objs, std::unique_ptr<EditCommand> command)
{
    const bool changed = command->changed();
    journal.push(std::move(command));
    if (changed && objs.Canvas())
        objs.Canvas()->DrawAll();
}

} // namespace

void ReportEditor::align(VorObjects& objs, Align mode, IVorObjectPtr& reference)
{
    if (!chooseReference(objs, reference))
        return;
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Move, *objs.ParentSection);
    const int line = int(mode);
    if (line >= 1 && line <= 6) {
        const AlignedLine& aligned = kAlignedLines[line - 1];
        const double target = aligned.of(reference->VorObj());
        for (const IVorObjectPtr& o : objs.list()) {
            if (o->Selected() != 1 && o->Selected() != 2)
                continue;
            if (aligned.of(o->VorObj()) == target)
                command->addReference(o);
            else
                modify(*command, o, [&](VorObject& w) { aligned.moveTo(w, target); });
        }
    }
    commitLayout(m_journal, objs, std::move(command));
}

void ReportEditor::makeSameSize(VorObjects& objs, bool width, bool height, IVorObjectPtr& reference)
{
    if (!width && !height)
        return;
    if (!chooseReference(objs, reference))
        return;
    const qint32 w = reference->Width();
    const qint32 h = reference->Height();
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Move, *objs.ParentSection);
    for (const IVorObjectPtr& o : objs.list()) {
        if (o->Selected() == 0)
            continue;
        if ((!width || o->Width() == w) && (!height || o->Height() == h)) {
            command->addReference(o);
            continue;
        }
        modify(*command, o, [&](VorObject& v) {
            if (width)
                v.setWidth(w);
            if (height)
                v.setHeight(h);
        });
    }
    commitLayout(m_journal, objs, std::move(command));
}

std::vector<IVorObjectPtr> ReportEditor::sortSelected(VorObjects& objs, bool downwards,
                                                      double& gap) const
{
    std::vector<IVorObjectPtr> out;
    qint64 first = 1000000, last = -1000000, sizes = 0;
    for (const IVorObjectPtr& o : objs.list()) {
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

void ReportEditor::distribute(VorObjects& objs, bool down, Spacing spacing)
{
    const qint16 n = objs.SelCount();
    if ((spacing == Spacing::Equal && n < 3) || n < 2)
        return;
    double gap = 0;
    const std::vector<IVorObjectPtr> ordered = sortSelected(objs, down, gap);
    auto command = std::make_unique<EditCommand>(EditCommand::Kind::Move, *objs.ParentSection);
    for (size_t i = 0; i < ordered.size(); ++i) {
        const IVorObjectPtr& o = ordered[i];
        qint32 start = startOf(*o, down);
        // The first object stays, and for equal spaces the last one too.
        if (i > 0 && !(spacing == Spacing::Equal && i + 1 == ordered.size())) {
            const IVorObject& prev = *ordered[i - 1]; // already in its new place
            switch (spacing) {
            case Spacing::Equal:
                start = vb::toLong(vb::Variant(endOf(prev, down) + gap)); // halves to even
                break;
            case Spacing::None:
                start = shifted(startOf(prev, down), sizeOf(prev, down));
                break;
            case Spacing::Wider:
                start = shifted(start, qint64(i));
                break;
            case Spacing::Narrower:
                start = shifted(start, -qint64(i));
                break;
            }
        }
        const qint32 left = down ? o->Left() : start;
        const qint32 top = down ? start : o->Top();
        if (left == o->Left() && top == o->Top()) {
            command->addReference(o);
            continue;
        }
        modify(*command, o, [&](VorObject& w) {
            w.setLeft(left);
            w.setTop(top);
        });
    }
    commitLayout(m_journal, objs, std::move(command));
}

} // namespace editing
