/*
 * Destroys every held copy before dropping its pointer, emptying the clipboard.
 */
#include "objects/ObjectClipboard.h"

void ObjectClipboard::Clear()
{
    for (const IVorObjectPtr& copy : m_copies)
        copy->Destroy();
    m_copies.clear();
}
