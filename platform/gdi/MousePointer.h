#pragma once

#include <QtGlobal>

namespace gdi {

// The values of a window's or a picture box's MousePointer that the program uses: the
// shape the window gives the cursor (vbDefault, vbArrow, vbSizeNESW and so on).
namespace pointer {
constexpr qint32 Default = 0;
constexpr qint32 Arrow = 1;
constexpr qint32 SizeNESW = 6;
constexpr qint32 SizeNS = 7;
constexpr qint32 SizeNWSE = 8;
constexpr qint32 SizeWE = 9;
constexpr qint32 SizeAll = 15;
} // namespace pointer

} // namespace gdi
