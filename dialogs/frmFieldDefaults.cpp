/*
 * Edits the report's default field, the VorField and VorObject that the report hands back from
 * fieldDefaults(). Init copies every default into the widgets, and copies the text font into a
 * private working font. Clicking the font label or a colour label changes only the widgets or that
 * working copy. Update checks the angle and the border width, marks the report dirty, writes every
 * value back in one pass and accepts the dialog. Cancel leaves the defaults untouched. Init must
 * run before Update is pressed, because Update writes through the report that Init stored;
 * showFieldDefaults keeps that order.
 */
#include "dialogs/frmFieldDefaults.h"

#include "dialogs/DialogParts.h"
#include "dialogs/ObjectDialog.h"
#include "objects/VorField.h"
#include "objects/VorObject.h"
#include "platform/gdi/Printers.h"
#include "platform/richedit/RichTextBox.h"
#include "report/ReportServices.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

using namespace dialogkit;
using namespace dialogparts;

qint32 frmFieldDefaults::labelColor(const ColorLabel* label)
{
    return label->color();
}

void frmFieldDefaults::setLabelColor(ColorLabel* label, qint32 color)
{
    label->setColor(color);
}

frmFieldDefaults::frmFieldDefaults(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmFieldDefaults"));
    setWindowTitle(QStringLiteral("Field Defaults"));
    // Each entry begins with its own list position. Init and Update use that position as the
    // stored FieldType, so the order of the entries must stay as it is.
    cbFieldType = dropDownList(this, "cbFieldType",
                               {QStringLiteral("0-Constant"), QStringLiteral("1-Query"),
                                QStringLiteral("2-Variable"), QStringLiteral("3-Expression"),
                                QStringLiteral("4-OLE")});
    QGroupBox* text = frame(QStringLiteral("Text"), this);
    lblFontName = new ClickLabel(text);
    lblFontName->setObjectName(QStringLiteral("lblFontName"));
    lblFontName->setFrameShape(QFrame::StyledPanel);
    lblFontName->setMinimumHeight(28);
    lblTextColor = colorLabel(text, "lblTextColor");
    cbHorzAlign = dropDownList(
        text, "cbHorzAlign",
        {QStringLiteral("0-Left"), QStringLiteral("1-Center"), QStringLiteral("2-Right")});
    cbVertAlign = dropDownList(
        text, "cbVertAlign",
        {QStringLiteral("0-Top"), QStringLiteral("1-Middle"), QStringLiteral("2-Bottom")});
    cbCase = dropDownList(text, "cbCase",
                          {QStringLiteral("0-No Change"), QStringLiteral("1-UPPER CASE"),
                           QStringLiteral("2-lower case"), QStringLiteral("3-Sentence case"),
                           QStringLiteral("4-Title Case"), QStringLiteral("5-Name SURNAME")});
    txtAngle = lineEdit(text, "txtAngle");
    dialognumbers::markNumberBox(txtAngle, QStringLiteral("Angle"));
    chkMultiLine = checkBox(QStringLiteral("Multiline"), text, "chkMultiLine");
    chkNoClip = checkBox(QStringLiteral("No Clip"), text, "chkNoClip");
    chkWordBreak = checkBox(QStringLiteral("Word Break"), text, "chkWordBreak");
    chkExpandTabs = checkBox(QStringLiteral("Expand Tabs"), text, "chkExpandTabs");
    auto* textForm = new QFormLayout(text);
    textForm->addRow(QStringLiteral("Font:"), lblFontName);
    textForm->addRow(QStringLiteral("Color:"), lblTextColor);
    textForm->addRow(QStringLiteral("Horz. Align:"), cbHorzAlign);
    textForm->addRow(QStringLiteral("Vert. Align:"), cbVertAlign);
    textForm->addRow(QStringLiteral("Change Case"), cbCase);
    textForm->addRow(QStringLiteral("Angle:"), txtAngle);
    auto* checks = new QGridLayout;
    checks->addWidget(chkMultiLine, 0, 0);
    checks->addWidget(chkNoClip, 0, 1);
    checks->addWidget(chkWordBreak, 1, 0);
    checks->addWidget(chkExpandTabs, 1, 1);
    textForm->addRow(checks);

    // The border and fill frames build their own widgets. The dialog keeps pointers to them, so
    // Init and Update read and write those widgets like the dialog's own.
    const LineStyleFrame border = lineStyleFrame(
        this, QStringLiteral("Border"), PropertyDialogBase::drawStyleItems(), StyleRow::First);
    cbDrawStyle = border.style;
    txtDrawWidth = border.width;
    // Named as this dialog's messages name it.
    dialognumbers::markNumberBox(txtDrawWidth, QStringLiteral("Border width"));
    lblForeColor = border.color;
    const FillStyleFrame fill = fillStyleFrame(this, StyleRow::First);
    cbFillStyle = fill.style;
    lblFillColor = fill.color;
    // Each colour label's lambda captures that label, so chooseColor changes only the label that
    // was clicked.
    connect(lblFontName, &ClickLabel::clicked, this, [this] { chooseFont(); });
    for (ColorLabel* label : {lblTextColor, lblForeColor, lblFillColor})
        connect(label, &ColorLabel::clicked, this, [this, label] { chooseColor(label); });

    cmdHelp = button(QStringLiteral("&Help..."), this, "cmdHelp");
    cmdUpdate = button(QStringLiteral("&Update"), this, "cmdUpdate");
    cmdCancel = button(QStringLiteral("&Cancel"), this, "cmdCancel");
    dialogKeys(this, cmdUpdate, cmdCancel);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(label(QStringLiteral("Type:"), this));
    typeRow->addWidget(cbFieldType);
    typeRow->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(border.frame);
    right->addWidget(fill.frame);
    right->addStretch();
    auto* boxes = new QHBoxLayout;
    // The stretch factors 3 and 2 give the text frame three fifths of any spare width and the
    // border and fill column two fifths.
    boxes->addWidget(text, 3);
    boxes->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(typeRow);
    layout->addLayout(boxes);
    layout->addLayout(row({cmdHelp}, {cmdUpdate, cmdCancel}));

    bindHelp(this, cmdHelp,
             [this] { dialogHelp(m_services, QStringLiteral("Object defaults.htm")); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
}

// The colour comes in as an argument rather than being read from the label, so chooseFont can show
// a colour the chooser just returned. The long colour value is turned into a QColor name for the
// style sheet.
void frmFieldDefaults::showFont(qint32 color)
{
    lblFontName->setText(m_font.Name);
    lblFontName->setFont(dialogkit::toQFont(m_font));
    lblFontName->setStyleSheet(
        QStringLiteral("color: %1;").arg(richedit::colorFromLong(color).name()));
}

void frmFieldDefaults::Init(Vorbook* report)
{
    m_report = report;
    VorField& f = report->fieldDefaults();
    VorObject& o = f.VorObj();
    // A stored value outside the list becomes -1, which leaves the combo blank. For example,
    // FieldType 7 against five entries gives -1. Update's keep then writes the old 7 back
    // unchanged instead of forcing an entry.
    const auto index = [](qint32 v, int count) { return v >= 0 && v < count ? v : -1; };
    cbFieldType->setCurrentIndex(index(f.FieldType, cbFieldType->count()));
    cbHorzAlign->setCurrentIndex(index(f.HorzAlign, cbHorzAlign->count()));
    cbVertAlign->setCurrentIndex(index(f.VertAlign, cbVertAlign->count()));
    setLabelColor(lblTextColor, f.TextColor);
    // The dialog works on a copy of the font, so changes made in the chooser reach the field only
    // through Update, and Cancel discards them.
    f.TextFont().CopyTo(m_font);
    showFont(f.TextColor);
    txtAngle->setText(QString::number(f.FontAngle));
    setCheckValue(chkMultiLine, f.MultiLine);
    setCheckValue(chkNoClip, f.NoClip);
    setCheckValue(chkWordBreak, f.WordBreak);
    setCheckValue(chkExpandTabs, f.ExpandTabs);
    cbCase->setCurrentIndex(index(f.CaseFormat, cbCase->count()));
    txtDrawWidth->setText(QString::number(o.DrawWidth));
    setLabelColor(lblForeColor, o.ForeColor);
    cbDrawStyle->setCurrentIndex(index(o.DrawStyle, cbDrawStyle->count()));
    setLabelColor(lblFillColor, o.FillColor);
    cbFillStyle->setCurrentIndex(index(o.FillStyle, cbFillStyle->count()));
}

void frmFieldDefaults::chooseColor(ColorLabel* label)
{
    // An empty result means the chooser was cancelled, and the label keeps its colour. Colours are
    // stored as longs and converted to a QColor only for the chooser.
    if (const auto chosen = dialogColor(m_services, this, richedit::colorFromLong(label->color())))
        label->setColor(richedit::colorToLong(*chosen));
}

void frmFieldDefaults::chooseFont()
{
    // Without a report from Init there is nothing to ask for a preferred printer or a font
    // chooser, so clicking the font label does nothing.
    if (!m_report)
        return;
    qint32 color = labelColor(lblTextColor);
    // printerDC only says whether a preferred printer was found: 1 if so, 0 if not.
    qint32 printerDC = m_report->FindPreferredPrinter() ? 1 : 0;
    qint32 owner = 0, minSize = 0, maxSize = 0, flags = 3;
    // Choose can change color. When it returns false, the font, the label and the text colour all
    // stay as they were.
    if (!m_font.Choose(m_report->services().fontChooser, printerDC, owner, color, minSize, maxSize,
                       flags))
        return;
    // The colour picked in the font chooser also becomes the text colour label's colour, so both
    // show the same value.
    setLabelColor(lblTextColor, color);
    showFont(color);
}

void frmFieldDefaults::cmdUpdate_Click()
{
    // readWhole gives no value for text it cannot read as a whole number. The field is then
    // refused, the focus goes back to the box, and nothing is written.
    const auto angle = dialognumbers::readWhole(txtAngle->text());
    if (!angle) {
        dialogMessage(m_services, this,
                      dialognumbers::refusal(QStringLiteral("Angle must be numeric!")), 48);
        txtAngle->setFocus();
        return;
    }
    // The border is kept in 8 bits: a width outside 0 to 255 has no place to go.
    const auto width = dialognumbers::readWhole(txtDrawWidth->text());
    // Text that reads as a number but fails the whole-number or range test, such as 300, gets the
    // range message. Text that is no number at all, such as abc, gets the numeric message.
    if (!width || *width < 0 || *width > 255) {
        dialogMessage(m_services, this,
                      dialognumbers::read(txtDrawWidth->text())
                          ? QStringLiteral("Border width must be from 0 to 255!")
                          : dialognumbers::refusal(QStringLiteral("Border width must be numeric!")),
                      48);
        txtDrawWidth->setFocus();
        return;
    }
    // This line is reached only after both checks pass, so a refused entry changes neither the
    // report nor its dirty flag.
    m_report->setIsDirty(true);
    VorField& f = m_report->fieldDefaults();
    VorObject& o = f.VorObj();
    // A blank combo (-1) keeps the stored value, so a value that Init could not show survives a
    // round trip through the dialog.
    const auto keep = [](const QComboBox* list, qint32 old) {
        return list->currentIndex() >= 0 ? list->currentIndex() : old;
    };
    f.FieldType = keep(cbFieldType, f.FieldType);
    f.HorzAlign = keep(cbHorzAlign, f.HorzAlign);
    f.VertAlign = keep(cbVertAlign, f.VertAlign);
    f.CaseFormat = keep(cbCase, f.CaseFormat);
    f.TextColor = labelColor(lblTextColor);
    // The attributes are copied one by one into the field's own font object. Any other state of
    // that object stays as it was.
    KelFont& font = f.TextFont();
    font.Name = m_font.Name;
    font.Size = m_font.Size;
    font.Bold = m_font.Bold;
    font.Underline = m_font.Underline;
    font.Strikethrough = m_font.Strikethrough;
    font.Italic = m_font.Italic;
    f.FontAngle = *angle;
    font.CharSet = m_font.CharSet;
    f.MultiLine = checkValue(chkMultiLine);
    f.NoClip = checkValue(chkNoClip);
    f.WordBreak = checkValue(chkWordBreak);
    f.ExpandTabs = checkValue(chkExpandTabs);
    // The check above holds the width between 0 and 255, so this narrowing loses nothing.
    o.DrawWidth = quint8(*width);
    o.ForeColor = labelColor(lblForeColor);
    o.DrawStyle = keep(cbDrawStyle, o.DrawStyle);
    o.FillColor = labelColor(lblFillColor);
    o.FillStyle = keep(cbFillStyle, o.FillStyle);
    accept();
}

// The dialog lives only for this call. The result is true only when Update passed its checks and
// accepted; Cancel rejects.
bool showFieldDefaults(Vorbook* report, QWidget* parent, DialogServices services)
{
    frmFieldDefaults dialog(std::move(services), parent);
    dialog.Init(report);
    return dialog.exec() == QDialog::Accepted;
}
