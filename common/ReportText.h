#pragma once

#include <QByteArray>
#include <QString>

// The text of a report file read from its bytes. The encoding is the one the XML
// declaration names (UTF-8 with a byte-order mark wins); windows-1254 when none is
// named. Character references stay as they are: the XML parser resolves them.
QString decodeReportFile(const QByteArray& bytes);

// The bytes of a report file: windows-1254, with every character the code page cannot
// hold written as an XML character reference ("&#N;").
QByteArray encodeReportFile(const QString& text);
