#pragma once

#include <QString>

namespace vb {

// Trim, LTrim, RTrim: remove blanks (U+0020) only; tabs and line ends stay.
QString trimBlanks(const QString& s);
QString ltrimBlanks(const QString& s);
QString rtrimBlanks(const QString& s);

// UCase and LCase, one character for one character: the length never changes, so
// the Turkish dotted capital I lowers to "i" and the dotless i raises to "I".
QString ucase(const QString& s);
QString lcase(const QString& s);

// The key under which a text is compared without regard to case. Each character is
// mapped on its own (the length never changes); the dotted and dotless Turkish I
// fold together with I and i.
QChar foldChar(QChar c);
QString foldCase(const QString& s);

// A character that ends a line wherever text is laid out or read as lines: LF, CR, a
// vertical tab, a form feed, NEL, and the line and paragraph separators.
constexpr bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

// Comparison without regard to case: <0, 0, >0.
int compareText(const QString& a, const QString& b);
bool equalsText(const QString& a, const QString& b);

} // namespace vb
