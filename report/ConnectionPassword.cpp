#include "report/ConnectionPassword.h"

#include "platform/ado/ConnectionString.h"
#include "platform/protect/Protect.h"

#include <functional>

QString PasswordMemo::protect(const QString& clear, vb::TemporaryFiles* temporaries)
{
    if (clear.isEmpty() || protect::isProtected(clear))
        return clear;
    auto it = m_forms.constFind(clear);
    if (it != m_forms.cend())
        return *it;
    QString sealed = protect::protect(clear, temporaries);
    m_forms.insert(clear, sealed);
    return sealed;
}

QString PasswordMemo::unprotect(const QString& stored)
{
    if (!protect::isProtected(stored))
        return stored;
    bool ok = false;
    QString clear = protect::unprotect(stored, &ok);
    if (ok)
        m_forms.insert(clear, stored);
    return clear;
}

namespace {

// Rewrites the value of every password key, as the connection-string parser finds
// them: the value as written (quotes included) goes through `map`, so it comes back
// exactly as it was written; the rest of the text is kept character for character.
// The ODBC string inside "Extended Properties" is walked the same way and written
// back quoted when one of its passwords changed.
QString mapPasswords(const QString& cs, const std::function<QString(const QString&)>& map)
{
    QString out;
    qsizetype done = 0;
    for (const ado::ConnectionString::Piece& p : ado::ConnectionString::pieces(cs)) {
        QString replacement;
        if (ado::ConnectionString::isPasswordKey(p.key)) {
            replacement = map(cs.mid(p.valueFrom, p.valueLength));
        } else if (p.error.isEmpty() &&
                   p.key.compare(u"Extended Properties", Qt::CaseInsensitive) == 0) {
            const QString inner = mapPasswords(p.value, map);
            if (inner == p.value)
                continue;
            replacement = ado::ConnectionString::quoteValue(inner);
        } else {
            continue;
        }
        out += QStringView(cs).mid(done, p.valueFrom - done) + replacement;
        done = p.valueFrom + p.valueLength;
    }
    return out + QStringView(cs).mid(done);
}

} // namespace

QString protectConnectionString(const QString& connection, PasswordMemo& memo,
                                vb::TemporaryFiles* temporaries)
{
    return mapPasswords(connection, [&](const QString& v) { return memo.protect(v, temporaries); });
}

QString unprotectConnectionString(const QString& connection, PasswordMemo& memo)
{
    return mapPasswords(connection, [&](const QString& v) { return memo.unprotect(v); });
}
