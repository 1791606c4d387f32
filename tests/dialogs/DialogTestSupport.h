#pragma once

// What the dialog tests share: a set of dialog services that writes down every
// message and help page and answers questions as told, and the layout check.

#include "dialogs/DialogServices.h"
#include "platform/vb/Locale.h"
#include "tests/dialogs/DialogLayout.h"

#include <QStringList>

struct RecordedServices
{
    // "style|caption|text" per message shown.
    QStringList messages;
    QStringList helpTopics;
    // The answer to every question (6 Yes, 7 No).
    int answer = 6;

    DialogServices services()
    {
        DialogServices s;
        s.message = [this](QWidget*, const QString& text, int style, const QString& caption) {
            messages << QString::number(style) + u'|' + caption + u'|' + text;
            return (style & 7) == 4 ? answer : 1;
        };
        s.help = [this](const QString& topic) { helpTopics << topic; };
        return s;
    }
};

// Runs a test body under the engine's English and Turkish conventions.
struct LocaleScope
{
    explicit LocaleScope(bool turkish)
    {
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
    }
    ~LocaleScope() { vb::setLocale(vb::Locale::english()); }
};
