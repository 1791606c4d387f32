// The designer's automation service while the user works in its window: the real
// `vorlane` started for automation clients on a virtual X server of the test's own
// (DesignerSession), a client on the session's bus, and the user's dialogs, menus and
// drags made with real pointer and key input. Each row opens one of the program's modal
// windows (or a menu, or holds a band's height grip) and, while it is open, a client's
// call changes the report: the program does not crash, the call waits until the window
// is free (or is answered that the window is busy), and what the user did in the window
// goes into the report the window held.
#include "designer/automation/DesignerService.h"
#include "tests/designer/BoundedCall.h"
#include "tests/designer/DesignerSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

using namespace xinput;
using namespace designer_automation;

namespace {

const QString Program = QStringLiteral(VOR_BUILD_DIR "/designer/vorlane");
const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/two-fields.vor");
const QString ClientName = QStringLiteral("automation-client");
const QString Question = QStringLiteral("was changed, want to save?");

// What a row holds open while the client's call comes.
enum class Kind
{
    Dialog,  // a modal window opened by keys, closed by its keys
    Menu,    // a menu of the menu bar, open
    GripDrag // a band's height grip, held
};

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestAutomationInput : public QObject
{
    Q_OBJECT

    DesignerSession m_session;
    std::optional<QDBusConnection> m_client;
    QString m_designer; // the client's Designer
    TopWindow m_main;
    // The report's group, as the file holds it now.
    QString m_group = QStringLiteral("MAIN");

    QString path(const QString& name) const { return m_session.filePath(name); }

    // The report the rows start from, named `name`: two fields in its body, and a
    // connection to the example database.
    static QByteArray fixture(const QByteArray& name = "Sales")
    {
        QByteArray bytes = xinput::fileBytes(Fixture);
        const QByteArray head = QByteArray("<Name>") + name +
                                "</Name>\n<ConnectionString>Provider=SQLite;Data "
                                "Source=example.sqlite</ConnectionString>";
        bytes.replace(QByteArray("<Name>Sales</Name>"), head);
        return bytes;
    }
    QString report() const { return path(QStringLiteral("sales.vor")); }
    QString body() const { return m_group + QStringLiteral(" Body"); }

    QDBusMessage methodCall(const char* method, const QVariantList& args) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            QString::fromLatin1(ServiceName), m_designer, QString::fromLatin1(DesignerInterface),
            QString::fromLatin1(method));
        m.setArguments(args);
        return m;
    }

    QDBusMessage call(const char* method, const QVariantList& args = {})
    {
        return boundedCall(*m_client, methodCall(method, args), Patience);
    }

    // A window of the program other than its main window (menus left out).
    std::optional<TopWindow> otherWindow()
    {
        return m_session.window([&](const TopWindow& w) { return w.id != m_main.id; });
    }

    // The caption of the report's window, once one starts with `start`; empty when none
    // does in time.
    QString reportCaption(const QString& start)
    {
        QString caption;
        m_session.waitUntil([&] {
            caption = m_session.nameMatching([&](const QString& n) { return n.startsWith(start); });
            return !caption.isEmpty();
        });
        return caption;
    }

    // A call the service answers while the window is open (a Designer made and
    // released): answered, it tells that the calls sent before it have been taken.
    bool laterCallAnswered()
    {
        const QDBusMessage created =
            boundedCall(*m_client,
                        QDBusMessage::createMethodCall(
                            QString::fromLatin1(ServiceName), QString::fromLatin1(FactoryPath),
                            QString::fromLatin1(FactoryInterface), QStringLiteral("Create")),
                        Patience);
        if (created.type() != QDBusMessage::ReplyMessage)
            return false;
        QDBusMessage release = QDBusMessage::createMethodCall(
            QString::fromLatin1(ServiceName),
            qdbus_cast<QDBusObjectPath>(created.arguments().value(0)).path(),
            QString::fromLatin1(DesignerInterface), QStringLiteral("Release"));
        return boundedCall(*m_client, release, Patience).type() == QDBusMessage::ReplyMessage;
    }

    // A client's Designer shows the report file in the program's main window.
    void startServed()
    {
        // With a connection: Report Properties' Update asks for one.
        QFile out(report());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(fixture());
        out.close();
        QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_DATA_DIR "/../../examples/example.sqlite"),
                            path(QStringLiteral("example.sqlite"))));
        QString error;
        QVERIFY2(
            m_session.launch(Program, {QStringLiteral("-Embedding")}, m_session.folder(), &error),
            qPrintable(error));
        m_client = QDBusConnection::connectToBus(m_session.tree().address(), ClientName);
        QVERIFY2(m_client->isConnected(), "no connection to the session's bus");
        QVERIFY2(m_session.waitUntil([&] {
            return m_client->interface()
                ->isServiceRegistered(QString::fromLatin1(ServiceName))
                .value();
        }),
                 "the designer did not take its name on the bus");
        const QDBusMessage created =
            boundedCall(*m_client,
                        QDBusMessage::createMethodCall(
                            QString::fromLatin1(ServiceName), QString::fromLatin1(FactoryPath),
                            QString::fromLatin1(FactoryInterface), QStringLiteral("Create")),
                        Patience);
        QVERIFY2(created.type() == QDBusMessage::ReplyMessage, qPrintable(created.errorMessage()));
        m_designer = qdbus_cast<QDBusObjectPath>(created.arguments().value(0)).path();
        QDBusMessage r = call("OpenReport", {report()});
        QVERIFY2(r.type() == QDBusMessage::ReplyMessage, qPrintable(r.errorMessage()));
        r = call("Show");
        QVERIFY2(r.type() == QDBusMessage::ReplyMessage, qPrintable(r.errorMessage()));
        QVERIFY2(m_session.waitUntil([&] {
            return m_session.titled(QStringLiteral("Vorlane")) &&
                   !m_session.findNamed(body()).isEmpty();
        }),
                 "Show showed no band of the report");
        m_main = m_session.mainWindow();
        QVERIFY(m_session.focus(m_main));
    }

    // The row's window opened by the user's keys (its menu, or the grip held); the
    // window, or for a menu and the grip the main window. None when it did not come.
    std::optional<TopWindow> openWindow(Kind kind, const QString& band, const QString& keys)
    {
        if (kind == Kind::GripDrag) {
            QRect canvas;
            if (!m_session.waitUntil([&] { return (canvas = m_session.canvas(body())).isValid(); }))
                return std::nullopt;
            // The grip: the band's lower edge, the two pixels under its canvas, dragged 40
            // pixels down; the band follows it.
            XServer& x = m_session.x();
            const QPoint grip(canvas.center().x(), canvas.bottom() + 1);
            x.moveTo(grip - QPoint(0, 4));
            x.moveTo(grip);
            x.press(1);
            for (int i = 1; i <= 4; ++i)
                x.moveTo(grip + QPoint(0, 10 * i));
            if (!m_session.waitUntil(
                    [&] { return m_session.canvas(body()).height() >= canvas.height() + 35; }))
                return std::nullopt;
            return m_main;
        }
        if (!band.isEmpty() && !m_session.activateBand(band))
            return std::nullopt;
        // A key, or a menu's key and its item's.
        const QStringList sequence = keys.split(u' ');
        if (sequence.size() == 2 ? !m_session.menuKeys(m_main, sequence[0], sequence[1])
                                 : !m_session.keysTo(m_main, sequence[0]))
            return std::nullopt;
        if (kind == Kind::Menu)
            return m_session.waitUntil([&] { return m_session.popupShown(); })
                       ? std::optional<TopWindow>(m_main)
                       : std::nullopt;
        std::optional<TopWindow> dialog;
        if (!m_session.waitUntil([&] {
                dialog = otherWindow();
                return dialog && m_session.x().focusedWindow() == dialog->id;
            }))
            return std::nullopt;
        return dialog;
    }

    // Ends what `openWindow` opened: the change typed into the box beside `label` and
    // confirmed with Enter, or the window left unchanged with the key `leave` (or, for
    // "close box", its close request); the grip released.
    bool closeWindow(Kind kind, const TopWindow& window, const QString& label, const QString& value,
                     const QString& leave)
    {
        XServer& x = m_session.x();
        if (kind == Kind::GripDrag) {
            x.release(1);
            return true;
        }
        if (kind == Kind::Menu) {
            x.key(QStringLiteral("Escape"));
            return m_session.waitUntil([&] { return !m_session.popupShown(); });
        }
        if (label.isEmpty() && leave == u"close box") {
            x.requestClose(window);
        } else if (label.isEmpty()) {
            if (!m_session.keysTo(window, leave))
                return false;
        } else {
            if (!m_session.typeInto(label, value))
                return false;
            x.key(QStringLiteral("Return"));
        }
        return m_session.waitUntil([&] {
            return !m_session.window([&](const TopWindow& w) { return w.id == window.id; });
        });
    }

    // What the call brings up once it runs, answered as the user would: the question
    // whether to save the changed report with Yes, a new report's properties with a
    // name and Enter. Returns once the call is answered and, for Release, the report's
    // window has closed; false with `why` when something else comes or nothing does.
    bool settle(QDBusPendingCall& pending, const QString& method, const QString& newName,
                bool& asked, QString& why)
    {
        for (int round = 0; round < 5; ++round) {
            std::optional<TopWindow> shown;
            const auto done = [&] {
                if (!pending.isFinished())
                    return false;
                // Release is answered at once; the window closes after.
                return method != u"Release" || m_session
                                                   .nameMatching([](const QString& n) {
                                                       return n.contains(u" (sales.vor");
                                                   })
                                                   .isEmpty();
            };
            if (!m_session.waitUntil(
                    [&] { return (shown = otherWindow()).has_value() || done(); })) {
                why = QStringLiteral("the call was not answered and nothing came (windows: \"%1\")")
                          .arg(m_session.windowTitles());
                return false;
            }
            if (!shown)
                return true;
            if (shown->title.startsWith(u"New Report Properties")) {
                if (!m_session.focus(*shown) ||
                    !m_session.typeInto(QStringLiteral("Name :"), newName)) {
                    why = QStringLiteral("no name typed into New Report Properties");
                    return false;
                }
                m_session.x().key(QStringLiteral("Return"));
            } else if (!m_session
                            .nameMatching([](const QString& n) { return n.contains(Question); })
                            .isEmpty()) {
                asked = true;
                m_session.keysTo(*shown, QStringLiteral("y"));
            } else {
                why = QStringLiteral("the window \"%1\" came").arg(shown->title);
                return false;
            }
            const unsigned long id = shown->id;
            if (!m_session.waitUntil([&] {
                    return !m_session.window([&](const TopWindow& w) { return w.id == id; });
                })) {
                why = QStringLiteral("\"%1\" did not close").arg(shown->title);
                return false;
            }
        }
        why = QStringLiteral("window after window came");
        return false;
    }

private Q_SLOTS:
    void init()
    {
        m_group = QStringLiteral("MAIN");
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
    }

    void cleanup()
    {
        m_session.finish();
        m_client.reset();
        QDBusConnection::disconnectFromBus(ClientName);
    }

    // Each row: a window of the program, a menu or the height grip. While it is open or
    // held, each call that changes the report is sent in turn (OpenReport of the file,
    // OpenReportbyXML of another report, NewReport, Release): the program does not
    // crash; the call is answered after the window closed (or, after the service's wait,
    // that the window is busy); and the change made in the window is in the report the
    // window held, which the question before the call went on (or Ctrl+S after a busy
    // answer) saved to its file.
    void callsWaitForTheUser_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("band");  // clicked first
        QTest::addColumn<QString>("keys");  // what opens the window
        QTest::addColumn<QString>("label"); // the box changed; empty: closed unchanged
        QTest::addColumn<QString>("value"); // typed there, with the step's number after it
        QTest::addColumn<QString>("saved"); // what the saved report then holds; %1 the value
        QTest::addColumn<QString>("leave"); // how the window is left unchanged
        const QString body = QStringLiteral("MAIN Body");
        const QString none;
        const QString escape = QStringLiteral("Escape");
        QTest::newRow("Report Properties") << Kind::Dialog << none << "F6"
                                           << "Name :"
                                           << "Report"
                                           << "<Name>%1</Name>" << none;
        QTest::newRow("Group Properties") << Kind::Dialog << body << "F2"
                                          << "Name:"
                                          << "Group"
                                          << "<Name>%1</Name>" << none;
        QTest::newRow("Section Properties") << Kind::Dialog << body << "F3"
                                            << "Section Height"
                                            << "4"
                                            << "<Height>%1</Height>" << none;
        QTest::newRow("Field Properties") << Kind::Dialog << "field"
                                          << "F4"
                                          << "Name:"
                                          << "Field"
                                          << "<Name>%1</Name>" << none;
        QTest::newRow("Report Parameters List")
            << Kind::Dialog << none << "ctrl+p" << none << none << none << escape;
        QTest::newRow("Field Defaults")
            << Kind::Dialog << none << "alt+r f" << none << none << none << escape;
        QTest::newRow("Shape Defaults")
            << Kind::Dialog << none << "alt+r s" << none << none << none << escape;
        QTest::newRow("Insert Group")
            << Kind::Dialog << body << "alt+r i" << none << none << none << escape;
        QTest::newRow("Object List")
            << Kind::Dialog << body << "ctrl+o" << none << none << none << escape;
        // The preview has no Cancel: its close box.
        QTest::newRow("Preview") << Kind::Dialog << none << "F5" << none << none << none
                                 << "close box";
        QTest::newRow("Options") << Kind::Dialog << none << "alt+f p" << none << none << none
                                 << escape;
        QTest::newRow("About") << Kind::Dialog << none << "alt+h a" << none << none << none
                               << escape;
        QTest::newRow("Report menu")
            << Kind::Menu << none << "alt+r" << none << none << none << escape;
        QTest::newRow("height grip")
            << Kind::GripDrag << none << none << none << none << "<Height>%1</Height>" << none;
    }

    void callsWaitForTheUser()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, band);
        QFETCH(QString, keys);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QString, saved);
        QFETCH(QString, leave);
        startServed();
        if (QTest::currentTestFailed())
            return;
        const QByteArray other = fixture("Other");
        const QStringList methods = {QStringLiteral("OpenReport"),
                                     QStringLiteral("OpenReportbyXML"), QStringLiteral("NewReport"),
                                     QStringLiteral("Release")};
        for (qsizetype step = 0; step < methods.size(); ++step) {
            const QString& method = methods.at(step);
            const QString what = method + QStringLiteral(" during ") + QTest::currentDataTag();
            // The band of the row, or the field's: the middle of Amount (75 to 115 mm, 22
            // to 28 mm of the body).
            QString clicked = band == u"MAIN Body" ? body() : band;
            if (band == u"field") {
                QRect canvas;
                QVERIFY(m_session.waitUntil(
                    [&] { return (canvas = m_session.canvas(body())).isValid(); }));
                m_session.x().click(canvas.topLeft() + QPoint(int(95 * 3.78), int(25 * 3.78)));
                QVERIFY2(m_session.waitUntil([&] {
                    return !m_session
                                .nameMatching(
                                    [](const QString& n) { return n == u"1 Objects Selected"; })
                                .isEmpty();
                }),
                         "a click on the field did not select it");
                clicked.clear();
            }
            const QByteArray before = xinput::fileBytes(report());
            const std::optional<TopWindow> window = openWindow(kind, clicked, keys);
            QVERIFY2(window,
                     qPrintable(QStringLiteral("%1: the window did not open (windows: \"%2\")")
                                    .arg(what, m_session.windowTitles())));

            QVariantList args;
            if (method == u"OpenReport")
                args = {report()};
            else if (method == u"OpenReportbyXML")
                args = {QString::fromLatin1(other), QString()};
            else if (method == u"NewReport")
                // With a connection: its dialog's OK asks for one.
                args = {QString(), QStringLiteral("Provider=SQLite;Data Source=example.sqlite"),
                        QString()};
            QElapsedTimer sent;
            sent.start();
            QDBusPendingCall pending =
                m_client->asyncCall(methodCall(method.toLatin1().constData(), args), 2 * Patience);
            // The program has taken the call once it answers a later one; the call has not
            // run (unless the wait was over and it is answered that the window is busy).
            QVERIFY2(laterCallAnswered(),
                     qPrintable(what + QStringLiteral(": no later call answered")));
            // Release is answered at once: the report's window stays until the user's is
            // closed.
            if (method == u"Release")
                QVERIFY2(!m_session.findNamed(body()).isEmpty(),
                         qPrintable(what + QStringLiteral(": the report closed under the window")));
            else
                QVERIFY2(!pending.isFinished() ||
                             pending.error().name() == QString::fromLatin1(BusyError),
                         qPrintable(what + QStringLiteral(": the call ran under the window")));
            // The user goes on.
            const QString typed = value + QString::number(step + 1);
            QVERIFY2(closeWindow(kind, *window, label, typed, leave),
                     qPrintable(what + QStringLiteral(": the window did not take the change")));
            bool asked = false;
            QString why;
            const QString newName = QStringLiteral("New%1").arg(step + 1);
            QVERIFY2(settle(pending, method, newName, asked, why), qPrintable(what + u": " + why));
            QVERIFY2(m_session.running(),
                     qPrintable(what + QStringLiteral(": the designer ended")));

            const bool busy = pending.isError();
            if (busy) {
                QCOMPARE(pending.error().name(), QString::fromLatin1(BusyError));
                // Answered so only once the service's wait is over.
                QVERIFY2(
                    sent.elapsed() >= BusyWaitMsec,
                    qPrintable(what + QStringLiteral(": busy after %1 ms").arg(sent.elapsed())));
            }
            qInfo("%s: %s", qPrintable(what),
                  busy    ? "answered busy"
                  : asked ? "ran after the question"
                          : "ran after the window");
            const bool changed = !saved.isEmpty();
            if (changed && busy) {
                // The report is still the window's, changed: saved by the user.
                QVERIFY(!m_session.save(report(), before).isEmpty());
            }
            if (changed) {
                QVERIFY2(asked || busy, qPrintable(what + QStringLiteral(": no question to save")));
                // The grip leaves the band higher than it was.
                static const QRegularExpression height(QStringLiteral("<Height>(\\d+)</Height>"));
                const int was = height.match(QString::fromLatin1(before)).captured(1).toInt();
                const auto holds = [&](const QByteArray& file) {
                    if (kind != Kind::GripDrag)
                        return file.contains(saved.arg(typed).toLatin1());
                    return height.match(QString::fromLatin1(file)).captured(1).toInt() > was;
                };
                QByteArray now;
                QVERIFY2(
                    m_session.waitUntil([&] { return holds(now = xinput::fileBytes(report())); }),
                    qPrintable(what + QStringLiteral(": the file does not hold the change "
                                                     "made in the window:\n%1")
                                          .arg(QString::fromLatin1(now))));
                if (label == u"Name:" && keys == u"F2")
                    m_group = typed;
            }
            if (method == u"Release") {
                QVERIFY(
                    m_session
                        .nameMatching([](const QString& n) { return n.contains(u" (sales.vor"); })
                        .isEmpty());
                break;
            }
            if (busy)
                continue;
            // The client's report is in the window.
            const QString start = method == u"OpenReportbyXML" ? QStringLiteral("Other (New Report")
                                  : method == u"NewReport"
                                      ? newName + QStringLiteral(" (New Report")
                                      : QString();
            if (!start.isEmpty()) {
                QVERIFY2(
                    !reportCaption(start).isEmpty(),
                    qPrintable(what +
                               QStringLiteral(": the window does not show \"%1\"").arg(start)));
                // The file again for the next call.
                const QDBusMessage r = call("OpenReport", {report()});
                QVERIFY2(r.type() == QDBusMessage::ReplyMessage, qPrintable(r.errorMessage()));
            }
            QVERIFY2(m_session.waitUntil([&] { return !m_session.findNamed(body()).isEmpty(); }),
                     qPrintable(what + QStringLiteral(": no band ") + body()));
            QVERIFY(m_session.focus(m_main));
        }
    }
};

QTEST_MAIN(TestAutomationInput)
#include "tst_automationinput.moc"
