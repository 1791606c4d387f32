/*
 * Wraps ShowMessage as an AskUser, passing text, style and caption through unchanged.
 */
#include "widgets/AskUser.h"

#include "widgets/MessageBox.h"

AskUser messageBoxAsk()
{
    return [](const QString& text, int style, const QString& caption) {
        return ShowMessage(text, style, caption);
    };
}
