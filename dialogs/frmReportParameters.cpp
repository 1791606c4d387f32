/*
 * Two dialogs edit a report's parameter definitions. The list dialog shows each definition as a
 * row of name, caption, type caption and value, and its buttons add, edit, reorder and delete. Add
 * and Edit open the definition dialog through openDefinition: with no definition it stays open and
 * adds one parameter per click, handing each new one back to the list with AddItem; with a
 * definition it stores the fields and closes. A row is tied to its definition only by the name
 * text in its first column. Every stored change marks the report dirty, and services the caller
 * leaves empty are filled by completeServices.
 */
#include "dialogs/frmReportParameters.h"

#include "common/ErrorReport.h"
#include "common/Helpers.h"
#include "dialogs/frmQueryBuilder.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/ReportParameters.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString HelpTopic = QStringLiteral("Defining and using report parameters.htm");

// Reads one named entry of a property cache as text; used for the KEY, CAPTION and ADDININDEX
// entries of the add-in button caches.
QString text(const std::shared_ptr<PropertyCache>& cache, const char* name)
{
    return vb::toText(cache->Item(QString::fromLatin1(name))->Value());
}

// Supplies the query builder when the caller gave none. The ask service is captured by value, so
// the lambda does not depend on the services object it is stored in, which is moved into each
// dialog.
void completeServices(ParameterDialogServices& s)
{
    if (!s.buildQuery) {
        const DialogAsk ask = s.ask;
        s.buildQuery = [ask](Vorbook& report, QWidget* parent, const QString& caption,
                             const QString& sql) {
            // A parameter's list query gives a value column and a caption column.
            return BuildReportQuery(report, parent, caption, sql, 2, 2, ask);
        };
    }
}

} // namespace

// Turns the one-letter type code kept on a definition into the caption shown in the list's Type
// column, e.g. "N" gives "Numeric". The captions match the definition dialog's type items, whose
// first letters give the codes back. An unknown code, such as "X", is shown unchanged.
QString ParameterTypeCaption(const QString& dataType)
{
    if (dataType == u"T")
        return QStringLiteral("Text");
    if (dataType == u"N")
        return QStringLiteral("Numeric");
    if (dataType == u"D")
        return QStringLiteral("Date");
    if (dataType == u"B")
        return QStringLiteral("Boolean");
    return dataType;
}

frmReportParameters::frmReportParameters(QWidget* parent, ParameterDialogServices services)
    : QDialog(parent), m_services(std::move(services))
{
    completeServices(m_services);
    setWindowTitle(QStringLiteral("Report Parameters List"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lvwParams = dialogkit::headedList(this, "lvwParams",
                                      {QStringLiteral("Name"), QStringLiteral("Caption"),
                                       QStringLiteral("Type"), QStringLiteral("Value")});
    const auto button = [this](const QString& caption, const char* name) {
        return dialogkit::button(caption, this, name);
    };
    cmdAdd = button(QStringLiteral("&Add"), "cmdAdd");
    cmdEdit = button(QStringLiteral("&Edit"), "cmdEdit");
    cmdUp = button(QStringLiteral("\u2191"), "cmdUp");
    cmdDown = button(QStringLiteral("\u2193"), "cmdDown");
    cmdUp->setToolTip(QStringLiteral("Move up"));
    cmdDown->setToolTip(QStringLiteral("Move down"));
    cmdDelete = button(QStringLiteral("&Delete"), "cmdDelete");
    // Delete starts disabled and becomes enabled only once a row is selected.
    cmdDelete->setEnabled(false);
    cmdHelp = button(QStringLiteral("&Help..."), "cmdHelp");
    cmdClose = button(QStringLiteral("&Close"), "cmdClose");
    dialogkit::dialogKeys(this, cmdEdit, cmdClose);

    auto* side = new QVBoxLayout;
    // Editing buttons stack at the top of the side column; Help and Close sit at its bottom, below
    // the stretch.
    for (QPushButton* b : {cmdAdd, cmdEdit, cmdUp, cmdDown, cmdDelete})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(cmdHelp);
    side->addWidget(cmdClose);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lvwParams, 1);
    layout->addLayout(side);
    resize(560, 300);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    // Close only rejects: every change has already been stored on the report as it was made, so
    // there is nothing to apply.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (m_services.showHelp)
            m_services.showHelp(HelpTopic);
    });
    // A row selected by the keys counts as clicked, as one selected by the pointer.
    connect(lvwParams, &QTreeWidget::itemSelectionChanged, this, [this] {
        // This handler only enables Delete; disabling it is left to Init and to cmdDelete_Click.
        const QTreeWidgetItem* row = lvwParams->currentItem();
        if (row && row->isSelected())
            cmdDelete->setEnabled(true);
    });
    connect(lvwParams, &QTreeWidget::itemDoubleClicked, this, [this] { cmdEdit_Click(); });
    // The row the list shows as current is the selected one: the list makes its first
    // row current when the focus comes in, without selecting it, and Edit would then
    // refuse the row it shows.
    connect(lvwParams, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* row) {
        if (row && !row->isSelected())
            row->setSelected(true);
    });
}

// Rebuilds the rows from the report's parameters in their stored order and keeps the report, which
// every button handler works on.
void frmReportParameters::Init(Vorbook& report)
{
    m_report = &report;
    lvwParams->clear();
    for (auto p = report.Parameters().FirstParam(); p; p = p->NextParam())
        AddItem(*p);
    cmdDelete->setEnabled(lvwParams->currentItem() != nullptr);
}

// Writes the definition into the row's four columns. Column 0 must hold the exact name, because
// selectedDefinition finds the definition again by that text.
void frmReportParameters::Param2LItem(QTreeWidgetItem* item, const ReportParameterDef& def)
{
    auto& d = const_cast<ReportParameterDef&>(def); // Value() normalises what it reads
    item->setText(0, def.Name);
    item->setText(1, def.Caption);
    item->setText(2, ParameterTypeCaption(def.DataType()));
    item->setText(3, d.Value());
}

void frmReportParameters::AddItem(const ReportParameterDef& def)
{
    Param2LItem(new QTreeWidgetItem(lvwParams), def);
}

// Gives the definition behind the current row, but only when that row is also selected. With tell
// set, a missing selection is reported to the user. The result can still be null when no parameter
// has the row's name; move and cmdDelete_Click then change only the list.
std::shared_ptr<ReportParameterDef> frmReportParameters::selectedDefinition(bool tell)
{
    QTreeWidgetItem* row = lvwParams->currentItem();
    if (!row || !row->isSelected()) {
        if (tell)
            askUser(m_services.ask, QStringLiteral("First select an item!"), 48, QString());
        return nullptr;
    }
    return m_report->Parameters().Item(vb::Variant(row->text(0)));
}

// A null definition opens the dialog in add mode. When runDefinition is set it runs the dialog
// instead of exec. Either way, the focus goes back to the list afterwards.
void frmReportParameters::openDefinition(const std::shared_ptr<ReportParameterDef>& def)
{
    frmReportParameter dialog(this, m_services, this);
    dialog.Init(*m_report, def);
    if (runDefinition)
        runDefinition(dialog);
    else
        dialog.exec();
    lvwParams->setFocus();
}

void frmReportParameters::cmdAdd_Click()
{
    if (m_report)
        openDefinition(nullptr);
}

void frmReportParameters::cmdEdit_Click()
{
    const auto def = selectedDefinition(true);
    if (!def)
        return;
    // The row is taken before the dialog runs and refreshed after it closes, whether or not the
    // user updated; redisplaying an unchanged definition changes nothing.
    QTreeWidgetItem* row = lvwParams->currentItem();
    openDefinition(def);
    Param2LItem(row, *def);
}

// Moves the selected row by one step in the list and the definition by one step in the report. by
// must be -1 or 1, since MoveUp and MoveDown each move one place. Example with three rows: the row
// at 0 moved by -1 gives to = -1 and nothing happens; the row at 1 moved by 1 gives to = 2, so it
// is taken out and reinserted at 2.
void frmReportParameters::move(int by)
{
    const auto def = selectedDefinition(true);
    QTreeWidgetItem* row = lvwParams->currentItem();
    if (!row || !row->isSelected())
        return;
    const int at = lvwParams->indexOfTopLevelItem(row);
    const int to = at + by;
    if (to < 0 || to >= lvwParams->topLevelItemCount())
        return;
    lvwParams->takeTopLevelItem(at);
    lvwParams->insertTopLevelItem(to, row);
    // Taking a row out of the tree drops its current and selected state. Both are restored so a
    // further Up or Down press still finds a selected row.
    lvwParams->setCurrentItem(row);
    row->setSelected(true);
    if (!def)
        return;
    Param2LItem(row, *def);
    if (by < 0)
        m_report->Parameters().MoveUp(def);
    else
        m_report->Parameters().MoveDown(def);
    // The report is marked dirty only when a definition was found and moved.
    m_report->setIsDirty(true);
}

void frmReportParameters::cmdUp_Click()
{
    move(-1);
}

void frmReportParameters::cmdDown_Click()
{
    move(1);
}

// Asks before deleting, and a reply of 7 leaves everything as it was. The row goes even when no
// definition matched its name; the report changes only when one did.
void frmReportParameters::cmdDelete_Click()
{
    const auto def = selectedDefinition(true);
    QTreeWidgetItem* row = lvwParams->currentItem();
    if (!row || !row->isSelected())
        return;
    if (askUser(m_services.ask, QStringLiteral("Selected item will be deleted, continue?"), 36,
                QString()) == 7)
        return;
    if (def)
        m_report->Parameters().Remove(def);
    delete row;
    // No row is current, so none shows as one, until the user picks one.
    lvwParams->setCurrentItem(nullptr);
    m_report->setIsDirty(true);
    cmdDelete->setEnabled(false);
}

// Delete reaching the dialog runs the same path as the button, confirmation included, and is not
// passed on.
void frmReportParameters::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        cmdDelete_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// F1 is handled on release by clicking Help, which does nothing without a showHelp service.
void frmReportParameters::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        cmdHelp->click();
    QDialog::keyReleaseEvent(event);
}

// m_list may be null; new definitions are then stored on the report but added to no list.
frmReportParameter::frmReportParameter(frmReportParameters* list, ParameterDialogServices services,
                                       QWidget* parent)
    : QDialog(parent), m_list(list), m_services(std::move(services))
{
    completeServices(m_services);
    setWindowTitle(QStringLiteral("Report Parameter Definition"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    txtParameterName = dialogkit::lineEdit(this, "txtParameterName", 30);
    txtCaption = dialogkit::lineEdit(this, "txtCaption", 50);
    cbDataType = dialogkit::dropDownList(this, "cbDataType", {});
    txtParameterValue = dialogkit::lineEdit(this, "txtParameterValue");
    chkRequired = dialogkit::checkBox(QStringLiteral("Required"), this, "chkRequired");
    chkVisible = dialogkit::checkBox(QStringLiteral("Visible"), this, "chkVisible");
    optList = dialogkit::optionButton(QStringLiteral("List"), this, "optList");
    optQuery = dialogkit::optionButton(QString(), this, "optQuery");
    lblQuery = dialogkit::label(
        QStringLiteral("<a href=\"query\" style=\"color:#0000ff\">Query</a>"), this);
    lblQuery->setObjectName(QStringLiteral("lblQuery"));
    lblQuery->setCursor(Qt::PointingHandCursor);
    // Below the options, so made after them: the tab key meets it after them too.
    txtParameterValues = dialogkit::textBox(this, "txtParameterValues");
    txtParameterValues->setMinimumSize(325, 112); // 4875 x 1680 twips
    auto* addins = new QHBoxLayout;
    addins->setContentsMargins(0, 0, 0, 0);
    // Holds the buttons made by makeAddinButtons and is hidden when there are none.
    picAddins = dialogkit::panel(this, "picAddins", addins);
    cmdHelp = dialogkit::button(QStringLiteral("&Help..."), this, "cmdHelp");
    cmdUpdate = dialogkit::button(QStringLiteral("&Add"), this, "cmdUpdate");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), this, "cmdClose");
    // No default button: Enter presses a button only while it has the focus, and in
    // the value box, where a value is typed to be stored, it presses Update (Add).
    dialogkit::dialogKeys(this, nullptr, cmdClose);
    dialogkit::enterPresses(txtParameterValue, cmdUpdate);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), txtParameterName);
    form->addRow(QStringLiteral("Caption"), txtCaption);
    form->addRow(QStringLiteral("Data Type"), cbDataType);
    form->addRow(QStringLiteral("Value"), txtParameterValue);
    auto* flags = new QHBoxLayout;
    flags->addWidget(chkRequired);
    flags->addWidget(chkVisible);
    flags->addStretch();
    form->addRow(QString(), flags);
    auto* kind = new QHBoxLayout;
    kind->addWidget(optList);
    kind->addSpacing(12);
    kind->addWidget(optQuery);
    kind->addWidget(lblQuery);
    kind->addStretch();
    form->addRow(QStringLiteral("Values"), kind);
    form->addRow(QString(), txtParameterValues);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(picAddins);
    layout->addLayout(buttons);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, [this] {
        if (m_services.showHelp)
            m_services.showHelp(HelpTopic);
    });
    connect(lblQuery, &QLabel::linkActivated, this, [this] { lblQuery_Click(); });
    // The value box takes a number while the type is Numeric.
    connect(cbDataType, &QComboBox::currentIndexChanged, this, [this] {
        dialognumbers::markNumberBox(txtParameterValue,
                                     typeLetter() == u"N" ? QStringLiteral("Value") : QString());
    });
}

// Gives the first letter of the shown type caption: Text gives T, Numeric N, Date D, Boolean B,
// the same codes ParameterTypeCaption reads. Before Init fills the combo it returns an empty
// string.
QString frmReportParameter::typeLetter() const
{
    return cbDataType->currentText().left(1);
}

// Returns the message to show, or an empty string when the value may be stored. A blank value
// passes for every type. Example: type Numeric and value "abc" gives the numeric refusal; type
// Date and a value parseDate rejects gives a message with a sample date in the expected form.
QString frmReportParameter::valueProblem() const
{
    const QString value = vb::trimBlanks(txtParameterValue->text());
    if (value.isEmpty())
        return {};
    // A value the type cannot hold would be stored empty: it is refused, as the prompt
    // refuses it, before anything is stored.
    if (typeLetter() == u"N" && !dialognumbers::read(value))
        return dialognumbers::refusal(QStringLiteral("Value must be numeric!"));
    vb::Date date;
    if (typeLetter() == u"D" && !vb::parseDate(value, &date))
        return QStringLiteral("Value must be a date!\nType a date in the form %1.")
            .arg(vb::dateText(vb::dateFromParts(2024, 12, 24)));
    return {};
}

// Only a readable number under Numeric is rewritten through doubleText. Any other text is stored
// exactly as typed, untrimmed, though valueProblem checked the trimmed text.
QString frmReportParameter::typedValue() const
{
    // A number as the definition reads it back whatever the desktop: no grouping.
    const std::optional<double> number = dialognumbers::read(txtParameterValue->text());
    if (typeLetter() == u"N" && number)
        return vb::doubleText(*number);
    return txtParameterValue->text();
}

frmReportParameter::~frmReportParameter() = default;

void frmReportParameter::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        cmdHelp->click();
    QDialog::keyReleaseEvent(event);
}

// Must run before the dialog is shown: it sets every field, rebuilds the add-in buttons and resets
// m_changed. Add-ins work on m_edited, a copy of the definition's extended properties, so the
// definition keeps its own until an update stores them. A null definition gives add mode with
// defaults of Text, not required, visible and List.
void frmReportParameter::Init(Vorbook& report, std::shared_ptr<ReportParameterDef> def)
{
    m_report = &report;
    m_def = std::move(def);
    makeAddinButtons();
    m_edited = std::make_shared<PropertyCache>();
    if (m_def && m_def->ExtentedProperties)
        m_edited->CopyFrom(m_def->ExtentedProperties.get());
    m_changed = false;
    cbDataType->clear();
    cbDataType->addItems({QStringLiteral("Text"), QStringLiteral("Numeric"), QStringLiteral("Date"),
                          QStringLiteral("Boolean")});
    cbDataType->setCurrentIndex(0);
    chkRequired->setChecked(false);
    chkVisible->setChecked(true);
    optList->setChecked(true);
    if (!m_def) {
        cmdUpdate->setText(QStringLiteral("&Add"));
        return;
    }
    cmdUpdate->setText(QStringLiteral("&Update"));
    txtParameterName->setText(m_def->Name);
    txtCaption->setText(m_def->Caption);
    // A stored code that matches no item's first letter leaves Text selected.
    for (int i = 0; i < cbDataType->count(); ++i) {
        if (vb::equalsText(cbDataType->itemText(i).left(1), m_def->DataType()))
            cbDataType->setCurrentIndex(i);
    }
    txtParameterValue->setText(m_def->Value());
    const QString values = m_def->Values();
    // A Values string beginning with "@" is a query. Example: "@SELECT a, b" sets the Query option
    // and shows "SELECT a, b" in the box.
    if (values.startsWith(u'@')) {
        optQuery->setChecked(true);
        txtParameterValues->setText(values.mid(1));
    } else {
        txtParameterValues->setText(values);
    }
    // Kept so that cmdUpdate_Click can tell whether the list source was edited and leave it
    // untouched when it was not.
    m_shownValues = txtParameterValues->text();
    m_shownQuery = optQuery->isChecked();
    chkRequired->setChecked(m_def->Required);
    chkVisible->setChecked(m_def->Visible);
}

// Replaces the add-in buttons. Each add-in, counted from 1, is asked through
// InitParameterProperties for a collection of property caches. A copied entry becomes a button
// only when its CAPTION and KEY are both non-empty and no earlier entry has that KEY. Each entry
// records its add-in's position in ADDININDEX, which cmdAddin_Click uses to find the add-in again.
// Buttons are named cmdAddin0, cmdAddin1 and so on, in entry order.
void frmReportParameter::makeAddinButtons()
{
    for (QPushButton* b : cmdAddin)
        delete b;
    cmdAddin.clear();
    m_addinButtons.clear();
    const Vorbook::AddinList* addins = m_report->Addins();
    for (int p = 1; addins && p <= addins->count(); ++p) {
        // An add-in that is missing or fails gets no buttons.
        try {
            const vb::Variant object = addins->item(p)->Item(QStringLiteral("OBJECT"))->Value();
            if (!object.isObject() || !object.object().get())
                continue;
            std::vector<vb::Variant> none;
            const vb::Variant entries = object.object().get()->invoke(
                QStringLiteral("InitParameterProperties"), vb::CallType::Method, none);
            if (!entries.isObject() || !entries.object().get())
                continue;
            for (const vb::Variant& e : entries.object().get()->enumerate()) {
                auto* cache =
                    e.isObject() ? dynamic_cast<PropertyCache*>(e.object().get()) : nullptr;
                if (!cache)
                    continue;
                auto entry = std::make_shared<PropertyCache>();
                entry->CopyFrom(cache);
                const QString key = text(entry, "KEY");
                if (text(entry, "CAPTION").isEmpty() || key.isEmpty())
                    continue;
                const bool taken =
                    std::any_of(m_addinButtons.begin(), m_addinButtons.end(),
                                [&](const auto& b) { return text(b, "KEY") == key; });
                if (taken)
                    continue;
                entry->Add(QStringLiteral("ADDININDEX"), vb::Variant::fromLong(p));
                m_addinButtons.push_back(entry);
            }
        } catch (const vb::Error&) {
        }
    }
    for (int j = 0; j < int(m_addinButtons.size()); ++j) {
        const QByteArray name = QStringLiteral("cmdAddin%1").arg(j).toLatin1();
        QPushButton* b =
            dialogkit::button(text(m_addinButtons[j], "CAPTION"), picAddins, name.constData());
        picAddins->layout()->addWidget(b);
        // The button's position j is captured, so a click finds its entry in m_addinButtons.
        connect(b, &QPushButton::clicked, this, [this, j] { cmdAddin_Click(j); });
        cmdAddin.push_back(b);
    }
    static_cast<QHBoxLayout*>(picAddins->layout())->addStretch();
    picAddins->setVisible(!m_addinButtons.empty());
}

// The add-in gets a copy of the edited properties together with the button's KEY. Only when
// ParameterProperties returns true is that copy kept and m_changed set, so a declined call leaves
// m_edited as it was.
void frmReportParameter::cmdAddin_Click(int j)
{
    try {
        const auto& entry = m_addinButtons.at(std::size_t(j));
        const int index = int(vb::val(text(entry, "ADDININDEX")));
        const vb::Variant object =
            m_report->Addins()->item(index)->Item(QStringLiteral("OBJECT"))->Value();
        if (!object.isObject() || !object.object().get())
            return;
        auto temporary = std::make_shared<PropertyCache>();
        temporary->CopyFrom(m_edited.get());
        std::vector<vb::Variant> args{vb::Variant::fromObject(temporary),
                                      vb::Variant(text(entry, "KEY"))};
        const vb::Variant keep = object.object().get()->invoke(
            QStringLiteral("ParameterProperties"), vb::CallType::Method, args);
        if (vb::toBool(keep)) {
            m_edited = std::make_shared<PropertyCache>();
            m_edited->CopyFrom(temporary.get());
            m_changed = true;
        }
    } catch (const vb::Error&) {
        // A failing add-in leaves the properties as they were.
    }
}

// Checks the Query option first, then hands the current text to the builder. An empty result keeps
// the text already in the box.
void frmReportParameter::lblQuery_Click()
{
    optQuery->setChecked(true);
    const QString sql =
        m_services.buildQuery(*m_report, this, windowTitle(), txtParameterValues->text());
    if (!sql.isEmpty())
        txtParameterValues->setText(sql);
}

// The name, which is trimmed and written back, and then the value are checked before anything on
// the report changes; a refusal puts the focus on the field at fault. Adding creates the
// definition with the Add call's defaults and then fills it from the fields below.
void frmReportParameter::cmdUpdate_Click()
{
    const auto reportError = [this](const vb::Error& e) {
        ReportError(QStringLiteral("frmReportParameter.cmdUpdate_Click()"), QStringLiteral("Error"),
                    true, e, [this](const QString& t, int style, const QString& caption) {
                        askUser(m_services.ask, t, style, caption);
                    });
    };
    const QString name = vb::trimBlanks(txtParameterName->text());
    txtParameterName->setText(name);
    const QString message = ValidateName(name, QStringLiteral("."));
    if (!message.isEmpty()) {
        askUser(m_services.ask, message, 48, windowTitle());
        txtParameterName->setFocus();
        return;
    }
    const QString valueMessage = valueProblem();
    if (!valueMessage.isEmpty()) {
        askUser(m_services.ask, valueMessage, 48, windowTitle());
        txtParameterValue->setFocus();
        txtParameterValue->selectAll();
        return;
    }
    ReportParameters& params = m_report->Parameters();
    const bool adding = !m_def;
    if (adding) {
        try {
            m_def = params.Add(name, QString(), QString(), QString(), QString(), false, true);
        } catch (const vb::Error& e) {
            // A name another parameter has: nothing is made, the fields stay for a fix.
            reportError(e);
            txtParameterName->setFocus();
            return;
        }
    } else {
        try {
            // A rename failure is reported but does not stop the update: the rest of the fields
            // are still stored.
            params.Rename(m_def, name);
        } catch (const vb::Error& e) {
            reportError(e); // the old name stays; the rest is stored
        }
    }
    m_def->Caption = txtCaption->text();
    m_def->setDataType(typeLetter());
    m_def->setValue(typedValue());
    // A list source the user left as it was stays as stored; one typed is trimmed and
    // loses any "@" it begins with (the option says whether it is a query).
    if (adding || txtParameterValues->text() != m_shownValues ||
        optQuery->isChecked() != m_shownQuery) {
        QString values = vb::trimBlanks(txtParameterValues->text());
        // Every leading "@" is stripped, with blanks trimmed after each one. Example: "  @@ SELECT
        // x" becomes "SELECT x", which is stored as "@SELECT x" when Query is checked and as
        // "SELECT x" otherwise.
        while (values.startsWith(u'@'))
            values = vb::trimBlanks(values.mid(1));
        txtParameterValues->setText(values);
        m_def->setValues(optQuery->isChecked() ? u'@' + values : values);
    }
    m_def->Required = chkRequired->isChecked();
    m_def->Visible = chkVisible->isChecked();
    // Extended properties are written only after an add-in has accepted changes, so a definition
    // that never had any gets none created.
    if (m_changed) {
        if (!m_def->ExtentedProperties)
            m_def->ExtentedProperties = std::make_shared<PropertyCache>();
        m_def->ExtentedProperties->CopyFrom(m_edited.get(), true);
    }
    m_report->setIsDirty(true);
    // Update mode closes the dialog. Add mode stays open and clears the fields for the next
    // parameter.
    if (!adding) {
        accept();
        return;
    }
    txtParameterName->clear();
    txtCaption->clear();
    txtParameterValue->clear();
    txtParameterValues->setText(QString());
    optList->setChecked(true);
    chkRequired->setChecked(false);
    chkVisible->setChecked(true);
    txtParameterName->setFocus();
    // The new row goes into the list. m_def and the add-in state are then reset, so the next click
    // adds another parameter instead of updating the one just made.
    if (m_list)
        m_list->AddItem(*m_def);
    m_def.reset();
    m_edited = std::make_shared<PropertyCache>();
    m_changed = false;
}

// Runs the list dialog modally and returns after it closes. No result is given, since every change
// is already on the report.
void ShowReportParameters(Vorbook& report, QWidget* parent, ParameterDialogServices services)
{
    frmReportParameters list(parent, std::move(services));
    list.Init(report);
    list.exec();
}
