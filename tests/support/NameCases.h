#pragma once

// The one rule of names (a report's, a group's, a query's, a parameter's, a menu entry's),
// as a user meets it with the letters of other alphabets: one table for every command that
// names something, each row what is typed and why the rule refuses it (empty: it takes
// it), for the names that take no extra character and for a parameter's, which may hold
// "." after its first character.

#include <QList>
#include <QString>
#include <QTest>

namespace namecases {

struct Case
{
    const char* row;
    QString typed;
    QString why;          // a report's, group's, query's or menu entry's name
    QString whyParameter; // a parameter's name
};

inline QString illegal(const QString& shown)
{
    return QStringLiteral("Name contains illegal character (") + shown + QLatin1Char(')');
}

inline QList<Case> cases()
{
    const QString begin = QStringLiteral("Name must begin with a letter or underscore");
    return {
        {"ASCII letters, a digit and _", QStringLiteral("Sales_2026"), {}, {}},
        {"underscore first", QStringLiteral("_Total"), {}, {}},
        // The dotted capital İ and the dotless ı alike, and the Kelvin sign: no letter.
        {"dotted capital I first", QString::fromUtf8("İtem"), begin, begin},
        {"dotless small i first", QString::fromUtf8("ıtem"), begin, begin},
        {"Kelvin sign first", QString::fromUtf8("\u212Aelvin"), begin, begin},
        {"Turkish small letter inside", QString::fromUtf8("Raporş"),
         illegal(QString::fromUtf8("ş")), illegal(QString::fromUtf8("ş"))},
        {"Turkish capital inside, said in small", QString::fromUtf8("RAPORŞ"),
         illegal(QString::fromUtf8("ş")), illegal(QString::fromUtf8("ş"))},
        {"dotted capital I inside", QString::fromUtf8("Aİ"), illegal(QString::fromUtf8("İ")),
         illegal(QString::fromUtf8("İ"))},
        {"dotless small i inside", QString::fromUtf8("Aı"), illegal(QString::fromUtf8("ı")),
         illegal(QString::fromUtf8("ı"))},
        {"a point", QStringLiteral("a.b"), illegal(QStringLiteral(".")), {}},
        {"a point first", QStringLiteral(".ab"), begin, begin},
    };
}

// The rows of a data function: the typed name and why the rule refuses it for a name of
// that kind (`parameter`: a parameter's).
inline void addRows(bool parameter = false)
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("why");
    for (const Case& c : cases())
        QTest::newRow(c.row) << c.typed << (parameter ? c.whyParameter : c.why);
}

} // namespace namecases
