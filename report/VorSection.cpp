/*
 * Holds one band of a group, with its layout flags, height, scripts, objects and menus, and moves
 * them to and from an XML element. The flag setters store 1 or 0 and keep conflicting settings
 * apart by section type. The ForceNewPage, RepeatEveryPage and KeepTogether getters apply the same
 * rules to the stored values before returning them, so saveTo writes consistent values. LoadNew
 * calls the setters in a fixed order, and that order decides which of two conflicting settings
 * survives. Sizes, counts and sum fields are all asked of the object container.
 */
#include "report/VorSection.h"

#include "common/XmlText.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/VorGroup.h"
#include "report/VorSectionMenus.h"
#include "report/Vorbook.h"

namespace {
// Yes/no flags hold 1 or 0; a script's True (-1) is a yes.
qint32 yesNo(qint32 v)
{
    return v != 0 ? 1 : 0;
}
} // namespace

// The object container exists from construction, so its back-pointer to this section is set before
// any load.
VorSection::VorSection()
{
    VorObjs();
    resetForReload();
}

VorSection::~VorSection()
{
    Destroy();
}

VorObjects& VorSection::VorObjs()
{
    if (!m_objs) {
        m_objs = std::make_unique<VorObjects>();
        m_objs->ParentSection = this;
    }
    return *m_objs;
}

VorSectionMenus& VorSection::Menus()
{
    if (!m_menus)
        m_menus = std::make_unique<VorSectionMenus>();
    return *m_menus;
}

void VorSection::resetForReload()
{
    // Restores the defaults that saveTo leaves out of the element (Height 25, visible, unaligned),
    // so a reload starts from them. AutoSizeGap, SectionType and the repeat position are left as
    // they are.
    IsAutoSize = 1;
    m_aligned = 0;
    m_forceNewPage = 0;
    m_repeatEveryPage = 0;
    m_keepTogether = 0;
    m_visible = 1;
    Height = 25;
    m_repeatCount = 1;
    m_repeatWidth = 0;
    Script.clear();
    PreScript.clear();
}

void VorSection::setIsVisible(qint32 v)
{
    v = yesNo(v);
    // An unchanged value does nothing. A real change while the report prints tells the group which
    // section type changed.
    if (v == m_visible)
        return;
    m_visible = v;
    if (ParentReport && ParentReport->fPrinting() && ParentGroup)
        ParentGroup->SectionVisibilityChanged(SectionType);
}

void VorSection::setIsAligned(qint32 v)
{
    m_aligned = yesNo(v);
    // An aligned footer cannot also force a new page, so whichever of the two setters runs last
    // wins.
    if (SectionType == 2 && m_aligned == 1)
        m_forceNewPage = 0;
}

qint32 VorSection::ForceNewPage()
{
    // The getter also clears the stored flag when a header repeats on every page or a footer is
    // aligned, so a conflicting value is dropped when it is read.
    if ((SectionType == 0 && m_repeatEveryPage == 1) || (SectionType == 2 && m_aligned == 1))
        m_forceNewPage = 0;
    return m_forceNewPage;
}

void VorSection::setForceNewPage(qint32 v)
{
    m_forceNewPage = yesNo(v);
    // Turning it on clears the setting it conflicts with: a header's RepeatEveryPage or a footer's
    // IsAligned.
    if (m_forceNewPage == 1) {
        if (SectionType == 0)
            m_repeatEveryPage = 0;
        else if (SectionType == 2)
            m_aligned = 0;
    }
}

qint32 VorSection::RepeatEveryPage()
{
    // A body never repeats on every page, and a repeating header cannot also force a new page.
    if (SectionType == 1)
        m_repeatEveryPage = 0;
    else if (SectionType == 0 && m_repeatEveryPage == 1)
        m_forceNewPage = 0;
    return m_repeatEveryPage;
}

void VorSection::setRepeatEveryPage(qint32 v)
{
    // For a body, the stored 1 stays until the getter clears it.
    m_repeatEveryPage = yesNo(v);
    if (SectionType == 0 && m_repeatEveryPage == 1)
        m_forceNewPage = 0;
}

qint32 VorSection::KeepTogether()
{
    // Only a header keeps together; for other types the stored value is cleared when read.
    if (SectionType != 0)
        m_keepTogether = 0;
    return m_keepTogether;
}

void VorSection::setKeepTogether(qint32 v)
{
    m_keepTogether = SectionType == 0 ? yesNo(v) : 0;
}

void VorSection::setRepeatCount(qint32 v)
{
    if (v > 255)
        throw vb::Error::runtime(vb::err::Overflow, QStringLiteral("Property Let RepeatCount"));
    // Example: 1 stores 0 and clears RepeatWidth, 3 stores 3, and 256 raises.
    m_repeatCount = v < 2 ? 0 : quint8(v);
    if (m_repeatCount == 0)
        m_repeatWidth = 0;
}

void VorSection::setRepeatWidth(qint32 v)
{
    if (v > 32767)
        throw vb::Error::runtime(vb::err::Overflow, QStringLiteral("Property Let RepeatWidth"));
    // Example: 0 or -5 stores 0 and clears RepeatCount, and 120 stores 120.
    m_repeatWidth = v < 1 ? 0 : qint16(v);
    if (m_repeatWidth == 0)
        m_repeatCount = 0;
}

qint32 VorSection::HorizontalPosition() const
{
    // Copies are placed at multiples of RepeatWidth: a count of 3 with a width of 100 gives 0, 100
    // and 200. Sections of a cross-tab group always stay at 0.
    if (IsRepeating() && !(ParentGroup && ParentGroup->IsCrossTab()))
        return qint32(m_currentHorzRepeat) * m_repeatWidth;
    return 0;
}

bool VorSection::NextHorizontalPosition()
{
    if (SectionType != 1 || !IsRepeating() || (ParentGroup && ParentGroup->IsCrossTab()))
        return false;
    // Moves to the next copy and reports whether there is one. With RepeatCount 3 the index goes
    // to 1 (true), then 2 (true), then wraps to 0 (false), so a print loop makes three copies.
    ++m_currentHorzRepeat;
    if (m_currentHorzRepeat >= m_repeatCount) {
        m_currentHorzRepeat = 0;
        return false;
    }
    return true;
}

QString VorSection::SectionTypeName() const
{
    // Any type other than 0 or 2 is named Body.
    switch (SectionType) {
    case 0:
        return QStringLiteral("Header");
    case 2:
        return QStringLiteral("Footer");
    default:
        return QStringLiteral("Body");
    }
}

QString VorSection::Name() const
{
    // Without a group, the name starts with the space.
    return (ParentGroup ? ParentGroup->Name() : QString()) + QLatin1Char(' ') + SectionTypeName();
}

qint16 VorSection::FieldCount()
{
    // Each count asks the objects for all five tallies and keeps only one.
    qint16 f, r, l, rc, c;
    CountObjects(f, r, l, rc, c);
    return f;
}

qint16 VorSection::RTFCount()
{
    qint16 f, r, l, rc, c;
    CountObjects(f, r, l, rc, c);
    return r;
}

qint16 VorSection::ShapeCount()
{
    qint16 f, r, l, rc, c;
    CountObjects(f, r, l, rc, c);
    // The three kinds are added as a 32-bit long, so the sum cannot wrap before vb::toInteger
    // converts it back to 16 bits.
    return vb::toInteger(vb::Variant::fromLong(qint32(l) + rc + c));
}

std::shared_ptr<VorField> VorSection::Fields(const vb::Variant& vpIndex)
{
    return VorObjs().Fields(vpIndex);
}
std::shared_ptr<VorShape> VorSection::Shapes(const vb::Variant& vpIndex)
{
    return VorObjs().Shapes(vpIndex);
}
std::shared_ptr<VorRTF> VorSection::RTFs(const vb::Variant& vpIndex)
{
    return VorObjs().RTFs(vpIndex);
}

void VorSection::CountObjects(qint16& f, qint16& r, qint16& l, qint16& rc, qint16& c)
{
    VorObjs().CountObjects(f, r, l, rc, c);
}

qint32 VorSection::CalcHeight(qint32& ipMinHeight, qint32& ipMaxHeight)
{
    // An auto-sized section takes the objects' range plus AutoSizeGap at both ends; a fixed one
    // reports Height for both. The maximum is returned.
    if (IsAutoSize != 0) {
        VorObjs().CalcHeight(ipMinHeight, ipMaxHeight);
        ipMinHeight += AutoSizeGap;
        ipMaxHeight += AutoSizeGap;
    } else {
        ipMinHeight = ipMaxHeight = Height;
    }
    return ipMaxHeight;
}

qint32 VorSection::CalcMinHeight()
{
    return IsAutoSize != 0 ? VorObjs().CalcMinHeight() + AutoSizeGap : Height;
}

void VorSection::RegisterSumFields()
{
    if (!ParentGroup)
        return;
    for (const auto& o : VorObjs().list()) {
        if (o->kind() != IVorObject::Kind::Field)
            continue;
        // Lowering the text lets the marker match in any case, and the sum name is stored in lower
        // case. Example: "Total @SumOf(Price)@" gives start 6, from 13 (past the seven characters
        // of "@sumof("), end 18 and the name "price".
        const QString text = static_cast<const VorField&>(*o).Value().toLower();
        const qsizetype start = text.indexOf(QStringLiteral("@sumof("));
        if (start < 0)
            continue;
        const qsizetype end = text.indexOf(QStringLiteral(")@"), start);
        if (end < 0)
            continue;
        const qsizetype from = start + 7;
        const QString name = end > from ? text.mid(from, end - from) : QString();
        // An empty name, as in "@sumof()@", registers nothing.
        if (name.isEmpty())
            continue;
        // The group's sum table is made when the first name is found, and each name starts at 0.
        if (!ParentGroup->FieldSums)
            ParentGroup->FieldSums = std::make_shared<PropertyCache>();
        ParentGroup->FieldSums->Add(name, vb::Variant::fromLong(0));
    }
}

void VorSection::LoadNew(const xml::Node& dNode, bool fpRestoreState)
{
    // A restore resets the defaults first, so settings missing from the node take them. A null
    // node then loads nothing, objects included.
    if (fpRestoreState)
        resetForReload();
    if (dNode.isNull())
        return;
    auto has = [&](const char* tag) { return XmlNodeExists(dNode, QString::fromLatin1(tag)); };
    auto number = [&](const char* tag) {
        return XmlNodeNumber(dNode, QString::fromLatin1(tag), QString(), &XmlStoredLong);
    };
    // What a setting cannot take is refused naming its element.
    auto set = [&](const char* tag, const auto& assign) {
        XmlReadAt(dNode.selectSingleNode(QString::fromLatin1(tag)), assign);
    };
    const xml::Node objects = dNode.selectSingleNode(QStringLiteral("OBJECTS"));
    const xml::Node menus = dNode.selectSingleNode(QStringLiteral("MENUS"));
    XmlReadAt(menus, [&] { Menus().LoadNew(menus); });
    if (has("Height")) {
        // A height of 0 or below leaves the section's own.
        const qint32 h =
            XmlNodeNumber(dNode, QStringLiteral("Height"), QString(), [](const vb::Variant& v) {
                // Example: 24.5 rounds to 24, and 0.4 rounds to 0, which keeps the current Height.
                const double d = vb::roundHalfEven(XmlStoredNumber(v));
                return d > 0 ? vb::toLong(vb::Variant(d)) : 0;
            });
        if (h > 0)
            Height = h;
    }
    // Stored directly rather than through setIsVisible, so loading never notifies the group.
    if (has("IsVisible"))
        m_visible = number("IsVisible") != 0 ? 1 : 0;
    // These flags load in this order, and each setter clears the one it conflicts with, so the
    // later one wins. A footer with IsAligned and ForceNewPage both 1 ends up forcing a new page;
    // a header with ForceNewPage and RepeatEveryPage both 1 ends up repeating.
    if (has("IsAligned"))
        set("IsAligned", [&] { setIsAligned(number("IsAligned")); });
    if (has("ForceNewPage"))
        set("ForceNewPage", [&] { setForceNewPage(number("ForceNewPage")); });
    if (has("RepeatEveryPage"))
        set("RepeatEveryPage", [&] { setRepeatEveryPage(number("RepeatEveryPage")); });
    if (has("KeepTogether"))
        set("KeepTogether", [&] { setKeepTogether(number("KeepTogether")); });
    else if (SectionType == 0)
        m_keepTogether = 1;
    if (has("AutoSize")) {
        set("AutoSize", [&] {
            // The stored number is the gap plus one: 5 gives an auto-sized section with gap 4, and
            // 0 or below gives a fixed height.
            const qint32 v = number("AutoSize");
            if (v > 0) {
                AutoSizeGap = vb::toInteger(vb::Variant::fromLong(v - 1));
                IsAutoSize = 1;
            } else {
                IsAutoSize = 0;
                AutoSizeGap = 0;
            }
        });
    } else {
        // A missing element means a fixed height, since saveTo always writes AutoSize.
        IsAutoSize = 0;
        AutoSizeGap = 0;
    }
    Script = vb::toText(XmlNodeText(dNode, QStringLiteral("Script"), Script, true));
    PreScript = vb::toText(XmlNodeText(dNode, QStringLiteral("PreScript"), PreScript, true));
    // The count loads before the width. A count below 2 clears the width already held, and a width
    // below 1 then clears the count.
    if (has("RepeatCount"))
        set("RepeatCount", [&] { setRepeatCount(number("RepeatCount")); });
    if (has("RepeatWidth"))
        set("RepeatWidth", [&] { setRepeatWidth(number("RepeatWidth")); });
    VorObjs().LoadNew(objects, fpRestoreState);
}

QString VorSection::SaveNew()
{
    automation::BudgetedText out(memoryBudget());
    saveTo(out);
    return out.take();
}

void VorSection::saveTo(automation::BudgetedText& out)
{
    // A section that cannot repeat is saved as count 1 and width 0, so its element carries
    // RepeatCount 1 and no RepeatWidth.
    if (m_repeatCount < 2 || m_repeatWidth < 1) {
        m_repeatCount = 1;
        m_repeatWidth = 0;
    }
    QString tag;
    switch (SectionType) {
    case 0:
        tag = QStringLiteral("HEADER");
        break;
    case 1:
        tag = QStringLiteral("BODY");
        break;
    case 2:
        tag = QStringLiteral("FOOTER");
        break;
    default:
        break;
    }
    // An unknown SectionType writes its settings with no enclosing element.
    if (!tag.isEmpty())
        XmlAppendElement(out, tag, QString(), false);
    auto num = [&](const char* t, qint32 v) {
        XmlAppendElement(out, QString::fromLatin1(t), vb::Variant::fromLong(v), true);
    };
    if (m_menus)
        m_menus->saveTo(out);
    if (m_visible != 1)
        num("IsVisible", m_visible);
    if (m_aligned != 0)
        num("IsAligned", m_aligned);
    // Read through the getters, so settings cleared by a conflict are not written.
    if (const qint32 v = ForceNewPage(); v != 0)
        num("ForceNewPage", v);
    if (const qint32 v = RepeatEveryPage(); v != 0)
        num("RepeatEveryPage", v);
    if (Height != 25)
        num("Height", Height);
    // Always written, as the gap plus one for an auto-sized section, the inverse of LoadNew: gap 4
    // writes 5, and a fixed section with gap 0 writes 0.
    num("AutoSize", qint32(AutoSizeGap) + IsAutoSize);
    // Only a header can return 1 here, so body and footer sections write KeepTogether 0.
    if (const qint32 v = KeepTogether(); v != 1)
        num("KeepTogether", v);
    if (m_repeatCount != 0)
        num("RepeatCount", m_repeatCount);
    if (m_repeatWidth != 0)
        num("RepeatWidth", m_repeatWidth);
    if (!Script.isEmpty())
        XmlAppendElement(out, QStringLiteral("Script"), Script, true);
    if (!PreScript.isEmpty())
        XmlAppendElement(out, QStringLiteral("PreScript"), PreScript, true);
    VorObjs().saveTo(out);
    if (!tag.isEmpty())
        XmlAppendElement(out, QLatin1Char('/') + tag, QString(), false);
}

void VorSection::Destroy()
{
    // Clears the back-pointers and destroys the objects; the menus stay. The destructor calls this
    // too.
    ParentReport = nullptr;
    ParentGroup = nullptr;
    if (m_objs) {
        m_objs->Destroy();
        m_objs.reset();
    }
}
