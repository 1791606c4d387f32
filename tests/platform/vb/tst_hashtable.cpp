// The script engine's hash table: keys hashed with the process's seed, as QHash does.
#include "platform/vb/HashTable.h"

#include <QHashSeed>
#include <QTest>

class tst_HashTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two tables made under different seeds hash the same keys apart, and each still
    // finds its own keys after the process's seed changed: keys from data cannot be
    // chosen beforehand to fall into one bucket.
    void keysAreHashedWithTheProcessSeed()
    {
        const QStringList keys{QStringLiteral("Customer"), QStringLiteral("amount"),
                               QStringLiteral(""), QStringLiteral("İ")};
        QHashSeed::setDeterministicGlobalSeed();
        vb::HashMap<QString, int> fixed;
        vb::HashMap<const void*, int> pointers;
        QHashSeed::resetRandomGlobalSeed();
        vb::HashMap<QString, int> seeded;
        for (int i = 0; i < keys.size(); ++i) {
            fixed.insert(keys[i], i);
            seeded.insert(keys[i], i);
        }
        pointers.insert(&keys, 1);
        int differing = 0;
        for (int i = 0; i < keys.size(); ++i) {
            QCOMPARE(fixed.value(keys[i], -1), i);
            QCOMPARE(seeded.value(keys[i], -1), i);
            if (fixed.hashOf(keys[i]) != seeded.hashOf(keys[i]))
                ++differing;
        }
        // A random seed equal to the fixed one would make them all agree: one chance in
        // 2^64.
        QCOMPARE(differing, keys.size());
        QCOMPARE(pointers.value(&keys), 1);
        const vb::HashMap<QString, int> fresh;
        QCOMPARE(fresh.hashOf(keys[0]), qHash(keys[0], QHashSeed::globalSeed()));
    }
};

QTEST_GUILESS_MAIN(tst_HashTable)
#include "tst_hashtable.moc"
