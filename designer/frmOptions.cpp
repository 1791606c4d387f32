#include "designer/frmOptions.h"

#include "designer/DataTypeDefaults.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The leading number of a text: blanks skipped, digits with "." as decimal point up
// to the first other character; no digits gives 0.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    QString digits;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit())
            digits += t[i];
        else if (t[i] == u'.' && !point) {
            point = true;
            digits += t[i];
        } else
            break;
    }
    const double v = digits.toDouble();
    return negative ? -v : v;
}

// A size box: a box of the dialog kit whose text becomes the size it stands for as the
// focus leaves it.
class SizeNormaliser : public QObject
{
public:
    explicit SizeNormaliser(QLineEdit* box) : QObject(box), m_box(box)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_box->setText(QString::number(frmOptions::normaliseSize(m_box->text())));
        return false;
    }

private:
    QLineEdit* m_box;
};

QLineEdit* sizeBox(QWidget* parent, const QString& name)
{
    QLineEdit* box = dialogkit::lineEdit(parent, name.toLatin1().constData());
    box->setMaximumWidth(60);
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

int frmOptions::normaliseSize(const QString& text)
{
    const double v = leadingNumber(text);
    if (!(v < 1000.5))
        return 1000;
    const double r = std::nearbyint(v); // the default rounding: halves to even
    return int(qBound(1.0, r, 1000.0));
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
        QLineEdit* h = sizeBox(this, QStringLiteral("txtHeight%1").arg(i));
        QLineEdit* w = sizeBox(this, QStringLiteral("txtWidth%1").arg(i));
        txtHeight << h;
        txtWidth << w;
        grid->addWidget(h, row, 1);
        grid->addWidget(w, row, 2);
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
            txtFormat[i]->clear();
            txtFormat[i]->addItems(formatSuggestions());
            txtFormat[i]->setEditText(r.Format);
        }
    }
}

void frmOptions::DefaultsClicked()
{
    if (ShowMessage(QStringLiteral("All values will be set to their defaults, continue ?"),
                    MsgStyle::Question | MsgStyle::YesNo, windowTitle(), this) != MsgResult::Yes)
        return;
    m_defaults.Reset();
    Fill();
}

void frmOptions::SetClicked()
{
    // Every box is read through the same rule as when it loses the focus, so what is
    // stored is a whole number in range whichever box had the focus last.
    for (int i = 0; i < DataTypeDefaults::Rows; ++i) {
        DataTypeDefault r = m_defaults.Get(i);
        r.Height = qint16(normaliseSize(txtHeight[i]->text()));
        r.Width = qint16(normaliseSize(txtWidth[i]->text()));
        if (i < txtFormat.size())
            r.Format = txtFormat[i]->currentText();
        m_defaults.Set(i, r);
    }
    m_defaults.Save();
    accept();
}
