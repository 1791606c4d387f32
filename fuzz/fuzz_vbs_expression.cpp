// Field expressions: the engine in restricted mode, as the print run evaluates them,
// under English and Turkish conventions (the first byte chooses).

#include "fuzz/FuzzSupport.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static vbs::ScriptControl engine;
    vb::setLocale(data[0] & 1 ? vb::Locale::turkish() : vb::Locale::english());
    engine.SetRestricted(true);
    engine.Reset();
    try {
        const vb::Variant v = engine.Eval(fuzz::utf8Of(data + 1, size - 1));
        fuzz::require(engine.Error().Number() == 0, "a value with an error left behind");
        (void)v;
    } catch (const vb::Error& e) {
        fuzz::require(e.number() != 0 && e.number() == engine.Error().Number(),
                      "an error must carry its number", e.description());
    }
    return 0;
}
