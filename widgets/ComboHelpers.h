#pragma once

#include <QString>

class QComboBox;

// Shows a stored name in a list that offers names: the entry spelled exactly as `stored`
// is selected; when no entry is, none is selected and an editable list shows `stored` as
// it is, so that it goes back as it came. An entry that only begins with `stored`, or
// spells it in another case, is another name and is not taken for it. True when an
// entry was selected.
bool ComboSelectStored(QComboBox* combo, const QString& stored);
// Clears the selection, then selects the first entry whose item data equals `value`.
void ComboSelectByItemData(QComboBox* combo, qint32 value);
