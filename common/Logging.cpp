/*
 * Defines the logging category the common code's messages go to.
 */
#include "common/Logging.h"

// Only warnings and worse show by default, so XmlText's qCDebug lines stay silent until logging
// rules enable them.
Q_LOGGING_CATEGORY(lcCommon, "vorlane.common", QtWarningMsg)
