#pragma once

#include "platform/automation/MemberTable.h"

namespace typelens {

// The types of description files (DescriptionFile.h): For Each gives an Identify per
// interface and an EnumDesc per enumeration, in the order of the files' types; a
// client tells them apart by Type.
class IdentifyFile : public automation::Dispatch<IdentifyFile>
{
public:
    static const automation::MemberTable& members();

    // Appends the types of the file after those already listed. A file that cannot be
    // read as a description raises and changes nothing.
    void TypeLibraryPath(const QString& filename);

    const QVector<vb::Variant>& items() const { return m_items; }

private:
    QVector<vb::Variant> m_items; // Identify and EnumDesc objects
};

} // namespace typelens
