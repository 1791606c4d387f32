// The help pages as the build puts them beside the designer. Every page name the
// program's sources pass to the help window (a string literal ending in ".htm") must
// open a page there, and every link and picture inside the pages must lead to a file of
// the folder (and to an anchor of it, when the link names one), with every page
// reachable from the contents page.
#include "platform/help/HelpViewer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

namespace {

QString helpDir()
{
    return QDir(QStringLiteral(VOR_DESIGNER_DIR)).absoluteFilePath(QStringLiteral("help"));
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Page names in string literals of the program's sources (the tests, the build trees
// and the help pages themselves left out).
QStringList topicsInSources()
{
    const QDir root(QStringLiteral(VOR_SOURCE_DIR));
    static const QRegularExpression literal(QStringLiteral(R"re("([^"\\\n]*\.htm)")re"));
    QSet<QString> topics;
    QDirIterator it(root.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = root.relativeFilePath(path);
        const QString top = rel.section(QLatin1Char('/'), 0, 0);
        if (top == u"tests" || top.startsWith(u"build") || top == u"help" || top.startsWith(u'.'))
            continue;
        auto matches = literal.globalMatch(readText(path));
        while (matches.hasNext())
            topics.insert(matches.next().captured(1));
    }
    QStringList list(topics.begin(), topics.end());
    list.sort();
    return list;
}

struct Link
{
    QString page;   // the page holding the link
    QString target; // as written
};

QList<Link> linksOf(const QString& page)
{
    static const QRegularExpression attr(QStringLiteral(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    auto matches = attr.globalMatch(readText(QDir(helpDir()).filePath(page)));
    while (matches.hasNext())
        links.append({page, matches.next().captured(1)});
    return links;
}

QStringList pages()
{
    return QDir(helpDir()).entryList({QStringLiteral("*.htm")}, QDir::Files, QDir::Name);
}

// The file a link leads to, relative to the help folder, and its anchor; an empty file
// with an error text when it leads outside the folder or off the machine.
QString resolve(const Link& link, QString* anchor, QString* error)
{
    const QUrl url(link.target);
    if (!url.scheme().isEmpty() || link.target.startsWith(u'/')) {
        *error = QStringLiteral("leads out of the help folder");
        return {};
    }
    *anchor = url.fragment(QUrl::FullyDecoded);
    const QString file = url.path(QUrl::FullyDecoded);
    const QDir folder(helpDir());
    const QString base = QFileInfo(folder.filePath(link.page)).dir().path();
    const QString target = file.isEmpty() ? folder.filePath(link.page) : QDir(base).filePath(file);
    const QString canonical = QFileInfo(target).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile()) {
        *error = QStringLiteral("names no file");
        return {};
    }
    const QString root = QFileInfo(helpDir()).canonicalFilePath() + QLatin1Char('/');
    if (!canonical.startsWith(root)) {
        *error = QStringLiteral("leads out of the help folder");
        return {};
    }
    return canonical.mid(root.size());
}

} // namespace

class TestHelpPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(helpDir()).isDir(),
                 qPrintable(helpDir() + QStringLiteral(" is missing")));
        help::setHelpFolder(helpDir());
    }
    void cleanup() { CloseHelp(); }

    // The scan finds the names the dialogs pass, so a scan that went wrong cannot make
    // the next test pass with nothing to check.
    void scanFindsTheDialogsTopics()
    {
        const QStringList topics = topicsInSources();
        for (const char* known :
             {"index.htm", "Groups.htm", "Report properties.htm", "Creating a new report.htm",
              "Field objects.htm", "Section properties for MAIN Body.htm",
              "Object list and object accessibility.htm"})
            QVERIFY2(topics.contains(QLatin1String(known)), known);
        QVERIFY(topics.size() >= 14);
    }

    void everyTopicOpensAPage_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::newRow("(contents)") << QString();
        for (const QString& topic : topicsInSources())
            QTest::newRow(qPrintable(topic)) << topic;
    }

    void everyTopicOpensAPage()
    {
        QFETCH(QString, topic);
        ShowHelpTopic(topic);
        auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
        QVERIFY(w);
        const QString page = topic.isEmpty() ? QString::fromLatin1(help::DefaultPage) : topic;
        QCOMPARE(w->source(), QUrl::fromLocalFile(QDir(helpDir()).absoluteFilePath(page)));
        QVERIFY2(!w->toPlainText().contains(QStringLiteral("is missing from the help")),
                 qPrintable(page));
        QVERIFY2(!w->documentTitle().isEmpty(), qPrintable(page + QStringLiteral(" has no title")));
        QVERIFY2(w->toPlainText().size() > 200,
                 qPrintable(page + QStringLiteral(" is nearly empty")));
    }

    // Every page shows whole across the help window as it opens: text, examples and
    // pictures wrap or fit, so nothing is cut at its right edge.
    void pagesFitTheWindowsWidth_data()
    {
        QTest::addColumn<QString>("page");
        for (const QString& page : pages())
            QTest::newRow(qPrintable(page)) << page;
    }

    void pagesFitTheWindowsWidth()
    {
        QFETCH(QString, page);
        ShowHelpTopic(page);
        auto* w = qobject_cast<QTextBrowser*>(help::helpWindow());
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents();
        const QScrollBar* across = w->horizontalScrollBar();
        QVERIFY2(across->maximum() == 0,
                 qPrintable(QStringLiteral("%1 is %2 pixels wider than the window shows")
                                .arg(page)
                                .arg(across->maximum())));
    }

    void linksLeadToFilesAndAnchors()
    {
        QStringList faults;
        for (const QString& page : pages()) {
            for (const Link& link : linksOf(page)) {
                QString anchor, error;
                const QString target = resolve(link, &anchor, &error);
                if (target.isEmpty()) {
                    faults << page + QStringLiteral(": \"") + link.target + QStringLiteral("\" ") +
                                  error;
                    continue;
                }
                if (anchor.isEmpty())
                    continue;
                const QString text = readText(QDir(helpDir()).filePath(target));
                const QRegularExpression named(QStringLiteral(R"re(\b(?:id|name)\s*=\s*"%1")re")
                                                   .arg(QRegularExpression::escape(anchor)));
                if (!named.match(text).hasMatch())
                    faults << page + QStringLiteral(": \"") + link.target +
                                  QStringLiteral("\" names no anchor of ") + target;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // Every page and picture of the folder is reached from the contents page, so none
    // is left behind unlinked.
    void everythingIsReachedFromTheContents()
    {
        QSet<QString> reached{QString::fromLatin1(help::DefaultPage)};
        QStringList queue{QString::fromLatin1(help::DefaultPage)};
        while (!queue.isEmpty()) {
            const QString page = queue.takeFirst();
            for (const Link& link : linksOf(page)) {
                QString anchor, error;
                const QString target = resolve(link, &anchor, &error);
                if (target.isEmpty() || reached.contains(target))
                    continue;
                reached.insert(target);
                if (target.endsWith(QStringLiteral(".htm")))
                    queue << target;
            }
        }
        QStringList missed;
        QDirIterator it(helpDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(helpDir()).relativeFilePath(it.next());
            if ((rel.endsWith(QStringLiteral(".htm")) || rel.endsWith(QStringLiteral(".png"))) &&
                !reached.contains(rel))
                missed << rel;
        }
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QLatin1Char('\n'))));
    }

    // The folder the test reads is the one the designer reads: "help" beside it.
    void theDesignerReadsThisFolder()
    {
        QVERIFY(
            QFileInfo(QDir(QStringLiteral(VOR_DESIGNER_DIR)).filePath(QStringLiteral("vorlane")))
                .isExecutable());
        QVERIFY(
            QFileInfo(QDir(helpDir()).filePath(QString::fromLatin1(help::DefaultPage))).isFile());
    }
};

QTEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
