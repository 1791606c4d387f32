#pragma once

#include <QTextFormat>

class QPaintDevice;
class QTextDocument;
class QFont;

namespace richedit {

// Properties of our own kept in the document's formats, so that what the RTF said
// about a font and about tab stops comes back out unchanged.
enum Property : int {
    CharsetProperty = QTextFormat::UserProperty + 0x5200, // int: \fcharsetN of the run's font
    FontKindProperty,  // int: FontKind of the run's font (\froman, \fswiss, ...)
    FontPitchProperty, // int: \fprqN of the run's font
    TabsTwipsProperty, // QList<QVariant> of QTextOption::Tab, positions in twips
};

enum FontKind : int { FontNil = 0, FontRoman, FontSwiss, FontModern, FontScript, FontDecor, FontTech, FontBidi };

// Documents are laid out in twips: the layout device reports 1440 dots per inch, so
// one layout unit is one twip whatever device the text is drawn on later.
constexpr double TwipsPerInch = 1440.0;
QPaintDevice* twipsDevice();

// Tab positions in a block format are counted by the layout in pixels of the default
// screen resolution and scaled to the layout device; these convert to and from twips.
double tabUnitsFromTwips(double twips);
double twipsFromTabUnits(double units);

// Sets up a document the way every document of ours is laid out: twips layout device,
// no frame margin, design metrics, breaking long words, tab stops every half inch.
void prepareDocument(QTextDocument* doc, const QFont& defaultFont);

} // namespace richedit
