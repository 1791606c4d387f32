#pragma once

#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"

namespace vbs {

// Compile a script text (statements, procedures, classes) or one expression.
// Both throw CompileError. The cached forms return the unit already compiled for
// the same text when there is one.
std::shared_ptr<const Unit> compileCode(const QString& text);
std::shared_ptr<const Unit> compileExpression(const QString& text);
std::shared_ptr<const Unit> cachedCode(const QString& text);
std::shared_ptr<const Unit> cachedExpression(const QString& text);

} // namespace vbs
