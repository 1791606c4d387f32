/*
 * Edits the properties of rich-text report objects: name and geometry, the rich text with a small
 * formatting toolbar, the shrink, expand, split and evaluate flags, and border and fill. The text
 * lives in a RichTextBox, and the visible edit box shows that box's document, so typing and
 * loading change the same text. fill loads the primary object into the controls, check validates
 * the geometry and takes the edited text as RTF once, and write copies each marked control's value
 * into an object. Toolbar buttons and menus dispatch by key to buttonClick and menuClick; cursor
 * and selection moves refresh the bold, italic and underline buttons.
 */
#include "dialogs/frmRTFProperties.h"

#include "objects/VorRTF.h"
#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Error.h"
#include "report/KelFont.h"
#include "widgets/DialogKit.h"
#include "widgets/FileDialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace dialogkit;

namespace {

// Format tests passed to selectionHas; bold means any weight above normal.
bool isBold(const QTextCharFormat& f)
{
    return f.fontWeight() > QFont::Normal;
}
bool isItalic(const QTextCharFormat& f)
{
    return f.fontItalic();
}
bool isUnderlined(const QTextCharFormat& f)
{
    return f.fontUnderline();
}

} // namespace

frmRTFProperties::frmRTFProperties(QWidget* parent, DialogServices services)
    : ObjectPropertyDialog(parent, std::move(services), QStringLiteral("Field Properties"),
                           QStringLiteral("RTF object.htm"), IVorObject::Kind::RTF),
      m_box(std::make_unique<richedit::RichTextBox>())
{
    // The box's default font is set before any text is loaded into it.
    m_box->setDefaultFont(QStringLiteral("Courier New"), 9.75, 162);

    // The shared definition frame creates the name, position and visible controls; width and
    // height go on its second row at columns 4 and 6, and column 8 takes any spare width.
    const dialogkit::DefinitionFrame definition = dialogkit::definitionFrame(this, txtName);
    txtLeft = definition.left;
    txtTop = definition.top;
    txtWidth = definition.width;
    txtHeight = definition.height;
    chkVisible = definition.visible;
    QGridLayout* d = definition.grid;
    addLabelled(d, 1, 4, QStringLiteral("Width:"), txtWidth);
    addLabelled(d, 1, 6, QStringLiteral("Height:"), txtHeight);
    d->setColumnStretch(8, 1);

    RTFToolbar = new QToolBar(this);
    RTFToolbar->setObjectName(QStringLiteral("RTFToolbar"));
    // Toolbar buttons show text only; the open button alone is switched to its icon.
    RTFToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction* open = addButton(QStringLiteral("open"), QStringLiteral("Load From File"), {});
    open->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    RTFToolbar->widgetForAction(open)->setProperty("toolButtonStyle", Qt::ToolButtonIconOnly);
    RTFToolbar->addSeparator();
    QAction* bold = addButton(QStringLiteral("bold"), QStringLiteral("Bold"), QStringLiteral("B"));
    QAction* italic =
        addButton(QStringLiteral("italic"), QStringLiteral("Italic"), QStringLiteral("I"));
    QAction* underline =
        addButton(QStringLiteral("underline"), QStringLiteral("Underline"), QStringLiteral("U"));
    // Bold, italic and underline are toggles, each with its caption drawn in its own style, such
    // as the B in bold.
    for (QAction* a : {bold, italic, underline}) {
        a->setCheckable(true);
        QFont f = font();
        f.setBold(a == bold);
        f.setItalic(a == italic);
        f.setUnderline(a == underline);
        a->setFont(f);
    }
    QMenu* align =
        addMenu(QStringLiteral("align"), QStringLiteral("Align"), QStringLiteral("Align"));
    // Each align item shows its caption and carries a key in its data; menuClick chooses the
    // alignment by that key, not by the caption.
    const std::pair<const char*, QString> alignments[] = {{"left", QStringLiteral("Sol")},
                                                          {"right", QStringLiteral("Sağ")},
                                                          {"center", QStringLiteral("Ortala")}};
    for (const auto& [key, text] : alignments)
        align->addAction(text)->setData(QString::fromLatin1(key));
    RTFToolbar->addSeparator();
    QMenu* fonts = addMenu(QStringLiteral("font"), QStringLiteral("Font"), QStringLiteral("Font"));
    // The font menu lists every installed family; menuClick passes the chosen name through
    // PlainFontFamily before use.
    for (const QString& family : QFontDatabase::families())
        fonts->addAction(family);
    QMenu* sizes =
        addMenu(QStringLiteral("fontsize"), QStringLiteral("Font Size"), QStringLiteral("Size"));
    // Sizes are point sizes, parsed back from the item text in menuClick.
    for (const char* size :
         {"8", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "32"})
        sizes->addAction(QString::fromLatin1(size));

    RTF = richTextBox(this, "RTF");
    // The edit box shows the rich-text box's document rather than its own, so its edits and file
    // loads work on one text.
    RTF->setDocument(m_box->document());
    RTF->setAcceptRichText(true);
    RTF->setFixedHeight(180);
    // Tab types a tab into the text; Ctrl+Tab and Ctrl+Shift+Tab leave the box.
    dialogkit::ctrlTabLeaves(RTF);
    // Any text change marks the box, so check takes the text and write stores it.
    connect(RTF, &QTextEdit::textChanged, this, [this] { markBox(); });
    // Both a cursor move and a selection change refresh the style buttons.
    connect(RTF, &QTextEdit::cursorPositionChanged, this, [this] { selectionChanged(); });
    connect(RTF, &QTextEdit::selectionChanged, this, [this] { selectionChanged(); });

    chkCanShrink = checkBox(QStringLiteral("Can Shrink"), this, "chkCanShrink");
    chkCanExpand = checkBox(QStringLiteral("Can Expand"), this, "chkCanExpand");
    chkCanSplit = checkBox(QStringLiteral("Can Split"), this, "chkCanSplit");
    chkEvaluateValue = checkBox(QStringLiteral("Evaluate Value"), this, "chkEvaluateValue");
    auto* flagRow = new QHBoxLayout;
    for (QCheckBox* box : {chkCanShrink, chkCanExpand, chkCanSplit, chkEvaluateValue})
        flagRow->addWidget(box);
    flagRow->addStretch();

    // The border frame creates txtDrawWidth, lblForeColor and cbDrawStyle; the fill frame creates
    // lblFillColor and cbFillStyle.
    QGroupBox* border = makeLineFrame(QStringLiteral("Border"), drawStyleItems(), txtDrawWidth,
                                      lblForeColor, cbDrawStyle);
    QGroupBox* fillFrame = makeFillFrame(lblFillColor, cbFillStyle);
    auto* frames = new QHBoxLayout;
    frames->addWidget(border);
    frames->addWidget(fillFrame);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(definition.frame);
    layout->addWidget(RTFToolbar);
    layout->addWidget(RTF);
    layout->addLayout(flagRow);
    layout->addLayout(frames);
    layout->addWidget(buttonStrip());
    // With a fixed-size constraint the dialog takes its layout's size and cannot be resized by the
    // user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(560);

    // write changes only what isMarked reports for these controls; the rest keep each object's own
    // values.
    for (QCheckBox* box : {chkCanExpand, chkCanShrink, chkCanSplit, chkEvaluateValue, chkVisible})
        watch(box);
    for (QLineEdit* box : {txtLeft, txtTop, txtWidth, txtHeight, txtDrawWidth})
        watch(box);
    watch(cbDrawStyle);
    watch(cbFillStyle);
    watchColor(lblForeColor);
    watchColor(lblFillColor);
}

frmRTFProperties::~frmRTFProperties()
{
    // The box shows the document the rich-text box owns: it goes first.
    delete RTF;
}

QAction* frmRTFProperties::addButton(const QString& key, const QString& tip, const QString& text)
{
    QAction* action = RTFToolbar->addAction(text);
    action->setObjectName(key);
    action->setToolTip(tip);
    // The key is captured, so one handler serves every toolbar button.
    connect(action, &QAction::triggered, this, [this, key] { buttonClick(key); });
    return action;
}

QMenu* frmRTFProperties::addMenu(const QString& key, const QString& tip, const QString& text)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(key);
    // MenuButtonPopup gives the button a separate arrow that opens the menu.
    QToolButton* button = dialogkit::toolButton(text, RTFToolbar, nullptr);
    button->setToolTip(tip);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::MenuButtonPopup);
    QAction* action = RTFToolbar->addWidget(button);
    action->setObjectName(key);
    // A click on the button's face does nothing; the items act.
    connect(menu, &QMenu::triggered, this, [this, key](QAction* item) { menuClick(key, item); });
    return menu;
}

QAction* frmRTFProperties::toolbarButton(const QString& key) const
{
    // The action is looked up by its key among the toolbar's direct children, where addAction puts
    // it.
    return RTFToolbar->findChild<QAction*>(key, Qt::FindDirectChildrenOnly);
}

QMenu* frmRTFProperties::toolbarMenu(const QString& key) const
{
    // Menus are children of the dialog, found by their key.
    return findChild<QMenu*>(key);
}

QString frmRTFProperties::textRTF() const
{
    return m_box->textRTF();
}

void frmRTFProperties::layOutForScreen()
{
    // The rich-text box lays its text out for printing (in twips); the dialog shows it at
    // the screen's resolution. Loading a text sets the printing layout again.
    QTextDocument* doc = m_box->document();
    doc->documentLayout()->setPaintDevice(nullptr);
    doc->setDocumentMargin(4);
    // Marking all contents dirty makes the layout run again with the new device and margin.
    doc->markContentsDirty(0, doc->characterCount());
}

void frmRTFProperties::markBox()
{
    mark(RTF);
}

std::optional<bool> frmRTFProperties::selectionHas(bool (*has)(const QTextCharFormat&)) const
{
    const QTextCursor cursor = RTF->textCursor();
    // Without a selection the typing format at the cursor decides.
    if (!cursor.hasSelection())
        return has(RTF->currentCharFormat());
    std::optional<bool> state;
    QTextCursor probe(RTF->document());
    // Each character is read from the position after it, since a cursor reports the format of the
    // character before it. A mixed selection gives nullopt, a uniform one its state.
    for (int pos = cursor.selectionStart() + 1; pos <= cursor.selectionEnd(); ++pos) {
        probe.setPosition(pos);
        const bool on = has(probe.charFormat());
        if (state && *state != on)
            return std::nullopt;
        state = on;
    }
    return state;
}

void frmRTFProperties::SetToolbarButtonState(std::optional<bool> value, const QString& key)
{
    // A mixed or unknown state shows the button unchecked.
    if (QAction* button = toolbarButton(key))
        button->setChecked(value.value_or(false));
}

void frmRTFProperties::selectionChanged()
{
    SetToolbarButtonState(selectionHas(isBold), QStringLiteral("bold"));
    SetToolbarButtonState(selectionHas(isItalic), QStringLiteral("italic"));
    SetToolbarButtonState(selectionHas(isUnderlined), QStringLiteral("underline"));
}

void frmRTFProperties::buttonClick(const QString& key)
{
    if (key == u"open") {
        // A file chooser the program supplies picks the file; otherwise a plain open-file dialog
        // limited to .rtf files is used.
        const QString path =
            m_services.openRtfFile
                ? m_services.openRtfFile(this)
                : dialogkit::openFileName(this, QString(), QString(),
                                          QStringLiteral("Rich Text Format (*.rtf)"));
        if (path.isEmpty())
            return;
        try {
            m_box->loadFile(path);
            // The screen layout is set again after every load.
            layOutForScreen();
        } catch (const vb::Error&) {
            // A file that cannot be loaded leaves the box as it was.
        }
        return;
    }
    // Any key other than bold or italic is handled as underline.
    bool (*has)(const QTextCharFormat&) = key == u"bold"     ? isBold
                                          : key == u"italic" ? isItalic
                                                             : isUnderlined;
    QAction* button = toolbarButton(key);
    // The toolbar flipped the look with the click; the dialog sets it itself.
    const bool lookBefore = !button->isChecked();
    markBox();
    // The new state is the opposite of the current one: an all-bold selection loses bold, while a
    // mixed or plain one becomes bold.
    const bool on = !selectionHas(has).value_or(false);
    QTextCharFormat change;
    if (key == u"bold")
        change.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (key == u"italic")
        change.setFontItalic(on);
    else
        change.setFontUnderline(on);
    RTF->mergeCurrentCharFormat(change);
    // With a selection the button shows its look from before the click; without one it shows the
    // new typing state.
    button->setChecked(RTF->textCursor().hasSelection() ? lookBefore : on);
}

void frmRTFProperties::menuClick(const QString& key, QAction* item)
{
    if (key == u"align") {
        const QString which = item->data().toString();
        const Qt::Alignment a = which == u"left"     ? Qt::AlignLeft
                                : which == u"right"  ? Qt::AlignRight
                                : which == u"center" ? Qt::AlignHCenter
                                                     : Qt::Alignment();
        // An item without a known key does nothing and marks nothing.
        if (!a)
            return;
        markBox();
        RTF->setAlignment(a);
        return;
    }
    QTextCharFormat change;
    // Example: the size item "12" becomes 12.0 points; a font name is cleaned by PlainFontFamily
    // first.
    if (key == u"font")
        change.setFontFamilies({PlainFontFamily(item->text())});
    else
        change.setFontPointSize(item->text().toDouble());
    markBox();
    RTF->mergeCurrentCharFormat(change);
}

void frmRTFProperties::fill(IVorObject& primary)
{
    // The primary object must be a VorRTF; a reference dynamic_cast throws otherwise.
    auto& rtf = dynamic_cast<VorRTF&>(primary);
    const VorObject& o = rtf.VorObj();
    txtName->setText(o.Name);
    tick(chkCanExpand, rtf.CanExpand);
    tick(chkCanShrink, rtf.CanShrink);
    tick(chkCanSplit, rtf.CanSplit);
    tick(chkEvaluateValue, rtf.EvaluateValue);
    // Setting the RTF resets the printing layout, so the screen layout follows it.
    m_box->setTextRTF(rtf.Value);
    layOutForScreen();
    txtLeft->setText(QString::number(o.Left()));
    txtTop->setText(QString::number(o.Top()));
    txtWidth->setText(QString::number(o.Width()));
    txtHeight->setText(QString::number(o.Height()));
    tick(chkVisible, o.Visible);
    txtDrawWidth->setText(QString::number(o.DrawWidth));
    lblForeColor->setColor(o.ForeColor);
    choose(cbDrawStyle, o.DrawStyle);
    lblFillColor->setColor(o.FillColor);
    choose(cbFillStyle, o.FillStyle);
}

bool frmRTFProperties::check()
{
    const bool ok = checkGeometry(txtLeft, txtTop, txtWidth, txtHeight, txtDrawWidth);
    // The text is written as one document to every selected object.
    if (ok && isMarked(RTF))
        m_value = m_box->textRTF();
    return ok;
}

void frmRTFProperties::write(IVorObject& obj)
{
    auto& rtf = dynamic_cast<VorRTF&>(obj);
    VorObject& o = rtf.VorObj();
    // A flag is written as 1 or 0 only when its box is marked; unmarked boxes leave the object's
    // own value.
    auto flag = [&](QCheckBox* box, qint32& value) {
        if (isMarked(box))
            value = ticked(box) ? 1 : 0;
    };
    flag(chkCanExpand, rtf.CanExpand);
    flag(chkCanShrink, rtf.CanShrink);
    flag(chkCanSplit, rtf.CanSplit);
    flag(chkEvaluateValue, rtf.EvaluateValue);
    // m_value was taken once in check, so every object written gets the same text.
    if (isMarked(RTF))
        rtf.Value = m_value;
    writeGeometry(txtLeft, o, &VorObject::setLeft);
    writeGeometry(txtTop, o, &VorObject::setTop);
    writeGeometry(txtWidth, o, &VorObject::setWidth);
    writeGeometry(txtHeight, o, &VorObject::setHeight);
    if (isMarked(chkVisible))
        o.Visible = ticked(chkVisible) ? 1 : 0;
    writeBorderAndFill(o, txtDrawWidth, lblForeColor, cbDrawStyle, lblFillColor, cbFillStyle);
}

bool ShowRTFProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                       const DialogServices& services)
{
    frmRTFProperties dlg(parent, services);
    // The result is whatever the shared dialog's exec over the report and objects returns.
    return dlg.exec(report, objects);
}
