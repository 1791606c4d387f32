#include "dialogs/frmParameters.h"

#include "dialogs/DialogHelpers.h"

#include "platform/ado/Recordset.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "platform/vb/Text.h"
#include "report/Placeholders.h"
#include "report/ReportParameters.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Inputs are as wide as the prompt's design made them (2490 twips at 15 per pixel).
constexpr int InputWidth = 166;

// The end of the message of a numeric input that holds no number.
const QString NotNumeric = QStringLiteral("' must be numeric !");

QString trimmed(const QString& s)
{
    return vb::trimBlanks(s);
}

// A number typed into the prompt, read the one way the whole program reads numbers
// the user types (dialognumbers): "1250.5" where "." groups is no number, not 12505.
bool typedNumber(const QString& text, double* d)
{
    const std::optional<double> number = dialognumbers::read(trimmed(text));
    if (number)
        *d = *number;
    return number.has_value();
}

// A stored value of a list (from the report file or a query), as the prompt shows
// numbers: written with "." in files, with the locale's separator by a query's text.
QString listNumberText(const QString& text)
{
    QString t = trimmed(text);
    if (t.isEmpty())
        return t;
    double d = 0;
    if (!vb::parseInvariantNumber(t, &d) && !vb::parseNumber(t, &d))
        d = vb::val(t);
    return vb::doubleText(d);
}

QDateTime dateOrToday(const QString& text)
{
    vb::Date d;
    if (!text.isEmpty() && vb::parseDate(text, &d))
        return vb::dateToDateTime(d);
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QString dateValue(const QDateTimeEdit* edit)
{
    return vb::dateText(vb::dateFromDateTime(edit->dateTime()));
}

// Whether the prompt's value for a parameter is the value it holds already, compared
// as values of its type: a date or a number the prompt shows in its own form ("1 Feb
// 2020" for "01/02/2020", "12,5" for "12.5") is no change, nor is a list's entry that
// was chosen for the stored value, which it matches without regard to case.
bool sameValue(const QString& dataType, bool list, const QString& stored, const QString& value)
{
    if (list && vb::equalsText(stored, value))
        return true;
    if (dataType == u"D") {
        vb::Date a, b;
        if (vb::parseDate(stored, &a) && vb::parseDate(value, &b))
            return a == b;
    } else if (dataType == u"N") {
        double a = 0, b = 0;
        if (typedNumber(stored, &a) && typedNumber(value, &b))
            return a == b;
    }
    return stored == value;
}

} // namespace

frmParameters::frmParameters(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Report Parameters"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    picButtons = dialogkit::panel(this, "picButtons");
    cmdDefaults = dialogkit::button(QStringLiteral("&Defaults"), picButtons, "cmdDefaults");
    cmdOK = dialogkit::button(QStringLiteral("&OK"), picButtons, "cmdOK");
    cmdCancel = dialogkit::button(QStringLiteral("&Cancel"), picButtons, "cmdCancel");
    dialogkit::dialogKeys(this, cmdOK, cmdCancel);
    QHBoxLayout* buttons = dialogkit::row({}, {cmdDefaults, cmdOK, cmdCancel});
    buttons->setContentsMargins(0, 0, 0, 0);
    picButtons->setLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdDefaults, &QPushButton::clicked, this, [this] { cmdDefaults_Click(); });
}

frmParameters::~frmParameters() = default;

int frmParameters::ask(const QString& text, int style)
{
    return askUser(m_ask, text, style, windowTitle());
}

QWidget* frmParameters::input(int i) const
{
    if (Combo1.value(i))
        return Combo1[i];
    if (Check1.value(i))
        return Check1[i];
    if (Date1.value(i))
        return Date1[i];
    return Text1.value(i);
}

QString frmParameters::captionOf(int i) const
{
    return Label1.value(i) ? Label1[i]->text() : QString();
}

void frmParameters::Init(Vorbook& report)
{
    m_report = &report;
    fCancelled = false;
    m_current = {Current{}};
    m_comboTags = {QString()};
    Label1 = {nullptr};
    Text1 = {nullptr};
    Combo1 = {nullptr};
    Check1 = {nullptr};
    Date1 = {nullptr};

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // The inputs stay beside the captions when the title makes the window wider.
    grid->setColumnStretch(2, 1);
    // Every value first: a list's query may name a parameter further down.
    for (auto def = report.Parameters().FirstParam(); def; def = def->NextParam()) {
        if (!def->Visible)
            continue;
        const int n = int(m_current.size());
        Current c;
        c.name = def->Name;
        c.dataType = def->DataType();
        c.def = def;
        c.value = def->Value();
        if (c.dataType == u"D")
            c.value = vb::dateText(vb::dateFromDateTime(dateOrToday(c.value)));
        m_current.append(c);
        m_comboTags.append(QString());

        QLabel* label = dialogkit::label(def->Caption.isEmpty() ? def->Name : def->Caption, this);
        label->setObjectName(QStringLiteral("Label1_%1").arg(n));
        Label1.append(label);
        Text1.append(nullptr);
        Combo1.append(nullptr);
        Check1.append(nullptr);
        Date1.append(nullptr);
    }
    // Then the inputs, the lists filled with every value known.
    for (int n = 1; n < m_current.size(); ++n) {
        Current& c = m_current[n];
        QWidget* in = nullptr;
        const QString values = c.def->Values();
        if (c.dataType == u"B") {
            QCheckBox* box = dialogkit::checkBox(QString(), this, nullptr);
            box->setChecked(vb::val(c.value) != 0);
            Check1[n] = box;
            in = box;
        } else if (c.dataType == u"D") {
            auto* date = new QDateTimeEdit(this); // process-locale: given the runtime's below
            // Its calendar's month and day names and first weekday are the runtime's.
            date->setLocale(vb::locale().names);
            date->setDisplayFormat(QStringLiteral("dd/MM/yyyy hh:mm"));
            date->setCalendarPopup(true);
            date->setDateTime(dateOrToday(c.value));
            date->setFixedWidth(InputWidth);
            Date1[n] = date;
            in = date;
        } else if (values.isEmpty()) {
            QLineEdit* text = dialogkit::lineEdit(this, nullptr);
            if (c.dataType == u"N")
                dialognumbers::markNumberBox(text, Label1[n]->text());
            text->setText(c.value);
            text->setFixedWidth(InputWidth);
            Text1[n] = text;
            in = text;
        } else {
            QComboBox* combo = dialogkit::dropDownList(this, nullptr, {});
            combo->setFixedWidth(InputWidth);
            Combo1[n] = combo;
            in = combo;
            c.listSource = values;
            connect(combo, &QComboBox::activated, this,
                    [this, n] { RefreshDependentLists(n, true); });
            FillCombo(n);
        }
        in->setObjectName(QStringLiteral("input%1").arg(n));
        in->installEventFilter(this);
        Label1[n]->setBuddy(in);
        grid->addWidget(Label1[n], n - 1, 0);
        grid->addWidget(in, n - 1, 1, Qt::AlignLeft);
    }
    // Tab order: the inputs in parameter order, then Defaults, OK, Cancel.
    QWidget* previous = nullptr;
    for (int i = 1; i < m_current.size(); ++i) {
        if (previous)
            setTabOrder(previous, input(i));
        previous = input(i);
    }
    if (previous)
        setTabOrder(previous, cmdDefaults);
    setTabOrder(cmdDefaults, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    delete layout();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(grid);
    outer->addSpacing(6);
    outer->addWidget(picButtons);
    // The layout fixes the window's size: the button strip, which spans the window, is
    // what makes it as wide as the window manager needs to show the whole title.
    const QMargins margins = outer->contentsMargins();
    picButtons->setMinimumWidth(dialogkit::titleWidth(this) - margins.left() - margins.right());
    outer->setSizeConstraint(QLayout::SetFixedSize);
    if (input(1))
        input(1)->setFocus();
}

void frmParameters::FillCombo(int i)
{
    m_comboTags[i].clear();
    if (m_current[i].listSource.startsWith(u'@'))
        FillComboFromQuery(i);
    else
        FillComboFromList(i);
    SelectComboValue(i, m_current[i].def->Value());
}

void frmParameters::FillComboFromList(int i)
{
    ClearComboList(i);
    if (!m_current[i].def->Required)
        AddComboItem(i, QStringLiteral("(Default)"), QString());
    for (const ParameterListEntry& e : ParseParameterList(m_current[i].listSource))
        AddComboItem(i, e.caption, e.value);
}

void frmParameters::FillComboFromQuery(int i)
{
    const ParameterLookup lookup = [this](const QString& name) -> std::optional<ParameterText> {
        for (int j = 1; j < m_current.size(); ++j) {
            if (vb::equalsText(m_current[j].name, name))
                return ParameterText{m_current[j].dataType, m_current[j].value};
        }
        return std::nullopt;
    };
    const QString sql = SubstituteParameters(trimmed(m_current[i].listSource.mid(1)), lookup,
                                             m_report->DBType(), m_report->sqlSyntax());
    if (sql == m_comboTags[i])
        return; // the same query ran for this list already
    ClearComboList(i);
    m_comboTags[i] = sql;
    if (!m_current[i].def->Required)
        AddComboItem(i, QStringLiteral("(Default)"), QString());
    // A list whose query fails keeps what it has: the prompt stays usable.
    try {
        const auto rs = m_report->OpenRS(sql, 0, 1);
        if (!rs)
            return;
        if (rs->fields().count() >= 2) {
            for (; !rs->eof(); rs->moveNext())
                AddComboItem(i, vb::toText(rs->value(1)), vb::toText(rs->value(0)));
        }
        rs->close();
    } catch (const vb::Error&) {
    } catch (const std::exception&) {
    }
    Combo1[i]->setCurrentIndex(-1);
}

void frmParameters::AddComboItem(int i, const QString& caption, const QString& value)
{
    const QString stored = m_current[i].dataType == u"N" ? listNumberText(value) : value;
    Combo1[i]->addItem(caption, stored);
}

QString frmParameters::GetComboValue(int i) const
{
    const QComboBox* combo = Combo1.value(i);
    if (!combo || combo->currentIndex() < 0)
        return {};
    return combo->currentData().toString();
}

void frmParameters::SelectComboValue(int i, const QString& value)
{
    QComboBox* combo = Combo1[i];
    if (combo->count() == 0)
        return;
    combo->setCurrentIndex(0);
    for (int k = 0; k < combo->count(); ++k) {
        if (vb::equalsText(combo->itemData(k).toString(), value)) {
            combo->setCurrentIndex(k);
            break;
        }
    }
}

void frmParameters::ClearComboList(int i)
{
    Combo1[i]->clear();
    m_comboTags[i].clear();
}

void frmParameters::RefreshDependentLists(int i, bool clearOnly)
{
    const QString mark = u'@' + m_current[i].name + u'@';
    for (int j = 1; j < m_current.size(); ++j) {
        const QString& source = m_current[j].listSource;
        if (j == i || !source.startsWith(u'@') ||
            vb::foldCase(source.mid(1)).indexOf(vb::foldCase(mark)) < 0)
            continue;
        if (clearOnly)
            ClearComboList(j);
        else
            FillComboFromQuery(j);
    }
}

bool frmParameters::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        for (int i = 1; i < m_current.size(); ++i) {
            if (input(i) == watched) {
                inputLeft(i);
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmParameters::inputLeft(int i)
{
    Current& c = m_current[i];
    QString value;
    if (QLineEdit* text = Text1[i]) {
        value = text->text();
        double d = 0;
        if (trimmed(value).isEmpty())
            value = c.def->Required ? c.def->Value() : value;
        else if (c.dataType == u"N")
            value = typedNumber(value, &d) ? vb::doubleText(d) : c.def->Value();
    } else if (Combo1[i]) {
        value = GetComboValue(i);
        if (trimmed(value).isEmpty() && c.def->Required)
            value = c.def->Value();
    } else if (Check1[i]) {
        value = Check1[i]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (Date1[i]) {
        value = dateValue(Date1[i]);
    }
    c.value = value;
    RefreshDependentLists(i, false);
}

QString frmParameters::ValidateParameter(int i, QString& value) const
{
    const Current& c = m_current[i];
    const QString caption = captionOf(i);
    value.clear();
    if (Combo1[i]) {
        value = GetComboValue(i);
    } else if (c.dataType == u"B") {
        value = Check1[i]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (c.dataType == u"D") {
        value = dateValue(Date1[i]);
    } else if (c.dataType == u"N") {
        value = trimmed(Text1[i]->text());
        double d = 0;
        if (!value.isEmpty()) {
            if (!typedNumber(value, &d))
                return u'\'' + caption + NotNumeric;
            value = vb::doubleText(d);
        }
    } else {
        value = Text1[i]->text();
    }
    if (c.def->Required && trimmed(value).isEmpty())
        return u'\'' + caption + QStringLiteral("' is required !");
    return {};
}

void frmParameters::cmdOK_Click()
{
    QStringList messages;
    bool notNumbers = false;
    QVector<QString> accepted(m_current.size());
    for (int n = 1; n < m_current.size(); ++n) {
        QString value;
        const QString message = ValidateParameter(n, value);
        if (!message.isEmpty()) {
            messages << message;
            notNumbers = notNumbers || message.endsWith(NotNumeric);
        } else {
            accepted[n] = value.isEmpty() ? m_current[n].def->Value() : value;
        }
    }
    if (!messages.isEmpty()) {
        // The form a number takes here, once under the boxes that hold none.
        if (notNumbers)
            messages << dialognumbers::expectedForm();
        ask(messages.join(QStringLiteral("\r\n")), MsgStyle::Exclamation);
        return;
    }
    // Written back into the definitions, where the run reads them and which the report
    // keeps as the next defaults: a value that changes is a change of the report, and
    // only a value that changes is written (a date or a number in the prompt's own form
    // is the same value).
    bool changed = false;
    for (int n = 1; n < m_current.size(); ++n) {
        m_current[n].value = accepted[n];
        const QString before = m_current[n].def->Value();
        if (sameValue(m_current[n].dataType, Combo1[n] != nullptr, before, accepted[n]))
            continue;
        m_current[n].def->setValue(accepted[n]);
        changed = changed || m_current[n].def->Value() != before;
    }
    if (changed && m_report)
        m_report->setIsDirty(true);
    fCancelled = false;
    accept();
}

void frmParameters::cmdDefaults_Click()
{
    for (int n = 1; n < m_current.size(); ++n) {
        const QString stored = m_current[n].def->Value();
        if (Combo1[n]) {
            SelectComboValue(n, stored);
        } else if (Check1[n]) {
            Check1[n]->setChecked(vb::val(stored) != 0);
        } else if (Date1[n]) {
            Date1[n]->setDateTime(dateOrToday(stored));
        } else if (m_current[n].dataType == u"N") {
            double d = 0;
            Text1[n]->setText(vb::doubleText(typedNumber(stored, &d) ? d : 0));
        } else {
            Text1[n]->setText(stored);
        }
    }
}

void frmParameters::cmdCancel_Click()
{
    // Cancel and Esc (which presses it) stop the run. The close box rejects without
    // this: the run goes on with the stored values.
    fCancelled = true;
    reject();
}

namespace {

class DialogParameterPrompt : public ParameterPrompt
{
public:
    explicit DialogParameterPrompt(std::function<QWidget*()> parent) : m_parent(std::move(parent))
    {}
    bool Prompt(Vorbook& report) override
    {
        // The run shows a busy pointer; the prompt wants the ordinary one.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        frmParameters dialog(m_parent ? m_parent() : nullptr);
        dialog.Init(report);
        dialog.exec();
        QApplication::restoreOverrideCursor();
        return !dialog.fCancelled;
    }

private:
    std::function<QWidget*()> m_parent;
};

} // namespace

std::shared_ptr<ParameterPrompt> dialogParameterPrompt(std::function<QWidget*()> parent)
{
    return std::make_shared<DialogParameterPrompt>(std::move(parent));
}
