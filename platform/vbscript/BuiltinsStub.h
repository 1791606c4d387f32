#pragma once

// Stand-in for the built-in function table while it is not part of the build:
// the same declarations and a handful of functions the engine's tests use.

#include "platform/vb/Variant.h"

#include <span>

namespace vbs {

struct Builtin
{
    const char* name;
    int minArgs;
    int maxArgs;
    vb::Variant (*call)(std::span<vb::Variant> args);
};

const Builtin* findBuiltin(const QString& name);
bool findConstant(const QString& name, vb::Variant* value);

} // namespace vbs
