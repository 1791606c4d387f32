#pragma once

// What the dialog tests share: a set of dialog services that writes down every
// message and help page, answers questions and the colour dialog as told and cancels
// the font and file dialogs; and the layout check.

#include "dialogs/DialogServices.h"
#include "platform/vb/Locale.h"
#include "tests/dialogs/DialogLayout.h"
#include "widgets/DialogNumbers.h"

#include <QColor>
#include <QStringList>
#include <optional>

struct RecordedServices
{
    // "style|caption|text" per message shown.
    QStringList messages;
    QStringList helpTopics;
    // The answer to every question (6 Yes, 7 No).
    int answer = 6;
    // The colour dialog's answer; nothing: cancelled.
    std::optional<QColor> colorAnswer;

    DialogServices services()
    {
        DialogServices s;
        s.message = [this](QWidget*, const QString& text, int style, const QString& caption) {
            messages << QString::number(style) + u'|' + caption + u'|' + text;
            return (style & 7) == 4 ? answer : 1;
        };
        s.help = [this](const QString& topic) { helpTopics << topic; };
        s.chooseColor = [this](QWidget*, const QColor&) { return colorAnswer; };
        s.fontChooser = [](KelFont::ChooseRequest&) { return false; };
        s.openRtfFile = [](QWidget*) { return QString(); };
        return s;
    }
};

// A message as a dialog shows it: one that says a box holds no number comes with the
// form a number takes on this desktop, on a line of its own.
inline QString shownMessage(const QString& message)
{
    return message.contains(QLatin1String("numeric")) ? dialognumbers::refusal(message) : message;
}

// Runs a test body under the engine's English and Turkish conventions.
struct LocaleScope
{
    explicit LocaleScope(bool turkish)
    {
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    }
    // By the locale's name: "tr_TR" or English.
    explicit LocaleScope(const QString& name) : LocaleScope(name == u"tr_TR") {}
    ~LocaleScope() { vb::setLocale(vb::Locale::english()); }
};
