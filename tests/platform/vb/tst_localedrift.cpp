// The fixture of the process-locale check of each test function: the first function
// changes the process's locale and leaves it so, as a careless test would; the check
// at the start of the next must fail it, naming what changed.
#include "tests/support/ProcessLocaleCheck.h"

#include <QtTest>

#include <clocale>

class TestLocaleDrift : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { VOR_CHECK_PROCESS_LOCALE(); }
    void changesTheLocale() { QVERIFY(std::setlocale(LC_NUMERIC, "C")); }
    void afterTheChange() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(TestLocaleDrift)
#include "tst_localedrift.moc"
