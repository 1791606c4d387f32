// A test class under a process locale whose functions never check it.
class TestUnchecked : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { resetEverything(); }
    void numbers();
};
