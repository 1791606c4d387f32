/*
 * Keeps one section's report objects in drawing order and answers the designer's questions about
 * them. It covers lookups by position, index or name, selection counts and changes, hit testing
 * and neighbour search, section height, reordering, unique naming, and loading and saving the
 * OBJECTS element. The order of m_objects is the paint order: later objects are drawn over earlier
 * ones and win hit tests. A name index, m_names, shadows the list and is updated on every insert,
 * removal and rename; objects report their renames back through objectRenamed. Each inserted
 * object is charged to a memory budget by an estimated size, which is returned when the object
 * leaves. insertObject, takeObjectAt and forgetObjects keep those charges balanced.
 */
#include "objects/VorObjects.h"

#include "common/Helpers.h"
#include "common/XmlText.h"
#include "objects/VorField.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "report/ReportFileElements.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <algorithm>

namespace {

// 0 field, 1 rich text, 2 line, 3 rectangle, 4 circle, -1 none.
int kindIndex(const IVorObject& o)
{
    // Maps objects onto the output slots of CountObjects; a shape type outside 0..2 gives -1 and
    // is counted nowhere.
    switch (o.kind()) {
    case IVorObject::Kind::Field:
        return 0;
    case IVorObject::Kind::RTF:
        return 1;
    case IVorObject::Kind::Shape: {
        const qint32 t = static_cast<const VorShape&>(o).ShapeType;
        return t >= 0 && t <= 2 ? 2 + t : -1;
    }
    }
    return -1;
}

// The counters are 16-bit Integers, so a 32768th object of one kind raises Overflow instead of
// wrapping to a negative count.
qint16 add16(qint16 v)
{
    if (v == 32767)
        throw vb::Error::runtime(vb::err::Overflow);
    return qint16(v + 1);
}

} // namespace

VorPageItemFactory ReportObjectPageItems()
{
    // Builds the factory the page store uses to create empty page items of each kind, each paired
    // with its byte estimate.
    VorPageItemFactory f;
    f.field = [] { return std::unique_ptr<VorPageItem>(std::make_unique<VorField>()); };
    f.shape = [] { return std::unique_ptr<VorPageItem>(std::make_unique<VorShape>()); };
    f.rtf = [] { return std::unique_ptr<VorPageItem>(std::make_unique<VorRTF>()); };
    f.fieldBytes = reportObjectBytes(IVorObject::Kind::Field);
    f.shapeBytes = reportObjectBytes(IVorObject::Kind::Shape);
    f.rtfBytes = reportObjectBytes(IVorObject::Kind::RTF);
    return f;
}

// This is an estimate, not a measurement: the object's own size, 16 bytes for the count block and
// a flat 1024 for the parts named above. Charging and uncharging use the same kind, so the two
// always balance.
qint64 reportObjectBytes(IVorObject::Kind kind)
{
    // The object with its count block, and what its parts and its texts take beside it
    // (font, formats, names, the collection's slot and its index of names).
    constexpr qint64 parts = 1024;
    switch (kind) {
    case IVorObject::Kind::Field:
        return qint64(sizeof(VorField)) + 16 + parts;
    case IVorObject::Kind::Shape:
        return qint64(sizeof(VorShape)) + 16 + parts;
    case IVorObject::Kind::RTF:
        break;
    }
    return qint64(sizeof(VorRTF)) + 16 + parts;
}

VorObjects::~VorObjects()
{
    DestroyAll();
}

Vorbook* VorObjects::ParentReport() const
{
    return ParentSection ? ParentSection->ParentReport : nullptr;
}

// Raises 91 (Object variable not set), with "VorObjects" as its source, when the collection has no
// section or the section has no report.
Vorbook* VorObjects::requireReport() const
{
    Vorbook* r = ParentReport();
    if (!r)
        throw vb::Error::runtime(vb::err::ObjectVariableNotSet, QStringLiteral("VorObjects"));
    return r;
}

IVorObjectPtr VorObjects::Objects(int ipIndex) const
{
    // Positions are 1-based. Objects raises Subscript out of range for a bad position, while Item
    // returns null instead.
    if (ipIndex < 1 || ipIndex > Count())
        throw vb::Error::runtime(vb::err::SubscriptOutOfRange,
                                 QStringLiteral("VorObjects.Objects"));
    return m_objects[size_t(ipIndex - 1)];
}

IVorObjectPtr VorObjects::Item(int Index) const
{
    if (Index < 1 || Index > Count())
        return nullptr;
    return m_objects[size_t(Index - 1)];
}

template <typename T>
std::shared_ptr<T> VorObjects::lookup(const vb::Variant& vpIndex, IVorObject::Kind kind) const
{
    // A numeric key is compared with each object's Index field, not its list position, and only
    // objects of the requested kind match. An Empty variant is looked up as a name, not as an
    // index.
    const bool numeric = vb::isNumeric(vpIndex) && !vpIndex.isEmpty();
    if (numeric) {
        const qint32 index = vb::toLong(vpIndex);
        for (const auto& o : m_objects) {
            if (o->kind() == kind && o->VorObj().Index == index)
                return std::static_pointer_cast<T>(o);
        }
        return nullptr;
    }
    // By name through the index; of several objects with the name, the first in order.
    const QString name = vb::toText(vpIndex);
    // The index gives candidates by kind and name; vb::equalsText filters them again, so only real
    // matches remain.
    QList<IVorObjectPtr> named = m_names.find(int(kind), name);
    named.removeIf([&](const IVorObjectPtr& o) { return !vb::equalsText(o->Name(), name); });
    // The index's order need not follow the list, so with several matches the list decides which
    // comes first.
    if (named.size() > 1) {
        for (const auto& o : m_objects) {
            if (named.contains(o))
                return std::static_pointer_cast<T>(o);
        }
    }
    return named.isEmpty() ? nullptr : std::static_pointer_cast<T>(named.first());
}

std::shared_ptr<VorField> VorObjects::Fields(const vb::Variant& vpIndex) const
{
    return lookup<VorField>(vpIndex, IVorObject::Kind::Field);
}

std::shared_ptr<VorRTF> VorObjects::RTFs(const vb::Variant& vpIndex) const
{
    return lookup<VorRTF>(vpIndex, IVorObject::Kind::RTF);
}

std::shared_ptr<VorShape> VorObjects::Shapes(const vb::Variant& vpIndex) const
{
    return lookup<VorShape>(vpIndex, IVorObject::Kind::Shape);
}

void VorObjects::CountObjects(qint16& f, qint16& r, qint16& l, qint16& rc, qint16& c) const
{
    // The five outputs are field, rich text, line, rectangle and circle, in kindIndex order, and
    // all are reset to 0 first.
    f = r = l = rc = c = 0;
    qint16* counters[] = {&f, &r, &l, &rc, &c};
    for (const auto& o : m_objects) {
        const int k = kindIndex(*o);
        if (k >= 0)
            *counters[k] = add16(*counters[k]);
    }
}

void VorObjects::CountSelObjects(qint16& f, qint16& r, qint16& l, qint16& rc, qint16& c) const
{
    f = r = l = rc = c = 0;
    qint16* counters[] = {&f, &r, &l, &rc, &c};
    for (const auto& o : m_objects) {
        // Both selection states count: primary (2) and secondary (1).
        if (o->Selected() <= 0)
            continue;
        const int k = kindIndex(*o);
        if (k >= 0)
            *counters[k] = add16(*counters[k]);
    }
}

namespace {
struct SelCounts
{
    qint16 f, r, l, rc, c;
};
} // namespace

#define VOR_SEL_COUNTS(counts)                                                                     \
    SelCounts counts;                                                                              \
    CountSelObjects(counts.f, counts.r, counts.l, counts.rc, counts.c)

qint16 VorObjects::SelCount() const
{
    VOR_SEL_COUNTS(n);
    // The counts are summed in 32 bits, so the addition itself cannot wrap, and then converted to
    // Integer with vb::toInteger.
    return vb::toInteger(vb::Variant::fromLong(qint32(n.f) + n.r + n.l + n.rc + n.c));
}
qint16 VorObjects::SelFieldCount() const
{
    VOR_SEL_COUNTS(n);
    return n.f;
}
qint16 VorObjects::SelRTFCount() const
{
    VOR_SEL_COUNTS(n);
    return n.r;
}
qint16 VorObjects::SelLineCount() const
{
    VOR_SEL_COUNTS(n);
    return n.l;
}
qint16 VorObjects::SelRectCount() const
{
    VOR_SEL_COUNTS(n);
    return n.rc;
}
qint16 VorObjects::SelCircleCount() const
{
    VOR_SEL_COUNTS(n);
    return n.c;
}
qint16 VorObjects::SelShapeCount() const
{
    VOR_SEL_COUNTS(n);
    return vb::toInteger(vb::Variant::fromLong(qint32(n.l) + n.rc + n.c));
}
#undef VOR_SEL_COUNTS

// The primary selection (state 2) wins. Otherwise the last selected object in list order is
// returned, or null when nothing is selected.
IVorObjectPtr VorObjects::SelectedObject() const
{
    IVorObjectPtr last;
    for (const auto& o : m_objects) {
        if (o->Selected() == 2)
            return o;
        if (o->Selected() > 0)
            last = o;
    }
    return last;
}

void VorObjects::SelectOnly(const IVorObject* obj)
{
    // Passing null deselects every object.
    for (const auto& o : m_objects)
        o->setSelected(o.get() == obj ? 2 : 0);
}

void VorObjects::SelectAll(bool fpSelected, bool fpFields, bool fpLines, bool fpRects,
                           bool fpCircles, bool fpRTFs)
{
    // m is the state for matching objects and u the state for the others. Selecting gives the
    // first match 2, later matches 1 and non-matches 0. Deselecting gives matches 0, the first
    // non-match 2 and later non-matches 1. With fpSelected and only fpFields, the list [shape,
    // field, field] ends as 0, 2, 1.
    qint32 m = fpSelected ? 2 : 0;
    qint32 u = fpSelected ? 0 : 2;
    const bool none = !fpFields && !fpLines && !fpRects && !fpCircles && !fpRTFs;
    const bool all = fpFields && fpLines && fpRects && fpCircles && fpRTFs;
    for (const auto& o : m_objects) {
        bool match = false;
        if (none) {
            match = false;
        } else if (all) {
            match = true;
        } else if (o->kind() == IVorObject::Kind::Field) {
            match = fpFields;
        } else if (o->kind() == IVorObject::Kind::RTF) {
            match = fpRTFs;
        } else if (fpLines && fpRects && fpCircles) {
            match = true;
        } else {
            const qint32 t = static_cast<const VorShape&>(*o).ShapeType;
            match = (t == 0 && fpLines) || (t == 1 && fpRects) || (t == 2 && fpCircles);
        }
        if (match) {
            o->setSelected(m);
            if (m > 0)
                m = 1;
        } else {
            o->setSelected(u);
            if (u > 0)
                u = 1;
        }
    }
}

// Returns true when a corner of either rectangle lies in the other, as PointInRect judges it. It
// also returns true when they cross like a plus sign with no corner inside: b taller and narrower
// than a, or b wider and shorter. Example: a (0,10)-(30,20) and b (10,0)-(20,30) have no corner
// inside each other, but the first of the last two tests matches.
bool VorObjects::RectsOverlap(qint32 aL, qint32 aT, qint32 aR, qint32 aB, qint32 bL, qint32 bT,
                              qint32 bR, qint32 bB)
{
    const auto in = [](qint32 x, qint32 y, qint32 l, qint32 t, qint32 r, qint32 b) {
        return PointInRect(x, y, l, t, r, b);
    };
    if (in(aL, aT, bL, bT, bR, bB) || in(aR, aT, bL, bT, bR, bB) || in(aL, aB, bL, bT, bR, bB) ||
        in(aR, aB, bL, bT, bR, bB))
        return true;
    if (in(bL, bT, aL, aT, aR, aB) || in(bR, bT, aL, aT, aR, aB) || in(bL, bB, aL, aT, aR, aB) ||
        in(bR, bB, aL, aT, aR, aB))
        return true;
    if (bT < aT && aB < bB && bL > aL && bR < aR)
        return true;
    if (bT > aT && bB < aB && bL < aL && aR < bR)
        return true;
    return false;
}

void VorObjects::SelectObjectsInRange(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2, qint16 Shift)
{
    // The rubber band is normalised first, so it may be dragged in any direction.
    const qint32 L = qMin(X1, X2), R = qMax(X1, X2), T = qMin(Y1, Y2), B = qMax(Y1, Y2);
    qint32 state = 2;
    for (const auto& o : m_objects) {
        // Without Shift each object is cleared as it is visited; with Shift existing selections
        // stay. The first object the band touches becomes primary (2) and later ones secondary
        // (1).
        if (Shift == 0)
            o->setSelected(0);
        if (RectsOverlap(L, T, R, B, o->Left(), o->Top(), o->Right(), o->Bottom())) {
            o->setSelected(state);
            state = 1;
        }
    }
}

IVorObjectPtr VorObjects::HitTest(qint32 X, qint32 Y) const
{
    IVorObjectPtr hit;
    for (const auto& o : m_objects) {
        // Every object is tested and the last hit in list order wins, because later objects are
        // drawn on top.
        if (o->IsPointIn(X, Y, o->kind() == IVorObject::Kind::Shape))
            hit = o;
    }
    return hit;
}

IVorObjectPtr VorObjects::nearest(IVorObjectPtr r, Dir dir) const
{
    // Starts from r, or from the selected object when r is null, and returns null when neither
    // exists.
    if (!r)
        r = SelectedObject();
    if (!r)
        return nullptr;
    const bool vertical = dir == Dir::Left || dir == Dir::Right;
    IVorObjectPtr best;
    for (const auto& o : m_objects) {
        if (o == r)
            continue;
        bool inDirection = false;
        switch (dir) {
        case Dir::Left:
            inDirection = o->Left() < r->Left();
            break;
        case Dir::Right:
            inDirection = o->Left() > r->Left();
            break;
        case Dir::Up:
            inDirection = o->Top() < r->Top();
            break;
        case Dir::Down:
            inDirection = o->Top() > r->Top();
            break;
        }
        // A candidate must lie in the requested direction, judged by its left or top edge alone.
        if (!inDirection)
            continue;
        const qint32 oa = vertical ? o->Top() : o->Left();
        const qint32 ob = vertical ? o->Bottom() : o->Right();
        const qint32 ra = vertical ? r->Top() : r->Left();
        const qint32 rb = vertical ? r->Bottom() : r->Right();
        // It must also share part of r's span on the other axis: the vertical span for Left and
        // Right, the horizontal span for Up and Down. One of its ends must lie strictly inside r's
        // span, or it must cover that span whole. With r spanning 10..20, a span of 15..40
        // overlaps and 20..30 does not, because touching edges do not count.
        const bool overlap = (ra < oa && oa < rb) || (ra < ob && ob < rb) || (oa <= ra && ob >= rb);
        if (!overlap)
            continue;
        if (!best) {
            best = o;
            continue;
        }
        // Among candidates the nearest edge wins: the largest Left for Left, the smallest for
        // Right, and the same with Top for Up and Down.
        switch (dir) {
        case Dir::Left:
            if (o->Left() > best->Left())
                best = o;
            break;
        case Dir::Right:
            if (o->Left() < best->Left())
                best = o;
            break;
        case Dir::Up:
            if (o->Top() > best->Top())
                best = o;
            break;
        case Dir::Down:
            if (o->Top() < best->Top())
                best = o;
            break;
        }
    }
    return best;
}

IVorObjectPtr VorObjects::NearestLeft(IVorObjectPtr r) const
{
    return nearest(std::move(r), Dir::Left);
}
IVorObjectPtr VorObjects::NearestRight(IVorObjectPtr r) const
{
    return nearest(std::move(r), Dir::Right);
}
IVorObjectPtr VorObjects::NearestUp(IVorObjectPtr r) const
{
    return nearest(std::move(r), Dir::Up);
}
IVorObjectPtr VorObjects::NearestDown(IVorObjectPtr r) const
{
    return nearest(std::move(r), Dir::Down);
}

void VorObjects::CalcHeight(qint32& ipMinHeight, qint32& ipMaxHeight)
{
    // For each visible object, d is the bottom it needs at least and g the bottom it may grow to;
    // the outputs are the largest of each, or 0 when nothing is visible.
    ipMinHeight = 0;
    ipMaxHeight = 0;
    for (const auto& o : m_objects) {
        if (o->VorObj().Visible != 1)
            continue;
        const qint32 top = o->Top();
        qint32 d = 0, g = 0;
        switch (o->kind()) {
        case IVorObject::Kind::Shape: {
            const auto& s = static_cast<const VorShape&>(*o);
            // A line with ExtendTo 1 contributes only its top; any other shape contributes its
            // box.
            d = g = (s.ShapeType == 0 && s.ExtendTo == 1) ? top : top + o->Height();
            break;
        }
        case IVorObject::Kind::RTF: {
            auto& r = static_cast<VorRTF&>(*o);
            const qint32 h = r.CalcHeight();
            // Rich text that can shrink needs only its content height when that is smaller than
            // its box. Top 10, box 30, content 12 and CanShrink 1 give d=22 and g=22. A field
            // needs its box but may grow to its computed height.
            d = r.CanShrink == 0 ? top + o->Height() : top + qMin(h, o->Height());
            g = top + h;
            break;
        }
        case IVorObject::Kind::Field:
            d = top + o->Height();
            g = top + static_cast<VorField&>(*o).CalcHeight();
            break;
        }
        ipMinHeight = qMax(ipMinHeight, d);
        ipMaxHeight = qMax(ipMaxHeight, g);
    }
}

qint32 VorObjects::CalcMinHeight() const
{
    qint32 result = 0;
    for (const auto& o : m_objects) {
        if (o->VorObj().Visible != 1)
            continue;
        const qint32 top = o->Top();
        qint32 d = top + o->Height();
        // The same minimum as in CalcHeight, except that here ExtendTo 1 reduces any shape to its
        // top, whatever its type.
        if (o->kind() == IVorObject::Kind::Shape) {
            if (static_cast<const VorShape&>(*o).ExtendTo == 1)
                d = top;
        } else if (o->kind() == IVorObject::Kind::RTF) {
            auto& r = static_cast<VorRTF&>(*o);
            if (r.CanShrink != 0)
                d = top + qMin(r.CalcHeight(), o->Height());
        }
        result = qMax(result, d);
    }
    return result;
}

void VorObjects::insertObject(qsizetype i, const IVorObjectPtr& obj)
{
    VorObject& o = obj->VorObj();
    // The object is charged before it is linked in. The position is clamped into 0..Count, so -3
    // inserts at the front.
    const qint64 bytes = charge(reportObjectBytes(obj->kind()));
    const qsizetype at = std::clamp<qsizetype>(i, 0, Count());
    try {
        m_objects.insert(m_objects.begin() + at, obj);
        m_names.add(&o, obj, int(obj->kind()), o.Name);
    } catch (...) {
        if (std::size_t(at) < m_objects.size() && m_objects[std::size_t(at)] == obj)
            m_objects.erase(m_objects.begin() + at);
        uncharge(bytes);
        throw;
    }
    // The object is linked to this collection and section only after the insert succeeds. Index is
    // its 1-based position at that moment; the Index values of later objects are not shifted here.
    o.setVorObjs(this);
    o.ParentSection = ParentSection;
    o.Index = qint32(at + 1);
}

IVorObjectPtr VorObjects::takeObjectAt(qsizetype i)
{
    // Removes the object from the list and the name index and returns its charge. The object keeps
    // its collection and section pointers.
    IVorObjectPtr obj = m_objects.at(std::size_t(i));
    m_objects.erase(m_objects.begin() + i);
    m_names.remove(&obj->VorObj());
    uncharge(reportObjectBytes(obj->kind()));
    return obj;
}

void VorObjects::AddObject(const IVorObjectPtr& obj, qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                           bool fpUndo)
{
    // The corners are set before the object is appended, so it enters the collection with its
    // final geometry.
    VorObject& o = obj->VorObj();
    o.X1 = X1;
    o.Y1 = Y1;
    o.X2 = X2;
    o.Y2 = Y2;
    appendObject(obj);
    if (fpUndo) {
        // The user drew it: one edit for the report's editor to journal, and the new
        // object alone selected.
        deselectAll();
        Q_EMIT requireReport()->ObjectsAdded(ParentSection, {obj});
        // Handles are left out here because setSelected(2) draws them itself.
        obj->Draw(false, true);
        obj->setSelected(2);
        requireReport()->setIsDirty(true);
    }
}

IVorObjectPtr VorObjects::SaveUndo(VorListItem& entry, const IVorObjectPtr& obj, bool fpRefOnly)
{
    return undo::SaveUndo(entry, obj, fpRefOnly);
}

void VorObjects::RecordAdded(const std::vector<IVorObjectPtr>& objects)
{
    // An empty list does nothing, so no report is required and the dirty flag is left alone.
    if (objects.empty())
        return;
    Vorbook* report = requireReport();
    Q_EMIT report->ObjectsAdded(ParentSection, objects);
    report->setIsDirty(true);
}

void VorObjects::RecordChanged(const std::vector<IVorObjectPtr>& objects,
                               const std::vector<IVorObjectPtr>& before)
{
    if (objects.empty())
        return;
    Vorbook* report = requireReport();
    Q_EMIT report->ObjectsChanged(ParentSection, objects, before);
    report->setIsDirty(true);
}

void VorObjects::DrawAll(bool fRefresh)
{
    // Objects are drawn in list order, so later objects cover earlier ones.
    for (const IVorObjectPtr& o : m_objects)
        o->Draw(false, fRefresh);
    // The handles go on top of every object.
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() > 0)
            o->VorObj().DrawSelection();
    }
}

void VorObjects::DrawAllSelected()
{
    // Only selected objects are redrawn, each with its handles.
    for (const IVorObjectPtr& o : m_objects) {
        if (o->Selected() > 0)
            o->Draw(true, true);
    }
}

bool VorObjects::RepositionObject(bool BringToFront)
{
    // Needs at least two objects and exactly one selected, and that one must be the primary
    // selection.
    if (Count() < 2 || SelCount() != 1)
        return false;
    const auto at = std::find_if(m_objects.begin(), m_objects.end(),
                                 [](const IVorObjectPtr& o) { return o->Selected() == 2; });
    if (at == m_objects.end())
        return false;
    Vorbook* report = requireReport();
    IVorObjectPtr obj = std::move(*at);
    // The object is deselected before the move and reselected after, which erases and then redraws
    // its handles.
    obj->setSelected(0);
    m_objects.erase(at);
    if (BringToFront)
        m_objects.push_back(obj); // drawn last: on top, and the one a click hits
    else
        m_objects.insert(m_objects.begin(), obj);
    obj->setSelected(2);
    // Index is renumbered 1..n, so lookups by index follow the new order.
    qint32 i = 0;
    for (const IVorObjectPtr& o : m_objects)
        o->VorObj().Index = ++i;
    report->setIsDirty(true);
    return true;
}

std::shared_ptr<VorField> VorObjects::AddNewField(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                                                  bool fpDraw)
{
    Vorbook* report = requireReport();
    auto f = std::make_shared<VorField>();
    // The new field starts from the report's field defaults without their name.
    report->fieldDefaults().DupplicateTo(*f, false);
    // The designer's default format for new fields, when it has one, wins over the
    // report's field defaults (set before them, it would always be overwritten).
    if (const QString format = report->newFieldTextFormat(); !format.isEmpty())
        f->TextFormat = format;
    // The field is named first, and its value is then set to that name.
    MakeUniqueName(*f, false);
    f->setValue(f->Name());
    AddObject(f, X1, Y1, X2, Y2, fpDraw);
    return f;
}

std::shared_ptr<VorRTF> VorObjects::AddNewRTF(qint32 X1, qint32 Y1, qint32 X2, qint32 Y2,
                                              bool fpDraw)
{
    Vorbook* report = requireReport();
    auto r = std::make_shared<VorRTF>();
    report->rtfDefaults().DupplicateTo(*r, false);
    MakeUniqueName(*r, false);
    AddObject(r, X1, Y1, X2, Y2, fpDraw);
    return r;
}

std::shared_ptr<VorShape> VorObjects::AddNewShape(qint32 ipShapeType, qint32 X1, qint32 Y1,
                                                  qint32 X2, qint32 Y2, bool fpDraw)
{
    Vorbook* report = requireReport();
    auto s = std::make_shared<VorShape>();
    report->shapeDefaults().DupplicateTo(*s, false);
    // The shape type is set before naming, so a default base name matches the shape.
    s->ShapeType = ipShapeType;
    MakeUniqueName(*s, false);
    AddObject(s, X1, Y1, X2, Y2, fpDraw);
    return s;
}

void VorObjects::MakeUniqueName(IVorObject& obj, bool fpKeepBlank)
{
    // A blank name stays blank when fpKeepBlank is set; otherwise it falls back to a default base
    // name for the kind.
    const QString s = vb::trimBlanks(obj.Name());
    QString base;
    if (s.isEmpty()) {
        if (fpKeepBlank) {
            obj.setName(QString());
            return;
        }
    } else {
        const auto legal = [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                   (c >= u'0' && c <= u'9') || c == u'_';
        };
        const auto letter = [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        };
        // The base runs from the first letter or underscore to the last ASCII letter, digit or
        // underscore, keeping only those characters, so " 3 my-field7 " gives "myfield7". With no
        // letter before that last character, only that character is kept: "12" gives "2".
        qsizetype e = -1;
        for (qsizetype i = s.size() - 1; i >= 0; --i) {
            if (legal(s.at(i))) {
                e = i;
                break;
            }
        }
        if (e >= 0) {
            qsizetype b = e;
            for (qsizetype i = 0; i < e; ++i) {
                if (letter(s.at(i))) {
                    b = i;
                    break;
                }
            }
            for (qsizetype i = b; i <= e; ++i) {
                if (legal(s.at(i)))
                    base += s.at(i);
            }
        }
    }
    // An empty base takes a name from the kind. A shape type outside 0..2 leaves it empty.
    if (base.isEmpty()) {
        switch (obj.kind()) {
        case IVorObject::Kind::Field:
            base = QStringLiteral("NewField");
            break;
        case IVorObject::Kind::RTF:
            base = QStringLiteral("NewRTF");
            break;
        case IVorObject::Kind::Shape:
            switch (static_cast<const VorShape&>(obj).ShapeType) {
            case 0:
                base = QStringLiteral("NewLine");
                break;
            case 1:
                base = QStringLiteral("NewRect");
                break;
            case 2:
                base = QStringLiteral("NewCircle");
                break;
            default:
                break;
            }
            break;
        }
    }
    // Trailing ASCII digits become the starting number: "myfield7" gives base "myfield" and n=7,
    // and "myfield7" is kept if it is free. Without digits, a free bare base stays as it is; a
    // taken one is numbered from 2, so a second "NewField" becomes "NewField2".
    qsizetype digits = base.size();
    while (digits > 0 && base.at(digits - 1).isDigit() && base.at(digits - 1).unicode() < 128)
        --digits;
    const bool hasN = digits < base.size();
    qint64 n = hasN ? base.mid(digits).toLongLong() : 2;
    base = base.left(digits);
    // The object's own name does not count: it is set aside while a name is chosen.
    const VorObject* inner = &obj.VorObj();
    const IVorObjectPtr filed = m_names.remove(inner);
    const int kind = int(obj.kind());
    QString candidate = base;
    if (hasN || m_names.taken(kind, base)) {
        // The first free number from n on: the index skips runs of taken numbers.
        for (;; ++n) {
            n = m_names.firstFreeNumber(kind, base, n);
            candidate = base + QString::number(n);
            if (!m_names.taken(kind, candidate))
                break;
        }
    }
    // Only an object that was in the index is put back, now under the chosen name.
    if (filed)
        m_names.add(inner, filed, kind, candidate);
    obj.setName(candidate);
}

void VorObjects::objectRenamed(const VorObject& inner)
{
    // Called from VorObject::setName and setVorObjs, so the index follows every name change.
    m_names.rename(&inner, inner.Name);
}

void VorObjects::forgetObjects()
{
    // Drops the list and the index and returns every charge without destroying the objects;
    // callers that end the objects' life call DestroyAll first.
    m_objects.clear();
    m_names.clear();
    unchargeAll();
}

void VorObjects::DestroyAll()
{
    // The objects stay in the list; only their own links and extension properties are cut.
    for (const auto& o : m_objects)
        o->Destroy();
}

void VorObjects::Clear()
{
    DestroyAll();
    forgetObjects();
}

void VorObjects::Destroy()
{
    // Unlike Clear, this also cuts the collection's own link to its section.
    ParentSection = nullptr;
    DestroyAll();
    forgetObjects();
}

void VorObjects::LoadNew(const xml::Node& dNode, bool fpRestoreState)
{
    // Without fpRestoreState the collection is emptied and each OBJECT element creates a new
    // object. With it, the n-th element is loaded into the existing n-th object, and Objects
    // raises when there are fewer objects than elements.
    if (!fpRestoreState) {
        DestroyAll();
        forgetObjects();
    }
    if (dNode.isNull())
        return;
    int position = 0;
    for (const xml::Node& node : dNode.selectNodes(QStringLiteral("OBJECT")))
        LoadObjectNode(node, ++position, fpRestoreState);
}

void VorObjects::LoadObjectNode(const xml::Node& node, int position, bool fpRestoreState)
{
    XmlReadAt(node, [&] {
        IVorObjectPtr obj;
        if (fpRestoreState) {
            obj = Objects(position);
        } else {
            // New objects are added with zero corners and without selection or drawing, then
            // LoadNew fills them in. Anything objectPlace does not call a shape or rich text
            // becomes a field.
            switch (reportfile::objectPlace(node)) {
            case reportfile::Place::Shape:
                obj = AddNewShape(0, 0, 0, 0, 0, false);
                break;
            case reportfile::Place::RTF:
                obj = AddNewRTF(0, 0, 0, 0, false);
                break;
            default:
                obj = AddNewField(0, 0, 0, 0, false);
                break;
            }
        }
        obj->LoadNew(node, fpRestoreState);
    });
}

QString VorObjects::SaveNew()
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out);
    return out.take();
}

void VorObjects::saveTo(automation::BudgetedText& out)
{
    XmlAppendElement(out, QStringLiteral("OBJECTS"), QString(), false);
    Vorbook* report = ParentReport();
    // Index is renumbered 1..n in list order even when there is no report. Without a report only
    // the empty OBJECTS wrapper is written.
    int i = 0;
    for (const auto& o : m_objects) {
        o->VorObj().Index = ++i;
        if (!report)
            continue;
        // Each object saves against its kind's report defaults, so style values equal to those
        // defaults are left out.
        switch (o->kind()) {
        case IVorObject::Kind::Field:
            o->saveTo(out, report->fieldDefaults(), false);
            break;
        case IVorObject::Kind::RTF:
            o->saveTo(out, report->rtfDefaults(), false);
            break;
        case IVorObject::Kind::Shape:
            o->saveTo(out, report->shapeDefaults(), false);
            break;
        }
    }
    XmlAppendElement(out, QStringLiteral("/OBJECTS"), QString(), false);
}
