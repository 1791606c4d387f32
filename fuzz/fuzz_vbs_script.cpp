// Scripts as reports carry them: added as code (its top-level statements run) and its
// procedures run, with host objects to talk to. A budget of 2,000 steps ends every
// run, so endless loops are not findings (and texts built in a loop stay cheap); what
// must not happen is a crash, a leak, undefined behaviour or an error without a number.

#include "fuzz/FuzzSupport.h"
#include "platform/automation/MemberTable.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vbscript/ScriptControl.h"
#include "propcache/PropertyCache.h"

namespace {

// "Rec": Log takes anything; Value keeps what is assigned to it.
class Recorder : public automation::Dispatch<Recorder>
{
public:
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Recorder>;
        static const automation::MemberTable table(
            QStringLiteral("Recorder"),
            {M::method<&Recorder::Log>("Log"), M::get<&Recorder::Value>("Value"),
             M::let<&Recorder::SetValue>("Value"), M::set<&Recorder::SetValue>("Value")});
        return table;
    }
    void Log(std::span<vb::Variant> args)
    {
        for (const vb::Variant& a : args)
            if (!a.isObject() && !a.isArray())
                (void)vb::toText(a);
    }
    vb::Variant Value() const { return m_value; }
    void SetValue(const vb::Variant& v) { m_value = v; }

private:
    vb::Variant m_value;
};

void expectNumbered(const vbs::ScriptControl& engine, const vb::Error& e)
{
    fuzz::require(e.number() != 0 && e.number() == engine.Error().Number(),
                  "an error must carry its number", e.description());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vb::setLocale(vb::Locale::english());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vbs::ScriptControl engine;
    engine.SetStepLimit(2000);
    auto rec = std::make_shared<Recorder>();
    engine.AddObject(QStringLiteral("Rec"), vb::Variant::fromObject(rec), true);
    engine.AddObject(QStringLiteral("Cache"),
                     vb::Variant::fromObject(std::make_shared<PropertyCache>()));
    try {
        engine.AddCode(fuzz::utf8Of(data, size));
    } catch (const vb::Error& e) {
        expectNumbered(engine, e);
    }
    // The wrapper procedures of report scripts, when the text defines them.
    for (const char* name : {"ReportScript", "SectionScript", "ShowRecord"}) {
        try {
            (void)engine.Run(QString::fromLatin1(name));
        } catch (const vb::Error& e) {
            expectNumbered(engine, e);
        }
    }
    // A reset in the middle, as the print run does between scripts.
    engine.Reset();
    rec->SetValue(vb::Variant());
    return 0;
}
