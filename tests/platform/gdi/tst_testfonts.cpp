// The fonts every test measures with: tests/fonts/fonts.conf offers only the DejaVu faces
// that scripts/install-deps.sh installs and maps the families reports name onto them,
// so text measures the same whatever else the machine has installed.
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cstdio>

namespace {

const QString fontConf = QStringLiteral(VOR_TEST_DATA_DIR "/../fonts/fonts.conf");
const QString dejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
const QString sample = QStringLiteral("Ölçü: 327 twips, WWW iii");

// "family width" of a 10-point face as this process resolves it.
QString measure(const QString& family)
{
    const QFont font(family, 10);
    return QFontInfo(font).family() + QLatin1Char('|') +
           QString::number(QFontMetricsF(font).horizontalAdvance(sample), 'f', 3);
}

// A copy of a DejaVu face that calls itself "Arial", as a font a desktop installs
// would: the family and full names in the font's name table are rewritten.
bool writeFakeArial(const QString& path)
{
    QFile in(dejaVu + QStringLiteral("DejaVuSerif.ttf"));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray font = in.readAll();
    auto u16 = [&](qsizetype at) { return qFromBigEndian<quint16>(font.constData() + at); };
    auto u32 = [&](qsizetype at) { return qFromBigEndian<quint32>(font.constData() + at); };
    qsizetype name = -1;
    for (int i = 0; i < u16(4); ++i)
        if (font.mid(12 + 16 * i, 4) == "name")
            name = u32(12 + 16 * i + 8);
    if (name < 0)
        return false;
    const qsizetype strings = name + u16(name + 4);
    for (int i = 0; i < u16(name + 2); ++i) {
        const qsizetype record = name + 6 + 12 * i;
        const quint16 platform = u16(record), nameId = u16(record + 6);
        if (nameId != 1 && nameId != 4 && nameId != 16)
            continue;
        QByteArray text = "Arial";
        if (platform == 0 || platform == 3) // UTF-16BE
            text = QByteArray("\0A\0r\0i\0a\0l", 10);
        font.replace(strings + u16(record + 10), text.size(), text);
        qToBigEndian<quint16>(quint16(text.size()), font.data() + record + 8);
    }
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(font) == font.size();
}

} // namespace

class TestTestFonts : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    // What a test process measures with the given fontconfig configuration.
    QString measureWith(const QString& conf, const QString& family)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FONTCONFIG_FILE"), conf);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("VOR_MEASURE_FONT"), family);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString writeConf(const QString& name, const QString& body)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("<?xml version=\"1.0\"?>\n<fontconfig>\n" + body + "</fontconfig>\n").toUtf8());
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // CTest hands the configuration to every test.
        QCOMPARE(QFileInfo(qEnvironmentVariable("FONTCONFIG_FILE")).canonicalFilePath(),
                 QFileInfo(fontConf).canonicalFilePath());
    }

    void onlyTheInstalledFaces()
    {
        QStringList families = QFontDatabase::families();
        families.sort();
        // The last three are the generic names Qt itself adds.
        QCOMPARE(families,
                 (QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
                              QStringLiteral("DejaVu Serif"), QStringLiteral("Monospace"),
                              QStringLiteral("Sans Serif"), QStringLiteral("Serif")}));
    }

    void namedFamilies_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("face");
        for (const char* f : {"Arial", "MS Sans Serif", "Tahoma", "Verdana", "Helvetica",
                              "Segoe UI", "Some Unknown Face"})
            QTest::newRow(f) << f << "DejaVu Sans";
        for (const char* f : {"Times New Roman", "Times", "serif"})
            QTest::newRow(f) << f << "DejaVu Serif";
        for (const char* f : {"Courier New", "Courier", "monospace"})
            QTest::newRow(f) << f << "DejaVu Sans Mono";
    }

    // A family a report names measures exactly as the DejaVu face it stands for.
    void namedFamilies()
    {
        QFETCH(QString, family);
        QFETCH(QString, face);
        QCOMPARE(measure(family), measure(face));
        QCOMPARE(QFontInfo(QFont(family, 10)).family(), face);
    }

    // A font called "Arial" installed beside the DejaVu faces (as fonts-urw-base35 brings
    // a metric twin of it) changes nothing for the tests; without the configuration it
    // would be the face an "Arial" field is measured with.
    void otherFontsInstalled()
    {
        const QString extra = m_dir.filePath(QStringLiteral("extra"));
        QVERIFY(QDir().mkpath(extra));
        QVERIFY(writeFakeArial(extra + QStringLiteral("/fake-arial.ttf")));
        const QString dirs = QStringLiteral("<dir>%1</dir>\n<dir>%2</dir>\n").arg(dejaVu, extra);

        const QString machine =
            writeConf(QStringLiteral("machine.conf"),
                      dirs + QStringLiteral("<cachedir prefix=\"xdg\">fontconfig</cachedir>\n"));
        const QString fake = measureWith(machine, QStringLiteral("Arial"));
        QVERIFY2(fake.startsWith(QStringLiteral("Arial|")), qPrintable(fake));
        QVERIFY(fake != measure(QStringLiteral("Arial")));

        const QString ours = writeConf(
            QStringLiteral("ours.conf"),
            QStringLiteral("<include>%1</include>\n<dir>%2</dir>\n").arg(fontConf, extra));
        QCOMPARE(measureWith(ours, QStringLiteral("Arial")), measure(QStringLiteral("Arial")));
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // As a child of otherFontsInstalled: measure one family and say what was found.
    if (const QString family = qEnvironmentVariable("VOR_MEASURE_FONT"); !family.isEmpty()) {
        std::printf("%s\n", qPrintable(measure(family)));
        return 0;
    }
    TestTestFonts t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_testfonts.moc"
