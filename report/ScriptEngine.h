#pragma once

#include "platform/vbscript/ScriptControl.h"

// The one script control of the process. Every report, group and section script run,
// and every field expression, resets it before use, so nothing survives from one run
// to the next.
vbs::ScriptControl& ScriptEngine();
