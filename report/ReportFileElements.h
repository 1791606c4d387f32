#pragma once

#include "platform/xml/Dom.h"

#include <QString>

#include <span>

// What the report file's reader takes at each place of the file: one list, written down
// once, which the reader checks a file against before it reads it (checkReportElements),
// and from which the tests draw their files. What a place holds that its reader does not
// take would be dropped unread and be missing from the next save, so a file holding it
// is refused, naming it and its line.
namespace reportfile {

// A place of the file: the content of an element, by what the element is.
enum class Place
{
    Report,             // REPORT
    Parameters,         // PARAMS, and the older PARAMETERS
    Param,              // a PARAM
    Parameter,          // a PARAMETER, the older form of a PARAM
    ExtentedProperties, // the add-in properties of an object or a parameter
    Item,               // an ITEM of those
    Addins,             // ADDINS
    Addin,              // an ADDIN
    FieldDefaults,      // FIELDDEFAULTS: what the writer keeps of the default field
    ShapeDefaults,      // SHAPEDEFAULTS
    RTFDefaults,        // RTFDEFAULTS
    Group,              // a GROUP
    Data,               // a query of a group (Data)
    Section,            // a HEADER, BODY or FOOTER
    Menus,              // a section's MENUS
    Menu,               // a Menu entry
    Objects,            // a section's OBJECTS
    Object,             // an OBJECT: a field, a shape or a rich text, by its ObjectType
    Field,
    Shape,
    RTF,
    None
};

// How a place takes an element.
enum class Take
{
    Value, // one; its text is the value (markup inside it is read as its text)
    One,   // one, holding the elements of `inner`
    Entry, // any number, each holding the elements of `inner`
    Chain  // a group or a section of the group chain, by the chain's rules, holding `inner`
};

struct Element
{
    // The element's name as the file spells it (names are case-sensitive). "Data#" stands
    // for "Data" followed by a whole number from 1, written without a leading zero.
    const char* tag;
    Take take;
    Place inner = Place::None;
    // An older spelling of what `newer` holds, which the writer writes in its place. The
    // reader takes one of the two: PARAMETERS is refused beside PARAMS; a group's older
    // forms of its queries beside another form, and an older setting beside the newer
    // one when it says otherwise, by the group's and the shape's readers as they read
    // them; PARAMETER entries are read as PARAM entries are.
    const char* newer = nullptr;
};

// The elements the reader takes at a place.
std::span<const Element> elementsAt(Place place);
// What a place is called in the file ("GROUP", "OBJECT" for the three objects).
QString placeName(Place place);
// Every place, in the order of the list.
std::span<const Place> places();

// The number N of an element named "DataN" of the older form of a group's queries, as
// the group's reader names them ("Data1", "Data2"... without a leading zero); else 0.
qint32 numberedData(QStringView tag);

// A name or a text as a refusal shows it: at most 40 characters (then "…"), and a "?"
// for a control character.
QString shownText(const QString& text);

// The place of an OBJECT's content: a shape (ObjectType 1), a rich text (2), else a field,
// as the section's collection reads it.
Place objectPlace(const xml::Node& object);

// Checks the report file whose root element is `root` against the list: raises error 5
// ("TAG cannot be kept: WHY (line L, column C)") for the first element its place does not
// take, a second one of an element the place reads one of, an element the group chain
// has no place for, an attribute, text between a container's elements, and a second
// entry under the name (the key) of one a list holds already (an ITEM, a Menu).
void checkReportElements(const xml::Node& root);

} // namespace reportfile
