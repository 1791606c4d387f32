/*
 * Defines the scripting log category; only warnings and above are shown by default.
 */
#include "scripting/Logging.h"

Q_LOGGING_CATEGORY(lcScripting, "vorlane.scripting", QtWarningMsg)
