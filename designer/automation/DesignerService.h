#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <deque>
#include <functional>
#include <memory>

class QDBusServiceWatcher;
class QTimer;

// The designer as a D-Bus session service: other programs create a Designer to open a
// report file, to edit a report given as XML text, or to create a new report, each in
// a designer window of its own. With an owner, saves hand the report's XML text to the
// owner and closing the window tells it so.
//
// Bus name "org.vorlane.Designer". The factory at "/Designer" (interface
// "org.vorlane.DesignerFactory1") creates one instance per call and answers its object
// path; the instance (interface "org.vorlane.Designer1") may be called only by the
// client that created it, and lives until that client calls Release or leaves the bus.
// An owner is the calling client plus an object path it names; an empty path is no
// owner. The owner a call names takes the place of the one before once the call has
// opened or made its report; a call that fails leaves the one before. The owner is called on
// "org.vorlane.DesignerOwner1": ReportSaved(s xml) and ReportClosed(), without waiting for an
// answer and ignoring any error.
//
// One client never holds up the others: a call the window fails (a report it cannot
// open) is answered at once with an error (org.freedesktop.DBus.Error.Failed) carrying
// the window's message, which the user sees after that, and so is a call on a Designer
// whose window has closed; texts over their limit are refused unread; a client holds at most
// MaxDesignersPerClient Designers. A released Designer goes once no call of its own and
// nothing that holds its window's report (a dialog, a menu, a held mouse button) is
// running any more.
//
// A call that opens, creates or replaces the report (OpenReport, OpenReportbyXML,
// NewReport) never runs while the window is busy: a dialog or a menu of the program is
// open, a wait of its code runs, or a mouse button is held in the window. The code that
// opened the dialog holds the report the call would replace. The call waits, with the
// program going on, and runs once the window is free; still busy after BusyWaitMsec, it
// is answered with BusyError and changes nothing. The calls of one Designer are answered
// in the order they came, Release aside, which is answered at once. A modal dialog holds
// the whole program, whichever window opened it: while one is open every window is busy.
namespace designer_automation {

inline constexpr const char* ServiceName = "org.vorlane.Designer";
inline constexpr const char* FactoryPath = "/Designer";
inline constexpr const char* FactoryInterface = "org.vorlane.DesignerFactory1";
inline constexpr const char* DesignerInterface = "org.vorlane.Designer1";
inline constexpr const char* OwnerInterface = "org.vorlane.DesignerOwner1";

// The longest XML text OpenReportbyXML takes, in characters (UTF-16 code units): even
// at three bytes a character its message stays below the 63 MiB a bus connection holds
// before it stops reading.
inline constexpr qsizetype MaxXmlLength = 16 * 1024 * 1024;
// The longest of every other text handed in: file name, report name, connection string,
// owner path.
inline constexpr qsizetype MaxTextLength = 64 * 1024;
// Designers one client (one bus connection) may hold at a time.
inline constexpr int MaxDesignersPerClient = 64;
// The error of a call the window was too busy for, and how long such a call waits first:
// inside the 25 s a bus caller waits for an answer unless it asks for longer, so that a
// caller that waits the usual time hears the outcome rather than giving up on a call
// that still runs.
inline constexpr const char* BusyError = "org.vorlane.Designer.Error.Busy";
inline constexpr int BusyWaitMsec = 20000;
// What the calls of one client that wait for a busy window may hold: so many calls, and
// texts of so many characters together. A call past either is answered BusyError at once.
inline constexpr int MaxWaitingCalls = 16;
inline constexpr qsizetype MaxWaitingChars = MaxXmlLength;

// What an instance needs of its designer window. The window is made hidden, outside the
// main window's list of desktop windows; it reports its closing through `closed` (once)
// and, when opened for XML editing without a file name, hands each save to `saveReport`
// instead of writing a file.
class DesignerWindowHost
{
public:
    virtual ~DesignerWindowHost() = default;
    // The two commands hold back what the window tells the user while they run (a
    // report it cannot open): it is shown once control is back in the event loop, so the
    // client's call is answered first. A command that fails says why in `failure` (what
    // the window tells the user), for the client's answer; a new report the user
    // cancelled is no failure and leaves it empty.
    virtual bool OpenReport(const QString& fileName, const QString& xml, bool xmlEdit,
                            QString& failure) = 0;
    // May show a modal dialog; returns when it closed.
    virtual bool NewReport(const QString& name, const QString& connection, bool xmlEdit,
                           QString& failure) = 0;
    // Shows the main window and this designer window.
    virtual void Show() = 0;
    // Shows the main window only (a new report's dialog is owned by it).
    virtual void ShowMainWindow() = 0;
    // Closes the window, asking to save unsaved changes as a user's close would. A window
    // the user keeps open stays in the program as a window of its own.
    virtual void Unload() = 0;
    // True while the window's report must be neither replaced nor closed: a dialog or a
    // menu of the program is open, or a wait of its code runs (the code that opened it
    // holds the report until it ends), or a mouse button is held in the window (its
    // release goes on with the gesture).
    virtual bool busy() const = 0;

    // Set by the instance: raised once when the window has closed, and for each save of
    // an XML-edited report (`saved` set true means no file is to be written).
    std::function<void()> closed;
    std::function<void(QString& xml, bool& saved)> saveReport;
};

using WindowFactory = std::function<std::unique_ptr<DesignerWindowHost>()>;

class DesignerInstance;

// The factory object: registered on a connection, makes instances with `windows`.
class DesignerService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorlane.DesignerFactory1")

public:
    DesignerService(QDBusConnection connection, WindowFactory windows, QObject* parent = nullptr);
    ~DesignerService() override;

    // Registers the factory object and, unless `claimName` is false, the bus name.
    bool registerOn(bool claimName = true);
    // How long a call waits for a busy window before it is answered BusyError (ms;
    // BusyWaitMsec unless set; 0 answers at once).
    void setBusyWait(int msec) { m_busyWait = msec; }
    // The Designers that still exist: those clients hold and those released but not
    // gone yet.
    int instanceCount() const { return int(m_instances.size() + m_released.size()); }

public Q_SLOTS:
    // Creates an instance for the calling client and answers its object path.
    QDBusObjectPath Create();

Q_SIGNALS:
    // The last instance was released (its client said so or left the bus) and has gone.
    void allReleased();

private:
    void release(const QString& path);
    void clientGone(const QString& client);
    void finished(DesignerInstance* instance);
    int heldBy(const QString& client) const;
    // The calls of `client` that wait, and the characters of their texts.
    int waitingCalls(const QString& client) const;
    qsizetype waitingChars(const QString& client) const;

    QDBusConnection m_connection;
    WindowFactory m_windows;
    int m_busyWait = BusyWaitMsec;
    QDBusServiceWatcher* m_watcher;
    QHash<QString, DesignerInstance*> m_instances; // held by clients, by object path
    QSet<DesignerInstance*> m_released;            // released, not gone yet
    quint64 m_next = 0;

    friend class DesignerInstance;
};

// One Designer: one designer window, one client, at most one owner.
class DesignerInstance : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorlane.Designer1")

public:
    DesignerInstance(DesignerService& service, QString client, QString path,
                     std::unique_ptr<DesignerWindowHost> window);
    ~DesignerInstance() override;

    const QString& client() const { return m_client; }

public Q_SLOTS:
    // True once the designer window has closed. A method rather than a bus property:
    // property reads bypass the check that only the creating client may ask.
    bool IsClosed();
    void OpenReport(const QString& fileName);
    bool NewReport(const QString& name, const QString& connection, const QString& ownerPath);
    void OpenReportbyXML(const QString& xml, const QString& ownerPath);
    void Show();
    // The client is done: the window closes (asking to save) and the instance goes.
    void Release();

private:
    // What a call answers: its values, or an error.
    struct Outcome
    {
        QVariantList values;
        QString errorName;
        QString errorText;
    };
    // A call that waits for its turn: the calls before it, and for one that changes the
    // report, a window that is not busy.
    struct WaitingCall
    {
        QDBusMessage message;
        bool changesReport = false;
        QDeadlineTimer deadline;
        qsizetype chars = 0;
        std::function<Outcome()> run;
    };

    // Counts a bus call running on the instance: a released instance waits for it.
    class CallScope
    {
    public:
        explicit CallScope(DesignerInstance& instance);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        DesignerInstance& m_instance;
    };

    bool callerAllowed();
    static Outcome failed(const QString& why);
    static Outcome windowGone();
    // Takes the running bus call in turn: it runs when the calls before it have been
    // answered and, when it changes the report, the window is not busy; its answer is
    // sent then. `chars`: the length of its texts.
    void enqueue(bool changesReport, qsizetype chars, std::function<Outcome()> run);
    // Runs or answers what waits, as far as it can now.
    void runWaiting();
    void answer(const QDBusMessage& call, const Outcome& outcome);
    // Answers every waiting call with `outcome`.
    void answerAllWaiting(const Outcome& outcome);
    Outcome openReport(const QString& fileName);
    Outcome openReportByXml(const QString& xml, const QString& ownerPath);
    Outcome newReport(const QString& name, const QString& connection, const QString& ownerPath);
    bool withinLimit(const QString& text, qsizetype limit, const char* what);
    bool ownerPathAllowed(const QString& ownerPath);
    void setOwner(const QString& ownerPath);
    void callOwner(const char* method, const QVariantList& args);
    void windowClosed();
    void dropClosedWindowLater();
    void detachWindow();
    // Release: the window is unloaded once nothing runs that it or this object is in
    // the middle of; then the service lets the instance go.
    void retire();
    void finishLater(int msec);
    void finish();

    DesignerService& m_service;
    QString m_client;
    QString m_path;
    std::unique_ptr<DesignerWindowHost> m_window;
    std::unique_ptr<DesignerWindowHost> m_closedWindow; // deleted after its close returned
    QString m_ownerPath;                                // empty: no owner
    std::deque<WaitingCall> m_waiting;
    QTimer* m_retry;        // looks again while calls wait
    bool m_running = false; // a waiting call runs (it may show a dialog)
    int m_calls = 0;
    bool m_retired = false;
    bool m_finishing = false;

    friend class DesignerService;
};

} // namespace designer_automation
