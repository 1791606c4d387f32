#pragma once

#include <QString>
#include <functional>

// How a window puts a question or a message to the user: text, message-box style and
// caption in, the answer (MsgResult) out. Windows default to the program's message box
// (ShowMessage); tests hand in one that answers at once.
using AskUser = std::function<int(const QString& text, int style, const QString& caption)>;

// The program's message box as an AskUser.
AskUser messageBoxAsk();
