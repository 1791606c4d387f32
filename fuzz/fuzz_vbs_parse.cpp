// The script parser: any text compiles or raises a compile error, as a script and as
// an expression.

#include "fuzz/FuzzSupport.h"
#include "platform/vbscript/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = fuzz::utf8Of(data, size);
    auto symbols = std::make_shared<vbs::SymbolTable>();
    try {
        (void)vbs::compileCode(text, symbols);
    } catch (const vbs::CompileError&) {
    }
    try {
        (void)vbs::compileExpression(text, symbols);
    } catch (const vbs::CompileError&) {
    }
    return 0;
}
