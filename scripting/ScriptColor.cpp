/*
 * Colours VBScript text and fixes the spelling of its keywords and declared variable names.
 * colorize walks the text once, building words from word characters outside strings and comments.
 * It asks isKeyword, then isVariable, for each word, so a keyword wins over a variable. A
 * respelling can change a word's length ("EndIf" becomes "End If"), so a running shift converts
 * input positions to positions in the returned text. charClass is also used by the member list
 * code to split words.
 */
#include "scripting/ScriptColor.h"

#include "platform/vb/Text.h"

namespace scripting {

CharClass charClass(QChar c)
{
    // Any character not listed here and not a quote, apostrophe or line break is a word character,
    // including non-ASCII letters.
    static const QString delimiters = QStringLiteral("!^+%&/()=?*-\\,;.:<>|@\u20AC~#$ \t");
    if (c == u'"')
        return Quote;
    if (c == u'\'')
        return Apostrophe;
    if (c == u'\r' || c == u'\n')
        return LineBreak;
    if (delimiters.contains(c))
        return Delimiter;
    return WordChar;
}

const QStringList& keywords()
{
    static const QStringList table = {
        "EndIf", "If",     "Then",    "Else", "End",      "ElseIf", "Select", "Case",
        "Do",    "While",  "Wend",    "Loop", "Until",    "Dim",    "Set",    "True",
        "False", "On",     "Error",   "Goto", "Resume",   "Stop",   "With",   "For",
        "To",    "Each",   "In",      "Next", "Step",     "Is",     "Not",    "And",
        "Or",    "Object", "Nothing", "Mod",  "CLng",     "CCur",   "CDbl",   "CDate",
        "Int",   "Fix",    "Rnd",     "Exit", "Function", "Sub"};
    return table;
}

bool isKeyword(QString& word)
{
    for (const QString& keyword : keywords()) {
        if (vb::equalsText(word, keyword)) {
            // "EndIf" is the only respelling that changes length, by one character.
            word = keyword == u"EndIf" ? QStringLiteral("End If") : keyword;
            return true;
        }
    }
    return false;
}

bool isVariable(QString& word, const QStringList& variables)
{
    for (const QString& name : variables) {
        // The first declared name that matches wins, and its spelling replaces the word.
        if (vb::equalsText(word, name)) {
            word = name;
            return true;
        }
    }
    return false;
}

Coloring colorize(const QString& text, const QStringList& variables)
{
    Coloring result;
    result.text = text;
    int shift = 0; // how far respellings so far moved the later positions
    QString word;
    int wordStart = 0;
    bool inString = false;
    bool inComment = false;
    int commentStart = 0;

    // Unknown words are dropped without a run or respelling. Known ones are replaced in
    // `result.text` at their shifted start, and the shift grows by the length change.
    auto finishWord = [&] {
        QString spelled = word;
        Colour colour;
        if (isKeyword(spelled))
            colour = Colour::Keyword;
        else if (isVariable(spelled, variables))
            colour = Colour::Variable;
        else {
            word.clear();
            return;
        }
        // For "endif x" with x a variable, "endif" at 0 becomes "End If" (length 6, shift 1), so
        // x, at 6 in the input, gets a run at 7.
        const int at = wordStart + shift;
        if (spelled != word) {
            result.text.replace(at, word.size(), spelled);
            result.respellings.append({at, int(word.size()), spelled});
        }
        result.runs.append({at, int(spelled.size()), colour});
        shift += int(spelled.size() - word.size());
        word.clear();
    };

    for (int i = 0; i < text.size(); ++i) {
        const CharClass kind = charClass(text.at(i));
        if (kind == WordChar) {
            if (!inString && !inComment) {
                if (word.isEmpty())
                    wordStart = i;
                word += text.at(i);
            }
            continue;
        }
        // A word ends at the first non-word character, including a quote or apostrophe right after
        // it, such as `x'`.
        if (!word.isEmpty())
            finishWord();
        // A quote inside a comment does not start a string.
        if (kind == Quote && !inComment) {
            inString = !inString; // a string's text stays black
        } else if (kind == Apostrophe && !inString && !inComment) {
            inComment = true;
            // Stored in output positions, because the comment run is measured in the respelled
            // text.
            commentStart = i + shift;
        } else if (kind == LineBreak) {
            // A line break closes any comment run and any unclosed string, so neither carries to
            // the next line.
            if (inComment)
                result.runs.append({commentStart, i + shift - commentStart, Colour::Comment});
            inComment = false;
            inString = false;
        }
    }
    // The text may end in a word or a comment with no line break after it.
    if (!word.isEmpty())
        finishWord();
    if (inComment)
        result.runs.append(
            {commentStart, int(text.size()) + shift - commentStart, Colour::Comment});
    return result;
}

} // namespace scripting
