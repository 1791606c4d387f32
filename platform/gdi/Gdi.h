#pragma once

// The drawing calls fields, rich text and the devices make on a device context,
// with the names, numbers and rules callers expect from GDI. A context draws through
// QPainter onto an image (screen pictures, memory bitmaps) or a printer.

#include <QColor>
#include <QList>
#include <QString>
#include <cstdint>

namespace gdi {

class DeviceContext;
class GdiObject;
class Pen;
class Brush;
class Font;
class Bitmap;

using HDC = DeviceContext*;
using HGDIOBJ = GdiObject*;
using HPEN = Pen*;
using HBRUSH = Brush*;
using HFONT = Font*;
using HBITMAP = Bitmap*;
using COLORREF = quint32; // 0x00BBGGRR

struct RECT
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct POINT
{
    int x = 0;
    int y = 0;
};

struct SIZE
{
    int cx = 0;
    int cy = 0;
};

struct LOGFONT
{
    int lfHeight = 0; // < 0: character height, > 0: cell height, 0: a default size
    int lfWidth = 0;
    int lfEscapement = 0; // tenths of a degree, counter-clockwise
    int lfOrientation = 0;
    int lfWeight = 0; // 0 = normal (400)
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    QString lfFaceName; // at most 31 characters are used
    bool operator==(const LOGFONT&) const = default;
};

struct TEXTMETRIC
{
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
    quint8 tmItalic = 0;
    quint8 tmUnderlined = 0;
    quint8 tmStruckOut = 0;
    quint8 tmCharSet = 0;
};

struct LOGBRUSH
{
    unsigned lbStyle = 0;
    COLORREF lbColor = 0;
    int lbHatch = 0;
};

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
inline QColor toQColor(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
inline COLORREF fromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Brush styles and hatches.
constexpr unsigned BS_SOLID = 0;
constexpr unsigned BS_NULL = 1;
constexpr unsigned BS_HOLLOW = 1;
constexpr unsigned BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2; // falling from left to right: "\"
constexpr int HS_BDIAGONAL = 3; // rising from left to right: "/"
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mix modes of the pen (ROP2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Raster operations of the bit-block transfers.
constexpr quint32 SRCCOPY = 0x00CC0020;
constexpr quint32 SRCPAINT = 0x00EE0086;
constexpr quint32 SRCAND = 0x008800C6;
constexpr quint32 SRCINVERT = 0x00660046;
constexpr quint32 NOTSRCCOPY = 0x00330008;
constexpr quint32 DSTINVERT = 0x00550009;
constexpr quint32 BLACKNESS = 0x00000042;
constexpr quint32 WHITENESS = 0x00FF0062;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Font weights and qualities.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr quint8 DEFAULT_QUALITY = 0;
constexpr quint8 NONANTIALIASED_QUALITY = 3;
constexpr quint8 ANTIALIASED_QUALITY = 4;

// DrawText flags.
constexpr unsigned DT_TOP = 0x0;
constexpr unsigned DT_LEFT = 0x0;
constexpr unsigned DT_CENTER = 0x1;
constexpr unsigned DT_RIGHT = 0x2;
constexpr unsigned DT_VCENTER = 0x4;
constexpr unsigned DT_BOTTOM = 0x8;
constexpr unsigned DT_WORDBREAK = 0x10;
constexpr unsigned DT_SINGLELINE = 0x20;
constexpr unsigned DT_EXPANDTABS = 0x40;
constexpr unsigned DT_NOCLIP = 0x100;
constexpr unsigned DT_EXTERNALLEADING = 0x200;
constexpr unsigned DT_CALCRECT = 0x400;
constexpr unsigned DT_NOPREFIX = 0x800;

// GetDeviceCaps indexes.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

// Objects.
HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH& lb);
HFONT CreateFontIndirect(const LOGFONT& lf);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HGDIOBJ GetStockObject(int index);
// Refuses (false) a stock object, a null handle and an object still selected somewhere.
bool DeleteObject(HGDIOBJ object);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, int kind);

// Contexts. A memory context starts with a 1 x 1 monochrome bitmap selected.
HDC CreateCompatibleDC(HDC hdc);
bool DeleteDC(HDC hdc);

// State.
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetROP2(HDC hdc, int mode);
int GetROP2(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);

// Drawing. Rectangle and Ellipse leave the right and bottom edge out; LineTo leaves
// its end point undrawn and makes it the current position.
bool MoveToEx(HDC hdc, int x, int y, POINT* previous = nullptr);
bool GetCurrentPositionEx(HDC hdc, POINT* point);
bool LineTo(HDC hdc, int x, int y);
bool Rectangle(HDC hdc, int left, int top, int right, int bottom);
bool Ellipse(HDC hdc, int left, int top, int right, int bottom);
int FillRect(HDC hdc, const RECT& rect, HBRUSH brush);
bool TextOut(HDC hdc, int x, int y, const QString& text);
bool GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
bool GetTextExtentPoint32(HDC hdc, const QString& text, SIZE* size);
// Lays out and draws (or with DT_CALCRECT only measures) text in a rectangle.
// Returns the height of the text, or with DT_VCENTER / DT_BOTTOM the offset from
// the rectangle's top to the bottom of the text; 0 on failure.
//
// Text in a font turned by its escapement is laid out as it is unturned, its lines as
// wide as the longest line that fits the rectangle turned (TextLayoutWidth), and turned
// about the middle of its lines. The box the turned lines then cover stands in the
// rectangle where the flags put it: left, centred or right, and at the top, in the
// middle or at the bottom (DT_VCENTER and DT_BOTTOM apply to every turned text, as it
// has no first line at the top). Each line keeps its alignment among the others.
int DrawText(HDC hdc, const QString& text, RECT* rect, unsigned format);
// The width lines are laid out to in the rectangle with the context's font: the
// rectangle's own width, or for a turned font the longest line of one line's height
// that fits inside the rectangle turned (0 when none does).
int TextLayoutWidth(HDC hdc, const RECT& rect);

// Text cut into lines and measured for the context's font, a width and DrawText's
// flags: what DrawText draws. Code that measures a text before drawing it (to size a
// frame, say) makes the layout once and draws from it, so the text is measured once.
// A layout belongs to the font it was made with and to the text as given.
struct TextLayout
{
    // A part of a line between tabs, with where it begins on the line.
    struct Segment
    {
        int x = 0;
        QString text;
        int width = 0;
    };
    struct Line
    {
        QList<Segment> segments;
        int width = 0;
        int underline = -1; // the character an "&" marked
    };
    QString body; // the text up to a NUL
    QList<Line> lines;
    unsigned format = 0;
    int lineHeight = 0;
    int widest = 0;
    int height() const { return int(lines.size()) * lineHeight; }
};
TextLayout LayOutText(HDC hdc, const QString& text, int width, unsigned format);
// The height of LayOutText's layout of the text, found without keeping its lines: for
// a measure of a long text, whose layout would take a few hundred bytes a line.
int TextLayoutHeight(HDC hdc, const QString& text, int width, unsigned format);
// Draws a layout into the rectangle with the flags it was made with, turned as DrawText
// turns it; returns what DrawText returns. A layout for a turned font is made with
// TextLayoutWidth's width of the rectangle.
int DrawTextLayout(HDC hdc, const TextLayout& layout, const RECT& rect);
bool BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, quint32 rop);
bool StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int sx, int sy, int swidth,
                int sheight, quint32 rop);

} // namespace gdi
