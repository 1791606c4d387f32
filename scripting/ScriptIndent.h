#pragma once

#include <QString>
#include <optional>

// Indentation of VBScript text in blanks (never tabs), as plain functions of text.
namespace scripting {

// The script re-indented by its block structure, four blanks a level: procedure bodies,
// block bodies, Case clauses (inside Select Case) and comment lines are indented,
// lines beginning with "Dim" stay at the margin, a continued statement's further lines
// go two levels deeper and a continued comment's lines line up under its text. A level
// that drops below zero (more closers than openers) writes lines at the margin. Every
// output line ends with CR LF; trailing blanks and leading tabs are gone.
QString indentCode(const QString& text);

// What Tab (shift 0) or Shift+Tab (the Shift bit, 1) does to a selection: replace
// `length` characters at `start` by `text`, then select `selStart`/`selLength`.
// `block` is set when whole lines were shifted and want colouring again.
struct BlockEdit
{
    int start = 0;
    int length = 0;
    QString text;
    int selStart = 0;
    int selLength = 0;
    bool block = false;
    bool replaces = true; // false: only the selection changes
};

// Tab on a selection of several lines (one holding a line feed) shifts those whole
// lines by four blanks; Shift+Tab takes up to four leading blanks off each; any other
// shift state only widens the selection to the whole lines. Tab without such a
// selection replaces the selection by four blanks. nullopt: nothing to do.
std::optional<BlockEdit> blockIndent(const QString& text, int selStart, int selLength, int shift);

// The blanks a new line copies from `line` when Enter is pressed at its end: the
// leading blanks among its first 255 characters; tabs count for nothing.
int countLeadingBlanks(const QString& line);

} // namespace scripting
