#pragma once

// The layout check of the dialog tests: the dialog is shown (offscreen, as every test
// runs) at the size it opens with, and what the user would see wrong is named: a control
// outside the dialog, two controls on top of each other, a caption that does not fit, a
// dialog that cannot be made small enough for the smallest screen with its frame.
// When VOR_DIALOG_SHOTS names a folder, the dialog is also saved there as <name>.png to
// look at by hand.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSize>
#include <QSizeGrip>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QWidget>
#include <QtTest>

namespace dialoglayout {

// The smallest screen the program's windows are to fit on, and the room a window
// manager's frame takes around a window (title bar and borders; openbox's takes 25
// pixels of height and 2 of width).
inline constexpr QSize SmallestScreen(800, 600);
inline constexpr QSize FrameRoom(10, 30);

// A widget the dialog built, as opposed to the parts a Qt widget makes of itself (a
// combo box's line edit, a scroll area's viewport and bars, a tab bar's scroll buttons,
// a tool bar's extension button): those are Qt's to place.
inline bool ownedByQt(const QWidget* w, const QWidget* dialog)
{
    for (const QWidget* p = w->parentWidget(); p && p != dialog; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QToolBar*>(p))
            return true;
    return qobject_cast<const QSizeGrip*>(w) != nullptr;
}

inline QString nameOf(const QWidget* w)
{
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (const auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u' ' + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text + u'"';
    return name;
}

inline QString rectText(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The width a caption needs (0: it has none): a label's or button's size hint; a
// push button's text (with its icon) inside the button's frame, as its size hint also
// holds the style's least button width, which a small button such as "..." may leave
// out; a frame's title and contents.
inline int captionWidth(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return l->text().isEmpty() ? 0 : l->sizeHint().width();
    if (const auto* p = qobject_cast<const QPushButton*>(w)) {
        if (p->text().isEmpty())
            return 0;
        QString text = p->text();
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        const QStyle* style = p->style();
        int need = p->fontMetrics().horizontalAdvance(text) +
                   2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, p);
        if (!p->icon().isNull())
            need += p->iconSize().width() + 4;
        return need;
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text().isEmpty() ? 0 : b->sizeHint().width();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->minimumSizeHint().width();
    return 0;
}

// A caption that needs more room than it got (a word-wrapped label: lower than its text
// at its width).
inline bool captionCut(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w); l && l->wordWrap())
        return !l->text().isEmpty() && l->heightForWidth(l->width()) > l->height();
    return captionWidth(w) > w->width();
}

// Shows the dialog and names every fault of its layout (none: empty). Saves
// $VOR_DIALOG_SHOTS/<name>.png when that is set.
inline QStringList layoutFaults(QWidget& dialog, const QString& name)
{
    dialog.show();
    QCoreApplication::processEvents();
    const QString folder = qEnvironmentVariable("VOR_DIALOG_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        dialog.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QStringList faults;
    // The least size the dialog takes: its minimum (its layout's, or a fixed size).
    const QSize least = dialog.minimumSize();
    const QSize room = SmallestScreen - FrameRoom;
    if (least.width() > room.width() || least.height() > room.height())
        faults << QStringLiteral("the dialog needs %1x%2, a screen of %3x%4 holds %5x%6 with "
                                 "its frame")
                      .arg(least.width())
                      .arg(least.height())
                      .arg(SmallestScreen.width())
                      .arg(SmallestScreen.height())
                      .arg(room.width())
                      .arg(room.height());
    const QRect inside = dialog.rect();
    QList<QWidget*> controls;
    const auto all = dialog.findChildren<QWidget*>();
    for (QWidget* w : all)
        if (!w->isWindow() && w->isVisibleTo(&dialog) && !ownedByQt(w, &dialog))
            controls << w;

    for (const QWidget* w : controls) {
        const QRect r(w->mapTo(&dialog, QPoint()), w->size());
        if (!inside.contains(r))
            faults << QStringLiteral("%1 %2 lies outside the dialog %3")
                          .arg(nameOf(w), rectText(r), rectText(inside));
        if (captionCut(w))
            faults << QStringLiteral("%1 is cut: %2 wide, needs %3")
                          .arg(nameOf(w))
                          .arg(w->width())
                          .arg(captionWidth(w));
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->parentWidget() == b->parentWidget() && a->geometry().intersects(b->geometry()))
                faults << QStringLiteral("%1 %2 overlaps %3 %4")
                              .arg(nameOf(a), rectText(a->geometry()), nameOf(b),
                                   rectText(b->geometry()));
        }
    dialog.hide();
    return faults;
}

} // namespace dialoglayout

// Fails the test with the list of faults when the dialog's layout has any.
#define VOR_VERIFY_LAYOUT(dialog, name)                                                            \
    do {                                                                                           \
        const QStringList vorLayoutFaults = dialoglayout::layoutFaults((dialog), (name));          \
        QVERIFY2(vorLayoutFaults.isEmpty(), qPrintable(vorLayoutFaults.join(u'\n')));              \
    } while (false)
