#include "platform/ado/ConnectionString.h"

#include "platform/vb/Text.h"

namespace ado {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

void setError(QString* error, const QString& text)
{
    if (error && error->isEmpty())
        *error = text;
}

} // namespace

ConnectionString ConnectionString::parse(const QString& text, QString* error)
{
    ConnectionString cs;
    if (error)
        error->clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (isBlank(text[i]) || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;

        // Key: up to a single "="; "==" stands for "=" inside the key.
        QString key;
        bool haveEquals = false;
        while (i < n) {
            const QChar c = text[i];
            if (c == QLatin1Char('=')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('=')) {
                    key += c;
                    i += 2;
                    continue;
                }
                haveEquals = true;
                ++i;
                break;
            }
            if (c == QLatin1Char(';'))
                break;
            key += c;
            ++i;
        }
        key = key.trimmed();
        if (!haveEquals) {
            setError(error, QStringLiteral("Missing \"=\" after \"%1\"").arg(key));
            continue;
        }

        // Value: quoted or plain.
        while (i < n && isBlank(text[i]))
            ++i;
        QString value;
        bool ok = true;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) {
                setError(error,
                         QStringLiteral("Unterminated quote in the value of \"%1\"").arg(key));
                ok = false;
            }
            while (i < n && isBlank(text[i]))
                ++i;
            if (i < n && text[i] != QLatin1Char(';')) {
                setError(error,
                         QStringLiteral("Unexpected text after the value of \"%1\"").arg(key));
                ok = false;
                while (i < n && text[i] != QLatin1Char(';'))
                    ++i;
            }
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            value = text.mid(start, i - start).trimmed();
        }
        if (key.isEmpty()) {
            setError(error, QStringLiteral("Empty key"));
            continue;
        }
        if (ok)
            cs.setValue(key, value);
    }
    return cs;
}

QString ConnectionString::quoteValue(const QString& value)
{
    // Quoted too: a value the reader would take otherwise, "=" first (read as part of
    // the key) or white space at either end (trimmed from a plain value).
    const bool needs = value.isEmpty() || value.contains(QLatin1Char(';')) ||
                       value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\'')) ||
                       value.front() == QLatin1Char('=') || value.front().isSpace() ||
                       value.back().isSpace();
    if (!needs)
        return value;
    QChar quote = QLatin1Char('"');
    if (value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')))
        quote = QLatin1Char('\'');
    QString doubled = value;
    doubled.replace(quote, QString(quote) + quote);
    return quote + doubled + quote;
}

QString ConnectionString::toString() const
{
    QStringList parts;
    for (const Pair& p : m_pairs) {
        QString key = p.first;
        key.replace(QLatin1Char('='), QStringLiteral("=="));
        parts << key + QLatin1Char('=') + quoteValue(p.second);
    }
    return parts.join(QLatin1Char(';'));
}

QString ConnectionString::toDisplayString() const
{
    ConnectionString masked = *this;
    for (Pair& p : masked.m_pairs) {
        if (isPasswordKey(p.first))
            p.second = QStringLiteral("********");
    }
    return masked.toString();
}

int ConnectionString::indexOf(const QString& key) const
{
    const QString k = key.trimmed();
    for (int i = 0; i < m_pairs.size(); ++i) {
        if (vb::equalsText(m_pairs[i].first, k))
            return i;
    }
    return -1;
}

QString ConnectionString::value(const QString& key, const QString& defaultValue) const
{
    const int i = indexOf(key);
    return i < 0 ? defaultValue : m_pairs[i].second;
}

void ConnectionString::setValue(const QString& key, const QString& value)
{
    const int i = indexOf(key);
    if (i >= 0)
        m_pairs[i].second = value;
    else
        m_pairs.append({key.trimmed(), value});
}

void ConnectionString::remove(const QString& key)
{
    const int i = indexOf(key);
    if (i >= 0)
        m_pairs.removeAt(i);
}

bool ConnectionString::isPasswordKey(const QString& key)
{
    const QString k = key.trimmed();
    return vb::equalsText(k, QStringLiteral("Password")) ||
           vb::equalsText(k, QStringLiteral("PWD")) ||
           vb::equalsText(k, QStringLiteral("Jet OLEDB:Database Password"));
}

} // namespace ado
