/*
 * Implements the page store. A VorPage keeps its copies in placing order through m_order, whose
 * entries index either m_full, which holds owned items, or m_light when the entry has the
 * LightEntry bit. A light record keeps its text in one shared byte buffer and refers to its style
 * through a shared pointer in m_styles. A light copy becomes a full item on demand (object), all
 * at once (VorObjects), or only for a moment (forEachObject); RenderPage draws both kinds without
 * converting them. VorPages owns the pages, moves a cursor with before-first and after-last flags,
 * and renders page ranges with copies and collation. Both classes charge their storage to a budget
 * and give it back on failure or Destroy.
 */
#include "output/VorPages.h"

#include "platform/gdi/DrawingDevice.h"
#include "platform/vb/Error.h"
#include "platform/vb/HashTable.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <limits>

VorPageItem::~VorPageItem() = default;
VorCopyStyle::~VorCopyStyle() = default;

// The factory may be null; the New methods then raise CannotCreateObject.
VorPage::VorPage(const VorPageItemFactory* factory) : m_factory(factory) {}

VorPage::~VorPage()
{
    Destroy();
}

// The budget is charged before the item is built. If the maker or append throws, the charge is
// given back, so the budget matches what the page holds. An empty maker raises before anything is
// charged.
VorPageItem* VorPage::make(const std::function<std::unique_ptr<VorPageItem>()>& maker, qint64 bytes,
                           const char* what)
{
    if (!maker)
        throw vb::Error::runtime(vb::err::CannotCreateObject,
                                 QStringLiteral("VorPage.") + QLatin1String(what));
    // The copy and its slots in the page's lists.
    const qint64 charged = charge(bytes + 2 * qint64(sizeof(void*)));
    try {
        return append(maker());
    } catch (...) {
        uncharge(charged);
        throw;
    }
}

VorPageItem* VorPage::NewField()
{
    // With no factory, the maker is empty and the size is 0, so make raises rather than charging
    // anything.
    return make(m_factory ? m_factory->field : nullptr, m_factory ? m_factory->fieldBytes : 0,
                "NewField");
}

VorPageItem* VorPage::NewShape()
{
    return make(m_factory ? m_factory->shape : nullptr, m_factory ? m_factory->shapeBytes : 0,
                "NewShape");
}

VorPageItem* VorPage::NewRTF()
{
    return make(m_factory ? m_factory->rtf : nullptr, m_factory ? m_factory->rtfBytes : 0,
                "NewRTF");
}

namespace {
// Past this many copies a page's records could not address them.
constexpr std::size_t maxCopies = std::size_t(1) << 30;

// Takes the count before anything is added, so every index stays below 2^30. An index therefore
// fits the 30-bit style field and never reaches the LightEntry bit (bit 31).
void checkRoom(std::size_t copies)
{
    if (copies >= maxCopies)
        throw vb::Error::runtime(vb::err::OutOfMemory, QStringLiteral("VorPage"));
}
} // namespace

// The new entry is m_full's size before the push, which is the index the item lands at. If the
// push fails, the entry is popped, so no entry points past m_full.
VorPageItem* VorPage::append(std::unique_ptr<VorPageItem> item)
{
    if (!item)
        throw vb::Error::runtime(vb::err::CannotCreateObject, QStringLiteral("VorPage"));
    checkRoom(m_order.size());
    m_order.push_back(quint32(m_full.size()));
    try {
        m_full.push_back(std::move(item));
    } catch (...) {
        m_order.pop_back();
        throw;
    }
    return m_full.back().get();
}

std::size_t VorPage::appendLight(VorCopyStyle& style, const VorCopyPlace& place,
                                 const QString& designText)
{
    checkRoom(m_order.size());
    Light record;
    record.place = place;
    // A new copy's text always goes at the buffer's end.
    storeText(record, designText, m_text.size());
    // Copies of one object follow each other closely: the styles used last are looked
    // at, a few of them. A style not among them is added again, which costs a slot only.
    std::size_t s = m_styles.size();
    // With 10 styles, only indices 9 down to 2 are checked. A match at index 5 stops s at 6, so
    // record.style becomes 5; no match lets s reach 2, and the style is appended as index 10.
    const std::size_t stop = s > 8 ? s - 8 : 0;
    while (s > stop && m_styles[s - 1].get() != &style)
        --s;
    if (s == stop) {
        // shared_from_this needs the style to be owned by a shared_ptr already. The page's
        // reference keeps the style alive while its records use it.
        m_styles.push_back(style.shared_from_this());
        s = m_styles.size();
    }
    record.style = quint32(s - 1);
    m_light.push_back(record);
    // The LightEntry bit marks the entry as an index into m_light.
    m_order.push_back(quint32(m_light.size() - 1) | LightEntry);
    return m_order.size() - 1;
}

bool VorPage::isLight(std::size_t at) const
{
    // at() throws std::out_of_range for a position past the end.
    return (m_order.at(at) & LightEntry) != 0;
}

// Works on a copy of the record, so a failing storeText leaves the stored record untouched.
// Example: the design text "Name" stored narrow at textAt 100, in a buffer of 104 bytes, gives end
// == 104. The value is then written from byte 100, and the buffer is cut or grown to fit it.
// Otherwise the value is appended, and the old text stays behind as unused bytes.
void VorPage::setLightValue(std::size_t at, const QString& value)
{
    const quint32 entry = m_order.at(at);
    if (!(entry & LightEntry))
        throw vb::Error::runtime(vb::err::InvalidProcedureCall, QStringLiteral("VorPage"));
    Light& placed = light(entry);
    Light valued = placed;
    valued.valued = 1;
    // Right after placing, the design text is the last text stored: the value takes its
    // room.
    const std::size_t end = placed.textAt + std::size_t(placed.textLength) * (placed.wide ? 2 : 1);
    storeText(valued, value, end == m_text.size() ? placed.textAt : m_text.size());
    placed = valued;
}

void VorPage::storeText(Light& record, const QString& text, std::size_t at)
{
    const auto* in = reinterpret_cast<const char16_t*>(text.constData());
    const std::size_t length = std::size_t(text.size());
    // One code unit above 0xFF makes the whole text UTF-16, surrogates included; otherwise each
    // unit fits in one Latin-1 byte.
    const bool wide = std::any_of(in, in + length, [](char16_t c) { return c > 0xFF; });
    const std::size_t bytes = length * (wide ? 2 : 1);
    // textAt is a quint32, so at + bytes must fit in 32 bits; the check is written as a
    // subtraction so that it cannot overflow.
    if (bytes > std::numeric_limits<quint32>::max() - at)
        throw vb::Error::runtime(vb::err::OutOfMemory, QStringLiteral("VorPage"));
    // Nothing is written before the buffer has its room: a failure leaves it as it was.
    m_text.resize(at + bytes);
    char* out = m_text.data() + at;
    if (wide)
        std::memcpy(out, in, bytes);
    else
        std::transform(in, in + length, out, [](char16_t c) { return char(c); });
    record.textAt = quint32(at);
    record.textLength = quint32(length);
    record.wide = wide;
}

VorLightCopy VorPage::lightCopy(const Light& record) const
{
    VorLightCopy copy;
    copy.place = record.place;
    copy.valued = record.valued;
    if (record.textLength == 0)
        return copy;
    const char* text = m_text.data() + record.textAt;
    if (record.wide) {
        // The buffer has no alignment for QChar: the bytes are copied.
        copy.text.resize(qsizetype(record.textLength));
        std::memcpy(copy.text.data(), text, std::size_t(record.textLength) * 2);
    } else {
        copy.text = QString::fromLatin1(text, qsizetype(record.textLength));
    }
    return copy;
}

// Builds a new full item from the record through its style; the record itself stays where it is.
std::unique_ptr<VorPageItem> VorPage::materialize(quint32 entry) const
{
    const Light& copy = light(entry);
    return m_styles[copy.style]->materialize(lightCopy(copy));
}

// After conversion, the entry becomes a plain m_full index, so later calls return the same item.
// at() throws for a bad position.
VorPageItem* VorPage::object(std::size_t at)
{
    quint32& entry = m_order.at(at);
    if (entry & LightEntry) {
        // The record stays behind unused until the page's copies are all made full.
        m_full.push_back(materialize(entry));
        entry = quint32(m_full.size() - 1);
    }
    return m_full[entry].get();
}

// First, each light entry becomes an item at its own position. Then the full items are moved into
// their positions, and each entry becomes its own index. Example: order [L0, 0, L1] with m_full
// [A] gives m_full [L0', A, L1'] and order [0, 1, 2]. The second loop only moves, so it cannot
// fail halfway.
void VorPage::materializeAll() const
{
    if (m_light.empty())
        return;
    // Every full object is made before the page changes: a failure leaves it as it was.
    std::vector<std::unique_ptr<VorPageItem>> all(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        if (m_order[i] & LightEntry)
            all[i] = materialize(m_order[i]);
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (!(m_order[i] & LightEntry))
            all[i] = std::move(m_full[m_order[i]]);
        m_order[i] = quint32(i);
    }
    m_full = std::move(all);
    dropLight();
}

// const works because these members are mutable. Clearing m_styles drops the page's references to
// the styles.
void VorPage::dropLight() const
{
    m_light.clear();
    m_styles.clear();
    m_text.clear();
}

// Both overloads convert every light copy first, so the returned vector holds every copy, and its
// index equals the placing position.
const std::vector<std::unique_ptr<VorPageItem>>& VorPage::VorObjects() const
{
    materializeAll();
    return m_full;
}

std::vector<std::unique_ptr<VorPageItem>>& VorPage::VorObjects()
{
    materializeAll();
    return m_full;
}

// The temporary item for a light copy is destroyed as soon as use returns, so use must not keep a
// pointer or reference to it.
void VorPage::forEachObject(const std::function<void(VorPageItem&)>& use) const
{
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const quint32 entry = m_order[i];
        if (entry & LightEntry) {
            const std::unique_ptr<VorPageItem> full = materialize(entry);
            use(*full);
        } else {
            use(*m_full[entry]);
        }
    }
}

void VorPage::Destroy()
{
    // Only full items are told to Destroy; light records have no item with references to release.
    for (const quint32 entry : m_order)
        if (!(entry & LightEntry))
            m_full[entry]->Destroy();
    m_order.clear();
    m_full.clear();
    dropLight();
    // The changed count tells holders of a position that the copy it named is gone.
    ++m_dropCount;
    unchargeAll();
}

void VorPage::RenderPage(gdi::DrawingDevice& device, const std::function<void(VorPageItem&)>& drawn)
{
    if (!device.isPrinter() && !device.isScreen())
        return;
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        const quint32 entry = m_order[i];
        if (entry & LightEntry) {
            const Light& copy = light(entry);
            // Held while it draws, whatever drawing does to the page.
            const std::shared_ptr<VorCopyStyle> style = m_styles[copy.style];
            // The style receives drawn itself; for a full item, the callback runs here, after
            // PrintTo.
            style->draw(lightCopy(copy), device, drawn);
            continue;
        }
        VorPageItem& object = *m_full[entry];
        qint32 x = 0;
        qint32 y = 0;
        object.PrintTo(device, x, y);
        if (drawn)
            drawn(object);
    }
}

void VorPage::settle()
{
    // shrink_to_fit is only a request, and the standard library may keep the capacity.
    m_order.shrink_to_fit();
    m_full.shrink_to_fit();
    m_light.shrink_to_fit();
    m_styles.shrink_to_fit();
    m_text.shrink_to_fit();
}

void VorPage::reserveLike(const VorPage& page)
{
    m_order.reserve(page.m_order.size());
    m_full.reserve(page.m_full.size());
    m_light.reserve(page.m_light.size());
    m_styles.reserve(page.m_styles.size());
    m_text.reserve(page.m_text.size());
}

VorPages::VorPages() = default;

VorPages::~VorPages()
{
    Destroy();
}

VorPage* VorPages::CurrentPage()
{
    if (!m_current && !m_pages.empty())
        m_current = m_pages.front().get();
    return m_current;
}

namespace {

// A page with its slot in the store and its lists' first room, as a script's budget
// counts it.
constexpr qint64 PageBytes = qint64(sizeof(VorPage)) + 16 + qint64(sizeof(void*)) + 256;

// 1440 twips make an inch, so at 96 dpi a pixel is 1440/96 = 15 twips, and at 120 dpi it is 12. 15
// is also the result when there is no primary screen or the dpi is not positive.
float displayTwipsPerPixel(bool horizontal)
{
    double dpi = 96.0;
    // primaryScreen needs a QGuiApplication. Under a plain QCoreApplication or none at all,
    // qobject_cast yields null, and dpi stays at 96.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* s = QGuiApplication::primaryScreen())
            dpi = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    }
    return dpi > 0 ? float(1440.0 / dpi) : 15.0f;
}
} // namespace

float VorPages::TwipsPerPixelX() const
{
    return displayTwipsPerPixel(true);
}

float VorPages::TwipsPerPixelY() const
{
    return displayTwipsPerPixel(false);
}

void VorPages::NewPage()
{
    // Everything that can throw before the store changes runs inside the try, so a failure gives
    // the charge back.
    const qint64 bytes = charge(PageBytes);
    std::unique_ptr<VorPage> page;
    try {
        page = std::make_unique<VorPage>(&m_factory);
        vb::reserveOneMore(m_pages);
    } catch (...) {
        uncharge(bytes);
        throw;
    }
    if (!m_pages.empty()) {
        // The previous page is settled only now, since no more copies are expected there, and the
        // new page is sized like it.
        m_pages.back()->settle();
        page->reserveLike(*m_pages.back());
    }
    m_current = page.get();
    m_pages.push_back(std::move(page));
    // Count already includes the new page, so PageNumber is its 1-based position.
    m_current->PageNumber = Count();
    m_bop = false;
    m_eop = false;
}

void VorPages::RemoveTrailingBlanks()
{
    while (!m_pages.empty() && m_pages.back()->objectCount() == 0) {
        // A removed page cannot stay under the cursor.
        if (m_current == m_pages.back().get())
            m_current = nullptr;
        m_pages.pop_back();
        // Gives back the charge that NewPage made for the page; the page's destructor releases its
        // copies.
        uncharge(PageBytes);
    }
}

VorPage* VorPages::Item(qint32 position) const
{
    if (position < 1 || position > Count())
        throw vb::Error::runtime(vb::err::ElementNotFound, QStringLiteral("VorPages.Item"));
    // Position 1 is m_pages[0].
    return m_pages[std::size_t(position - 1)].get();
}

bool VorPages::FirstPage()
{
    if (m_pages.empty()) {
        m_bop = m_eop = true;
        return false;
    }
    m_bop = m_eop = false;
    VorPage* first = m_pages.front().get();
    // The result tells whether the cursor moved, not whether a page exists.
    const bool changed = m_current != first;
    m_current = first;
    return changed;
}

bool VorPages::LastPage()
{
    if (m_pages.empty()) {
        m_bop = m_eop = true;
        return false;
    }
    m_bop = m_eop = false;
    VorPage* last = m_pages.back().get();
    const bool changed = m_current != last;
    m_current = last;
    return changed;
}

// Example with 3 pages and page 2 current: the call moves to page 1 and returns true. Called
// again, it clears m_current, sets m_bop and returns false. From after-last, it lands on the last
// page. A null current page with both flags clear also ends before-first.
bool VorPages::PrevPage()
{
    if (m_pages.empty()) {
        m_bop = m_eop = true;
        return false;
    }
    if (m_bop)
        return false;
    if (m_eop) {
        m_current = m_pages.back().get();
        m_eop = false;
    } else if (m_current && m_current->PageNumber != 1) {
        m_current = Item(m_current->PageNumber - 1);
    } else {
        m_current = nullptr;
        m_bop = true;
    }
    return !m_bop;
}

// Mirrors PrevPage: from before-first it lands on page 1, and past the last page it clears
// m_current and sets m_eop.
bool VorPages::NextPage()
{
    if (m_pages.empty()) {
        m_bop = m_eop = true;
        return false;
    }
    if (m_eop)
        return false;
    if (m_bop) {
        m_current = m_pages.front().get();
        m_bop = false;
    } else if (m_current && m_current->PageNumber != Count()) {
        m_current = Item(m_current->PageNumber + 1);
    } else {
        m_current = nullptr;
        m_eop = true;
    }
    return !m_eop;
}

void VorPages::Destroy()
{
    // Each page releases its copies before the vector frees it; unchargeAll then gives back the
    // page charges.
    for (auto& page : m_pages)
        page->Destroy();
    m_pages.clear();
    m_current = nullptr;
    unchargeAll();
}

void VorPages::OutputPages(gdi::DrawingDevice& device, qint16& copyCounter, qint32 from, qint32 to,
                           qint16 copies, bool collate)
{
    // An empty store returns without setting copyCounter or calling EndDoc.
    if (m_pages.empty())
        return;
    // The cursor's page comes back however the output ends.
    struct Restore
    {
        VorPages* store;
        VorPage* page;
        ~Restore() { store->m_current = page; }
    } restore{this, m_current};

    const bool printer = device.isPrinter();
    const qint32 count = Count();
    // Example with 5 pages, from 7 and to 3: from becomes 5, and to, being below from, becomes 5.
    // A to of 0 means up to the last page.
    from = std::clamp(from, qint32(1), count);
    if (to == 0 || to > count)
        to = count;
    else if (to < from)
        to = from;
    if (!printer) {
        copies = 1;
        to = from;
    } else {
        // Only a printer draws more than one copy; a screen gets the first page of the range once.
        copies = std::clamp(copies, qint16(1), qint16(10));
    }
    if (copies < 2)
        collate = false;

    // copyCounter is set before each sheet is drawn, so while a page renders it holds that sheet's
    // copy number. With collation it starts again at 1 on each page.
    copyCounter = 1;
    auto pass = [&] {
        for (qint32 p = from; p <= to; ++p) {
            VorPage* page = Item(p);
            // The cursor follows the page being drawn, so m_itemDrawn sees it as current; Restore
            // puts the original page back on exit.
            m_current = page;
            if (collate)
                copyCounter = 1;
            page->RenderPage(device, m_itemDrawn);
            if (collate) {
                ++copyCounter;
                while (copyCounter <= copies) {
                    device.NewPage();
                    page->RenderPage(device, m_itemDrawn);
                    ++copyCounter;
                }
            }
            if (printer && p != to)
                device.NewPage();
        }
    };
    pass();
    // Example with pages 1 to 2 and 2 copies, not collated: 1, NewPage, 2, NewPage, 1, NewPage, 2.
    // Collated, it gives 1, NewPage, 1, NewPage, 2, NewPage, 2.
    if (!collate) {
        ++copyCounter;
        while (copyCounter <= copies) {
            device.NewPage();
            pass();
            ++copyCounter;
        }
    }
    if (printer)
        device.EndDoc();
}
