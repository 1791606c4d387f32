#include "dialogs/Logging.h"

Q_LOGGING_CATEGORY(lcDialogs, "vorlane.dialogs", QtWarningMsg)
