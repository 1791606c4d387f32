#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a report file read from its bytes, as far as it can be read: in the
// encoding its byte-order mark says (UTF-8, UTF-16 or UTF-32), else in the one its XML
// declaration names when the program knows that name, else in windows-1254. Character
// references stay as they are: the XML parser resolves them.
QString decodeReportFile(const QByteArray& bytes);

// The same for a file being opened, which is refused rather than read as it does not
// say: nothing then, and `error` says why and where. The declaration is read once: the
// encoding it names must be one the program knows by exactly that name (case aside;
// else "Unknown encoding", naming it, its first 40 characters), the one the byte-order
// mark says where there is one, and one the file is written in (a declaration of UTF-16
// or UTF-32 in single bytes is not). A file in UTF-8 that holds bytes which are not
// UTF-8, one marked UTF-16 or UTF-32 that holds code units which are no character, or
// one declared in another encoding that holds bytes which that encoding cannot read, is
// refused too, rather than read with replacement characters, which the next save would
// keep for good: `error` names the first such byte by line and column.
std::optional<QString> decodeReportFile(const QByteArray& bytes, QString* error);

// The bytes of a report file: windows-1254, with every character the code page cannot
// hold written as an XML character reference ("&#N;").
QByteArray encodeReportFile(const QString& text);
