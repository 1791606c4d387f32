#pragma once

#include <QLoggingCategory>

// The log of the program's dialogs: the errors it lets pass on purpose, and why.
// Warnings are shown; the debug lines are off until asked for, with
// QT_LOGGING_RULES="vorlane.dialogs.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)
