#pragma once

#include <QString>

class QComboBox;

// Selects the first entry that starts with `text` (ignoring case); leaves the
// selection alone when none does.
void ComboFindPrefix(QComboBox* combo, const QString& text);
// Clears the selection, then selects the first entry whose item data equals `value`.
void ComboSelectByItemData(QComboBox* combo, qint32 value);
