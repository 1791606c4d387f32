#pragma once

#include "output/VorPageItem.h"
#include "platform/automation/MemoryBudget.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace gdi {
class DrawingDevice;
}
namespace automation {
class MemberTable;
}

class VorPages;

// One stored page: the copies placed on it, in placing order (also drawing order).
// Most copies are light: a fixed-size record (rectangle, section instance, text in
// the page's text buffer, style by index into the page's styles) with no allocation
// of its own. The others are full items.
// Once a script reached a page, the copies it makes there are charged to that script
// engine's bound.
class VorPage : public vb::Object, public automation::BudgetedList
{
public:
    explicit VorPage(const VorPageItemFactory* factory = nullptr);
    ~VorPage();
    VorPage(const VorPage&) = delete;
    VorPage& operator=(const VorPage&) = delete;

    qint32 PageNumber = 0;

    // The copies as report objects, in placing order: light copies become full objects
    // first, so scripts and readers of copies see what they always saw.
    std::vector<std::unique_ptr<VorPageItem>>& VorObjects();
    const std::vector<std::unique_ptr<VorPageItem>>& VorObjects() const;
    // Hands `use` every copy as a report object, in placing order, without changing how
    // the page stores them: a light copy as a full object made for the moment.
    void forEachObject(const std::function<void(VorPageItem&)>& use) const;
    int objectCount() const { return int(m_order.size()); }

    // A new empty copy of that kind, appended to the page. Raises 429 when no
    // factory makes that kind.
    VorPageItem* NewField();
    VorPageItem* NewShape();
    VorPageItem* NewRTF();
    // Appends a copy made elsewhere.
    VorPageItem* append(std::unique_ptr<VorPageItem> item);
    // Appends a light copy of an object of that style, not valued yet: its text is the
    // design text until setLightValue. Returns its 0-based position. The style is owned
    // by a shared_ptr; the page keeps a reference while its copies use it.
    std::size_t appendLight(VorCopyStyle& style, const VorCopyPlace& place,
                            const QString& designText);
    // Whether the copy at a 0-based position is stored light.
    bool isLight(std::size_t at) const;
    // Gives the light copy at a 0-based position its final text.
    void setLightValue(std::size_t at, const QString& value);
    // The copy at a 0-based position as a report object: a light one becomes full.
    VorPageItem* object(std::size_t at);

    // Destroys every copy, in order, and drops them.
    void Destroy();
    // Counts the times the page dropped its copies: a copy's position on the page holds
    // it, or its full object, while this stays the same.
    quint32 dropCount() const { return m_dropCount; }
    // Draws every copy on a printer or screen device; any other device gets nothing.
    // `drawn`, when given, is told of each copy once it has been drawn.
    void RenderPage(gdi::DrawingDevice& device,
                    const std::function<void(VorPageItem&)>& drawn = {});
    // Gives back the room the page's storage has beyond what it holds: the store calls
    // it when the next page starts.
    void settle();
    // Makes room for as many copies and as much text as another page holds: the pages
    // of a list are alike, so a new page rarely grows its storage.
    void reserveLike(const VorPage& page);
    // Script binding
    QString typeName() const override { return QStringLiteral("VorPage"); }
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    // A light copy as stored: 32 bytes.
    struct Light
    {
        VorCopyPlace place;
        quint32 style : 30 = 0; // into m_styles
        quint32 wide : 1 = 0;   // text in UTF-16, two bytes a character; else Latin-1
        quint32 valued : 1 = 0;
        quint32 textAt = 0;     // into m_text, in bytes
        quint32 textLength = 0; // in characters
    };
    static_assert(sizeof(Light) == 32);
    // An entry of m_order with this bit is an index into m_light, else into m_full.
    static constexpr quint32 LightEntry = 0x80000000u;

    VorPageItem* make(const std::function<std::unique_ptr<VorPageItem>()>& make, qint64 bytes,
                      const char* what);
    Light& light(quint32 entry) const { return m_light[entry & ~LightEntry]; }
    VorLightCopy lightCopy(const Light& record) const;
    std::unique_ptr<VorPageItem> materialize(quint32 entry) const;
    // Drops the light copies' records, texts and styles.
    void dropLight() const;
    // Puts a text into m_text at a byte offset, cutting the buffer there: Latin-1 when
    // every character fits, else UTF-16. Raises 7 when the buffer would grow past what a
    // record can address.
    void storeText(Light& record, const QString& text, std::size_t at);
    void materializeAll() const;

    const VorPageItemFactory* m_factory;
    // Mutable: reading the copies as objects turns light ones into full ones, which
    // changes how they are stored, never what they are. With no light copies left,
    // m_full is in placing order.
    mutable std::vector<quint32> m_order;
    mutable std::vector<std::unique_ptr<VorPageItem>> m_full;
    mutable std::vector<Light> m_light;
    mutable std::vector<std::shared_ptr<VorCopyStyle>> m_styles;
    mutable std::string m_text;
    quint32 m_dropCount = 0;
};

// The page store a print run fills and the preview and printer draw from: pages with
// a cursor (current page, before-first and after-last flags) and the output loop. Once
// a script reached the store, the pages made while it runs are charged to that script
// engine's bound.
class VorPages : public vb::Object, public automation::BudgetedList
{
public:
    VorPages();
    ~VorPages();
    VorPages(const VorPages&) = delete;
    VorPages& operator=(const VorPages&) = delete;

    void setItemFactory(VorPageItemFactory factory) { m_factory = std::move(factory); }
    // Told of each copy as OutputPages draws it, with the page still current: what a
    // tool that records the drawn pages hooks into.
    void setItemDrawn(std::function<void(VorPageItem&)> drawn) { m_itemDrawn = std::move(drawn); }

    // The current page; with none, page 1 becomes current (the flags stay).
    VorPage* CurrentPage();
    qint32 Count() const { return qint32(m_pages.size()); }
    bool BOP() const { return m_bop; }
    bool EOP() const { return m_eop; }
    float TwipsPerPixelX() const;
    float TwipsPerPixelY() const;

    void NewPage();
    // Drops pages without copies from the end, stopping at the first that has one.
    void RemoveTrailingBlanks();
    bool FirstPage();
    bool PrevPage();
    bool NextPage();
    bool LastPage();
    // The page at a 1-based position; raises 5 outside 1 to Count.
    VorPage* Item(qint32 position) const;
    void Destroy();

    // Draws pages from..to on a device: on a printer with copies (1 to 10), collated
    // (1, 1, 2, 2) or not (1, 2, 1, 2), NewPage between sheets and EndDoc at the end;
    // on any other device the first page of the range once. copyCounter holds the copy
    // being drawn. The current page is put back on every way out, errors included.
    void OutputPages(gdi::DrawingDevice& device, qint16& copyCounter, qint32 from, qint32 to,
                     qint16 copies, bool collate);
    // Script binding
    QString typeName() const override { return QStringLiteral("VorPages"); }
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    VorPageItemFactory m_factory;
    std::function<void(VorPageItem&)> m_itemDrawn;
    std::vector<std::unique_ptr<VorPage>> m_pages;
    VorPage* m_current = nullptr;
    bool m_bop = true;
    bool m_eop = true;
};
