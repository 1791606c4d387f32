#include "dialogs/frmValueBuilder.h"

#include "dialogs/DialogHelpers.h"
#include "dialogs/QueryColumns.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "report/ReportParameters.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

const QColor Red(255, 0, 0);

} // namespace

frmValueBuilder::frmValueBuilder(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Value Builder"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lvwGroups = makeNameList(this, "lvwGroups", 1);
    tabLists = new QTabBar(this);
    tabLists->setObjectName(QStringLiteral("tabLists"));
    tabLists->addTab(QStringLiteral("Query"));
    tabLists->addTab(QStringLiteral("Section"));
    tabLists->addTab(QStringLiteral("Parameters"));
    lvwFieldsQ = makeNameList(this, "lvwFieldsQ", 2);
    lvwFieldsS = makeNameList(this, "lvwFieldsS", 2);
    lvwParams = makeNameList(this, "lvwParams", 1);
    auto* lists = new QStackedWidget(this);
    lists->addWidget(lvwFieldsQ);
    lists->addWidget(lvwFieldsS);
    lists->addWidget(lvwParams);
    txtValue = dialogkit::lineEdit(this, "txtValue");
    txtValue->setFont(QFont(QStringLiteral("Courier New")));
    QPushButton* cmdOK = dialogkit::button(QStringLiteral("&OK"), this, "cmdOK");
    QPushButton* cmdClose = dialogkit::button(QStringLiteral("&Cancel"), this, "cmdClose");
    dialogkit::dialogKeys(this, cmdOK, cmdClose);

    auto* top = new QHBoxLayout;
    auto* groups = new QVBoxLayout;
    groups->addWidget(dialogkit::label(QStringLiteral("Groups"), this));
    groups->addWidget(lvwGroups);
    auto* tabs = new QVBoxLayout;
    tabs->setSpacing(0);
    tabs->addWidget(tabLists);
    tabs->addWidget(lists);
    top->addLayout(groups, 1);
    top->addLayout(tabs, 2);
    auto* value = new QHBoxLayout;
    value->addWidget(dialogkit::buddyLabel(QStringLiteral("Value:"), txtValue, this));
    value->addWidget(txtValue, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(value);
    layout->addLayout(dialogkit::row({}, {cmdOK, cmdClose}));
    resize(520, 360);

    connect(tabLists, &QTabBar::currentChanged, this, [this, lists](int tab) {
        txtValue->setFocus();
        lists->setCurrentIndex(tab);
    });
    connect(lvwGroups, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { groupClicked(row); });
    for (QTreeWidget* list : {lvwGroups, lvwFieldsQ, lvwFieldsS})
        list->viewport()->installEventFilter(this);
    txtValue->installEventFilter(this);
    for (QTreeWidget* list : {lvwGroups, lvwFieldsQ, lvwFieldsS, lvwParams}) {
        // The value box keeps its caret for the next insertion.
        connect(list, &QTreeWidget::itemClicked, this, [this] { txtValue->setFocus(); });
        if (list != lvwGroups)
            connect(list, &QTreeWidget::itemDoubleClicked, this,
                    [this, list](QTreeWidgetItem* row) { insertFrom(list, row); });
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        sValue = txtValue->text();
        accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        sValue.clear();
        reject();
    });
}

bool frmValueBuilder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtValue && event->type() == QEvent::FocusOut) {
        // Seen before the box drops its selection.
        m_keptSelection.reset();
        if (txtValue->hasSelectedText()) {
            const int start = txtValue->selectionStart();
            m_keptSelection = KeptSelection{start, txtValue->selectionLength(),
                                            txtValue->cursorPosition() == start};
        }
    } else if (watched == txtValue && event->type() == QEvent::FocusIn) {
        // The dialog's own return of the focus brings the selection back; a click or a
        // key that moves into the box places the caret itself.
        const std::optional<KeptSelection> kept = std::exchange(m_keptSelection, std::nullopt);
        if (kept && static_cast<QFocusEvent*>(event)->reason() == Qt::OtherFocusReason) {
            if (kept->caretAtStart)
                txtValue->setSelection(kept->start + kept->length, -kept->length);
            else
                txtValue->setSelection(kept->start, kept->length);
        }
    }
    // A press beside the entries leaves the list without a current entry; for the
    // group list that empties the column and field lists too.
    if (event->type() == QEvent::MouseButtonPress) {
        for (QTreeWidget* list : {lvwGroups, lvwFieldsQ, lvwFieldsS}) {
            if (watched == list->viewport() &&
                !list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                list->setCurrentItem(nullptr);
                list->clearSelection();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmValueBuilder::showEvent(QShowEvent* event)
{
    for (QTreeWidget* list : {lvwFieldsQ, lvwFieldsS})
        sizeNameAndTypeColumns(list);
    QDialog::showEvent(event);
}

void frmValueBuilder::Init(Vorbook& report, VorGroup& group, const QString& value)
{
    m_report = &report;
    sValue.clear();
    txtValue->setText(value);
    QSignalBlocker block(lvwGroups);
    lvwGroups->clear();
    listGroupChain(lvwGroups, &group);
    lvwParams->clear();
    for (auto p = report.Parameters().FirstParam(); p; p = p->NextParam())
        new QTreeWidgetItem(lvwParams, QStringList{p->Name});
    for (const char* name : {"pagenumber", "pagecount", "printdate", "printtime", "printdatetime",
                             "subgroupcount", "groupcounter", "counter"})
        AddVariableItem(QLatin1String(name));
    if (VorGroup* sub = group.SubGroup()) {
        if (!sub->Body()) {
            AddSumOfItems(QStringLiteral("sumof"), sub->Header());
            AddSumOfItems(QStringLiteral("sumof"), sub->Footer());
        } else {
            AddSumOfItems(QStringLiteral("sumof"), sub->Body());
        }
    }
    lvwGroups->setCurrentItem(lvwGroups->topLevelItem(0));
    groupClicked(lvwGroups->topLevelItem(0));
    txtValue->setFocus();
}

void frmValueBuilder::AddVariableItem(const QString& name)
{
    auto* row = new QTreeWidgetItem(lvwParams, QStringList{name});
    row->setForeground(0, Red);
}

void frmValueBuilder::AddSumOfItems(const QString& prefix, VorSection* section)
{
    if (!section)
        return;
    for (const IVorObjectPtr& o : section->VorObjs().list()) {
        if (o->kind() == IVorObject::Kind::Field)
            AddVariableItem(prefix + u'(' + o->Name() + u')');
    }
}

void frmValueBuilder::AddSectionFields(VorSection* section, const QString& word)
{
    if (!section)
        return;
    for (const IVorObjectPtr& o : section->VorObjs().list()) {
        if (o->kind() == IVorObject::Kind::Field)
            new QTreeWidgetItem(lvwFieldsS, QStringList{o->Name(), word});
    }
}

void frmValueBuilder::groupClicked(QTreeWidgetItem* row)
{
    // The focus stays where it is: the arrow keys walk the group list, and a click (below,
    // in the constructor) moves the focus to the value box.
    lvwFieldsS->clear();
    lvwFieldsQ->clear();
    VorGroup* group = row && m_report ? m_report->Groups(row->text(0)) : nullptr;
    if (!group)
        return;
    if (!group->Body()) {
        AddSectionFields(group->Header(), QStringLiteral("Header"));
        AddSectionFields(group->Footer(), QStringLiteral("Footer"));
    } else {
        AddSectionFields(group->Body(), QStringLiteral("Body"));
    }
    for (const QueryColumn& c : GroupQueryColumns(*group)) {
        auto* item =
            new QTreeWidgetItem(lvwFieldsQ, QStringList{c.name + u'!' + c.query, c.typeLabel});
        const QColor colour = QueryColumnColour(c);
        item->setForeground(0, colour);
        item->setForeground(1, colour);
    }
}

void frmValueBuilder::insertFrom(QTreeWidget* list, QTreeWidgetItem* row)
{
    if (!row)
        return;
    if (list == lvwParams) {
        insertText(u'@' + row->text(0) + u'@');
        return;
    }
    const std::optional<QString> prefix =
        m_report ? currentGroupPrefix(*m_report, lvwGroups) : std::nullopt;
    if (!prefix)
        return;
    if (list == lvwFieldsQ)
        insertText(u'[' + *prefix + row->text(0) + u']');
    else
        insertText(u'{' + *prefix + row->text(0) + u'}');
}

void frmValueBuilder::insertText(const QString& text)
{
    // At the start of the selection, which stays in place after the insertion; while a
    // list has the focus, of the selection the box had before.
    int at = txtValue->hasSelectedText() ? txtValue->selectionStart() : txtValue->cursorPosition();
    if (const std::optional<KeptSelection> kept = std::exchange(m_keptSelection, std::nullopt))
        at = kept->start;
    txtValue->deselect();
    txtValue->setCursorPosition(at);
    txtValue->insert(text);
    txtValue->setFocus();
}

QString BuildFieldValue(Vorbook& report, VorGroup& group, const QString& value, QWidget* parent)
{
    frmValueBuilder builder(parent);
    builder.Init(report, group, value);
    builder.exec();
    return builder.sValue;
}
