#include "platform/ado/Provider.h"

#include "platform/settings/Settings.h"

#include "platform/ado/Ado.h"
#include "platform/ado/Native.h"
#include "platform/ado/OdbcString.h"
#include "platform/vb/Text.h"
#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace ado {

namespace {

const QString Source = QStringLiteral("Connection.Open");

bool startsWithText(const QString& text, const QString& prefix)
{
    return text.size() >= prefix.size() && vb::equalsText(text.left(prefix.size()), prefix);
}

bool keyIs(const QString& key, const char* name)
{
    return vb::equalsText(key, QLatin1String(name));
}

QString stripBraces(const QString& value)
{
    QString v = value.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('{')) && v.endsWith(QLatin1Char('}')))
        return v.mid(1, v.size() - 2).replace(QStringLiteral("}}"), QStringLiteral("}"));
    return v;
}

// The database file of SQLite and Jet: must exist, be readable, and is never created.
// A relative path is looked up in `folder` first (when given), then in the current
// folder; it is only ever joined to the folder as a file path.
QString existingFile(const QString& dataSource, const QString& provider, const QString& folder)
{
    const QString path = dataSource.trimmed();
    if (path.isEmpty())
        throw error(
            err::ProviderError, Source,
            QStringLiteral("%1: no database file is given (Data Source is empty).").arg(provider));
    const bool lookInFolder = QDir::isRelativePath(path) && !folder.isEmpty();
    QFileInfo info(path);
    if (lookInFolder) {
        const QFileInfo inFolder(QDir(folder).filePath(path));
        if (inFolder.exists())
            info = inFolder;
    }
    if (!info.exists()) {
        const QString where = lookInFolder
                                  ? QStringLiteral(" (looked in \"%1\" and in the current folder)")
                                        .arg(QDir::toNativeSeparators(folder))
                                  : QString();
        throw error(err::ProviderError, Source,
                    QStringLiteral("%1: the database file \"%2\" does not exist%3.")
                        .arg(provider, QDir::toNativeSeparators(path), where));
    }
    if (!info.isFile())
        throw error(err::ProviderError, Source,
                    QStringLiteral("%1: \"%2\" is not a database file.")
                        .arg(provider, QDir::toNativeSeparators(info.filePath())));
    const QString problem = unreadableFileText(provider, info.absoluteFilePath());
    if (!problem.isEmpty())
        throw error(err::ProviderError, Source, problem);
    return info.absoluteFilePath();
}

// A driver must be a name registered with the driver manager: a library path would
// let a connection string load any code.
QString checkedDriver(const QString& value)
{
    const QString name = stripBraces(value);
    if (name.isEmpty())
        throw error(err::ProviderError, Source, QStringLiteral("No ODBC driver is named."));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.endsWith(QLatin1String(".so"), Qt::CaseInsensitive) ||
        name.contains(QLatin1String(".so."), Qt::CaseInsensitive))
        throw error(err::ProviderError, Source,
                    QStringLiteral("The ODBC driver must be named by its registered name, "
                                   "not by a library file."));
    const QStringList drivers = registeredOdbcDrivers();
    for (const QString& d : drivers) {
        if (vb::equalsText(d, name))
            return d;
    }
    throw error(err::ProviderError, Source,
                QStringLiteral("The ODBC driver \"%1\" is not registered.").arg(name));
}

// The driver a connection string reaches: how messages name it and how it reads the
// string. A data source's driver is the one the driver manager configures for it (a
// registered name, or a library's path).
struct OdbcTarget
{
    QString label;
    OdbcDriverKind kind;
};

OdbcTarget odbcTarget(const QString& driver, const QString& dsn)
{
    const QString name = driver.isEmpty() ? native::odbcDataSourceDriver(dsn) : driver;
    QString file = name.isEmpty() ? QString() : native::odbcDriverFile(name);
    if (file.isEmpty() && name.contains(QLatin1Char('/')))
        file = name;
    return {name.isEmpty() ? dsn : name, odbcDriverKind(file)};
}

// The keys a driver is given besides its DRIVER or DSN, one value each, in the order
// first given. A key given again replaces the value it had, unless the earlier one came
// from the connection string itself and the later one from its Extended Properties.
class OdbcKeys
{
public:
    void set(const QString& key, const QString& value, bool fromExtended = false)
    {
        const qsizetype i = indexOf(key);
        if (i < 0) {
            m_pairs.append({key, value});
            m_extended.append(fromExtended);
        } else if (!fromExtended || m_extended[i]) {
            m_pairs[i] = {key, value};
            m_extended[i] = fromExtended;
        }
    }
    void prepend(const QString& key, const QString& value)
    {
        m_pairs.prepend({key, value});
        m_extended.prepend(false);
    }
    void remove(const QString& key)
    {
        for (qsizetype i = indexOf(key); i >= 0; i = indexOf(key)) {
            m_pairs.removeAt(i);
            m_extended.removeAt(i);
        }
    }
    qsizetype indexOf(const QString& key) const
    {
        for (qsizetype i = 0; i < m_pairs.size(); ++i) {
            if (vb::equalsText(m_pairs[i].first, key))
                return i;
        }
        return -1;
    }
    const QList<std::pair<QString, QString>>& pairs() const { return m_pairs; }

private:
    QList<std::pair<QString, QString>> m_pairs;
    QList<bool> m_extended;
};

void addLogin(OdbcKeys& keys, DriverSetup& setup, const QString& user, const QString& password,
              bool havePassword)
{
    if (!user.isEmpty())
        keys.set(QStringLiteral("UID"), user);
    if (havePassword) {
        keys.set(QStringLiteral("PWD"), password);
        if (!password.isEmpty())
            setup.secrets << password;
    }
    setup.userName = user;
}

// The string the driver `driver` (or the data source `dsn`) is handed. The SQLite ODBC
// driver makes a database file it does not find, and without a Database takes the whole
// string for the file's name: as with Provider=SQLite the file must exist and is found
// beside the report, the driver is told NoCreat before anything else, and a driver's
// string must name the file (a data source names its own).
QString odbcString(DriverSetup& setup, const QString& driver, const QString& dsn, OdbcKeys keys,
                   const QString& fileFolder)
{
    const OdbcTarget target = odbcTarget(driver, dsn);
    const std::pair<QString, QString> head = driver.isEmpty()
                                                 ? std::pair(QStringLiteral("DSN"), dsn)
                                                 : std::pair(QStringLiteral("DRIVER"), driver);
    if (target.kind.reader == OdbcReader::SQLite) {
        // What the string smuggles past the program is told before what the file lacks.
        (void)composeOdbcString(target.label, target.kind, QList{head} + keys.pairs(), Source);
        keys.remove(QStringLiteral("NoCreat"));
        const qsizetype at = keys.indexOf(QStringLiteral("Database"));
        if (at >= 0 || !driver.isEmpty()) {
            setup.file = existingFile(at >= 0 ? keys.pairs()[at].second : QString(), target.label,
                                      fileFolder);
            setup.fileLabel = target.label;
            keys.set(at >= 0 ? keys.pairs()[at].first : QStringLiteral("DATABASE"), setup.file);
        }
        keys.prepend(QStringLiteral("NoCreat"), QStringLiteral("1"));
    }
    return composeOdbcString(target.label, target.kind, QList{head} + keys.pairs(), Source);
}

QString timeoutOptions(int seconds)
{
    if (seconds <= 0)
        return {};
    return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(seconds);
}

} // namespace

QString unreadableFileText(const QString& label, const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return {};
    return QStringLiteral("%1: the database file \"%2\" cannot be read (%3).")
        .arg(label, QDir::toNativeSeparators(path), file.errorString());
}

QString providerFamily(const QString& provider, const ConnectionString& cs)
{
    const QString p = provider.trimmed();
    if (p.isEmpty()) {
        if (cs.contains(QStringLiteral("DSN")) || cs.contains(QStringLiteral("Driver")))
            return QStringLiteral("MSDASQL");
        return QStringLiteral("SQLite");
    }
    if (startsWithText(p, QStringLiteral("SQLite")))
        return QStringLiteral("SQLite");
    if (startsWithText(p, QStringLiteral("MSDASQL")))
        return QStringLiteral("MSDASQL");
    if (startsWithText(p, QStringLiteral("SQLOLEDB")))
        return QStringLiteral("SQLOLEDB");
    if (startsWithText(p, QStringLiteral("Microsoft.Jet.OLEDB")))
        return QStringLiteral("Microsoft.Jet.OLEDB");
    if (startsWithText(p, QStringLiteral("MSDAORA")))
        return QStringLiteral("MSDAORA");
    return {};
}

QStringList registeredOdbcDrivers()
{
    return native::odbcDrivers();
}

QStringList configuredOdbcDataSources()
{
    return native::odbcDataSources();
}

QString oracleOdbcDriver()
{
    // Kept with the designer's other settings.
    return settings::GetSetting(QStringLiteral("VorlaneDesigner"), QStringLiteral("Data"),
                                QStringLiteral("OracleOdbcDriver"))
        .trimmed();
}

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Where a quoted or braced connection-string value that starts at `from` ends (one past
// its closing mark), doubled closing marks being part of the value; -1 when `from`
// starts no such value.
qsizetype quotedValueEnd(const QString& text, qsizetype from)
{
    const QChar open = text.at(from);
    QChar close;
    if (open == QLatin1Char('{'))
        close = QLatin1Char('}');
    else if (open == QLatin1Char('"') || open == QLatin1Char('\''))
        close = open;
    else
        return -1;
    for (qsizetype i = from + 1; i < text.size(); ++i) {
        if (text.at(i) != close)
            continue;
        if (i + 1 < text.size() && text.at(i + 1) == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return text.size();
}

// Whether `secret` stands at `at` of `text` as a whole token: an end that is a letter,
// digit or underscore has no such character beside it.
bool standsAlone(const QString& text, qsizetype at, const QString& secret)
{
    const qsizetype end = at + secret.size();
    if (isWordChar(secret.front()) && at > 0 && isWordChar(text.at(at - 1)))
        return false;
    return !(isWordChar(secret.back()) && end < text.size() && isWordChar(text.at(end)));
}

} // namespace

QString scrubSecrets(QString text, const QStringList& secrets)
{
    // The longest first, so that a password holding another is masked whole.
    QStringList known;
    for (const QString& s : secrets) {
        if (!s.isEmpty() && !known.contains(s))
            known << s;
    }
    std::sort(known.begin(), known.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });

    // The ranges to mask, [begin, end), in the order found.
    QList<std::pair<qsizetype, qsizetype>> masked;
    const auto isMasked = [&masked](qsizetype at) {
        return std::any_of(masked.cbegin(), masked.cend(),
                           [at](const auto& r) { return at >= r.first && at < r.second; });
    };

    // A connection string quoted in the text: the value of every password key, whatever
    // it is, up to the end of the value.
    static const QRegularExpression passwordKey(QStringLiteral("\\b(?:Password|PWD)\\s*=\\s*"),
                                                QRegularExpression::CaseInsensitiveOption);
    for (auto it = passwordKey.globalMatch(text); it.hasNext();) {
        const qsizetype begin = it.next().capturedEnd();
        if (begin >= text.size())
            break;
        qsizetype end = quotedValueEnd(text, begin);
        if (end < 0) {
            const auto secret = std::find_if(known.cbegin(), known.cend(), [&](const QString& s) {
                return QStringView(text).mid(begin).startsWith(s);
            });
            if (secret != known.cend()) {
                end = begin + secret->size();
            } else {
                end = begin;
                while (end < text.size() && text.at(end) != QLatin1Char(';') &&
                       !text.at(end).isSpace())
                    ++end;
            }
        }
        if (end > begin)
            masked.append({begin, end});
    }

    // A password elsewhere, where it stands as a whole token: never inside a word, which
    // would make the text unreadable and show where the password's letters are.
    for (const QString& s : known) {
        for (qsizetype at = text.indexOf(s); at >= 0; at = text.indexOf(s, at + 1)) {
            if (!isMasked(at) && !isMasked(at + s.size() - 1) && standsAlone(text, at, s)) {
                masked.append({at, at + s.size()});
                at += s.size() - 1;
            }
        }
    }

    std::sort(masked.begin(), masked.end());
    QString out;
    qsizetype done = 0;
    for (const auto& [begin, end] : masked) {
        if (end <= done)
            continue;
        out += QStringView(text).mid(done, std::max(begin, done) - done);
        out += QStringLiteral("********");
        done = end;
    }
    out += QStringView(text).mid(done);
    return out;
}

DriverSetup resolveProvider(const ConnectionString& cs, const QString& userId,
                            const QString& password, int connectionTimeout,
                            const QString& fileFolder, const std::optional<QString>& oracleDriver)
{
    DriverSetup setup;
    const QString providerValue = cs.value(QStringLiteral("Provider"));
    setup.provider = providerFamily(providerValue, cs);
    if (setup.provider.isEmpty())
        throw error(err::ProviderNotFound, Source);
    setup.dialect = sqlDialectOfConnectionString(cs);

    // Login: Open's arguments win over the string's.
    QString user = userId.isNull()
                       ? cs.value(QStringLiteral("User ID"), cs.value(QStringLiteral("UID")))
                       : userId;
    bool havePassword = !password.isNull() || cs.contains(QStringLiteral("Password")) ||
                        cs.contains(QStringLiteral("PWD"));
    QString pass = !password.isNull()
                       ? password
                       : cs.value(QStringLiteral("Password"), cs.value(QStringLiteral("PWD")));
    if (!pass.isEmpty())
        setup.secrets << pass;
    setup.secrets << cs.passwords();
    const QString dataSource = cs.value(QStringLiteral("Data Source"));
    const QString catalog = cs.value(QStringLiteral("Initial Catalog"));
    const bool integrated =
        vb::equalsText(cs.value(QStringLiteral("Integrated Security")), QStringLiteral("SSPI"));

    if (setup.provider == QLatin1String("SQLite")) {
        setup.backend = DriverSetup::Backend::SQLite;
        setup.file = existingFile(dataSource, setup.provider, fileFolder);
        setup.fileLabel = setup.provider;
        // mode=rw: SQLite must not create a missing file between our check and the open.
        setup.database = QUrl::fromLocalFile(setup.file).toString(QUrl::FullyEncoded) +
                         QStringLiteral("?mode=rw");
        setup.options = QStringLiteral("QSQLITE_OPEN_URI");
        if (connectionTimeout > 0)
            setup.options +=
                QStringLiteral(";QSQLITE_BUSY_TIMEOUT=%1").arg(connectionTimeout * 1000);
        setup.dbmsName = QStringLiteral("SQLite");
        setup.userName = user;
        return setup;
    }

    setup.backend = DriverSetup::Backend::Odbc;
    setup.options = timeoutOptions(connectionTimeout);
    OdbcKeys keys;

    if (setup.provider == QLatin1String("MSDASQL")) {
        // Extended Properties carries a string for the ODBC driver itself, read by the
        // same grammar. Its login counts when neither the caller nor the string itself
        // gives one; its passwords are among cs.passwords(), kept out of messages. A key
        // the string itself gives keeps its value there.
        const ConnectionString extended =
            ConnectionString::parse(cs.value(QStringLiteral("Extended Properties")));
        if (userId.isNull() && !cs.contains(QStringLiteral("User ID")) &&
            !cs.contains(QStringLiteral("UID")))
            user = extended.value(QStringLiteral("User ID"), extended.value(QStringLiteral("UID")));
        if (!havePassword && (extended.contains(QStringLiteral("Password")) ||
                              extended.contains(QStringLiteral("PWD")))) {
            havePassword = true;
            pass =
                extended.value(QStringLiteral("Password"), extended.value(QStringLiteral("PWD")));
        }
        QList<ConnectionString::Pair> pairs = cs.pairs();
        const qsizetype own = pairs.size();
        pairs.append(extended.pairs());
        QString dsn;
        QString driver;
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            const auto& [key, value] = pairs[i];
            if (keyIs(key, "Provider") || keyIs(key, "Persist Security Info") ||
                keyIs(key, "User ID") || keyIs(key, "UID") || keyIs(key, "Password") ||
                keyIs(key, "PWD") || keyIs(key, "Extended Properties") ||
                keyIs(key, "Connect Timeout") || keyIs(key, "Mode"))
                continue;
            if (keyIs(key, "FILEDSN") || keyIs(key, "SAVEFILE"))
                throw error(err::ProviderError, Source,
                            QStringLiteral("File data sources are not accepted; name a DSN or a "
                                           "registered driver."));
            if (keyIs(key, "DSN")) {
                dsn = value.trimmed();
            } else if (keyIs(key, "Data Source")) {
                if (dsn.isEmpty())
                    dsn = value.trimmed();
            } else if (keyIs(key, "Driver")) {
                driver = checkedDriver(value);
            } else if (keyIs(key, "Initial Catalog")) {
                keys.set(QStringLiteral("DATABASE"), value, i >= own);
            } else if (!key.contains(QLatin1Char(';')) && !key.contains(QLatin1Char('{')) &&
                       !key.contains(QLatin1Char('='))) {
                keys.set(key.trimmed(), value, i >= own);
            }
        }
        if (driver.isEmpty() && dsn.isEmpty())
            throw error(err::ProviderError, Source,
                        QStringLiteral("Data source name not found and no default driver "
                                       "specified."));
        addLogin(keys, setup, user, pass, havePassword);
        setup.database =
            odbcString(setup, driver, driver.isEmpty() ? dsn : QString(), keys, fileFolder);
    } else if (setup.provider == QLatin1String("SQLOLEDB")) {
        // SQL Server through FreeTDS: "server", "server,port" or "server\instance".
        const QString driver = checkedDriver(QStringLiteral("FreeTDS"));
        QString server = dataSource.trimmed();
        QString port;
        const qsizetype comma = server.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            port = server.mid(comma + 1).trimmed();
            server = server.left(comma).trimmed();
        }
        if (startsWithText(server, QStringLiteral("(local)")))
            server = QStringLiteral("localhost") + server.mid(7);
        if (server.isEmpty())
            server = QStringLiteral("localhost");
        keys.set(QStringLiteral("SERVER"), server);
        if (!port.isEmpty())
            keys.set(QStringLiteral("PORT"), port);
        if (!catalog.isEmpty())
            keys.set(QStringLiteral("DATABASE"), catalog);
        if (!integrated)
            addLogin(keys, setup, user, pass, havePassword);
        setup.database = odbcString(setup, driver, QString(), keys, fileFolder);
    } else if (setup.provider == QLatin1String("Microsoft.Jet.OLEDB")) {
        // Access files through MDB Tools, which reads and never writes.
        const QString file = existingFile(dataSource, setup.provider, fileFolder);
        keys.set(QStringLiteral("DBQ"), file);
        setup.database = odbcString(setup, checkedDriver(QStringLiteral("MDBTools")), QString(),
                                    keys, fileFolder);
        setup.file = file;
        setup.fileLabel = setup.provider;
        setup.readOnly = true;
        setup.dbmsName = QStringLiteral("MS Jet");
        setup.userName = user.isEmpty() ? QStringLiteral("Admin") : user;
        if (!setup.options.isEmpty())
            setup.options += QLatin1Char(';');
        setup.options += QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY");
    } else if (setup.provider == QLatin1String("MSDAORA")) {
        const QString driver = oracleDriver ? oracleDriver->trimmed() : oracleOdbcDriver();
        if (driver.isEmpty())
            throw error(err::ProviderError, Source,
                        QStringLiteral("No Oracle ODBC driver is configured "
                                       "(setting Data/OracleOdbcDriver)."));
        const QString checked = checkedDriver(driver);
        if (!dataSource.trimmed().isEmpty())
            keys.set(QStringLiteral("DBQ"), dataSource.trimmed());
        addLogin(keys, setup, user, pass, havePassword);
        setup.database = odbcString(setup, checked, QString(), keys, fileFolder);
    }
    return setup;
}

} // namespace ado
