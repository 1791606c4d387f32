/*
 * A modal dialog that edits a KelFont's face, size and styles, plus a colour kept apart from the
 * font, with a live sample. setFont fills the controls and fixes the allowed size range. accept
 * refuses a size that is no number or is out of range, and apply writes the controls back into the
 * font; color gives the colour separately. chooser wraps that sequence as a KelFont::Chooser,
 * which returns false on Cancel. Colours travel as a qint32 with red in the low byte.
 */
#include "widgets/FontChooserDialog.h"

#include "platform/vb/Convert.h"
#include "platform/vb/Locale.h"
#include "widgets/ComboHelpers.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Red is the low byte, green the next and blue the third: 0x0000FF is pure red and 0xFF0000 pure
// blue. The top byte is ignored.
QColor fromRgb(qint32 rgb)
{
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
qint32 toRgb(const QColor& c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}
} // namespace

FontChooserDialog::FontChooserDialog(QWidget* parent)
    : QDialog(parent), m_family(new QFontComboBox(this)),
      m_size(dialogkit::lineEdit(this, "txtSize")),
      m_bold(dialogkit::checkBox(tr("&Bold"), this, "chkBold")),
      m_italic(dialogkit::checkBox(tr("&Italic"), this, "chkItalic")),
      m_underline(dialogkit::checkBox(tr("&Underline"), this, "chkUnderline")),
      m_strikeOut(dialogkit::checkBox(tr("Stri&keout"), this, "chkStrikeout")),
      m_colorButton(dialogkit::button(QString(), this, "cmdColor")),
      m_sample(dialogkit::label(tr("AaBbÇçĞğİıÖöŞşÜü"), this))
{
    setWindowTitle(tr("Font"));
    m_family->setObjectName(QStringLiteral("cboFont"));
    // The face's name is typed into a list of the kit's, as every name is: what is typed
    // is the name, as typed.
    dialogkit::listRules(m_family);
    // Sizes are shown in the conventions of the VB runtime and read as every typed
    // number is: a size typed in another notation is refused by OK, never taken for
    // another size (a spin box would put its last value back without a word).
    dialognumbers::markNumberBox(m_size, tr("Size"));
    m_size->setMaximumWidth(70);
    // This is set before any signal is connected, so it fires no sample update; the first update
    // comes from setColor(0) below.
    m_size->setText(vb::singleText(10));
    m_sample->setMinimumHeight(48);
    m_sample->setAlignment(Qt::AlignCenter);

    auto* form = new QGridLayout;
    dialogkit::addLabelledBuddy(form, 0, 0, tr("&Font:"), m_family);
    dialogkit::addLabelledBuddy(form, 1, 0, tr("&Size:"), m_size);
    auto* styles = new QVBoxLayout;
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strikeOut})
        styles->addWidget(box);
    form->addWidget(dialogkit::label(tr("Style:"), this), 2, 0, Qt::AlignTop);
    form->addLayout(styles, 2, 1);
    dialogkit::addLabelledBuddy(form, 3, 0, tr("&Color:"), m_colorButton);
    form->setColumnStretch(1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    dialogkit::dialogKeys(this, buttons->button(QDialogButtonBox::Ok),
                          buttons->button(QDialogButtonBox::Cancel));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sample);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colorButton, &QPushButton::clicked, this, &FontChooserDialog::chooseColor);
    connect(m_family, &QComboBox::editTextChanged, this, &FontChooserDialog::updateSample);
    connect(m_size, &QLineEdit::textChanged, this, &FontChooserDialog::updateSample);
    for (QCheckBox* box : {m_bold, m_italic, m_underline, m_strikeOut})
        connect(box, &QCheckBox::toggled, this, &FontChooserDialog::updateSample);
    setColor(0);
}

void FontChooserDialog::setFont(const KelFont& font, qint32 color, qint32 minSize, qint32 maxSize)
{
    // When both limits are 0 the range already in force stays. Otherwise the minimum is at least
    // 1, and a maximum of 0 or less falls back to LargestSize.
    if (minSize != 0 || maxSize != 0) {
        m_minSize = qMax(1, minSize);
        m_maxSize = maxSize > 0 ? maxSize : LargestSize;
    }
    // A face this machine lacks shows by the report's own name for it.
    ComboSelectStored(m_family, font.Name);
    // Remembered so that apply leaves font.Name alone unless the user changed the face, which
    // keeps the report's own name when the face is left as shown.
    m_shownFamily = m_family->currentText();
    // A size of 0 or less becomes 10, and the result is then clamped: with a range of 6 to 72, a
    // font of size 100 shows as 72.
    const float size = font.Size > 0 ? font.Size : 10;
    m_size->setText(vb::singleText(qBound(float(m_minSize), size, float(m_maxSize))));
    m_bold->setChecked(font.Bold);
    m_italic->setChecked(font.Italic);
    m_underline->setChecked(font.Underline);
    m_strikeOut->setChecked(font.Strikethrough);
    setColor(color);
}

void FontChooserDialog::apply(KelFont& font) const
{
    const QString family = m_family->currentText();
    if (family != m_shownFamily) {
        // A face chosen from the list is named without the foundry the list may add.
        const bool chosen =
            m_family->currentIndex() >= 0 && m_family->itemText(m_family->currentIndex()) == family;
        font.Name = chosen ? PlainFontFamily(family) : family;
    }
    // An unreadable or out-of-range size leaves font.Size unchanged.
    if (const std::optional<double> size = typedSize(); size && inRange(*size))
        font.Size = float(*size);
    // The styles are always written, and the colour is not part of the font: callers read it
    // through color().
    font.Bold = m_bold->isChecked();
    font.Italic = m_italic->isChecked();
    font.Underline = m_underline->isChecked();
    font.Strikethrough = m_strikeOut->isChecked();
}

qint32 FontChooserDialog::color() const
{
    return toRgb(m_color);
}

void FontChooserDialog::setColor(qint32 rgb)
{
    m_color = fromRgb(rgb);
    m_colorButton->setText(m_color.name());
    updateSample();
}

void FontChooserDialog::chooseColor()
{
    const QColor c = QColorDialog::getColor(m_color, this, tr("Color"));
    // getColor returns an invalid colour on Cancel, in which case the previous colour stays.
    if (c.isValid())
        setColor(toRgb(c));
}

std::optional<double> FontChooserDialog::typedSize() const
{
    return dialognumbers::read(m_size->text());
}

bool FontChooserDialog::inRange(double size) const
{
    return size >= m_minSize && size <= m_maxSize;
}

void FontChooserDialog::accept()
{
    const std::optional<double> size = typedSize();
    // A readable size outside the range gets the range message, and an unreadable text gets the
    // numeric refusal with the expected form. In both cases the dialog stays open with the size
    // text selected.
    if (!size || !inRange(*size)) {
        const QString range =
            tr("Size must be from %1 to %2!")
                .arg(dialognumbers::display(m_minSize), dialognumbers::display(m_maxSize));
        ShowMessage(size ? range : dialognumbers::refusal(tr("Size must be numeric!")),
                    MsgStyle::Exclamation, windowTitle(), this);
        m_size->setFocus();
        m_size->selectAll();
        return;
    }
    QDialog::accept();
}

void FontChooserDialog::updateSample()
{
    QFont f(m_family->currentText());
    // The sample keeps its size while the box holds no size.
    if (const std::optional<double> size = typedSize(); size && inRange(*size))
        f.setPointSizeF(*size);
    else
        f.setPointSizeF(m_sample->font().pointSizeF());
    f.setBold(m_bold->isChecked());
    f.setItalic(m_italic->isChecked());
    f.setUnderline(m_underline->isChecked());
    f.setStrikeOut(m_strikeOut->isChecked());
    m_sample->setFont(f);
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, m_color);
    m_sample->setPalette(p);
}

KelFont::Chooser FontChooserDialog::chooser()
{
    // The dialog has no parent and lives only for this call. On Cancel, the request's font and
    // colour stay as they were.
    return [](KelFont::ChooseRequest& req) {
        FontChooserDialog dialog;
        dialog.setFont(*req.font, req.color, req.minSize, req.maxSize);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        dialog.apply(*req.font);
        req.color = dialog.color();
        return true;
    };
}
