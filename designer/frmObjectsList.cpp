/*
 * Fills a dialog with two lists: the report's sections, read from the designer window's group
 * chain, and the objects of the chosen section, sorted by kind. Init lists the sections and makes
 * the window's active section current. Choosing a section calls RefreshObjects, which finds the
 * band by the section's stored tag, lists its objects and preselects those already selected on the
 * canvas. m_listed remembers which band is shown, so a repeat for the same section does nothing,
 * and SelectClicked uses it to find the band whose canvas selection it rewrites.
 */
#include "designer/frmObjectsList.h"

#include "designer/VorGroupSection.h"
#include "designer/frmDesigner.h"
#include "objects/VorObjects.h"
#include "objects/VorShape.h"
#include "platform/help/HelpViewer.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {
const QString HelpTopic = QStringLiteral("Object list and object accessibility.htm");

// The kind code (the sort key: text objects first, then lines, rectangles, circles)
// and the kind's name.
std::pair<QString, QString> kindOf(const IVorObject& o)
{
    switch (o.kind()) {
    case IVorObject::Kind::Field:
        return {QStringLiteral("0"), QStringLiteral("Field")};
    case IVorObject::Kind::RTF:
        return {QStringLiteral("0"), QStringLiteral("RTF")};
    default:
        break;
    }
    // Anything that is neither a field nor RTF is classed by its ShapeType. An object that is not
    // a VorShape counts as 0 and so is listed as a Line.
    const auto* shape = dynamic_cast<const VorShape*>(&o);
    switch (shape ? shape->ShapeType : 0) {
    case 1:
        return {QStringLiteral("2"), QStringLiteral("Rectangle")};
    case 2:
        return {QStringLiteral("3"), QStringLiteral("Circle")};
    default:
        return {QStringLiteral("1"), QStringLiteral("Line")};
    }
}

// Each row keeps its tag in column 0 under this role: a section's InterfaceID in the sections
// list, an object's Index in the objects list.
constexpr int TagRole = Qt::UserRole;
} // namespace

frmObjectsList::frmObjectsList(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Object List"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    lvwSections = dialogkit::listView(this, "lvwSections", 1);
    lvwObjects = dialogkit::listView(this, "lvwObjects", 3);
    for (QTreeWidget* list : {lvwSections, lvwObjects})
        list->setAllColumnsShowFocus(true);
    lvwObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* lblSections = dialogkit::buddyLabel(QStringLiteral("&Sections"), lvwSections, this);
    auto* lblObjects = dialogkit::buddyLabel(QStringLiteral("&Objects"), lvwObjects, this);
    cmdHelp = dialogkit::button(QStringLiteral("&Help..."), this, "cmdHelp");
    cmdSelect = dialogkit::button(QStringLiteral("S&elect"), this, "cmdSelect");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), this, "cmdClose");
    dialogkit::dialogKeys(this, cmdSelect, cmdClose);
    cmdSelect->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblSections, 0, 0);
    grid->addWidget(lblObjects, 0, 1);
    grid->addWidget(lvwSections, 1, 0);
    grid->addWidget(lvwObjects, 1, 1);
    grid->addLayout(dialogkit::row({cmdHelp}, {cmdSelect, cmdClose}), 2, 0, 1, 2);
    lvwSections->setFixedSize(200, 260);
    lvwObjects->setFixedSize(320, 260);
    // Column widths by the list's width less 20 pixels: the kind code's column is
    // hidden, the name twice as wide as the kind.
    const int w = lvwObjects->width() - 20;
    lvwSections->setColumnWidth(0, lvwSections->width() - 20);
    // The list is already fixed at 320 pixels here, so w is 300: the kind column gets 100 pixels
    // and the name column 200.
    lvwObjects->setColumnWidth(2, w / 3);
    lvwObjects->setColumnWidth(0, 2 * (w / 3));
    lvwObjects->setColumnHidden(1, true);
    setFixedSize(sizeHint());

    // Both signals lead to RefreshObjects, whose tag check keeps a second signal for the same
    // section from rebuilding the list.
    connect(lvwSections, &QTreeWidget::itemClicked, this, [this] { RefreshObjects(); });
    connect(lvwSections, &QTreeWidget::currentItemChanged, this, [this] { RefreshObjects(); });
    connect(lvwObjects, &QTreeWidget::itemClicked, this, [this] { cmdSelect->setEnabled(true); });
    // Selection changes only ever enable Select; RefreshObjects disables it whenever it rebuilds
    // the objects list.
    connect(lvwObjects, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!lvwObjects->selectedItems().isEmpty())
            cmdSelect->setEnabled(true);
    });
    connect(cmdSelect, &QPushButton::clicked, this, &frmObjectsList::SelectClicked);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, &frmObjectsList::showHelp);
}

void frmObjectsList::Init(frmDesigner* window)
{
    lvwSections->clear();
    lvwObjects->clear();
    // Reset so the next RefreshObjects rebuilds the objects list even when the same tag is chosen
    // again.
    m_listed = -1;
    cmdSelect->setEnabled(false);
    // From the innermost group of the chain: the group of band 0, unless that band has
    // gone with its group (a report that had none).
    VorGroup* group = window && window->Vorlane() ? window->Vorlane()->FirstGroup() : nullptr;
    while (group && group->SubGroup())
        group = group->SubGroup();
    // With no window or no group, m_window keeps its earlier value and both lists stay empty.
    if (!group)
        return;
    m_window = window;
    // Adds one section under its InterfaceID tag, either on top or at the bottom. The row becomes
    // current when its section is the window's active one; a null section adds nothing.
    auto row = [this, window](VorSection* s, bool top) {
        if (!s)
            return;
        auto* item = new QTreeWidgetItem(QStringList{s->Name()});
        item->setData(0, TagRole, s->InterfaceID);
        if (top)
            lvwSections->insertTopLevelItem(0, item);
        else
            lvwSections->addTopLevelItem(item);
        if (window->ActiveSection() && window->ActiveSection()->VorSect() == s)
            lvwSections->setCurrentItem(item);
    };
    // From the innermost group outward: each header goes on top, each footer below.
    for (; group; group = group->ParentGroup()) {
        // A group with a body adds only the body. For example, an innermost group with body B
        // inside a group with header H and footer F lists H, B, F.
        if (group->Body()) {
            row(group->Body(), true);
        } else {
            row(group->Header(), true);
            row(group->Footer(), false);
        }
    }
    // If a row was made current above, its signal has already listed that section and this call
    // stops at the tag check. With no current row, it leaves m_listed at -1.
    RefreshObjects();
}

void frmObjectsList::RefreshObjects()
{
    QTreeWidgetItem* section = lvwSections->currentItem();
    if (!section || !m_window) {
        m_listed = -1;
        return;
    }
    const int tag = section->data(0, TagRole).toInt();
    // Same band as already shown: the list and the user's selection in it are left alone.
    if (tag == m_listed)
        return;
    m_listed = tag;
    cmdSelect->setEnabled(false);
    lvwObjects->clear();
    VorGroupSection* band = m_window->band(tag);
    VorObjects* objs = band ? band->Canvas()->VorObjs() : nullptr;
    if (!objs)
        return;
    QList<QTreeWidgetItem*> rows;
    // The collection is walked from 1 to Count; empty entries are skipped.
    for (int i = 1; i <= objs->Count(); ++i) {
        const IVorObjectPtr o = objs->Item(i);
        if (!o)
            continue;
        const auto [code, kind] = kindOf(*o);
        auto* item = new QTreeWidgetItem(QStringList{o->Name(), code, kind});
        item->setData(0, TagRole, o->Index());
        rows << item;
    }
    // Sorted by the kind code; the collection's order stays within one code.
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        // Compares the hidden kind-code strings "0" to "3", so a stable sort groups the rows by
        // kind.
        return a->text(1) < b->text(1);
    });
    lvwObjects->addTopLevelItems(rows);
    for (QTreeWidgetItem* item : rows)
        if (objs->Item(item->data(0, TagRole).toInt())->Selected() != 0) {
            item->setSelected(true);
            cmdSelect->setEnabled(true);
        }
}

void frmObjectsList::SelectClicked()
{
    // With no window, no band for the listed tag, or no object collection, the dialog closes as
    // cancelled.
    VorGroupSection* band = m_window ? m_window->band(m_listed) : nullptr;
    if (!band || !band->Canvas()->VorObjs()) {
        reject();
        return;
    }
    SectionCanvas* canvas = band->Canvas();
    // The canvas selection is reset through SelectAll(false, ...) before the chosen rows are
    // marked.
    canvas->SelectAll(false, true, true, true, true, true);
    bool first = true;
    for (int i = 0; i < lvwObjects->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvwObjects->topLevelItem(i);
        if (!item->isSelected())
            continue;
        if (const IVorObjectPtr o = canvas->VorObjs()->Item(item->data(0, TagRole).toInt()))
            o->setSelected(first ? 2 : 1);
        first = false;
    }
    // Hidden before the band takes the focus, so the focus goes into the designer window rather
    // than to this dialog.
    hide();
    band->setFocus(Qt::OtherFocusReason);
    accept();
}

void frmObjectsList::showHelp()
{
    ShowHelpTopic(HelpTopic);
}

void frmObjectsList::keyReleaseEvent(QKeyEvent* event)
{
    // F1 opens the help when the key is released, and the event still goes on to the base class.
    if (event->key() == Qt::Key_F1)
        showHelp();
    QDialog::keyReleaseEvent(event);
}
