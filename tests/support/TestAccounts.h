#pragma once

// Real users and groups for a test that runs as root: made with groupadd and useradd
// (named after the test's process, so that tests running at once do not meet), known to
// the system's user database as any account is, and removed again when the object goes.
// Elsewhere `why()` says what is missing and the test skips.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class TestAccounts
{
public:
    TestAccounts() = default;
    TestAccounts(const TestAccounts&) = delete;
    TestAccounts& operator=(const TestAccounts&) = delete;
    ~TestAccounts()
    {
        for (auto it = m_users.crbegin(); it != m_users.crend(); ++it)
            run(QStringLiteral("userdel"), {*it});
        for (auto it = m_groups.crbegin(); it != m_groups.crend(); ++it)
            run(QStringLiteral("groupdel"), {*it});
    }

    // What keeps the accounts from being made; empty while they can be.
    QString why() const { return m_why; }

    // A group named after `key`.
    bool addGroup(const QString& key)
    {
        const QString group = name(key);
        if (!run(QStringLiteral("groupadd"), {group}))
            return false;
        m_groups.append(group);
        return true;
    }

    // A user named after `key`, of the group `primary` and members of `groups` besides
    // (all made by addGroup), without a home or a shell to log in with.
    bool addUser(const QString& key, const QString& primary, const QStringList& groups = {})
    {
        QStringList args{QStringLiteral("--no-create-home"),
                         QStringLiteral("--no-user-group"),
                         QStringLiteral("--shell"),
                         QStringLiteral("/usr/sbin/nologin"),
                         QStringLiteral("--gid"),
                         name(primary)};
        if (!groups.isEmpty()) {
            QStringList names;
            for (const QString& g : groups)
                names << name(g);
            args << QStringLiteral("--groups") << names.join(u',');
        }
        const QString user = name(key);
        if (!run(QStringLiteral("useradd"), args << user))
            return false;
        m_users.append(user);
        return true;
    }

    // The account's name: "vt", this process's id, "-", the key.
    QString name(const QString& key) const
    {
        return QStringLiteral("vt%1-%2").arg(QCoreApplication::applicationPid()).arg(key);
    }
    uid_t uid(const QString& key) const
    {
        const struct passwd* p = ::getpwnam(QFile::encodeName(name(key)).constData());
        return p ? p->pw_uid : uid_t(-1);
    }
    gid_t gid(const QString& key) const
    {
        const struct group* g = ::getgrnam(QFile::encodeName(name(key)).constData());
        return g ? g->gr_gid : gid_t(-1);
    }
    // The user's groups as the system's user database has them, its primary group first.
    std::vector<gid_t> groupsOf(const QString& key) const
    {
        const QByteArray user = QFile::encodeName(name(key));
        const struct passwd* p = ::getpwnam(user.constData());
        if (!p)
            return {};
        const gid_t primary = p->pw_gid;
        std::vector<gid_t> groups(64);
        int count = int(groups.size());
        if (::getgrouplist(user.constData(), primary, groups.data(), &count) < 0)
            return {};
        groups.resize(size_t(count));
        std::vector<gid_t> out{primary};
        for (const gid_t g : groups)
            if (g != primary)
                out.push_back(g);
        return out;
    }

private:
    bool run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            if (m_why.isEmpty())
                m_why = QStringLiteral("%1 %2 failed: %3")
                            .arg(program, args.join(u' '),
                                 p.error() == QProcess::FailedToStart
                                     ? p.errorString()
                                     : QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
            return false;
        }
        return true;
    }

    QString m_why;
    QStringList m_users;
    QStringList m_groups;
};

} // namespace testsupport
