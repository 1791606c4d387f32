/*
 * Gives rich-text objects their defaults, their height, XML loading and saving, and copying. The
 * inner VorObject is made on first use and dropped by Destroy. Loading starts from the report's
 * RTF defaults object, then reads Value, the inner object and four switches. Each switch keeps its
 * current value when its tag is absent. Saving writes a switch only when it differs from the given
 * default object, except in the defaults block.
 */
#include "objects/VorRTF.h"

#include "common/XmlText.h"
#include "platform/vb/Convert.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

namespace {
// An empty or missing tag keeps `current`. Otherwise the stored number is rounded half to even and
// any non-zero result becomes 1, so 0.5 gives 0 while 1.5 and -3 give 1.
qint32 readSwitch(const xml::Node& n, const char* tag, qint32 current)
{
    const vb::Variant v = XmlNodeText(n, QString::fromLatin1(tag), vb::Variant());
    if (v.isEmpty())
        return current;
    return vb::roundHalfEven(XmlStoredNumber(v)) != 0 ? 1 : 0;
}
} // namespace

// IsPrintingComplete starts true, so ResumePrint skips an object that was never printed.
VorRTF::VorRTF()
{
    ApplyRTFDefaults();
    IsPrintingComplete = true;
    m_valueState = 0;
}

// After Destroy, the next call makes a fresh, blank inner object.
VorObject& VorRTF::VorObj()
{
    if (!m_inner)
        m_inner = std::make_unique<VorObject>();
    return *m_inner;
}

void VorRTF::ApplyRTFDefaults()
{
    VorObject& o = VorObj();
    // With a report defaults object, only the five drawing properties are copied and the switches
    // are left unchanged. Without one, the switches are set to fixed values and the drawing
    // properties are left unchanged.
    if (o.ParentSection && o.ParentSection->ParentReport &&
        o.ParentSection->ParentReport->RTFDefaults) {
        const VorObject& d = o.ParentSection->ParentReport->RTFDefaults->VorObj();
        o.ForeColor = d.ForeColor;
        o.FillColor = d.FillColor;
        o.DrawStyle = d.DrawStyle;
        o.FillStyle = d.FillStyle;
        o.DrawWidth = d.DrawWidth;
        return;
    }
    EvaluateValue = 0;
    CanExpand = 1;
    CanShrink = 1;
    CanSplit = 1;
}

qint32 VorRTF::CalcHeight()
{
    VorObject& o = VorObj();
    const qint32 designed = o.Height();
    const bool autoSize = o.ParentSection && o.ParentSection->IsAutoSize != 0;
    // The designed height is used when neither growing nor shrinking is allowed, or when the
    // section is not auto-size.
    if ((CanExpand == 0 && CanShrink == 0) || !autoSize) {
        m_calculatedHeight = designed;
        return m_calculatedHeight;
    }
    // The rest of a split text is measured where it starts, without writing it out.
    const bool rest = !m_restOf.isEmpty();
    const QString text = rest ? m_restOf : CalcValue();
    if (text.isEmpty()) {
        m_calculatedHeight = 1;
        m_boxHeight = 1;
    } else {
        const Measured m = MeasureText(text, rest ? m_restAt : 0);
        m_calculatedHeight = m.calculatedHeight;
        m_boxHeight = m.boxHeight;
    }
    // For example, with a designed height of 20 and a measured 12/10: with CanShrink not 1 both
    // heights become 20. With CanShrink 1 they stay 12 and 10, and DrawStyle 6 makes the box 12 as
    // well.
    if (CanShrink != 1) {
        if (m_calculatedHeight < designed)
            m_calculatedHeight = m_boxHeight = designed;
    } else if (o.DrawStyle == 6) {
        m_boxHeight = m_calculatedHeight;
    }
    if (CanExpand != 1) {
        if (m_calculatedHeight > designed)
            m_calculatedHeight = m_boxHeight = designed;
    } else if (o.DrawStyle == 6) {
        m_boxHeight = m_calculatedHeight;
    }
    return m_calculatedHeight;
}

void VorRTF::LoadNew(const xml::Node& dNode, bool fpRestoreState)
{
    // The defaults are copied first, so anything the node lacks keeps the default value. Value
    // falls back to its current text.
    if (VorSection* s = VorObj().ParentSection;
        s && s->ParentReport && s->ParentReport->RTFDefaults)
        s->ParentReport->RTFDefaults->DupplicateTo(*this, false);
    Value = vb::toText(XmlNodeText(dNode, QStringLiteral("Value"), Value, true));
    if (fpRestoreState)
        ApplyRTFDefaults();
    VorObj().LoadNew(dNode, fpRestoreState);
    CanExpand = readSwitch(dNode, "CanExpand", CanExpand);
    CanShrink = readSwitch(dNode, "CanShrink", CanShrink);
    CanSplit = readSwitch(dNode, "CanSplit", CanSplit);
    EvaluateValue = readSwitch(dNode, "EvaluateValue", EvaluateValue);
}

void VorRTF::saveTo(automation::BudgetedText& out, const IVorObject& opDefObj, bool fpDefaults)
{
    const auto* def = dynamic_cast<const VorRTF*>(&opDefObj);
    // The default object must be a VorRTF, otherwise a type mismatch is raised before anything is
    // written.
    if (!def)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    const QString tag = fpDefaults ? QStringLiteral("RTFDEFAULTS") : QStringLiteral("OBJECT");
    XmlAppendElement(out, tag, QString(), false);
    if (!fpDefaults)
        XmlAppendElement(out, QStringLiteral("ObjectType"), vb::Variant::fromLong(2), true);
    VorObj().saveTo(out, def->VorObj(), fpDefaults);
    // Value is never written in the defaults block, and it is left out for an object when empty.
    if (!fpDefaults && !Value.isEmpty())
        XmlAppendElement(out, QStringLiteral("Value"), Value, true);
    auto sw = [&](const char* t, qint32 v, qint32 d) {
        if (fpDefaults || v != d)
            XmlAppendElement(out, QString::fromLatin1(t), vb::Variant::fromLong(v), true);
    };
    sw("CanExpand", CanExpand, def->CanExpand);
    sw("CanShrink", CanShrink, def->CanShrink);
    sw("CanSplit", CanSplit, def->CanSplit);
    sw("EvaluateValue", EvaluateValue, def->EvaluateValue);
    XmlAppendElement(out, QLatin1Char('/') + tag, QString(), false);
}

void VorRTF::DupplicateTo(IVorObject& target, bool fpCopyName)
{
    // The base properties are copied before the type check, so a non-VorRTF target is partly
    // changed before the error.
    VorObj().DupplicateTo(target.VorObj(), fpCopyName);
    auto* r = dynamic_cast<VorRTF*>(&target);
    if (!r)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    // Only designed properties are copied; the calculated text and print state stay behind.
    r->Value = Value;
    r->CanExpand = CanExpand;
    r->CanShrink = CanShrink;
    r->CanSplit = CanSplit;
    r->EvaluateValue = EvaluateValue;
}

void VorRTF::Destroy()
{
    if (m_inner) {
        m_inner->Destroy();
        m_inner.reset();
    }
}
