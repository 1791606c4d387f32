#pragma once

// A test that runs under a desktop's locale (vor_add_test's LOCALES) proves something only
// while its process is in that locale. ProcessLocaleCheck.cpp stops the run at start when
// the locale is not installed; each test function checks again as it starts, so that one
// function that changes the process's locale and leaves it so (setlocale) cannot let those
// after it pass under another one. vor_add_test refuses a LOCALES test whose init() does
// not start with VOR_CHECK_PROCESS_LOCALE().

#include <QString>
#include <QTest>

namespace vortest {

// Empty while the process is in the locale its run was started in (VOR_TEST_LOCALE), or
// when the run names none; else what changed.
QString processLocaleDrift();

} // namespace vortest

// The first statement of the test class's init(): fails the function about to run when
// the process is no longer in its run's locale.
#define VOR_CHECK_PROCESS_LOCALE()                                                                 \
    do {                                                                                           \
        const QString vorDrift = vortest::processLocaleDrift();                                    \
        QVERIFY2(vorDrift.isEmpty(), qPrintable(vorDrift));                                        \
    } while (false)
