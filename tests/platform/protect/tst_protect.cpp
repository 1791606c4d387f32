#include "platform/protect/Protect.h"
#include "platform/vb/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProtect : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() { protect::setKeyFolder(m_dir.filePath(QStringLiteral("cfg"))); }
    void cleanupTestCase() { protect::setKeyFolder({}); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("clear");
        QTest::newRow("plain") << QStringLiteral("secret");
        QTest::newRow("turkish") << QStringLiteral("şifreİĞ");
        QTest::newRow("separators") << QStringLiteral("a;b=c'\"");
        QTest::newRow("long") << QString(500, QLatin1Char('x'));
    }
    void roundTrip()
    {
        QFETCH(QString, clear);
        const QString sealed = protect::protect(clear);
        QVERIFY(protect::isProtected(sealed));
        QVERIFY(!sealed.contains(clear));
        QVERIFY(!sealed.contains(QLatin1Char(';')));
        QVERIFY(!sealed.contains(QLatin1Char('=')));
        bool ok = false;
        QCOMPARE(protect::unprotect(sealed, &ok), clear);
        QVERIFY(ok);
    }

    void freshNonceEachTime()
    {
        QVERIFY(protect::protect(QStringLiteral("pw")) != protect::protect(QStringLiteral("pw")));
    }

    void emptyStaysEmpty() { QCOMPARE(protect::protect(QString()), QString()); }

    void keyFileIsPrivate()
    {
        protect::protect(QStringLiteral("pw"));
        QFile key(m_dir.filePath(QStringLiteral("cfg/protect.key")));
        QVERIFY(key.exists());
        QCOMPARE(key.size(), 32);
        const auto perms = key.permissions();
        QVERIFY(perms.testFlag(QFileDevice::ReadOwner));
        QVERIFY(!perms.testFlag(QFileDevice::ReadGroup));
        QVERIFY(!perms.testFlag(QFileDevice::ReadOther));
        QVERIFY(!perms.testFlag(QFileDevice::WriteOther));
    }

    void clearValueReadAsStored()
    {
        bool ok = false;
        QCOMPARE(protect::unprotect(QStringLiteral("oldclear"), &ok), QStringLiteral("oldclear"));
        QVERIFY(ok);
    }

    void undecryptableTakenAsStored_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("garbage") << QStringLiteral("vorp1:!!!");
        QTest::newRow("short") << QStringLiteral("vorp1:AAAA");
        QTest::newRow("tampered") << QString();
    }
    void undecryptableTakenAsStored()
    {
        QFETCH(QString, value);
        if (value.isEmpty()) {
            value = protect::protect(QStringLiteral("pw"));
            // Change one character inside the sealed bytes, away from the end whose
            // spare bits a decoder may ignore.
            const qsizetype at = value.size() - 6;
            value[at] = value[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        }
        bool ok = true;
        QCOMPARE(protect::unprotect(value, &ok), value);
        QVERIFY(!ok);
    }

    void otherKeyCannotOpen()
    {
        const QString sealed = protect::protect(QStringLiteral("pw"));
        QTemporaryDir other;
        protect::setKeyFolder(other.path());
        bool ok = true;
        QCOMPARE(protect::unprotect(sealed, &ok), sealed);
        QVERIFY(!ok);
        // The missing key is not created by a read.
        QVERIFY(!QFile::exists(other.filePath(QStringLiteral("protect.key"))));
    }

    void damagedKeyRaises()
    {
        QTemporaryDir other;
        protect::setKeyFolder(other.path());
        QFile f(other.filePath(QStringLiteral("protect.key")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("short");
        f.close();
        QVERIFY_THROWS_EXCEPTION(vb::Error, protect::protect(QStringLiteral("pw")));
    }
};

QTEST_GUILESS_MAIN(TestProtect)
#include "tst_protect.moc"
