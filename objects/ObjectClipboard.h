#pragma once

#include "objects/VorObject.h"

#include <vector>

// The designer's clipboard of report objects: detached copies (no section, no
// collection) that keep the selection state of the objects they were copied from.
// Copy fills it, Paste reads it and never empties it. A program keeps one and hands
// it to every report it opens (Vorbook::setObjectClipboard), so objects copied in one
// designer window paste into another; a report given none keeps one of its own.
class ObjectClipboard
{
public:
    ObjectClipboard() = default;
    ObjectClipboard(const ObjectClipboard&) = delete;
    ObjectClipboard& operator=(const ObjectClipboard&) = delete;
    ~ObjectClipboard() { Clear(); }

    int Count() const { return int(m_copies.size()); }
    const std::vector<IVorObjectPtr>& copies() const { return m_copies; }
    // Destroys every copy; the clipboard is empty afterwards.
    void Clear();
    void Add(IVorObjectPtr copy) { m_copies.push_back(std::move(copy)); }

private:
    std::vector<IVorObjectPtr> m_copies;
};
