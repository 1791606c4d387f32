// Field text layout: fonts on a device, the text rectangle, measuring, cutting a
// growing text at the page end between words, drawing text and pictures, and the
// cross-tab roles.
#include "objects/VorField.h"
#include "objects/VorFieldValue.h"

#include "common/Helpers.h"
#include "objects/TurkishText.h"
#include "objects/VorCanvas.h"
#include "objects/VorFieldCopy.h"
#include "output/VorPages.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/DrawingDevice.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Units.h"
#include "propcache/PropertyCache.h"
#include "report/Logging.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

static QString shownText(VorField& f);

namespace {

qint32 roundLong(double v)
{
    return vb::roundToLong(v);
}

// A printer whose name says "-GT" prints the DOS code page: Turkish text goes to it
// recoded, in a font of the default character set.
bool printsDosCodePage(const gdi::DrawingDevice& device)
{
    return device.printsDosCodePage();
}

double scaleOf(const VorField& f)
{
    const Vorbook* r = f.VorObj().report();
    return r ? r->ScaleFactor : 1.0;
}

// A font selected into a device context for the length of one layout step; the
// previous font goes back on the way out. The context keeps the font, so fields of one
// font share it and what was measured with it.
class SelectedFont
{
public:
    // scale: the zoom the font is drawn at; the report's own when negative.
    SelectedFont(const VorField& f, gdi::HDC dc, double scale = -1) : m_dc(dc)
    {
        if (!dc)
            return;
        const KelFont& font = f.TextFont();
        gdi::LOGFONT lf;
        lf.lfHeight = roundLong(double(font.Size) * gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY) / 72.0 *
                                -(scale < 0 ? scaleOf(f) : scale));
        lf.lfEscapement = f.FontAngle;
        lf.lfOrientation = f.FontAngle;
        lf.lfWeight = font.Bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
        lf.lfItalic = font.Italic ? 1 : 0;
        lf.lfUnderline = font.Underline ? 1 : 0;
        lf.lfStrikeOut = font.Strikethrough ? 1 : 0;
        lf.lfCharSet = quint8(font.CharSet);
        const Vorbook* r = f.VorObj().report();
        const gdi::DrawingDevice* dest = r ? r->DestinationDevice() : nullptr;
        if (dest && dest->isPrinter()) {
            if (printsDosCodePage(*dest))
                lf.lfCharSet = 0;
        } else if (lf.lfCharSet == 0) {
            lf.lfCharSet = 162;
        }
        lf.lfFaceName = font.Name;
        m_old = gdi::SelectObject(dc, dc->keptFont(lf));
    }
    ~SelectedFont()
    {
        if (m_dc && m_old)
            gdi::SelectObject(m_dc, m_old);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    gdi::HDC m_dc = nullptr;
    gdi::HGDIOBJ m_old = nullptr;
};

// The clipping, wrapping, tab and alignment flags of the field's text.
unsigned optionFlags(const VorField& f)
{
    unsigned flags = 0;
    if (f.NoClip == 1)
        flags |= gdi::DT_NOCLIP;
    if (f.WordBreak == 1)
        flags |= gdi::DT_WORDBREAK;
    if (f.ExpandTabs == 1)
        flags |= gdi::DT_EXPANDTABS;
    if (f.HorzAlign == 1)
        flags |= gdi::DT_CENTER;
    else if (f.HorzAlign == 2)
        flags |= gdi::DT_RIGHT;
    if (f.VertAlign == 1)
        flags |= gdi::DT_VCENTER;
    else if (f.VertAlign == 2)
        flags |= gdi::DT_BOTTOM;
    return flags;
}

// How far the text keeps clear of the frame, in pixels.
int penInset(const VorObject& o)
{
    int w = 0;
    if (o.DrawStyle != 5) {
        w = o.DrawWidth;
        if (o.DrawStyle != 6 && w > 1)
            w = roundLong(w / 2.0);
        w = qMax(w, 1);
    }
    return w;
}

struct Layout
{
    unsigned flags = 0;
    gdi::RECT rect;
};

Layout textRect(VorField& f, gdi::DrawingDevice& d, double offX, double offY)
{
    VorObject& o = f.VorObj();
    if (o.DrawWidth == 0) {
        o.DrawWidth = 1;
        o.DrawStyle = 5;
    }
    d.setForeColor(f.TextColor);
    d.setDrawMode(13);
    d.setDrawStyle(o.DrawStyle);
    d.setFillColor(o.FillColor);
    d.setFillStyle(o.FillStyle);
    d.setScaleMode(6);
    const int w = penInset(o);
    const float px = float(vb::TwipsPerMillimetre / d.TwipsPerPixelX());
    const float py = float(vb::TwipsPerMillimetre / d.TwipsPerPixelY());
    const double sf = scaleOf(f);
    Layout l;
    l.rect.left = roundLong(offX * sf * px + w);
    l.rect.right = roundLong((o.Width() + offX) * sf * px - w);
    l.rect.top = roundLong(offY * sf * py + w);
    l.rect.bottom = roundLong((o.Height() + offY) * sf * py - w);
    l.flags = (f.MultiLine != 0 ? (gdi::DT_NOPREFIX | gdi::DT_EXTERNALLEADING)
                                : (gdi::DT_NOPREFIX | gdi::DT_SINGLELINE)) |
              optionFlags(f);
    return l;
}

struct Measured
{
    qint32 calculated;
    qint32 box;
};

// The height a text needs in the layout rectangle, in millimetres (with the frame).
// Given a place for it, the text's lines are kept there, for drawing them.
Measured measureText(const VorField& f, const gdi::DrawingDevice& d, const Layout& l,
                     const QString& text, gdi::TextLayout* lines = nullptr)
{
    const VorObject& o = f.VorObj();
    Measured m{o.Height(), o.Height()};
    if (!f.IsGrowing() || text.isEmpty())
        return m;
    const int p = o.DrawStyle == 5 ? 0 : qMax(1, roundLong(o.DrawWidth * scaleOf(f)));
    const int width = gdi::TextLayoutWidth(d.hdc(), l.rect);
    // Where only the height is asked for (a split measures its text many times over),
    // the lines are counted, not kept.
    int h = 0;
    if (lines) {
        *lines = gdi::LayOutText(d.hdc(), text, width, l.flags);
        h = lines->height();
    } else {
        h = gdi::TextLayoutHeight(d.hdc(), text, width, l.flags);
    }
    if (h > 0) {
        const double tpp = d.TwipsPerPixelY();
        m.calculated = roundLong((h + 2 * p) * tpp / vb::TwipsPerMillimetre);
        m.box = roundLong((h + p) * tpp / vb::TwipsPerMillimetre);
    }
    return m;
}

qint32 measureField(VorField& f)
{
    if (!f.IsGrowing())
        return f.VorObj().Height();
    const Vorbook* r = f.VorObj().report();
    gdi::DrawingDevice* d = r ? r->RunDevice() : nullptr;
    if (!d)
        return f.VorObj().Height();
    SelectedFont font(f, d->hdc());
    const Layout l = textRect(f, *d, 0, 0);
    return measureText(f, *d, l, shownText(f)).calculated;
}

bool isWordChar(QChar c)
{
    const QChar l = TurkishLowerCase(QString(c)).at(0);
    if ((l >= u'0' && l <= u'9') || (l >= u'a' && l <= u'z'))
        return true;
    return l == u'ğ' || l == u'ı' || l == u'ş' || l == u'ç' || l == u'ü' || l == u'ö';
}

} // namespace

// The text a field shows.
static QString shownText(VorField& f)
{
    return f.FormattedValue();
}

qint32 VorField::CalcHeight()
{
    m_calculatedHeight = measureField(*this);
    return m_calculatedHeight;
}

bool VorField::IsGrowing() const
{
    const VorSection* s = VorObj().ParentSection;
    return FieldType != 4 && MultiLine != 0 && NoClip != 0 && s && s->IsAutoSize != 0;
}

void VorField::PrintTo(VorField& copy)
{
    m_calculatedHeight = VorObj().Height();
    DupplicateTo(copy, true);
    qint32 x = 0, y = 0;
    VorObj().PlaceCopy(copy.VorObj(), x, y);
    fillCopy(copy, CalculateValue());
}

void VorField::PlaceOn(VorPage& page)
{
    // A picture keeps its type on the copy and a growing text is cut by its copy:
    // both take full copies.
    if (FieldType == 4 || IsGrowing()) {
        PrintTo(*static_cast<VorField*>(page.NewField()));
        return;
    }
    m_calculatedHeight = VorObj().Height();
    // The copy is on the page before the value is computed, as a full copy is: events
    // that run meanwhile see it there.
    VorFieldStyle& style = copyStyle();
    VorObject& placing = style.field().VorObj();
    placing.X1 = VorObj().X1;
    placing.Y1 = VorObj().Y1;
    placing.X2 = VorObj().X2;
    placing.Y2 = VorObj().Y2;
    placing.RunTimeSectionID = 0;
    qint32 x = 0, y = 0;
    VorObj().PlaceCopy(placing, x, y);
    const VorCopyPlace placed{placing.X1, placing.Y1, placing.X2, placing.Y2,
                              placing.RunTimeSectionID};
    const quint32 drops = page.dropCount();
    const std::size_t at = page.appendLight(style, placed, m_value);
    const QString value = CalculateValue();
    // A script may have read the page's copies meanwhile (the copy is full now) or
    // dropped them (nothing is left to fill).
    if (drops == page.dropCount() && at < std::size_t(page.objectCount())) {
        if (page.isLight(at) && ValueState() != 2) {
            page.setLightValue(at, value);
        } else if (auto* full = dynamic_cast<VorField*>(page.object(at))) {
            fillCopy(*full, value);
            return;
        }
    }
    IsPrintingComplete = true;
    HeightOfPrintedPart = VorObj().Height();
}

void VorField::fillCopy(VorField& copy, const QString& value)
{
    Vorbook* report = VorObj().report();
    if (ValueState() != 2) {
        if (copy.FieldType != 4)
            copy.FieldType = 0;
        copy.setValue(value);
        copy.setCalculatedValue(value);
        copy.setValueState(1);
    } else {
        // Page-dependent values are finished when the page is drawn; the copy keeps
        // only the tokens that wait, never the data around them as placeholders.
        DeferToCopy(copy);
    }
    if (!IsGrowing() || FontAngle != 0 || !report) {
        IsPrintingComplete = true;
        HeightOfPrintedPart = VorObj().Height();
        return;
    }
    const QString rest = copy.Split(false);
    setCalculatedValue(rest);
    setValueState(1);
    HeightOfPrintedPart = copy.HeightOfPrintedPart;
    copy.VorObj().setHeight(copy.HeightOfPrintedPart);
    IsPrintingComplete = rest.isEmpty();
}

void VorField::ResumePrintTo(VorField& copy)
{
    m_calculatedHeight = VorObj().Height();
    Vorbook* report = VorObj().report();
    DupplicateTo(copy, true);
    qint32 x = 0, y = 0;
    VorObj().PlaceCopy(copy.VorObj(), x, y);
    copy.FieldType = 0;
    copy.setValue(calculatedValue());
    copy.setCalculatedValue(calculatedValue());
    copy.setValueState(1);
    // Continued text starts at the top of the free area, like first parts.
    if (report)
        copy.VorObj().setTop(report->PageStart + report->UserMarginTop);
    const QString rest = copy.Split(true);
    setCalculatedValue(rest);
    setValueState(1);
    HeightOfPrintedPart = copy.HeightOfPrintedPart;
    copy.VorObj().setHeight(copy.HeightOfPrintedPart);
    IsPrintingComplete = rest.isEmpty();
}

QString VorField::Split(bool continuing)
{
    Vorbook* report = VorObj().report();
    gdi::DrawingDevice* d = report ? report->RunDevice() : nullptr;
    HeightOfPrintedPart = VorObj().Height();
    if (!report || !d)
        return QString();
    // The copy stands below the top margin; it must end above the page end.
    const qint32 top = VorObj().Top() - report->UserMarginTop;
    const qint32 avail = report->PageHeightRemained() - (VorObj().Top() - report->PageStart);
    const qint32 horz = VorObj().ParentSection ? VorObj().ParentSection->HorizontalPosition() : 0;
    SelectedFont font(*this, d->hdc());
    const Layout l = textRect(*this, *d, horz, report->PageStart);
    const QString text = calculatedValue();
    Measured m = measureText(*this, *d, l, text);
    HeightOfPrintedPart = m.calculated;
    if (m.calculated <= avail)
        return QString();
    // The texts the split makes (the part printed, kept as the value and the calculated
    // value, and the rest it returns; while it measures, one piece at a time) come to
    // at most twice the text: charged to the bound of the script that asked for them
    // before any is made.
    automation::MemoryCharge made(VorObj().memoryBudget());
    made.add(2 * automation::textBytes(text.size()));

    const qsizetype n = text.size();
    qsizetype lo = 0, hi = n;
    qint32 tooBig = m.calculated;
    qsizetype mid = n / 2;
    while (mid > lo && mid < hi) {
        const qint32 h = measureText(*this, *d, l, text.left(mid)).calculated;
        if (h < avail) {
            lo = mid;
        } else {
            hi = mid;
            tooBig = h;
        }
        mid = (lo + hi) / 2;
    }
    qsizetype cut = tooBig <= avail ? hi : lo;
    // A continuation runs on a new page: when nothing fits at the top of its free
    // area it never will, so an empty page takes at least one character and a page
    // whose top is taken by repeated sections stops the run.
    if (cut < 1 && n > 0 && continuing && top <= report->PageStart) {
        if (report->PageStart != 0)
            throw vb::Error(vb::err::AutomationBase, QStringLiteral("VorField.Split"),
                            QStringLiteral("Section does not fit to page"));
        cut = 1;
    }
    if (WordBreak != 0 && cut >= 1 && cut < n) {
        if (text.at(cut - 1) == u'\r' && cut < n && text.at(cut) == u'\n')
            ++cut;
        else if (isWordChar(text.at(cut - 1)) && isWordChar(text.at(cut))) {
            const qsizetype remembered = cut;
            while (cut > 1 && isWordChar(text.at(cut - 1)))
                --cut;
            if (cut <= 1 && isWordChar(text.at(0)))
                cut = remembered;
        }
    }
    QString rest;
    if (cut > 0) {
        setCalculatedValue(text.left(cut));
        setValue(text.left(cut));
        setValueState(1);
        rest = text.mid(cut);
    } else {
        setCalculatedValue(QString());
        setValue(QString());
        setValueState(1);
        rest = text;
    }
    HeightOfPrintedPart = cut > 0 ? measureText(*this, *d, l, calculatedValue()).calculated : 0;
    return rest;
}

void VorField::PrintTo(gdi::DrawingDevice& destination, qint32& PrintX, qint32& PrintY)
{
    m_calculatedHeight = VorObj().Height();
    IsPrintingComplete = true;
    VorObject& o = VorObj();
    if (o.Visible == 0)
        return;
    o.PrintTo(destination, PrintX, PrintY);
    if (o.DrawWidth == 0) {
        o.DrawWidth = 1;
        o.DrawStyle = 5;
    }
    const double sf = scaleOf(*this);
    Vorbook* report = o.report();
    const QString text = shownText(*this);
    if (FieldType == 4) {
        destination.setForeColor(TextColor);
        destination.setDrawMode(13);
        destination.setDrawStyle(o.DrawStyle);
        destination.setDrawWidth(o.DrawWidth);
        destination.setFillColor(o.FillColor);
        destination.setFillStyle(o.FillStyle);
        destination.setScaleMode(6);
        const float x1 = float(PrintX * sf), y1 = float(PrintY * sf);
        const float w = float(o.Width() * sf), h = float(o.Height() * sf);
        destination.Line_(x1, y1, x1 + w, y1 + h, vb::Variant::fromLong(o.ForeColor), true,
                          o.FillStyle != 1);
        try {
            if (text.isEmpty())
                return;
            const std::shared_ptr<gdi::Picture> pic = LoadFieldPicture(text);
            if (!pic || pic->isNull())
                return;
            if (NoClip != 0)
                destination.PaintPicture(*pic, x1, y1, {}, {}, vb::Variant(0.0), vb::Variant(0.0));
            else if (ExpandTabs != 0)
                destination.PaintPicture(*pic, x1, y1, vb::Variant(double(w)),
                                         vb::Variant(double(h)), vb::Variant(0.0),
                                         vb::Variant(0.0));
            else
                destination.PaintPicture(*pic, x1, y1, vb::Variant(double(w)),
                                         vb::Variant(double(h)), vb::Variant(0.0), vb::Variant(0.0),
                                         vb::Variant(double(w)), vb::Variant(double(h)));
        } catch (const vb::Error& e) {
            // A picture that cannot be drawn leaves its frame empty; the page goes on.
            qCDebug(lcModel) << "picture" << text << "not drawn:" << e.what();
        }
        return;
    }
    SelectedFont font(*this, destination.hdc());
    const Layout l = textRect(*this, destination, PrintX, PrintY);
    float bottom = float((PrintY + o.Height()) * sf);
    std::optional<gdi::TextLayout> lines;
    if (MultiLine == 1 && NoClip == 1) {
        lines.emplace();
        const Measured m = measureText(*this, destination, l, text, &*lines);
        bottom = float(PrintY * sf + m.box);
    }
    destination.Line_(float(PrintX * sf), float(PrintY * sf), float((PrintX + o.Width()) * sf),
                      bottom, vb::Variant::fromLong(o.ForeColor), true, o.FillStyle != 1);
    QString out = text;
    if (destination.isPrinter()) {
        if (printsDosCodePage(destination))
            out = out.isEmpty() ? QStringLiteral(" ") : TurkishToDosCodePage(out);
        else if (report)
            out = report->ApplyCharacterMap(out);
    }
    gdi::SetBkMode(destination.hdc(), 1);
    // The lines measured for the frame are drawn as they are when the device prints
    // the text as it is.
    if (!lines || lines->lines.isEmpty() || out != text)
        lines = gdi::LayOutText(destination.hdc(), out,
                                gdi::TextLayoutWidth(destination.hdc(), l.rect), l.flags);
    gdi::DrawTextLayout(destination.hdc(), *lines, l.rect);
}

void VorField::CalcCrossValue(const QString& columnValue)
{
    VorSection* s = VorObj().ParentSection;
    VorGroup* g = s ? s->ParentGroup : nullptr;
    const qint32 type = g ? g->CrossTabType : 0;
    if (CrossTabValues.isEmpty() || type == 0) {
        CalculateValue();
        return;
    }
    if (type != 1)
        return;
    const bool fresh = ValueState() == 0;
    if (fresh)
        setCalculatedValue(QStringLiteral("0"));
    if (QString(CrossTabValues + QLatin1Char(','))
            .contains(QLatin1Char('\'') + columnValue + QStringLiteral("',"))) {
        // The sum is written in the locale, as it prints; it and each record's value (a
        // column's text, "3000.1", or text the engine wrote) are read as data.
        double sum = fresh ? 0.0 : vb::dataVal(calculatedValue());
        setValueState(0);
        sum += vb::dataVal(CalculateValue());
        setCalculatedValue(vb::doubleText(sum));
        setValueState(1);
    } else {
        setCalculatedValue(vb::doubleText(vb::dataVal(calculatedValue())));
        setValueState(1);
    }
}

void VorField::PrintToCrossTab(VorPage& page, bool& handled)
{
    handled = false;
    VorSection* s = VorObj().ParentSection;
    VorGroup* g = s ? s->ParentGroup : nullptr;
    if (!g)
        return;
    auto place = [&](VorPageItem* item, const QString& value, int column) {
        auto* copy = static_cast<VorField*>(item);
        PrintTo(*copy);
        copy->FieldType = 0;
        copy->setValue(value);
        copy->setCalculatedValue(value);
        copy->setValueState(1);
        copy->VorObj().setLeft(copy->VorObj().Left() + column * VorObj().Width());
    };
    switch (CrossTabRole) {
    case 1: {
        PropertyCache* h = g->CrossTabColHeaders.get();
        if (!h || h->Count() == 0)
            return;
        handled = true;
        for (int i = 1; i <= h->Count(); ++i)
            place(page.NewField(), vb::toText(h->Item(vb::Variant::fromLong(i))->Value()), i - 1);
        return;
    }
    case 2: {
        VorGroup* p = g->ParentGroup();
        if (!p)
            return;
        handled = true;
        const vb::Variant row = vb::Variant::fromLong(g->CrossTabCurrentRow);
        place(page.NewField(),
              p->CrossTabRowHeaders ? vb::toText(p->CrossTabRowHeaders->Item(row)->Value())
                                    : QString(),
              0);
        return;
    }
    case 3: {
        VorGroup* p = g->ParentGroup();
        if (!p || !p->CrossTabValues || p->CrossTabValues->count() == 0)
            return;
        handled = true;
        const int columns = p->CrossTabValues->count();
        const vb::Variant row = vb::Variant::fromLong(g->CrossTabCurrentRow);
        for (int i = 1; i <= columns; ++i) {
            const auto& col = p->CrossTabValues->item(i);
            place(page.NewField(), col ? vb::toText(col->Item(row)->Value()) : QString(), i - 1);
        }
        return;
    }
    default:
        return;
    }
}

void VorField::Draw(bool fpDrawSelection, bool fpRefreshCanvas)
{
    VorObject& o = VorObj();
    VorCanvas* canvas = o.Canvas();
    if (!canvas)
        return;
    if (fpRefreshCanvas)
        canvas->DrawRuler(0, 1);
    o.Draw(fpDrawSelection, true);
    if (o.fMoving) {
        // The outline pen is set; the moving outline is the box alone.
        canvas->DrawRectangle(float(o.X1), float(o.Y1), float(o.X2), float(o.Y2));
        if (fpRefreshCanvas)
            canvas->DrawRuler(0, 1);
        return;
    }
    const gdi::HDC dc = canvas->hdc();
    const bool visible = o.Visible != 0;
    if (!visible) {
        gdi::SetBkMode(dc, gdi::OPAQUE);
        gdi::SetBkColor(dc, 0xFFFFFF);
        VorObject::SetHiddenMarkerPen(*canvas);
    }
    canvas->DrawRectangle(float(o.X1), float(o.Y1), float(o.X2), float(o.Y2));
    if (visible)
        canvas->setForeColor(TextColor);
    else
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
    // Screen pixels, without the report's zoom.
    const int w = penInset(o);
    const double dpiX = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
    const double dpiY = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY);
    const float px = float(vb::TwipsPerMillimetre / (1440.0 / (dpiX > 0 ? dpiX : 96)));
    const float py = float(vb::TwipsPerMillimetre / (1440.0 / (dpiY > 0 ? dpiY : 96)));
    gdi::RECT r;
    r.left = roundLong(double(px) * o.Left() + w);
    r.right = roundLong(double(px) * o.Right() - w);
    r.top = roundLong(double(py) * o.Top() + w);
    r.bottom = roundLong(double(py) * o.Bottom() - w);
    unsigned flags = gdi::DT_NOPREFIX | gdi::DT_EXTERNALLEADING;
    if (MultiLine != 1)
        flags |= gdi::DT_SINGLELINE;
    flags |= optionFlags(*this);
    // At design time a constant shows its text, anything else its name.
    QString text = FieldType == 0 ? Value() : o.Name;
    if (text.isEmpty())
        text = QStringLiteral(" ");
    {
        // The field's own font (the report's zoom does not apply on the canvas).
        SelectedFont font(*this, dc, 1.0);
        gdi::DrawText(dc, text, &r, flags);
    }
    if (fpRefreshCanvas) {
        canvas->Refresh();
        canvas->DrawRuler(0, 1);
    }
}
