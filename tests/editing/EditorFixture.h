#pragma once

#include "editing/ReportEditor.h"
#include "tests/support/EditingFixture.h"

#include <QPoint>

namespace vortest {

// The editing fixture with the editor a designer window makes for its report.
struct EditorFixture : EditingFixture
{
    editing::ReportEditor editor{report};
};

// The canvas's codes of the tables of cases, as the editor takes them: buttons 1 left,
// 2 right, 4 middle; modifiers 1 Shift, 2 Ctrl, 4 Alt; arrow keys 37-40.
inline Qt::MouseButton button(int code)
{
    return code == 1   ? Qt::LeftButton
           : code == 2 ? Qt::RightButton
           : code == 4 ? Qt::MiddleButton
                       : Qt::NoButton;
}

inline Qt::KeyboardModifiers modifiers(int code)
{
    Qt::KeyboardModifiers m;
    if (code & 1)
        m |= Qt::ShiftModifier;
    if (code & 2)
        m |= Qt::ControlModifier;
    if (code & 4)
        m |= Qt::AltModifier;
    return m;
}

inline Qt::Key key(int code)
{
    switch (code) {
    case 37:
        return Qt::Key_Left;
    case 38:
        return Qt::Key_Up;
    case 39:
        return Qt::Key_Right;
    case 40:
        return Qt::Key_Down;
    default:
        return Qt::Key_unknown;
    }
}

// The layout commands' modes: distribute 1-4 across, 5-8 downwards.
inline void distribute(editing::ReportEditor& editor, VorObjects& objs, int mode)
{
    using Spacing = editing::ReportEditor::Spacing;
    if (mode >= 1 && mode <= 8)
        editor.distribute(objs, mode >= 5, Spacing((mode - 1) % 4 + 1));
}

} // namespace vortest
