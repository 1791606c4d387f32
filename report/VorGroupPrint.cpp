// A group's part of the print run: its record loop, the page layout of its instances
// (fit tests, repeated headers and footers, keep-together, aligned sections, forced
// breaks, horizontal repeat) and the two cross-tab loops.

#include "report/VorGroup.h"

#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "platform/vbscript/Operators.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/Logging.h"
#include "report/ReportServices.h"
#include "report/Scripting.h"
#include "report/VorDataSet.h"
#include "report/VorList.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"

#include <algorithm>
#include <vector>

namespace {

// Puts a value back when the scope ends, also when an error leaves it.
template <typename Get, typename Set> class Restore
{
public:
    // Calls the getter once, when the guard is built, and keeps the setter, so a change made
    // inside the scope (such as setRepeatEveryPage(0)) lasts only until the destructor writes the
    // saved value back.
    Restore(Get get, Set set) : m_set(std::move(set)), m_value(get()) {}
    ~Restore() { m_set(m_value); }

private:
    Set m_set;
    // Holds whatever the getter returns, e.g. the qint32 of RepeatEveryPage or ForceNewPage.
    decltype(std::declval<Get>()()) m_value;
};

// Reads the named column of the set's current record as text; group-by values are kept and
// compared in this form.
QString columnText(VorDataSet* rs, const QString& column)
{
    return vb::toText(rs->Fields(vb::Variant(column)));
}

// A footer's trial calculation leaves its fields as they were.
template <typename F> void eachField(VorSection& s, F&& f)
{
    // Only objects of kind Field take part; other objects in the section are passed over.
    for (const auto& o : s.VorObjs().list()) {
        if (o->kind() == IVorObject::Kind::Field)
            f(static_cast<VorField&>(*o));
    }
}
void saveFieldStates(VorSection& s)
{
    eachField(s, [](VorField& f) { f.SaveState(); });
}
void restoreFieldStates(VorSection& s)
{
    eachField(s, [](VorField& f) { f.RestoreState(); });
}

// "=" of two column values: a Null equals nothing.
bool sameValue(const vb::Variant& a, const vb::Variant& b)
{
    return vbs::ops::compare(a, b) == 0;
}

} // namespace

// ---- Record loop -------------------------------------------------------------------

void VorGroup::resetRunState()
{
    // Dropping the caches makes the next run build them again: ResetFieldSums creates FieldSums
    // anew and lets each section register its sum fields.
    FieldSums.reset();
    CrossTabValues.reset();
    CrossTabRowHeaders.reset();
    CrossTabColHeaders.reset();
    CrossTabCurrentRow = 0;
    m_rsGroup = nullptr;
    m_groupCounter = 0;
    m_endOfData = false;
    m_footerReserve = 0;
    // The group-by entries keep their names and only lose their values, so OpenGroupData can fill
    // them again from the record set by name.
    if (m_groupByValues) {
        for (int i = 1; i <= m_groupByValues->Count(); ++i)
            m_groupByValues->Item(vb::Variant::fromLong(i))->setValue(QString());
    }
    m_dataSet->resetRunState();
    // A group has either a body or a header and footer, so the missing sections are skipped here.
    for (VorSection* s : {m_header.get(), m_body.get(), m_footer.get()}) {
        if (s)
            s->resetRunState();
    }
}

void VorGroup::PrintTo()
{
    // A reservation an earlier instance of this run still holds goes back to the page
    // (a run starts with none: Vorbook::resetRunState).
    if (m_footerReserve != 0 && m_report)
        m_report->PageEnd += m_footerReserve;
    m_footerReserve = 0;

    // A PreScript that hides the group skips it whole: no data set is opened and no section
    // prints.
    if (!ShowRecord(true))
        return;
    if (!OpenGroupData())
        return;
    // Type 0 prints instance by instance, 1 gathers cross-tab columns into the body, and 2 builds
    // the row/column matrix; any other value prints nothing but still reaches the close below.
    switch (CrossTabType) {
    case 0:
        PrintNormal();
        break;
    case 1:
        PrintCrossTabColumns();
        break;
    case 2:
        PrintCrossTabMatrix();
        break;
    default:
        break;
    }
    // Only a set the group opened itself (source type 1) is closed; with type 2 the pointer is the
    // parent's set, which the parent goes on reading.
    if (m_rsGroup && DataSourceType == 1)
        m_rsGroup->CloseSet();
    // Cleared so that no later reader takes the pointer to a set of an instance that has ended.
    m_rsGroup = nullptr;
}

bool VorGroup::OpenGroupData()
{
    ResetSectionFields();
    m_rsGroup = nullptr;
    switch (DataSourceType) {
    case 1:
        // An empty data set counts as end of data at once and is never opened.
        if (m_dataSet->Count() != 0) {
            m_rsGroup = m_dataSet.get();
            m_rsGroup->OpenSet(false);
            m_endOfData = m_rsGroup->EOF_();
        } else {
            m_endOfData = true;
        }
        break;
    case 2: {
        // Type 2 reads the parent's set from the parent's current record, and the group-by columns
        // of that record become this instance's key.
        VorGroup* parent = ParentGroup();
        m_rsGroup = parent ? parent->rsGroup() : nullptr;
        m_endOfData = !m_rsGroup || m_rsGroup->EOF_();
        if (!m_endOfData) {
            PropertyCache& values = GroupByValues();
            for (int i = 1; i <= values.Count(); ++i) {
                auto item = values.Item(vb::Variant::fromLong(i));
                item->setValue(columnText(m_rsGroup, item->Name()));
            }
        }
        break;
    }
    case 3: {
        VorGroup* parent = ParentGroup();
        // Type 3 walks the rows of the parent's cross-tab matrix; CrossTabCurrentRow counts from
        // 1, like the cache items.
        m_endOfData = !parent || !parent->CrossTabValues || parent->CrossTabValues->isEmpty();
        CrossTabCurrentRow = 1;
        break;
    }
    default:
        m_endOfData = false;
        break;
    }
    // The counter is 1 while on the first record and 0 when the group has none.
    m_groupCounter = m_endOfData ? 0 : 1;
    return !m_endOfData;
}

// True when the current record's group-by columns differ from the instance's values.
bool VorGroup::groupByBreaks()
{
    // The comparison is by text, so a number column of 5 and a stored value of "5" match.
    PropertyCache& values = GroupByValues();
    for (int i = 1; i <= values.Count(); ++i) {
        auto item = values.Item(vb::Variant::fromLong(i));
        if (vb::toText(item->Value()) != columnText(m_rsGroup, item->Name()))
            return true;
    }
    return false;
}

bool VorGroup::NextGroupRecord(bool fResetFields)
{
    // Once the end is reached the group stays there until OpenGroupData runs again.
    if (m_endOfData)
        return false;
    if (fResetFields)
        ResetSectionFields();
    switch (DataSourceType) {
    case 1:
        if (m_rsGroup && !m_rsGroup->EOF_()) {
            m_rsGroup->MoveNext();
            m_endOfData = m_rsGroup->EOF_();
        } else {
            m_endOfData = true;
        }
        break;
    case 2:
        if (!m_rsGroup || m_rsGroup->EOF_()) {
            m_endOfData = true;
        } else {
            m_rsGroup->MoveNext();
            if (m_rsGroup->EOF_()) {
                m_endOfData = true;
            } else if (groupByBreaks()) {
                m_endOfData = true;
                // The parent advances onto the record that broke the group.
                m_rsGroup->MovePrevious();
            }
        }
        break;
    case 3: {
        VorGroup* parent = ParentGroup();
        // With 3 row headers the row goes 1, 2, 3, and the call that finds 3 ends the data, so
        // each row yields one record.
        const int rows =
            parent && parent->CrossTabRowHeaders ? parent->CrossTabRowHeaders->Count() : 0;
        m_endOfData = CrossTabCurrentRow >= rows;
        if (!m_endOfData)
            ++CrossTabCurrentRow;
        break;
    }
    default:
        m_endOfData = true;
        break;
    }
    if (!m_endOfData)
        ++m_groupCounter;
    return !m_endOfData;
}

// Looks one record ahead without moving the group on: type 1 asks the set, type 2 steps forward
// and back again, type 3 compares the row with the row count.
bool VorGroup::IsLastData()
{
    if (m_endOfData)
        return true;
    switch (DataSourceType) {
    case 1:
        if (m_rsGroup && !m_rsGroup->EOF_())
            return m_rsGroup->IsLastData();
        return true;
    case 2: {
        if (!m_rsGroup || m_rsGroup->EOF_())
            return true;
        m_rsGroup->MoveNext();
        const bool last = m_rsGroup->EOF_() || groupByBreaks();
        m_rsGroup->MovePrevious();
        return last;
    }
    case 3: {
        VorGroup* parent = ParentGroup();
        const int rows =
            parent && parent->CrossTabRowHeaders ? parent->CrossTabRowHeaders->Count() : 0;
        return CrossTabCurrentRow >= rows;
    }
    default:
        return true;
    }
}

bool VorGroup::IsLastBodyData() const
{
    // True when the sub-group is the one that ends the chain and has run out of records.
    return m_subGroup && m_subGroup->Body() && m_subGroup->EndOfData();
}

void VorGroup::PrintNormal()
{
    // PrintInstance always moves to the next record, so the loop ends; each instance starts with
    // its sums at zero.
    while (!m_endOfData) {
        ResetFieldSums();
        PrintInstance();
    }
}

void VorGroup::ResetSectionFields()
{
    // A body group resets only its body; a group around a sub-group resets both header and footer.
    if (m_body) {
        m_body->ResetFields();
    } else {
        if (m_header)
            m_header->ResetFields();
        if (m_footer)
            m_footer->ResetFields();
    }
}

void VorGroup::ResetFieldSums()
{
    // The first call creates the cache and lets every section register its sum fields; later calls
    // set each entry to the Integer 0.
    if (!FieldSums) {
        FieldSums = std::make_shared<PropertyCache>();
        for (VorSection* s : {m_header.get(), m_footer.get(), m_body.get()}) {
            if (s)
                s->RegisterSumFields();
        }
        return;
    }
    for (int i = 1; i <= FieldSums->Count(); ++i)
        FieldSums->Item(vb::Variant::fromLong(i))->setValue(vb::Variant::fromInteger(0));
}

bool VorGroup::ShowRecord(bool fPreScript)
{
    // The PreScript filters the whole group in PrintTo, the Script each instance; a blank text
    // shows without running the script engine.
    const QString text = fPreScript ? PreScript : Script;
    if (text.trimmed().isEmpty())
        return true;
    // A filter ("Function ShowRecord()") runs with "VorT", "VorG" and the report's script
    // objects; a text that defines no filter shows the record.
    bool ran = false;
    const vb::Variant result = RunScriptFrame(
        *ParentReport(), text, ScriptWrapper::GroupFilter, this, nullptr,
        QStringLiteral("Group(") + m_name + QStringLiteral(").RunScript(") +
            (fPreScript ? QStringLiteral("PreScript") : QStringLiteral("ShowScript")) +
            QLatin1Char(')'),
        &ran);
    // Only a filter that ran and gave False hides the record.
    return !ran || vb::toBool(result);
}

void VorGroup::InitAddins()
{
    if (!m_report || !m_report->Addins() || m_report->Addins()->isEmpty())
        return;
    // Add-ins only hear of the objects; printing does not depend on them.
    auto quietly = [this](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            qCWarning(lcModel).noquote()
                << "announcing objects to add-ins failed:" << addinErrorText(*m_report, e);
        } catch (...) {
            qCWarning(lcModel) << "announcing objects to add-ins failed:"
                               << vb::currentExceptionText();
        }
    };
    // Follows the chain down through header/footer groups to the body; each call is wrapped on its
    // own, so one failure does not stop the others.
    if (!m_body) {
        if (m_header)
            quietly([&] { PrePrintInitialization(m_header->VorObjs()); });
        if (m_footer)
            quietly([&] { PrePrintInitialization(m_footer->VorObjs()); });
        if (m_subGroup)
            quietly([&] { m_subGroup->InitAddins(); });
    } else {
        quietly([&] { PrePrintInitialization(m_body->VorObjs()); });
    }
}

// ---- Pagination --------------------------------------------------------------------

namespace {

// Raised as an automation error whose source names the print step, so a script's error handler
// sees which section failed.
[[noreturn]] void doesNotFit(const char* source, const QString& description)
{
    throw vb::Error(vb::err::AutomationBase, QString::fromLatin1(source), description);
}

// Tells the report's print observer of a section about to print, or (section null) of
// a page break.
void observe(const Vorbook& report, VorSection* section)
{
    // The observer is optional; it gets the section and the page position where it starts.
    if (const auto& observer = report.services().printObserver)
        observer(section, report.PageStart);
}

void tellObserver(VorSection* s, const Vorbook* report)
{
    // Only a visible section is announced for its first piece; continuations on later pages are
    // announced without this test.
    if (s->IsVisible() == 1)
        observe(*report, s);
}

} // namespace

// Prints a section and continues it over pages until it is complete; true when a
// forced page break is due after it.
bool VorGroup::AdvancePast(VorSection* section)
{
    // `h` is the height the section used on the current page and `done` is false while it still
    // has parts to place; each continuation moves PageStart past the used part, at most to the
    // page's end, then breaks the page.
    Vorbook& r = *m_report;
    qint32 h = 0;
    bool done = true;
    section->PrintTo(h, done);
    tellObserver(section, &r);
    while (!done) {
        h = std::min(h, r.PageHeightRemained());
        r.PageStart += h;
        NewPage();
        section->ResumePrint(h, done);
        // A continuation that places nothing on a fresh page would never end.
        if (!done && h <= 0) {
            if (section->SectionType == 2)
                doesNotFit("VorGroup.PrintFooter",
                           m_name + QStringLiteral(" footer does not fit to page"));
            doesNotFit(section->SectionType == 0 ? "VorGroup.PrintHeader" : "VorGroup.PrintBody",
                       QStringLiteral("Section does not fit to page"));
        }
        observe(r, section);
    }
    // A section that placed nothing on its last page does not move the page or force a break.
    if (h > 0) {
        h = std::min(h, r.PageHeightRemained());
        r.PageStart += h;
        return section->ForceNewPage() == 1;
    }
    return false;
}

void VorGroup::PrintInstance()
{
    bool forced = false;
    // A header/footer group prints header, sub-group and footer around one key value; a body group
    // prints its body, which can take several records across the page.
    if (ShowRecord(false)) {
        if (!m_body) {
            if (PrintHeader())
                NewPage();
            if (m_footer) {
                // The footer is worked out with this instance's data only to measure its repeated
                // reservation; its field states go back so the real print at the end starts from
                // the same values.
                saveFieldStates(*m_footer);
                m_footer->CalculateValues();
                ReserveRepeatedFooter();
                restoreFieldStates(*m_footer);
            }
            bool pushed = false;
            // When the sub-group reads this group's own set, the set is pushed before the
            // sub-group walks it and popped only after the footer prints, which runs with
            // setUseCache telling whether a push happened.
            if (m_subGroup && m_subGroup->DataSourceType == 2 && m_rsGroup) {
                m_rsGroup->PushRecords();
                pushed = true;
            }
            if (m_subGroup)
                m_subGroup->PrintTo();
            if (m_rsGroup)
                m_rsGroup->setUseCache(pushed);
            forced = PrintFooter();
            if (pushed)
                m_rsGroup->PopRecords();
        } else {
            forced = PrintBody();
        }
    }
    // Moves on also when the Script hid the instance; a body that ran out of horizontal places
    // leaves its last record to this call.
    NextGroupRecord(true);
    // A forced break only happens when another instance follows; the header's repeat is off for
    // this break because the next instance prints its header itself.
    if (forced && !m_endOfData) {
        if (m_header) {
            VorSection* h = m_header.get();
            Restore keep([h] { return h->RepeatEveryPage(); },
                         [h](qint32 v) { h->setRepeatEveryPage(v); });
            h->setRepeatEveryPage(0);
            NewPage();
        } else {
            NewPage();
        }
    }
}

bool VorGroup::PrintHeader()
{
    VorSection* hdr = m_header.get();
    if (!hdr)
        return false;
    // The section script runs before the visibility test, so a script can hide or show the header
    // for this instance.
    hdr->RunSectionScript(true);
    if (hdr->IsVisible() == 1) {
        const qint32 m = hdr->CalcMinHeight();
        // A new page is due when the header cannot fit, when an aligned header needs a page of its
        // own, or when keep-together finds the header and the next section cannot fit together.
        const bool needed = m > m_report->PageHeightRemained() || AlignedHeaderNeedsNewPage() ||
                            HeaderNeedsNewPage();
        if (needed) {
            {
                // Repeat is off for this break so NewPage does not print the header a second time
                // before the header itself prints.
                Restore keep([hdr] { return hdr->RepeatEveryPage(); },
                             [hdr](qint32 v) { hdr->setRepeatEveryPage(v); });
                hdr->setRepeatEveryPage(0);
                NewPage();
            }
            if (m > m_report->PageHeightRemained())
                doesNotFit("VorGroup.PrintHeader", QStringLiteral("Section does not fit to page"));
        }
    }
    return AdvancePast(hdr);
}

bool VorGroup::PrintBody()
{
    VorSection* body = m_body.get();
    Vorbook& r = *m_report;
    // Horizontal repeat: each record takes the next place across the page and the row advances by
    // the tallest piece; bodies 20, 35 and 25 high move PageStart down 35.
    body->ResetHorizontalPosition();
    qint32 mh = 0;
    for (;;) {
        body->RunSectionScript(true);
        if (body->IsVisible() == 1) {
            const qint32 m = body->CalcMinHeight();
            if (m > r.PageHeightRemained()) {
                NewPage();
                if (m > r.PageHeightRemained())
                    doesNotFit("VorGroup.PrintBody",
                               QStringLiteral("Section does not fit to page"));
            }
        }
        qint32 h = 0;
        bool done = true;
        body->PrintTo(h, done);
        tellObserver(body, &r);
        // A repeating body does not continue over pages; only its first piece is placed.
        if (!body->IsRepeating()) {
            while (!done) {
                h = std::min(h, r.PageHeightRemained());
                r.PageStart += h;
                NewPage();
                body->ResumePrint(h, done);
                if (!done && h <= 0)
                    doesNotFit("VorGroup.PrintBody",
                               QStringLiteral("Section does not fit to page"));
                observe(r, body);
            }
        }
        mh = std::max(mh, h);
        // Stops when the row is full or the records end; the row is then closed by moving
        // PageStart once.
        if (!body->NextHorizontalPosition())
            break;
        if (!NextGroupRecord(true))
            break;
    }
    if (mh > 0) {
        mh = std::min(mh, r.PageHeightRemained());
        r.PageStart += mh;
        return body->ForceNewPage() == 1;
    }
    return false;
}

bool VorGroup::PrintFooter()
{
    VorSection* ftr = m_footer.get();
    if (!ftr)
        return false;
    Vorbook& r = *m_report;
    ftr->RunSectionScript(true);
    if (ftr->IsVisible() == 1) {
        // The footer prints into the space reserved for it: with PageEnd 1000 and 50 reserved the
        // sub-group saw 950, and the footer sees 1000 again.
        auto giveBack = [&] {
            if (m_footerReserve > 0) {
                r.PageEnd += m_footerReserve;
                m_footerReserve = 0;
            }
        };
        giveBack();
        const qint32 m = ftr->CalcMinHeight();
        if (m > r.PageHeightRemained()) {
            NewPage();
            // The break reserved this footer's space again; it prints now.
            giveBack();
            if (m > r.PageHeightRemained())
                doesNotFit("VorGroup.PrintFooter",
                           m_name + QStringLiteral(" footer does not fit to page"));
        }
        // An aligned footer starts at PageEnd minus its height: 1000 − 40 gives 960, and an outer
        // footer 30 high that also closes moves it to 930, leaving room below for that footer.
        if (ftr->IsAligned() == 1) {
            qint32 s = r.PageEnd - m;
            VorGroup* parent = ParentGroup();
            // The outer footers close now only when the sub-group is exhausted and this group is
            // at its last record too.
            if (IsLastBodyData() && parent && IsLastData())
                parent->ChildIsPrintingAlignedFooter(s);
            r.PageStart = s;
        }
    }
    return AdvancePast(ftr);
}

void VorGroup::ChildIsPrintingAlignedFooter(qint32& ipFooterStart)
{
    if (!m_footer || !m_report)
        return;
    // Hidden and repeating footers are left out, and nothing is done once the start has reached
    // the top of the free space.
    if (m_footer->IsVisible() != 1 || m_footer->RepeatEveryPage() != 0 ||
        ipFooterStart <= m_report->PageStart)
        return;
    const qint32 m = m_footer->CalcMinHeight();
    // The height is only taken off when it fits between PageStart and the start found so far; the
    // walk then goes on up while each group is at its last record.
    if (m <= ipFooterStart - m_report->PageStart)
        ipFooterStart -= m;
    VorGroup* parent = ParentGroup();
    if (ipFooterStart > m_report->PageStart && parent && IsLastData())
        parent->ChildIsPrintingAlignedFooter(ipFooterStart);
}

// Prints a repeating header or footer again at a page break: the space and the page
// get it, the running sums do not (they counted the section once already).
void VorGroup::ReprintRepeated(VorSection* section, bool header)
{
    std::vector<vb::Variant> sums;
    VorGroup* parent = ParentGroup();
    // The sums of the grandparent group are saved by position and written back after the reprint,
    // so the repeated section does not count into them twice.
    PropertyCache* target =
        parent && parent->ParentGroup() ? parent->ParentGroup()->FieldSums.get() : nullptr;
    if (target) {
        for (int i = 1; i <= target->Count(); ++i)
            sums.push_back(target->Item(vb::Variant::fromLong(i))->Value());
    }
    {
        Restore keep([section] { return section->ForceNewPage(); },
                     [section](qint32 v) { section->setForceNewPage(v); });
        // Off during the reprint so a repeated section cannot force a further break from inside
        // NewPage.
        section->setForceNewPage(0);
        if (header)
            PrintHeader();
        else
            PrintFooter();
    }
    if (target) {
        // Only as many entries as were saved are restored; entries added during the reprint keep
        // their values.
        for (int i = 1; i <= target->Count() && i <= int(sums.size()); ++i)
            target->Item(vb::Variant::fromLong(i))->setValue(sums[size_t(i - 1)]);
    }
    // The footer's own print at the end of the instance is the one that counts: it
    // computes its values then and adds them to the sums.
    if (!header)
        section->ResetFields();
}

void VorGroup::NewPage()
{
    if (!m_report)
        return;
    // The repeated footer goes onto the old page first, into the space reserved for it, then the
    // parents break in turn, so inner footers print above outer ones and outer headers above inner
    // ones.
    if (m_footer && m_footerReserve >= 1)
        ReprintRepeated(m_footer.get(), false);
    if (VorGroup* parent = ParentGroup()) {
        parent->NewPage();
    } else {
        m_report->StartNewPage();
        observe(*m_report, nullptr);
    }
    // Set to 0 before ReserveRepeatedFooter, so that call gives nothing back to the new page's
    // PageEnd before taking the footer's height off it.
    m_footerReserve = 0;
    if (m_header && m_header->RepeatEveryPage() == 1)
        ReprintRepeated(m_header.get(), true);
    if (m_footer)
        ReserveRepeatedFooter();
}

void VorGroup::ReserveRepeatedFooter()
{
    // Only a group around a sub-group reserves; each call first returns the old reservation and
    // then takes the new one, so 40 reserved and a new height of 55 lower PageEnd by a net 15.
    if (!m_subGroup || !m_report)
        return;
    m_report->PageEnd += m_footerReserve;
    if (m_footer && m_footer->IsVisible() == 1 && m_footer->RepeatEveryPage() == 1) {
        m_footerReserve = m_footer->CalcMinHeight();
        m_report->PageEnd -= m_footerReserve;
    } else {
        m_footerReserve = 0;
    }
}

bool VorGroup::HeaderNeedsNewPage()
{
    // Without a reservation one is taken for the test, so keep-together measures against the page
    // minus the repeated footer, and then given back.
    bool temporary = false;
    if (m_footerReserve == 0) {
        ReserveRepeatedFooter();
        temporary = true;
    }
    bool result = false;
    if (m_header->KeepTogether() == 1) {
        if (VorSection* n = FindNextSection(m_header.get()))
            result =
                m_header->CalcMinHeight() + n->CalcMinHeight() > m_report->PageHeightRemained();
    }
    if (temporary) {
        m_report->PageEnd += m_footerReserve;
        m_footerReserve = 0;
    }
    return result;
}

VorSection* VorGroup::FindNextSection(VorSection* hdr)
{
    // A body group offers its body; a header/footer group offers its header, unless `hdr` is that
    // header, then its sub-group's next section, then its footer.
    if (!m_subGroup)
        return m_body && m_body->IsVisible() == 1 ? m_body.get() : nullptr;
    const QString hdrGroup = hdr && hdr->ParentGroup ? hdr->ParentGroup->Name() : QString();
    if (m_header && m_header->IsVisible() == 1 && hdrGroup != m_name)
        return m_header.get();
    VorSection* n = m_subGroup->FindNextSection(hdr);
    if (!n && m_footer && m_footer->IsVisible() == 1)
        return m_footer.get();
    return n;
}

bool VorGroup::AlignedHeaderNeedsNewPage()
{
    // A fresh page never needs a break for an aligned header.
    if (m_header->IsAligned() == 0)
        return false;
    if (m_report->PageHeightRemained() == m_report->PrintablePageHeight())
        return false;
    VorList* history = m_report->HistoryOfCurrentPage();
    if (!history)
        return false;
    // Reads the page's history back from its last entry: an entry with a nonzero value asks for a
    // new page, and reaching an entry whose group has an aligned header first does not.
    for (auto item = history->LastItem(); item; item = item->PrevItem()) {
        if (vb::toLong(item->Value) != 0)
            return true;
        VorGroup* g = m_report->Groups(item->Name());
        if (g && g->Header() && g->Header()->IsAligned() == 1)
            return false;
    }
    return false;
}

void VorGroup::SectionVisibilityChanged(qint32 ipSectionType)
{
    // Only footer visibility (section type 2) changes the reserved space.
    if (ipSectionType == 2)
        ReserveRepeatedFooter();
}

// ---- Cross-tab ---------------------------------------------------------------------

void VorGroup::PrintCrossTabColumns()
{
    if (!m_body)
        return;
    // Records of one row value are gathered into the body; when the row value changes, the
    // gathered row prints: rows A, A, B print A at the first B and B after the loop.
    bool haveRow = false;
    vb::Variant previousRow;
    do {
        bool advanced = false;
        if (ShowRecord(false)) {
            // Without a record set there are no row and column fields to read, so the instance
            // prints as a normal one.
            if (!m_rsGroup) {
                // PrintInstance moves on by itself; moving again would skip a row.
                PrintInstance();
                advanced = true;
            } else {
                if (!haveRow)
                    m_body->ResetFields();
                const vb::Variant c = m_rsGroup->Fields(vb::Variant(CrossTabColsField));
                const vb::Variant row = m_rsGroup->Fields(vb::Variant(CrossTabRowsField));
                if (!haveRow) {
                    previousRow = row;
                    haveRow = true;
                }
                if (sameValue(row, previousRow)) {
                    m_body->CalcCrossValues(vb::toText(c));
                } else {
                    PrintBody();
                    previousRow = row;
                    m_body->ResetFields();
                    m_body->CalcCrossValues(vb::toText(c));
                }
            }
        }
        // Fields are not reset on advance, so the cross values of a row keep adding up until
        // PrintBody.
        if (!advanced && !NextGroupRecord(false))
            break;
    } while (!m_endOfData);
    if (haveRow)
        PrintBody();
}

void VorGroup::PrintCrossTabMatrix()
{
    // The matrix is read from records; without a record set there is nothing to read.
    if (m_body || !m_rsGroup)
        return;
    // Each run builds a new matrix: one cache of cells per column, each with one cell per row,
    // keyed "K-" and the row number, and row/column header caches keyed "K-" and the value's text.
    CrossTabRowHeaders = std::make_shared<PropertyCache>();
    CrossTabColHeaders = std::make_shared<PropertyCache>();
    CrossTabValues = std::make_shared<CrossTabColumns>();
    const vb::Variant zero = vb::Variant::fromInteger(0);
    do {
        // In a do/while, continue goes to the condition, so a hidden record is still stepped past.
        if (!ShowRecord(false))
            continue;
        const vb::Variant c = m_rsGroup->Fields(vb::Variant(CrossTabColsField));
        const vb::Variant r = m_rsGroup->Fields(vb::Variant(CrossTabRowsField));
        const vb::Variant v = m_rsGroup->Fields(vb::Variant(CrossTabCellsField));

        const QString colKey = QStringLiteral("K-") + vb::toText(c);
        int column = CrossTabColHeaders->Item(colKey)->Index();
        // An Index of -1 marks a key not in the cache yet; a new column gets a zero cell for every
        // row known so far.
        if (column == -1) {
            auto cells = std::make_shared<PropertyCache>();
            for (int i = 1; i <= CrossTabRowHeaders->Count(); ++i)
                cells->Add(QStringLiteral("K-") + QString::number(i), zero);
            CrossTabValues->add(cells);
            column = CrossTabColHeaders->Add(colKey, c)->Index();
        }
        const QString rowKey = QStringLiteral("K-") + vb::toText(r);
        int row = CrossTabRowHeaders->Item(rowKey)->Index();
        if (row == -1) {
            // A new row adds a zero cell to every column, so all columns keep the same number of
            // cells, in row order.
            for (int i = 1; i <= CrossTabValues->count(); ++i) {
                PropertyCache& cells = *CrossTabValues->item(i);
                cells.Add(QStringLiteral("K-") + QString::number(cells.Count() + 1), zero);
            }
            row = CrossTabRowHeaders->Add(rowKey, r)->Index();
        }
        // Kept as a number; a number is added as it is and a text read as data, as the
        // sums read theirs, so "3000.1" is that amount on every desktop.
        auto cell = CrossTabValues->item(column)->Item(vb::Variant::fromLong(row));
        cell->setValue(vb::Variant::fromDouble(vb::toDouble(cell->Value()) + vb::dataNumber(v)));
    } while (NextGroupRecord(true));
    // The matrix prints once, after all records are read; its type 3 sub-groups walk its rows, and
    // the NextGroupRecord at the end of PrintInstance returns false at once.
    PrintInstance();
}
