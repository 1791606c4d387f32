#pragma once

#include "viewer/Viewer.h"

// Vorpane's collaborators, built in one place for its main(): the print system's
// printers; for its reports the engine's add-in factory, the program's message box and
// font dialog (there is no parameter dialog yet, so reports print with the values their
// parameters hold); the preview over the report's own print run and the user's text
// viewer.
ViewerServices vorpaneServices();
