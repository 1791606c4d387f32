#pragma once

// The test run's PostgreSQL server (scripts/services.sh starts it and names it in the
// VOR_TEST_PG_* variables): whether there is one, a connection string of the report's
// kind to it, and a connection of the test's own beside the program's.

#include "platform/ado/ConnectionString.h"

#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

namespace testpg {

inline QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

inline bool available()
{
    return !env("VOR_TEST_PG_HOST").isEmpty() && !env("VOR_TEST_PG_PORT").isEmpty();
}

// A connection string through the PostgreSQL ODBC driver, as a report holds one, with
// `extra` ("; key=value...") after it.
inline QString connectionString(const QString& extra = QString())
{
    return QStringLiteral("Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                          "Database=%3;User ID=%4;Password=%5%6")
        .arg(env("VOR_TEST_PG_HOST"), env("VOR_TEST_PG_PORT"), env("VOR_TEST_PG_DB"),
             env("VOR_TEST_PG_USER"),
             ado::ConnectionString::quoteValue(env("VOR_TEST_PG_PASSWORD")), extra);
}

// The test's own connection to the server, beside the program's: it sets up tables and
// finds the server process that serves a statement of the program's.
class Observer
{
public:
    Observer()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name());
        db.setDatabaseName(
            QStringLiteral(
                "DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                .arg(env("VOR_TEST_PG_HOST"), env("VOR_TEST_PG_PORT"), env("VOR_TEST_PG_DB"),
                     env("VOR_TEST_PG_USER"), env("VOR_TEST_PG_PASSWORD")));
        if (!db.open())
            qWarning("%s", qPrintable(db.lastError().text()));
    }
    ~Observer() { QSqlDatabase::removeDatabase(name()); }
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    bool run(const QStringList& statements)
    {
        QSqlQuery q(QSqlDatabase::database(name()));
        for (const QString& s : statements) {
            if (!q.exec(s)) {
                qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    }
    // The server process whose last statement holds `marker` and is in `state`; 0 when
    // there is none within a minute.
    qint64 serving(const QString& marker, const QString& state = QStringLiteral("active"))
    {
        QSqlQuery q(QSqlDatabase::database(name()));
        const QDeadlineTimer bound(60000);
        while (!bound.hasExpired()) {
            if (q.exec(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE state = '%1' AND "
                                      "query LIKE '%%2%' AND pid <> pg_backend_pid()")
                           .arg(state, marker)) &&
                q.next())
                return q.value(0).toLongLong();
            QThread::msleep(50);
        }
        return 0;
    }

private:
    static QString name() { return QStringLiteral("observer"); }
};

} // namespace testpg
