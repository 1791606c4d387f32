#include "report/Logging.h"

// Declares the model's logging category, with messages below warning level off unless configured.
Q_LOGGING_CATEGORY(lcModel, "vorlane.model", QtWarningMsg)
