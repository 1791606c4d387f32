#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a report file read from its bytes. The encoding is the one the XML
// declaration names (a byte-order mark of UTF-8, UTF-16 or UTF-32 wins); windows-1254
// when none is named. Character references stay as they are: the XML parser resolves them.
QString decodeReportFile(const QByteArray& bytes);

// The same for a file being opened: a file in UTF-8 (declared, or with a byte-order
// mark) that holds bytes which are not UTF-8, one marked UTF-16 or UTF-32 that holds
// code units which are no character, or one declared in another encoding that holds
// bytes which that encoding cannot read, is refused rather than read with replacement
// characters, which the next save would keep for good. Nothing then, and `error` names
// the first such byte by line and column. So is a file whose declaration names an
// encoding the program does not know (or none, encoding=""), rather than read in
// another: `error` names the encoding (its first 40 characters) and where it stands.
std::optional<QString> decodeReportFile(const QByteArray& bytes, QString* error);

// The bytes of a report file: windows-1254, with every character the code page cannot
// hold written as an XML character reference ("&#N;").
QByteArray encodeReportFile(const QString& text);
