/*
 * Splits OLE DB connection strings into key/value pieces and builds them back. pieces() is the
 * only scanner: parse() keeps the well-formed pieces and reports the first problem, while
 * toString() writes the pairs through quoteValue(), so parsing the result gives the same pairs
 * again. Pairs are kept in m_pairs in the order their keys were first seen. m_index maps each
 * trimmed, case-folded key to its position; setValue() and remove() keep the two in step, and
 * indexOf() looks keys up through the index alone.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/vb/Text.h"

namespace ado {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// Only the first message is kept: a later call leaves a non-empty *error alone, and a null pointer
// means the caller wants no message.
void setError(QString* error, const QString& text)
{
    if (error && error->isEmpty())
        *error = text;
}

} // namespace

QList<ConnectionString::Piece> ConnectionString::pieces(const QString& text)
{
    QList<Piece> out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Blanks and stray ";" between pieces are skipped, so ";; a=1;" yields a single piece.
        while (i < n && (isBlank(text[i]) || text[i] == QLatin1Char(';')))
            ++i;
        if (i >= n)
            break;

        // Key: up to a single "="; "==" stands for "=" inside the key.
        Piece p;
        bool haveEquals = false;
        while (i < n) {
            const QChar c = text[i];
            if (c == QLatin1Char('=')) {
                // Example: "a==b=c" reads the key "a=b" and the value "c".
                if (i + 1 < n && text[i + 1] == QLatin1Char('=')) {
                    p.key += c;
                    i += 2;
                    continue;
                }
                haveEquals = true;
                ++i;
                break;
            }
            if (c == QLatin1Char(';'))
                break;
            p.key += c;
            ++i;
        }
        p.key = p.key.trimmed();
        p.valueFrom = i;
        // Without "=", the key runs to the next ";" or the end, and the piece keeps an empty value
        // range that starts where the scan stopped.
        if (!haveEquals) {
            p.error = QStringLiteral("Missing \"=\" after \"%1\"").arg(p.key);
            out.append(p);
            continue;
        }

        // Value: quoted or plain.
        while (i < n && isBlank(text[i]))
            ++i;
        p.valueFrom = i;
        qsizetype valueEnd = i;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    // Inside quotes, a doubled quote of the same kind is one literal quote, so
                    // 'it''s' gives it's, and a ";" inside quotes stays part of the value.
                    if (i + 1 < n && text[i + 1] == quote) {
                        p.value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                p.value += text[i++];
            }
            valueEnd = i;
            if (!closed)
                p.error = QStringLiteral("Unterminated quote in the value of \"%1\"").arg(p.key);
            while (i < n && isBlank(text[i]))
                ++i;
            // Any text between the closing quote and the next ";" makes the piece an error, and
            // its value range then runs to the end of that text, trailing blanks dropped; `a="x"
            // y;` reports unexpected text.
            if (i < n && text[i] != QLatin1Char(';')) {
                if (p.error.isEmpty())
                    p.error =
                        QStringLiteral("Unexpected text after the value of \"%1\"").arg(p.key);
                while (i < n && text[i] != QLatin1Char(';'))
                    ++i;
                valueEnd = i;
                while (valueEnd > p.valueFrom && text[valueEnd - 1].isSpace())
                    --valueEnd;
            }
        } else {
            while (i < n && text[i] != QLatin1Char(';'))
                ++i;
            // A plain value loses the white space at its ends.
            valueEnd = i;
            while (p.valueFrom < valueEnd && text[p.valueFrom].isSpace())
                ++p.valueFrom;
            while (valueEnd > p.valueFrom && text[valueEnd - 1].isSpace())
                --valueEnd;
            p.value = text.mid(p.valueFrom, valueEnd - p.valueFrom);
        }
        p.valueLength = valueEnd - p.valueFrom;
        // An empty key counts as the error only when nothing else was wrong, so "=x" reports
        // "Empty key" while a missing "=" keeps its own message.
        if (p.key.isEmpty() && p.error.isEmpty())
            p.error = QStringLiteral("Empty key");
        out.append(p);
    }
    return out;
}

ConnectionString ConnectionString::parse(const QString& text, QString* error)
{
    ConnectionString cs;
    // Cleared first so setError() records the first problem of this parse.
    if (error)
        error->clear();
    // A repeated key goes through setValue(), which overwrites in place: "a=1;A=2" gives one pair,
    // key "a" and value "2".
    for (const Piece& p : pieces(text)) {
        if (!p.error.isEmpty())
            setError(error, p.error);
        else
            cs.setValue(p.key, p.value);
    }
    return cs;
}

QString ConnectionString::quoteValue(const QString& value)
{
    // A plain value loses white space at its ends (the parser trims it) and one that
    // starts with "=" would be read as part of the key ("Password==x").
    const bool needs = value.isEmpty() || value.contains(QLatin1Char(';')) ||
                       value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\'')) ||
                       value.front() == QLatin1Char('=') || value.front().isSpace() ||
                       value.back().isSpace();
    if (!needs)
        return value;
    QChar quote = QLatin1Char('"');
    // Double quotes are used unless the value holds double quotes and no single ones; with both
    // kinds present, double quotes are used and doubled, so `it's "x"` becomes `"it's ""x"""`.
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
        // Doubled so that the parser reads this "=" as part of the key and not as the key's end.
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

QStringList ConnectionString::passwords() const
{
    QStringList values;
    for (const Pair& p : m_pairs) {
        if (isPasswordKey(p.first) && !p.second.isEmpty())
            values << p.second;
        else if (vb::equalsText(p.first.trimmed(), QStringLiteral("Extended Properties")))
            values << parse(p.second).passwords(); // the ODBC driver's own string
    }
    return values;
}

int ConnectionString::indexOf(const QString& key) const
{
    // Keys are trimmed and case-folded the same way setValue() stores them, so " PWD " finds
    // "pwd"; a missing key gives -1.
    return m_index.value(vb::foldCase(key.trimmed()), -1);
}

QString ConnectionString::value(const QString& key, const QString& defaultValue) const
{
    const int i = indexOf(key);
    return i < 0 ? defaultValue : m_pairs[i].second;
}

void ConnectionString::setValue(const QString& key, const QString& value)
{
    const QString k = key.trimmed();
    const QString folded = vb::foldCase(k);
    const auto it = m_index.constFind(folded);
    if (it != m_index.cend()) {
        m_pairs[*it].second = value;
        return;
    }
    m_index.insert(folded, int(m_pairs.size()));
    m_pairs.append({k, value});
}

void ConnectionString::remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        return;
    m_pairs.removeAt(i);
    // Removing a pair moves every later pair down one place, so the whole index is rebuilt from
    // the pairs.
    m_index.clear();
    for (int j = 0; j < m_pairs.size(); ++j)
        m_index.insert(vb::foldCase(m_pairs[j].first), j);
}

bool ConnectionString::isPasswordKey(const QString& key)
{
    const QString k = key.trimmed();
    return vb::equalsText(k, QStringLiteral("Password")) ||
           vb::equalsText(k, QStringLiteral("PWD")) ||
           vb::equalsText(k, QStringLiteral("Jet OLEDB:Database Password"));
}

} // namespace ado
