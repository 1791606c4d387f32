#pragma once

#include <QLoggingCategory>

// The log of the script editor's text services: the errors they let pass on purpose,
// and why. Warnings are shown; the debug lines are off until asked for, with
// QT_LOGGING_RULES="vorlane.scripting.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcScripting)
