#pragma once

#include "platform/vb/Variant.h"

#include <QVector>
#include <functional>
#include <iterator>

namespace automation {

// For Each over a collection of objects: every item as an object value, in order.
// `toObject` gives an item's object (a shared pointer); by default the item is one.
template <class Items, class ToObject = std::identity>
QVector<vb::Variant> objectValues(const Items& items, ToObject toObject = {})
{
    QVector<vb::Variant> out;
    out.reserve(qsizetype(std::size(items)));
    for (const auto& item : items)
        out << vb::Variant::fromObject(std::invoke(toObject, item));
    return out;
}

} // namespace automation
