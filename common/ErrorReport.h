#pragma once

#include "platform/vb/Error.h"

#include <QString>
#include <functional>

// Shows a message: text, message-box style, caption. A program with windows hands
// its message box to whoever shows messages.
using MessagePresenter =
    std::function<void(const QString& text, int style, const QString& caption)>;

// The error report text of a caught error: the trimmed message and CR LF when the
// message is not empty, then "Error # ", the number in plain decimal, " was generated
// by ", the source, CR and the description. With `show` the text also goes to
// `presenter` (style 48, exclamation) with `caption` as its title, or without one to
// the diagnostic output.
QString ReportError(const QString& message, const QString& caption, bool show, const vb::Error& err,
                    const MessagePresenter& presenter = {});

// A message as a screen or a terminal shows it: a lone CR, which the error report puts
// between the source and the description and VB text may end a line with, becomes a
// line break (on a terminal it would send the description over the source, and a label
// shows nothing for it); CR LF stays as it is.
QString withLineBreaks(const QString& text);

// The user's thousands and decimal separators, as read once at start-up
// (initLocaleSeparators); empty until then. Tests set them directly.
const QString& ThousandSep();
const QString& DecimalSep();
void setThousandSep(const QString& sep);
void setDecimalSep(const QString& sep);
void initLocaleSeparators();

// One item of the user's locale, as the VB runtime has it (vb::locale()): 14 the
// decimal separator, 15 the thousands separator. Other items give the empty text.
QString GetLocaleString(int lcType);
