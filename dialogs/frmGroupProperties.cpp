/*
 * Builds and runs the dialog that edits one report group. The constructor and makeDataPage lay out
 * a name box, a Data tab and two script tabs. The Data tab holds a list of named queries, one
 * query editor, the data-source options and the group-by fields. Init copies the group into the
 * controls and builds one list row per query, each row keeping its SQL and its last accepted name
 * as item data. The query editor holds one row at a time, its 1-based position kept in
 * m_editedRow; openRow and cmdUpdate_Click first save the editor's text into that row. The group
 * is not touched until cmdUpdate_Click passes its checks and then writes every control to it in
 * one pass.
 */
#include "dialogs/frmGroupProperties.h"

#include "common/Helpers.h"
#include "dialogs/DialogParts.h"
#include "dialogs/frmQueryBuilder.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "report/VorDataSet.h"
#include "report/VorGroup.h"
#include "report/VorList.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/ScriptEditor.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace dialogkit;
using namespace dialogparts;

namespace {

// SqlRole holds a row's query text; NameRole holds the name last accepted for the row, so an
// in-place edit of the text can be told apart from it.
constexpr int SqlRole = Qt::UserRole;
constexpr int NameRole = Qt::UserRole + 1;

// A text box in the system fixed-width font with its vertical scroll bar always shown, used for
// the query text and the group-by fields.
TextBox* codeBox(QWidget* parent, const char* name)
{
    TextBox* box = textBox(parent, name);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return box;
}

} // namespace

frmGroupProperties::frmGroupProperties(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_queryNames(std::make_unique<VorList>())
{
    setObjectName(QStringLiteral("frmGroupProperties"));
    txtName = lineEdit(this, "txtName", GroupNameMaxLength);
    tabFrames = tabs(this, "tabFrames");
    tabFrames->addTab(makeDataPage(), QStringLiteral("Da&ta"));
    // The window's caption names the group as stored, not as the name box has it.
    txtPreScript = scriptBox(this, m_services, "txtPreScript", true, false, [this]() -> QString {
        // The caption is read when the editor asks for it, so it needs m_group, which only Init
        // sets.
        return m_group->Name() + QStringLiteral(" PreScript");
    });
    txtScript = scriptBox(this, m_services, "txtScript", true, false, [this]() -> QString {
        return m_group->Name() + QStringLiteral(" ShowScript");
    });
    tabFrames->addTab(txtPreScript, QStringLiteral("Pre Scr&ipt"));
    tabFrames->addTab(txtScript, QStringLiteral("Sho&w Script"));

    // The cross-tab settings travel through the dialog unchanged; no tab shows them.
    fraCrossTab = panel(this, "fraCrossTab");
    cbCrossTabType =
        dropDownList(fraCrossTab, "cbCrossTabType",
                     {QStringLiteral("0-No CrossTab"), QStringLiteral("1-CrossTab by Fixed Cols"),
                      QStringLiteral("2-Pivot Like")});
    txtCTRowsField = lineEdit(fraCrossTab, "txtCTRowsField");
    txtCTColsField = lineEdit(fraCrossTab, "txtCTColsField");
    txtCTCellsField = lineEdit(fraCrossTab, "txtCTCellsField");
    auto* ct = new QFormLayout(fraCrossTab);
    ct->addRow(QStringLiteral("Cross Tab Type"), cbCrossTabType);
    ct->addRow(QStringLiteral("Field For Row Headers"), txtCTRowsField);
    ct->addRow(QStringLiteral("Field For Column Headers"), txtCTColsField);
    ct->addRow(QStringLiteral("Field For Data Cells"), txtCTCellsField);
    fraCrossTab->hide();

    // Made in the strip's order, left to right, which is the order of the tab key.
    cmdHelp = button(QStringLiteral("&Help..."), this, "cmdHelp");
    cmdUpdate = button(QStringLiteral("&Update"), this, "cmdUpdate");
    cmdCancel = button(QStringLiteral("&Cancel"), this, "cmdCancel");
    dialogKeys(this, cmdUpdate, cmdCancel);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(buddyLabel(QStringLiteral("&Name:"), txtName, this));
    nameRow->addWidget(txtName);
    nameRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addWidget(tabFrames, 1);
    layout->addLayout(row({cmdHelp}, {cmdUpdate, cmdCancel}));

    bindHelp(this, cmdHelp, [this] { dialogHelp(m_services, QStringLiteral("Groups.htm")); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    setMinimumSize(560, 480);
}

frmGroupProperties::~frmGroupProperties() = default;

QWidget* frmGroupProperties::makeDataPage()
{
    QWidget* page = panel(nullptr, "fraData");
    lvwQueries = listBox(page, "lvwQueries");
    // Only the platform's edit key starts renaming in place, so clicking a row just opens it in
    // the editor.
    lvwQueries->setEditTriggers(QAbstractItemView::EditKeyPressed);
    cmdAddQuery = button(QStringLiteral("&Add Query"), page, "cmdAddQuery");
    cmdDelQuery = button(QStringLiteral("&Del Query"), page, "cmdDelQuery");
    cmdQueryBuilder = button(QStringLiteral("&Q"), page, "cmdQueryBuilder");
    QFont bold = cmdQueryBuilder->font();
    bold.setBold(true);
    cmdQueryBuilder->setFont(bold);
    cmdQueryBuilder->setToolTip(QStringLiteral("Query Builder"));
    // The width is taken from the button's height, which keeps the button about square.
    cmdQueryBuilder->setFixedWidth(cmdQueryBuilder->sizeHint().height() + 4);
    txtQueryString = codeBox(page, "txtQueryString");

    QGroupBox* sources = frame(QString(), page);
    auto* group = new QButtonGroup(this);
    const char* captions[] = {"N&o Data", "&Self RS (Query String)", "&Parent RS (Group-By Fields)",
                              "Parent Cross Ta&b Values"};
    auto* sourceLayout = new QVBoxLayout(sources);
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = QStringLiteral("optDataSrcType%1").arg(i).toLatin1();
        optDataSrcType[i] =
            optionButton(QString::fromLatin1(captions[i]), sources, name.constData());
        // Each option's id equals its index, which is the group's DataSourceType value 0 to 3.
        group->addButton(optDataSrcType[i], i);
        sourceLayout->addWidget(optDataSrcType[i]);
    }
    // The fourth option exists but is hidden: a group stored with type 3 checks it in Init, and
    // cmdUpdate_Click then writes 3 back.
    optDataSrcType[3]->hide();
    sourceLayout->addStretch();
    txtGroupByFields = codeBox(page, "txtGroupByFields");

    auto* queryButtons = new QHBoxLayout;
    queryButtons->addWidget(cmdAddQuery);
    queryButtons->addWidget(cmdDelQuery);
    queryButtons->addStretch();
    queryButtons->addWidget(cmdQueryBuilder);
    auto* grid = new QGridLayout(page);
    grid->addWidget(lvwQueries, 0, 0);
    grid->addWidget(txtQueryString, 0, 1, 2, 1);
    grid->addLayout(queryButtons, 1, 0);
    grid->addWidget(sources, 2, 0);
    auto* groupBy = new QVBoxLayout;
    groupBy->addWidget(label(QStringLiteral("Group By Fields"), page));
    groupBy->addWidget(txtGroupByFields);
    grid->addLayout(groupBy, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(0, 3);
    grid->setRowStretch(2, 2);

    // The editor holds the current row however it became current: a click, the arrow
    // keys, Home and End, a typed letter, or the dialog itself.
    connect(lvwQueries, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* row) {
        // The row is null when the list is emptied or clearQuerySelection sets no current row;
        // nothing is opened then.
        if (row)
            openRow(row);
    });
    // The end of in-place renaming: the row's text differs from its name.
    connect(lvwQueries, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
        // m_quiet is set by setRowName, so only a rename typed by the user reaches renameRow, and
        // a text equal to the stored name means nothing was renamed.
        if (!m_quiet && row->text() != row->data(NameRole).toString())
            renameRow(row, row->text());
    });
    connect(cmdAddQuery, &QPushButton::clicked, this, [this] { cmdAddQuery_Click(); });
    connect(cmdDelQuery, &QPushButton::clicked, this, [this] { cmdDelQuery_Click(); });
    connect(cmdQueryBuilder, &QPushButton::clicked, this, [this] { cmdQueryBuilder_Click(); });
    return page;
}

void frmGroupProperties::Init(Vorbook* report, VorGroup* group)
{
    m_report = report;
    m_group = group;
    setWindowTitle(QStringLiteral("VorGroup (") + group->Name() + QStringLiteral(") Properties"));
    txtName->setText(group->Name());
    txtGroupByFields->setText(group->GroupByFields());
    m_dataSourceType = group->DataSourceType;
    // A stored type outside 0 to 3 leaves every option unchecked; cmdUpdate_Click then keeps that
    // type.
    for (int i = 0; i < 4; ++i)
        optDataSrcType[i]->setChecked(i == group->DataSourceType);
    txtPreScript->setScript(group->PreScript);
    txtScript->setScript(group->Script);
    cbCrossTabType->setCurrentIndex(
        group->CrossTabType >= 0 && group->CrossTabType <= 2 ? group->CrossTabType : -1);
    txtCTRowsField->setText(group->CrossTabRowsField);
    txtCTColsField->setText(group->CrossTabColsField);
    txtCTCellsField->setText(group->CrossTabCellsField);

    m_queryNames->Clear();
    m_editedRow = 0;
    lvwQueries->clear();
    VorDataSet& queries = group->GroupDataSet();
    // The group's data set is read by 1-based position. Every name also goes into m_queryNames, so
    // names made later avoid it.
    for (int i = 1; i <= queries.Count(); ++i) {
        const VorDataPtr q = queries.GetData(vb::Variant::fromLong(i));
        m_queryNames->AddItem(q->sName);
        addRow(q->sName, q->sQuery);
    }
    // Selecting the first row opens it in the editor; with no queries the editor and its buttons
    // are disabled.
    if (lvwQueries->count() > 0)
        selectRow(lvwQueries->item(0));
    else
        clearQuerySelection();
    tabFrames->setCurrentIndex(0);
}

void frmGroupProperties::saveCurrentQuery()
{
    // 0 means the editor belongs to no row, so there is nothing to save.
    if (m_editedRow <= 0)
        return;
    QListWidgetItem* row = lvwQueries->item(m_editedRow - 1);
    if (!row)
        return;
    // A query the user left as it was goes back as it came, blanks at either end
    // included; one typed or built here is trimmed.
    const QString sql = txtQueryString->text();
    // Example: a row stored as " select 1 " and left untouched keeps its blanks; typing "select 2
    // " stores "select 2".
    if (sql == row->data(SqlRole).toString())
        return;
    txtQueryString->setText(vb::trimBlanks(sql));
    // setData emits itemChanged; blocking it keeps a change of the SQL alone away from the rename
    // handler.
    const QSignalBlocker quiet(lvwQueries);
    row->setData(SqlRole, txtQueryString->text());
}

QListWidgetItem* frmGroupProperties::addRow(const QString& name, const QString& sql)
{
    // Signals stay off while the row is built, so the handlers never see a row whose data is not
    // yet set.
    const QSignalBlocker quiet(lvwQueries);
    auto* row = new QListWidgetItem(name, lvwQueries);
    row->setData(SqlRole, sql);
    row->setData(NameRole, name);
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    return row;
}

void frmGroupProperties::setRowName(QListWidgetItem* row, const QString& name)
{
    // The name is stored before the text, and m_quiet keeps itemChanged from treating this change
    // as a rename by the user.
    m_quiet = true;
    row->setData(NameRole, name);
    row->setText(name);
    m_quiet = false;
}

void frmGroupProperties::openRow(QListWidgetItem* row)
{
    // This must run before m_editedRow moves, or the editor's text would be saved into the newly
    // opened row.
    saveCurrentQuery();
    // Stored 1-based so that 0 can mean no row; the third row gives 3.
    m_editedRow = lvwQueries->row(row) + 1;
    txtQueryString->setText(row->data(SqlRole).toString());
    txtQueryString->setEnabled(true);
    cmdDelQuery->setEnabled(true);
    cmdQueryBuilder->setEnabled(true);
}

void frmGroupProperties::selectRow(QListWidgetItem* row)
{
    // If the row was not already current, this emits currentItemChanged, whose handler opens it.
    lvwQueries->setCurrentItem(row);
    row->setSelected(true);
    // Already current, the row may not be the one the editor holds.
    if (m_editedRow != lvwQueries->row(row) + 1)
        openRow(row);
}

void frmGroupProperties::clearQuerySelection()
{
    // The null current item this emits is ignored by the handler.
    lvwQueries->setCurrentRow(-1);
    lvwQueries->clearSelection();
    cmdDelQuery->setEnabled(false);
    cmdQueryBuilder->setEnabled(false);
    txtQueryString->setEnabled(false);
    txtQueryString->setText(QString());
    // With no edited row, a later saveCurrentQuery cannot write the emptied editor into a row.
    m_editedRow = 0;
}

void frmGroupProperties::cmdAddQuery_Click()
{
    // The row takes the name the list hands back for "NewQuery", not the literal text.
    const QString name = m_queryNames->AddItem(QStringLiteral("NewQuery"), true)->Name();
    QListWidgetItem* row = addRow(name, QString());
    selectRow(row);
    lvwQueries->setFocus();
    // Ending this in-place edit reaches renameRow through itemChanged, where the typed name is
    // checked.
    lvwQueries->editItem(row);
}

void frmGroupProperties::renameRow(QListWidgetItem* row, const QString& newName)
{
    const QString oldName = row->data(NameRole).toString();
    // An empty result means the name is valid.
    const QString problem = ValidateName(newName);
    if (!problem.isEmpty()) {
        // A refused name puts the old one back before the message is shown.
        setRowName(row, oldName);
        dialogMessage(m_services, this, problem, 48, windowTitle());
        return;
    }
    // When the list returns no item, the typed name is used as it stands.
    const VorListItemPtr renamed = m_queryNames->RenameItem(oldName, newName);
    setRowName(row, renamed ? renamed->Name() : newName);
    // Reopening saves the editor into the row; the row keeps its position.
    openRow(row);
}

void frmGroupProperties::cmdDelQuery_Click()
{
    QListWidgetItem* row = lvwQueries->currentItem();
    // Without a row that is both current and selected there is nothing to delete; the editor is
    // just cleared.
    if (!row || !row->isSelected()) {
        clearQuerySelection();
    } else if (dialogMessage(m_services, this,
                             QStringLiteral("Query '") + row->text() +
                                 QStringLiteral("' will be deleted, continue ?"),
                             36, windowTitle()) == 6) {
        // The editor no longer belongs to any row; the row that becomes current as
        // this one goes is not opened.
        m_editedRow = 0;
        {
            const QSignalBlocker quiet(lvwQueries);
            // Deleting the row with signals blocked keeps its neighbour, which becomes current,
            // from being opened. Its name stays in m_queryNames.
            delete row;
        }
        clearQuerySelection();
    }
    lvwQueries->setFocus();
}

void frmGroupProperties::cmdQueryBuilder_Click()
{
    QListWidgetItem* row = lvwQueries->currentItem();
    if (!row || !row->isSelected()) {
        clearQuerySelection();
        return;
    }
    // Without a database connection the builder is not opened and a message says why.
    if (!m_report->dbData(true)) {
        dialogMessage(m_services, this, noConnectionMessage(*m_report), 48, windowTitle());
        return;
    }
    // With no query builder service, the button does nothing.
    if (!m_services.queryBuilder)
        return;
    const QString query = m_services.queryBuilder(this, *m_report, txtQueryString->text(), 0, 0);
    // An empty result leaves the editor and the options as they were; a query is stored into its
    // row only at the next save.
    if (!query.isEmpty()) {
        txtQueryString->setText(query);
        optDataSrcType[1]->setChecked(true);
    }
}

void frmGroupProperties::refuse(const QString& message, QWidget* focus)
{
    dialogMessage(m_services, this, message, 48, windowTitle());
    // A null focus leaves the keyboard focus where it was.
    if (focus)
        focus->setFocus();
}

void frmGroupProperties::cmdUpdate_Click()
{
    // Saved first, so the checks below see the editor's text in its row.
    saveCurrentQuery();
    // A name given here follows the rule of group names; the group keeps the one it has,
    // which a file may give it against the rule (the box gives back what it was given).
    const QString name = trimBox(txtName);
    // An unchanged name is never checked.
    const QString nameProblem =
        name == m_group->Name() ? QString() : GroupNameProblem(*m_report, name, m_group);
    if (!nameProblem.isEmpty()) {
        refuse(nameProblem, txtName);
        return;
    }
    if (optDataSrcType[1]->isChecked()) {
        if (lvwQueries->count() == 0) {
            tabFrames->setCurrentIndex(0);
            refuse(QStringLiteral("There must be at least one Query when SelfRS selected !"),
                   nullptr);
            return;
        }
        for (int i = 0; i < lvwQueries->count(); ++i) {
            QListWidgetItem* row = lvwQueries->item(i);
            // The stored SQL is tested. A query edited to blanks was trimmed to empty by the save
            // and is refused.
            if (row->data(SqlRole).toString().isEmpty()) {
                tabFrames->setCurrentIndex(0);
                dialogMessage(m_services, this, QStringLiteral("Query string cannot be empty !"),
                              48, windowTitle());
                // Opening the offending row puts its empty query in the editor, where the focus
                // goes.
                selectRow(row);
                txtQueryString->setFocus();
                return;
            }
        }
    }
    // Trimmed whatever the source, and trimmed before the test, so a box of blanks counts as
    // empty.
    txtGroupByFields->setText(vb::trimBlanks(txtGroupByFields->text()));
    if (optDataSrcType[2]->isChecked() && txtGroupByFields->text().isEmpty()) {
        tabFrames->setCurrentIndex(0);
        refuse(QStringLiteral("GroupByFields cannot be empty when ParentRS selected !"),
               txtGroupByFields);
        return;
    }

    // Reached only after every check passed; everything below writes to the group.
    m_report->setIsDirty(true);
    qint32 source = 0;
    // Starting at 1 makes "No Data", or no option at all, give 0.
    for (int i = 1; i < 4; ++i) {
        if (optDataSrcType[i]->isChecked())
            source = i;
    }
    // A type no option shows stays as it was.
    if (m_dataSourceType < 0 || m_dataSourceType > 3) {
        bool any = false;
        for (auto* o : optDataSrcType)
            any = any || o->isChecked();
        if (!any)
            source = m_dataSourceType;
    }
    m_group->DataSourceType = source;
    VorDataSet& queries = m_group->GroupDataSet();
    // The queries are rebuilt in list order from each row's stored name and SQL, so deleted rows
    // vanish and renames take effect.
    queries.Clear();
    for (int i = 0; i < lvwQueries->count(); ++i) {
        const QListWidgetItem* row = lvwQueries->item(i);
        queries.AddData(row->data(NameRole).toString(), row->data(SqlRole).toString());
    }
    m_group->setName(txtName->text());
    m_group->setGroupByFields(txtGroupByFields->text());
    // The scripts as their boxes give them back: blanks at either end are the user's.
    m_group->PreScript = txtPreScript->script();
    m_group->Script = txtScript->script();
    // With no entry chosen, which Init leaves for an out-of-range type, the stored type stays.
    if (cbCrossTabType->currentIndex() >= 0)
        m_group->CrossTabType = cbCrossTabType->currentIndex();
    m_group->CrossTabRowsField = txtCTRowsField->text();
    m_group->CrossTabColsField = txtCTColsField->text();
    m_group->CrossTabCellsField = txtCTCellsField->text();
    accept();
}

bool showGroupProperties(Vorbook* report, VorGroup* group, QWidget* parent, DialogServices services)
{
    // Init must run before exec, since the dialog's handlers use the group and the report. Only
    // Update accepts the dialog.
    frmGroupProperties dialog(std::move(services), parent);
    dialog.Init(report, group);
    return dialog.exec() == QDialog::Accepted;
}
