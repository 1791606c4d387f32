#pragma once

#include "platform/vb/Variant.h"

#include <QString>

class VorGroup;
class VorSection;
class Vorbook;

// The frame every report, group-filter and section script runs in: the body wrapped
// in its procedure, run on the report's own script control with the report ("VorT"),
// the group ("VorG"), the section ("VorS") and the report's script objects.
enum class ScriptWrapper
{
    Report,     // Sub ReportScript()
    Section,    // Sub SectionScript()
    GroupFilter // Function ShowRecord()
};

// The code added for a body of that kind.
QString WrapScript(ScriptWrapper kind, const QString& body);

// Runs a script body. A body of blanks runs nothing (and does not touch the control).
// A leading include line is expanded first; failures there rise unchanged. Script
// errors come back with the engine's number, `source`, and the description
// CR LF "Line: " … CR LF "Column: " … CR LF "Text: " … CR LF and the engine's text;
// the line is counted from 1 for the body's first line, not the wrapper's.
// The result is the procedure's result (True for a filter that does not set it);
// `ran` says whether anything ran.
vb::Variant RunScriptFrame(Vorbook& report, const QString& text, ScriptWrapper kind,
                           VorGroup* group, VorSection* section, const QString& source,
                           bool* ran = nullptr);

// Compiles every script of the report, of its groups and of their sections without
// running any, on a script control of its own; the first with a syntax error is raised
// with the number, source and description its run would raise. A print run checks
// first, so that an error stops it also in a script the run would not reach (the
// report's Script, a section that prints nothing). A leading include line is not
// fetched here: its line counts but is not checked.
void CheckScriptSyntax(const Vorbook& report);

// Replaces a leading "#Include <name>" line of the text by the report's script of that
// name (GetIncludeScript). Only the first line, only once.
void ExpandInclude(Vorbook& report, QString& text);

// The name a kind of report script has in error sources.
QString ReportScriptKindName(int kind);
