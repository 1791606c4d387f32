// The check in an init() defined outside its class.
#include "tests/support/ProcessLocaleCheck.h"

class TestOutOfLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void dates();
};

void TestOutOfLine::init()
{
    VOR_CHECK_PROCESS_LOCALE();
    setUpSomething();
}
