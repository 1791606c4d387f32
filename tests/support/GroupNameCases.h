#pragma once

// The names a group may and may not be given, and why not: one table for the rule of
// group names and for every command that names a group (Insert Group, Group Properties).
// The names are for a report whose groups are "Customers" and, inside it, "MAIN"
// (groupNameReport); a new group takes the name, or MAIN is renamed to it.

#include "report/VorGroup.h"
#include "report/Vorbook.h"
#include "tests/support/NameCases.h"

#include <QList>
#include <QString>
#include <QTest>

namespace groupnames {

struct Case
{
    const char* row;
    QString typed;
    // Why a new group cannot take the name, and why MAIN cannot; empty: it can.
    QString asNew;
    QString asMain;
    // The name the group gets when it can.
    QString given;
};

inline QList<Case> cases()
{
    const QString blank = QStringLiteral("Name cannot be blank");
    const QString digit = QStringLiteral("Name must begin with a letter or underscore");
    const QString tooLong = QStringLiteral("Name cannot be longer than 15 characters");
    const QString customers = QStringLiteral("Group 'Customers' already exists");
    const QString main = QStringLiteral("Group 'MAIN' already exists");
    QList<Case> all = {
        {"empty", QString(), blank, blank, {}},
        {"blanks only", QStringLiteral("   "), blank, blank, {}},
        {"a blank inside",
         QStringLiteral("Sales 2026"),
         QStringLiteral("Name contains illegal character ( )"),
         QStringLiteral("Name contains illegal character ( )"),
         {}},
        {"a hyphen",
         QStringLiteral("a-b"),
         QStringLiteral("Name contains illegal character (-)"),
         QStringLiteral("Name contains illegal character (-)"),
         {}},
        {"a leading digit", QStringLiteral("1abc"), digit, digit, {}},
        {"23 characters", QStringLiteral("CustomerTotalsByRegion1"), tooLong, tooLong, {}},
        {"16 characters", QStringLiteral("ABCDEFGHIJKLMNOP"), tooLong, tooLong, {}},
        {"15 characters",
         QStringLiteral("ABCDEFGHIJKLMNO"),
         {},
         {},
         QStringLiteral("ABCDEFGHIJKLMNO")},
        {"another group's name", QStringLiteral("Customers"), customers, customers, {}},
        {"another group's name in other case",
         QStringLiteral("cUSTOMERS"),
         customers,
         customers,
         {}},
        {"MAIN's name in other case", QStringLiteral("main"), main, {}, QStringLiteral("main")},
        {"a free name between blanks",
         QStringLiteral("  Orders  "),
         {},
         {},
         QStringLiteral("Orders")},
        {"underscore, letters and a digit",
         QStringLiteral("_Sales2026"),
         {},
         {},
         QStringLiteral("_Sales2026")},
    };
    // The rule every name follows, its letters above all.
    for (const namecases::Case& c : namecases::cases())
        all.append({c.row, c.typed, c.why, c.why, c.why.isEmpty() ? c.typed : QString()});
    return all;
}

// The report the names are for: "Customers" around "MAIN".
inline void fillReport(Vorbook& report)
{
    VorGroup* main = report.InsertNewGroup(QStringLiteral("MAIN"), nullptr);
    report.InsertNewGroup(QStringLiteral("Customers"), main);
    report.setIsDirty(false);
}

// The rows of a data function: the typed name, why a new group cannot take it, why MAIN
// cannot, and the name given.
inline void addRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("asNew");
    QTest::addColumn<QString>("asMain");
    QTest::addColumn<QString>("given");
    for (const Case& c : cases())
        QTest::newRow(c.row) << c.typed << c.asNew << c.asMain << c.given;
}

} // namespace groupnames
