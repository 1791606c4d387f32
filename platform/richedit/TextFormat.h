#pragma once

#include "platform/vb/Units.h"

#include <QTextFormat>

class QPaintDevice;
class QTextDocument;
class QFont;

namespace richedit {

// Properties of our own kept in the document's formats, so that what the RTF said
// about a font and about tab stops comes back out unchanged.
enum Property : int
{
    CharsetProperty = QTextFormat::UserProperty + 0x5200, // int: \fcharsetN of the run's font
    FontKindProperty,  // int: FontKind of the run's font (\froman, \fswiss, ...)
    FontPitchProperty, // int: \fprqN of the run's font
    TabsTwipsProperty, // QList<QVariant> of QTextOption::Tab, positions in twips
};

enum FontKind : int
{
    FontNil = 0,
    FontRoman,
    FontSwiss,
    FontModern,
    FontScript,
    FontDecor,
    FontTech,
    FontBidi
};

// Documents are laid out in twips: the layout device reports 1440 dots per inch, so
// one layout unit is one twip whatever device the text is drawn on later.
using vb::TwipsPerInch;
QPaintDevice* twipsDevice();

// Tab positions and the space above and below paragraphs are counted by the layout in
// pixels of the default screen resolution and scaled to the layout device (unlike the
// indents, which are in layout units); these convert to and from twips.
double screenUnitsFromTwips(double twips);
double twipsFromScreenUnits(double units);

// Sets up a document the way every document of ours is laid out: twips layout device,
// no frame margin, design metrics, breaking long words, tab stops every half inch.
void prepareDocument(QTextDocument* doc, const QFont& defaultFont);
// The same without the layout device. Every change of these lays a document out again
// once it has a layout, so documents made for one layout set them before the layout.
void configureDocument(QTextDocument* doc, const QFont& defaultFont);

// The layout collapses the space after a paragraph with the space before the next one and
// drops the space before the first; the RTF adds them. Rewrites the block margins of a
// document made for layout only (a copy) so that the layout adds them.
void addParagraphSpacing(QTextDocument* layoutCopy);

} // namespace richedit
