// The check, but after a step that may itself depend on the locale.
#include "tests/support/ProcessLocaleCheck.h"

class TestLate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        loadFixtures();
        VOR_CHECK_PROCESS_LOCALE();
    }
    void numbers();
};
