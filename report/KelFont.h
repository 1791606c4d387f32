#pragma once

#include "platform/automation/MemberTable.h"

#include "platform/vb/Variant.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace automation {
class MemberTable;
}

// A font description: face, size in points, four styles and a character set.
class KelFont : public vb::Object, public automation::Described
{
public:
    QString typeName() const override { return QStringLiteral("KelFont"); }

    QString Name;
    float Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikethrough = false;
    qint16 CharSet = 0;

    // Sets CharSet, Name, Size, Bold, Italic, Underline, Strikethrough on any object
    // that has them, by member name and in that order.
    void CopyTo(vb::Object& opDest) const;
    // The same onto another font description.
    void CopyTo(KelFont& opDest) const;

    // The font dialog lives in the widgets library; a program with windows hands it to
    // its reports (ReportServices::fontChooser). It gets the font to edit and the
    // colour, size limits and flags, and answers whether the user confirmed.
    struct ChooseRequest
    {
        KelFont* font = nullptr;
        qint32 color = 0;
        qint32 minSize = 0;
        qint32 maxSize = 0;
        qint32 flags = 0;
        bool screenFonts = true;
        bool printerFonts = false;
    };
    using Chooser = std::function<bool(ChooseRequest&)>;

    // Shows the font dialog `chooser` initialised from this font. On confirmation the
    // font takes the chosen face, size, styles and character set, `Color` the chosen
    // colour and `flags` the dialog's flags; returns true. PrinterDC -1 becomes 0 (we
    // have no device contexts to hand to the dialog). Cancel, or no dialog (a program
    // without windows), changes nothing but the adjusted PrinterDC and flags.
    bool Choose(const Chooser& chooser, qint32& PrinterDC, qint32& Owner, qint32& Color,
                qint32& MinSize, qint32& MaxSize, qint32& flags);

    // Flag values of the font dialog.
    static constexpr qint32 CF_SCREENFONTS = 1;
    static constexpr qint32 CF_PRINTERFONTS = 2;
    static constexpr qint32 CF_ENABLEHOOK = 8;
    static constexpr qint32 CF_ENABLETEMPLATE = 16;
    static constexpr qint32 CF_INITTOLOGFONTSTRUCT = 64;
    static constexpr qint32 CF_EFFECTS = 256;
    static constexpr qint32 CF_APPLY = 512;
    static constexpr qint32 CF_LIMITSIZE = 8192;
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }
};

// A font family as a report stores it: without the foundry that a font list adds in
// brackets when two foundries make the family ("Nimbus Mono PS [urw]" is "Nimbus Mono
// PS"), which another machine would not know.
QString PlainFontFamily(const QString& family);

// The character set of the user's locale (162 for Turkish), 0 when unknown.
qint16 GetUserCharset();
// Face name to and from the fixed byte array of a font structure, in the ANSI code
// page (windows-1254 here).
void StringToBytes(QByteArray& bytes, const QString& text);
QString BytesToString(const QByteArray& bytes);
