#include "platform/vbscript/RegExp.h"

#include "platform/automation/ClassRegistry.h"
#include "platform/vbscript/Logging.h"
#include "platform/vbscript/Operators.h"

namespace vbs {

namespace {

// What a compiled pattern takes, as the budget counts it: a base (the program, the
// machine code made for it once it is matched and the match data), and a share for
// each character of the pattern.
constexpr qint64 PatternBaseBytes = 4096;
constexpr qint64 PatternCharBytes = 64;

constexpr int RegExpSyntaxError = 5017;

[[noreturn]] void syntaxError()
{
    throw vb::Error(RegExpSyntaxError, QString(),
                    QStringLiteral("Syntax error in regular expression"));
}

// The engine gives up on a match that needs more backtracking than its limits allow
// (ten million steps by default; a pattern like "(\w+\s?)*$" on thirty letters and a
// "!" needs billions, no sane limit gives its answer). That is no answer, so it must
// not read as "no match".
constexpr int OutOfStackSpace = 28;

// A match attempt the engine could not finish. A text holding half of a surrogate pair
// is not searched at all (the engine reads UTF-16 strictly): that stays "no match", as
// before. Anything else is a limit of the engine.
void matchFailed(const QString& source)
{
    if (!source.isValidUtf16()) {
        qCDebug(lcVbscript) << "RegExp: the text holds a lone surrogate; taken as no match";
        return;
    }
    throw vb::Error(OutOfStackSpace, QString(),
                    QStringLiteral("The regular expression passed its backtracking limit on "
                                   "this text"));
}

QRegularExpressionMatch checkedMatch(const QRegularExpression& re, const QString& source)
{
    QRegularExpressionMatch m = re.match(source);
    if (!m.isValid())
        matchFailed(source);
    return m;
}

// Every match of a global search, in order. The iterator ends on a failed attempt as it
// ends on the last match; which it was is seen by looking again from where it went on
// (past an empty match, one character on).
template <typename Each>
void forEachMatch(const QRegularExpression& re, const QString& source, Each each)
{
    auto it = re.globalMatch(source);
    qsizetype resume = 0;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        resume = m.capturedEnd(0);
        if (m.capturedLength(0) == 0 && ++resume < source.size() &&
            source.at(resume).isLowSurrogate())
            ++resume;
        each(m);
    }
    if (!it.isValid() && resume <= source.size() && !re.match(source, resume).isValid())
        matchFailed(source);
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c.toLower() >= u'a' && c.toLower() <= u'f');
}

// Rewrites the few places where the script language's pattern syntax and PCRE differ.
QString translatePattern(const QString& p, bool multiline)
{
    QString out;
    out.reserve(p.size() + 8);
    bool inClass = false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        if (c == u'\\' && i + 1 < p.size()) {
            const QChar n = p.at(i + 1);
            if (n == u'u' && i + 5 < p.size() && isHex(p.at(i + 2)) && isHex(p.at(i + 3)) &&
                isHex(p.at(i + 4)) && isHex(p.at(i + 5))) {
                out += QLatin1String("\\x{") + p.mid(i + 2, 4) + QLatin1Char('}');
                i += 5;
            } else {
                out += c;
                out += n;
                ++i;
            }
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            out += c;
            continue;
        }
        if (c == u'[') {
            inClass = true;
            out += c;
            continue;
        }
        if (c == u'$' && !multiline) {
            out += QLatin1String("\\z");
            continue;
        }
        out += c;
    }
    return out;
}

QVector<vb::Variant> groupsOf(const QRegularExpressionMatch& m, int groups)
{
    QVector<vb::Variant> list;
    list.reserve(groups);
    for (int g = 1; g <= groups; ++g) {
        if (m.capturedStart(g) < 0)
            list.append(vb::Variant());
        else
            list.append(vb::Variant(m.captured(g)));
    }
    return list;
}

// Expands $1..$99, $&, $`, $' and $$ in a replacement text.
void appendReplacement(QString& out, const QString& repl, const QRegularExpressionMatch& m,
                       const QString& source, int groups)
{
    for (qsizetype i = 0; i < repl.size(); ++i) {
        checkStringLength(out.size());
        const QChar c = repl.at(i);
        if (c != u'$' || i + 1 >= repl.size()) {
            out += c;
            continue;
        }
        const QChar n = repl.at(i + 1);
        if (n == u'$') {
            out += u'$';
            ++i;
        } else if (n == u'&') {
            out += m.captured(0);
            ++i;
        } else if (n == u'`') {
            out += QStringView(source).left(m.capturedStart(0));
            ++i;
        } else if (n == u'\'') {
            out += QStringView(source).mid(m.capturedEnd(0));
            ++i;
        } else if (n.isDigit() && n.unicode() < 0x80) {
            int g = n.digitValue();
            qsizetype used = 1;
            if (i + 2 < repl.size() && repl.at(i + 2).isDigit() &&
                repl.at(i + 2).unicode() < 0x80) {
                const int two = g * 10 + repl.at(i + 2).digitValue();
                if (two >= 1 && two <= groups) {
                    g = two;
                    used = 2;
                }
            }
            if (g >= 1 && g <= groups) {
                out += m.captured(g);
                i += used;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
}

} // namespace

vb::Variant SubMatches::Item(qint32 index) const
{
    if (index < 0 || index >= m_groups.size())
        throw vb::Error::runtime(vb::err::InvalidProcedureCall);
    return m_groups.at(index);
}

const automation::MemberTable& SubMatches::members()
{
    using M = automation::Members<SubMatches>;
    static const automation::MemberTable table(QStringLiteral("ISubMatches"),
                                               {
                                                   M::get<&SubMatches::Item>("Item", {"index"}),
                                                   M::get<&SubMatches::Count>("Count"),
                                               },
                                               QStringLiteral("Item"),
                                               M::enumerator<&SubMatches::items>());
    return table;
}

Match::Match(QString value, qint32 firstIndex, QVector<vb::Variant> groups)
    : m_value(std::move(value)), m_firstIndex(firstIndex),
      m_subMatches(std::make_shared<SubMatches>(std::move(groups)))
{}

const automation::MemberTable& Match::members()
{
    using M = automation::Members<Match>;
    static const automation::MemberTable table(QStringLiteral("IMatch2"),
                                               {
                                                   M::get<&Match::Value>("Value"),
                                                   M::get<&Match::FirstIndex>("FirstIndex"),
                                                   M::get<&Match::Length>("Length"),
                                                   M::get<&Match::subMatches>("SubMatches"),
                                               },
                                               QStringLiteral("Value"));
    return table;
}

vb::Variant MatchCollection::Item(qint32 index) const
{
    if (index < 0 || index >= m_matches.size())
        throw vb::Error::runtime(vb::err::InvalidProcedureCall);
    return m_matches.at(index);
}

const automation::MemberTable& MatchCollection::members()
{
    using M = automation::Members<MatchCollection>;
    static const automation::MemberTable table(
        QStringLiteral("IMatchCollection2"),
        {
            M::get<&MatchCollection::Item>("Item", {"index"}),
            M::get<&MatchCollection::Count>("Count"),
        },
        QStringLiteral("Item"), M::enumerator<&MatchCollection::items>());
    return table;
}

const automation::MemberTable& RegExp::members()
{
    using M = automation::Members<RegExp>;
    static const automation::MemberTable table(
        QStringLiteral("IRegExp2"), {
                                        M::get<&RegExp::pattern>("Pattern"),
                                        M::let<&RegExp::setPattern>("Pattern"),
                                        M::get<&RegExp::ignoreCase>("IgnoreCase"),
                                        M::let<&RegExp::setIgnoreCase>("IgnoreCase"),
                                        M::get<&RegExp::global>("Global"),
                                        M::let<&RegExp::setGlobal>("Global"),
                                        M::get<&RegExp::multiline>("Multiline"),
                                        M::let<&RegExp::setMultiline>("Multiline"),
                                        M::method<&RegExp::Test>("Test", {"sourceString"}),
                                        M::method<&RegExp::Execute>("Execute", {"sourceString"}),
                                        automation::builds(M::method<&RegExp::Replace>(
                                            "Replace", {"sourceString", "replaceVar"})),
                                    });
    return table;
}

void RegExp::setPattern(const QString& pattern)
{
    m_pattern = pattern;
    m_dirty = true;
}

void RegExp::setIgnoreCase(bool on)
{
    m_ignoreCase = on;
    m_dirty = true;
}

void RegExp::setMultiline(bool on)
{
    m_multiline = on;
    m_dirty = true;
}

const QRegularExpression& RegExp::compiled()
{
    if (m_dirty) {
        QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
        if (m_ignoreCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        if (m_multiline)
            options |= QRegularExpression::MultilineOption;
        const QString translated = translatePattern(m_pattern, m_multiline);
        // The compiled program (and its machine code once matched often) grows with
        // the pattern; charged before it is made, in place of the one it replaces.
        m_patternCharge.clear();
        m_patternCharge.add(PatternBaseBytes + PatternCharBytes * translated.size());
        m_regex = QRegularExpression(translated, options);
        m_dirty = false;
    }
    if (!m_regex.isValid())
        syntaxError();
    return m_regex;
}

bool RegExp::Test(const QString& source)
{
    return checkedMatch(compiled(), source).hasMatch();
}

void RegExp::setMemoryBudget(std::shared_ptr<automation::MemoryBudget> budget)
{
    if (m_budget || !budget)
        return;
    automation::MemoryCharge self(budget);
    // The object with its count block, its pattern's private part and its texts.
    self.add(qint64(sizeof(RegExp)) + 16 + 3 * automation::AllocationOverhead + 128);
    m_budget = std::move(budget);
    m_charge = std::move(self);
    m_patternCharge = automation::MemoryCharge(m_budget);
}

std::shared_ptr<MatchCollection> RegExp::Execute(const QString& source)
{
    const QRegularExpression& re = compiled();
    const int groups = re.captureCount();
    QVector<vb::Variant> found;
    automation::MemoryCharge charge(m_budget);
    // A match, its sub-matches and their lists in blocks of their own, and its place
    // in the collection.
    constexpr qint64 matchBytes = qint64(sizeof(Match) + sizeof(SubMatches)) + 2 * 16 +
                                  4 * automation::AllocationOverhead +
                                  2 * qint64(sizeof(vb::Variant));
    auto add = [&](const QRegularExpressionMatch& m) {
        qint64 bytes = matchBytes + automation::textBytes(m.capturedLength(0)) +
                       qint64(groups) * qint64(sizeof(vb::Variant));
        for (int g = 1; g <= groups; ++g)
            bytes += automation::textBytes(m.capturedLength(g));
        charge.add(bytes);
        found.append(vb::Variant::fromObject(std::make_shared<Match>(
            m.captured(0), qint32(m.capturedStart(0)), groupsOf(m, groups))));
    };
    if (m_global) {
        forEachMatch(re, source, add);
    } else {
        const QRegularExpressionMatch m = checkedMatch(re, source);
        if (m.hasMatch())
            add(m);
    }
    return std::make_shared<MatchCollection>(std::move(found), std::move(charge));
}

QString RegExp::Replace(const QString& source, const QString& replacement)
{
    const QRegularExpression& re = compiled();
    const int groups = re.captureCount();
    QString out;
    qsizetype pos = 0;
    // What the result takes is charged as it grows, and given back when it is handed
    // over (the engine counts it from then on).
    automation::MemoryCharge growing(m_budget);
    qint64 charged = 0;
    auto replaceOne = [&](const QRegularExpressionMatch& m) {
        out += QStringView(source).mid(pos, m.capturedStart(0) - pos);
        appendReplacement(out, replacement, m, source, groups);
        checkStringLength(out.size());
        if (const qint64 now = automation::textBytes(out.capacity()); now > charged) {
            growing.add(now - charged);
            charged = now;
        }
        pos = m.capturedEnd(0);
    };
    if (m_global) {
        forEachMatch(re, source, replaceOne);
    } else {
        const QRegularExpressionMatch m = checkedMatch(re, source);
        if (m.hasMatch())
            replaceOne(m);
    }
    out += QStringView(source).mid(pos);
    return out;
}

void registerRegExpClass()
{
    automation::ClassRegistry::instance().registerClass(QStringLiteral("VBScript.RegExp"),
                                                        [] { return std::make_shared<RegExp>(); });
}

namespace {
// Linked in with the built-in functions, so "New RegExp" works without a set-up call.
[[maybe_unused]] const bool registeredAtStart = (registerRegExpClass(), true);
} // namespace

} // namespace vbs
