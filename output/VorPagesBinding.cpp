/*
 * Lets scripts reach a report's page store and its pages through late-bound calls. Each of VorPage
 * and VorPages builds one static member table that maps script names to free adapter functions or
 * to the class's own members. Its invoke hands the name, call type and arguments to that table.
 * Items the page holds go to scripts as borrowed variants, so ownership stays with the page and
 * the store.
 */
#include "output/VorPages.h"
#include "platform/automation/MemberTable.h"

// The page store as scripts reach it through the report's VorPages: the cursor, the
// pages and their copies. Drawing pages stays with the report.

namespace {

vb::Variant pageItem(VorPageItem* item)
{
    // The item is cast across to its vb::Object base before wrapping; the variant borrows it and
    // does not take it over.
    return vb::Variant::fromBorrowed(dynamic_cast<vb::Object*>(item));
}
vb::Variant pageNewField(VorPage& p)
{
    return pageItem(p.NewField());
}
vb::Variant pageNewShape(VorPage& p)
{
    return pageItem(p.NewShape());
}
vb::Variant pageNewRTF(VorPage& p)
{
    return pageItem(p.NewRTF());
}
qint32 pageNumberGet(VorPage& p)
{
    return p.PageNumber;
}
void pageNumberLet(VorPage& p, qint32 v)
{
    p.PageNumber = v;
}
// The copies in placing order, as an array of references the page keeps.
vb::Variant pageObjects(VorPage& p)
{
    auto a = std::make_shared<vb::Array>();
    // The single dimension runs from 0 to objectCount() - 1, so three copies give bounds 0..2, and
    // a page with none gives 0..-1, an empty array.
    a->bounds = {vb::Array::Bound{0, p.objectCount() - 1}};
    for (const auto& item : p.VorObjects())
        a->data.push_back(pageItem(item.get()));
    return vb::Variant(std::move(a));
}

} // namespace

const automation::MemberTable& VorPage::members()
{
    using M = automation::Members<VorPage>;
    // Built once, on the first call, as a function-local static. PageNumber appears twice, once
    // for reading and once for assignment, and the table tells them apart by call type.
    static const automation::MemberTable table(
        QStringLiteral("VorPage"), {
                                       M::get<&pageNumberGet>("PageNumber"),
                                       M::let<&pageNumberLet>("PageNumber"),
                                       M::get<&pageObjects>("VorObjects"),
                                       automation::adds(M::method<&pageNewField>("NewField")),
                                       automation::adds(M::method<&pageNewShape>("NewShape")),
                                       automation::adds(M::method<&pageNewRTF>("NewRTF")),
                                       M::method<&VorPage::Destroy>("Destroy"),
                                   });
    return table;
}

vb::Variant VorPage::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    // Each script call, whether property or method, is resolved by name against the one shared
    // table.
    return members().invoke(this, name, type, args);
}

namespace {

// The store keeps its pages; scripts borrow them.
VorPage* pagesCurrent(VorPages& p)
{
    return p.CurrentPage();
}
VorPage* pagesItem(VorPages& p, qint32 position)
{
    return p.Item(position);
}

} // namespace

const automation::MemberTable& VorPages::members()
{
    using M = automation::Members<VorPages>;
    // Built once, like the page's table. CurrentPage and Item go through adapters that hand back
    // the store's own pages, while the cursor moves and other reads bind straight to VorPages
    // members.
    static const automation::MemberTable table(
        QStringLiteral("VorPages"),
        {
            M::get<&pagesCurrent>("CurrentPage"),
            M::get<&VorPages::Count>("Count"),
            M::get<&VorPages::BOP>("BOP"),
            M::get<&VorPages::EOP>("EOP"),
            M::get<&VorPages::TwipsPerPixelX>("TwipsPerPixelX"),
            M::get<&VorPages::TwipsPerPixelY>("TwipsPerPixelY"),
            automation::adds(M::method<&VorPages::NewPage>("NewPage")),
            M::method<&VorPages::RemoveTrailingBlanks>("RemoveTrailingBlanks"),
            M::method<&VorPages::FirstPage>("FirstPage"),
            M::method<&VorPages::PrevPage>("PrevPage"),
            M::method<&VorPages::NextPage>("NextPage"),
            M::method<&VorPages::LastPage>("LastPage"),
            M::method<&pagesItem>("Item", {"position"}),
            M::method<&VorPages::Destroy>("Destroy"),
        });
    return table;
}

vb::Variant VorPages::invoke(const QString& name, vb::CallType type, std::span<vb::Variant> args)
{
    // Calls on the store dispatch through its table in the same way as calls on a page.
    return members().invoke(this, name, type, args);
}
