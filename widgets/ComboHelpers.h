#pragma once

#include <QString>

class QComboBox;

// Selects the entry `text` names: the first spelled exactly as `text`, else the first
// equal to it ignoring case, else the first that starts with it (ignoring case); leaves
// the selection alone when none does.
void ComboFindPrefix(QComboBox* combo, const QString& text);
// Clears the selection, then selects the first entry whose item data equals `value`.
void ComboSelectByItemData(QComboBox* combo, qint32 value);
