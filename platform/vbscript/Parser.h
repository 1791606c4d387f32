#pragma once

#include "platform/vbscript/Engine.h"
#include "platform/vbscript/Lexer.h"

namespace vbs {

class ScriptMemory;

// Compile a script text (statements, procedures, classes) or one expression, interning
// names in the engine's symbol table. Both throw CompileError. Engines cache the
// results (EngineState::code and ::expression). With `memory`, the tokens and the
// compiled form are checked against its bound as they grow ("Out of memory", 7), and
// Unit::bytes says what the compiled form holds.
std::shared_ptr<const Unit> compileCode(const QString& text,
                                        const std::shared_ptr<SymbolTable>& symbols,
                                        ScriptMemory* memory = nullptr);
std::shared_ptr<const Unit> compileExpression(const QString& text,
                                              const std::shared_ptr<SymbolTable>& symbols,
                                              ScriptMemory* memory = nullptr);

} // namespace vbs
