#include "platform/vbscript/Parser.h"

#include "platform/vbscript/ScriptMemory.h"

#include <functional>

namespace vbs {

namespace {

enum Level
{
    LImp = 1,
    LEqv,
    LXor,
    LOr,
    LAnd,
    LNot,
    LCmp,
    LConcat,
    LAdd,
    LMod,
    LIntDiv,
    LMul,
    LNeg,
    LPow,
};

class Parser
{
public:
    Parser(const QString& text, std::shared_ptr<SymbolTable> symbols, ScriptMemory* memory)
        : m_toks(tokenize(text, memory)), m_symbols(std::move(symbols)), m_memory(memory),
          m_tokenBytes(qint64(m_toks.capacity()) * qint64(sizeof(Token)))
    {}

    std::shared_ptr<Unit> parseCode(const QString& text)
    {
        m_unit = newUnit(text);
        m_unit->code = parseBlock([] { return false; });
        if (cur().type != Tok::End)
            fail(1024);
        m_unit->bytes = m_bytes;
        return m_unit;
    }

    std::shared_ptr<Unit> parseExpressionUnit(const QString& text)
    {
        m_unit = newUnit(text);
        skipNewlines();
        m_unit->expression = parseExpr();
        skipNewlines();
        if (cur().type != Tok::End)
            fail(1025);
        m_unit->bytes = m_bytes;
        return m_unit;
    }

private:
    std::vector<Token> m_toks;
    std::shared_ptr<SymbolTable> m_symbols;
    // What the compiled form holds so far; with the tokens, checked against the bound of
    // what the engine's values may hold as it grows (code that Execute compiles can be
    // any size).
    ScriptMemory* m_memory;
    qint64 m_tokenBytes;
    qint64 m_bytes = 0;
    qint64 m_checkedBytes = 0;
    std::size_t m_pos = 0;
    std::shared_ptr<Unit> m_unit;
    Procedure* m_proc = nullptr;
    ClassDef* m_cls = nullptr;
    std::vector<NameExpr*> m_names; // names used in the current procedure
    std::vector<std::pair<Procedure*, std::vector<NameExpr*>>> m_classPending;
    int m_depth = 0; // nesting of blocks and expressions

    // Script text comes from report files: bound the nesting so that neither the
    // parser nor the interpreter can run out of stack.
    struct Nest
    {
        Parser& p;
        explicit Nest(Parser& parser) : p(parser)
        {
            if (++p.m_depth > 200)
                p.fail(28);
        }
        ~Nest() { --p.m_depth; }
    };

    std::shared_ptr<Unit> newUnit(const QString& text)
    {
        auto u = std::make_shared<Unit>();
        u->source = text;
        u->symbols = m_symbols;
        count(qint64(sizeof(Unit)) + automation::textBytes(text.capacity()));
        return u;
    }

    // A part of the compiled form of that many bytes, with its block and its place in
    // the list that holds it.
    void count(qint64 bytes)
    {
        m_bytes += bytes + automation::AllocationOverhead + qint64(sizeof(void*));
        if (m_memory && m_bytes - m_checkedBytes > CheckEvery) [[unlikely]] {
            m_checkedBytes = m_bytes;
            m_memory->reserve(m_tokenBytes + m_bytes);
        }
    }
    void countText(const QString& text)
    {
        if (text.capacity() > 0)
            m_bytes += automation::textBytes(text.capacity());
    }
    static constexpr qint64 CheckEvery = 64 * 1024;
    // A name's entry in a procedure's or class's table; the first one makes the table,
    // with room for dozens of entries.
    // A procedure's or class's entry in the names of the module the code is linked into.
    static constexpr qint64 ModuleEntryBytes = 64;
    template <typename K> void countEntry(const vb::HashMap<K, int>& table)
    {
        // A node of its own (the key, the value, the link and the hash, in a block of
        // the allocator's) and its bucket.
        constexpr qint64 entry = qint64(sizeof(K)) + 32 + automation::AllocationOverhead;
        count(table.isEmpty() ? 200 + 16 * entry : entry);
    }

    int symbolOf(const QString& folded) { return m_symbols->intern(folded); }

    // ------------------------------------------------------------ tokens
    const Token& cur() const { return m_toks[m_pos]; }
    const Token& peek(std::size_t k = 1) const
    {
        return m_toks[std::min(m_pos + k, m_toks.size() - 1)];
    }
    bool isKw(Kw k) const { return cur().type == Tok::Keyword && cur().kw == k; }
    bool isTok(Tok t) const { return cur().type == t; }
    bool isWord(const char* w) const
    {
        return cur().type == Tok::Ident &&
               cur().text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isEnd(Kw k) const
    {
        return isKw(Kw::End) && peek().type == Tok::Keyword && peek().kw == k;
    }
    bool isIdentAt(std::size_t k, const char* w) const
    {
        const Token& t = peek(k);
        return t.type == Tok::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    // "Property", "Step" and the like are names everywhere except where they start or
    // continue a construct, so they are matched here by position.
    bool isPropertyDecl() const
    {
        return isWord("Property") && (isIdentAt(1, "Get") || isIdentAt(1, "Let") ||
                                      (peek().type == Tok::Keyword && peek().kw == Kw::Set));
    }
    bool isProcedureStart() const
    {
        return isKw(Kw::Sub) || isKw(Kw::Function) || isPropertyDecl();
    }
    bool atEOS() const { return cur().type == Tok::Newline || cur().type == Tok::End; }
    bool atLineEnd() const
    {
        return (cur().type == Tok::Newline && !cur().colon) || cur().type == Tok::End;
    }
    [[noreturn]] void fail(int number) const { throw CompileError{number, cur().line, cur().col}; }
    void expectKw(Kw k, int number)
    {
        if (!isKw(k))
            fail(number);
        ++m_pos;
    }
    void expectTok(Tok t, int number)
    {
        if (!isTok(t))
            fail(number);
        ++m_pos;
    }
    QString expectIdent()
    {
        if (cur().type != Tok::Ident)
            fail(1010);
        return m_toks[m_pos++].text;
    }
    // "End" followed by the block's keyword; anything else is the given error.
    void expectEnd(Kw k, int number)
    {
        if (!isKw(Kw::End))
            fail(1014);
        ++m_pos;
        if (!isKw(k))
            fail(number);
        ++m_pos;
    }
    void skipNewlines()
    {
        while (cur().type == Tok::Newline)
            ++m_pos;
    }
    template <typename T> std::unique_ptr<T> node(const Token& at)
    {
        count(qint64(sizeof(T)));
        auto n = std::make_unique<T>();
        n->line = at.line;
        n->col = at.col;
        return n;
    }
    std::unique_ptr<NameExpr> makeName(const Token& at, const QString& name)
    {
        auto n = node<NameExpr>(at);
        n->name = name;
        n->folded = name.toLower();
        countText(n->name);
        if (n->folded.constData() != n->name.constData())
            countText(n->folded);
        n->sym = symbolOf(n->folded);
        if (m_proc)
            m_names.push_back(n.get());
        return n;
    }

    // ------------------------------------------------------------ blocks
    // Statements up to the terminator. In procedure bodies the closing "End Sub" may
    // follow a statement on the same line without a separator, as the language allows.
    StmtList parseBlock(const std::function<bool()>& atTerminator, bool endMayFollow = false)
    {
        StmtList out;
        for (;;) {
            skipNewlines();
            if (cur().type == Tok::End || atTerminator())
                return out;
            parseStatement(out);
            if (!atEOS() && !(endMayFollow && atTerminator()))
                fail(1025);
        }
    }

    void parseStatement(StmtList& out)
    {
        Nest nest(*this);
        const Token& t = cur();
        StmtPtr s;
        if (t.type == Tok::Keyword) {
            switch (t.kw) {
            case Kw::Dim:
                ++m_pos;
                if (m_cls && !m_proc) {
                    parseClassFields(true);
                    return;
                }
                s = parseDim();
                break;
            case Kw::Public:
            case Kw::Private: {
                const bool pub = t.kw == Kw::Public;
                ++m_pos;
                bool isDefault = false;
                if (isWord("Default") && (peek().kw == Kw::Sub || peek().kw == Kw::Function ||
                                          isIdentAt(1, "Property"))) {
                    ++m_pos;
                    isDefault = true;
                }
                if (isProcedureStart()) {
                    parseProcedure(pub, isDefault);
                    return;
                }
                if (isKw(Kw::Const)) {
                    ++m_pos;
                    s = parseConst();
                    break;
                }
                if (m_proc)
                    fail(1024);
                if (m_cls) {
                    parseClassFields(pub);
                    return;
                }
                s = parseDim();
                break;
            }
            case Kw::Sub:
            case Kw::Function:
                parseProcedure(true, false);
                return;
            case Kw::Class:
                parseClass();
                return;
            case Kw::Const:
                ++m_pos;
                s = parseConst();
                break;
            case Kw::ReDim:
                s = parseReDim();
                break;
            case Kw::Erase: {
                ++m_pos;
                auto e = node<EraseStmt>(t);
                for (;;) {
                    e->targets.push_back(makeName(cur(), expectIdent()));
                    if (!isTok(Tok::Comma))
                        break;
                    ++m_pos;
                }
                s = std::move(e);
                break;
            }
            case Kw::Set: {
                ++m_pos;
                auto a = node<AssignStmt>(t);
                a->isSet = true;
                a->target = parseChain();
                expectTok(Tok::Eq, 1011);
                a->value = parseExpr();
                s = std::move(a);
                break;
            }
            case Kw::If:
                s = parseIf();
                break;
            case Kw::Select:
                s = parseSelect();
                break;
            case Kw::For:
                s = parseFor();
                break;
            case Kw::Do:
                s = parseDo();
                break;
            case Kw::While: {
                ++m_pos;
                auto d = node<DoStmt>(t);
                d->test = DoStmt::PreWhile;
                d->cond = parseExpr();
                d->body = parseBlock([this] { return isKw(Kw::Wend); });
                expectKw(Kw::Wend, 1018);
                s = std::move(d);
                break;
            }
            case Kw::With: {
                ++m_pos;
                auto w = node<WithStmt>(t);
                w->object = parseExpr();
                w->body = parseBlock([this] { return isKw(Kw::End); });
                expectEnd(Kw::With, 1029);
                s = std::move(w);
                break;
            }
            case Kw::Exit: {
                ++m_pos;
                auto e = node<ExitStmt>(t);
                if (isKw(Kw::Do))
                    e->flow = Flow::ExitDo;
                else if (isKw(Kw::For))
                    e->flow = Flow::ExitFor;
                else if (isKw(Kw::Sub) || isKw(Kw::Function) || isWord("Property")) {
                    if (!m_proc)
                        fail(1039);
                    e->flow = Flow::ExitProc;
                } else
                    fail(1039);
                ++m_pos;
                s = std::move(e);
                break;
            }
            case Kw::Call: {
                ++m_pos;
                s = parseCallOrAssign(t, true);
                break;
            }
            case Kw::On: {
                ++m_pos;
                if (!isWord("Error"))
                    fail(1002);
                ++m_pos;
                auto o = node<OnErrorStmt>(t);
                if (isWord("Resume")) {
                    ++m_pos;
                    expectKw(Kw::Next, 1002);
                    o->resumeNext = true;
                } else if (isKw(Kw::GoTo)) {
                    ++m_pos;
                    if (!isTok(Tok::Number) || cur().value.type() != vb::VarType::Integer ||
                        std::get<qint16>(cur().value.storage()) != 0)
                        fail(1002);
                    ++m_pos;
                } else {
                    fail(1002);
                }
                s = std::move(o);
                break;
            }
            case Kw::Option:
                ++m_pos;
                if (!isWord("Explicit"))
                    fail(1002);
                ++m_pos;
                m_unit->optionExplicit = true;
                s = node<NoopStmt>(t);
                break;
            case Kw::Stop:
                ++m_pos;
                s = node<NoopStmt>(t);
                break;
            case Kw::Me:
                s = parseCallOrAssign(t, false);
                break;
            default:
                fail(1024);
            }
        } else if (isPropertyDecl()) {
            parseProcedure(true, false);
            return;
        } else if (t.type == Tok::Ident || t.type == Tok::Dot) {
            if (t.type == Tok::Ident && peek().type == Tok::Ident &&
                t.text.compare(QLatin1String("Let"), Qt::CaseInsensitive) == 0)
                ++m_pos;
            s = parseCallOrAssign(t, false);
        } else {
            fail(1024);
        }
        out.push_back(std::move(s));
    }

    StmtPtr parseCallOrAssign(const Token& t, bool callKw)
    {
        const std::size_t start = m_pos;
        const std::size_t names = m_names.size();
        ChainShape shape;
        ExprPtr target = parseChain(&shape);
        if (!callKw && isTok(Tok::Eq)) {
            ++m_pos;
            auto a = node<AssignStmt>(t);
            a->target = std::move(target);
            a->value = parseExpr();
            return a;
        }
        if (!callKw && shape.continuedAfterSpacedParen) {
            // "Rec.Log (x).p": the parenthesis after the blank opened the first
            // argument, not an argument list. Read the statement again that way.
            m_pos = start;
            m_names.resize(names);
            ChainShape head;
            head.stopAt = shape.spacedParen;
            target = parseChain(&head);
        }
        ArgList* args = nullptr;
        bool* hasParens = nullptr;
        if (auto* n = dynamic_cast<NameExpr*>(target.get())) {
            args = &n->args;
            hasParens = &n->hasParens;
        } else if (auto* m = dynamic_cast<MemberExpr*>(target.get())) {
            args = &m->args;
            hasParens = &m->hasParens;
        } else {
            fail(1024);
        }
        // "Call f(x)End Sub": the block's closing "End" may follow a Call statement's
        // argument list directly; the block decides whether an "End" may stand there.
        const bool stmtEnd = atEOS() || isKw(Kw::Else) || (callKw && isKw(Kw::End));
        if (stmtEnd) {
            if (*hasParens && !callKw) {
                if (args->size() > 1)
                    fail(1044);
                if (args->size() == 1 && (*args)[0]) {
                    count(qint64(sizeof(ParenExpr)));
                    auto p = std::make_unique<ParenExpr>();
                    p->line = (*args)[0]->line;
                    p->col = (*args)[0]->col;
                    p->inner = std::move((*args)[0]);
                    (*args)[0] = std::move(p);
                }
            }
        } else {
            if (callKw)
                fail(1025);
            if (*hasParens) {
                // "Foo (a) + 1, b": the parenthesis opened the first argument
                if (args->size() != 1 || !(*args)[0])
                    fail(1044);
                count(qint64(sizeof(ParenExpr)));
                auto p = std::make_unique<ParenExpr>();
                p->line = (*args)[0]->line;
                p->col = (*args)[0]->col;
                p->inner = std::move((*args)[0]);
                args->clear();
                args->push_back(continueFrom(std::move(p)));
                if (isTok(Tok::Comma)) {
                    ++m_pos;
                    parseBareArgs(*args);
                }
            } else {
                parseBareArgs(*args);
            }
            *hasParens = !args->empty();
        }
        auto c = node<CallStmt>(t);
        c->target = std::move(target);
        return c;
    }

    void parseBareArgs(ArgList& args)
    {
        for (;;) {
            if (isTok(Tok::Comma)) {
                args.push_back(nullptr);
                ++m_pos;
                continue;
            }
            if (atEOS() || isKw(Kw::Else)) {
                args.push_back(nullptr);
                return;
            }
            args.push_back(parseExpr());
            if (!isTok(Tok::Comma))
                return;
            ++m_pos;
        }
    }

    StmtPtr parseDim()
    {
        auto d = node<DimStmt>(m_toks[m_pos - 1]);
        for (;;) {
            DimItem item;
            const Token& at = cur();
            const QString name = expectIdent();
            declare(name.toLower());
            item.target = makeName(at, name);
            parseDims(item);
            d->items.push_back(std::move(item));
            if (!isTok(Tok::Comma))
                break;
            ++m_pos;
        }
        return d;
    }

    void parseDims(DimItem& item)
    {
        if (!isTok(Tok::LParen))
            return;
        ++m_pos;
        item.hasParens = true;
        if (isTok(Tok::RParen)) {
            ++m_pos;
            return;
        }
        for (;;) {
            item.dims.push_back(parseExpr());
            if (isTok(Tok::Comma)) {
                ++m_pos;
                continue;
            }
            expectTok(Tok::RParen, 1006);
            return;
        }
    }

    void declare(const QString& folded)
    {
        if (m_proc) {
            if (m_proc->locals.contains(folded))
                fail(1041);
            countEntry(m_proc->locals);
            m_proc->locals.insert(folded, m_proc->numSlots++);
        } else if (!m_cls) {
            m_unit->globals.push_back(symbolOf(folded));
        }
    }

    // Constants take literal values and exist in their whole scope from the start, also
    // when the statement stands in a branch that never runs.
    StmtPtr parseConst()
    {
        auto c = node<NoopStmt>(m_toks[m_pos - 1]);
        for (;;) {
            const QString folded = expectIdent().toLower();
            expectTok(Tok::Eq, 1011);
            Variant value = constantValue();
            if (m_proc) {
                declare(folded);
                m_proc->consts.emplace_back(m_proc->locals.value(folded), std::move(value));
            } else if (!m_cls) {
                m_unit->consts.emplace_back(symbolOf(folded), std::move(value));
            }
            if (!isTok(Tok::Comma))
                break;
            ++m_pos;
        }
        return c;
    }

    // A literal, possibly signed or in parentheses.
    Variant constantValue()
    {
        const Token& at = cur();
        const ExprPtr e = parseExpr();
        if (!e->literal())
            throw CompileError{1045, at.line, at.col};
        try {
            return foldLiteral(*e);
        } catch (const vb::Error&) {
            throw CompileError{1045, at.line, at.col};
        }
    }

    static Variant foldLiteral(const Expr& e)
    {
        if (const auto* l = dynamic_cast<const LiteralExpr*>(&e))
            return l->value;
        if (const auto* p = dynamic_cast<const ParenExpr*>(&e))
            return foldLiteral(*p->inner);
        const auto& u = dynamic_cast<const UnaryExpr&>(e);
        const Variant v = foldLiteral(*u.operand);
        return u.isNot ? ops::logicalNot(v) : ops::negate(v);
    }

    StmtPtr parseReDim()
    {
        auto r = node<ReDimStmt>(cur());
        ++m_pos;
        if (isWord("Preserve")) {
            ++m_pos;
            r->preserve = true;
        }
        for (;;) {
            DimItem item;
            const Token& at = cur();
            item.target = makeName(at, expectIdent());
            // ReDim declares a name it does not find; at the top level that is a global
            // (in a procedure the run finds the name or makes it a local).
            if (!m_proc && !m_cls)
                m_unit->globals.push_back(item.target->sym);
            if (!isTok(Tok::LParen))
                fail(1005);
            parseDims(item);
            if (item.dims.empty())
                fail(1023);
            r->items.push_back(std::move(item));
            if (!isTok(Tok::Comma))
                break;
            ++m_pos;
        }
        return r;
    }

    StmtPtr parseIf()
    {
        auto s = node<IfStmt>(cur());
        ++m_pos;
        ExprPtr cond = parseExpr();
        expectKw(Kw::Then, 1017);
        if (!atLineEnd()) {
            // single-line form
            StmtList body = parseLineStatements();
            s->branches.emplace_back(std::move(cond), std::move(body));
            if (isKw(Kw::Else)) {
                ++m_pos;
                s->elseBody = parseLineStatements();
            }
            if (isEnd(Kw::If))
                m_pos += 2;
            if (!atLineEnd())
                fail(1025);
            return s;
        }
        auto branchEnd = [this] { return isKw(Kw::ElseIf) || isKw(Kw::Else) || isKw(Kw::End); };
        s->branches.emplace_back(std::move(cond), parseBlock(branchEnd));
        for (;;) {
            if (isKw(Kw::ElseIf)) {
                ++m_pos;
                ExprPtr c = parseExpr();
                expectKw(Kw::Then, 1017);
                // the branch may start on the ElseIf line itself
                s->branches.emplace_back(std::move(c), parseBlock(branchEnd));
            } else if (isKw(Kw::Else)) {
                ++m_pos;
                s->elseBody = parseBlock([this] { return isKw(Kw::End); });
                expectEnd(Kw::If, 1012);
                return s;
            } else if (isKw(Kw::End)) {
                expectEnd(Kw::If, 1012);
                return s;
            } else {
                fail(1014);
            }
        }
    }

    // Statements of a single-line If, separated by ':' and ended by Else or the line end.
    StmtList parseLineStatements()
    {
        StmtList out;
        for (;;) {
            if (isTok(Tok::Newline) && cur().colon) {
                ++m_pos;
                continue;
            }
            if (atLineEnd() || isKw(Kw::Else) || isEnd(Kw::If))
                return out;
            parseStatement(out);
            if (!(atEOS() || isKw(Kw::Else) || isEnd(Kw::If)))
                fail(1025);
        }
    }

    StmtPtr parseSelect()
    {
        auto s = node<SelectStmt>(cur());
        ++m_pos;
        expectKw(Kw::Case, 1021);
        s->test = parseExpr();
        auto caseEnd = [this] { return isKw(Kw::Case) || isKw(Kw::End); };
        skipNewlines();
        while (isKw(Kw::Case)) {
            ++m_pos;
            if (isKw(Kw::Else)) {
                ++m_pos;
                s->hasElse = true;
                s->elseBody = parseBlock(caseEnd);
                continue;
            }
            CaseClause clause;
            for (;;) {
                CaseItem item;
                if (isKw(Kw::Is)) {
                    ++m_pos;
                    item.kind = CaseItem::Is;
                    switch (cur().type) {
                    case Tok::Eq:
                        item.op = BinOp::Eq;
                        break;
                    case Tok::Ne:
                        item.op = BinOp::Ne;
                        break;
                    case Tok::Lt:
                        item.op = BinOp::Lt;
                        break;
                    case Tok::Gt:
                        item.op = BinOp::Gt;
                        break;
                    case Tok::Le:
                        item.op = BinOp::Le;
                        break;
                    case Tok::Ge:
                        item.op = BinOp::Ge;
                        break;
                    default:
                        fail(1002);
                    }
                    ++m_pos;
                    item.a = parseExpr();
                } else {
                    item.a = parseExpr();
                    if (isKw(Kw::To)) {
                        ++m_pos;
                        item.kind = CaseItem::Range;
                        item.b = parseExpr();
                    }
                }
                clause.items.push_back(std::move(item));
                if (!isTok(Tok::Comma))
                    break;
                ++m_pos;
            }
            clause.body = parseBlock(caseEnd);
            s->cases.push_back(std::move(clause));
        }
        if (!isKw(Kw::End))
            fail(1021);
        expectEnd(Kw::Select, 1022);
        return s;
    }

    void skipNextVariable()
    {
        if (cur().type == Tok::Ident)
            ++m_pos;
    }

    StmtPtr parseFor()
    {
        const Token& t = cur();
        ++m_pos;
        if (isKw(Kw::Each)) {
            ++m_pos;
            auto s = node<ForEachStmt>(t);
            s->var = makeName(cur(), expectIdent());
            expectKw(Kw::In, 1046);
            s->collection = parseExpr();
            s->body = parseBlock([this] { return isKw(Kw::Next); });
            expectKw(Kw::Next, 1020);
            skipNextVariable();
            return s;
        }
        auto s = node<ForStmt>(t);
        s->var = makeName(cur(), expectIdent());
        expectTok(Tok::Eq, 1011);
        s->from = parseExpr();
        expectKw(Kw::To, 1013);
        s->to = parseExpr();
        if (isWord("Step")) {
            ++m_pos;
            s->step = parseExpr();
        }
        s->body = parseBlock([this] { return isKw(Kw::Next); });
        expectKw(Kw::Next, 1020);
        skipNextVariable();
        return s;
    }

    StmtPtr parseDo()
    {
        auto s = node<DoStmt>(cur());
        ++m_pos;
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            s->test = isKw(Kw::While) ? DoStmt::PreWhile : DoStmt::PreUntil;
            ++m_pos;
            s->cond = parseExpr();
        }
        s->body = parseBlock([this] { return isKw(Kw::Loop); });
        expectKw(Kw::Loop, 1019);
        if (isKw(Kw::While) || isKw(Kw::Until)) {
            if (s->test != DoStmt::None)
                fail(1025);
            s->test = isKw(Kw::While) ? DoStmt::PostWhile : DoStmt::PostUntil;
            ++m_pos;
            s->cond = parseExpr();
        }
        return s;
    }

    // ------------------------------------------------------- procedures
    void parseProcedure(bool isPublic, bool isDefault)
    {
        if (m_proc)
            fail(1024);
        const Token& t = cur();
        count(qint64(sizeof(Procedure)) + ModuleEntryBytes);
        auto p = std::make_unique<Procedure>();
        p->line = t.line;
        p->unit = m_unit.get();
        p->cls = m_cls;
        p->isPublic = isPublic;
        p->isDefault = isDefault;
        Kw endKw = t.kw;
        if (t.kw == Kw::Sub) {
            p->kind = Procedure::Sub;
        } else if (t.kw == Kw::Function) {
            p->kind = Procedure::Function;
        } else {
            ++m_pos;
            if (isWord("Get"))
                p->kind = Procedure::PropertyGet;
            else if (isWord("Let"))
                p->kind = Procedure::PropertyLet;
            else if (isKw(Kw::Set))
                p->kind = Procedure::PropertySet;
            else
                fail(1049);
            if (!m_cls)
                fail(1048);
        }
        ++m_pos;
        p->name = expectIdent();
        p->folded = p->name.toLower();
        p->sym = symbolOf(p->folded);
        if (isTok(Tok::LParen)) {
            ++m_pos;
            while (!isTok(Tok::RParen)) {
                Param prm;
                if (isKw(Kw::ByVal)) {
                    prm.byRef = false;
                    ++m_pos;
                } else if (isKw(Kw::ByRef)) {
                    ++m_pos;
                } else if (isWord("Optional")) {
                    prm.optional = true;
                    ++m_pos;
                    if (isKw(Kw::ByVal)) {
                        prm.byRef = false;
                        ++m_pos;
                    } else if (isKw(Kw::ByRef)) {
                        ++m_pos;
                    }
                }
                prm.name = expectIdent();
                if (isTok(Tok::LParen)) {
                    ++m_pos;
                    expectTok(Tok::RParen, 1006);
                }
                if (prm.optional && isTok(Tok::Eq)) {
                    ++m_pos;
                    prm.defaultValue = parseExpr();
                }
                const QString f = prm.name.toLower();
                if (p->locals.contains(f))
                    fail(1041);
                countEntry(p->locals);
                p->locals.insert(f, p->numSlots++);
                p->params.push_back(std::move(prm));
                if (isTok(Tok::Comma)) {
                    ++m_pos;
                    continue;
                }
                if (!isTok(Tok::RParen))
                    fail(1006);
            }
            ++m_pos;
        }
        if ((p->kind == Procedure::PropertyLet || p->kind == Procedure::PropertySet) &&
            p->params.empty())
            fail(1054);
        if (p->kind == Procedure::Function || p->kind == Procedure::PropertyGet)
            p->resultSlot = p->numSlots++;

        // The body may start on the header's line ("Sub s() x = 1 End Sub").
        m_proc = p.get();
        m_names.clear();
        p->body = parseBlock([this] { return isKw(Kw::End); }, true);
        if (!isKw(Kw::End))
            fail(1014);
        if (endKw == Kw::None) {
            ++m_pos;
            if (!isWord("Property"))
                fail(1050);
            ++m_pos;
        } else {
            expectEnd(endKw, endKw == Kw::Sub ? 1016 : 1015);
        }
        m_proc = nullptr;

        if (m_cls) {
            m_classPending.emplace_back(p.get(), std::move(m_names));
            registerClassProc(p.get());
            m_cls->procs.push_back(std::move(p));
        } else {
            resolveNames(p.get(), m_names);
            m_unit->procs.push_back(std::move(p));
        }
        m_names.clear();
    }

    void resolveNames(Procedure* p, const std::vector<NameExpr*>& names)
    {
        for (NameExpr* n : names) {
            if (p->resultSlot >= 0 && !n->hasParens && n->folded == p->folded) {
                n->kind = NameKind::Result;
                n->slot = p->resultSlot;
                continue;
            }
            const auto local = p->locals.constFind(n->folded);
            if (local != p->locals.cend()) {
                n->kind = NameKind::Local;
                n->slot = *local;
                continue;
            }
            if (const ClassDef* c = p->cls) {
                const auto m = c->memberIndex.constFind(n->sym);
                if (m != c->memberIndex.cend()) {
                    const ClassMember& cm = c->members[std::size_t(*m)];
                    if (cm.field >= 0) {
                        n->kind = NameKind::Field;
                        n->slot = cm.field;
                    } else {
                        n->kind = NameKind::Member;
                        n->slot = *m;
                    }
                    continue;
                }
            }
            n->kind = NameKind::Dynamic;
            auto imp = p->implicit.constFind(n->folded);
            if (imp == p->implicit.cend()) {
                countEntry(p->implicit);
                p->implicit.insert(n->folded, p->numSlots++);
                imp = p->implicit.constFind(n->folded);
            }
            n->slot = *imp;
        }
    }

    ClassMember& classMember(const QString& name)
    {
        const int sym = symbolOf(name.toLower());
        auto it = m_cls->memberIndex.constFind(sym);
        if (it != m_cls->memberIndex.cend())
            return m_cls->members[std::size_t(*it)];
        countEntry(m_cls->memberIndex);
        count(qint64(sizeof(ClassMember)));
        m_cls->memberIndex.insert(sym, int(m_cls->members.size()));
        ClassMember& m = m_cls->members.emplace_back();
        m.name = name;
        return m;
    }

    void registerClassProc(Procedure* p)
    {
        ClassMember& m = classMember(p->name);
        if (m.field >= 0)
            fail(1041);
        switch (p->kind) {
        case Procedure::Sub:
        case Procedure::Function:
            if (m.method || m.get || m.let || m.set)
                fail(1041);
            m.method = p;
            break;
        case Procedure::PropertyGet:
            m.get = p;
            break;
        case Procedure::PropertyLet:
            m.let = p;
            break;
        case Procedure::PropertySet:
            m.set = p;
            break;
        }
        m.isPublic = p->isPublic;
        if (p->isDefault) {
            if (m_cls->defaultMember >= 0 &&
                m_cls->defaultMember != m_cls->memberIndex.value(p->sym))
                fail(1052);
            m_cls->defaultMember = m_cls->memberIndex.value(p->sym);
        }
        if (p->folded == QLatin1String("class_initialize")) {
            if (!p->params.empty())
                fail(1053);
            m_cls->initialize = p;
        } else if (p->folded == QLatin1String("class_terminate")) {
            if (!p->params.empty())
                fail(1053);
            m_cls->terminate = p;
        }
    }

    void parseClassFields(bool isPublic)
    {
        for (;;) {
            const QString name = expectIdent();
            ClassMember& m = classMember(name);
            if (m.field >= 0 || m.method || m.get || m.let || m.set)
                fail(1041);
            m.field = int(m_cls->fields.size());
            m.isPublic = isPublic;
            count(qint64(sizeof(QString)) + 2 * qint64(sizeof(ExprPtr)));
            m_cls->fields.push_back(name.toLower());
            DimItem item;
            parseDims(item);
            m_cls->fieldIsArray.push_back(item.hasParens);
            m_cls->fieldDims.push_back(std::move(item.dims));
            if (!isTok(Tok::Comma))
                break;
            ++m_pos;
        }
    }

    void parseClass()
    {
        if (m_cls || m_proc)
            fail(1024);
        ++m_pos;
        count(qint64(sizeof(ClassDef)) + ModuleEntryBytes);
        auto c = std::make_unique<ClassDef>();
        c->name = expectIdent();
        c->folded = c->name.toLower();
        c->sym = symbolOf(c->folded);
        c->unit = m_unit.get();
        if (!atEOS())
            fail(1025);
        m_cls = c.get();
        for (;;) {
            skipNewlines();
            if (isEnd(Kw::Class)) {
                m_pos += 2;
                break;
            }
            if (cur().type == Tok::End)
                fail(1047);
            StmtList ignored;
            const Token& t = cur();
            if (!isPropertyDecl() &&
                (t.type != Tok::Keyword ||
                 !(t.kw == Kw::Public || t.kw == Kw::Private || t.kw == Kw::Dim ||
                   t.kw == Kw::Sub || t.kw == Kw::Function)))
                fail(1024);
            parseStatement(ignored);
            if (!ignored.empty())
                fail(1024);
            // "Public x End Class" and "End Function End Class" need no separator
            if (!atEOS() && !isEnd(Kw::Class))
                fail(1025);
        }
        for (auto& [proc, names] : m_classPending)
            resolveNames(proc, names);
        m_classPending.clear();
        m_cls = nullptr;
        m_unit->classes.push_back(std::move(c));
    }

    // ------------------------------------------------------ expressions
    ExprPtr parseExpr() { return parseLevel(LImp); }

    bool binOpAt(int lvl, BinOp* op) const
    {
        const Token& t = cur();
        if (t.type == Tok::Keyword) {
            switch (lvl) {
            case LImp:
                *op = BinOp::Imp;
                return t.kw == Kw::Imp;
            case LEqv:
                *op = BinOp::Eqv;
                return t.kw == Kw::Eqv;
            case LXor:
                *op = BinOp::Xor;
                return t.kw == Kw::Xor;
            case LOr:
                *op = BinOp::Or;
                return t.kw == Kw::Or;
            case LAnd:
                *op = BinOp::And;
                return t.kw == Kw::And;
            case LCmp:
                *op = BinOp::Is;
                return t.kw == Kw::Is;
            case LMod:
                *op = BinOp::Mod;
                return t.kw == Kw::Mod;
            default:
                return false;
            }
        }
        switch (lvl) {
        case LCmp:
            switch (t.type) {
            case Tok::Eq:
                *op = BinOp::Eq;
                return true;
            case Tok::Ne:
                *op = BinOp::Ne;
                return true;
            case Tok::Lt:
                *op = BinOp::Lt;
                return true;
            case Tok::Gt:
                *op = BinOp::Gt;
                return true;
            case Tok::Le:
                *op = BinOp::Le;
                return true;
            case Tok::Ge:
                *op = BinOp::Ge;
                return true;
            default:
                return false;
            }
        case LConcat:
            *op = BinOp::Concat;
            return t.type == Tok::Amp;
        case LAdd:
            *op = t.type == Tok::Plus ? BinOp::Add : BinOp::Sub;
            return t.type == Tok::Plus || t.type == Tok::Minus;
        case LIntDiv:
            *op = BinOp::IntDiv;
            return t.type == Tok::Backslash;
        case LMul:
            *op = t.type == Tok::Star ? BinOp::Mul : BinOp::Div;
            return t.type == Tok::Star || t.type == Tok::Slash;
        case LPow:
            *op = BinOp::Pow;
            return t.type == Tok::Caret;
        default:
            return false;
        }
    }

    ExprPtr unary(const Token& at, bool isNot, ExprPtr operand)
    {
        auto u = node<UnaryExpr>(at);
        u->isNot = isNot;
        u->operand = std::move(operand);
        return u;
    }

    ExprPtr parseLevel(int lvl)
    {
        if (lvl == LImp) {
            Nest nest(*this);
            return continueLevel(lvl, parseLevel(lvl + 1));
        }
        if (lvl == LNot) {
            if (isKw(Kw::Not)) {
                Nest nest(*this);
                const Token& at = cur();
                ++m_pos;
                return unary(at, true, parseLevel(LNot));
            }
            return parseLevel(LCmp);
        }
        if (lvl == LNeg) // the sign binds tighter than "^": -3^2 is 9
            return continueLevel(LPow, parseSigned());
        return continueLevel(lvl, parseLevel(lvl + 1));
    }

    // An operand with its signs.
    ExprPtr parseSigned()
    {
        if (!isTok(Tok::Minus) && !isTok(Tok::Plus))
            return parsePrimary();
        Nest nest(*this);
        const Token& at = cur();
        ++m_pos;
        if (at.type == Tok::Plus)
            return parseSigned();
        return unary(at, false, parseSigned());
    }

    // The operators of one level that follow `left`, gathered into one flat chain.
    ExprPtr continueLevel(int lvl, ExprPtr left)
    {
        BinOp op;
        if (!binOpAt(lvl, &op))
            return left;
        auto b = node<BinaryExpr>(cur());
        b->line = left->line;
        b->col = left->col;
        b->first = std::move(left);
        while (binOpAt(lvl, &op)) {
            ++m_pos;
            b->rest.push_back({op, lvl == LPow ? parseSigned() : parseLevel(lvl + 1)});
        }
        return b;
    }

    // Continues an expression whose first operand is already parsed.
    ExprPtr continueFrom(ExprPtr left)
    {
        for (int lvl = LPow; lvl >= LImp; --lvl) {
            if (lvl == LNeg || lvl == LNot)
                continue;
            left = continueLevel(lvl, std::move(left));
        }
        return left;
    }

    ExprPtr parsePrimary()
    {
        const Token& t = cur();
        switch (t.type) {
        case Tok::Number:
        case Tok::Date:
            ++m_pos;
            return literal(t, t.value);
        case Tok::String:
            ++m_pos;
            return literal(t, Variant(t.text));
        case Tok::LParen:
            return parseChain();
        case Tok::Ident:
        case Tok::Dot:
            return parseChain();
        case Tok::Keyword:
            switch (t.kw) {
            case Kw::True:
                ++m_pos;
                return literal(t, Variant(true));
            case Kw::False:
                ++m_pos;
                return literal(t, Variant(false));
            case Kw::Empty:
                ++m_pos;
                return literal(t, Variant());
            case Kw::Null:
                ++m_pos;
                return literal(t, Variant::null());
            case Kw::Nothing: {
                ++m_pos;
                auto l = literal(t, Variant::nothing());
                static_cast<LiteralExpr*>(l.get())->lit = false;
                return l;
            }
            case Kw::Me:
                return parseChain();
            case Kw::New: {
                ++m_pos;
                auto n = node<NewExpr>(t);
                n->name = expectIdent();
                n->folded = n->name.toLower();
                n->sym = symbolOf(n->folded);
                return n;
            }
            default:
                break;
            }
            break;
        default:
            break;
        }
        fail(1023);
    }

    ExprPtr literal(const Token& at, Variant v)
    {
        count(qint64(sizeof(LiteralExpr)));
        if (v.isString())
            countText(v.string());
        auto l = std::make_unique<LiteralExpr>(std::move(v));
        l->line = at.line;
        l->col = at.col;
        return l;
    }

    // Where a chain had an argument list opened after a blank, and whether members or
    // more arguments followed it; stopAt ends a chain before that token.
    struct ChainShape
    {
        std::size_t stopAt = std::size_t(-1);
        std::size_t spacedParen = std::size_t(-1);
        bool continuedAfterSpacedParen = false;
    };

    // A name, Me, ".member" (With) or a parenthesised expression, followed by members
    // and argument lists: "(New C).p", "(f)(2)".
    ExprPtr parseChain(ChainShape* shape = nullptr)
    {
        const Token& t = cur();
        ExprPtr e;
        if (t.type == Tok::LParen) {
            ++m_pos;
            auto p = node<ParenExpr>(t);
            p->inner = parseExpr();
            expectTok(Tok::RParen, 1006);
            e = std::move(p);
        } else if (t.type == Tok::Ident) {
            ++m_pos;
            e = makeName(t, t.text);
        } else if (t.type == Tok::Keyword && t.kw == Kw::Me) {
            if (!m_cls)
                fail(1037);
            ++m_pos;
            e = node<MeExpr>(t);
        } else if (t.type == Tok::Dot) {
            ++m_pos;
            auto m = node<MemberExpr>(t);
            m->name = expectIdent();
            m->folded = m->name.toLower();
            m->sym = symbolOf(m->folded);
            e = std::move(m);
        } else {
            fail(1010);
        }
        for (;;) {
            if (shape) {
                if (m_pos == shape->stopAt)
                    return e;
                const bool more = (isTok(Tok::Dot) && !cur().spaceBefore) || isTok(Tok::LParen);
                if (more && shape->spacedParen != std::size_t(-1))
                    shape->continuedAfterSpacedParen = true;
                if (isTok(Tok::LParen) && cur().spaceBefore &&
                    shape->spacedParen == std::size_t(-1))
                    shape->spacedParen = m_pos;
            }
            // "a .b" is not a member access: a blank before the dot starts a With member
            if (isTok(Tok::Dot) && !cur().spaceBefore) {
                const Token& at = cur();
                ++m_pos;
                auto m = node<MemberExpr>(at);
                m->line = e->line;
                m->col = e->col;
                m->name = expectIdent();
                m->folded = m->name.toLower();
                m->sym = symbolOf(m->folded);
                m->base = std::move(e);
                e = std::move(m);
            } else if (isTok(Tok::LParen)) {
                ArgList args = parseArgList();
                // "(f)(2)" calls f: parentheses around a bare name give way to its arguments
                while (auto* p = dynamic_cast<ParenExpr*>(e.get())) {
                    auto* n = dynamic_cast<NameExpr*>(innermost(p));
                    auto* m = dynamic_cast<MemberExpr*>(innermost(p));
                    if (!(n && !n->hasParens) && !(m && !m->hasParens))
                        break;
                    e = std::move(p->inner);
                }
                auto* n = dynamic_cast<NameExpr*>(e.get());
                auto* m = dynamic_cast<MemberExpr*>(e.get());
                if (n && !n->hasParens) {
                    n->args = std::move(args);
                    n->hasParens = true;
                } else if (m && !m->hasParens) {
                    m->args = std::move(args);
                    m->hasParens = true;
                } else {
                    count(qint64(sizeof(IndexExpr)));
                    auto ix = std::make_unique<IndexExpr>();
                    ix->line = e->line;
                    ix->col = e->col;
                    ix->base = std::move(e);
                    ix->args = std::move(args);
                    e = std::move(ix);
                }
            } else {
                return e;
            }
        }
    }

    static Expr* innermost(ParenExpr* p)
    {
        Expr* e = p->inner.get();
        while (auto* q = dynamic_cast<ParenExpr*>(e))
            e = q->inner.get();
        return e;
    }

    ArgList parseArgList()
    {
        ArgList args;
        ++m_pos; // (
        if (isTok(Tok::RParen)) {
            ++m_pos;
            return args;
        }
        for (;;) {
            if (isTok(Tok::Comma)) {
                args.push_back(nullptr);
                ++m_pos;
                continue;
            }
            if (isTok(Tok::RParen)) {
                args.push_back(nullptr);
                ++m_pos;
                return args;
            }
            args.push_back(parseExpr());
            if (isTok(Tok::Comma)) {
                ++m_pos;
                continue;
            }
            expectTok(Tok::RParen, 1006);
            return args;
        }
    }
};

} // namespace

QString Unit::lineText(int line) const
{
    int l = 1;
    qsizetype start = 0;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n && l < line; ++i) {
        if (source[i] == QLatin1Char('\n') ||
            (source[i] == QLatin1Char('\r') &&
             !(i + 1 < n && source[i + 1] == QLatin1Char('\n')))) {
            ++l;
            start = i + 1;
        }
    }
    if (l != line)
        return QString();
    qsizetype end = start;
    while (end < n && source[end] != QLatin1Char('\r') && source[end] != QLatin1Char('\n'))
        ++end;
    return source.mid(start, end - start);
}

std::shared_ptr<const Unit>
compileCode(const QString& text, const std::shared_ptr<SymbolTable>& symbols, ScriptMemory* memory)
{
    Parser p(text, symbols, memory);
    return p.parseCode(text);
}

std::shared_ptr<const Unit> compileExpression(const QString& text,
                                              const std::shared_ptr<SymbolTable>& symbols,
                                              ScriptMemory* memory)
{
    Parser p(text, symbols, memory);
    return p.parseExpressionUnit(text);
}

} // namespace vbs
