/*
 * Registers the preview's logging category; messages below warnings are off unless enabled.
 */
#include "preview/Logging.h"

Q_LOGGING_CATEGORY(lcPreview, "vorlane.preview", QtWarningMsg)
