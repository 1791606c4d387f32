// A test class that checks its process locale as each function starts.
#include "tests/support/ProcessLocaleCheck.h"

class TestChecked : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { VOR_CHECK_PROCESS_LOCALE(); }
    void numbers();
};
