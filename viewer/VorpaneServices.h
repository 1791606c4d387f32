#pragma once

#include "viewer/Viewer.h"

// Vorpane's collaborators, built in one place for its main(): the print system's
// printers; for its reports the engine's add-in factory, the program's message box,
// font dialog and parameter prompt (asked at the start of every run, again when the
// preview changes printer); the preview over the report's own print run and the user's
// text viewer.
ViewerServices vorpaneServices();
