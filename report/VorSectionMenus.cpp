/*
 * Keeps a section's popup-menu entries in order in a keyed collection, the key being the menu type
 * and name joined by a hyphen. Each new entry is charged to the list's memory budget through
 * entryBytes, and the same amount is refunded when the entry is removed, so Add and Remove must
 * keep using the same key for each entry. Add both creates and updates entries, and LoadNew reads
 * each Menu element through Add. SaveNew writes the entries back in list order and leaves out the
 * elements that LoadNew would read back as their defaults. MoveUp and MoveDown find an entry by
 * exact type and name and swap it with its neighbour.
 */
#include "report/VorSectionMenus.h"

#include "common/XmlText.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "report/Logging.h"

namespace {
// Joins type and name with a hyphen, so type "Popup" and name "Open" give the key "Popup-Open".
QString keyOf(const QString& type, const QString& name)
{
    return type + QLatin1Char('-') + name;
}
} // namespace

// An existing key keeps its entry, its position and its charge, and only the fields are
// overwritten. Only a new entry is charged. A new entry's charge is taken before it is inserted,
// so a budget that is used up throws before the list changes.
VorSectionMenuPtr VorSectionMenus::Add(const QString& spMenuType, const QString& spName,
                                       const QString& spMenuCaption, const QString& spValue,
                                       qint32 fpValueFromField)
{
    const QString key = keyOf(spMenuType, spName);
    VorSectionMenuPtr entry;
    const int at = m_items.positionOf(key);
    // positionOf returns a 1-based position, so any value above zero means the key is present.
    if (at > 0) {
        entry = m_items.item(at);
    } else {
        entry = std::make_shared<VorSectionMenu>();
        const qint64 bytes = charge(entryBytes(key));
        // If the insert fails, the charge is refunded, so the budget counts only entries that are
        // actually in the list.
        try {
            m_items.add(entry, key);
        } catch (...) {
            uncharge(bytes);
            throw;
        }
    }
    entry->MenuType = spMenuType;
    entry->Name = spName;
    entry->Value = spValue;
    entry->MenuCaption = spMenuCaption;
    entry->ValueFromField = fpValueFromField;
    return entry;
}

// Estimates what one entry costs as a fixed part plus twice the key's text size. The key is
// counted once as stored and once as folded for the index. It depends only on the key, so Remove
// can compute the same refund from the stored key alone.
qint64 VorSectionMenus::entryBytes(const QString& key)
{
    // The entry with its count block, its slot (the entry and its key, with the room
    // the list grows by) and index entry, the key as kept and as folded for the index.
    return qint64(sizeof(VorSectionMenu)) + 16 + 2 * (qint64(sizeof(QString)) + 16) + 128 +
           2 * automation::textBytes(key.size());
}

// A numeric, non-empty index is a 1-based position, and a position outside 1..Count() gives null.
// Any other index is converted to text and looked up as a key. Conversion errors also give null
// rather than throwing.
VorSectionMenuPtr VorSectionMenus::Item(const vb::Variant& vpIndex) const
{
    try {
        if (vb::isNumeric(vpIndex) && !vpIndex.isEmpty()) {
            const int pos = vb::toLong(vpIndex);
            return pos >= 1 && pos <= Count() ? m_items.item(pos) : nullptr;
        }
        const int at = m_items.positionOf(vb::toText(vpIndex));
        return at > 0 ? m_items.item(at) : nullptr;
    } catch (const vb::Error&) {
        return nullptr;
    }
}

void VorSectionMenus::Remove(const vb::Variant& vpIndex)
{
    try {
        // Only whole numbers are positions here, and a Byte-typed value goes down the key path
        // instead. An out-of-range position removes nothing.
        if (vpIndex.isWholeNumber() && vpIndex.type() != vb::VarType::Byte) {
            const int pos = vb::toLong(vpIndex);
            if (pos >= 1 && pos <= Count()) {
                // The refund is computed before removal, while keyAt can still read the entry's
                // key.
                uncharge(entryBytes(m_items.keyAt(pos)));
                m_items.remove(pos);
            }
            return;
        }
        const int at = m_items.positionOf(vb::ucase(vb::toText(vpIndex)));
        if (at > 0) {
            uncharge(entryBytes(m_items.keyAt(at)));
            m_items.remove(at);
        }
    } catch (const vb::Error& e) {
        // Removing what cannot be named removes nothing, as for an unknown name.
        qCDebug(lcModel) << "menu not removed:" << e.what();
    }
}

// Uses the same joined key as Add, so it finds what Add with the same type and name would update.
bool VorSectionMenus::ItemExists(const QString& spMenuType, const QString& spName) const
{
    return m_items.contains(keyOf(spMenuType, spName));
}

// Unlike key lookup, this compares both fields exactly. It returns Count()+1 when no entry
// matches, which callers use as their not-found signal.
int VorSectionMenus::exactPosition(const QString& type, const QString& name) const
{
    for (int i = 1; i <= Count(); ++i) {
        const auto& e = m_items.item(i);
        if (e->Name == name && e->MenuType == type)
            return i;
    }
    return Count() + 1;
}

// Removes the entry and reinserts it with its key. After removal the list is one shorter, so a
// target past the new end is appended. For example, with three entries, move(2, 3) leaves two, and
// 3 > 2 sends the entry to the end.
void VorSectionMenus::move(int from, int to)
{
    VorSectionMenuPtr entry = m_items.item(from);
    const QString key = m_items.keyAt(from);
    m_items.remove(from);
    if (to > Count())
        m_items.add(entry, key);
    else
        m_items.add(entry, key, to);
}

bool VorSectionMenus::MoveUp(const QString& spMenuType, const QString& spName)
{
    if (Count() < 2)
        return false;
    const int pos = exactPosition(spMenuType, spName);
    // pos > Count() covers the not-found value Count()+1. Position 1 is already at the top.
    if (pos > Count() || pos == 1)
        return false;
    move(pos, pos - 1);
    return true;
}

bool VorSectionMenus::MoveDown(const QString& spMenuType, const QString& spName)
{
    if (Count() < 2)
        return false;
    const int pos = exactPosition(spMenuType, spName);
    // A single test rejects both the last entry (pos == Count()) and a missing one (Count()+1).
    if (pos >= Count())
        return false;
    move(pos, pos + 1);
    return true;
}

QString VorSectionMenus::SaveNew() const
{
    // The text is built inside the list's memory budget, so a budget that is exceeded can stop the
    // save.
    automation::BudgetedText out(memoryBudget());
    saveTo(out);
    return out.take();
}

void VorSectionMenus::saveTo(automation::BudgetedText& out) const
{
    // Without entries nothing is written, not even an empty MENUS element.
    if (Count() == 0)
        return;
    XmlAppendElement(out, QStringLiteral("MENUS"), QString(), false);
    for (int i = 1; i <= Count(); ++i) {
        const auto& e = m_items.item(i);
        XmlAppendElement(out, QStringLiteral("Menu"), QString(), false);
        XmlAppendElement(out, QStringLiteral("MenuType"), e->MenuType, true);
        XmlAppendElement(out, QStringLiteral("Name"), e->Name, true);
        // Caption and value are written only when non-blank, and ValueFromField only when
        // non-zero. LoadNew reads missing elements as empty text and 0, so the round trip keeps
        // the entry's values.
        if (!vb::trimBlanks(e->MenuCaption).isEmpty())
            XmlAppendElement(out, QStringLiteral("MenuCaption"), e->MenuCaption, true);
        if (!vb::trimBlanks(e->Value).isEmpty())
            XmlAppendElement(out, QStringLiteral("Value"), e->Value, true);
        if (e->ValueFromField != 0)
            XmlAppendElement(out, QStringLiteral("ValueFromField"),
                             vb::Variant::fromLong(e->ValueFromField), true);
        XmlAppendElement(out, QStringLiteral("/Menu"), QString(), false);
    }
    XmlAppendElement(out, QStringLiteral("/MENUS"), QString(), false);
}

void VorSectionMenus::LoadNew(const xml::Node& dNode)
{
    if (dNode.isNull())
        return;
    const QString empty;
    // Each entry goes through Add, so a later Menu with the same type and name overwrites the
    // earlier one but stays at the earlier one's position. Entries already in the list are kept,
    // because nothing is cleared first.
    for (const xml::Node& m : dNode.selectNodes(QStringLiteral("Menu"))) {
        // Any error that does not say where it happened is reported against this Menu node.
        XmlReadAt(m, [&] {
            const QString type = vb::toText(XmlNodeText(m, QStringLiteral("MenuType"), empty));
            const QString name = vb::toText(XmlNodeText(m, QStringLiteral("Name"), empty));
            const QString caption =
                vb::toText(XmlNodeText(m, QStringLiteral("MenuCaption"), empty));
            const QString value = vb::toText(XmlNodeText(m, QStringLiteral("Value"), empty));
            const qint32 fromField = XmlNodeNumber(m, QStringLiteral("ValueFromField"),
                                                   vb::Variant::fromLong(0), &XmlStoredLong);
            Add(type, name, caption, value, fromField);
        });
    }
}
