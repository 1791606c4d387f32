#include <QtTest>
class Testformatrange : public QObject { Q_OBJECT };
QTEST_MAIN(Testformatrange)
#include "tst_formatrange.moc"
