/*
 * Hands out one script control for the whole process, built on its first call.
 */
#include "report/ScriptEngine.h"

vbs::ScriptControl& ScriptEngine()
{
    static vbs::ScriptControl control;
    return control;
}
