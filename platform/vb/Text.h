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

// Comparison without regard to case: <0, 0, >0.
int compareText(const QString& a, const QString& b);
bool equalsText(const QString& a, const QString& b);

} // namespace vb
