#include "widgets/ComboHelpers.h"

#include "platform/vb/Text.h"

#include <QComboBox>

void ComboFindPrefix(QComboBox* combo, const QString& text)
{
    if (!combo || combo->count() == 0)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        if (vb::equalsText(combo->itemText(i).left(text.size()), text)) {
            combo->setCurrentIndex(i);
            return;
        }
    }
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
