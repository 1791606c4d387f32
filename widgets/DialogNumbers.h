#pragma once

#include <QList>
#include <QString>
#include <optional>

class QLineEdit;
class QWidget;

// Numbers a person types are read by one rule, wherever they are typed (every number
// box of every dialog, the parameter prompt, the font size, the options): the
// desktop's notation, the engine locale's (vb::locale()): its decimal separator, and
// its thousands separator only where it groups the whole part in threes. So "1.5"
// under a locale that groups with "." is no number there, never 15, and "1,5" under
// one that groups with "," is none either. A text that is no number is refused with
// a message that names the box and shows the form expected (refusal). Numbers the
// dialogs keep as text in the settings are written in the invariant form and read
// back in it.
namespace dialognumbers {

// The number a whole text stands for (blanks around allowed), or nothing.
std::optional<double> read(const QString& text);
// The same rounded to a whole number, halves to even; nothing when the text is no
// number or the result does not fit 32 bits.
std::optional<qint32> readWhole(const QString& text);
// The invariant text of a typed number ("210,6" under Turkish gives "210.6"); the
// text unchanged when it is no number.
QString canonical(const QString& text);
// A number kept in the settings: the invariant form, or the leading number of an
// older text; `def` when the text is empty.
double fromSetting(const QString& text, double def);
// A number as the dialogs show it, in the engine locale.
QString display(double value);

// 1250.5 as a person types it on this desktop, grouped: "1.250,5" under Turkish,
// "1,250.5" under English.
QString example();
// What a refusal adds to the box's own message: the form a number takes here.
QString expectedForm();
// The message that refuses a box's text: `message` (the box's own, naming the box)
// and, on a line of its own, the expected form.
QString refusal(const QString& message);

// Refuses what the number box `box` of `dialog` holds: "<caption> must be numeric!" and
// the expected form, over the dialog and under its title; then the box has the focus,
// its text selected, for the user to mend.
void refuseBox(QWidget* dialog, QLineEdit* box);

// The kit's number boxes: a box (a line of text, a spin box) marked as one a person
// types a number into, and `caption`, the name its messages give it. Every place that
// takes a typed number marks its box, so that the tests find every such box of every
// dialog.
void markNumberBox(QWidget* box, const QString& caption);
// The caption a box was marked with; empty for a box that is no number box.
QString numberBoxCaption(const QWidget* box);
// The number boxes of `window` (itself and what it holds), in the order of its widgets.
QList<QWidget*> numberBoxes(QWidget* window);

} // namespace dialognumbers
