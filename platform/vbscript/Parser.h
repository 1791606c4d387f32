#pragma once

#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"

namespace vbs {

// Compile a script text (statements, procedures, classes) or one expression, interning
// names in the engine's symbol table. Both throw CompileError. Engines cache the
// results (EngineState::code and ::expression).
std::shared_ptr<const Unit> compileCode(const QString& text,
                                        const std::shared_ptr<SymbolTable>& symbols);
std::shared_ptr<const Unit> compileExpression(const QString& text,
                                              const std::shared_ptr<SymbolTable>& symbols);

} // namespace vbs
