// One fault or more per check that .clang-tidy lists, each on a line whose comment names
// the check that is to report it: scripts/check-tidy.sh --self-test wants every listed
// check reported there, and nothing else, by the clang-tidy it runs (with the checks
// that program performs only in part run by the one that performs them). Never compiled
// into the program.
#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#define TEN(s) s s s s s s s s s s
#define HUNDRED(s) TEN(TEN(s))

void use(const std::string& text);
const std::string& stored();
std::string made();
void number(double value);
void pair(int whole, double part);
void work();

class Copyable
{
public:
    Copyable() = default;
    Copyable(const Copyable&) = default;
    int kept = 0;
};

class Copied : public Copyable
{
public:
    Copied(const Copied& other) {} // expect: bugprone-copy-constructor-init
};

class Base
{
public:
    virtual ~Base();
    virtual int size() const;
    virtual void process();
};

// clang-tidy 14 finds nothing here with libstdc++ 12's string_view.
std::string_view dangling()
{
    std::string_view view = std::string("gone"); // expect: bugprone-dangling-handle
    return view;
}

int folded(const std::vector<double>& values)
{
    return int(std::accumulate(values.begin(), values.end(), 0)); // expect: bugprone-fold-init-type
}

void erased(std::vector<int>& values)
{
    values.erase(std::remove(values.begin(), values.end(), 1)); // expect: bugprone-inaccurate-erase
}

int rounded(double value)
{
    return (int)(value + 0.5); // expect: bugprone-incorrect-roundings
}

void divided(int a, int b)
{
    number(a / b * 1.5); // expect: bugprone-integer-division
}

template <typename T> void forwarded(T&& value)
{
    T kept = std::move(value); // expect: bugprone-move-forwarding-reference
    (void)kept;
}

class Middle : public Base
{
public:
    int size() const override;
};

class Leaf : public Middle
{
public:
    int size() const override { return Base::size(); } // expect: bugprone-parent-virtual-call
};

// clang-tidy 22 finds nothing here with libstdc++ 12's string.
std::string repeated()
{
    return std::string('x', 10); // expect: bugprone-string-constructor
}

const char* const Words[] = {"alpha", "beta", "gamma", "delta",
                             "epsilon" // expect: bugprone-suspicious-missing-comma
                             "zeta",
                             "eta", "theta", "iota", "kappa"};

void swapped()
{
    pair(1.5, 2); // expect: bugprone-swapped-arguments
}

void stopped()
{
    do {
        continue; // expect: bugprone-terminating-continue
    } while (false);
}

void unthrown()
{
    std::runtime_error("lost"); // expect: bugprone-throw-keyword-missing
}

void narrowLoop(int count)
{
    for (short i = 0; i < count; ++i) // expect: bugprone-too-small-loop-variable
        number(i);
}

void wiped(std::string& text)
{
    std::memset(&text, 0, sizeof text); // expect: bugprone-undefined-memory-manipulation
}

struct Delegating
{
    Delegating();
    explicit Delegating(int)
    {
        Delegating(); // expect: bugprone-undelegated-constructor
    }
};

struct Owning
{
    int* data = nullptr;
    Owning& operator=(const Owning& other) // expect: bugprone-unhandled-self-assignment
    {
        delete data;
        data = new int(*other.data);
        return *this;
    }
};

struct Guard
{
    explicit Guard(int level);
    ~Guard();
};

void unguarded()
{
    Guard(1); // expect: bugprone-unused-raii
    work();
}

void unremoved(std::vector<int>& values)
{
    std::remove(values.begin(), values.end(), 2); // expect: bugprone-unused-return-value
}

std::string moved(std::string text)
{
    std::string other = std::move(text);
    return other + text; // expect: bugprone-use-after-move
}

class NearMiss : public Base
{
public:
    virtual void proces(); // expect: bugprone-virtual-near-miss
};

void copiedInLoop(const std::vector<std::string>& texts)
{
    for (std::string text : texts) // expect: performance-for-range-copy
        use(text);
}

void convertedInLoop(const std::map<std::string, int>& counts)
{
    for (const std::pair<std::string, int>& entry : counts) // expect: performance-implicit-conversion-in-loop
        use(entry.first);
}

std::vector<int> grown(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(i); // expect: performance-inefficient-vector-operation
    return values;
}

std::string movedConst()
{
    const std::string text = made();
    std::string other = std::move(text); // expect: performance-move-const-arg
    return other;
}

struct Member
{
    Member(const Member& other);
    Member(Member&& other);
};

struct Holder : public Member
{
    Holder(Holder&& other) : Member(other) {} // expect: performance-move-constructor-init
};

// clang-tidy 22 reports a const local returned only where clang cannot build it in the
// caller's place (NRVO); GCC, which builds the program, copies it in more places.
std::string constReturned()
{
    const std::string text = made();
    return text; // expect: performance-no-automatic-move
}

std::string constChosen(bool first)
{
    const std::string a = made();
    const std::string b = made();
    if (first)
        return a; // expect: performance-no-automatic-move
    return b;     // expect: performance-no-automatic-move
}

void copiedOnce()
{
    const std::string copy = stored(); // expect: performance-unnecessary-copy-initialization
    use(copy);
}

void byValue(std::string text) // expect: performance-unnecessary-value-param
{
    use(text);
}

// Past the 800 statements .clang-tidy allows.
int longFunction() // expect: readability-function-size
{
    int total = 0;
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    HUNDRED(++total;)
    return total;
}
