#include "widgets/ComboHelpers.h"

#include "platform/vb/Text.h"

#include <QComboBox>

#include <functional>

void ComboFindPrefix(QComboBox* combo, const QString& text)
{
    if (!combo || combo->count() == 0)
        return;
    // A stored name selects its own entry: one spelled exactly so, else one equal to
    // it ignoring case, and only else the first that begins with it.
    const auto select = [combo](const std::function<bool(const QString&)>& fits) {
        for (int i = 0; i < combo->count(); ++i) {
            if (fits(combo->itemText(i))) {
                combo->setCurrentIndex(i);
                return true;
            }
        }
        return false;
    };
    if (select([&](const QString& entry) { return entry == text; }) ||
        select([&](const QString& entry) { return vb::equalsText(entry, text); }))
        return;
    select([&](const QString& entry) { return vb::equalsText(entry.left(text.size()), text); });
}

void ComboSelectByItemData(QComboBox* combo, qint32 value)
{
    if (!combo)
        return;
    combo->setCurrentIndex(-1);
    for (int i = 0; i < combo->count(); ++i) {
        // An entry without item data counts as 0.
        if (combo->itemData(i).toLongLong() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}
