/*
 * Edits the height, width and format defaults of a DataTypeDefaults table, one grid row per
 * category. Size boxes are normalised by an event filter when the focus leaves them, and again on
 * Set through the same normaliseSize, so stored sizes are whole numbers from 1 to 1000. Fill
 * copies the table into the boxes when the dialog is built and after Defaults resets it. Set
 * refuses the first box that holds no number before changing anything, then writes every row and
 * saves. The last row has no format list.
 */
#include "designer/frmOptions.h"

#include "designer/DataTypeDefaults.h"
#include "platform/vb/Convert.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {
// A size box: a box of the dialog kit whose text becomes the size it stands for as the
// focus leaves it, when it holds a number; other text stays for Set to refuse.
class SizeNormaliser : public QObject
{
public:
    // Parented to its box, so Qt deletes it along with the box.
    explicit SizeNormaliser(QLineEdit* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut) {
            if (const std::optional<int> size = frmOptions::normaliseSize(m_box->text()))
                m_box->setText(QString::number(*size));
        }
        // Never consumes the event, so the box still loses the focus as usual.
        return false;
    }

private:
    QLineEdit* m_box;
};

QLineEdit* sizeBox(QWidget* parent, const QString& name, const QString& caption)
{
    QLineEdit* box = dialogkit::lineEdit(parent, name.toLatin1().constData());
    box->setMaximumWidth(60);
    dialognumbers::markNumberBox(box, caption);
    new SizeNormaliser(box);
    return box;
}
} // namespace

const QStringList& frmOptions::formatSuggestions()
{
    static const QStringList list = {
        QStringLiteral("#,##0"),           QStringLiteral("#,##0.0#"),
        QStringLiteral("#,##0.#0"),        QStringLiteral("dd/mm/yy"),
        QStringLiteral("dd/mm/yyyy"),      QStringLiteral("dd/mm/yyyy hh:mm"),
        QStringLiteral("DATETEXT"),        QStringLiteral("NUMBERTEXT"),
        QStringLiteral("NUMBERTEXTORDER"), QStringLiteral("NOCR")};
    return list;
}

std::optional<int> frmOptions::normaliseSize(const QString& text)
{
    const std::optional<double> v = dialognumbers::read(text);
    if (!v)
        return std::nullopt;
    // Written as a negated comparison, this is also true for NaN. Values of 1000.5 and above
    // become 1000; below that, 2.5 gives 2, 3.5 gives 4, and 0.2 rounds to 0 and is raised to 1.
    if (!(*v < 1000.5))
        return 1000;
    return int(qBound(1.0, vb::roundHalfEven(*v), 1000.0));
}

frmOptions::frmOptions(DataTypeDefaults& defaults, QWidget* owner)
    : QDialog(owner), m_defaults(defaults)
{
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    auto* grid = new QGridLayout;
    grid->addWidget(dialogkit::label(QStringLiteral("Height"), this), 0, 1);
    grid->addWidget(dialogkit::label(QStringLiteral("Width"), this), 0, 2);
    grid->addWidget(dialogkit::label(QStringLiteral("Format"), this), 0, 3);
    const auto& names = DataTypeDefaults::categoryNames();
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        // The last row stands a little apart from the others.
        const int row = i + 1 + (i == DataTypeDefaults::Rows - 1 ? 1 : 0);
        grid->addWidget(dialogkit::label(names[size_t(i)], this), row, 0);
        QLineEdit* h = sizeBox(this, QStringLiteral("txtHeight%1").arg(i),
                               names[size_t(i)] + QStringLiteral(" Height"));
        QLineEdit* w = sizeBox(this, QStringLiteral("txtWidth%1").arg(i),
                               names[size_t(i)] + QStringLiteral(" Width"));
        txtHeight << h;
        txtWidth << w;
        grid->addWidget(h, row, 1);
        grid->addWidget(w, row, 2);
        // txtFormat ends up with Rows - 1 entries, which is why Fill and SetClicked check i
        // against its size.
        if (i < DataTypeDefaults::Rows - 1) {
            const QByteArray name = "txtFormat" + QByteArray::number(i);
            QComboBox* f = dialogkit::editableList(this, name.constData());
            f->setMinimumWidth(160);
            txtFormat << f;
            grid->addWidget(f, row, 3);
        }
    }
    grid->setRowMinimumHeight(DataTypeDefaults::Rows, 8);
    cmdDefaults = dialogkit::button(QStringLiteral("&Defaults"), this, "cmdDefaults");
    cmdSet = dialogkit::button(QStringLiteral("&Set"), this, "cmdSet");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), this, "cmdClose");
    // No default button: Enter presses a button only while it has the focus.
    dialogkit::dialogKeys(this, nullptr, cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(dialogkit::row({}, {cmdDefaults, cmdSet, cmdClose}));
    // The dialog takes its layout's size and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmOptions::DefaultsClicked);
    connect(cmdSet, &QPushButton::clicked, this, &frmOptions::SetClicked);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    Fill();
}

void frmOptions::Fill()
{
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        const DataTypeDefault r = m_defaults.Get(i);
        txtHeight[i]->setText(QString::number(r.Height));
        txtWidth[i]->setText(QString::number(r.Width));
        if (i < txtFormat.size()) {
            // The list is cleared and refilled before the edit text is set, so the stored format
            // shows even when it is not among the suggestions.
            txtFormat[i]->clear();
            txtFormat[i]->addItems(formatSuggestions());
            txtFormat[i]->setEditText(r.Format);
        }
    }
}

void frmOptions::DefaultsClicked()
{
    // Only a Yes answer resets. Reset changes the shared table at once and Fill shows the result;
    // closing the dialog afterwards does not undo it.
    if (ShowMessage(QStringLiteral("All values will be set to their defaults, continue ?"),
                    MsgStyle::Question | MsgStyle::YesNo, windowTitle(), this) != MsgResult::Yes)
        return;
    m_defaults.Reset();
    Fill();
}

void frmOptions::SetClicked()
{
    // Every box is read through the same rule as when it loses the focus, so what is
    // stored is a whole number in range whichever box had the focus last; a box that
    // holds no number is refused before anything is stored.
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        for (QLineEdit* box : {txtHeight[i], txtWidth[i]}) {
            if (normaliseSize(box->text()))
                continue;
            dialognumbers::refuseBox(this, box);
            return;
        }
    }
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        DataTypeDefault r = m_defaults.Get(i);
        // The check above has already refused any box without a number, so value_or never falls
        // back here. Every value is within 1 to 1000, so it fits qint16.
        r.Height = qint16(normaliseSize(txtHeight[i]->text()).value_or(r.Height));
        r.Width = qint16(normaliseSize(txtWidth[i]->text()).value_or(r.Width));
        if (i < txtFormat.size())
            r.Format = txtFormat[i]->currentText();
        m_defaults.Set(i, r);
    }
    // Saved only once every row has been written.
    m_defaults.Save();
    accept();
}
