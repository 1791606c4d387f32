/*
 * Implements KelFont: copying its seven members onto another font or, by property name, onto any
 * script object, and running a font dialog through a callback the caller supplies, on a copy of
 * the font. It also holds the helpers a stored font needs. PlainFontFamily strips a trailing
 * bracketed part from a family name, and GetUserCharset picks a character set from the default
 * locale's language. StringToBytes and BytesToString move a face name in and out of a fixed byte
 * array in code page 1254.
 */
#include "report/KelFont.h"

#include "platform/vb/Codec1254.h"
#include "platform/vb/Convert.h"

#include <QLocale>
#include <cmath>

namespace {
// Sets one member by name through invoke as a property let with a single argument.
void setMember(vb::Object& o, const char* name, vb::Variant value)
{
    vb::Variant args[] = {std::move(value)};
    o.invoke(QString::fromLatin1(name), vb::CallType::PropertyLet, args);
}
} // namespace

// CharSet goes as an Integer and Size as a Single; Name and the four styles go as the Variants
// they convert to.
void KelFont::CopyTo(vb::Object& opDest) const
{
    setMember(opDest, "CharSet", vb::Variant::fromInteger(CharSet));
    setMember(opDest, "Name", Name);
    setMember(opDest, "Size", vb::Variant::fromSingle(Size));
    setMember(opDest, "Bold", Bold);
    setMember(opDest, "Italic", Italic);
    setMember(opDest, "Underline", Underline);
    setMember(opDest, "Strikethrough", Strikethrough);
}

void KelFont::CopyTo(KelFont& opDest) const
{
    opDest.CharSet = CharSet;
    opDest.Name = Name;
    opDest.Size = Size;
    opDest.Bold = Bold;
    opDest.Italic = Italic;
    opDest.Underline = Underline;
    opDest.Strikethrough = Strikethrough;
}

bool KelFont::Choose(const Chooser& chooser, qint32& PrinterDC, qint32& /*Owner*/, qint32& Color,
                     qint32& MinSize, qint32& MaxSize, qint32& flags)
{
    // The flags and PrinterDC are adjusted before the dialog is known to exist, so they come back
    // changed even when no dialog is shown.
    if (PrinterDC == -1)
        PrinterDC = 0;
    // Screen fonts are asked for unless printer fonts already were; effects are always on.
    if (!(flags & CF_PRINTERFONTS))
        flags |= CF_SCREENFONTS;
    flags |= CF_EFFECTS;
    // Either bound being non-zero turns on the size limit, for example MinSize 8 with MaxSize 0.
    if (MinSize != 0 || MaxSize != 0)
        flags |= CF_LIMITSIZE;
    // Hook, template and apply are always cleared, and the dialog always starts from the font it
    // is given.
    flags &= ~(CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_APPLY);
    flags |= CF_INITTOLOGFONTSTRUCT;
    // CharSet must fit in a byte: -1 or 256 raise Overflow before any dialog is shown.
    if (CharSet < 0 || CharSet > 255)
        throw vb::Error::runtime(vb::err::Overflow, QStringLiteral("KelFont.Choose"));
    // Point size in tenths, as the dialog takes it; overflow raises as it would there.
    vb::toLong(vb::Variant(double(Size) * 10.0));

    // Without a chooser nothing else changes and the result is false.
    if (!chooser)
        return false;
    // The dialog edits a copy, so a cancel leaves this font exactly as it was.
    KelFont edited;
    CopyTo(edited);
    ChooseRequest req;
    req.font = &edited;
    req.color = Color;
    req.minSize = MinSize;
    req.maxSize = MaxSize;
    req.flags = flags;
    // Both switches follow the flags as adjusted above, so screenFonts is true unless only printer
    // fonts were asked for.
    req.screenFonts = flags & CF_SCREENFONTS;
    req.printerFonts = flags & CF_PRINTERFONTS;
    if (!chooser(req))
        return false;
    flags = req.flags;
    Color = req.color;
    CharSet = edited.CharSet;
    Name = edited.Name;
    Bold = edited.Bold;
    Italic = edited.Italic;
    Strikethrough = edited.Strikethrough;
    Underline = edited.Underline;
    // The dialog answers in tenths of a point.
    Size = float(vb::roundHalfEven(double(edited.Size) * 10.0) / 10.0);
    return true;
}

// Only a trailing part after the last " [" is cut, and the rest is trimmed. A name not ending in
// "]", or one whose " [" is missing or at position 0, comes back unchanged.
QString PlainFontFamily(const QString& family)
{
    if (!family.endsWith(QLatin1Char(']')))
        return family;
    const qsizetype open = family.lastIndexOf(QStringLiteral(" ["));
    if (open <= 0)
        return family;
    return family.left(open).trimmed();
}

// Only the default QLocale's language decides, and for Chinese its script as well; any language
// not listed gives 0.
qint16 GetUserCharset()
{
    // The character set of the user's language: no number's or date's text.
    const QLocale user = QLocale(); // process-locale: the language and script only
    switch (user.language()) {
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
        return 162;
    case QLocale::Greek:
        return 161;
    case QLocale::Hebrew:
        return 177;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 178;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Serbian:
    case QLocale::Macedonian:
        return 204;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Romanian:
    case QLocale::Croatian:
    case QLocale::Slovenian:
    case QLocale::Albanian:
        return 238;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 186;
    case QLocale::Vietnamese:
        return 163;
    case QLocale::Thai:
        return 222;
    case QLocale::Japanese:
        return 128;
    case QLocale::Korean:
        return 129;
    case QLocale::Chinese:
        return user.script() == QLocale::TraditionalHanScript ? 136 : 134;
    default:
        return 0;
    }
}

// An empty array takes the whole encoded text at whatever length it has. A non-empty array keeps
// its size n: the text is cut to n bytes or filled with NULs. With n = 4, "Ab" gives A, b, 0, 0
// and "Abcdef" gives "Abcd" with no NUL.
void StringToBytes(QByteArray& bytes, const QString& text)
{
    if (bytes.isEmpty()) {
        bytes = vb::encode1254(text);
        return;
    }
    const qsizetype n = bytes.size();
    QString padded = text;
    if (padded.size() < n)
        padded.append(QString(n - padded.size(), QChar(0)));
    const QByteArray ansi = vb::encode1254(padded);
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = i < ansi.size() ? ansi[i] : '\0';
}

// The bytes are decoded in full, then cut at the first NUL, so the fill StringToBytes adds does
// not show; without a NUL every byte counts.
QString BytesToString(const QByteArray& bytes)
{
    const QString text = vb::decode1254(bytes);
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
