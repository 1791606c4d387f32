#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

namespace ado {

// A connection string in the OLE DB grammar: "key=value" pairs separated by ";".
// Keys are compared without regard to case and keep their first spelling; a key that
// holds "=" writes it as "==". A value that holds ";" or a quote, starts with "=" or
// has white space at either end (which a plain value loses) is written in double
// quotes (single quotes when it holds double quotes only), a quote of the same kind
// inside doubled. `Password=""` is an empty password, which is
// not the same as no password at all.
//
// This is the one parser and writer of connection strings in the program.
class ConnectionString
{
public:
    using Pair = std::pair<QString, QString>;

    ConnectionString() = default;

    // One "key=value" piece of a text as the parser reads it, malformed pieces
    // included: `error` says what is wrong with one (empty when nothing is). The value
    // as written, quotes included and blanks around left out, is
    // text.mid(valueFrom, valueLength). Code that rewrites values in place (password
    // protection) walks a text with this, so it reads the text as a connection does.
    struct Piece
    {
        QString key;
        QString value;
        qsizetype valueFrom = 0;
        qsizetype valueLength = 0;
        QString error;
    };
    static QList<Piece> pieces(const QString& text);

    // Reads a connection string. Malformed pieces (a token without "=", an empty key,
    // an unterminated quote, text after a closing quote) are skipped; the first
    // problem is described in *error when given. A key given twice keeps its last
    // value at the place of its first occurrence.
    static ConnectionString parse(const QString& text, QString* error = nullptr);

    // The string in canonical form: "Key=value" pairs joined by ";", quoted where
    // needed. Parsing the result gives the same pairs back.
    QString toString() const;

    // toString() with the values of password keys replaced by "********", for showing.
    QString toDisplayString() const;

    bool isEmpty() const { return m_pairs.isEmpty(); }
    int count() const { return int(m_pairs.size()); }
    const QList<Pair>& pairs() const { return m_pairs; }

    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    QString value(const QString& key, const QString& defaultValue = {}) const;
    // Sets a value; a new key goes to the end.
    void setValue(const QString& key, const QString& value);
    void remove(const QString& key);

    // True for the keys that carry a password ("Password", "PWD" and
    // "Jet OLEDB:Database Password").
    static bool isPasswordKey(const QString& key);
    // The non-empty values of its password keys, also those inside "Extended
    // Properties": what must never be shown or logged.
    QStringList passwords() const;

    // One value written as the grammar needs it (quoted or not).
    static QString quoteValue(const QString& value);

private:
    int indexOf(const QString& key) const;
    QList<Pair> m_pairs;
    // Position in m_pairs by folded key: a string of many thousand keys is read in
    // linear time, not one search of the pairs per key.
    QHash<QString, int> m_index;
};

} // namespace ado
