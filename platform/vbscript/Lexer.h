#pragma once

#include "platform/vb/Variant.h"

#include <QString>
#include <vector>

namespace vbs {

// Reserved words. Words that may also name variables or members and only mean
// something in some positions (Error, Explicit, Get, Let, Resume, Preserve, Default,
// Optional, Property, Step) are kept as identifiers and matched by text.
enum class Kw : quint8
{
    None,
    And,
    As,
    ByRef,
    ByVal,
    Call,
    Case,
    Class,
    Const,
    Dim,
    Do,
    Each,
    Else,
    ElseIf,
    Empty,
    End,
    Eqv,
    Erase,
    Exit,
    False,
    For,
    Function,
    GoTo,
    If,
    Imp,
    In,
    Is,
    Loop,
    Me,
    Mod,
    New,
    Next,
    Not,
    Nothing,
    Null,
    On,
    Option,
    Or,
    Private,
    Public,
    ReDim,
    Select,
    Set,
    Stop,
    Sub,
    Then,
    To,
    True,
    Until,
    Wend,
    While,
    With,
    Xor,
};

enum class Tok : quint8
{
    End,     // end of text
    Newline, // line end or ':'
    Ident,   // identifier (text holds the name as written)
    Keyword, // reserved word (kw)
    Number,  // numeric literal (value)
    String,  // string literal (text)
    Date,    // date literal (value)
    Dot,     // '.' directly before a name (member access)
    LParen,
    RParen,
    Comma,
    Plus,
    Minus,
    Star,
    Slash,
    Backslash,
    Caret,
    Amp,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
};

struct Token
{
    Tok type = Tok::End;
    Kw kw = Kw::None;
    bool colon = false;       // Newline produced by ':'
    bool spaceBefore = false; // white space directly before the token
    int line = 1;             // 1-based
    int col = 0;              // 0-based position in the line
    QString text;
    vb::Variant value;
};

// A compilation error: its number (1002 "Syntax error" ...) and position.
struct CompileError
{
    int number = 1002;
    int line = 1;
    int col = 0;
};

class ScriptMemory;

// Splits script text into tokens; throws CompileError. With `memory`, the tokens are
// checked against its bound as they grow ("Out of memory", 7).
std::vector<Token> tokenize(const QString& text, ScriptMemory* memory = nullptr);

QString keywordText(Kw kw);

} // namespace vbs
