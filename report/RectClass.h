/*
 * Holds a page's margins as four public integer fields that code can set directly, and exposes the
 * object to scripts through invoke, which takes a member name, call type and arguments.
 */
#pragma once

#include "platform/vb/Variant.h"

namespace automation {
class MemberTable;
}

// Four margins of a page in millimetres.
class RectClass : public vb::Object
{
public:
    QString typeName() const override { return QStringLiteral("RectClass"); }

    // All four margins start at zero until they are set.
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
};
