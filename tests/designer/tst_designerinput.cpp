// The designer program as a user meets it: the real `vorlane` on a virtual X server of
// the test's own, driven by real pointer and key events (XTest), its widgets found
// through its accessibility tree, and what it did read back from the file it saved.
// Each case starts its own X server and its own program, and stops them.
#include "tests/designer/A11yTree.h"
#include "tests/designer/XInput.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

using namespace xinput;

namespace {

const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/two-fields.vor");
const QString Program = QStringLiteral(VOR_BUILD_DIR "/designer/vorlane");
// Where a failing case leaves its picture of the screen.
const QString FailureShots = QStringLiteral(VOR_BUILD_DIR "/tests/designer/xinput-failures");
// The caption of the fixture's one band.
const QString BodyCaption = QStringLiteral("MAIN Body");
constexpr int Patience = 30000; // ms for anything the program is to do

struct Place
{
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool operator==(const Place&) const = default;
};

QString describe(const Place& p)
{
    return QStringLiteral("(%1,%2)-(%3,%4)").arg(p.X1).arg(p.Y1).arg(p.X2).arg(p.Y2);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The objects of a saved report by name, with their corners in millimetres.
QMap<QString, Place> objectsIn(const QByteArray& file)
{
    QMap<QString, Place> out;
    const QString text = QString::fromLatin1(file);
    static const QRegularExpression object(QStringLiteral("<OBJECT>(.*?)</OBJECT>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    auto value = [](const QString& block, const QString& tag) {
        const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(tag));
        return re.match(block).captured(1);
    };
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const QString block = it.next().captured(1);
        out.insert(value(block, QStringLiteral("Name")),
                   Place{value(block, QStringLiteral("X1")).toInt(),
                         value(block, QStringLiteral("Y1")).toInt(),
                         value(block, QStringLiteral("X2")).toInt(),
                         value(block, QStringLiteral("Y2")).toInt()});
    }
    return out;
}

bool waitUntil(const std::function<bool()>& condition, int timeout = Patience)
{
    QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class TestDesignerInput : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    XServer m_x;
    A11yTree m_tree;
    std::unique_ptr<QProcess> m_designer;
    int m_shot = 0;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Starts the designer on a report of the test's folder and waits for its window
    // with the report's band.
    void startDesigner(const QString& report)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), m_x.display());
        // No desktop: Qt's own dialogs and style, whatever desktop the machine has.
        for (const char* name : {"QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                 "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        // The accessibility tree goes to the test's private bus.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_tree.address());
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        QVERIFY(QDir().mkpath(path(QStringLiteral("runtime"))));
        QFile::setPermissions(path(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A window wide enough for the whole toolbar (twips; 15 to the pixel).
        QVERIFY(QDir().mkpath(path(QStringLiteral("config/Vorlane"))));
        writeFile(QStringLiteral("config/Vorlane/VorlaneDesigner.ini"),
                  "[AppSettings]\nWinLeft=600\nWinTop=600\nWinWidth=17400\nWinHeight=12000\n");

        m_designer = std::make_unique<QProcess>();
        endWithTest(*m_designer);
        m_designer->setProcessEnvironment(env);
        m_designer->setWorkingDirectory(m_dir->path());
        m_designer->setProcessChannelMode(QProcess::ForwardedChannels);
        m_designer->start(Program, {path(report)});
        QVERIFY2(m_designer->waitForStarted(Patience), qPrintable(m_designer->errorString()));
        QVERIFY2(waitUntil([&] { return canvas().isValid(); }, 2 * Patience),
                 "the designer showed no band for the report");
        // A window manager would activate the new window; the toolbar follows the
        // active designer window.
        m_x.focus(mainWindow());
    }

    // Copies the fixture into the test's folder as `name` and opens it in the designer:
    // the canvas of its band, empty when the designer did not show it.
    QRect openFixture(const QString& name)
    {
        if (!QFile::copy(Fixture, path(name)))
            return QRect();
        QFile::setPermissions(path(name), QFile::ReadOwner | QFile::WriteOwner);
        startDesigner(name);
        if (QTest::currentTestFailed())
            return QRect();
        const QRect band = canvas();
        // The steps below need the fixture's band whole: 40 mm high, and wide enough
        // for a field right of the fixture's two (which end at 115 mm, 435 pixels).
        if (band.width() <= 700 || band.height() <= 120) {
            qWarning("the band is too small: %dx%d", band.width(), band.height());
            return QRect();
        }
        return band;
    }

    qint64 pid() const { return m_designer ? m_designer->processId() : 0; }
    bool designerRunning() const
    {
        return m_designer && m_designer->state() != QProcess::NotRunning;
    }

    std::optional<TopWindow> window(const std::function<bool(const TopWindow&)>& which) const
    {
        for (const TopWindow& w : m_x.windows(pid()))
            if (!w.popup && which(w))
                return w;
        return std::nullopt;
    }
    std::optional<TopWindow> titled(const QString& start) const
    {
        return window([&](const TopWindow& w) { return w.title.startsWith(start); });
    }
    TopWindow mainWindow() const { return titled(QStringLiteral("Vorlane")).value_or(TopWindow{}); }

    // The chain from the program's root to the first shown object whose accessible
    // name `matches` accepts; empty when there is none, or no tree yet.
    QList<Accessible> findNamed(const std::function<bool(const QString&)>& matches)
    {
        const std::optional<Accessible> app = m_tree.application(pid());
        if (!app)
            return {};
        return m_tree.find(*app, [&](const Accessible& a) { return matches(m_tree.name(a)); });
    }
    QList<Accessible> findNamed(const QString& name)
    {
        return findNamed([&](const QString& n) { return n == name; });
    }

    // A widget by its accessible name, on the screen; empty while it is not shown or
    // does not take input.
    QRect widget(const QString& name)
    {
        const QList<Accessible> chain = findNamed(name);
        if (chain.isEmpty() || !m_tree.enabled(chain.last()))
            return QRect();
        return m_tree.extents(chain.last());
    }

    // The canvas of the band captioned `BodyCaption`: the largest part of that band.
    QRect canvas()
    {
        const QList<Accessible> chain = findNamed(BodyCaption);
        if (chain.size() < 2)
            return QRect();
        QRect largest;
        for (const Accessible& part : m_tree.children(chain[chain.size() - 2])) {
            const QRect r = m_tree.extents(part);
            if (qint64(r.width()) * r.height() > qint64(largest.width()) * largest.height())
                largest = r;
        }
        return largest;
    }

    // The text box a label names, as a user finds it: on the label's line, the nearest
    // one to its right.
    QRect boxBeside(const QString& label)
    {
        const QList<Accessible> chain = findNamed(label);
        if (chain.size() < 2)
            return QRect();
        const QRect at = m_tree.extents(chain.last());
        QRect box;
        for (const Accessible& part : m_tree.children(chain[chain.size() - 2])) {
            const QRect r = m_tree.extents(part);
            if (r.left() < at.right() || r.center().y() < at.top() ||
                r.center().y() > at.bottom() || m_tree.roleName(part) != u"text")
                continue;
            if (!box.isValid() || r.left() < box.left())
                box = r;
        }
        return box;
    }

    // The designer window's caption: the report's name, its file and "*" when changed.
    QString windowCaption()
    {
        static const QRegularExpression caption(QStringLiteral("^.+ \\(.+\\)$"));
        const QList<Accessible> chain =
            findNamed([&](const QString& n) { return caption.match(n).hasMatch(); });
        return chain.isEmpty() ? QString() : m_tree.name(chain.last());
    }

    // False, saying why, when the widget is not there to be clicked.
    bool clickWidget(const QString& name)
    {
        QRect r;
        if (!waitUntil([&] { return (r = widget(name)).isValid(); })) {
            qWarning("no enabled \"%s\" on the screen", qPrintable(name));
            return false;
        }
        // The left part: a button with a drop-down arrow runs its command there.
        m_x.click(QPoint(r.left() + qMin(r.width() / 2, r.height() / 2), r.center().y()));
        return true;
    }

    // Keys go to the window that has the focus; without a window manager the test
    // gives it, as a click on the title bar would.
    void keysTo(const TopWindow& w, const QString& combination)
    {
        m_x.focus(w);
        m_x.key(combination);
    }

    // Saves with Ctrl+S and returns the file once it is no longer `before`.
    QByteArray save(const QString& file, const QByteArray& before)
    {
        keysTo(mainWindow(), QStringLiteral("ctrl+s"));
        QByteArray now;
        if (!waitUntil([&] { return (now = readAll(path(file))) != before; }))
            return QByteArray();
        return now;
    }

    // With VOR_XINPUT_SHOTS set to a folder, the key moments are kept there as pictures.
    void moment(const QString& name)
    {
        const QString folder = qEnvironmentVariable("VOR_XINPUT_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Once the program has painted: two pictures a moment apart agree.
        QImage last = m_x.grab();
        for (int i = 0; i < 20; ++i) {
            QTest::qWait(150);
            QImage now = m_x.grab();
            if (now == last)
                break;
            last = std::move(now);
        }
        last.save(QDir(folder).filePath(QStringLiteral("%1-%2-%3.png")
                                            .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                            .arg(++m_shot)
                                            .arg(name)));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_shot = 0;
        QString error;
        QVERIFY2(m_x.start(&error), qPrintable(error));
        QVERIFY2(m_tree.start(m_dir->path(), &error), qPrintable(error));
    }

    void cleanup()
    {
        if (QTest::currentTestFailed()) {
            QDir().mkpath(FailureShots);
            const QString file =
                QDir(FailureShots)
                    .filePath(QString::fromLatin1(QTest::currentTestFunction()) + u".png");
            if (m_x.grab().save(file))
                qWarning("the screen at the failure: %s", qPrintable(file));
        }
        if (m_designer) {
            m_designer->kill();
            m_designer->waitForFinished(Patience);
            m_designer.reset();
        }
        m_tree.stop();
        m_x.stop();
        m_dir.reset();
    }

    // A field drawn with the field tool and double-clicked: its properties open, Update
    // closes them, and the field stays where it is when the pointer then moves with no
    // button held. A double click ends as a click does; the dialog's modal loop must not
    // leave the band in a drag that the next move continues.
    void doubleClickLeavesNoDrag()
    {
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        // Right of the fixture's fields, near the band's top.
        const QPoint at = band.topLeft() + QPoint(500, 30);

        QVERIFY(clickWidget(QStringLiteral("New Field")));
        m_x.drag(at, at + QPoint(40, 10));
        const QByteArray original = readAll(path(QStringLiteral("sales.vor")));
        const QByteArray drawn = save(QStringLiteral("sales.vor"), original);
        QVERIFY2(!drawn.isEmpty(), "Ctrl+S wrote nothing after a field was drawn");
        QMap<QString, Place> objects = objectsIn(drawn);
        objects.remove(QStringLiteral("Region"));
        objects.remove(QStringLiteral("Amount"));
        QCOMPARE(objects.size(), 1);
        const QString name = objects.firstKey();
        const Place placed = objects.first();
        moment(QStringLiteral("drawn"));

        // Inside the new field (25 x 5 mm from the press, some 94 x 19 pixels).
        m_x.doubleClick(at + QPoint(30, 9));
        std::optional<TopWindow> dialog;
        QVERIFY2(waitUntil([&] {
                     return (dialog = titled(QStringLiteral("Field Properties"))).has_value();
                 }),
                 "a double click on the field opened no Field Properties");
        moment(QStringLiteral("properties"));
        // A new name, so that Update has something to write, then Update.
        QRect nameBox;
        QVERIFY2(
            waitUntil([&] { return (nameBox = boxBeside(QStringLiteral("Name:"))).isValid(); }),
            "Field Properties has no Name box");
        m_x.focus(*dialog);
        m_x.click(nameBox.center());
        m_x.key(QStringLiteral("ctrl+a"));
        m_x.type(QStringLiteral("Renamed"));
        m_x.key(QStringLiteral("alt+u"));
        QVERIFY2(waitUntil([&] { return !titled(QStringLiteral("Field Properties")); }),
                 "Update did not close Field Properties");

        // The pointer moves over the band with no button held.
        m_x.moveTo(at + QPoint(120, 50));
        m_x.moveTo(at + QPoint(160, 70));
        const QByteArray after = save(QStringLiteral("sales.vor"), drawn);
        moment(QStringLiteral("moved-and-saved"));
        QVERIFY2(!after.isEmpty(), "Ctrl+S wrote nothing after Update");
        const QMap<QString, Place> saved = objectsIn(after);
        QVERIFY2(saved.contains(QStringLiteral("Renamed")),
                 qPrintable(QStringLiteral("Update did not rename %1").arg(name)));
        const Place now = saved.value(QStringLiteral("Renamed"));
        QVERIFY2(now == placed,
                 qPrintable(QStringLiteral("the field followed the pointer after its dialog "
                                           "closed: drawn at %1, saved at %2")
                                .arg(describe(placed), describe(now))));
    }

    // Two fields aligned with the toolbar's Align Left: closing the window asks whether
    // to save, and Yes writes the aligned fields.
    void alignThenCloseAsksToSave()
    {
        const QRect band = openFixture(QStringLiteral("sales.vor"));
        QVERIFY(band.isValid());
        // A rubber band from the band's top-left corner over both fields.
        m_x.drag(band.topLeft() + QPoint(3, 3), band.topLeft() + QPoint(560, band.height() - 4));
        QVERIFY(clickWidget(QStringLiteral("Align Left")));
        // The command has run once it can be undone.
        QVERIFY2(waitUntil([&] { return widget(QStringLiteral("Undo")).isValid(); }),
                 "Align Left left nothing to undo");
        moment(QStringLiteral("aligned"));
        const QString caption = windowCaption();

        const TopWindow main = mainWindow();
        m_x.requestClose(main);
        std::optional<TopWindow> question;
        QVERIFY2(waitUntil([&] {
                     question = window(
                         [&](const TopWindow& w) { return w.id != main.id && !w.title.isEmpty(); });
                     return question || !designerRunning();
                 }),
                 "closing the window neither asked nor closed");
        QVERIFY2(question, qPrintable(QStringLiteral("the designer closed without asking to save "
                                                     "the aligned fields (its caption was \"%1\")")
                                          .arg(caption)));
        moment(QStringLiteral("question"));
        keysTo(*question, QStringLiteral("y"));
        QVERIFY2(waitUntil([&] { return !designerRunning(); }),
                 "the designer did not close after Yes");
        const QMap<QString, Place> saved = objectsIn(readAll(path(QStringLiteral("sales.vor"))));
        QVERIFY2(saved.value(QStringLiteral("Region")).X1 ==
                     saved.value(QStringLiteral("Amount")).X1,
                 qPrintable(QStringLiteral("Yes did not save the aligned fields: %1 and %2")
                                .arg(describe(saved.value(QStringLiteral("Region"))),
                                     describe(saved.value(QStringLiteral("Amount"))))));
    }

    // Save As with a name typed without ".vor" where that report exists: a question
    // comes before it is replaced, and No leaves it as it was.
    void saveAsAsksBeforeReplacing()
    {
        const QByteArray kept = readAll(Fixture).replace("<Name>Sales</Name>", "<Name>Kept</Name>");
        writeFile(QStringLiteral("sales.vor"), kept);
        QVERIFY(openFixture(QStringLiteral("draft.vor")).isValid());

        keysTo(mainWindow(), QStringLiteral("alt+f"));
        m_x.key(QStringLiteral("a"));
        std::optional<TopWindow> dialog;
        QVERIFY2(
            waitUntil([&] { return (dialog = titled(QStringLiteral("Save As"))).has_value(); }),
            "File > Save As opened no dialog");
        moment(QStringLiteral("dialog"));
        keysTo(*dialog, QStringLiteral("ctrl+a"));
        m_x.type(QStringLiteral("sales"));
        moment(QStringLiteral("typed"));
        m_x.key(QStringLiteral("Return"));

        // The question comes (in the dialog or after it), or the file is written.
        const unsigned long mainId = mainWindow().id;
        auto isOpen = [&](unsigned long id) {
            return window([&](const TopWindow& w) { return w.id == id; }).has_value();
        };
        std::optional<TopWindow> question;
        bool replaced = false;
        QVERIFY2(waitUntil([&] {
                     question = window([&](const TopWindow& w) {
                         return w.id != mainId && w.id != dialog->id && !w.title.isEmpty();
                     });
                     replaced = readAll(path(QStringLiteral("sales.vor"))) != kept;
                     return question || replaced;
                 }),
                 "Save As \"sales\" neither asked nor saved");
        QVERIFY2(!replaced, "Save As \"sales\" replaced sales.vor without asking");
        moment(QStringLiteral("question"));
        // No (Escape): the report is not replaced; then the dialog, if it is still
        // there for another name, is cancelled.
        keysTo(*question, QStringLiteral("Escape"));
        QVERIFY2(waitUntil([&] { return !isOpen(question->id); }), "the question did not go away");
        if (isOpen(dialog->id)) {
            keysTo(*dialog, QStringLiteral("Escape"));
            QVERIFY2(waitUntil([&] { return !isOpen(dialog->id); }),
                     "Escape did not close the Save As dialog");
        }
        QCOMPARE(readAll(path(QStringLiteral("sales.vor"))), kept);
    }

private:
    // The top window titled `title`: the program adds its own name after a dash.
    std::optional<TopWindow> titledAs(const QString& title) const
    {
        return window([&](const TopWindow& w) {
            return w.title == title || w.title.startsWith(title + u" \u2014 ");
        });
    }

    // The titles of the program's windows, for a failure's message.
    QString windowTitles() const
    {
        QStringList titles;
        for (const TopWindow& w : m_x.windows(pid()))
            titles << w.title;
        return titles.join(QStringLiteral("\", \""));
    }

    // The first shown object inside the window titled `title` that `match` accepts;
    // empty when there is none.
    std::optional<Accessible> inWindow(const QString& title,
                                       const std::function<bool(const Accessible&)>& match)
    {
        const QList<Accessible> dialog = findNamed(title);
        if (dialog.isEmpty())
            return std::nullopt;
        const QList<Accessible> chain = m_tree.find(dialog.last(), match);
        return chain.isEmpty() ? std::nullopt : std::optional<Accessible>(chain.last());
    }

    // The script box on the dialog's current tab: the one large text box shown there
    // (the dialogs' other boxes are single lines or on tabs not shown).
    QRect scriptBoxIn(const QString& dialog)
    {
        QRect found;
        inWindow(dialog, [&](const Accessible& a) {
            if (m_tree.roleName(a) != u"text")
                return false;
            const QRect r = m_tree.extents(a);
            if (r.width() < 200 || r.height() < 100)
                return false;
            found = r;
            return true;
        });
        return found;
    }

private Q_SLOTS:
    // Every script box of the report, group and section dialogs, double-clicked with the
    // pointer, opens the script window titled with the script's owner, and the designer
    // lives on. The group and section captions join a name handed out as a temporary to
    // the kind of script.
    void scriptBoxesOpenTheScriptWindow_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("dialog");
        // Per script box: its tab, then the script window's title.
        QTest::addColumn<QList<QPair<QString, QString>>>("boxes");
        using Boxes = QList<QPair<QString, QString>>;
        QTest::newRow("section") << "F3"
                                 << "MAIN Body Properties"
                                 << Boxes{{"Pre Script", "Edit - [MAIN Body PreScript]"},
                                          {"Show Script", "Edit - [MAIN Body ShowScript]"}};
        QTest::newRow("group") << "F2"
                               << "VorGroup (MAIN) Properties"
                               << Boxes{{"Pre Script", "Edit - [MAIN PreScript]"},
                                        {"Show Script", "Edit - [MAIN ShowScript]"}};
        QTest::newRow("report") << "F6"
                                << "Report Properties"
                                << Boxes{{"Pre Script", "Edit - [Report PreScript]"},
                                         {"Script", "Edit - [Report ShowScript]"},
                                         {"Page Post Script", "Edit - [Report Page Post Script]"}};
    }

    void scriptBoxesOpenTheScriptWindow()
    {
        QFETCH(QString, key);
        QFETCH(QString, dialog);
        using Boxes = QList<QPair<QString, QString>>;
        QFETCH(Boxes, boxes);
        const QString report = QStringLiteral("invoices.vor");
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/invoices.vor"),
                            path(report)));
        QFile::setPermissions(path(report), QFile::ReadOwner | QFile::WriteOwner);
        startDesigner(report);
        if (QTest::currentTestFailed())
            return;

        // The MAIN Body band becomes the active band, whose group and section the
        // dialogs edit.
        const QRect band = canvas();
        m_x.click(band.topLeft() + QPoint(3, 3));
        keysTo(mainWindow(), key);
        std::optional<TopWindow> owner;
        QVERIFY2(waitUntil([&] { return (owner = titledAs(dialog)).has_value(); }),
                 qPrintable(QStringLiteral("%1 opened no \"%2\"").arg(key, dialog)));

        for (const auto& [tab, title] : boxes) {
            const std::optional<Accessible> tabButton = inWindow(dialog, [&](const Accessible& a) {
                return m_tree.roleName(a) == u"page tab" && m_tree.name(a) == tab;
            });
            QVERIFY2(tabButton, qPrintable(QStringLiteral("no tab \"%1\"").arg(tab)));
            m_x.focus(*owner);
            m_x.click(m_tree.extents(*tabButton).center());
            QRect box;
            QVERIFY2(waitUntil([&] { return (box = scriptBoxIn(dialog)).isValid(); }),
                     qPrintable(QStringLiteral("the tab \"%1\" shows no script box").arg(tab)));
            m_x.doubleClick(box.center());
            std::optional<TopWindow> script;
            QVERIFY2(waitUntil([&] {
                         script = titledAs(title);
                         return script || !designerRunning();
                     }),
                     qPrintable(QStringLiteral("a double click in the %1 box opened no \"%2\" "
                                               "(the windows: \"%3\")")
                                    .arg(tab, title, windowTitles())));
            QVERIFY2(designerRunning(),
                     qPrintable(QStringLiteral("the designer ended after a double click in the "
                                               "%1 box of \"%2\"")
                                    .arg(tab, dialog)));
            moment(QString::fromLatin1(QTest::currentDataTag()) + u"-script-window");
            // Closed unchanged: no question, back to the dialog.
            m_x.requestClose(*script);
            QVERIFY2(waitUntil([&] {
                         return !window([&](const TopWindow& w) { return w.id == script->id; });
                     }),
                     qPrintable(QStringLiteral("\"%1\" did not close").arg(title)));
        }
        keysTo(*owner, QStringLiteral("Escape"));
        QVERIFY2(waitUntil([&] {
                     return !window([&](const TopWindow& w) { return w.id == owner->id; });
                 }),
                 qPrintable(QStringLiteral("Escape did not close \"%1\"").arg(dialog)));
        QVERIFY(designerRunning());
        QVERIFY(!mainWindow().title.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDesignerInput)
#include "tst_designerinput.moc"
