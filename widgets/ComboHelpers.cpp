/*
 * Selects combo box entries by exact text or by item data; both functions return at once on a null
 * combo.
 */
#include "widgets/ComboHelpers.h"

#include <QComboBox>

bool ComboSelectStored(QComboBox* combo, const QString& stored)
{
    if (!combo)
        return false;
    const int at = combo->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An index of -1 from findText clears the selection before any edit text is set.
    combo->setCurrentIndex(at);
    if (at < 0 && combo->isEditable())
        combo->setEditText(stored);
    return at >= 0;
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
