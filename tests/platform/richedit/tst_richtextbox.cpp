#include <QtTest>
class Testrichtextbox : public QObject { Q_OBJECT };
QTEST_MAIN(Testrichtextbox)
#include "tst_richtextbox.moc"
