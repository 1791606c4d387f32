#include "dialogs/ObjectDialog.h"

#include "objects/UndoJournal.h"
#include "objects/VorCanvas.h"
#include "objects/VorObjects.h"
#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Convert.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

namespace {

const char* const TagProperty = "Tag";

bool holds(QLayoutItem* item, const QWidget* control)
{
    if (item->widget() == control)
        return true;
    if (QLayout* inner = item->layout())
        for (int i = 0; i < inner->count(); ++i)
            if (holds(inner->itemAt(i), control))
                return true;
    return false;
}

// A caption is a plain label: the colour and font labels are controls.
QLabel* asCaption(QLayoutItem* item)
{
    auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
    return label && !qobject_cast<ClickLabel*>(label) ? label : nullptr;
}

// The caption of the row that holds `control` in `layout` or a layout inside it: in a
// grid the nearest label left of it in its row (one caption may name two boxes, "X1,
// Y1:"), in a row of boxes the label just before it.
QLabel* captionBefore(QLayout* layout, const QWidget* control)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (!holds(item, control))
            continue;
        if (QLayout* inner = item->layout())
            if (QLabel* label = captionBefore(inner, control))
                return label;
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            for (int c = column - 1; c >= 0; --c)
                if (QLabel* label = asCaption(grid->itemAtPosition(row, c)))
                    return label;
            return nullptr;
        }
        if (qobject_cast<QBoxLayout*>(layout))
            for (int j = i - 1; j >= 0; --j)
                if (layout->itemAt(j)->widget())
                    return asCaption(layout->itemAt(j));
        return nullptr;
    }
    return nullptr;
}

void setBold(QWidget* w, bool on)
{
    QFont f = w->font();
    if (f.bold() == on)
        return;
    f.setBold(on);
    w->setFont(f);
}

} // namespace

ColorLabel::ColorLabel(QWidget* parent) : ClickLabel(parent)
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumSize(40, 20);
    setCursor(Qt::PointingHandCursor);
}

void ColorLabel::setColor(qint32 rgb)
{
    m_color = rgb;
    QPalette p = palette();
    p.setColor(QPalette::Window, richedit::colorFromLong(rgb));
    setPalette(p);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    Q_EMIT clicked();
}

PropertyDialogBase::PropertyDialogBase(QWidget* parent, DialogServices services,
                                       const QString& helpTopic)
    : QDialog(parent), m_services(std::move(services)), m_helpTopic(helpTopic)
{
    // A fixed border without minimise and maximise boxes.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    cmdHelp = dialogkit::button(QStringLiteral("&Help..."), this, "cmdHelp");
    connect(cmdHelp, &QPushButton::clicked, this, [this] { showHelp(); });
}

QStringList PropertyDialogBase::drawStyleItems()
{
    return {QStringLiteral("0-Solid"),        QStringLiteral("1-Dash"),
            QStringLiteral("2-Dot"),          QStringLiteral("3-Dash-Dot"),
            QStringLiteral("4-Dash-Dot-Dot"), QStringLiteral("5-Transparent"),
            QStringLiteral("6-InsideFrame")};
}

QStringList PropertyDialogBase::fillStyleItems()
{
    return {QStringLiteral("0-Solid"),         QStringLiteral("1-Transparent"),
            QStringLiteral("2- ------"),       QStringLiteral("3- ||||||"),
            QStringLiteral("4- \\\\\\\\\\\\"), QStringLiteral("5- //////"),
            QStringLiteral("6- ++++++"),       QStringLiteral("7- xxxxxx")};
}

void PropertyDialogBase::watchKeys()
{
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children) {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
}

bool PropertyDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        showHelp();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PropertyDialogBase::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    QDialog::keyReleaseEvent(event);
}

void PropertyDialogBase::showHelp()
{
    dialogHelp(m_services, m_helpTopic);
}

void PropertyDialogBase::showMessage(const QString& text)
{
    // No owner: the services' message box belongs to the program's window.
    dialogMessage(m_services, nullptr, text, MsgStyle::Exclamation, windowTitle());
}

bool PropertyDialogBase::pickColor(ColorLabel* label)
{
    const std::optional<QColor> chosen =
        dialogColor(m_services, this, richedit::colorFromLong(label->color()));
    if (!chosen)
        return false;
    label->setColor(richedit::colorToLong(*chosen));
    return true;
}

ColorLabel* colorLabel(QWidget* parent, const char* name)
{
    auto* label = new ColorLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

LineStyleFrame lineStyleFrame(QWidget* parent, const QString& title, const QStringList& styles,
                              StyleRow styleRow)
{
    // Made in the order of the rows, which is the order of the tab key.
    LineStyleFrame f;
    const dialogkit::GridFrame g = dialogkit::gridFrame(title, parent);
    f.frame = g.frame;
    const auto addStyle = [&](int row) {
        f.style = dialogkit::dropDownList(f.frame, "cbDrawStyle", styles,
                                          dialogkit::ListHeight::AllEntries);
        dialogkit::addLabelled(g.grid, row, 0, QStringLiteral("Style:"), f.style);
    };
    const int first = styleRow == StyleRow::First ? 1 : 0;
    if (first)
        addStyle(0);
    f.width = dialogkit::lineEdit(f.frame, "txtDrawWidth");
    dialognumbers::markNumberBox(f.width, QStringLiteral("Line width"));
    dialogkit::addLabelled(g.grid, first, 0, QStringLiteral("Width:"), f.width);
    f.color = colorLabel(f.frame, "lblForeColor");
    dialogkit::addLabelled(g.grid, first + 1, 0, QStringLiteral("Color:"), f.color);
    if (!first)
        addStyle(2);
    return f;
}

FillStyleFrame fillStyleFrame(QWidget* parent, StyleRow styleRow)
{
    FillStyleFrame f;
    const dialogkit::GridFrame g = dialogkit::gridFrame(QStringLiteral("Fill"), parent);
    f.frame = g.frame;
    const auto addStyle = [&](int row) {
        f.style =
            dialogkit::dropDownList(f.frame, "cbFillStyle", PropertyDialogBase::fillStyleItems(),
                                    dialogkit::ListHeight::AllEntries);
        dialogkit::addLabelled(g.grid, row, 0, QStringLiteral("Style:"), f.style);
    };
    const int first = styleRow == StyleRow::First ? 1 : 0;
    if (first)
        addStyle(0);
    f.color = colorLabel(f.frame, "lblFillColor");
    dialogkit::addLabelled(g.grid, first, 0, QStringLiteral("Color:"), f.color);
    if (!first)
        addStyle(1);
    g.grid->setRowStretch(2, 1);
    return f;
}

QGroupBox* PropertyDialogBase::makeLineFrame(const QString& title, const QStringList& styles,
                                             QLineEdit*& width, ColorLabel*& color,
                                             QComboBox*& style)
{
    const LineStyleFrame f = lineStyleFrame(this, title, styles);
    width = f.width;
    color = f.color;
    style = f.style;
    return f.frame;
}

QGroupBox* PropertyDialogBase::makeFillFrame(ColorLabel*& color, QComboBox*& style)
{
    const FillStyleFrame f = fillStyleFrame(this);
    color = f.color;
    style = f.style;
    return f.frame;
}

ObjectPropertyDialog::ObjectPropertyDialog(QWidget* parent, DialogServices services,
                                           const QString& caption, const QString& helpTopic,
                                           IVorObject::Kind kind)
    : PropertyDialogBase(parent, std::move(services), helpTopic), m_kind(kind)
{
    setWindowTitle(caption);
    cmdUpdate = dialogkit::button(QStringLiteral("&Update"), this, "cmdUpdate");
    cmdApply = dialogkit::button(QStringLiteral("&Apply"), this, "cmdApply");
    cmdClose = dialogkit::button(QStringLiteral("&Cancel"), this, "cmdClose");
    dialogkit::dialogKeys(this, cmdUpdate, cmdClose);
    txtName = dialogkit::lineEdit(this, "txtName", 15);
    watch(txtName);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { applyChanges(true); });
    connect(cmdApply, &QPushButton::clicked, this, [this] {
        applyChanges(false);
        enableButtons(false);
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* ObjectPropertyDialog::buttonStrip()
{
    QHBoxLayout* row = dialogkit::row({cmdHelp}, {cmdApply, cmdUpdate, cmdClose});
    row->setContentsMargins(0, 0, 0, 0);
    return dialogkit::panel(this, "picButtons", row);
}

bool ObjectPropertyDialog::isMarked(const QWidget* control) const
{
    return control->property(TagProperty).toString() == u"1";
}

void ObjectPropertyDialog::mark(QWidget* control)
{
    control->setProperty(TagProperty, QStringLiteral("1"));
    showMark(control, true);
    enableButtons(true);
}

QWidget* ObjectPropertyDialog::markCaption(QWidget* control) const
{
    if (qobject_cast<QAbstractButton*>(control))
        return control;
    QWidget* parent = control->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    return captionBefore(parent->layout(), control);
}

void ObjectPropertyDialog::reserveMark(QWidget* control)
{
    m_markable.push_back(control);
}

void ObjectPropertyDialog::showMark(QWidget* control, bool on)
{
    QWidget* caption = markCaption(control);
    if (!caption)
        return;
    setBold(caption, on);
    if (on && std::find(m_shownMarks.begin(), m_shownMarks.end(), caption) == m_shownMarks.end())
        m_shownMarks.emplace_back(caption);
}

void ObjectPropertyDialog::enableButtons(bool on)
{
    cmdUpdate->setEnabled(on);
    cmdApply->setEnabled(on);
}

void ObjectPropertyDialog::watch(QLineEdit* box)
{
    reserveMark(box);
    connect(box, &QLineEdit::textChanged, this, [this, box] { mark(box); });
}

void ObjectPropertyDialog::watch(QPlainTextEdit* box)
{
    reserveMark(box);
    connect(box, &QPlainTextEdit::textChanged, this, [this, box] { mark(box); });
}

void ObjectPropertyDialog::watch(QCheckBox* box)
{
    reserveMark(box);
    connect(box, &QCheckBox::clicked, this, [this, box] { mark(box); });
}

void ObjectPropertyDialog::watch(QComboBox* list)
{
    reserveMark(list);
    connect(list, &QComboBox::currentIndexChanged, this, [this, list] { mark(list); });
}

void ObjectPropertyDialog::watchColor(ColorLabel* label)
{
    reserveMark(label);
    connect(label, &ColorLabel::clicked, this, [this, label] {
        if (pickColor(label))
            mark(label);
    });
}

bool ObjectPropertyDialog::ticked(const QCheckBox* box)
{
    return box->isChecked();
}

void ObjectPropertyDialog::tick(QCheckBox* box, qint32 value)
{
    box->setChecked(value == 1);
}

void ObjectPropertyDialog::choose(QComboBox* list, qint32 position)
{
    // A stored value with no item shows no item; unmarked, it is not written back.
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

bool ObjectPropertyDialog::checkNumeric(QLineEdit* box, const QString& message)
{
    if (dialognumbers::read(box->text()))
        return true;
    showMessage(dialognumbers::refusal(message));
    box->setFocus();
    return false;
}

bool ObjectPropertyDialog::checkWhole(QLineEdit* box, const QString& what, qint64 min, qint64 max)
{
    const std::optional<double> d = dialognumbers::read(box->text());
    if (!d)
        return checkNumeric(box, what + QStringLiteral(" must be numeric!"));
    const double r = vb::roundHalfEven(*d);
    if (r >= double(min) && r <= double(max))
        return true;
    showMessage(what + QStringLiteral(" must be a whole number from ") + QString::number(min) +
                QStringLiteral(" to ") + QString::number(max) + QStringLiteral("!"));
    box->setFocus();
    return false;
}

qint32 ObjectPropertyDialog::wholeNumber(const QLineEdit* box)
{
    return qint32(vb::roundHalfEven(dialognumbers::read(box->text()).value_or(0)));
}

bool ObjectPropertyDialog::checkGeometry(QLineEdit* left, QLineEdit* top, QLineEdit* width,
                                         QLineEdit* height, QLineEdit* drawWidth)
{
    return checkNumeric(left, QStringLiteral("Left must be numeric!")) &&
           checkNumeric(top, QStringLiteral("Top must be numeric!")) &&
           checkNumeric(width, QStringLiteral("Width must be numeric!")) &&
           checkNumeric(height, QStringLiteral("Height must be numeric!")) &&
           checkWhole(left, QStringLiteral("Left"), LongMin, LongMax) &&
           checkWhole(top, QStringLiteral("Top"), LongMin, LongMax) &&
           checkWhole(width, QStringLiteral("Width"), 0, LongMax) &&
           checkWhole(height, QStringLiteral("Height"), 0, LongMax) &&
           (!isMarked(drawWidth) || checkWhole(drawWidth, QStringLiteral("Line width"), 0, 255));
}

void ObjectPropertyDialog::writeGeometry(QLineEdit* box, VorObject& obj,
                                         void (VorObject::*set)(qint32))
{
    if (!isMarked(box))
        return;
    failedBox = box;
    (obj.*set)(wholeNumber(box));
    failedBox = nullptr;
}

void ObjectPropertyDialog::load(Vorbook& report, VorObjects& objects)
{
    m_report = &report;
    m_objects = &objects;
    m_primary = objects.SelectedObject();
    if (!m_primary || m_primary->kind() != m_kind)
        throw vb::Error::runtime(vb::err::TypeMismatch);
    fill(*m_primary);
    const auto children = findChildren<QWidget*>();
    for (QWidget* w : children)
        w->setProperty(TagProperty, QString());
    setProperty(TagProperty, QString());
    for (const QPointer<QWidget>& caption : m_shownMarks)
        if (caption)
            setBold(caption, false);
    m_shownMarks.clear();
    // Each caption takes the width of its bold text once, so marks do not move controls.
    for (QWidget* control : m_markable) {
        QWidget* caption = markCaption(control);
        if (!caption ||
            std::find(m_reserved.begin(), m_reserved.end(), caption) != m_reserved.end())
            continue;
        m_reserved.emplace_back(caption);
        setBold(caption, true);
        const int width = caption->sizeHint().width();
        setBold(caption, false);
        caption->setMinimumWidth(qMax(caption->minimumWidth(), width));
    }
    enableButtons(false);
    m_changed = false;
    watchKeys();
    // The buttons are made before the dialog's own controls; the keyboard meets them
    // last, in the strip's order, and the dialog opens in its first box.
    QWidget* last = previousInFocusChain();
    for (QWidget* b : {static_cast<QWidget*>(cmdHelp), static_cast<QWidget*>(cmdApply),
                       static_cast<QWidget*>(cmdUpdate), static_cast<QWidget*>(cmdClose)}) {
        if (b != last)
            setTabOrder(last, b);
        last = b;
    }
    txtName->setFocus();
}

bool ObjectPropertyDialog::exec(Vorbook& report, VorObjects& objects)
{
    load(report, objects);
    QDialog::exec();
    return m_changed;
}

std::vector<IVorObjectPtr> ObjectPropertyDialog::selectedOfKind() const
{
    std::vector<IVorObjectPtr> out;
    for (const auto& obj : m_objects->list())
        if (obj->Selected() != 0 && obj->kind() == m_kind)
            out.push_back(obj);
    return out;
}

bool ObjectPropertyDialog::trialWrite()
{
    for (const auto& obj : selectedOfKind()) {
        failedBox = nullptr;
        try {
            write(*undo::Duplicate(*obj));
        } catch (const vb::Error&) {
            QLineEdit* box = failedBox ? failedBox : txtName;
            showMessage(QStringLiteral("The selected objects cannot take this value: ") +
                        box->text().trimmed() + QStringLiteral("!"));
            box->setFocus();
            return false;
        }
    }
    return true;
}

bool ObjectPropertyDialog::applyChanges(bool closeAfter)
{
    if (!check() || !trialWrite())
        return false;
    // One edit for the report's journal, with the state of each object before it.
    std::vector<IVorObjectPtr> changed, before;
    for (const auto& obj : selectedOfKind()) {
        changed.push_back(obj);
        before.push_back(undo::Snapshot(obj));
        if (obj == m_primary)
            obj->setName(txtName->text());
        write(*obj);
    }
    m_objects->RecordChanged(changed, before);
    m_report->setIsDirty(true);
    if (VorCanvas* canvas = m_objects->Canvas())
        canvas->DrawAll();
    m_changed = true;
    if (closeAfter)
        accept();
    return true;
}

void ObjectPropertyDialog::writeBorderAndFill(VorObject& o, const QLineEdit* width,
                                              const ColorLabel* color, const QComboBox* style,
                                              const ColorLabel* fillColor,
                                              const QComboBox* fillStyle) const
{
    if (isMarked(width))
        o.DrawWidth = quint8(wholeNumber(width));
    if (isMarked(color))
        o.ForeColor = color->color();
    if (isMarked(style))
        o.DrawStyle = style->currentIndex();
    if (isMarked(fillColor))
        o.FillColor = fillColor->color();
    if (isMarked(fillStyle))
        o.FillStyle = fillStyle->currentIndex();
}
