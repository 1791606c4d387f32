#include "report/ReportFileElements.h"

#include "common/XmlText.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Error.h"
#include "propcache/PropertyCache.h"
#include "report/VorSectionMenus.h"

#include <QHash>
#include <QSet>

#include <array>
#include <initializer_list>
#include <optional>
#include <vector>

namespace reportfile {

namespace {

constexpr auto PlaceCount = std::size_t(Place::None);

// The list itself: what each place takes, in the order the writer writes it (older
// spellings after the ones they stand for).
struct Registry
{
    std::array<std::vector<Element>, PlaceCount> at;
    // Each place's elements by their tag, for the reader's walk.
    std::array<QHash<QString, qsizetype>, PlaceCount> byTag;
};

std::vector<Element> values(std::initializer_list<const char*> tags)
{
    std::vector<Element> out;
    for (const char* tag : tags)
        out.push_back({tag, Take::Value});
    return out;
}

void append(std::vector<Element>& to, const std::vector<Element>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

Registry makeRegistry()
{
    Registry r;
    auto at = [&r](Place p) -> std::vector<Element>& { return r.at.at(std::size_t(p)); };

    at(Place::Report) = values({"Name",
                                "ConnectionString",
                                "CommandTimeout",
                                "ConnectionTimeout",
                                "PreferredPrinter",
                                "CharacterMap",
                                "NumberOfCopies",
                                "CollateCopies",
                                "Orientation",
                                "PaperSize",
                                "PageWidth",
                                "PageHeight",
                                "UserMarginLeft",
                                "UserMarginTop",
                                "UsePrinterMargins",
                                "TargetDevice",
                                "SSIniFile",
                                "SSProject",
                                "SSUserName",
                                "SSPassword",
                                "DBType",
                                "ObjectsLocked",
                                "ExcelGraphExtend",
                                "PreScript",
                                "Script",
                                "PreScriptObject",
                                "PagePostScript"});
    append(at(Place::Report), {{"PARAMS", Take::One, Place::Parameters},
                               {"PARAMETERS", Take::One, Place::Parameters, "PARAMS"},
                               {"FIELDDEFAULTS", Take::One, Place::FieldDefaults},
                               {"SHAPEDEFAULTS", Take::One, Place::ShapeDefaults},
                               {"RTFDEFAULTS", Take::One, Place::RTFDefaults},
                               {"ADDINS", Take::One, Place::Addins},
                               {"GROUP", Take::Chain, Place::Group}});

    at(Place::Parameters) = {{"PARAM", Take::Entry, Place::Param},
                             {"PARAMETER", Take::Entry, Place::Parameter, "PARAM"}};
    at(Place::Param) =
        values({"Order", "Name", "Caption", "Value", "Values", "Type", "Required", "Visible"});
    append(at(Place::Param), {{"ExtentedProperties", Take::One, Place::ExtentedProperties}});
    at(Place::Parameter) = values({"ParameterName", "ParameterValue", "DataType", "Caption"});
    at(Place::ExtentedProperties) = {{"ITEM", Take::Entry, Place::Item}};
    at(Place::Item) = values({"NAME", "VALUE", "DATATYPE"});
    at(Place::Addins) = {{"ADDIN", Take::Entry, Place::Addin}};
    at(Place::Addin) = values({"NAME"});

    // Every object's own elements; the default objects keep no add-in properties.
    const std::vector<Element> common =
        values({"Name", "X1", "Y1", "X2", "Y2", "Visible", "ForeColor", "FillColor", "DrawStyle",
                "FillStyle", "DrawWidth"});
    const std::vector<Element> extended = {
        {"ExtentedProperties", Take::One, Place::ExtentedProperties}};
    const std::vector<Element> fieldLook =
        values({"CaseFormat", "TextColor", "FontName", "FontSize", "FontBold", "FontItalic",
                "FontUnderline", "FontStrikethrough", "FontAngle", "FontCharSet", "HorzAlign",
                "VertAlign", "MultiLine", "NoClip", "WordBreak", "ExpandTabs", "RaisePostEvent",
                "RaisePostEventParameter"});
    const std::vector<Element> rtfSwitches =
        values({"CanExpand", "CanShrink", "CanSplit", "EvaluateValue"});

    at(Place::FieldDefaults) = common;
    append(at(Place::FieldDefaults), fieldLook);
    at(Place::ShapeDefaults) = common;
    at(Place::RTFDefaults) = common;
    append(at(Place::RTFDefaults), rtfSwitches);

    at(Place::Field) = values({"ObjectType", "FieldType"});
    append(at(Place::Field), common);
    append(at(Place::Field), extended);
    append(at(Place::Field),
           values({"Value", "TextFormat", "CrossTabRole", "CrossTabValues", "ExcelCol"}));
    append(at(Place::Field), fieldLook);
    at(Place::Shape) = values({"ObjectType"});
    append(at(Place::Shape), common);
    append(at(Place::Shape), extended);
    append(at(Place::Shape), values({"ShapeType", "ExtendTo"}));
    append(at(Place::Shape), {{"ExtendWithSection", Take::Value, Place::None, "ExtendTo"}});
    at(Place::RTF) = values({"ObjectType"});
    append(at(Place::RTF), common);
    append(at(Place::RTF), extended);
    append(at(Place::RTF), values({"Value"}));
    append(at(Place::RTF), rtfSwitches);

    at(Place::Group) = values({"Name", "DataSourceType"});
    append(at(Place::Group),
           {{"Data", Take::Entry, Place::Data},
            {"UseQueryString", Take::Value, Place::None, "DataSourceType"},
            {"UseParentRS", Take::Value, Place::None, "DataSourceType"},
            {"UseParentCrossTabValues", Take::Value, Place::None, "DataSourceType"},
            {"QueryString", Take::Value, Place::None, "Data"},
            {"DataCount", Take::Value, Place::None, "Data"},
            {"Data#", Take::Value, Place::None, "Data"}});
    append(at(Place::Group), values({"GroupByFields", "Script", "PreScript", "CrossTabType"}));
    append(at(Place::Group), {{"CrossTab", Take::Value, Place::None, "CrossTabType"}});
    append(at(Place::Group), values({"CrossTabFieldRow", "CrossTabFieldCol", "CrossTabFieldItem"}));
    append(at(Place::Group), {{"HEADER", Take::Chain, Place::Section},
                              {"FOOTER", Take::Chain, Place::Section},
                              {"BODY", Take::Chain, Place::Section},
                              {"GROUP", Take::Chain, Place::Group}});
    at(Place::Data) = values({"Name", "Query"});

    at(Place::Section) = {{"MENUS", Take::One, Place::Menus}};
    append(at(Place::Section), values({"IsVisible", "IsAligned", "ForceNewPage", "RepeatEveryPage",
                                       "Height", "AutoSize", "KeepTogether", "RepeatCount",
                                       "RepeatWidth", "Script", "PreScript"}));
    append(at(Place::Section), {{"OBJECTS", Take::One, Place::Objects}});
    at(Place::Menus) = {{"Menu", Take::Entry, Place::Menu}};
    at(Place::Menu) = values({"MenuType", "Name", "MenuCaption", "Value", "ValueFromField"});
    at(Place::Objects) = {{"OBJECT", Take::Entry, Place::Object}};
    for (std::size_t p = 0; p < PlaceCount; ++p)
        for (std::size_t i = 0; i < r.at.at(p).size(); ++i)
            r.byTag.at(p).insert(QString::fromLatin1(r.at.at(p).at(i).tag), qsizetype(i));
    return r;
}

const Registry& registry()
{
    static const Registry r = makeRegistry();
    return r;
}

constexpr std::array<Place, PlaceCount> AllPlaces = {Place::Report,
                                                     Place::Parameters,
                                                     Place::Param,
                                                     Place::Parameter,
                                                     Place::ExtentedProperties,
                                                     Place::Item,
                                                     Place::Addins,
                                                     Place::Addin,
                                                     Place::FieldDefaults,
                                                     Place::ShapeDefaults,
                                                     Place::RTFDefaults,
                                                     Place::Group,
                                                     Place::Data,
                                                     Place::Section,
                                                     Place::Menus,
                                                     Place::Menu,
                                                     Place::Objects,
                                                     Place::Object,
                                                     Place::Field,
                                                     Place::Shape,
                                                     Place::RTF};

const Element* find(Place place, const QString& tag)
{
    if (place == Place::None || place == Place::Object)
        return nullptr;
    const std::size_t p = std::size_t(place);
    const auto& byTag = registry().byTag.at(p);
    auto it = byTag.constFind(numberedData(tag) > 0 ? QStringLiteral("Data#") : tag);
    return it == byTag.cend() ? nullptr : &registry().at.at(p).at(std::size_t(*it));
}

QString textOf(const xml::Node& node, const char* tag)
{
    return vb::toText(XmlNodeText(node, QString::fromLatin1(tag), QString()));
}

[[noreturn]] void refuse(const xml::Node& node, const QString& why)
{
    throw vb::Error(vb::err::InvalidProcedureCall, QString(), why + node.position());
}

// How a message names an entry of a list: `kind "name"` and whose it is.
QString entryName(const char* kind, const QString& name, const QString& of)
{
    const QString tail = of.isEmpty() ? QString() : QStringLiteral(" of ") + of;
    if (name.isEmpty())
        return QStringLiteral("an unnamed ") + QLatin1StringView(kind) + tail;
    return QLatin1StringView(kind) + QStringLiteral(" \"") + shownText(name) + u'"' + tail;
}

QString groupName(const xml::Node& group)
{
    return QStringLiteral("group \"%1\"").arg(shownText(textOf(group, "Name")));
}

// Walks the file from its root, each element checked against what its place takes.
class Checker
{
public:
    // `owner` names the element `node` in messages ("the BODY of group "A""), `holder`
    // the one that holds it.
    void check(const xml::Node& node, Place place, const QString& owner, const QString& holder);

private:
    void checkAttributes(const xml::Node& element);
    [[noreturn]] void refuseUnknown(const xml::Node& child, Place place, const QString& owner);
    QString entryOwner(const xml::Node& entry, Place inner, const QString& owner,
                       const QString& holder);
    void checkChain(const xml::Node& node, const xml::Node& child, Place place,
                    const QString& owner, const QSet<QString>& tags, QSet<QString>& seen);
};

void Checker::checkAttributes(const xml::Node& element)
{
    const QStringList names = element.attributeNames();
    if (!names.isEmpty())
        XmlRefuseElement(element, QStringLiteral("it has the attribute %1, and the reader takes "
                                                 "no attributes")
                                      .arg(shownText(names.first())));
}

void Checker::refuseUnknown(const xml::Node& child, Place place, const QString& owner)
{
    const QString tag = child.nodeName();
    QString why = owner + QStringLiteral(" holds no ") + shownText(tag);
    // Names are case-sensitive: one spelt in another case is not read.
    for (const Element& e : elementsAt(place)) {
        const QLatin1StringView name(e.tag);
        if (name != QLatin1StringView("Data#") && tag.compare(name, Qt::CaseInsensitive) == 0) {
            why += QStringLiteral(" (it holds %1: element names are case-sensitive)").arg(name);
            break;
        }
    }
    XmlRefuseElement(child, why);
}

QString Checker::entryOwner(const xml::Node& entry, Place inner, const QString& owner,
                            const QString& holder)
{
    switch (inner) {
    case Place::Param:
        return entryName("parameter", textOf(entry, "Name"), QString());
    case Place::Parameter:
        return entryName("parameter", textOf(entry, "ParameterName"), QString());
    case Place::Item:
        return entryName("item", textOf(entry, "NAME"), holder);
    case Place::Addin:
        return entryName("add-in", textOf(entry, "NAME"), QString());
    case Place::Data:
        return entryName("query", textOf(entry, "Name"), owner);
    case Place::Menu:
        return entryName("menu", textOf(entry, "Name"), holder);
    case Place::Field:
        return entryName("field", textOf(entry, "Name"), holder);
    case Place::Shape:
        return entryName("shape", textOf(entry, "Name"), holder);
    case Place::RTF:
        return entryName("rich text", textOf(entry, "Name"), holder);
    default:
        return QStringLiteral("the %1 of %2").arg(entry.nodeName(), owner);
    }
}

void Checker::checkChain(const xml::Node& node, const xml::Node& child, Place place,
                         const QString& owner, const QSet<QString>& tags, QSet<QString>& seen)
{
    const QString tag = child.nodeName();
    if (place == Place::Report) {
        // The report holds one chain.
        if (seen.contains(tag))
            XmlRefuseElement(child,
                             QStringLiteral("the report holds one top-level group, \"%1\", already")
                                 .arg(shownText(textOf(node.selectSingleNode(tag), "Name"))));
    } else {
        // A group holds a body, or a header and a footer around one nested group; one
        // of each at most.
        const bool hasBody = tags.contains(QStringLiteral("BODY"));
        if (hasBody && tag == u"GROUP")
            XmlRefuseElement(child, QStringLiteral("%1 has a BODY, and a group with a body holds "
                                                   "no group inside it")
                                        .arg(owner));
        if (hasBody && tag != u"BODY")
            XmlRefuseElement(child, QStringLiteral("%1 has a BODY, and a group with a body has "
                                                   "no header or footer")
                                        .arg(owner));
        if (seen.contains(tag))
            XmlRefuseElement(child,
                             tag == u"GROUP"
                                 ? QStringLiteral("%1 holds one group inside it already").arg(owner)
                                 : QStringLiteral("%1 has one already").arg(owner));
    }
    seen.insert(tag);
}

void Checker::check(const xml::Node& node, Place place, const QString& owner, const QString& holder)
{
    const QList<xml::Node> children = node.childNodes();
    QSet<QString> tags;
    for (const xml::Node& child : children)
        if (child.isElement())
            tags.insert(child.nodeName());

    QSet<QString> seen;
    // The lists whose entries are kept by a name: a second entry under a name would take
    // the first one's place. (The add-ins are a set: the report keeps each add-in the
    // machine makes once, however often the file names it.)
    std::optional<PropertyCache> items;
    std::optional<VorSectionMenus> menus;
    for (const xml::Node& child : children) {
        if (child.isText()) {
            const QString text = child.text().trimmed();
            if (!text.isEmpty())
                refuse(child, QStringLiteral("Text \"%1\" cannot be kept: %2 holds no text "
                                             "between its elements")
                                  .arg(shownText(text), owner));
            continue;
        }
        if (!child.isElement())
            continue; // comments and processing instructions are no part of a report
        const QString tag = child.nodeName();
        const Element* e = find(place, tag);
        if (!e)
            refuseUnknown(child, place, owner);
        checkAttributes(child);
        if (e->newer && e->take == Take::One && tags.contains(QLatin1StringView(e->newer)))
            XmlRefuseElement(child, QStringLiteral("%1 has its parameters in %2")
                                        .arg(owner, QLatin1StringView(e->newer)));
        switch (e->take) {
        case Take::Value:
        case Take::One:
            if (seen.contains(tag))
                XmlRefuseElement(child, owner + QStringLiteral(" has one already"));
            seen.insert(tag);
            if (e->take == Take::One)
                check(child, e->inner, QStringLiteral("the %1 of %2").arg(tag, owner), owner);
            break;
        case Take::Entry: {
            if (e->inner == Place::Item) {
                const QString name = textOf(child, "NAME");
                if (!items)
                    items.emplace();
                const int before = items->Count();
                items->Add(name, vb::Variant());
                if (items->Count() == before)
                    XmlRefuseElement(child, QStringLiteral("%1 has an item \"%2\" already")
                                                .arg(owner, shownText(name)));
            } else if (e->inner == Place::Menu) {
                const QString type = textOf(child, "MenuType");
                const QString name = textOf(child, "Name");
                if (!menus)
                    menus.emplace();
                if (menus->ItemExists(type, name))
                    XmlRefuseElement(child,
                                     QStringLiteral("%1 has a menu \"%2\" of type \"%3\" already")
                                         .arg(owner, shownText(name), shownText(type)));
                menus->Add(type, name, QString(), QString(), 0);
            }
            const Place inner = e->inner == Place::Object ? objectPlace(child) : e->inner;
            check(child, inner, entryOwner(child, inner, owner, holder), owner);
            break;
        }
        case Take::Chain:
            checkChain(node, child, place, owner, tags, seen);
            check(child, e->inner,
                  e->inner == Place::Group ? groupName(child)
                                           : QStringLiteral("the %1 of %2").arg(tag, owner),
                  owner);
            break;
        }
    }
}

} // namespace

QString shownText(const QString& text)
{
    constexpr qsizetype Shown = 40;
    QString out = text.left(Shown);
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.isSurrogate())
            c = u'?';
    if (text.size() > Shown)
        out += QChar(0x2026); // …
    return out;
}

std::span<const Element> elementsAt(Place place)
{
    if (place == Place::None || place == Place::Object)
        return {};
    return registry().at.at(std::size_t(place));
}

QString placeName(Place place)
{
    switch (place) {
    case Place::Report:
        return QStringLiteral("REPORT");
    case Place::Parameters:
        return QStringLiteral("PARAMS");
    case Place::Param:
        return QStringLiteral("PARAM");
    case Place::Parameter:
        return QStringLiteral("PARAMETER");
    case Place::ExtentedProperties:
        return QStringLiteral("ExtentedProperties");
    case Place::Item:
        return QStringLiteral("ITEM");
    case Place::Addins:
        return QStringLiteral("ADDINS");
    case Place::Addin:
        return QStringLiteral("ADDIN");
    case Place::FieldDefaults:
        return QStringLiteral("FIELDDEFAULTS");
    case Place::ShapeDefaults:
        return QStringLiteral("SHAPEDEFAULTS");
    case Place::RTFDefaults:
        return QStringLiteral("RTFDEFAULTS");
    case Place::Group:
        return QStringLiteral("GROUP");
    case Place::Data:
        return QStringLiteral("Data");
    case Place::Section:
        return QStringLiteral("BODY");
    case Place::Menus:
        return QStringLiteral("MENUS");
    case Place::Menu:
        return QStringLiteral("Menu");
    case Place::Objects:
        return QStringLiteral("OBJECTS");
    case Place::Object:
    case Place::Field:
    case Place::Shape:
    case Place::RTF:
        return QStringLiteral("OBJECT");
    case Place::None:
        break;
    }
    return QString();
}

std::span<const Place> places()
{
    return AllPlaces;
}

qint32 numberedData(QStringView tag)
{
    // At most nine digits: a number the reader's count can reach.
    if (!tag.startsWith(u"Data") || tag.size() < 5 || tag.size() > 13 || tag.at(4) == u'0')
        return 0;
    qint32 n = 0;
    for (const QChar c : tag.sliced(4)) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

Place objectPlace(const xml::Node& object)
{
    const double type =
        XmlStoredNumber(XmlNodeText(object, QStringLiteral("ObjectType"), QString()));
    if (type == 1)
        return Place::Shape;
    if (type == 2)
        return Place::RTF;
    return Place::Field;
}

void checkReportElements(const xml::Node& root)
{
    Checker checker;
    const QStringList names = root.attributeNames();
    if (!names.isEmpty())
        XmlRefuseElement(root, QStringLiteral("it has the attribute %1, and the reader takes "
                                              "no attributes")
                                   .arg(shownText(names.first())));
    checker.check(root, Place::Report, QStringLiteral("the report"), QString());
}

} // namespace reportfile
