#pragma once

#include <QString>
#include <QStringView>

namespace xml {

// The offset of the first character of `text` that no XML document can hold (a control
// character other than tab, line feed and carriage return, half a surrogate pair,
// U+FFFE or U+FFFF), or -1 when there is none.
qsizetype firstNonXmlChar(QStringView text);

// `text` without the characters firstNonXmlChar finds: what of it an XML document can
// hold. `leftOut`, when given, counts the characters left out.
QString xmlCharsOnly(QStringView text, qsizetype* leftOut = nullptr);

// "Invalid character NUL (line 2, column 6)", "Invalid character U+0001 in NAME (line 1,
// column 3)": the character at `offset` of `text`, with `where` when given, and its line
// and column (both from 1, the column in UTF-16 units).
QString invalidCharText(QStringView text, qsizetype offset, const QString& where = QString());

} // namespace xml
