#pragma once

#include <QHash>
#include <QString>

namespace vb {
class TemporaryFiles;
}

// Passwords inside connection strings and the source-control password are stored
// protected in report files. The memo remembers the protected form each clear value
// was read with or first written as, so an unchanged report saves to the same text.
class PasswordMemo
{
public:
    // Protects a clear value, reusing the form remembered for it. Empty stays empty;
    // a value already in the protected form (one that could not be opened) is kept. A
    // key made for it is noted in `temporaries` while it is written (protect::protect).
    QString protect(const QString& clear, vb::TemporaryFiles* temporaries = nullptr);
    // Opens a stored value; clear text from older files and values that cannot be
    // opened come back as stored.
    QString unprotect(const QString& stored);
    void clear() { m_forms.clear(); }

private:
    QHash<QString, QString> m_forms; // clear value -> protected form
};

// The same for the values of the password keys of a connection string ("Password",
// "PWD", "Jet OLEDB:Database Password", also inside "Extended Properties"), found by
// the connection-string parser; the rest of the string is kept character for
// character.
QString protectConnectionString(const QString& connection, PasswordMemo& memo,
                                vb::TemporaryFiles* temporaries = nullptr);
QString unprotectConnectionString(const QString& connection, PasswordMemo& memo);
