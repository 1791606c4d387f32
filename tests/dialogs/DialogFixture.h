#pragma once

// What the object property dialog tests share: a section as the designer shows it, the
// dialog's collaborators answering from the test (RecordedServices), and the locales
// numbers are read in.
#include "dialogs/ObjectDialog.h"
#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Locale.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/editing/EditorFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <QtTest>

namespace dialogtest {

// Marks the objects selected: the first one primary (state 2), the others 1.
inline void select(std::initializer_list<IVorObjectPtr> objects)
{
    qint32 state = 2;
    for (const auto& o : objects) {
        o->setSelected(state);
        state = 1;
    }
}

// Types into a box as the user would (replacing its text), which marks it.
inline void type(QLineEdit* box, const QString& text)
{
    box->selectAll();
    if (text.isEmpty())
        box->del();
    else
        box->insert(text);
}

// The plain text of a rich-text value.
inline QString plainText(const QString& rtf)
{
    richedit::RichTextBox box;
    box.setTextRTF(rtf);
    return box.text();
}

} // namespace dialogtest
