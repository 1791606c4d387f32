#pragma once

#include <QtGlobal>
#include <memory>

class GDIScreen;
class frmRtfTemp;
namespace vbs {
class ScriptControl;
}

// What one report runs with: its script control, its hidden rich-text box and the
// screen device it measures on outside a print run. Each report owns its own, so two
// open reports never share script code, objects or state, and running one leaves the
// other's untouched. The objects of a report reach it through their report, which is
// what they print with.
//
// Each part is made on first use: most reports of a designer session never run.
class ReportRuntime
{
public:
    ReportRuntime();
    ~ReportRuntime();
    ReportRuntime(const ReportRuntime&) = delete;
    ReportRuntime& operator=(const ReportRuntime&) = delete;

    // The script control of every report, group and section script and every field
    // expression of this report. Each of those runs resets it before and after its
    // own code, so nothing survives from one run to the next.
    vbs::ScriptControl& scriptControl();
    bool scriptControlLoaded() const { return m_script != nullptr; }
    // Drops the control with whatever a host left in it; the next use makes a new one.
    void unloadScriptControl();
    // What the control's script values may hold together (0: its default).
    void setScriptMemoryLimit(qint64 bytes);

    // The hidden rich-text box the report's rich-text objects measure, cut and draw
    // with. Every caller sets its text first. Unloading drops it; the next use makes
    // a fresh one.
    frmRtfTemp& richTextBox();
    bool richTextBoxLoaded() const { return m_richText != nullptr; }
    void unloadRichTextBox();

    // The screen device rich text is measured on outside a print run (the designer,
    // scripts): the display's resolution, without a surface.
    GDIScreen& display();

private:
    std::unique_ptr<vbs::ScriptControl> m_script;
    qint64 m_scriptMemoryLimit = 0;
    std::unique_ptr<frmRtfTemp> m_richText;
    std::unique_ptr<GDIScreen> m_display;
};
