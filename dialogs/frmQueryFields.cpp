/*
 * Lets the designer insert report fields for the columns of a group's queries. Init lists the
 * section's group chain and shows the first group; choosing a group (groupClicked) lists its query
 * columns as check boxes. Each row carries its type category and defined size in item data.
 * Ticking enables Add. Add creates one variable field per ticked column, placing them left to
 * right from m_nextX, sizing each with QueryFieldSize from the defaults table and binding it to
 * the column's bracketed name. m_nextX is kept across Adds in one session, so a later batch
 * continues to the right.
 */
#include "dialogs/frmQueryFields.h"

#include "dialogs/DialogHelpers.h"
#include "dialogs/QueryColumns.h"
#include "objects/VorCanvas.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// Item-data roles: the category is stored on column 0, the column's defined size on column 1;
// cmdAdd_Click reads both back.
constexpr int CategoryRole = Qt::UserRole;
constexpr int SizeRole = Qt::UserRole + 1;

} // namespace

FieldSizeDefaults builtInFieldSizeDefaults()
{
    // Every record keeps the struct's 25 by 5 without format; only record 11, the largest text
    // size, is changed.
    FieldSizeDefaults d;
    d[11] = {75, 15, QString()};
    return d;
}

FieldSize QueryFieldSize(const FieldSizeDefaults& defaults, int category, qint32 definedSize)
{
    // The category is clamped to 0..10, so an out-of-range value takes the first or last
    // category's record and never record 11.
    const FieldSizeDefault& own = defaults[std::clamp(category, 0, 10)];
    FieldSize s{own.Width, own.Height};
    // Only category 1 is sized from the column's defined size; every other category takes its
    // record's width and height as they are.
    if (category != 1)
        return s;
    const int maxW = defaults[11].Width;
    const int maxH = defaults[11].Height;
    const int lineH = defaults[1].Height;
    // A text that fits the largest width gets at least its defined size as width, and one line of
    // height. Example: own width 25, size 40, largest width 75 gives 40 wide and one line high.
    if (definedSize <= maxW) {
        s.width = std::max(s.width, int(definedSize));
        s.height = lineH;
        return s;
    }
    // Longer texts are capped at the largest width; when one line is already as tall as the
    // largest height, a single line is used.
    s.width = maxW;
    if (lineH >= maxH) {
        s.height = lineH;
        return s;
    }
    // As many lines as the text needs, no more than fit the largest height: counted,
    // so sizes of 0 in the settings cannot keep it going for ever.
    constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();
    // Example with the built-in largest size 75 by 15 and line height 5: size 200 needs
    // (200+74)/75 = 3 lines, and (15+4)/5 = 3 fit, so the height is 15.
    const qint64 needed = definedSize < 1 ? 0
                          : maxW > 0      ? (qint64(definedSize) + maxW - 1) / maxW
                                          : Unbounded;
    const qint64 fitting = lineH > 0 ? (qint64(maxH) + lineH - 1) / lineH : Unbounded;
    qint64 lines = std::min(needed, fitting);
    // Both counts are unbounded only when the largest width and the line height are 0 or less; one
    // line is then used.
    if (lines == Unbounded)
        lines = 1;
    s.height = int(lines * lineH);
    return s;
}

frmQueryFields::frmQueryFields(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Insert Query Fields"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lvwGroups = makeNameList(this, "lvwGroups", 1);
    lvwFields = makeNameList(this, "lvwFields", 2);
    QWidget* picButtons = dialogkit::panel(this, "picButtons");
    cmdHelp = dialogkit::button(QStringLiteral("&Help..."), picButtons, "cmdHelp");
    cmdAdd = dialogkit::button(QStringLiteral("&Add"), picButtons, "cmdAdd");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), picButtons, "cmdClose");
    dialogkit::dialogKeys(this, cmdAdd, cmdClose);
    // Add starts disabled; fieldTicked enables it once a column is ticked.
    cmdAdd->setEnabled(false);
    QHBoxLayout* buttons = dialogkit::row({cmdHelp}, {cmdAdd, cmdClose});
    buttons->setContentsMargins(0, 0, 0, 0);
    picButtons->setLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dialogkit::label(QStringLiteral("Groups"), this));
    layout->addWidget(lvwGroups, 1);
    layout->addWidget(dialogkit::label(QStringLiteral("Fields"), this));
    layout->addWidget(lvwFields, 3);
    layout->addWidget(picButtons);
    resize(340, 420);

    // Moving to another group relists its columns. Init blocks this signal while it fills the list
    // and calls groupClicked itself.
    connect(lvwGroups, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { groupClicked(row); });
    // itemChanged fires on each check change; groupClicked and cmdAdd_Click block it while they
    // fill or untick rows, and they reset the count themselves.
    connect(lvwFields, &QTreeWidget::itemChanged, this, [this] { fieldTicked(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        Q_EMIT helpRequested(QStringLiteral("Adding and editing a report object.htm"));
    });
}

void frmQueryFields::showEvent(QShowEvent* event)
{
    sizeNameAndTypeColumns(lvwFields);
    QDialog::showEvent(event);
}

void frmQueryFields::keyReleaseEvent(QKeyEvent* event)
{
    // F1 acts as the Help button; the key still goes on to the base handler.
    if (event->key() == Qt::Key_F1)
        cmdHelp->click();
    QDialog::keyReleaseEvent(event);
}

void frmQueryFields::Init(Vorbook& report, VorObjects& objects, int delta,
                          const FieldSizeDefaults& defaults)
{
    // The x position and the tick count restart here, so after a new Init fields are placed from
    // the left again.
    m_report = &report;
    m_objects = &objects;
    m_delta = delta;
    m_defaults = defaults;
    m_nextX = 0;
    m_tickCount = 0;
    QSignalBlocker block(lvwGroups);
    lvwGroups->clear();
    VorSection* section = objects.ParentSection;
    listGroupChain(lvwGroups, section ? section->ParentGroup : nullptr);
    if (lvwGroups->topLevelItemCount() > 0) {
        lvwGroups->setCurrentItem(lvwGroups->topLevelItem(0));
        groupClicked(lvwGroups->topLevelItem(0));
    }
}

void frmQueryFields::groupClicked(QTreeWidgetItem* row)
{
    QSignalBlocker block(lvwFields);
    lvwFields->clear();
    m_tickCount = 0;
    cmdAdd->setEnabled(false);
    // The group is looked up by the name in the row's first column; with no report or no such
    // group, the field list stays empty.
    VorGroup* group = row && m_report ? m_report->Groups(row->text(0)) : nullptr;
    if (!group)
        return;
    for (const QueryColumn& c : GroupQueryColumns(*group)) {
        // Columns of later queries show as name!query, those of the first query by name alone.
        // This text becomes the field's value and, with ! turned into _, its name.
        const QString text = c.firstQuery ? c.name : c.name + u'!' + c.query;
        auto* item = new QTreeWidgetItem(lvwFields, QStringList{text, c.typeLabel});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setData(0, CategoryRole, c.category);
        item->setData(1, SizeRole, c.definedSize);
        const QColor colour = QueryColumnColour(c);
        item->setForeground(0, colour);
        item->setForeground(1, colour);
    }
}

void frmQueryFields::fieldTicked()
{
    m_tickCount = 0;
    for (int i = 0; i < lvwFields->topLevelItemCount(); ++i)
        m_tickCount += lvwFields->topLevelItem(i)->checkState(0) == Qt::Checked;
    cmdAdd->setEnabled(m_tickCount >= 1);
}

void frmQueryFields::cmdAdd_Click()
{
    if (!m_report || !m_objects)
        return;
    const std::optional<QString> prefix = currentGroupPrefix(*m_report, lvwGroups);
    if (!prefix)
        return;
    // The first field added gets selection state 2 when nothing was selected before; every further
    // field gets 1.
    qint32 selection = m_objects->SelCount() == 0 ? 2 : 1;
    std::vector<IVorObjectPtr> added;
    QSignalBlocker block(lvwFields);
    for (int i = 0; i < lvwFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = lvwFields->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        const FieldSize size = QueryFieldSize(m_defaults, row->data(0, CategoryRole).toInt(),
                                              row->data(1, SizeRole).toInt());
        // Example: m_nextX 0, size 40 by 5 and delta 0 pass 0, 0, 40, 5, and the next field starts
        // at x 41.
        auto field = m_objects->AddNewField(m_nextX, 0, m_nextX + size.width - m_delta,
                                            size.height - m_delta, false);
        m_nextX += size.width + 1;
        QString name = row->text(0);
        name.replace(u'!', u'_');
        field->setName(name);
        m_objects->MakeUniqueName(*field, false); // a field of that name may be there
        field->setSelected(selection);
        selection = 1;
        field->FieldType = fieldtype::Variable;
        // The value keeps the listed text, ! included, after the group prefix inside brackets;
        // only the name has ! replaced.
        field->setValue(u'[' + *prefix + row->text(0) + u']');
        field->TextFormat =
            m_defaults[std::clamp(row->data(0, CategoryRole).toInt(), 0, 10)].Format;
        // Added rows are unticked so that the next Add does not insert them again.
        row->setCheckState(0, Qt::Unchecked);
        added.push_back(field);
    }
    m_tickCount = 0;
    cmdAdd->setEnabled(false);
    // All fields of one Add are recorded in one call, then the canvas is redrawn and the designer
    // is signalled.
    m_objects->RecordAdded(added);
    if (VorCanvas* canvas = m_objects->Canvas())
        canvas->DrawAll();
    Q_EMIT QueryFieldsAdded();
}

void InsertQueryFields(Vorbook& report, VorObjects& objects, QWidget* parent,
                       const std::function<void()>& added, const FieldSizeDefaults& defaults,
                       const std::function<void(const QString& topic)>& help)
{
    frmQueryFields picker(parent);
    // Both callbacks are connected to the picker and end with it, after this one modal run.
    if (added)
        QObject::connect(&picker, &frmQueryFields::QueryFieldsAdded, &picker, added);
    if (help)
        QObject::connect(&picker, &frmQueryFields::helpRequested, &picker, help);
    picker.Init(report, objects, 0, defaults);
    picker.exec();
}
