#pragma once

// Holds a process still (SIGSTOP): a PostgreSQL server process, so that the server stops
// answering the one connection it serves, as a frozen server does. It goes on (SIGCONT)
// when the holder goes, whichever way the test leaves its scope, or once the time limit
// is up (letGoAtLimit() then tells a call that returned only because of it), and a
// watcher process lets it go on when the test ends without doing so itself (a crash, a
// kill at the test's time limit): no server process is left stopped behind a test.
#include <QProcess>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace testsupport {

class HeldProcess
{
public:
    explicit HeldProcess(qint64 pid, std::chrono::seconds limit = std::chrono::seconds(90))
        : m_pid(pid)
    {
        if (pid <= 0)
            return;
        // The watcher reads its input until the test closes it, or ends.
        m_watcher.start(QStringLiteral("/bin/sh"),
                        {QStringLiteral("-c"), QStringLiteral("read line; kill -CONT \"$1\""),
                         QStringLiteral("sh"), QString::number(pid)});
        if (!m_watcher.waitForStarted(10000))
            return;
        m_held = ::kill(pid_t(pid), SIGSTOP) == 0;
        if (!m_held)
            return;
        m_limiter = std::thread([this, limit] {
            std::unique_lock lock(m_mutex);
            if (m_released.wait_for(lock, limit, [this] { return m_done; }))
                return;
            m_letGo = true;
            ::kill(pid_t(m_pid), SIGCONT);
        });
    }
    ~HeldProcess() { release(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    bool held() const { return m_held; }
    qint64 pid() const { return m_pid; }
    // Whether the time limit let the process go on before release().
    bool letGoAtLimit()
    {
        std::lock_guard lock(m_mutex);
        return m_letGo;
    }
    // Lets the process go on.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_released.notify_all();
        if (m_limiter.joinable())
            m_limiter.join();
        if (m_held)
            ::kill(pid_t(m_pid), SIGCONT);
        m_held = false;
        if (m_watcher.state() != QProcess::NotRunning) {
            m_watcher.closeWriteChannel();
            if (!m_watcher.waitForFinished(10000))
                m_watcher.kill();
        }
    }

private:
    qint64 m_pid = 0;
    bool m_held = false;
    QProcess m_watcher;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_done = false;
    bool m_letGo = false;
    std::thread m_limiter;
};

} // namespace testsupport
