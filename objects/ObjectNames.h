#pragma once

#include "platform/vb/HashTable.h"

#include <QList>
#include <QString>
#include <map>
#include <memory>

class IVorObject;
class VorObject;

// The names of a collection's objects by kind (names are unique per kind), so that a
// name is looked up, and the first free numbered name found, without walking every
// object: loading a report stays linear in its objects. Names compare without regard
// to case, as vb::equalsText does. Each object is known by its inner VorObject, which
// reports its renames (VorObject::setName).
class ObjectNames
{
public:
    void add(const VorObject* inner, const std::shared_ptr<IVorObject>& object, int kind,
             const QString& name);
    // Forgets an object; gives it back, or null when it was not known.
    std::shared_ptr<IVorObject> remove(const VorObject* inner);
    // Files a known object under its new name; unknown objects are left out.
    void rename(const VorObject* inner, const QString& name);
    void clear();

    // The objects of a kind filed under the name, in no particular order.
    QList<std::shared_ptr<IVorObject>> find(int kind, const QString& name) const;
    bool taken(int kind, const QString& name) const;
    // The first number n >= from such that no object of the kind is named base + n
    // (the number in plain decimal, as unique names are made).
    qint64 firstFreeNumber(int kind, const QString& base, qint64 from) const;

private:
    static constexpr int Kinds = 3;
    struct Entry
    {
        int kind;
        QString key; // the folded name
        std::shared_ptr<IVorObject> object;
    };
    // The numbers taken after one base: how many objects hold each, and the runs of
    // consecutive taken numbers (first -> last), so the first free one is one lookup.
    struct Numbers
    {
        std::map<qint64, int> counts;
        std::map<qint64, qint64> runs;
    };
    void file(const VorObject* inner, const Entry& entry);
    void unfile(const VorObject* inner, const Entry& entry);

    vb::HashMap<const VorObject*, Entry> m_objects;
    vb::HashMap<QString, QList<const VorObject*>> m_byName[Kinds];
    vb::HashMap<QString, Numbers> m_numbers[Kinds];
};
