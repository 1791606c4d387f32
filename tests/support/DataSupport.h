#pragma once

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

namespace testsupport {

// Builds a SQLite file from a script of statements separated by ";" at line ends.
inline bool buildSqlite(const QString& scriptPath, const QString& dbPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(script.readAll());
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& statement : text.split(QStringLiteral(";\n"))) {
            QString s;
            for (const QString& line : statement.split(u'\n'))
                if (!line.trimmed().startsWith(QStringLiteral("--")))
                    s += line + u'\n';
            if (!s.trimmed().isEmpty() && !q.exec(s))
                ok = false;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline QString dataDir()
{
    return QStringLiteral(VOR_TEST_DATA_DIR "/data/");
}

} // namespace testsupport
