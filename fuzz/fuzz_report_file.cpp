// The report file loader: bytes read as a report file, loaded, saved, and the saved
// file (through its bytes, as on disk) loaded again must save to the same text; read
// back into the same objects (the restore after a print run) it changes nothing.

#include "common/ReportText.h"
#include "fuzz/FuzzSupport.h"
#include "platform/vb/Locale.h"
#include "report/Vorbook.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    fuzz::startGuiApplication();
    vb::setLocale(vb::Locale::english());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vorbook report;
    if (!report.LoadNew(decodeReportFile(fuzz::bytesOf(data, size))))
        return 0;
    const QString saved = report.SaveNew();
    fuzz::require(!saved.isEmpty(), "a report that loads must save");

    Vorbook again;
    QString why;
    fuzz::require(again.LoadNew(decodeReportFile(encodeReportFile(saved)), nullptr, false, &why),
                  "a saved report must load", why + QStringLiteral("\n") + saved);
    const QString resaved = again.SaveNew();
    fuzz::require(resaved == saved, "saving the reloaded report must give the same text",
                  fuzz::firstDifference(saved, resaved));

    // Read back into the same objects, as after a print run: nothing changes.
    try {
        report.LoadNew(saved, nullptr, true);
    } catch (const vb::Error& e) {
        fuzz::fail("reading a report's own text back in place must work", e.description());
    }
    const QString restored = report.SaveNew();
    fuzz::require(restored == saved, "reading back in place must change nothing",
                  fuzz::firstDifference(saved, restored));
    return 0;
}
