/*
 * Tests the protect module, which seals strings with a key kept in a key folder and opens them
 * again. Before each test, init points the key folder at "cfg" inside one temporary directory that
 * lives as long as the test object. A key made by one test therefore stays for the next, unless a
 * test switches to its own folder. cleanupTestCase sets the folder back to empty. The tests cover
 * round trips, empty input, the key file's size and permissions, values read back unchanged, and
 * failures while writing or reading the key.
 */
#include "platform/protect/Protect.h"
#include "platform/vb/Error.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        // Whatever the clear text holds, including ';' and '=' from the separators row, none of it
        // appears in the sealed text.
        QVERIFY(!sealed.contains(clear));
        QVERIFY(!sealed.contains(QLatin1Char(';')));
        QVERIFY(!sealed.contains(QLatin1Char('=')));
        bool ok = false;
        QCOMPARE(protect::unprotect(sealed, &ok), clear);
        QVERIFY(ok);
    }

    void freshNonceEachTime()
    {
        // Two seals of the same clear text differ, so each call adds something new to the result.
        QVERIFY(protect::protect(QStringLiteral("pw")) != protect::protect(QStringLiteral("pw")));
    }

    // Empty input gives an empty result, not a sealed empty string.
    void emptyStaysEmpty() { QCOMPARE(protect::protect(QString()), QString()); }

    void keyFileIsPrivate()
    {
        protect::protect(QStringLiteral("pw"));
        QFile key(m_dir.filePath(QStringLiteral("cfg/protect.key")));
        QVERIFY(key.exists());
        // The key file holds 32 bytes and only its owner may read it.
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
        // A value not in the sealed form comes back as stored, with ok set to true.
        QCOMPARE(protect::unprotect(QStringLiteral("oldclear"), &ok), QStringLiteral("oldclear"));
        QVERIFY(ok);
    }

    void undecryptableTakenAsStored_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("garbage") << QStringLiteral("vorp1:!!!");
        QTest::newRow("short") << QStringLiteral("vorp1:AAAA");
        // An empty value tells the test body to build a real seal and then alter it.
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
        // A value that cannot be opened comes back unchanged, and ok is set to false.
        QCOMPARE(protect::unprotect(value, &ok), value);
        QVERIFY(!ok);
    }

    void otherKeyCannotOpen()
    {
        const QString sealed = protect::protect(QStringLiteral("pw"));
        QTemporaryDir other;
        // The seal made with the first folder's key is now opened from a folder that has no key.
        protect::setKeyFolder(other.path());
        bool ok = true;
        QCOMPARE(protect::unprotect(sealed, &ok), sealed);
        QVERIFY(!ok);
        // The missing key is not created by a read.
        QVERIFY(!QFile::exists(other.filePath(QStringLiteral("protect.key"))));
    }

    // A key that cannot be written (a full disk) raises and leaves no key file; an
    // empty key file, which earlier versions left that way, gives way to a new key.
    void keyOnAFullDisk()
    {
        testsupport::SmallDisk disk;
        // Skips the test, giving the reason, where no small disk can be mounted.
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        // The key folder is set before it is created. Filling the disk leaves no room for a key.
        protect::setKeyFolder(disk.filePath(QStringLiteral("cfg")));
        QVERIFY(QDir().mkpath(disk.filePath(QStringLiteral("cfg"))));
        QVERIFY(disk.fill());
        try {
            protect::protect(QStringLiteral("pw"));
            QFAIL("protected without a key");
        } catch (const vb::Error& e) {
            // The error is number 61, and its description names the key file.
            QCOMPARE(e.number(), 61);
            QVERIFY2(e.description().contains(QLatin1String("protect.key")),
                     qPrintable(e.description()));
        }
        const QString key = disk.filePath(QStringLiteral("cfg/protect.key"));
        QVERIFY(!QFile::exists(key));
        // The failed write leaves no file in the folder, hidden or not.
        QCOMPARE(QDir(disk.filePath(QStringLiteral("cfg"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        // Once the disk has room again, protect writes a 32-byte key, and that key opens the new
        // seal.
        disk.drain();
        const QString sealed = protect::protect(QStringLiteral("pw"));
        QCOMPARE(QFileInfo(key).size(), 32);
        QCOMPARE(protect::unprotect(sealed), QStringLiteral("pw"));
    }

    void emptyKeyFileReplaced()
    {
        QTemporaryDir other;
        protect::setKeyFolder(other.path());
        const QString key = other.filePath(QStringLiteral("protect.key"));
        QFile f(key);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        bool ok = true;
        // An empty key file cannot open a value in the sealed form, so the value comes back
        // unchanged with ok false. The next protect call replaces the empty file with a 32-byte
        // key.
        QCOMPARE(protect::unprotect(
                     QStringLiteral("vorp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), &ok),
                 QStringLiteral("vorp1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"));
        QVERIFY(!ok);
        const QString sealed = protect::protect(QStringLiteral("pw"));
        QCOMPARE(QFileInfo(key).size(), 32);
        QCOMPARE(protect::unprotect(sealed, &ok), QStringLiteral("pw"));
        QVERIFY(ok);
    }

    void damagedKeyRaises()
    {
        QTemporaryDir other;
        protect::setKeyFolder(other.path());
        QFile f(other.filePath(QStringLiteral("protect.key")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("short");
        f.close();
        // Unlike an empty key file, a 5-byte key file is not replaced, and protect throws
        // vb::Error.
        QVERIFY_THROWS_EXCEPTION(vb::Error, protect::protect(QStringLiteral("pw")));
    }
};

QTEST_GUILESS_MAIN(TestProtect)
#include "tst_protect.moc"
