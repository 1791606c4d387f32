#pragma once

#include <QByteArray>
#include <QString>

namespace vb {

// Windows code page 1254 (Turkish), from a table of our own: Qt has no codec for it
// without ICU. Bytes the code page leaves undefined map to the C1 control of the
// same value, as Windows does, so every byte survives a round trip.
QString decode1254(QByteArrayView bytes);

enum class Unmappable
{
    Question,   // write "?" (what the Windows conversion does)
    XmlCharRef, // write "&#N;" so XML text loses nothing
};
QByteArray encode1254(QStringView text, Unmappable mode = Unmappable::Question);

// True when the code page holds the character.
bool in1254(QChar c);

} // namespace vb
