#include "report/ConnectionPassword.h"

#include "platform/protect/Protect.h"

#include <functional>

QString PasswordMemo::protect(const QString& clear)
{
    if (clear.isEmpty() || protect::isProtected(clear))
        return clear;
    auto it = m_forms.constFind(clear);
    if (it != m_forms.cend())
        return *it;
    const QString sealed = protect::protect(clear);
    m_forms.insert(clear, sealed);
    return sealed;
}

QString PasswordMemo::unprotect(const QString& stored)
{
    if (!protect::isProtected(stored))
        return stored;
    bool ok = false;
    const QString clear = protect::unprotect(stored, &ok);
    if (ok)
        m_forms.insert(clear, stored);
    return clear;
}

namespace {

// Rewrites the value of every password key. Segments are split at ";" outside
// quoted values; the value is the text after the first "=", without the blanks
// around it, quotes included, so it comes back exactly as it was written.
QString mapPasswords(const QString& cs, const std::function<QString(const QString&)>& map)
{
    QString out;
    qsizetype i = 0;
    const qsizetype n = cs.size();
    while (i <= n) {
        // One segment: key up to "=", then the value up to an unquoted ";".
        const qsizetype start = i;
        qsizetype eq = -1;
        QChar quote;
        qsizetype j = i;
        for (; j < n; ++j) {
            const QChar c = cs.at(j);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (eq < 0 && c == u'=') {
                eq = j;
                continue;
            }
            if (eq >= 0 && (c == u'"' || c == u'\'')) {
                // A quote opens a quoted value only at the value's start.
                bool atStart = true;
                for (qsizetype k = eq + 1; k < j; ++k) {
                    if (!cs.at(k).isSpace()) {
                        atStart = false;
                        break;
                    }
                }
                if (atStart) {
                    quote = c;
                    continue;
                }
            }
            if (c == u';')
                break;
        }
        const QString segment = cs.mid(start, j - start);
        if (eq >= 0) {
            const QString key = cs.mid(start, eq - start).trimmed();
            if (key.compare(u"password", Qt::CaseInsensitive) == 0 ||
                key.compare(u"pwd", Qt::CaseInsensitive) == 0) {
                const QString rawValue = cs.mid(eq + 1, j - eq - 1);
                qsizetype b = 0, e = rawValue.size();
                while (b < e && rawValue.at(b).isSpace())
                    ++b;
                while (e > b && rawValue.at(e - 1).isSpace())
                    --e;
                const QString value = rawValue.mid(b, e - b);
                out +=
                    cs.mid(start, eq + 1 - start) + rawValue.left(b) + map(value) + rawValue.mid(e);
            } else {
                out += segment;
            }
        } else {
            out += segment;
        }
        if (j < n)
            out += QLatin1Char(';');
        i = j + 1;
    }
    return out;
}

} // namespace

QString protectConnectionString(const QString& connection, PasswordMemo& memo)
{
    return mapPasswords(connection, [&](const QString& v) { return memo.protect(v); });
}

QString unprotectConnectionString(const QString& connection, PasswordMemo& memo)
{
    return mapPasswords(connection, [&](const QString& v) { return memo.unprotect(v); });
}
