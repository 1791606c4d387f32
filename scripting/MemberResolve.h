#pragma once

#include <QList>
#include <QString>

namespace scripting {

class ScriptModel;

// What the expression before the caret names: the interface reached (reference and
// interface numbers) and the member of its last word, each -1 when not found.
struct Resolution
{
    int ref = -1;
    int iface = -1;
    int member = -1;
    // Where the last member word of the chain starts (0-based), when asked for.
    int memberStart = -1;
};

// Resolves the chain of words joined by "." (argument lists in parentheses skipped)
// that ends at `caret` and starts at a declared variable: every further word is a
// member of the interface reached so far. Nothing resolves inside a string literal or a
// comment, or when the chain does not start at a declared variable.
//
// `callTip`: blanks before the caret are skipped, and `memberStart` reports where the
// last member word starts (it stays `memberStart` when the chain has no member word).
// `last`: the last word's member is looked up but not followed to its return type.
Resolution resolveExpression(const QString& text, int caret, const ScriptModel& model, bool callTip,
                             bool last, int memberStart);

// One entry of the member list: the member's name and where it is in the model.
struct MemberEntry
{
    QString name;
    bool isProperty = false;
    int ref = 0;
    int iface = 0;
    int member = 0;
};

// What the member list shows when "." is typed (callTip false, before the point goes
// in) or Ctrl+Space asks for it (callTip true): the members of the interface the chain
// reaches, sorted by name ignoring case, and the partial word typed after the last point
// (`filter`, starting at `memberStart`). `ref` is -1 when nothing opens.
struct MemberList
{
    int ref = -1;
    int iface = -1;
    int memberStart = 0;
    QString filter;
    QList<MemberEntry> entries;
};
MemberList openMemberList(const QString& text, int caret, const ScriptModel& model, bool callTip);

// The first entry from `from` on whose name begins with `prefix` ignoring case; -1 when
// none.
int findEntry(const QList<MemberEntry>& entries, const QString& prefix, int from = 0);

// The text of a call tip: "Name(params)" or "Name(params) As Type"; empty for a property.
QString callTipText(const QString& name, const QString& params, const QString& returnType);

// The length of the word that starts at `position`: its word characters up to the
// first character of another class.
int wordLengthAt(const QString& text, int position);

} // namespace scripting
