#include "platform/vbscript/Logging.h"

Q_LOGGING_CATEGORY(lcVbscript, "vorlane.vbscript", QtWarningMsg)
