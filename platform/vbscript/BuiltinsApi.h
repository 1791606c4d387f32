#pragma once

// The built-in functions and constants, and creation by class name. The real
// tables come from Builtins.h and the automation class registry; until those are
// present a small stand-in is used.
#if __has_include("platform/vbscript/Builtins.h")
#include "platform/vbscript/Builtins.h"
#else
#include "platform/vbscript/BuiltinsStub.h"
#endif

#if __has_include("platform/automation/ClassRegistry.h")
#include "platform/automation/ClassRegistry.h"
#else
#include "platform/vb/Variant.h"
namespace automation {
// Raises 429 for every name until the class registry exists.
vb::Variant createObject(const QString& progId);
} // namespace automation
#endif
