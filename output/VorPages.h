#pragma once

#include "output/VorPageItem.h"
#include "platform/vb/Variant.h"

#include <QString>
#include <memory>
#include <vector>

namespace gdi {
class DrawingDevice;
}
namespace automation {
class MemberTable;
}

class VorPages;

// One stored page: the copies placed on it, in placing order (also drawing order).
class VorPage : public vb::Object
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
    // The copies as stored, light or full: for drawing and placing.
    const std::vector<std::unique_ptr<VorPageItem>>& items() const { return m_objects; }
    int objectCount() const { return int(m_objects.size()); }

    // A new empty copy of that kind, appended to the page. Raises 429 when no
    // factory makes that kind.
    VorPageItem* NewField();
    VorPageItem* NewShape();
    VorPageItem* NewRTF();
    // Appends a copy made elsewhere.
    VorPageItem* append(std::unique_ptr<VorPageItem> item);
    // Puts an item in the place of the copy at a 0-based position; the copy is dropped.
    VorPageItem* replace(std::size_t at, std::unique_ptr<VorPageItem> item);

    // Destroys every copy, in order, and drops them.
    void Destroy();
    // Counts the times the page dropped its copies: a copy's position on the page holds
    // it, or its full object, while this stays the same.
    quint32 dropCount() const { return m_dropCount; }
    // Draws every copy on a printer or screen device; any other device gets nothing.
    // `drawn`, when given, is told of each copy once it has been drawn.
    void RenderPage(gdi::DrawingDevice& device,
                    const std::function<void(VorPageItem&)>& drawn = {});
    // Script binding
    QString typeName() const override { return QStringLiteral("VorPage"); }
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();

private:
    VorPageItem* make(const std::function<std::unique_ptr<VorPageItem>()>& make, const char* what);

    const VorPageItemFactory* m_factory;
    // Mutable: reading the copies as objects turns light ones into full ones, which
    // changes how they are stored, never what they are.
    mutable std::vector<std::unique_ptr<VorPageItem>> m_objects;
    quint32 m_dropCount = 0;
};

// The page store a print run fills and the preview and printer draw from: pages with
// a cursor (current page, before-first and after-last flags) and the output loop.
class VorPages : public vb::Object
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
