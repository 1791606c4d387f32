#pragma once

#include "platform/vb/Error.h"
#include "platform/vb/Variant.h"
#include "platform/xml/Dom.h"

#include <QString>
#include <QStringView>

// One line of XML: "<tag>", the value as escaped text, "</tag>" when fClose, then CR LF.
// Booleans are written "1"/"0", dates as dd/mm/yyyy hh:nn:ss with the locale's
// separators. The value is turned into text first, so Null raises 94.
QString XmlElement(const QString& tag, const vb::Variant& value, bool fClose);

// XmlElement in two steps, for a caller that must know the size of a line before it is
// made: the text of the value (Null raises 94), the length of the line for that text,
// counted without making it, and the line written at the end of `out` in one pass.
QString XmlValueText(const vb::Variant& value);
qsizetype XmlLineLength(const QString& tag, QStringView text, bool fClose);
void XmlWriteLine(QString& out, const QString& tag, QStringView text, bool fClose);

// XmlElement's line added to a text builder (automation::BudgetedText): the builder is
// asked for room first (`out.grow(characters)`, which may refuse by raising, the text
// unchanged), then the line is written into `out.text()` (a QString&).
template <class Builder>
void XmlAppendElement(Builder& out, const QString& tag, const vb::Variant& value, bool fClose)
{
    const QString text = XmlValueText(value);
    out.grow(XmlLineLength(tag, text, fClose));
    XmlWriteLine(out.text(), tag, text, fClose);
}

// The text of the element that `path` selects below `node`: all its text and CDATA,
// that of the elements inside it included, in document order; comments and processing
// instructions are left out. `def` when nothing is selected, the element is empty or
// anything fails. With lfToCrLf every LF of the result becomes CR LF. Never raises.
vb::Variant XmlNodeText(const xml::Node& node, const QString& path, const vb::Variant& def,
                        bool lfToCrLf = false);

// Raises error 6 (Overflow) for a number of the element `path` below `node` that its
// setting cannot hold, naming the element, its text and where it stands in the file:
// "FontSize is out of range: 1e300 (line 16, column 1)". Any other error of reading the
// number is raised naming them too ("TextColor is not a number: red (line 16, column 1)",
// or "TAG cannot be read: DESCRIPTION: TEXT (line L, column C)"). Raises `error` itself
// when no such element is there.
[[noreturn]] void XmlNodeOutOfRange(const xml::Node& node, const QString& path,
                                    const vb::Error& error);

// What `convert` makes of the value XmlNodeText reads (`def` when absent or empty); an
// error it raises is raised by XmlNodeOutOfRange instead, naming the element.
template <typename Convert>
auto XmlNodeNumber(const xml::Node& node, const QString& path, const vb::Variant& def,
                   Convert convert) -> decltype(convert(def))
{
    const vb::Variant value = XmlNodeText(node, path, def);
    try {
        return convert(value);
    } catch (const vb::Error& e) {
        XmlNodeOutOfRange(node, path, e);
    }
}

// A whole number of the file as CLng takes it, but read as a stored number
// (vb::parseStoredNumber) on every desktop: "12.7" and "12,7" are 13 everywhere. A text
// that is no such number is taken as CLng takes it (13 when it is no number at all).
qint32 XmlStoredLong(const vb::Variant& value);

// The number of an element's value (XmlNodeText's) as the file stores it: a number (the
// reader's default) as it is, a text by vb::storedVal, in any notation the program has
// written files in, else its leading number. Every reader of the file's numbers goes
// through it or XmlStoredLong.
double XmlStoredNumber(const vb::Variant& value);

// True when `path` selects a node below `node`; never raises.
bool XmlNodeExists(const xml::Node& node, const QString& path);

// Refuses a file for an element its reader has no place for, which would otherwise be
// dropped unread and missing from the next save: raises error 5 with
// "TAG cannot be kept: WHY (line L, column C)".
[[noreturn]] void XmlRefuseElement(const xml::Node& element, const QString& why);

// Whether an error's description says where in a file it stands: it ends
// " (line L, column C)".
bool XmlHasPosition(const QString& description);

// Raises `error` again saying where it stands: an error whose description does not say
// so yet becomes "TAG cannot be read: DESCRIPTION (line L, column C)" of `element`, with
// the same number (of a value element, as XmlNodeOutOfRange words it, with its text);
// one that says so already, or a null `element`, is raised as it is.
[[noreturn]] void XmlRaiseAt(const xml::Node& element, const vb::Error& error);

// Runs `read`, and raises what it raises through XmlRaiseAt(element, ...).
template <typename Read> void XmlReadAt(const xml::Node& element, Read read)
{
    try {
        read();
    } catch (const vb::Error& e) {
        XmlRaiseAt(element, e);
    }
}

// The number in a text written with the locale's separators (ThousandSep/DecimalSep):
// thousands separators removed, the decimal separator read as ".", then the leading
// number of the text; 0 when it does not start with one.
double ParseNumber(const vb::Variant& value);
