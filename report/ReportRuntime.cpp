/*
 * Creates each of a report's runtime objects on first request, and lets the script control and
 * rich-text box be dropped so the next use builds them fresh.
 */
#include "report/ReportRuntime.h"

#include "objects/frmRtfTemp.h"
#include "output/GDIScreen.h"
#include "platform/vbscript/ScriptControl.h"

ReportRuntime::ReportRuntime() = default;

ReportRuntime::~ReportRuntime() = default;

vbs::ScriptControl& ReportRuntime::scriptControl()
{
    if (!m_script) {
        m_script = std::make_unique<vbs::ScriptControl>();
        // A limit set before the control exists is applied here when it is made.
        m_script->SetMemoryLimit(m_scriptMemoryLimit);
    }
    return *m_script;
}

void ReportRuntime::setScriptMemoryLimit(qint64 bytes)
{
    m_scriptMemoryLimit = bytes;
    // A live control takes the new limit at once.
    if (m_script)
        m_script->SetMemoryLimit(bytes);
}

void ReportRuntime::unloadScriptControl()
{
    m_script.reset();
}

frmRtfTemp& ReportRuntime::richTextBox()
{
    if (!m_richText)
        m_richText = std::make_unique<frmRtfTemp>();
    return *m_richText;
}

void ReportRuntime::unloadRichTextBox()
{
    m_richText.reset();
}

GDIScreen& ReportRuntime::display()
{
    if (!m_display)
        m_display = std::make_unique<GDIScreen>();
    return *m_display;
}
