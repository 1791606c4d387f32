/*
 * Defines the propcache log category; its debug messages stay off unless enabled.
 */
#include "propcache/Logging.h"

Q_LOGGING_CATEGORY(lcPropcache, "vorlane.propcache", QtWarningMsg)
