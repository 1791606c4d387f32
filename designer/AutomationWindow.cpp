#include "designer/AutomationWindow.h"

#include "common/ErrorReport.h"
#include "designer/frmDesigner.h"
#include "designer/frmVorlane.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

// The window's error messages: held back while a command for the client runs, to the
// program's presenter otherwise. Shared with the window, which may outlive its host.
struct AutomationWindow::HeldMessages
{
    struct Message
    {
        QString text;
        int style;
        QString caption;
    };
    MessagePresenter show;
    bool holding = false;
    QList<Message> held;
};

AutomationWindow::AutomationWindow(frmVorlane& main)
    : m_main(main), m_held(std::make_shared<HeldMessages>())
{
    DesignerServices services = main.services();
    m_held->show =
        services.errorMessages ? services.errorMessages : MessageBoxPresenter(services.messageBox);
    services.errorMessages = [held = m_held](const QString& text, int style,
                                             const QString& caption) {
        if (held->holding)
            held->held.append({text, style, caption});
        else
            held->show(text, style, caption);
    };
    m_window = new frmDesigner(&main, std::move(services), &main.defaults());
    m_closedConnection = QObject::connect(m_window, &frmDesigner::Closed, m_window, [this] {
        m_closed = true;
        if (closed)
            closed();
    });
    m_saveConnection = QObject::connect(m_window, &frmDesigner::SaveReportRequested, m_window,
                                        [this](QString& xml, bool& saved) {
                                            if (saveReport)
                                                saveReport(xml, saved);
                                        });
}

AutomationWindow::~AutomationWindow()
{
    // Nothing of this host stays reachable from the window.
    QObject::disconnect(m_closedConnection);
    QObject::disconnect(m_saveConnection);
    if (!m_window)
        return;
    // A window never shown cannot stay. One the user kept open (closing it was
    // cancelled) is the workspace's from now on: its saves go to its file or ask for
    // one, as any window's.
    if (!m_sub)
        delete m_window;
    else if (!m_closed)
        m_main.AdoptChild(m_window);
}

frmDesigner* AutomationWindow::window() const
{
    return m_window;
}

bool AutomationWindow::command(const std::function<bool()>& run, QString& failure)
{
    // A command may run inside another's dialog: each keeps its own messages.
    const bool wasHolding = std::exchange(m_held->holding, true);
    const QList<HeldMessages::Message> outer = std::exchange(m_held->held, {});
    const bool done = run();
    const QList<HeldMessages::Message> mine = std::exchange(m_held->held, outer);
    m_held->holding = wasHolding;

    if (!done) {
        // The client reads the text as lines: an error report's lone CR between its
        // source and its description, and CR LF, end a line as LF does.
        QStringList texts;
        for (const HeldMessages::Message& m : mine)
            texts << withLineBreaks(m.text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        failure = texts.join(QLatin1Char('\n'));
    }
    if (!mine.isEmpty()) {
        // Shown once the call that ran the command has been answered.
        QMetaObject::invokeMethod(
            &m_main,
            [mine, show = m_held->show] {
                for (const HeldMessages::Message& m : mine)
                    show(m.text, m.style, m.caption);
            },
            Qt::QueuedConnection);
    }
    return done;
}

bool AutomationWindow::OpenReport(const QString& fileName, const QString& xml, bool xmlEdit,
                                  QString& failure)
{
    if (!m_window) {
        failure = QStringLiteral("The Designer's window has been closed");
        return false;
    }
    return command(
        [&] {
            QString file = fileName;
            QString text = xml;
            return m_window->OpenReport(file, text, xmlEdit);
        },
        failure);
}

bool AutomationWindow::NewReport(const QString& name, const QString& connection, bool xmlEdit,
                                 QString& failure)
{
    if (!m_window) {
        failure = QStringLiteral("The Designer's window has been closed");
        return false;
    }
    return command([&] { return m_window && m_window->NewReport(name, connection, xmlEdit); },
                   failure);
}

void AutomationWindow::ShowMainWindow()
{
    if (m_main.isMinimized())
        m_main.showNormal();
    m_main.show();
}

void AutomationWindow::Show()
{
    ShowMainWindow();
    if (!m_window)
        return;
    if (!m_sub) {
        m_sub = m_main.workspace()->addSubWindow(m_window);
        m_sub->setAttribute(Qt::WA_DeleteOnClose);
        m_main.showNewWindow(m_sub);
    } else {
        m_sub->show();
        m_main.workspace()->setActiveSubWindow(m_sub);
    }
    m_window->Activated();
}

void AutomationWindow::Unload()
{
    if (!m_window)
        return;
    // As a user's close: a changed report asks to be saved first.
    if (m_sub)
        m_sub->close();
    else if (m_window->close())
        delete m_window;
}

bool AutomationWindow::busy() const
{
    // The program's main loop is the first: a loop inside it is the wait of code that
    // holds what it works on (a dialog's, a menu's, a fetch's). A menu of the menu bar
    // and a dialog shown without a loop of its own count as well.
    if (QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return true;
    return m_window && m_window->gestureHeld();
}

int serveAutomation(QApplication& app, frmVorlane& main)
{
    using designer_automation::DesignerService;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCritical("vorlane: no D-Bus session bus to serve automation clients on");
        return 1;
    }
    DesignerService service(bus, [&main] { return std::make_unique<AutomationWindow>(main); });
    if (!service.registerOn()) {
        qCritical("vorlane: the automation service is served by another process already");
        return 1;
    }
    // The program lives while a client holds a Designer or a window is open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(&service, &DesignerService::allReleased, &app, [&main, &app] {
        if (!main.isVisible())
            app.quit();
    });
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, [&service, &app] {
        if (service.instanceCount() == 0)
            app.quit();
    });
    return QApplication::exec();
}
