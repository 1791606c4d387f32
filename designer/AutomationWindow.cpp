#include "designer/AutomationWindow.h"

#include "designer/frmDesigner.h"
#include "designer/frmVorlane.h"

#include <QApplication>
#include <QDBusConnection>
#include <QMdiArea>
#include <QMdiSubWindow>

AutomationWindow::AutomationWindow(frmVorlane& main)
    : m_main(main), m_window(new frmDesigner(&main, main.services(), &main.defaults()))
{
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

bool AutomationWindow::OpenReport(const QString& fileName, const QString& xml, bool xmlEdit)
{
    if (!m_window)
        return false;
    QString file = fileName;
    QString text = xml;
    return m_window->OpenReport(file, text, xmlEdit);
}

bool AutomationWindow::NewReport(const QString& name, const QString& connection, bool xmlEdit)
{
    return m_window && m_window->NewReport(name, connection, xmlEdit);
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
        m_sub->resize(m_main.workspace()->width() * 9 / 10, m_main.workspace()->height() * 9 / 10);
    }
    m_sub->show();
    m_main.workspace()->setActiveSubWindow(m_sub);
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

bool AutomationWindow::mustWait() const
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget();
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
