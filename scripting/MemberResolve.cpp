/*
 * Works out which interface of the script model a dotted chain such as a.b(1).c before the caret
 * reaches, and builds the member list from it. resolveExpression scans the current line backwards
 * from the caret. It collects member words at parenthesis depth zero until it meets a declared
 * variable, then walks the words forwards through resolveMember. Each step moves the reference and
 * interface numbers to the member's return interface. openMemberList lists and sorts the members
 * of the interface that result names. findEntry, callTipText and wordLengthAt serve the list and
 * the tips once it is open.
 */
#include "scripting/MemberResolve.h"

#include "platform/vb/Text.h"
#include "scripting/ScriptColor.h"
#include "scripting/ScriptModel.h"

#include <QList>

#include <algorithm>

namespace scripting {

namespace {

// A member word of the chain, collected while scanning backwards and prepended, so the list ends
// up in reading order.
struct MemberWord
{
    QString word;
    int start; // 0-based start of the word, the position after its "." or ")"
};

// One step of the chain: the member `word` of the interface `ref`/`iface`, followed to
// its return interface unless `last`.
int resolveMember(const ScriptModel& model, const QString& word, int& ref, int& iface, bool last)
{
    // An unknown interface, such as ref -1 from an unresolved chain, ends the step with -1.
    const ScriptInterface* in = model.interface(ref, iface);
    if (!in)
        return -1;
    for (int i = 0; i < in->methods.size(); ++i) {
        const ScriptMethod& m = in->methods.at(i);
        if (vb::equalsText(m.name, word)) {
            if (!last) {
                ref = m.returnRef;
                iface = m.returnInterface;
            }
            // Member numbers are 1-based, so 0 and -1 both mean not found; on failure `ref` and
            // `iface` keep the interface that was searched.
            return i + 1;
        }
    }
    return -1;
}

} // namespace

Resolution resolveExpression(const QString& text, int caret, const ScriptModel& model, bool callTip,
                             bool last, int memberStart)
{
    Resolution r;
    r.memberStart = memberStart;
    // Without declared variables no chain can start, so nothing is resolved.
    if (model.variables().isEmpty() || caret <= 0 || caret > text.size())
        return r;
    // 1-based positions as the scan reads them: at(p) is the character before caret p.
    auto at = [&](int p) { return text.at(p - 1); };
    int start = caret;
    // Stops on the line break before the caret's line, or at 1; `start` is then the break's own
    // position, which later ends the word scan.
    while (start >= 2 && charClass(at(start)) != LineBreak)
        --start;

    bool inString = false;
    // An apostrophe outside a string anywhere from line start to caret means the caret is in a
    // comment; an unclosed quote means it is in a string.
    for (int p = start; p <= caret; ++p) {
        const QChar c = at(p);
        if (c == u'\'' && !inString)
            return r; // in a comment
        if (c == u'"')
            inString = !inString;
    }
    if (inString)
        return r;

    int pos = caret;
    if (callTip) {
        // Skips blanks typed after a name, so that "a.Foo " still resolves Foo for a call tip.
        while (pos >= start && pos >= 1 && at(pos) == u' ')
            --pos;
    }
    QString word;
    int depth = 0;
    inString = false;
    QList<MemberWord> members;
    // Word characters inside parentheses or strings belong to arguments and are skipped; only
    // depth-0 words form the chain.
    for (; pos >= start && pos >= 1; --pos) {
        const QChar c = at(pos);
        if (charClass(c) == WordChar) {
            if (depth == 0 && !inString)
                word.prepend(c);
            continue;
        }
        if (!word.isEmpty()) {
            // A finished word that is a declared variable is the chain's root, so the scan ends
            // here; any other word must be preceded by "." or ")".
            if (model.variable(word))
                break;
            if (c != u')' && c != u'.')
                return r;
            // `pos` is the 1-based position of the "." or ")", which equals the 0-based index of
            // the word's first character. For "a.b" with caret 3, "b" is stored with start 2.
            members.prepend({word, pos});
            word.clear();
        }
        if (c == u'"') {
            inString = !inString;
        } else if (!inString) {
            if (c == u')') {
                ++depth;
            } else if (c == u'(') {
                // An unmatched "(" means the caret sits inside an argument list, which is not a
                // member chain.
                if (depth == 0)
                    return r;
                --depth;
            } else if (c != u'.' && depth == 0) {
                return r;
            }
        }
    }
    // The scan can also end at the line start with the root word still pending, so the variable
    // check is repeated here.
    const ScriptVariable* variable = word.isEmpty() ? nullptr : model.variable(word);
    if (!variable)
        return r;
    r.ref = variable->refIndex;
    r.iface = variable->interfaceIndex;
    // Each member is looked up in the interface the previous one returned; only the final word
    // honours `last`.
    for (int i = 0; i < members.size(); ++i) {
        if (callTip)
            r.memberStart = members.at(i).start;
        const bool isLast = i == members.size() - 1;
        r.member = resolveMember(model, members.at(i).word, r.ref, r.iface, isLast ? last : false);
        // Stops at an unknown member, or at a member whose return is not an interface (ref below 1
        // or iface below 0).
        if (r.member < 1 || r.ref < 1 || r.iface < 0)
            break;
    }
    return r;
}

MemberList openMemberList(const QString& text, int caret, const ScriptModel& model, bool callTip)
{
    MemberList list;
    // caret + 1 is a marker that cannot be a word start, so any change to it shows a member word
    // was found.
    const Resolution r = resolveExpression(text, caret, model, callTip, false, caret + 1);
    const ScriptInterface* in = model.interface(r.ref, r.iface);
    if (!in)
        return list;
    list.ref = r.ref;
    list.iface = r.iface;
    list.memberStart = caret + 1;
    // A chain that resolved to its end lists the members of what it reached; one that
    // ended in a partial word filters by it.
    if (r.member <= 0 && r.memberStart != caret + 1 && r.memberStart < caret) {
        list.memberStart = r.memberStart;
        list.filter = text.mid(r.memberStart, caret - r.memberStart);
    }
    for (int i = 0; i < in->methods.size(); ++i) {
        const ScriptMethod& m = in->methods.at(i);
        // Each entry keeps its 1-based member number and interface, so it still names the right
        // member after sorting.
        list.entries.append({m.name, m.isProperty, r.ref, r.iface, i + 1});
    }
    // A stable sort keeps the model's order for names that differ only in case.
    std::stable_sort(list.entries.begin(), list.entries.end(),
                     [](const MemberEntry& a, const MemberEntry& b) {
                         return vb::compareText(a.name, b.name) < 0;
                     });
    return list;
}

int findEntry(const QList<MemberEntry>& entries, const QString& prefix, int from)
{
    for (int i = qMax(0, from); i < entries.size(); ++i) {
        // An empty prefix matches the first entry from `from` on, and a negative `from` counts as
        // 0.
        if (vb::equalsText(entries.at(i).name.left(prefix.size()), prefix))
            return i;
    }
    return -1;
}

QString callTipText(const QString& name, const QString& params, const QString& returnType)
{
    QString tip = name + u'(' + params + u')';
    if (!returnType.isEmpty())
        tip += QStringLiteral(" As ") + returnType;
    return tip;
}

int wordLengthAt(const QString& text, int position)
{
    int end = position;
    // A negative or out-of-range position, or one not on a word character, gives length 0.
    while (end >= 0 && end < text.size() && charClass(text.at(end)) == WordChar)
        ++end;
    return end - position;
}

} // namespace scripting
