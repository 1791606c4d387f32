// Printing a section's objects: values, page copies, used height, continuation.
#include "objects/VorObjects.h"

#include "objects/VorField.h"
#include "objects/VorRTF.h"
#include "objects/VorShape.h"
#include "output/VorPages.h"
#include "platform/gdi/DrawingDevice.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

// Only field objects compute a value here; rich-text objects and shapes are passed over.
void VorObjects::CalculateValues()
{
    for (const auto& o : m_objects)
        if (o->kind() == IVorObject::Kind::Field)
            static_cast<VorField&>(*o).CalculateValue();
}

void VorObjects::ResetFields()
{
    // The section's accumulated sums are forgotten before the objects are reset. Fields and
    // rich-text objects are then reset, and shapes are left as they are.
    if (ParentSection)
        ParentSection->ForgetAccumulatedSums();
    for (const auto& o : m_objects) {
        if (o->kind() == IVorObject::Kind::Field)
            static_cast<VorField&>(*o).Reset();
        else if (o->kind() == IVorObject::Kind::RTF)
            static_cast<VorRTF&>(*o).Reset();
    }
}

// Unlike ResetFields, this leaves the section's sums alone. It only clears what the last run left
// on each field and rich-text object.
void VorObjects::resetRunState()
{
    for (const auto& o : m_objects) {
        if (o->kind() == IVorObject::Kind::Field)
            static_cast<VorField&>(*o).resetRunState();
        else if (o->kind() == IVorObject::Kind::RTF)
            static_cast<VorRTF&>(*o).resetRunState();
    }
}

void VorObjects::CalcCrossValues(const QString& ForValue)
{
    for (const auto& o : m_objects)
        if (o->kind() == IVorObject::Kind::Field)
            static_cast<VorField&>(*o).CalcCrossValue(ForValue);
}

// There are two paths. Without destination pages, every object is drawn straight on the device,
// with nothing measured, no visibility check here, a used height of 0 and fDone true. With pages,
// each visible object gets a copy on the current page, and the used height is the lowest bottom
// reached. For example, a field at Top 10 printing 25 and a shape at Top 40 with Height 5 give 45.
void VorObjects::PrintTo(qint32& ipPageHeightUsed, bool& fDone)
{
    ipPageHeightUsed = 0;
    bool done = true;
    Vorbook* report = ParentReport();
    VorPages* pages = report ? report->DestinationPages() : nullptr;
    if (!pages) {
        gdi::DrawingDevice* device = report ? report->DestinationDevice() : nullptr;
        if (device) {
            // Straight onto a device: nothing is measured.
            for (const auto& o : std::vector<IVorObjectPtr>(m_objects)) {
                qint32 x = 0, y = 0;
                o->PrintTo(*device, x, y);
            }
        }
        fDone = true;
        return;
    }
    VorPage* page = pages->CurrentPage();
    // Paged printing needs a current page, so its absence raises runtime error 91.
    if (!page)
        throw vb::Error::runtime(91);
    // The loop walks a copy of the object list, so a change to m_objects during printing does not
    // disturb it.
    for (const auto& o : std::vector<IVorObjectPtr>(m_objects)) {
        // Only Visible equal to 1 prints on pages; any other value skips the object entirely.
        if (o->VorObj().Visible != 1)
            continue;
        qint32 h = 0;
        switch (o->kind()) {
        case IVorObject::Kind::Field: {
            auto& f = static_cast<VorField&>(*o);
            bool handled = false;
            f.PrintToCrossTab(*page, handled);
            // A field taken by the cross-tab adds no height and does not affect fDone.
            if (handled)
                continue;
            f.PlaceOn(*page);
            h = f.HeightOfPrintedPart;
            // fDone stays true only if every printed field and rich-text object finished. Shapes
            // always count as finished and contribute their whole designed height.
            done = done && f.IsPrintingComplete;
            break;
        }
        case IVorObject::Kind::RTF: {
            auto& r = static_cast<VorRTF&>(*o);
            auto* copy = static_cast<VorRTF*>(page->NewRTF());
            qint32 x = 0, y = 0;
            r.PrintToCopy(*copy, x, y);
            h = r.HeightOfPrintedPart;
            done = done && r.IsPrintingComplete;
            break;
        }
        case IVorObject::Kind::Shape: {
            auto& s = static_cast<VorShape&>(*o);
            auto* copy = static_cast<VorShape*>(page->NewShape());
            qint32 x = 0, y = 0;
            s.PrintToCopy(*copy, x, y);
            h = s.Height();
            break;
        }
        }
        ipPageHeightUsed = qMax(ipPageHeightUsed, o->Top() + h);
    }
    fDone = done;
}

// Continues on a following page only the fields and rich-text objects left unfinished. Finished
// ones and shapes add no height, and a run without destination pages raises runtime error 438.
void VorObjects::ResumePrint(qint32& ipPageHeightUsed, bool& fDone)
{
    ipPageHeightUsed = 0;
    bool done = true;
    Vorbook* report = ParentReport();
    VorPages* pages = report ? report->DestinationPages() : nullptr;
    if (!pages)
        throw vb::Error::runtime(438);
    VorPage* page = pages->CurrentPage();
    if (!page)
        throw vb::Error::runtime(91);
    for (const auto& o : std::vector<IVorObjectPtr>(m_objects)) {
        if (o->kind() == IVorObject::Kind::Field) {
            auto& f = static_cast<VorField&>(*o);
            if (f.IsPrintingComplete)
                continue;
            bool handled = false;
            f.PrintToCrossTab(*page, handled);
            // Unlike PrintTo, a field handled by the cross-tab still counts toward fDone and the
            // used height here.
            if (!handled)
                f.ResumePrintTo(*static_cast<VorField*>(page->NewField()));
            done = done && f.IsPrintingComplete;
            ipPageHeightUsed = qMax(ipPageHeightUsed, f.Top() + f.HeightOfPrintedPart);
        } else if (o->kind() == IVorObject::Kind::RTF) {
            auto& r = static_cast<VorRTF&>(*o);
            if (r.IsPrintingComplete)
                continue;
            r.ResumePrintTo(*static_cast<VorRTF*>(page->NewRTF()));
            done = done && r.IsPrintingComplete;
            ipPageHeightUsed = qMax(ipPageHeightUsed, r.Top() + r.HeightOfPrintedPart);
        }
    }
    fDone = done;
}
