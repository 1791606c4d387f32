// Typelens as the program meets it: not linked, created by class name from the
// class-library folder, and absent without harm. The cases run in order: once loaded,
// a library stays loaded.
#include "platform/automation/ClassRegistry.h"
#include "tests/support/MemberCases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Loads Typelens the way the program does: only through ClassRegistry and class names, never by
// linking. The slots run in declaration order, and that order matters. The default folder is
// checked before anything changes it, and the absent and fake-library cases run before present
// loads the real library. namesItDoesNotMake runs last, with the library loaded. ClassNames holds
// each creatable class both with and without a .1 suffix.
const QStringList ClassNames = {
    "Typelens.Identify",       "Typelens.Identify.1",   "Typelens.IdentifyFile",
    "Typelens.IdentifyFile.1", "Typelens.FunctionDesc", "Typelens.FunctionDesc.1",
    "Typelens.EnumDesc",       "Typelens.EnumDesc.1",
};

// "<TypeName>" of the object made, or "#429".
QString created(const QString& name)
{
    return membercases::outcome([&] { return automation::createObject(name); });
}

} // namespace

class TestTypelensLoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaultFolder();
    void absent();
    void notALibrary();
    void present_data();
    void present();
    void namesItDoesNotMake();
};

void TestTypelensLoad::defaultFolder()
{
    // Before any setLibraryFolders, the registry looks in lib/vorlane beside the binary's folder:
    // a binary in /opt/app/bin gives /opt/app/lib/vorlane after cleanPath resolves the "..".
    QCOMPARE(automation::ClassRegistry::instance().libraryFolders(),
             QStringList{QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                         QStringLiteral("/../lib/vorlane"))});
}

void TestTypelensLoad::absent()
{
    QTemporaryDir empty;
    auto& registry = automation::ClassRegistry::instance();
    // One folder that is empty and one that does not exist; each name must still give only #429.
    registry.setLibraryFolders({empty.path(), empty.filePath(QStringLiteral("missing"))});
    for (const QString& name : ClassNames) {
        QCOMPARE(created(name), QStringLiteral("#429"));
        QVERIFY(!registry.contains(name));
    }
}

void TestTypelensLoad::notALibrary()
{
    // A file by the library's name that is no plugin is never run.
    QTemporaryDir dir;
    QFile fake(dir.filePath(QStringLiteral("libTypelens.so")));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    // Filler bytes under the library's file name.
    fake.write(QByteArray(4096, '\x7f'));
    fake.close();
    automation::ClassRegistry::instance().setLibraryFolders({dir.path()});
    QCOMPARE(created(QStringLiteral("Typelens.Identify")), QStringLiteral("#429"));
}

void TestTypelensLoad::present_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typeName");
    for (const QString& name : ClassNames) {
        // The class part of the name: Typelens.IdentifyFile.1 gives IdentifyFile, whose type name
        // is expected as IIdentifyFile.
        const QString cls = name.section(QLatin1Char('.'), 1, 1);
        QTest::newRow(qPrintable(name)) << name << QLatin1Char('I') + cls;
    }
    // Class names match regardless of case.
    QTest::newRow("any case") << "TYPELENS.identifyfile.1"
                              << "IIdentifyFile";
}

void TestTypelensLoad::present()
{
    QFETCH(QString, name);
    QFETCH(QString, typeName);
    auto& registry = automation::ClassRegistry::instance();
    registry.setLibraryFolders({QStringLiteral(VOR_TYPELENS_DIR)});
    QCOMPARE(created(name), QLatin1Char('<') + typeName + QLatin1Char('>'));
    QVERIFY(registry.contains(name));
    // Each create makes a new object, so two calls never share an instance.
    QVERIFY(registry.create(name).get() != registry.create(name).get());
}

void TestTypelensLoad::namesItDoesNotMake()
{
    // With the library loaded, a name it does not register, its bare prefix and another library's
    // class still give #429.
    QCOMPARE(created(QStringLiteral("Typelens.Nothing")), QStringLiteral("#429"));
    QCOMPARE(created(QStringLiteral("Typelens")), QStringLiteral("#429"));
    QCOMPARE(created(QStringLiteral("Scripting.FileSystemObject")), QStringLiteral("#429"));
}

QTEST_GUILESS_MAIN(TestTypelensLoad)
#include "tst_typelensload.moc"
