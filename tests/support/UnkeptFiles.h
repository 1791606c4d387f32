#pragma once

// Report files the programs refuse because they could not keep all a file holds (a group
// chain they have no place for, a second list where they read one), each with the
// message naming the element and its line: one table for every program that opens a
// report file, so that none lets such a file through and saves it smaller.

#include <QString>
#include <QTest>

namespace unkeptfiles {

// Adds a row per file to the current test's data: the fixture's name under
// tests/data/report, and the message. The test has made two text columns for them.
inline void addRows()
{
    QTest::newRow("a body beside a header and a footer")
        << QStringLiteral("broken-chain-body-header.vor")
        << QStringLiteral("HEADER cannot be kept: group \"MAIN\" has a BODY, and a group with "
                          "a body has no header or footer (line 20, column 1)");
    QTest::newRow("a middle group with a body and a nested group")
        << QStringLiteral("broken-chain-body-group.vor")
        << QStringLiteral("GROUP cannot be kept: group \"Category\" has a BODY, and a group "
                          "with a body holds no group inside it (line 50, column 1)");
    QTest::newRow("a second top-level group")
        << QStringLiteral("broken-chain-two-groups.vor")
        << QStringLiteral("GROUP cannot be kept: the report holds one top-level group, "
                          "\"MAIN\", already (line 21, column 1)");
    QTest::newRow("a second list of objects in a body")
        << QStringLiteral("broken-two-objects.vor")
        << QStringLiteral("OBJECTS cannot be kept: the BODY of group \"MAIN\" has one already "
                          "(line 19, column 1)");
}

} // namespace unkeptfiles
