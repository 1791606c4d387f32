#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Colouring of VBScript text, as plain functions of text: the script editor applies
// what they answer to its text box, and the tests read it without any widget.
namespace scripting {

// Character classes of the colouring and of the member lists.
enum CharClass
{
    WordChar = 0,  // letters (also non-ASCII), digits, "_", brackets, braces, backquote
    LineBreak = 1, // CR or LF
    Quote = 2,     // the double quote
    Apostrophe = 3,
    Delimiter = 4 // operators, punctuation, the blank and the tab
};
CharClass charClass(QChar c);

// The 46 keywords in the order they are searched; the spelling is the canonical one.
const QStringList& keywords();

// True when `word` is a keyword, ignoring case; `word` then takes the canonical
// spelling ("EndIf" is written "End If").
bool isKeyword(QString& word);
// True when `word` names one of `variables`, ignoring case (the first wins); `word`
// then takes the declared spelling.
bool isVariable(QString& word, const QStringList& variables);

enum class Colour
{
    Keyword,
    Variable,
    Comment
};

// A coloured stretch of the coloured text; everything outside the runs is black.
struct ColourRun
{
    int start = 0;
    int length = 0;
    Colour colour = Colour::Keyword;
    friend bool operator==(const ColourRun&, const ColourRun&) = default;
};

// One word rewritten in its canonical spelling: `oldLength` characters at `start` become
// `text`. Starts count in the text as it is after the earlier respellings, so applying
// them in order, left to right, turns the input into `Coloring::text`.
struct Respelling
{
    int start = 0;
    int oldLength = 0;
    QString text;
};

struct Coloring
{
    QString text; // the input with keywords and variables respelled
    QList<Respelling> respellings;
    QList<ColourRun> runs; // positions in `text`
};

// Colours a stretch of script: keywords, declared variable names and apostrophe
// comments. Strings and comments end at the end of their line; nothing inside a string
// is coloured. A word that is both a keyword and a variable is a keyword.
Coloring colorize(const QString& text, const QStringList& variables);

} // namespace scripting
