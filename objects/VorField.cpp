/*
 * Manages a report field's own state: construction, defaults, copying its design state, the shared
 * style for light page copies, and saving to and loading from the report XML. Every access to the
 * underlying object goes through VorObj, which creates it on first use. Defaults come from the
 * FieldDefaults field of the report that owns the parent section, or from built-in values when
 * there is no such report. saveTo writes a style property only where it differs from a default
 * object. LoadNew starts from the report's defaults, so an element that is absent keeps the
 * default value. styleMatches must compare exactly what DupplicateTo copies, or copyStyle would
 * reuse a style that no longer fits.
 */
#include "objects/VorField.h"

#include "common/XmlText.h"
#include "objects/VorFieldCopy.h"
#include "platform/vb/Convert.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

namespace {

// Reads the element named tag as a stored number, rounds it with roundHalfEven and converts it to
// a Long; def is the default handed to XmlNodeNumber.
qint32 leading(const xml::Node& n, const char* tag, qint32 def)
{
    return XmlNodeNumber(n, QString::fromLatin1(tag), vb::Variant::fromLong(def),
                         [](const vb::Variant& v) {
                             return vb::toLong(vb::Variant(vb::roundHalfEven(XmlStoredNumber(v))));
                         });
}

// Not a true clamp: an out-of-range value is replaced by out, not by the nearest bound. For
// example, clamp(7, 0, 5, 0) gives 0, not 5.
qint32 clamp(qint32 v, qint32 lo, qint32 hi, qint32 out)
{
    return v < lo || v > hi ? out : v;
}
// Normalises any non-zero value to 1; for example, -1 becomes 1. optionFlags compares NoClip,
// WordBreak and ExpandTabs with == 1, so an unnormalised -1 would count as off there.
qint32 flag(qint32 v)
{
    return v != 0 ? 1 : 0;
}

} // namespace

VorField::VorField()
{
    VorObj().setName(QString());
    m_value.clear();
    FieldType = fieldtype::Constant;
    // Takes the report's FieldDefaults only when the inner object already has a section with a
    // report; otherwise it sets the built-in values.
    ApplyFieldDefaults();
    m_valueState = 0;
    m_calcValue.clear();
    IsPrintingComplete = false;
}

// Created lazily, so every path that needs the inner object creates it. After Destroy, the next
// call makes a fresh, empty one.
VorObject& VorField::VorObj()
{
    if (!m_inner)
        m_inner = std::make_unique<VorObject>();
    return *m_inner;
}

// Copies only text style: colour, font, angle, alignment, layout flags and case format. Value and
// FieldType stay as they are. ExcelCol, TextFormat and the cross-tab members are cleared in both
// branches and never taken from the defaults.
void VorField::ApplyFieldDefaults()
{
    const VorField* def = nullptr;
    if (VorSection* s = VorObj().ParentSection; s && s->ParentReport)
        def = s->ParentReport->FieldDefaults.get();
    if (def) {
        TextColor = def->TextColor;
        m_font.Name = def->m_font.Name;
        m_font.Size = def->m_font.Size;
        m_font.Bold = def->m_font.Bold;
        m_font.Italic = def->m_font.Italic;
        m_font.Underline = def->m_font.Underline;
        m_font.Strikethrough = def->m_font.Strikethrough;
        FontAngle = def->FontAngle;
        m_font.CharSet = def->m_font.CharSet;
        HorzAlign = def->HorzAlign;
        VertAlign = def->VertAlign;
        MultiLine = def->MultiLine;
        NoClip = def->NoClip;
        WordBreak = def->WordBreak;
        ExpandTabs = def->ExpandTabs;
        CaseFormat = def->CaseFormat;
    } else {
        TextColor = 0;
        m_font.Name = QStringLiteral("Courier New");
        m_font.Size = 10;
        m_font.Bold = m_font.Italic = m_font.Underline = m_font.Strikethrough = false;
        FontAngle = 0;
        // The same value LoadNew substitutes for a character set outside 0..255.
        m_font.CharSet = 162;
        HorzAlign = VertAlign = MultiLine = NoClip = WordBreak = ExpandTabs = 0;
        CaseFormat = 0;
    }
    ExcelCol = 0;
    TextFormat.clear();
    CrossTabValues.clear();
    CrossTabRole = 0;
}

// Value state 0 is also what setValue leaves. The value text and the calculated value are kept.
void VorField::Reset()
{
    m_valueState = 0;
    IsPrintingComplete = false;
}

void VorField::resetRunState()
{
    Reset();
    HeightOfPrintedPart = 0;
    // Returns to 99, the value the member starts with.
    m_savedValueState = 99;
    m_savedParts.clear();
    m_savedValue.clear();
    m_savedCalcValue.clear();
}

// Keep styleMatches in step with what this copies.
void VorField::DupplicateTo(IVorObject& target, bool fpCopyName)
{
    // The base object is copied before the cast is checked, so a target that is not a VorField
    // throws TypeMismatch with its base part already changed. The post-event members and all run
    // state are not copied.
    VorObj().DupplicateTo(target.VorObj(), fpCopyName);
    auto* f = dynamic_cast<VorField*>(&target);
    if (!f)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    f->FieldType = FieldType;
    // setValue rather than a plain assignment, so the target's value state drops back to 0.
    f->setValue(m_value);
    f->TextFormat = TextFormat;
    f->TextColor = TextColor;
    f->m_font.Name = m_font.Name;
    f->m_font.Size = m_font.Size;
    f->m_font.Bold = m_font.Bold;
    f->m_font.Italic = m_font.Italic;
    f->m_font.Underline = m_font.Underline;
    f->m_font.Strikethrough = m_font.Strikethrough;
    f->FontAngle = FontAngle;
    f->m_font.CharSet = m_font.CharSet;
    f->HorzAlign = HorzAlign;
    f->VertAlign = VertAlign;
    f->MultiLine = MultiLine;
    f->NoClip = NoClip;
    f->WordBreak = WordBreak;
    f->ExpandTabs = ExpandTabs;
    f->CaseFormat = CaseFormat;
    f->CrossTabRole = CrossTabRole;
    f->CrossTabValues = CrossTabValues;
    f->ExcelCol = ExcelCol;
}

// The style light copies share: the design state DupplicateTo gives a copy, kept while
// the field still matches it and made again when a script has changed the field.
VorFieldStyle& VorField::copyStyle()
{
    if (!m_copyStyle || !styleMatches(m_copyStyle->field())) {
        auto style = std::make_shared<VorFieldStyle>();
        DupplicateTo(style->field(), true);
        // Set here because styleMatches compares ParentSection. A style without it would never
        // match, and each placement would build a new one.
        style->field().VorObj().ParentSection = VorObj().ParentSection;
        m_copyStyle = std::move(style);
    }
    return *m_copyStyle;
}

// True when DupplicateTo would give a copy the state the style has, apart from the
// rectangle and value each copy holds itself. Compares what DupplicateTo copies.
bool VorField::styleMatches(const VorField& s) const
{
    const VorObject& a = VorObj();
    const VorObject& b = s.VorObj();
    return a.ParentSection == b.ParentSection && a.Name == b.Name && a.DrawStyle == b.DrawStyle &&
           a.ForeColor == b.ForeColor && a.FillColor == b.FillColor && a.FillStyle == b.FillStyle &&
           a.DrawWidth == b.DrawWidth && a.Visible == b.Visible && FieldType == s.FieldType &&
           TextFormat == s.TextFormat && TextColor == s.TextColor && m_font.Name == s.m_font.Name &&
           m_font.Size == s.m_font.Size && m_font.Bold == s.m_font.Bold &&
           m_font.Italic == s.m_font.Italic && m_font.Underline == s.m_font.Underline &&
           m_font.Strikethrough == s.m_font.Strikethrough && FontAngle == s.FontAngle &&
           m_font.CharSet == s.m_font.CharSet && HorzAlign == s.HorzAlign &&
           VertAlign == s.VertAlign && MultiLine == s.MultiLine && NoClip == s.NoClip &&
           WordBreak == s.WordBreak && ExpandTabs == s.ExpandTabs && CaseFormat == s.CaseFormat &&
           CrossTabRole == s.CrossTabRole && CrossTabValues == s.CrossTabValues &&
           ExcelCol == s.ExcelCol;
}

// Drops the copy style first, then destroys and frees the inner object.
void VorField::Destroy()
{
    m_copyStyle.reset();
    if (m_inner) {
        m_inner->Destroy();
        m_inner.reset();
    }
}

// Throws TypeMismatch before writing anything when opDefObj is not a VorField. Outside defaults
// mode, a style property equal to the default's is omitted, e.g. FontBold true on both. LoadNew
// starts from the report's FieldDefaults, so the value reads back as true.
void VorField::saveTo(automation::BudgetedText& out, const IVorObject& opDefObj, bool fpDefaults)
{
    const auto* def = dynamic_cast<const VorField*>(&opDefObj);
    if (!def)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    const QString tag = fpDefaults ? QStringLiteral("FIELDDEFAULTS") : QStringLiteral("OBJECT");
    XmlAppendElement(out, tag, QString(), false);
    auto put = [&](const char* t, const vb::Variant& v) {
        XmlAppendElement(out, QString::fromLatin1(t), v, true);
    };
    auto num = [&](const char* t, qint32 v) { put(t, vb::Variant::fromLong(v)); };
    if (fpDefaults) {
        VorObj().saveTo(out, def->VorObj(), true);
    } else {
        num("ObjectType", 0);
        if (FieldType != fieldtype::Constant)
            num("FieldType", FieldType);
        VorObj().saveTo(out, def->VorObj(), false);
        // Written always, even when empty; the other field-only members are written only when they
        // are not zero or empty.
        put("Value", m_value);
        if (!TextFormat.isEmpty())
            put("TextFormat", TextFormat);
        if (CrossTabRole != 0)
            num("CrossTabRole", CrossTabRole);
        if (!CrossTabValues.isEmpty())
            put("CrossTabValues", CrossTabValues);
        if (ExcelCol != 0)
            num("ExcelCol", ExcelCol);
    }
    // The defaults element writes every style property, whatever def holds.
    const bool all = fpDefaults;
    if (all || CaseFormat != def->CaseFormat)
        num("CaseFormat", CaseFormat);
    if (all || TextColor != def->TextColor)
        num("TextColor", TextColor);
    if (all || m_font.Name != def->m_font.Name)
        put("FontName", m_font.Name);
    if (all || m_font.Size != def->m_font.Size)
        // A number the file holds is written with ".", whatever the locale.
        put("FontSize", vb::invariantText(vb::Variant::fromSingle(m_font.Size)));
    if (all || m_font.Bold != def->m_font.Bold)
        put("FontBold", m_font.Bold);
    if (all || m_font.Italic != def->m_font.Italic)
        put("FontItalic", m_font.Italic);
    if (all || m_font.Underline != def->m_font.Underline)
        put("FontUnderline", m_font.Underline);
    if (all || m_font.Strikethrough != def->m_font.Strikethrough)
        put("FontStrikethrough", m_font.Strikethrough);
    if (all || FontAngle != def->FontAngle)
        num("FontAngle", FontAngle);
    if (all || m_font.CharSet != def->m_font.CharSet)
        put("FontCharSet", vb::Variant::fromInteger(m_font.CharSet));
    if (all || HorzAlign != def->HorzAlign)
        num("HorzAlign", HorzAlign);
    if (all || VertAlign != def->VertAlign)
        num("VertAlign", VertAlign);
    if (all || MultiLine != def->MultiLine)
        num("MultiLine", MultiLine);
    if (all || NoClip != def->NoClip)
        num("NoClip", NoClip);
    if (all || WordBreak != def->WordBreak)
        num("WordBreak", WordBreak);
    if (all || ExpandTabs != def->ExpandTabs)
        num("ExpandTabs", ExpandTabs);
    // The two post-event values are not taken from the default field when a field
    // loads, so a field that shares the default's non-empty value writes it too:
    // left out, it would load back empty.
    if (all || RaisePostEvent != def->RaisePostEvent || RaisePostEvent != 0)
        num("RaisePostEvent", RaisePostEvent);
    if (all || RaisePostEventParameter != def->RaisePostEventParameter ||
        !RaisePostEventParameter.isEmpty())
        put("RaisePostEventParameter", RaisePostEventParameter);
    // The closing element is the same tag with a leading slash.
    XmlAppendElement(out, QLatin1Char('/') + tag, QString(), false);
}

void VorField::LoadNew(const xml::Node& dNode, bool fpDefaults)
{
    // Step one of the load: the report's defaults are copied over this field, without the name, so
    // each element read below falls back to them.
    if (VorSection* sec = VorObj().ParentSection;
        sec && sec->ParentReport && sec->ParentReport->FieldDefaults)
        sec->ParentReport->FieldDefaults->DupplicateTo(*this, false);
    // Reset after that copy, which leaves the value state at 0 through setValue.
    Reset();
    setValue(vb::toText(XmlNodeText(dNode, QStringLiteral("Value"), m_value, true)));
    // When loading the defaults element itself, the text style is applied again before the base
    // object and the elements are read.
    if (fpDefaults)
        ApplyFieldDefaults();
    VorObj().LoadNew(dNode, fpDefaults);
    auto text = [&](const char* t, const QString& def, bool crlf = false) {
        return vb::toText(XmlNodeText(dNode, QString::fromLatin1(t), def, crlf));
    };
    // An absent element (empty variant) keeps def; a present one is true when its number is
    // non-zero, so "0" gives false and "-1" gives true.
    auto boolean = [&](const char* t, bool def) {
        const vb::Variant v = XmlNodeText(dNode, QString::fromLatin1(t), vb::Variant());
        return v.isEmpty() ? def : XmlStoredNumber(v) != 0;
    };
    // A type outside Constant..Picture becomes Constant; for example, 7 becomes 0.
    FieldType = clamp(leading(dNode, "FieldType", FieldType), fieldtype::Constant,
                      fieldtype::Picture, fieldtype::Constant);
    CaseFormat = clamp(leading(dNode, "CaseFormat", CaseFormat), 0, 5, 0);
    TextFormat = text("TextFormat", TextFormat);
    // TextColor and ExcelCol take the stored Long as it is, with no range check.
    TextColor = XmlNodeNumber(dNode, QStringLiteral("TextColor"), vb::Variant::fromLong(TextColor),
                              &XmlStoredLong);
    m_font.Name = PlainFontFamily(text("FontName", m_font.Name));
    // Written with "."; one an earlier version wrote with a decimal comma ("10,5") is
    // read the same on every desktop. A size beyond a Single is an overflow, as assigning
    // it is: cut to infinity it would save as text that reads back as another size.
    m_font.Size =
        XmlNodeNumber(dNode, QStringLiteral("FontSize"), vb::Variant::fromSingle(m_font.Size),
                      [](const vb::Variant& v) {
                          return vb::toSingle(vb::Variant::fromDouble(XmlStoredNumber(v)));
                      });
    m_font.Bold = boolean("FontBold", m_font.Bold);
    m_font.Italic = boolean("FontItalic", m_font.Italic);
    m_font.Underline = boolean("FontUnderline", m_font.Underline);
    m_font.Strikethrough = boolean("FontStrikethrough", m_font.Strikethrough);
    // A character set outside 0..255 becomes 162, the built-in default; for example, 300 becomes
    // 162.
    m_font.CharSet = qint16(clamp(leading(dNode, "FontCharSet", m_font.CharSet), 0, 255, 162));
    // SelectedFont passes FontAngle as the LOGFONT escapement, in tenths of a degree, so 0..3599
    // covers one turn; 3600 becomes 0.
    FontAngle = clamp(leading(dNode, "FontAngle", FontAngle), 0, 3599, 0);
    // 1 and 2 are the centre and right (or bottom) cases optionFlags tests for; anything else
    // outside 0..2 becomes 0, left or top.
    HorzAlign = clamp(leading(dNode, "HorzAlign", HorzAlign), 0, 2, 0);
    VertAlign = clamp(leading(dNode, "VertAlign", VertAlign), 0, 2, 0);
    MultiLine = flag(leading(dNode, "MultiLine", MultiLine));
    NoClip = flag(leading(dNode, "NoClip", NoClip));
    WordBreak = flag(leading(dNode, "WordBreak", WordBreak));
    ExpandTabs = flag(leading(dNode, "ExpandTabs", ExpandTabs));
    // Roles 1 to 3 are the header, row-header and value cases PrintToCrossTab handles.
    CrossTabRole = clamp(leading(dNode, "CrossTabRole", CrossTabRole), 0, 3, 0);
    CrossTabValues = text("CrossTabValues", CrossTabValues, true);
    ExcelCol = XmlNodeNumber(dNode, QStringLiteral("ExcelCol"), vb::Variant::fromLong(ExcelCol),
                             &XmlStoredLong);
    // Normalised like the layout flags. saveTo writes it whenever it is non-zero, because
    // DupplicateTo never carries it from the defaults.
    RaisePostEvent = flag(leading(dNode, "RaisePostEvent", RaisePostEvent));
    RaisePostEventParameter = text("RaisePostEventParameter", RaisePostEventParameter);
}
