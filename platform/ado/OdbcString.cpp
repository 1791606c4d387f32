#include "platform/ado/OdbcString.h"

#include "platform/ado/Ado.h"

#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cstring>

namespace ado {

namespace {

const char* const Space = " \t\n\v\f\r";

bool cSpace(char c)
{
    return c != '\0' && std::strchr(Space, c) != nullptr;
}

// The text up to its first NUL: all of it that a reader in C sees.
QByteArray asC(const QByteArray& text)
{
    const qsizetype nul = text.indexOf('\0');
    return nul < 0 ? text : text.left(nul);
}

// Keys compare as strcasecmp compares them: ASCII letters without regard to case.
bool sameKey(const QByteArray& a, const char* b)
{
    const qsizetype n = qsizetype(std::strlen(b));
    if (a.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool sameKey(const QString& a, const char* b)
{
    return sameKey(a.toUtf8(), b);
}

template <std::size_t N> bool isOneOf(const QByteArray& key, const char* const (&names)[N])
{
    for (const char* name : names) {
        if (sameKey(key, name))
            return true;
    }
    return false;
}

// unixODBC's driver manager (__get_attr): blanks and ";" before a key are skipped, the
// key runs to the next "=" (across ";"), a value that begins with "{" runs to a "}" not
// doubled ("}}" is one "}"), any other to the next ";". A later copy of a key replaces an
// earlier one.
QList<OdbcEntry> readAsDriverManager(const QByteArray& text)
{
    QList<OdbcEntry> out;
    const QByteArray s = asC(text);
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (cSpace(s[i]) || s[i] == ';'))
            ++i;
        if (i >= n)
            break;
        const qsizetype keyAt = i;
        while (i < n && s[i] != '=')
            ++i;
        if (i >= n)
            break;
        OdbcEntry e;
        e.key = s.mid(keyAt, i - keyAt);
        e.at = keyAt;
        ++i;
        if (i < n && s[i] == '{') {
            ++i;
            while (i < n && (s[i] != '}' || (i + 1 < n && s[i + 1] == '}'))) {
                e.value += s[i];
                i += s[i] == '}' ? 2 : 1;
            }
            if (i < n)
                ++i;
        } else {
            const qsizetype from = i;
            while (i < n && s[i] != ';')
                ++i;
            e.value = s.mid(from, i - from);
        }
        out << e;
    }
    return out;
}

// The SQLite ODBC drivers (getdsnattr): the string is copied into a buffer of 4096 bytes;
// ";" before a key is skipped, the key runs to the next "=" (across ";", blanks kept), the
// value to the next ";": nothing is quoted. The first copy of a key wins, and each value
// is cut to the buffer the driver keeps it in.
constexpr qsizetype SqliteStringBytes = 4095;

qsizetype sqliteValueBytes(const QByteArray& key)
{
    static const char* const paths[] = {"database", "dsn", "tracefile", "loadext", "pwd"};
    static const char* const flags[] = {"stepapi",     "syncpragma", "notxn",   "shortnames",
                                        "longnames",   "nocreat",    "nowchar", "fksupport",
                                        "journalmode", "bigint",     "jdconv",  "oemcp"};
    if (isOneOf(key, paths))
        return 511;
    if (sameKey(key, "timeout"))
        return 127;
    if (isOneOf(key, flags))
        return 31;
    return -1;
}

// `bounded`: as the SQLite drivers do; without, a string of "key=value" pairs that quotes
// nothing, read whole.
QList<OdbcEntry> readAsSqliteDriver(const QByteArray& text, bool bounded = true)
{
    QList<OdbcEntry> out;
    const QByteArray s = bounded ? asC(text).left(SqliteStringBytes) : asC(text);
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && s[i] == ';')
            ++i;
        const qsizetype eq = s.indexOf('=', i);
        if (eq < 0)
            break;
        qsizetype end = eq + 1;
        while (end < n && s[end] != ';')
            ++end;
        OdbcEntry e{s.mid(i, eq - i), s.mid(eq + 1, end - eq - 1), i};
        const qsizetype capacity = bounded ? sqliteValueBytes(e.key) : -1;
        if (capacity >= 0)
            e.value.truncate(capacity);
        out << e;
        i = end;
    }
    return out;
}

// psqlODBC takes the braces off these values and reads "}}" in them as "}"; an unbraced
// one is percent-decoded ("+" a blank). Every other value is used as written, braces
// and all.
bool psqlodbcDecodes(const QByteArray& key)
{
    static const char* const decoded[] = {"Password", "pwd", "ConnSettings", "A6", "pqopt", "D5"};
    return isOneOf(key, decoded);
}

QByteArray psqlodbcValue(const QByteArray& key, const QByteArray& value)
{
    if (!psqlodbcDecodes(key))
        return value;
    QByteArray out;
    const qsizetype n = value.size();
    if (n > 0 && value.front() == '{' && value.back() == '}') {
        for (qsizetype i = 1; i < n - 1; ++i) {
            if (value[i] == '}' && value[i + 1] == '}')
                ++i;
            out += value[i];
        }
        return out;
    }
    const auto hex = [&](qsizetype at) {
        const char c = at < n ? value[at] : '\0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c - '0';
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (value[i] == '+') {
            out += ' ';
        } else if (value[i] == '%') {
            const char c = char((hex(i + 1) << 4) + hex(i + 2));
            if (c == '\0')
                break; // the decoded text ends there, as a C string does
            out += c;
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// psqlODBC (dconn_get_attributes), followed as it is written: strtok splits the string at
// ";"; a piece without "=" is skipped; the key runs to its first "=", the value to the end
// of the piece, except that a value beginning with "{" is joined with the pieces after it
// up to a "}" followed by ";" or the end ("}}" is skipped over). A later copy of a key
// replaces an earlier one. A brace it cannot close fails the connection.
std::optional<QList<OdbcEntry>> readAsPsqlodbc(const QByteArray& text)
{
    QByteArray buffer = asC(text);
    const qsizetype n = buffer.size();
    buffer.append('\0');
    char* const base = buffer.data();
    char* const termp = base + n;
    char* last = base;
    // strtok_r(s, ";", &last)
    const auto strtok = [&last](char* s) -> char* {
        if (!s)
            s = last;
        while (*s == ';')
            ++s;
        if (*s == '\0') {
            last = s;
            return nullptr;
        }
        char* token = s;
        while (*s != '\0' && *s != ';')
            ++s;
        if (*s == ';') {
            *s = '\0';
            last = s + 1;
        } else {
            last = s;
        }
        return token;
    };
    QList<OdbcEntry> out;
    char* strtokArg = base;
    bool eoftok = false;
    while (!eoftok) {
        if (strtokArg && strtokArg >= termp)
            break;
        char* pair = strtok(strtokArg);
        strtokArg = nullptr;
        if (!pair)
            break;
        char* equals = std::strchr(pair, '=');
        if (!equals)
            continue;
        *equals = '\0';
        const char* attribute = pair;
        char* value = equals + 1;
        if (*value == '{') {
            char* delp = std::strchr(value, '\0');
            char* closep = std::strchr(value, '}');
            if (delp >= termp) {
                eoftok = true;
            } else if (!(closep && closep[1] == '\0')) {
                for (char* valuen = value; valuen < termp; closep = std::strchr(valuen, '}')) {
                    if (!closep) {
                        if (!delp)
                            return std::nullopt;
                        closep = std::strchr(delp + 1, '}');
                        if (!closep)
                            return std::nullopt;
                        *delp = ';';
                        delp = nullptr;
                    }
                    if (closep[1] == '}') {
                        valuen = closep + 2;
                        if (valuen >= termp)
                            break;
                        if (valuen == delp) {
                            *delp = ';';
                            delp = nullptr;
                        }
                        continue;
                    }
                    if (closep[1] == ';' || closep[1] == '\0' || delp == closep + 1) {
                        delp = closep + 1;
                        *delp = '\0';
                        strtokArg = delp + 1;
                        if (strtokArg + 1 >= termp)
                            eoftok = true;
                        break;
                    }
                    return std::nullopt;
                }
            }
        }
        const QByteArray key(attribute);
        out << OdbcEntry{key, psqlodbcValue(key, QByteArray(value)), attribute - base};
    }
    return out;
}

// FreeTDS (odbc_parse_connect_string): ";" before a key is skipped, blanks before it too;
// the key runs to the next "="; a value beginning with "{" runs to the first "}" followed by
// ";" (nothing is doubled; without one, to the end of the string, the last "}" included),
// any other to the next ";". A later copy of a key replaces an earlier one.
QList<OdbcEntry> readAsFreeTds(const QByteArray& text)
{
    QList<OdbcEntry> out;
    const QByteArray s = asC(text);
    const qsizetype n = s.size();
    qsizetype p = 0;
    while (p < n) {
        while (p < n && s[p] == ';')
            ++p;
        const qsizetype eq = s.indexOf('=', p);
        if (eq < 0)
            break;
        while (p < eq && s[p] == ' ')
            ++p;
        OdbcEntry e;
        e.key = s.mid(p, eq - p);
        e.at = p;
        qsizetype from = eq + 1;
        qsizetype end = -1;
        if (from < n && s[from] == '{') {
            ++from;
            for (qsizetype c = s.indexOf('}', from); c >= 0; c = s.indexOf('}', c + 1)) {
                if (c + 1 != n && s[c + 1] == ';') {
                    end = c;
                    break;
                }
            }
        } else {
            end = s.indexOf(';', from);
        }
        if (end < 0)
            end = n;
        e.value = s.mid(from, end - from);
        out << e;
        p = end;
        if (p >= n)
            break;
        if (s[p] == '}')
            ++p;
        ++p;
    }
    return out;
}

// MDB Tools (ExtractDSN, ExtractDBQ): the first "DSN" anywhere in the string (case and
// all), its value after the next "=", blanks skipped, up to ";"; without one, the first
// "DBQ" so. It reads nothing else of the string.
QList<OdbcEntry> readAsMdbTools(const QByteArray& text)
{
    const QByteArray s = asC(text);
    for (const char* name : {"DSN", "DBQ"}) {
        const qsizetype at = s.indexOf(name);
        if (at < 0)
            continue;
        qsizetype from = s.indexOf('=', at);
        if (from < 0)
            continue;
        ++from;
        while (from < s.size() && cSpace(s[from]))
            ++from;
        qsizetype end = s.indexOf(';', from);
        if (end < 0)
            end = s.size();
        return {OdbcEntry{QByteArray(name), s.mid(from, end - from), at}};
    }
    return {};
}

// The keys the driver manager acts on itself: the driver it loads, a file data source it
// reads or writes, and attributes it sets on the driver (a trace file, a translation
// library among them).
bool isDriverManagerKey(const QByteArray& key)
{
    static const char* const keys[] = {"DSN",       "DRIVER",     "FILEDSN",   "SAVEFILE",
                                       "DMEnvAttr", "DMConnAttr", "DMStmtAttr"};
    return isOneOf(key, keys);
}

// atoi: blanks, a sign, digits.
bool atoiIsZero(const QString& value)
{
    qsizetype i = 0;
    while (i < value.size() && value[i].isSpace())
        ++i;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-'))
        ++i;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        if (value[i] != u'0')
            return false;
    }
    return true;
}

// psqlODBC's abbreviated option flags ("CX"): the bits after a two-digit count turn its
// logs on. A value it reads no flags from leaves them as they happen to be.
bool psqlodbcFlagsLog(const QString& value)
{
    if (value.size() < 2)
        return false; // read as fewer than four flags: the logs are not among them
    bool ok = false;
    const uint count = value.left(2).toUInt(&ok, 16);
    if (!ok)
        return true;
    if (count < 4)
        return false;
    const QString bits = value.mid(2);
    const ulong flags = bits.toULong(&ok, 16);
    const ulong logs = (1ul << 10) | (1ul << 11); // communication log, debug log
    return !ok || bits.startsWith(u'+') || bits.startsWith(u'-') || (flags & logs) != 0;
}

// A key that makes the driver manager (no reader) or a driver load code, or read or write
// a file the string names, and the values with which it does.
struct Refusal
{
    const char* key;
    std::optional<OdbcReader> reader; // none: the driver manager
    bool (*refuses)(const QString& value);
};

bool always(const QString& /*value*/)
{
    return true;
}

bool unlessZero(const QString& value)
{
    return !atoiIsZero(value);
}

bool unlessEmpty(const QString& value)
{
    return !value.isEmpty() && value != QLatin1String("{}");
}

// Keys that make the driver manager or a driver load code, or read or write a file the
// string names: refused wherever the key stands.
const Refusal Refusals[] = {
    // The driver manager: a file data source read or written, attributes set on the
    // driver (a trace file and a translation library among them).
    {"FILEDSN", std::nullopt, always},
    {"SAVEFILE", std::nullopt, always},
    {"DMEnvAttr", std::nullopt, always},
    {"DMConnAttr", std::nullopt, always},
    {"DMStmtAttr", std::nullopt, always},
    // The SQLite ODBC drivers load the extensions LoadExt names and write the trace file
    // Tracefile names.
    {"LoadExt", OdbcReader::SQLite, always},
    {"Tracefile", OdbcReader::SQLite, always},
    // psqlODBC writes its logs, the password in them, when Debug or CommLog (B2, B3, the
    // bits of CX) are on, and hands pqopt (D5) to libpq as connection options: key and
    // certificate files, a service file, an OpenSSL engine to load.
    {"Debug", OdbcReader::PostgreSQL, unlessZero},
    {"B2", OdbcReader::PostgreSQL, unlessZero},
    {"CommLog", OdbcReader::PostgreSQL, unlessZero},
    {"B3", OdbcReader::PostgreSQL, unlessZero},
    {"CX", OdbcReader::PostgreSQL, psqlodbcFlagsLog},
    {"pqopt", OdbcReader::PostgreSQL, unlessEmpty},
    {"D5", OdbcReader::PostgreSQL, unlessEmpty},
    // FreeTDS writes its dump to the file DumpFile names.
    {"DumpFile", OdbcReader::FreeTDS, always},
};

bool refusedKey(const OdbcDriverKind& kind, const QString& key, const QString& value)
{
    for (const Refusal& r : Refusals) {
        if ((!r.reader || r.reader == kind.reader) && sameKey(key, r.key) && r.refuses(value))
            return true;
    }
    return false;
}

bool isFileDataSourceKey(const QString& key)
{
    return sameKey(key, "FILEDSN") || sameKey(key, "SAVEFILE");
}

// How a driver is given a value: as it stands, or in braces where the driver reads them.
QString writtenValue(const OdbcDriverKind& kind, const QString& key, const QString& value)
{
    const bool split = value.contains(u';') || value.startsWith(u'{');
    if (kind.reader == OdbcReader::PostgreSQL) {
        const bool decoded = psqlodbcDecodes(key.toUtf8());
        if (split || (decoded && (value.contains(u'%') || value.contains(u'+'))))
            return u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
        return value;
    }
    if (kind.reader == OdbcReader::FreeTDS && split)
        return u'{' + value + u'}';
    return value;
}

// The driver manager is handed the string as UTF-16 and reads the low byte of each unit
// (a driver with ANSI entry points only may be handed those bytes too).
QByteArray lowBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += char(c.unicode() & 0xff);
    return out;
}

// Why a value cannot be given to a driver as it stands (empty: no reason the program
// can name).
QString whyUnwritable(const OdbcDriverKind& kind, const QString& key, const QString& value)
{
    for (const QChar c : value) {
        if (c.unicode() == 0)
            return QStringLiteral("it holds a NUL character");
        // A driver with ANSI entry points only may be handed the low bytes.
        const char low = char(c.unicode() & 0xff);
        if (!kind.wide && c.unicode() > 0xff && (low == '\0' || std::strchr(";={}", low))) {
            return QStringLiteral("it holds \"%1\", which the ODBC driver manager reads as %2")
                .arg(c, low == '\0' ? QStringLiteral("the end of the string")
                                    : QStringLiteral("\"%1\"").arg(QLatin1Char(low)));
        }
    }
    const bool plain =
        !kind.reader || kind.reader == OdbcReader::SQLite || kind.reader == OdbcReader::MDBTools;
    for (const QChar c : {u';', u'{', u'}'}) {
        if (plain && value.contains(c))
            return QStringLiteral("it holds \"%1\"").arg(c);
    }
    if (!kind.reader && (value.startsWith(u'"') || value.startsWith(u'\'')))
        return QStringLiteral("it begins with a quote");
    if (kind.reader == OdbcReader::PostgreSQL && !psqlodbcDecodes(key.toUtf8())) {
        if (value.contains(u';'))
            return QStringLiteral("it holds \";\"");
        if (value.startsWith(u'{'))
            return QStringLiteral("it begins with \"{\"");
    }
    // FreeTDS ends a braced value at the first "};".
    if (kind.reader == OdbcReader::FreeTDS && value.contains(QLatin1String("};")) &&
        writtenValue(kind, key, value) != value)
        return QStringLiteral("it holds \"};\"");
    if (kind.reader == OdbcReader::SQLite) {
        const qsizetype capacity = sqliteValueBytes(key.toUtf8());
        if (capacity >= 0 && value.toUtf8().size() > capacity)
            return QStringLiteral("it is longer than the driver reads (%1 bytes)").arg(capacity);
    }
    return {};
}

// Why a key cannot be given to a driver as it stands: every reader ends a key at its
// first "=", some at ";", C at a NUL (empty: it can).
QString whyKeyUnwritable(const OdbcDriverKind& kind, const QString& key)
{
    if (key.isEmpty())
        return QStringLiteral("it is empty");
    if (key.front().isSpace() || key.back().isSpace())
        return QStringLiteral("it begins or ends with a blank");
    for (const QChar c : key) {
        if (c.unicode() == 0)
            return QStringLiteral("it holds a NUL character");
        if (c == u'=' || c == u';')
            return QStringLiteral("it holds \"%1\"").arg(c);
        const char low = char(c.unicode() & 0xff);
        if (!kind.wide && c.unicode() > 0xff && (low == '\0' || low == '=' || low == ';'))
            return QStringLiteral("it holds \"%1\", which the ODBC driver manager reads as %2")
                .arg(c, low == '\0' ? QStringLiteral("the end of the string")
                                    : QStringLiteral("\"%1\"").arg(QLatin1Char(low)));
    }
    return {};
}

// The string as one reader receives it, with where each pair's key begins in it.
struct Rendered
{
    QByteArray bytes;
    QList<qsizetype> keyAt;             // one a pair, then the end
    QHash<qsizetype, qsizetype> pairOf; // a pair by where its key begins
};

Rendered render(const QStringList& parts, const QString& tail, bool low)
{
    Rendered r;
    for (const QString& part : parts) {
        if (!r.bytes.isEmpty())
            r.bytes += ';';
        r.pairOf.insert(r.bytes.size(), r.keyAt.size());
        r.keyAt << r.bytes.size();
        r.bytes += low ? lowBytes(part) : part.toUtf8();
    }
    r.bytes += low ? lowBytes(tail) : tail.toUtf8();
    r.keyAt << r.bytes.size();
    return r;
}

// The pair in whose text the byte `at` lies.
qsizetype pairAt(const Rendered& r, qsizetype at)
{
    const auto next = std::upper_bound(r.keyAt.cbegin(), r.keyAt.cend() - 1, at);
    return std::max<qsizetype>(next - r.keyAt.cbegin() - 1, 0);
}

qsizetype pairWithKeyAt(const Rendered& r, qsizetype at)
{
    return r.pairOf.value(at, -1);
}

class Composer
{
public:
    Composer(const QString& label, const OdbcDriverKind& kind,
             const QList<std::pair<QString, QString>>& pairs, const QString& source)
        : m_label(label), m_kind(kind), m_pairs(pairs), m_source(source)
    {}

    QString compose();

private:
    struct Reading
    {
        std::optional<OdbcReader> reader; // none: the driver's grammar is not known
        bool lowBytes = false;            // the rendering read
        Rendered rendered;
        std::optional<QList<OdbcEntry>> entries;
    };

    [[noreturn]] void fail(const QString& text) const
    {
        throw error(err::ProviderError, m_source, m_label + QStringLiteral(": ") + text);
    }
    [[noreturn]] void unwritable(qsizetype pair) const;
    void refuseHidden(const Reading& reading) const;
    void refuseMisread(const Reading& reading) const;

    QString m_label;
    OdbcDriverKind m_kind;
    QList<std::pair<QString, QString>> m_pairs;
    QString m_source;
};

void Composer::unwritable(qsizetype pair) const
{
    const QString& key = m_pairs[pair].first;
    const QString why = whyUnwritable(m_kind, key, m_pairs[pair].second);
    if (why.isEmpty())
        fail(QStringLiteral("the value of %1 cannot be passed to the driver as it is.").arg(key));
    fail(QStringLiteral("the value of %1 cannot be passed to the driver as it is: %2.")
             .arg(key, why));
}

// A key the reader finds inside a value: refused when the driver reads it, and when the
// driver manager reads it and acts on it.
void Composer::refuseHidden(const Reading& reading) const
{
    if (!reading.entries)
        return;
    const bool manager = reading.reader == OdbcReader::DriverManager;
    for (const OdbcEntry& e : *reading.entries) {
        const qsizetype pair = pairWithKeyAt(reading.rendered, e.at);
        if (pair >= 0) {
            // Where a key was written the reader must read that key (MDB Tools looks for
            // its keys inside others).
            const QString& key = m_pairs[pair].first;
            if (e.key != (reading.lowBytes ? lowBytes(key) : key.toUtf8()))
                fail(
                    QStringLiteral("the key %1 cannot be passed to the driver as it is.").arg(key));
            continue;
        }
        if (manager && !isDriverManagerKey(e.key))
            continue; // the driver manager passes it over
        const qsizetype owner = pairAt(reading.rendered, e.at);
        const QString key =
            reading.lowBytes ? QString::fromLatin1(e.key) : QString::fromUtf8(e.key);
        fail(QStringLiteral("the value of %1 would pass the key %2 to the %3.")
                 .arg(m_pairs[owner].first, key.trimmed(),
                      manager ? QStringLiteral("ODBC driver manager") : QStringLiteral("driver")));
    }
}

// A pair the reader does not find where it was written, or whose value it reads otherwise.
void Composer::refuseMisread(const Reading& reading) const
{
    if (!reading.entries)
        fail(QStringLiteral("the driver cannot read the connection string."));
    const Rendered& r = reading.rendered;
    QHash<qsizetype, const OdbcEntry*> byPlace; // the first entry read at each place
    for (const OdbcEntry& e : *reading.entries)
        byPlace.insert(e.at, byPlace.value(e.at, &e));
    const auto found = [&](qsizetype pair) { return byPlace.value(r.keyAt[pair], nullptr); };
    const auto expected = [&](qsizetype pair) {
        const QString& value = m_pairs[pair].second;
        return reading.lowBytes ? lowBytes(value) : value.toUtf8();
    };
    if (reading.reader == OdbcReader::DriverManager) {
        // It must find the driver or data source as the program names it.
        const OdbcEntry* first = found(0);
        if (!first || first->value != expected(0))
            unwritable(0);
        return;
    }
    if (reading.reader == OdbcReader::MDBTools) {
        // Its data source when the string names one, else its file.
        qsizetype wanted = -1;
        for (const char* name : {"DSN", "DBQ"}) {
            for (qsizetype i = 0; wanted < 0 && i < m_pairs.size(); ++i) {
                if (m_pairs[i].first == QLatin1String(name))
                    wanted = i;
            }
        }
        const OdbcEntry* e = wanted >= 0 ? found(wanted) : nullptr;
        if (wanted >= 0 && (!e || (!reading.lowBytes && e->value != expected(wanted))))
            unwritable(wanted);
        return;
    }
    for (qsizetype i = 0; i < m_pairs.size(); ++i) {
        const OdbcEntry* e = found(i);
        if (!e)
            unwritable(std::max<qsizetype>(i - 1, 0));
        const QString& key = m_pairs[i].first;
        if (e->key != (reading.lowBytes ? lowBytes(key) : key.toUtf8()))
            fail(QStringLiteral("the key %1 cannot be passed to the driver as it is.").arg(key));
        // The driver's name is the driver manager's to read.
        const bool driverName = i == 0 && sameKey(key, "DRIVER");
        if (!reading.lowBytes && !driverName && e->value != expected(i))
            unwritable(i);
    }
}

QString Composer::compose()
{
    // Keys the program knows to be unsafe, where the program itself reads them. The
    // driver or data source is the first pair's alone: a driver reads a DSN's settings.
    for (qsizetype i = 0; i < m_pairs.size(); ++i) {
        const auto& [key, value] = m_pairs[i];
        if (isFileDataSourceKey(key))
            throw error(err::ProviderError, m_source,
                        QStringLiteral("File data sources are not accepted; name a DSN or a "
                                       "registered driver."));
        if (refusedKey(m_kind, key, value) ||
            (i > 0 && (sameKey(key, "DSN") || sameKey(key, "DRIVER"))))
            fail(QStringLiteral("the connection string may not name %1.").arg(key));
        const QString why = whyKeyUnwritable(m_kind, key);
        if (!why.isEmpty())
            fail(QStringLiteral("the key %1 cannot be passed to the driver as it is: %2.")
                     .arg(key, why));
    }

    QStringList parts;
    bool lastBraced = false;
    for (qsizetype i = 0; i < m_pairs.size(); ++i) {
        const auto& [key, value] = m_pairs[i];
        QString written;
        if (i == 0 && sameKey(key, "DRIVER"))
            written = u'{' + QString(value).replace(u'}', QStringLiteral("}}")) + u'}';
        else
            written = writtenValue(m_kind, key, value);
        lastBraced = written != value;
        parts << key + u'=' + written;
    }
    // FreeTDS reads a braced value that ends the string with its closing brace.
    const QString tail =
        m_kind.reader == OdbcReader::FreeTDS && lastBraced ? QStringLiteral(";") : QString();
    QString text = parts.join(u';') + tail;
    // QtSql hands the driver manager the string's length as a 16-bit number.
    constexpr qsizetype MostCharacters = 32767;
    if (text.size() > MostCharacters)
        fail(QStringLiteral("the connection string is longer than the driver takes (%1 "
                            "characters).")
                 .arg(MostCharacters));
    if (m_kind.reader == OdbcReader::SQLite && text.toUtf8().size() > SqliteStringBytes)
        fail(QStringLiteral("the connection string is longer than the driver reads (%1 bytes).")
                 .arg(SqliteStringBytes));

    // Each reader on what it is handed: the driver manager the low bytes, the driver the
    // text (UTF-16 or converted), a driver with ANSI entry points only the low bytes too.
    // A driver whose grammar the program does not know is read as one that quotes nothing.
    QList<Reading> readings;
    readings << Reading{OdbcReader::DriverManager, true, render(parts, tail, true), {}};
    readings << Reading{m_kind.reader, false, render(parts, tail, false), {}};
    if (!m_kind.wide)
        readings << Reading{m_kind.reader, true, render(parts, tail, true), {}};
    for (Reading& r : readings) {
        r.entries = r.reader ? readOdbcString(*r.reader, r.rendered.bytes)
                             : readAsSqliteDriver(r.rendered.bytes, false);
    }

    for (const Reading& r : std::as_const(readings))
        refuseHidden(r);
    for (qsizetype i = 0; i < m_pairs.size(); ++i) {
        if (!whyUnwritable(m_kind, m_pairs[i].first, m_pairs[i].second).isEmpty())
            unwritable(i);
    }
    for (const Reading& r : std::as_const(readings))
        refuseMisread(r);
    return text;
}

} // namespace

OdbcDriverKind odbcDriverKind(const QString& libraryFile)
{
    const QString name = QFileInfo(libraryFile.trimmed()).fileName().toLower();
    OdbcDriverKind kind;
    if (name.startsWith(QLatin1String("libsqlite")) && name.contains(QLatin1String("odbc")))
        kind.reader = OdbcReader::SQLite;
    else if (name.startsWith(QLatin1String("psqlodbc")))
        kind = {OdbcReader::PostgreSQL, name.startsWith(QLatin1String("psqlodbcw"))};
    else if (name.startsWith(QLatin1String("libtdsodbc")))
        kind = {OdbcReader::FreeTDS, true};
    else if (name.startsWith(QLatin1String("libmdbodbc")))
        kind.reader = OdbcReader::MDBTools;
    return kind;
}

std::optional<QList<OdbcEntry>> readOdbcString(OdbcReader reader, const QByteArray& text)
{
    switch (reader) {
    case OdbcReader::DriverManager:
        return readAsDriverManager(text);
    case OdbcReader::SQLite:
        return readAsSqliteDriver(text);
    case OdbcReader::PostgreSQL:
        return readAsPsqlodbc(text);
    case OdbcReader::FreeTDS:
        return readAsFreeTds(text);
    case OdbcReader::MDBTools:
        return readAsMdbTools(text);
    }
    return std::nullopt;
}

QString composeOdbcString(const QString& label, const OdbcDriverKind& kind,
                          const QList<std::pair<QString, QString>>& pairs, const QString& source)
{
    return Composer(label, kind, pairs, source).compose();
}

} // namespace ado
