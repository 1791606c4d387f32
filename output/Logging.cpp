/*
 * Defines the output logging category; its debug messages stay off unless logging rules enable
 * them.
 */
#include "output/Logging.h"

Q_LOGGING_CATEGORY(lcOutput, "vorlane.output", QtWarningMsg)
