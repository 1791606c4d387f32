#pragma once

#include "viewer/Viewer.h"

namespace vb {
class TemporaryFiles;
}

// Vorpane's collaborators, built in one place for its main(): the print system's
// printers; for its reports the engine's add-in factory, the program's message box,
// font dialog and parameter prompt (asked at the start of every run, again when the
// preview changes printer); the preview over the report's own print run and the user's
// text viewer. Its saves (PDF files, text exports) note their named new files in
// `temporaries`, the program's vb::ProgramSaves.
ViewerServices vorpaneServices(vb::TemporaryFiles* temporaries = nullptr);
