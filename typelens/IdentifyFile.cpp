/*
 * Loads description files into one growing list of script objects. Each call to TypeLibraryPath
 * reads a file, wraps each of its types as an Identify or an EnumDesc, and appends them to
 * m_items, which the enumerator hands out as they are.
 */
#include "typelens/IdentifyFile.h"

#include "typelens/FunctionDesc.h"
#include "typelens/Identify.h"
#include "typelens/description/DescriptionFile.h"

namespace typelens {

void IdentifyFile::TypeLibraryPath(const QString& filename)
{
    // Read whole first: a file that fails adds nothing.
    const QList<DescribedType> types = readDescriptionFile(filename);
    for (const DescribedType& t : types) {
        // Any kind other than Interface is taken as an enumeration; an interface named Player is
        // listed as "dispinterface Player".
        if (t.kind == DescribedType::Kind::Interface)
            m_items.append(vb::Variant::fromObject(
                std::make_shared<Identify>(QStringLiteral("dispinterface ") + t.name,
                                           QStringLiteral("interface"), t.functions)));
        else
            m_items.append(vb::Variant::fromObject(std::make_shared<EnumDesc>(
                QStringLiteral("typedef enum ") + t.name, QStringLiteral("enum"), t.members)));
    }
}

const automation::MemberTable& IdentifyFile::members()
{
    using M = automation::Members<IdentifyFile>;
    static const automation::MemberTable table(
        QStringLiteral("IIdentifyFile"),
        {
            M::method<&IdentifyFile::TypeLibraryPath>("TypeLibraryPath", {"filename"}),
        },
        QString(), M::enumerator<&IdentifyFile::items>(), {.countArguments = true});
    return table;
}

} // namespace typelens
