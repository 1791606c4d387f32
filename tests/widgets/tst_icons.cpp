// Command icons: the desktop theme's picture by its freedesktop name where the theme has
// one, the program's own otherwise, and never the theme's for the program's own names.
#include "widgets/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Premultiplied, so that every fully transparent pixel compares equal.
QImage picture(const QIcon& icon)
{
    return icon.pixmap(QSize(22, 22))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage shipped(const QString& name)
{
    return QImage(QStringLiteral(":/icons/22x22/%1.png").arg(name))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // A theme of two pictures, both plain red: "document-new" and "vorlane-line".
    void initTestCase()
    {
        const QString theme = m_dir.filePath(QStringLiteral("icons/Plain"));
        QVERIFY(QDir().mkpath(theme + QStringLiteral("/22x22/actions")));
        QFile index(theme + QStringLiteral("/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Plain\nDirectories=22x22/actions\n\n"
                    "[22x22/actions]\nSize=22\nType=Fixed\n");
        index.close();
        QImage red(22, 22, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        for (const char* name : {"document-new", "vorlane-line"})
            QVERIFY(
                red.save(theme + QStringLiteral("/22x22/actions/%1.png").arg(QLatin1String(name))));
        QIcon::setThemeSearchPaths({m_dir.filePath(QStringLiteral("icons"))});
        QIcon::setThemeName(QStringLiteral("Plain"));
    }

    void themeFirstThenShipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fromTheme");
        QTest::newRow("the theme has it") << "document-new" << true;
        QTest::newRow("the theme lacks it") << "go-first" << false;
        QTest::newRow("the program's own, though the theme has one") << "vorlane-line" << false;
    }

    void themeFirstThenShipped()
    {
        QFETCH(QString, name);
        QFETCH(bool, fromTheme);
        const QImage shown = picture(commandIcon(name));
        QCOMPARE(shown.pixelColor(11, 11) == QColor(Qt::red), fromTheme);
        if (!fromTheme)
            QCOMPARE(shown, shipped(name));
    }

    // The program's pictures come in the three sizes, whatever theme the desktop has.
    void shippedSizes()
    {
        const QIcon icon = shippedIcon(QStringLiteral("zoom-in"));
        QCOMPARE(icon.availableSizes(),
                 (QList<QSize>{QSize(16, 16), QSize(22, 22), QSize(32, 32)}));
        QVERIFY(shippedIcon(QStringLiteral("no-such-icon")).isNull());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
