#pragma once

#include "designer/automation/DesignerService.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

class QMdiSubWindow;
class frmDesigner;
class frmVorlane;

// A designer window for an automation client: made hidden, outside the main window's
// list of designer windows, shown in the main window's workspace only when the client
// asks. Its closing and its saves of an XML-edited report go to the client's Designer.
// When the Designer lets go of a shown window the user kept open, the window becomes one
// of the main window's own, with nothing of this host left reachable from it.
class AutomationWindow : public designer_automation::DesignerWindowHost
{
public:
    explicit AutomationWindow(frmVorlane& main);
    ~AutomationWindow() override;

    bool OpenReport(const QString& fileName, const QString& xml, bool xmlEdit,
                    QString& failure) override;
    bool NewReport(const QString& name, const QString& connection, bool xmlEdit,
                   QString& failure) override;
    void Show() override;
    void ShowMainWindow() override;
    void Unload() override;
    bool busy() const override;

    frmDesigner* window() const;

private:
    struct HeldMessages;
    // Runs a command with the window's messages held back; when it fails, `failure` is
    // what they say.
    bool command(const std::function<bool()>& run, QString& failure);

    frmVorlane& m_main;
    std::shared_ptr<HeldMessages> m_held;
    QPointer<frmDesigner> m_window;
    QPointer<QMdiSubWindow> m_sub;
    QMetaObject::Connection m_closedConnection;
    QMetaObject::Connection m_saveConnection;
    bool m_closed = false;
};

class QApplication;

// Serves automation clients on the session bus until the last Designer is released and
// no window of the program is open. `main` is the main window, made but not shown.
// Gives the process's exit code (1 when the bus or its name cannot be had).
int serveAutomation(QApplication& app, frmVorlane& main);
