#pragma once

#include <QLoggingCategory>

// The log of the type library reader: the errors it lets pass on purpose, and why.
// Warnings are shown; the debug lines are off until asked for, with
// QT_LOGGING_RULES="vorlane.typelens.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcTypelens)
