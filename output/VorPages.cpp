#include "output/VorPages.h"

#include "platform/gdi/DrawingDevice.h"
#include "platform/vb/Error.h"

#include <QGuiApplication>
#include <QScreen>

VorPageItem::~VorPageItem() = default;

VorPage::VorPage(const VorPageItemFactory* factory) : m_factory(factory) {}

VorPage::~VorPage()
{
    Destroy();
}

VorPageItem* VorPage::make(const std::function<std::unique_ptr<VorPageItem>()>& maker,
                           const char* what)
{
    if (!maker)
        throw vb::Error::runtime(vb::err::CannotCreateObject,
                                 QStringLiteral("VorPage.") + QLatin1String(what));
    return append(maker());
}

VorPageItem* VorPage::NewField()
{
    return make(m_factory ? m_factory->field : nullptr, "NewField");
}

VorPageItem* VorPage::NewShape()
{
    return make(m_factory ? m_factory->shape : nullptr, "NewShape");
}

VorPageItem* VorPage::NewRTF()
{
    return make(m_factory ? m_factory->rtf : nullptr, "NewRTF");
}

VorPageItem* VorPage::append(std::unique_ptr<VorPageItem> item)
{
    if (!item)
        throw vb::Error::runtime(vb::err::CannotCreateObject, QStringLiteral("VorPage"));
    m_objects.push_back(std::move(item));
    return m_objects.back().get();
}

VorPageItem* VorPage::replace(std::size_t at, std::unique_ptr<VorPageItem> item)
{
    if (!item || at >= m_objects.size())
        throw vb::Error::runtime(vb::err::CannotCreateObject, QStringLiteral("VorPage"));
    m_objects[at] = std::move(item);
    return m_objects[at].get();
}

const std::vector<std::unique_ptr<VorPageItem>>& VorPage::VorObjects() const
{
    for (auto& object : m_objects)
        if (auto full = object->materialize())
            object = std::move(full);
    return m_objects;
}

std::vector<std::unique_ptr<VorPageItem>>& VorPage::VorObjects()
{
    std::as_const(*this).VorObjects();
    return m_objects;
}

void VorPage::Destroy()
{
    for (auto& object : m_objects)
        object->Destroy();
    m_objects.clear();
    ++m_dropCount;
}

void VorPage::RenderPage(gdi::DrawingDevice& device,
                         const std::function<void(VorPageItem&)>& drawn)
{
    if (!device.isPrinter() && !device.isScreen())
        return;
    for (auto& object : m_objects) {
        qint32 x = 0;
        qint32 y = 0;
        object->PrintTo(device, x, y);
        if (drawn)
            drawn(*object);
    }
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
float displayTwipsPerPixel(bool horizontal)
{
    double dpi = 96.0;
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
    auto page = std::make_unique<VorPage>(&m_factory);
    m_current = page.get();
    m_pages.push_back(std::move(page));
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
    }
}

VorPage* VorPages::Item(qint32 position) const
{
    if (position < 1 || position > Count())
        throw vb::Error::runtime(vb::err::ElementNotFound, QStringLiteral("VorPages.Item"));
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
    for (auto& page : m_pages)
        page->Destroy();
    m_pages.clear();
    m_current = nullptr;
}

void VorPages::OutputPages(gdi::DrawingDevice& device, qint16& copyCounter, qint32 from, qint32 to,
                           qint16 copies, bool collate)
{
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
    from = std::clamp(from, qint32(1), count);
    if (to == 0 || to > count)
        to = count;
    else if (to < from)
        to = from;
    if (!printer) {
        copies = 1;
        to = from;
    } else {
        copies = std::clamp(copies, qint16(1), qint16(10));
    }
    if (copies < 2)
        collate = false;

    copyCounter = 1;
    auto pass = [&] {
        for (qint32 p = from; p <= to; ++p) {
            VorPage* page = Item(p);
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
