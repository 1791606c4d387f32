/*
 * Defines the reader's log category, showing only warnings and above by default.
 */
#include "typelens/description/Logging.h"

Q_LOGGING_CATEGORY(lcTypelens, "vorlane.typelens", QtWarningMsg)
