/*
 * Exercises an automation layer that lets C++ classes answer late-bound, VB-style calls by name.
 * Each fixture class publishes a static MemberTable built from Members<T> descriptors, and
 * Dispatch<T> routes invoke(name, callType, args) through that table. The table converts
 * arguments, fills optional parameters, writes back by-reference arguments and follows default
 * members. Plain and Outer instead derive from vb::Object directly, to cover objects without a
 * table. Failures are compared as VB error numbers through errorNumber, which runs a lambda and
 * yields 0 when nothing was raised.
 */
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/MemberTable.h"
#include "tests/support/Errors.h"

#include <QMap>
#include <QTest>

using automation::MemberKind;

namespace {

using vortest::errorNumber;

class Account;

// A child object handed out borrowed: the account owns it.
class Owner : public automation::Dispatch<Owner>
{
public:
    // The table is a function-local static, so it is built once on first use and the returned
    // reference stays valid for the whole run; Name is both the only member and the default
    // member, so defaultValue on an Owner yields its name.
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Owner>;
        static const automation::MemberTable table(
            QStringLiteral("Owner"), {M::get<&Owner::name>("Name")}, QStringLiteral("Name"));
        return table;
    }
    QString name() const { return m_name; }
    // "Ada" is the value that the borrowed-owner and Outer default-member tests read back.
    QString m_name = QStringLiteral("Ada");
};

class Account : public automation::Dispatch<Account>
{
public:
    // Defined out of line because the table lists describe, a free function taking Account&, which
    // is declared after this class.
    static const automation::MemberTable& members();

    QString name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }
    vb::Currency balance() const { return m_balance; }
    // The amount is scaled into Currency's fixed-point count and truncated toward zero by the
    // qint64 cast; the balance is returned as a double, and the note is recorded so tests can see
    // whether the body ran at all.
    double deposit(double amount, const QString& note)
    {
        m_balance.scaled += qint64(amount * vb::Currency::Scale);
        m_lastNote = note;
        return m_balance.toDouble();
    }
    // Both parameters are non-const references, which the table reports as byRef; invoke writes
    // the swapped values back into the caller's argument vector.
    void swap(vb::Variant& a, vb::Variant& b) { std::swap(a, b); }
    // QMap::value returns a default-constructed Variant for an absent key, which the tests see as
    // empty; keys compare case-sensitively.
    vb::Variant item(const QString& key) const { return m_items.value(key); }
    void setItem(const QString& key, const vb::Variant& v) { m_items[key] = v; }
    // A span parameter makes this a param array that accepts any count, and with no arguments the
    // total stays 0.
    vb::Variant sum(std::span<vb::Variant> args)
    {
        double total = 0;
        for (const vb::Variant& v : args)
            total += vb::toDouble(v);
        return vb::Variant::fromDouble(total);
    }
    // Points into this Account, so the result is handed out borrowed and becomes dead once the
    // Account is destroyed.
    Owner* owner() { return &m_owner; }
    // The shared_ptr result is returned owning, so the copy lives independently of the source
    // account.
    std::shared_ptr<Account> clone() const
    {
        auto a = std::make_shared<Account>();
        a->m_name = m_name + QStringLiteral(" copy");
        return a;
    }
    vb::Variant partner() const { return m_partner; }
    // Registered only as a Set, yet a Let with a number still reaches this property and is refused
    // here with ObjectRequired.
    void setPartner(const vb::Variant& v)
    {
        if (!v.isObject())
            throw vb::Error::runtime(vb::err::ObjectRequired);
        m_partner = v;
    }
    // Serves as the enumerator; QMap iterates in ascending key order, so items inserted as "b"
    // then "a" enumerate as "a", "b".
    QVector<vb::Variant> keys() const
    {
        QVector<vb::Variant> out;
        for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
            out.append(vb::Variant(it.key()));
        return out;
    }

    QString m_name;
    vb::Currency m_balance;
    QString m_lastNote = QStringLiteral("unset");
    QMap<QString, vb::Variant> m_items;
    Owner m_owner;
    vb::Variant m_partner = vb::Variant::nothing();
};

// A free function whose first parameter is Account& is listed as a member, and only times remains
// as a caller-visible parameter (typed Long); "ab" repeated 3 times gives "ababab".
vb::Variant describe(Account& a, qint32 times)
{
    return vb::Variant(a.m_name.repeated(times));
}

// Thirteen entries: Name, Item and Partner each have two accessors. Item's key defaults to "main"
// for both Get and Let, and in the Let the value is the last argument. Item is the default member
// and keys is the enumerator.
const automation::MemberTable& Account::members()
{
    using M = automation::Members<Account>;
    static const automation::MemberTable table(
        QStringLiteral("Account"),
        {
            M::get<&Account::name>("Name"),
            M::let<&Account::setName>("Name"),
            M::get<&Account::balance>("Balance"),
            M::method<&Account::deposit>(
                "Deposit",
                {"amount", automation::optional("note", vb::Variant(QStringLiteral("none")))}),
            M::method<&Account::swap>("Swap", {"a", "b"}),
            M::get<&Account::item>(
                "Item", {automation::optional("key", vb::Variant(QStringLiteral("main")))}),
            M::let<&Account::setItem>(
                "Item",
                {automation::optional("key", vb::Variant(QStringLiteral("main"))), "value"}),
            M::method<&Account::sum>("Sum"),
            M::get<&Account::owner>("Owner"),
            M::method<&Account::clone>("Clone"),
            M::get<&Account::partner>("Partner"),
            M::set<&Account::setPartner>("Partner"),
            M::method<&describe>("Describe", {"times"}),
        },
        QStringLiteral("Item"), M::enumerator<&Account::keys>());
    return table;
}

// Its default member is a property without arguments that gives an Account, as a
// recordset's default member is its Fields collection.
class Sheet : public automation::Dispatch<Sheet>
{
public:
    // Cells takes no arguments and returns an Account, so any arguments given to a Sheet's default
    // member pass on to that Account's own default Item.
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Sheet>;
        static const automation::MemberTable table(
            QStringLiteral("Sheet"), {M::get<&Sheet::cells>("Cells")}, QStringLiteral("Cells"));
        return table;
    }
    Account* cells() { return &m_cells; }
    // Owned by value; cells() hands out a borrowed pointer to it.
    Account m_cells;
};

// Rows of accounts: Row(i) is the default member. With the rules of a type library,
// too few arguments raise 450, and ledger(i) = v assigns the default member of row i.
template <bool WithRules> class Ledger : public automation::Dispatch<Ledger<WithRules>>
{
public:
    // Row is the default member; both call-rule options follow WithRules, so Ledger<true> and
    // Ledger<false> share code but differ in argument counting and in assignment through Row.
    static const automation::MemberTable& members()
    {
        using M = automation::Members<Ledger>;
        static const automation::MemberTable table(
            QStringLiteral("Ledger"),
            {
                M::template get<&Ledger::row>("Row", {automation::Param("index").as("RowIndex")},
                                              "Account"),
                M::template method<&Ledger::post>("Post", {"amount", automation::optional("note")}),
                M::template method<&Ledger::openRow>("OpenRow"),
            },
            QStringLiteral("Row"), nullptr,
            {.countArguments = WithRules, .assignThroughItems = WithRules});
        return table;
    }
    // Valid indexes are 0 and 1; anything else raises SubscriptOutOfRange, which the assignment
    // test sees as error 9.
    Account* row(qint32 index)
    {
        if (index < 0 || index >= qint32(rows.size()))
            throw vb::Error::runtime(vb::err::SubscriptOutOfRange);
        return &rows[std::size_t(index)];
    }
    // Deposits into row 0 only; a missing note becomes an empty string.
    void post(double amount, const vb::Variant& note)
    {
        rows[0].deposit(amount, automation::isMissing(note) ? QString() : vb::toString(note));
    }
    Account* openRow()
    {
        // Counts calls so a test can prove a refused Let never ran this method.
        ++opened;
        return &rows[0];
    }
    std::array<Account, 2> rows;
    int opened = 0;
};

// An object without a member table, written by hand.
class Plain : public vb::Object
{
public:
    // Has no member table, so memberTableOf returns null and defaultValue raises 438.
    QString typeName() const override { return QStringLiteral("Plain"); }
};

// Default members leading to another object, then to a value.
class Outer : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("Outer"); }
    // Answers only the empty name (the default member), ignoring call type and arguments, with a
    // new owning Owner whose own default Name then yields "Ada"; any named member raises
    // ObjectDoesNotSupport.
    vb::Variant invoke(const QString& name, vb::CallType, std::span<vb::Variant>) override
    {
        if (!name.isEmpty())
            throw vb::Error::runtime(vb::err::ObjectDoesNotSupport);
        return vb::Variant::fromObject(std::make_shared<Owner>());
    }
};

// Shorthand for a string Variant built from a UTF-16 literal.
vb::Variant S(const char16_t* s)
{
    return vb::Variant(s);
}

} // namespace

// Each slot is one test; a slot ending in _data supplies table rows to the slot of the same name
// without it.
class TestAutomation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void propertiesByName();
    void arguments_data();
    void arguments();
    void byRefWriteBack();
    void defaultMemberAndIndexedLet();
    void objectsReturned();
    void enumeration();
    void memberListAsData();
    void registry();
    void callRules_data();
    void callRules();
    void assignmentThroughItems();
    void namedTypes();
};

void TestAutomation::propertiesByName()
{
    Account a;
    std::vector<vb::Variant> v{S(u"Savings")};
    // Member names match regardless of case: "NAME", "name" and "Name" all reach the same entries.
    a.invoke(QStringLiteral("NAME"), vb::CallType::PropertyLet, v);
    QCOMPARE(a.m_name, QStringLiteral("Savings"));
    QCOMPARE(a.invoke(QStringLiteral("name"), vb::CallType::PropertyGet, {}).string(),
             QStringLiteral("Savings"));
    // A property read with method-call syntax, and a method called as a property.
    QCOMPARE(a.invoke(QStringLiteral("Name"), vb::CallType::Method, {}).string(),
             QStringLiteral("Savings"));
    QVERIFY(a.invoke(QStringLiteral("Clone"), vb::CallType::PropertyGet, {}).isObject());
    QCOMPARE(a.typeName(), QStringLiteral("Account"));

    // An unknown name and a Let on a get-only property both raise 438.
    QCOMPARE(errorNumber([&] { a.invoke(QStringLiteral("Missing"), vb::CallType::Method, {}); }),
             438);
    // Balance has no Let.
    QCOMPARE(errorNumber([&] {
                 std::vector<vb::Variant> x{vb::Variant::fromLong(1)};
                 a.invoke(QStringLiteral("Balance"), vb::CallType::PropertyLet, x);
             }),
             438);
}

// Each row gives the arguments, the expected error, and the balance and note afterwards; failed
// rows keep balance 0 and note "unset", which shows conversion fails before deposit runs.
void TestAutomation::arguments_data()
{
    QTest::addColumn<QList<vb::Variant>>("args");
    QTest::addColumn<int>("error");
    QTest::addColumn<double>("balance");
    QTest::addColumn<QString>("note");

    // Passing this marker differs from leaving an argument out only where call rules count
    // arguments.
    const vb::Variant missing = automation::missing();
    QTest::newRow("all given") << QList<vb::Variant>{vb::Variant(2.5), S(u"pay")} << 0 << 2.5
                               << "pay";
    QTest::newRow("optional omitted takes default")
        << QList<vb::Variant>{vb::Variant(2.5)} << 0 << 2.5 << "none";
    QTest::newRow("optional passed as missing")
        << QList<vb::Variant>{vb::Variant(2.5), missing} << 0 << 2.5 << "none";
    // "1.25" converts to the Double amount and the Long 7 converts to the String note "7".
    QTest::newRow("text converted")
        << QList<vb::Variant>{S(u"1.25"), vb::Variant::fromLong(7)} << 0 << 1.25 << "7";
    QTest::newRow("text not a number") << QList<vb::Variant>{S(u"abc")} << 13 << 0.0 << "unset";
    QTest::newRow("Null to a number")
        << QList<vb::Variant>{vb::Variant::null()} << 94 << 0.0 << "unset";
    QTest::newRow("required left out") << QList<vb::Variant>{} << 449 << 0.0 << "unset";
    QTest::newRow("required passed as missing")
        << QList<vb::Variant>{missing} << 449 << 0.0 << "unset";
    QTest::newRow("too many") << QList<vb::Variant>{vb::Variant(1.0), S(u"a"), S(u"b")} << 450
                              << 0.0 << "unset";
}

void TestAutomation::arguments()
{
    QFETCH(QList<vb::Variant>, args);
    QFETCH(int, error);
    QFETCH(double, balance);
    QFETCH(QString, note);

    Account a;
    // Copied into a vector because invoke takes a mutable span that it may write back into.
    std::vector<vb::Variant> v(args.begin(), args.end());
    vb::Variant result;
    QCOMPARE(
        errorNumber([&] { result = a.invoke(QStringLiteral("deposit"), vb::CallType::Method, v); }),
        error);
    QCOMPARE(a.m_balance.toDouble(), balance);
    QCOMPARE(a.m_lastNote, note);
    // The return value is checked only on success, when it equals the new balance.
    if (!error)
        QCOMPARE(vb::toDouble(result), balance);
}

void TestAutomation::byRefWriteBack()
{
    Account a;
    std::vector<vb::Variant> v{vb::Variant::fromLong(1), S(u"two")};
    a.invoke(QStringLiteral("Swap"), vb::CallType::Method, v);
    QCOMPARE(v[0].string(), QStringLiteral("two"));
    QCOMPARE(vb::toLong(v[1]), 1);

    // Any number of arguments.
    std::vector<vb::Variant> n{vb::Variant::fromLong(1), vb::Variant(2.5), S(u"3")};
    // 1 + 2.5 + "3" (converted to 3) gives 6.5.
    QCOMPARE(vb::toDouble(a.invoke(QStringLiteral("Sum"), vb::CallType::Method, n)), 6.5);
    QCOMPARE(vb::toDouble(a.invoke(QStringLiteral("Sum"), vb::CallType::Method, {})), 0.0);

    // A free function listed as a member.
    a.m_name = QStringLiteral("ab");
    std::vector<vb::Variant> t{vb::Variant::fromLong(3)};
    QCOMPARE(a.invoke(QStringLiteral("Describe"), vb::CallType::Method, t).string(),
             QStringLiteral("ababab"));
}

void TestAutomation::defaultMemberAndIndexedLet()
{
    Account a;
    // a("x") = 5 : the default member with an index.
    std::vector<vb::Variant> let{S(u"x"), vb::Variant::fromLong(5)};
    // An empty name addresses the default member Item, with "x" as key and 5 as the value.
    a.invoke(QString(), vb::CallType::PropertyLet, let);
    std::vector<vb::Variant> key{S(u"X")};
    QVERIFY(a.invoke(QString(), vb::CallType::PropertyGet, key).isEmpty()); // keys keep case
    std::vector<vb::Variant> key2{S(u"x")};
    QCOMPARE(vb::toLong(a.invoke(QStringLiteral("item"), vb::CallType::PropertyGet, key2)), 5);
    // a.Item = 7 : the value is the last argument, the index left out takes its default.
    std::vector<vb::Variant> let2{vb::Variant::fromLong(7)};
    a.invoke(QStringLiteral("Item"), vb::CallType::PropertyLet, let2);
    QCOMPARE(vb::toLong(a.m_items.value(QStringLiteral("main"))), 7);
    // defaultValue reads Item with its default key "main", which holds 7.
    QCOMPARE(vb::toLong(automation::defaultValue(vb::Variant::fromBorrowed(&a))), 7);
    // A Let with no arguments has no value to assign, so it raises 450.
    QCOMPARE(errorNumber([&] { a.invoke(QStringLiteral("Item"), vb::CallType::PropertyLet, {}); }),
             450);

    // sheet("k") and sheet("k") = 9: the arguments go on to the Account's default Item.
    Sheet sheet;
    std::vector<vb::Variant> put{S(u"k"), vb::Variant::fromLong(9)};
    // Cells takes nothing, so "k" and 9 flow on to the Account's Item Let.
    sheet.invoke(QString(), vb::CallType::PropertyLet, put);
    QCOMPARE(vb::toLong(sheet.m_cells.m_items.value(QStringLiteral("k"))), 9);
    std::vector<vb::Variant> read{S(u"k")};
    QCOMPARE(vb::toLong(sheet.invoke(QString(), vb::CallType::PropertyGet, read)), 9);
    // Calling Cells with method syntax also forwards "k" to Item.
    QCOMPARE(vb::toLong(sheet.invoke(QStringLiteral("Cells"), vb::CallType::Method, read)), 9);
    // A value property given arguments is still an error.
    QCOMPARE(
        errorNumber([&] { a.invoke(QStringLiteral("Name"), vb::CallType::PropertyGet, read); }),
        450);
    // Balance has no Let at all, so extra arguments still give 438 rather than 450.
    std::vector<vb::Variant> put2{S(u"k"), S(u"v")};
    QCOMPARE(
        errorNumber([&] { a.invoke(QStringLiteral("Balance"), vb::CallType::PropertyLet, put2); }),
        438);

    // A default member that gives an object is followed to its value.
    const vb::Variant outer = vb::Variant::fromObject(std::make_shared<Outer>());
    // Outer's default gives an Owner, whose default gives "Ada"; a plain number passes through
    // unchanged, Nothing raises 424 and Plain raises 438.
    QCOMPARE(automation::defaultValue(outer).string(), QStringLiteral("Ada"));
    QCOMPARE(vb::toLong(automation::defaultValue(vb::Variant::fromLong(3))), 3);
    QCOMPARE(errorNumber([] { automation::defaultValue(vb::Variant::nothing()); }), 424);
    Plain p;
    QCOMPARE(errorNumber([&] { automation::defaultValue(vb::Variant::fromBorrowed(&p)); }), 438);
}

void TestAutomation::objectsReturned()
{
    auto a = std::make_shared<Account>();
    a->m_name = QStringLiteral("Main");
    vb::Variant av = vb::Variant::fromObject(a);

    // Returned by value with ownership: lives on its own.
    const vb::Variant copy =
        automation::invokeMember(av, QStringLiteral("Clone"), vb::CallType::Method);
    // Clone's shared_ptr result is held owning, while the borrowed Owner below is not.
    QVERIFY(copy.object().isOwning());
    QCOMPARE(
        automation::invokeMember(copy, QStringLiteral("Name"), vb::CallType::PropertyGet).string(),
        QStringLiteral("Main copy"));

    // Returned borrowed: the owner keeps it, and once the owner is gone it reads as dead.
    const vb::Variant owner =
        automation::invokeMember(av, QStringLiteral("Owner"), vb::CallType::PropertyGet);
    QVERIFY(!owner.object().isOwning());
    QCOMPARE(automation::defaultValue(owner).string(), QStringLiteral("Ada"));

    // Set with an object; Let with a number goes to the same property and is refused by it.
    std::vector<vb::Variant> set{copy};
    a->invoke(QStringLiteral("Partner"), vb::CallType::PropertySet, set);
    // Set stores the very same object, compared by identity.
    QVERIFY(a->m_partner.object() == copy.object());
    std::vector<vb::Variant> bad{vb::Variant::fromLong(1)};
    QCOMPARE(
        errorNumber([&] { a->invoke(QStringLiteral("Partner"), vb::CallType::PropertyLet, bad); }),
        424);

    // Both strong references must go, the pointer and the Variant, before the borrowed Owner
    // reports dead.
    a.reset();
    av = vb::Variant();
    QVERIFY(owner.object().isDead());
    // Calling through a dead borrowed object raises 424, as does calling a member on a non-object
    // value.
    QCOMPARE(errorNumber([&] {
                 automation::invokeMember(owner, QStringLiteral("Name"), vb::CallType::PropertyGet);
             }),
             424);
    QCOMPARE(errorNumber([] {
                 automation::invokeMember(vb::Variant::fromLong(1), QStringLiteral("Name"),
                                          vb::CallType::PropertyGet);
             }),
             424);
}

void TestAutomation::enumeration()
{
    Account a;
    a.m_items.insert(QStringLiteral("b"), vb::Variant());
    a.m_items.insert(QStringLiteral("a"), vb::Variant());
    const QVector<vb::Variant> items = a.enumerate();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items[0].string(), QStringLiteral("a"));
    QCOMPARE(items[1].string(), QStringLiteral("b"));
    Owner o;
    // Owner has no enumerator, so enumerating it raises 451.
    QCOMPARE(errorNumber([&] { o.enumerate(); }), 451);
}

void TestAutomation::memberListAsData()
{
    Account a;
    // memberTableOf returns null for an object without a table and for nullptr.
    const automation::MemberTable* t = automation::memberTableOf(&a);
    QVERIFY(t);
    QCOMPARE(t->typeName(), QStringLiteral("Account"));
    QCOMPARE(t->defaultMember(), QStringLiteral("Item"));
    QVERIFY(t->canEnumerate());
    Plain p;
    QVERIFY(!automation::memberTableOf(&p));
    QVERIFY(!automation::memberTableOf(nullptr));

    const QList<automation::MemberInfo> list = t->memberInfos();
    // The count is the Account table's thirteen entries, with each accessor of a shared name
    // counted separately.
    QCOMPARE(list.size(), 13);
    // Falls back to a default MemberInfo so a failed lookup fails the comparisons rather than
    // crashing.
    auto find = [&](const QString& name, MemberKind kind) {
        for (const auto& m : list)
            if (m.name == name && m.kind == kind)
                return m;
        return automation::MemberInfo{};
    };

    const automation::MemberInfo deposit = find(QStringLiteral("Deposit"), MemberKind::Method);
    // Type names come from the C++ types: double gives Double, QString gives String, Currency
    // gives Currency, object pointers and shared_ptrs give Object, and qint32 gives Long.
    QCOMPARE(deposit.returnType, QStringLiteral("Double"));
    QCOMPARE(deposit.params.size(), 2);
    QCOMPARE(deposit.params[0].name, QStringLiteral("amount"));
    QCOMPARE(deposit.params[0].type, QStringLiteral("Double"));
    QVERIFY(!deposit.params[0].optional);
    QCOMPARE(deposit.params[1].type, QStringLiteral("String"));
    QVERIFY(deposit.params[1].optional);
    QVERIFY(deposit.params[1].hasDefault);
    // Only amount is required; note is optional with a default.
    QCOMPARE(deposit.requiredCount(), 1);

    const automation::MemberInfo swap = find(QStringLiteral("Swap"), MemberKind::Method);
    QCOMPARE(swap.returnType, QString());
    QVERIFY(swap.params[0].byRef);
    QCOMPARE(swap.params[0].type, QStringLiteral("Variant"));

    const automation::MemberInfo setName = find(QStringLiteral("Name"), MemberKind::PropertyLet);
    QCOMPARE(setName.params.size(), 1);
    // A Let's value parameter is named "value", and a const reference is not reported as byRef.
    QCOMPARE(setName.params[0].name, QStringLiteral("value"));
    QVERIFY(!setName.params[0].byRef); // const reference
    QCOMPARE(find(QStringLiteral("Name"), MemberKind::PropertyGet).returnType,
             QStringLiteral("String"));
    QCOMPARE(find(QStringLiteral("Balance"), MemberKind::PropertyGet).returnType,
             QStringLiteral("Currency"));
    QCOMPARE(find(QStringLiteral("Owner"), MemberKind::PropertyGet).returnType,
             QStringLiteral("Object"));
    QCOMPARE(find(QStringLiteral("Clone"), MemberKind::Method).returnType,
             QStringLiteral("Object"));
    QVERIFY(find(QStringLiteral("Sum"), MemberKind::Method).paramArray);
    QVERIFY(find(QStringLiteral("Item"), MemberKind::PropertyGet).isDefault);
    QVERIFY(!find(QStringLiteral("Name"), MemberKind::PropertyGet).isDefault);
    QCOMPARE(find(QStringLiteral("Describe"), MemberKind::Method).params[0].type,
             QStringLiteral("Long"));

    // The kinds map to the attribute words used in a type library.
    QCOMPARE(automation::memberKindText(MemberKind::PropertyGet), QStringLiteral("propget"));
    QCOMPARE(automation::memberKindText(MemberKind::PropertyLet), QStringLiteral("propput"));
    QCOMPARE(automation::memberKindText(MemberKind::PropertySet), QStringLiteral("propputref"));
    QCOMPARE(automation::memberKindText(MemberKind::Method), QStringLiteral("method"));
}

void TestAutomation::registry()
{
    auto& reg = automation::ClassRegistry::instance();
    // The registry is a process-wide singleton, so this test unregisters both names before it ends
    // and later tests see neither.
    reg.registerClass(QStringLiteral("Test.Account"), [] { return std::make_shared<Account>(); });
    // Lookup ignores case while classNames keeps the spelling given at registration.
    QVERIFY(reg.contains(QStringLiteral("test.account")));
    QVERIFY(reg.classNames().contains(QStringLiteral("Test.Account")));

    const vb::Variant one = automation::createObject(QStringLiteral("TEST.ACCOUNT"));
    const vb::Variant two = automation::createObject(QStringLiteral("Test.Account"));
    QVERIFY(one.object().isOwning());
    QCOMPARE(one.object().get()->typeName(), QStringLiteral("Account"));
    // Each createObject call runs the factory again.
    QVERIFY(!(one.object() == two.object())); // a new instance each time

    // An unknown name, an empty name, a factory that returns null and an unregistered name all
    // raise 429.
    QCOMPARE(errorNumber([] { automation::createObject(QStringLiteral("WScript.Shell")); }), 429);
    QCOMPARE(errorNumber([] { automation::createObject(QString()); }), 429);
    reg.registerClass(QStringLiteral("Test.Broken"), [] { return std::shared_ptr<vb::Object>(); });
    QCOMPARE(errorNumber([] { automation::createObject(QStringLiteral("Test.Broken")); }), 429);
    reg.unregisterClass(QStringLiteral("test.ACCOUNT"));
    QCOMPARE(errorNumber([] { automation::createObject(QStringLiteral("Test.Account")); }), 429);
    reg.unregisterClass(QStringLiteral("Test.Broken"));
    // Objects made before stay usable.
    QCOMPARE(one.object().get()->typeName(), QStringLiteral("Account"));
}

// "counted" rows run against Ledger<true>, "each" rows against Ledger<false>; only the
// argument-counting rule separates the 450 and 449 outcomes.
void TestAutomation::callRules_data()
{
    QTest::addColumn<bool>("withRules");
    QTest::addColumn<QList<vb::Variant>>("args");
    QTest::addColumn<int>("error");
    const vb::Variant missing = automation::missing();
    QTest::newRow("counted: left out") << true << QList<vb::Variant>{} << 450;
    QTest::newRow("counted: passed as missing") << true << QList<vb::Variant>{missing} << 449;
    QTest::newRow("counted: optional left out") << true << QList<vb::Variant>{S(u"2")} << 0;
    QTest::newRow("counted: too many")
        << true << QList<vb::Variant>{S(u"2"), S(u"a"), S(u"b")} << 450;
    QTest::newRow("each: left out") << false << QList<vb::Variant>{} << 449;
    QTest::newRow("each: passed as missing") << false << QList<vb::Variant>{missing} << 449;
}

void TestAutomation::callRules()
{
    QFETCH(bool, withRules);
    QFETCH(QList<vb::Variant>, args);
    QFETCH(int, error);
    std::vector<vb::Variant> v(args.begin(), args.end());
    Ledger<true> counted;
    Ledger<false> each;
    // Only counted rows can succeed, so the balance is checked on counted alone: "2" converts to
    // 2.0.
    vb::Object& ledger = withRules ? static_cast<vb::Object&>(counted) : each;
    QCOMPARE(errorNumber([&] { ledger.invoke(QStringLiteral("Post"), vb::CallType::Method, v); }),
             error);
    if (!error)
        QCOMPARE(counted.rows[0].m_balance.toDouble(), 2.0);

    // A required argument passed by reference as missing is refused as well.
    Account a;
    // A missing marker in a by-reference required slot raises 449, and the untouched second
    // argument shows nothing was written back.
    std::vector<vb::Variant> swap{automation::missing(), S(u"x")};
    QCOMPARE(errorNumber([&] { a.invoke(QStringLiteral("Swap"), vb::CallType::Method, swap); }),
             449);
    QCOMPARE(swap[1].string(), QStringLiteral("x"));
}

void TestAutomation::assignmentThroughItems()
{
    // ledger(1) = 5 and ledger.Row(1, "k") = 6: the row's default member takes the rest.
    Ledger<true> ledger;
    // ledger(1) = 5 resolves Row(1) to row 1, whose default Item Let stores 5 under its default
    // key "main".
    std::vector<vb::Variant> put{vb::Variant::fromLong(1), vb::Variant::fromLong(5)};
    ledger.invoke(QString(), vb::CallType::PropertyLet, put);
    QCOMPARE(vb::toLong(ledger.rows[1].m_items.value(QStringLiteral("main"))), 5);
    // Index 1 goes to Row; "k" and 6 go to the row's Item Let.
    std::vector<vb::Variant> keyed{vb::Variant::fromLong(1), S(u"k"), vb::Variant::fromLong(6)};
    ledger.invoke(QStringLiteral("Row"), vb::CallType::PropertyLet, keyed);
    QCOMPARE(vb::toLong(ledger.rows[1].m_items.value(QStringLiteral("k"))), 6);
    // The row's own errors come through.
    std::vector<vb::Variant> past{vb::Variant::fromLong(7), vb::Variant::fromLong(5)};
    // Row(7) raises the row bounds error, 9, through the assignment.
    QCOMPARE(errorNumber([&] { ledger.invoke(QString(), vb::CallType::PropertyLet, past); }), 9);

    // Without the rule the class has no such assignment.
    Ledger<false> plain;
    std::vector<vb::Variant> again{vb::Variant::fromLong(1), vb::Variant::fromLong(5)};
    // Without assignThroughItems the Let raises 438 and leaves the row empty.
    QCOMPARE(errorNumber([&] { plain.invoke(QString(), vb::CallType::PropertyLet, again); }), 438);
    QVERIFY(plain.rows[1].m_items.isEmpty());

    // A method that gives an object is not called on the way: a refused assignment
    // changes nothing.
    std::vector<vb::Variant> viaMethod{S(u"k"), vb::Variant::fromLong(1)};
    // OpenRow is a method, so a Let through it is refused with 438 before openRow runs, and opened
    // stays 0.
    QCOMPARE(errorNumber([&] {
                 ledger.invoke(QStringLiteral("OpenRow"), vb::CallType::PropertyLet, viaMethod);
             }),
             438);
    QCOMPARE(ledger.opened, 0);
    QVERIFY(!ledger.rows[0].m_items.contains(QStringLiteral("k")));
}

void TestAutomation::namedTypes()
{
    // Lookup by "row" shows that find also ignores case.
    const automation::MemberEntry* row =
        Ledger<true>::members().find(QStringLiteral("row"), vb::CallType::PropertyGet);
    QVERIFY(row);
    QCOMPARE(row->info.returnType, QStringLiteral("Account"));
    QCOMPARE(row->info.params.at(0).type, QStringLiteral("RowIndex"));
    QCOMPARE(row->info.params.at(0).name, QStringLiteral("index"));
    QVERIFY(row->info.isDefault);
    const automation::MemberEntry* post =
        Ledger<true>::members().find(QStringLiteral("Post"), vb::CallType::Method);
    // A parameter given only a name, with no C++ type to fix it, is reported as Variant.
    QCOMPARE(post->info.params.at(1).type, QStringLiteral("Variant"));
    QVERIFY(post->info.params.at(1).optional);
}

// Runs without a GUI; the moc include is needed because the Q_OBJECT class is defined in this
// .cpp.
QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
