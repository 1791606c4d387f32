/*
 * Edits one field object of a report. fill loads a VorField into the widgets, builds one button
 * per add-in entry, and copies the field's extended properties into a working cache. Watched
 * controls are marked when they change. check validates and normalises the angle and the geometry.
 * write then copies back only the marked controls, so untouched properties keep their values.
 * Add-in buttons pass a copy of the working cache to the add-in; a confirmed result is merged back
 * and marks the first add-in button, which tells write to store a fresh cache. The query and value
 * builders fill the value box and set the field type to match.
 */
#include "dialogs/frmFieldProperties.h"

#include "dialogs/frmQueryBuilder.h"
#include "objects/VorField.h"
#include "objects/VorObjects.h"
#include "platform/richedit/RichTextBox.h"
#include "platform/vb/Convert.h"
#include "platform/vb/Text.h"
#include "propcache/PropertyCache.h"
#include "report/VorSection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/FontChooserDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace dialogkit;

namespace {

// Any vb::Error while reading the item gives an empty string. Callers treat that the same as a
// missing KEY or CAPTION.
QString entryText(const PropertyCache& entry, const char* name)
{
    try {
        return vb::toText(entry.Item(QString::fromLatin1(name))->Value());
    } catch (const vb::Error&) {
        return {};
    }
}

// The add-in entries an add-in's InitFieldProperties gave: the caches among the
// members of the collection it returned (or held by its items). They live as long as
// the result.
std::vector<PropertyCache*> entriesOf(const vb::Variant& result)
{
    std::vector<PropertyCache*> out;
    vb::Object* list = result.isObject() ? result.object().get() : nullptr;
    if (!list)
        return out;
    for (const vb::Variant& member : list->enumerate()) {
        vb::Object* object = member.isObject() ? member.object().get() : nullptr;
        // A member that is a PropertyItem is replaced by the object its value holds. Members that
        // neither are a cache nor hold one are skipped, and a result that is not an object gives
        // an empty list.
        if (auto* item = dynamic_cast<PropertyItem*>(object))
            object = item->Value().isObject() ? item->Value().object().get() : nullptr;
        if (auto* cache = dynamic_cast<PropertyCache*>(object))
            out.push_back(cache);
    }
    return out;
}

// The instance of the add-in at a position of the report's list, or null.
vb::Object* addinObject(const Vorbook::AddinList& addins, int position)
{
    // Positions start at 1, as the loop in buildAddinButtons uses them. Reading the OBJECT item
    // can throw vb::Error, and both callers catch it.
    const vb::Variant object = addins.item(position)->Item(QStringLiteral("OBJECT"))->Value();
    return object.isObject() ? object.object().get() : nullptr;
}

} // namespace

frmFieldProperties::frmFieldProperties(QWidget* parent, DialogServices services)
    : ObjectPropertyDialog(parent, std::move(services), QStringLiteral("Field Properties"),
                           QStringLiteral("Field objects.htm"), IVorObject::Kind::Field)
{
    // Definition
    const dialogkit::DefinitionFrame frame = dialogkit::definitionFrame(this, txtName);
    QGroupBox* definition = frame.frame;
    txtLeft = frame.left;
    txtTop = frame.top;
    txtWidth = frame.width;
    txtHeight = frame.height;
    chkVisible = frame.visible;
    // The list position is the stored FieldType. For example, setBuiltValue passes 1 for a query,
    // which is the entry 1-Query, and 2 for the value builder, which is 2-Variable.
    cbFieldType = dropDownList(definition, "cbFieldType",
                               {QStringLiteral("0-Constant"), QStringLiteral("1-Query"),
                                QStringLiteral("2-Variable"), QStringLiteral("3-Expression"),
                                QStringLiteral("4-OLE")},
                               ListHeight::AllEntries);
    // The box has a fixed-pitch font, a fixed height of 70 and a scroll bar that always shows. Its
    // Enter key is handled in eventFilter.
    txtValue = textBox(definition, "txtValue");
    txtValue->setFont(QFont(QStringLiteral("Courier New"), 9));
    txtValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtValue->setFixedHeight(70);
    cmdValueBuilder = button(QStringLiteral("V"), definition, "cmdValueBuilder");
    cmdValueBuilder->setToolTip(QStringLiteral("Value Builder"));
    cmdQueryBuilder = button(QStringLiteral("Q"), definition, "cmdQueryBuilder");
    cmdQueryBuilder->setToolTip(QStringLiteral("Query Builder"));
    for (QPushButton* b : {cmdValueBuilder, cmdQueryBuilder})
        b->setFixedSize(22, 20);
    // This box and the Cross Tab frame start hidden. fill still loads the field's values into
    // them.
    txtExcelCol = lineEdit(definition, "txtExcelCol");
    txtExcelCol->hide();
    fraCrossTab = dialogkit::frame(QStringLiteral("Cross Tab"), definition);
    cbCrosstabRole = dropDownList(fraCrossTab, "cbCrosstabRole",
                                  {QStringLiteral("0-None"), QStringLiteral("1-Column Header"),
                                   QStringLiteral("2-Row Header"), QStringLiteral("3-Cell Item")},
                                  ListHeight::AllEntries);
    txtCrossValues = lineEdit(fraCrossTab, "txtCrossValues");
    fraCrossTab->hide();

    QGridLayout* d = frame.grid;
    addLabelled(d, 1, 4, QStringLiteral("Type:"), cbFieldType);
    addLabelled(d, 2, 0, QStringLiteral("Width:"), txtWidth);
    addLabelled(d, 2, 2, QStringLiteral("Height:"), txtHeight);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(2);
    valueRow->addWidget(txtValue);
    auto* builders = new QVBoxLayout;
    builders->setSpacing(2);
    builders->addWidget(cmdValueBuilder);
    builders->addWidget(cmdQueryBuilder);
    builders->addStretch();
    valueRow->addLayout(builders);
    QLabel* valueLabel = label(QStringLiteral("Value:"), definition);
    valueLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    d->addWidget(valueLabel, 3, 0);
    // The value row spans columns 1 to 5. Column 5 carries the grid's stretch, so extra width goes
    // to the value box.
    d->addLayout(valueRow, 3, 1, 1, 5);
    d->setColumnStretch(5, 1);

    // Text
    const GridFrame textFrame = gridFrame(QStringLiteral("Text"), this);
    QGroupBox* text = textFrame.frame;
    cbHorzAlign = dropDownList(
        text, "cbHorzAlign",
        {QStringLiteral("0-Left"), QStringLiteral("1-Center"), QStringLiteral("2-Right")},
        ListHeight::AllEntries);
    cbVertAlign = dropDownList(
        text, "cbVertAlign",
        {QStringLiteral("0-Top"), QStringLiteral("1-Middle"), QStringLiteral("2-Bottom")},
        ListHeight::AllEntries);
    cbCase = dropDownList(text, "cbCase",
                          {QStringLiteral("0-No Change"), QStringLiteral("1-UPPER CASE"),
                           QStringLiteral("2-lower case"), QStringLiteral("3-Sentence case"),
                           QStringLiteral("4-Title Case"), QStringLiteral("5-Name SURNAME")},
                          ListHeight::AllEntries);
    // The list can be edited, so a format typed by hand is kept as well as the listed ones.
    txtTextFormat = editableList(
        text, "txtTextFormat",
        {QStringLiteral("#,###"), QStringLiteral("#,##0"), QStringLiteral("#,##0.0#"),
         QStringLiteral("#,##0.#0"), QStringLiteral("dd/mm/yy"), QStringLiteral("dd/mm/yyyy"),
         QStringLiteral("dd/mm/yyyy hh:mm"), QStringLiteral("DATETEXT"),
         QStringLiteral("NUMBERTEXT"), QStringLiteral("NUMBERTEXTORDER"), QStringLiteral("NOCR")},
        ListHeight::AllEntries);
    lblTextColor = colorLabel(text, "lblTextColor");
    lblFontName = new ClickLabel(text);
    lblFontName->setObjectName(QStringLiteral("lblFontName"));
    lblFontName->setFrameShape(QFrame::Panel);
    lblFontName->setFrameShadow(QFrame::Sunken);
    lblFontName->setCursor(Qt::PointingHandCursor);
    lblFontName->setFixedHeight(24);
    lblFontName->setMinimumWidth(120);
    txtAngle = numberBox(text, "txtAngle", 4);
    dialognumbers::markNumberBox(txtAngle, QStringLiteral("Angle"));
    chkMultiLine = checkBox(QStringLiteral("Multiline"), text, "chkMultiLine");
    chkNoClip = checkBox(QStringLiteral("No Clip"), text, "chkNoClip");
    chkWordBreak = checkBox(QStringLiteral("Word Break"), text, "chkWordBreak");
    chkExpandTabs = checkBox(QStringLiteral("Expand Tabs"), text, "chkExpandTabs");
    QGridLayout* t = textFrame.grid;
    addLabelled(t, 0, 0, QStringLiteral("Horz. Align:"), cbHorzAlign);
    addLabelled(t, 1, 0, QStringLiteral("Vert. Align:"), cbVertAlign);
    addLabelled(t, 2, 0, QStringLiteral("Change Case"), cbCase);
    addLabelled(t, 3, 0, QStringLiteral("Format:"), txtTextFormat);
    addLabelled(t, 4, 0, QStringLiteral("Color:"), lblTextColor);
    addLabelled(t, 5, 0, QStringLiteral("Font:"), lblFontName);
    addLabelled(t, 6, 0, QStringLiteral("Angle:"), txtAngle);
    auto* flags = new QGridLayout;
    flags->addWidget(chkMultiLine, 0, 0);
    flags->addWidget(chkNoClip, 0, 1);
    flags->addWidget(chkWordBreak, 1, 0);
    flags->addWidget(chkExpandTabs, 1, 1);
    t->addLayout(flags, 7, 0, 1, 2);

    // Border and fill
    QGroupBox* border = makeLineFrame(QStringLiteral("Border"), drawStyleItems(), txtDrawWidth,
                                      lblForeColor, cbDrawStyle);
    QGroupBox* fillFrame = makeFillFrame(lblFillColor, cbFillStyle);

    // Events
    QGroupBox* events = dialogkit::frame(QStringLiteral("Events"), this);
    fraEvents = events;
    chkRaisePostEvent = checkBox(QStringLiteral("Raise Post Event"), events, "chkRaisePostEvent");
    txtRaisePostEventParameter = numberBox(events, "txtRaisePostEventParameter", 4);
    // As wide as the other number boxes: nothing in its row stretches it.
    txtRaisePostEventParameter->setFixedWidth(txtRaisePostEventParameter->maximumWidth());
    auto* e = new QHBoxLayout(events);
    e->addWidget(chkRaisePostEvent);
    e->addSpacing(12);
    e->addWidget(label(QStringLiteral("Event Param:"), events));
    e->addWidget(txtRaisePostEventParameter);
    e->addStretch();

    // Border, fill and events beside the text: below each other, the dialog would be
    // taller than a screen of 800 x 600 holds.
    auto* right = new QVBoxLayout;
    right->addWidget(border);
    right->addWidget(fillFrame);
    right->addWidget(events);
    right->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(text, 3);
    middle->addLayout(right, 2);

    // Add-ins
    auto* a = new QHBoxLayout;
    // The first add-in button is made once, in front of the stretch. buildAddinButtons inserts the
    // others after it and deletes only buttons after the first, so this button and its connection
    // survive every refill.
    picAddins = panel(this, "picAddins", a);
    a->setContentsMargins(9, 0, 0, 0);
    a->setSpacing(4);
    a->addStretch();
    QPushButton* first = button(QStringLiteral("Addin"), picAddins, "cmdAddin0");
    a->insertWidget(0, first);
    cmdAddin.push_back(first);
    connect(first, &QPushButton::clicked, this, [this] { cmdAddin_Click(0); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(definition);
    layout->addLayout(middle);
    layout->addWidget(picAddins);
    layout->addWidget(buttonStrip());
    // With a fixed-size constraint the dialog follows its contents, so hiding the add-in panel
    // makes the dialog shorter.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(560);

    // write copies a control's value only when that control is marked, so each editable control is
    // watched here.
    for (QLineEdit* box :
         {txtLeft, txtTop, txtWidth, txtHeight, txtAngle, txtDrawWidth, txtRaisePostEventParameter})
        watch(box);
    watch(txtValue);
    for (QCheckBox* box :
         {chkVisible, chkMultiLine, chkNoClip, chkWordBreak, chkExpandTabs, chkRaisePostEvent})
        watch(box);
    for (QComboBox* list :
         {cbFieldType, cbHorzAlign, cbVertAlign, cbCase, cbDrawStyle, cbFillStyle})
        watch(list);
    // The format box and the font label are marked by this file's own code instead: the
    // connections below and lblFontName_Click.
    reserveMark(txtTextFormat);
    reserveMark(lblFontName);
    // The format box marks on every change of its text, typed or picked.
    connect(txtTextFormat, &QComboBox::editTextChanged, this, [this] { mark(txtTextFormat); });
    connect(txtTextFormat, &QComboBox::activated, this, [this] { mark(txtTextFormat); });
    for (ColorLabel* label : {lblTextColor, lblForeColor, lblFillColor})
        watchColor(label);
    connect(lblFontName, &ClickLabel::clicked, this, [this] { lblFontName_Click(); });
    connect(cmdQueryBuilder, &QPushButton::clicked, this, [this] { cmdQueryBuilder_Click(); });
    connect(cmdValueBuilder, &QPushButton::clicked, this, [this] { cmdValueBuilder_Click(); });
}

void frmFieldProperties::fill(IVorObject& primary)
{
    // The cast to a reference throws std::bad_cast if the object is not a VorField.
    auto& field = dynamic_cast<VorField&>(primary);
    buildAddinButtons();
    // The add-ins edit a fresh working cache. If the field has no extended properties, the cache
    // starts empty, and nothing reaches the field until write.
    m_working = std::make_shared<PropertyCache>();
    const VorObject& o = field.VorObj();
    if (o.ExtentedProperties)
        m_working->CopyFrom(o.ExtentedProperties.get());

    txtName->setText(o.Name);
    txtLeft->setText(QString::number(o.Left()));
    txtTop->setText(QString::number(o.Top()));
    txtWidth->setText(QString::number(o.Width()));
    txtHeight->setText(QString::number(o.Height()));
    tick(chkVisible, o.Visible);
    choose(cbFieldType, field.FieldType);
    txtValue->setText(field.Value());
    choose(cbCrosstabRole, field.CrossTabRole);
    txtCrossValues->setText(field.CrossTabValues);
    txtExcelCol->setText(QString::number(field.ExcelCol));
    choose(cbHorzAlign, field.HorzAlign);
    choose(cbVertAlign, field.VertAlign);
    choose(cbCase, field.CaseFormat);
    // setEditText shows the field's format even when it is none of the listed entries.
    txtTextFormat->setEditText(field.TextFormat);
    lblTextColor->setColor(field.TextColor);
    // The font is edited on a copy. write copies it back only when the font label is marked.
    field.TextFont().CopyTo(m_editFont);
    showFont(field.TextColor);
    txtAngle->setText(QString::number(field.FontAngle));
    tick(chkMultiLine, field.MultiLine);
    tick(chkNoClip, field.NoClip);
    tick(chkWordBreak, field.WordBreak);
    tick(chkExpandTabs, field.ExpandTabs);
    txtDrawWidth->setText(QString::number(o.DrawWidth));
    lblForeColor->setColor(o.ForeColor);
    choose(cbDrawStyle, o.DrawStyle);
    lblFillColor->setColor(o.FillColor);
    choose(cbFillStyle, o.FillStyle);
    tick(chkRaisePostEvent, field.RaisePostEvent);
    txtRaisePostEventParameter->setText(field.RaisePostEventParameter);
}

void frmFieldProperties::showFont(qint32 color)
{
    lblFontName->setFont(toQFont(m_editFont));
    lblFontName->setText(m_editFont.Name);
    QPalette p = lblFontName->palette();
    p.setColor(QPalette::WindowText, richedit::colorFromLong(color));
    lblFontName->setPalette(p);
}

QWidget* frmFieldProperties::markCaption(QWidget* control) const
{
    // The first add-in button holds the mark of every add-in: all their captions show it.
    if (!cmdAddin.empty() && control == cmdAddin[0])
        return picAddins;
    return ObjectPropertyDialog::markCaption(control);
}

// This runs on every fill. It clears the entries and drops every button except the first, then
// asks each add-in again.
void frmFieldProperties::buildAddinButtons()
{
    m_entries.clear();
    while (cmdAddin.size() > 1) {
        delete cmdAddin.back();
        cmdAddin.pop_back();
    }
    const Vorbook::AddinList* addins = m_report ? m_report->Addins() : nullptr;
    if (addins) {
        // An add-in entry needs both a CAPTION and a KEY. A key that vb::equalsText finds already
        // taken is dropped, so the first one wins: if add-ins 1 and 2 both offer key X, only
        // add-in 1's button appears.
        for (int index = 1; index <= addins->count(); ++index) {
            try {
                vb::Object* addin = addinObject(*addins, index);
                if (!addin)
                    continue;
                const vb::Variant result =
                    addin->invoke(QStringLiteral("InitFieldProperties"), vb::CallType::Method, {});
                for (PropertyCache* entry : entriesOf(result)) {
                    const QString key = entryText(*entry, "KEY");
                    if (entryText(*entry, "CAPTION").isEmpty() || key.isEmpty())
                        continue;
                    const bool taken =
                        std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) {
                            return vb::equalsText(entryText(*e, "KEY"), key);
                        });
                    if (taken)
                        continue;
                    auto copy = std::make_shared<PropertyCache>();
                    copy->CopyFrom(entry);
                    // ADDININDEX records which add-in gave the entry, so a click can find that
                    // add-in again later.
                    copy->Add(QStringLiteral("ADDININDEX"), vb::Variant::fromLong(index));
                    m_entries.push_back(std::move(copy));
                }
            } catch (const vb::Error&) {
                // An add-in that fails offers no buttons.
            }
        }
    }
    // With no entries the panel is hidden, and the kept first button is hidden along with it.
    if (m_entries.empty()) {
        picAddins->hide();
        return;
    }
    auto* row = static_cast<QHBoxLayout*>(picAddins->layout());
    // Button i shows entry i. After the pruning above only button 0 exists, so each later button
    // is created here and inserted at position i, in front of the stretch. This keeps cmdAddin and
    // m_entries the same length.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0) {
            const QByteArray name = QStringLiteral("cmdAddin%1").arg(i).toLatin1();
            QPushButton* next = button(QString(), picAddins, name.constData());
            row->insertWidget(int(i), next);
            cmdAddin.push_back(next);
            connect(next, &QPushButton::clicked, this, [this, i] { cmdAddin_Click(i); });
        }
        cmdAddin[i]->setText(entryText(*m_entries[i], "CAPTION"));
        cmdAddin[i]->show();
    }
    picAddins->show();
}

// An index past the entries, or a report without add-ins, does nothing.
void frmFieldProperties::cmdAddin_Click(size_t index)
{
    if (index >= m_entries.size() || !m_report || !m_report->Addins())
        return;
    try {
        const PropertyCache& entry = *m_entries[index];
        const qint32 addinIndex = vb::toLong(entry.Item(QStringLiteral("ADDININDEX"))->Value());
        vb::Object* addin = addinObject(*m_report->Addins(), addinIndex);
        if (!addin)
            return;
        if (!m_working)
            m_working = std::make_shared<PropertyCache>();
        auto props = std::make_shared<PropertyCache>();
        props->CopyFrom(m_working.get());
        // The add-in gets a copy of the working cache and the entry's KEY. If it cancels, the
        // working cache is never touched.
        vb::Variant args[2] = {vb::Variant::fromObject(props),
                               vb::Variant(entryText(entry, "KEY"))};
        const vb::Variant result =
            addin->invoke(QStringLiteral("FieldProperties"), vb::CallType::Method, args);
        // Only a Boolean true counts as confirmation. A Long 1, for example, is treated as cancel.
        const bool confirmed = result.isBool() && vb::toBool(result);
        auto* kept =
            dynamic_cast<PropertyCache*>(args[0].isObject() ? args[0].object().get() : nullptr);
        if (!confirmed || !kept)
            return;
        // Added or overwritten by name; what the add-in removed stays.
        m_working->CopyFrom(kept, false);
        // Marking the first add-in button is what makes write store the working cache.
        mark(cmdAddin[0]);
    } catch (const vb::Error&) {
        // The add-in's failure changes nothing.
    }
}

// The value and the type are marked here explicitly so that write stores both of them.
void frmFieldProperties::setBuiltValue(const QString& value, int fieldType)
{
    txtValue->setText(value);
    cbFieldType->setCurrentIndex(fieldType);
    mark(txtValue);
    mark(cbFieldType);
}

void frmFieldProperties::cmdQueryBuilder_Click()
{
    bool connected = false;
    try {
        // A vb::Error from dbData is treated the same as having no connection.
        connected = m_report && m_report->dbData(true) != nullptr;
    } catch (const vb::Error&) {
    }
    if (!connected) {
        showMessage(m_report ? noConnectionMessage(*m_report)
                             : QStringLiteral("Report does not have a valid connection!"));
        return;
    }
    if (!m_services.queryBuilder)
        return;
    // A field's value is a query of exactly one column.
    const QString built = m_services.queryBuilder(this, *m_report, txtValue->text(), 1, 1);
    // An empty result means the builder was cancelled, and the value box keeps its text.
    if (!built.isEmpty())
        setBuiltValue(built, 1);
}

void frmFieldProperties::cmdValueBuilder_Click()
{
    if (!m_services.valueBuilder || !m_report)
        return;
    // The value builder gets the group of the objects' parent section, or null when there is no
    // section.
    VorGroup* group =
        m_objects && m_objects->ParentSection ? m_objects->ParentSection->ParentGroup : nullptr;
    const QString built = m_services.valueBuilder(this, *m_report, group, txtValue->text());
    if (!built.isEmpty())
        setBuiltValue(built, 2);
}

void frmFieldProperties::lblFontName_Click()
{
    qint32 color = lblTextColor->color();
    qint32 dc = 0;
    qint32 owner = 0;
    qint32 minSize = 0;
    qint32 maxSize = 0;
    const qint32 target = m_report ? m_report->TargetDevice : 0;
    // For example, TargetDevice 1 offers printer fonts only, 2 offers screen fonts only, and any
    // other value offers both.
    qint32 flags = target == 1   ? KelFont::CF_PRINTERFONTS
                   : target == 2 ? KelFont::CF_SCREENFONTS
                                 : KelFont::CF_SCREENFONTS | KelFont::CF_PRINTERFONTS;
    const KelFont::Chooser chooser =
        m_services.fontChooser ? m_services.fontChooser : FontChooserDialog::chooser();
    if (!m_editFont.Choose(chooser, dc, owner, color, minSize, maxSize, flags))
        return;
    // The text colour label is marked only if the chooser changed the colour. The font label is
    // marked on every confirmed choice, even if the font is unchanged.
    if (color != lblTextColor->color()) {
        lblTextColor->setColor(color);
        mark(lblTextColor);
    }
    showFont(color);
    mark(lblFontName);
}

bool frmFieldProperties::check()
{
    if (!checkNumeric(txtAngle, QStringLiteral("Angle must be numeric!")))
        return false;
    // The angle becomes a whole number of tenths of a degree below a full turn.
    double angle = vb::roundHalfEven(dialognumbers::read(txtAngle->text()).value_or(0));
    if (angle < 0 || angle >= 3600)
        angle = 0;
    m_angle = qint32(angle);
    const QString normalised = QString::number(m_angle);
    // The box is rewritten to show the value write will store, so 12.5 becomes 12.
    if (txtAngle->text() != normalised)
        txtAngle->setText(normalised);
    return checkGeometry(txtLeft, txtTop, txtWidth, txtHeight, txtDrawWidth);
}

void frmFieldProperties::write(IVorObject& obj)
{
    auto& field = dynamic_cast<VorField&>(obj);
    VorObject& o = field.VorObj();
    // Geometry, border and fill go through the base's helpers. Every other property is written
    // only when its control is marked.
    writeGeometry(txtLeft, o, &VorObject::setLeft);
    writeGeometry(txtTop, o, &VorObject::setTop);
    writeGeometry(txtWidth, o, &VorObject::setWidth);
    writeGeometry(txtHeight, o, &VorObject::setHeight);
    if (isMarked(chkVisible))
        o.Visible = ticked(chkVisible) ? 1 : 0;
    if (isMarked(cbFieldType))
        field.FieldType = cbFieldType->currentIndex();
    if (isMarked(txtValue))
        field.setValue(txtValue->text());
    if (isMarked(cbHorzAlign))
        field.HorzAlign = cbHorzAlign->currentIndex();
    if (isMarked(cbVertAlign))
        field.VertAlign = cbVertAlign->currentIndex();
    if (isMarked(cbCase))
        field.CaseFormat = cbCase->currentIndex();
    if (isMarked(txtTextFormat))
        field.TextFormat = txtTextFormat->currentText();
    if (isMarked(lblTextColor))
        field.TextColor = lblTextColor->color();
    if (isMarked(lblFontName))
        m_editFont.CopyTo(field.TextFont());
    if (isMarked(txtAngle))
        field.FontAngle = m_angle;
    if (isMarked(chkMultiLine))
        field.MultiLine = ticked(chkMultiLine) ? 1 : 0;
    if (isMarked(chkNoClip))
        field.NoClip = ticked(chkNoClip) ? 1 : 0;
    if (isMarked(chkWordBreak))
        field.WordBreak = ticked(chkWordBreak) ? 1 : 0;
    if (isMarked(chkExpandTabs))
        field.ExpandTabs = ticked(chkExpandTabs) ? 1 : 0;
    writeBorderAndFill(o, txtDrawWidth, lblForeColor, cbDrawStyle, lblFillColor, cbFillStyle);
    if (isMarked(chkRaisePostEvent))
        field.RaisePostEvent = ticked(chkRaisePostEvent) ? 1 : 0;
    if (isMarked(txtRaisePostEventParameter))
        field.RaisePostEventParameter = txtRaisePostEventParameter->text();
    // cmdAddin[0] always exists: the constructor makes it and buildAddinButtons never removes it.
    if (isMarked(cmdAddin[0])) {
        // A new cache rather than the old one refilled, so that the undo entry's
        // snapshot keeps the properties as they were.
        auto props = std::make_shared<PropertyCache>();
        props->CopyFrom(m_working.get());
        o.ExtentedProperties = std::move(props);
    }
}

bool frmFieldProperties::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the value box presses Update; Ctrl+Enter starts a new line.
    if (watched == txtValue && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true uses up the key either way. A plain Enter never reaches the box, even
        // when Update is disabled.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier)
                txtValue->insertPlainText(QStringLiteral("\n"));
            else if (cmdUpdate->isEnabled())
                cmdUpdate->click();
            return true;
        }
    }
    return ObjectPropertyDialog::eventFilter(watched, event);
}

// The base dialog's exec loads the objects, runs the dialog and returns its result.
bool ShowFieldProperties(Vorbook& report, VorObjects& objects, QWidget* parent,
                         const DialogServices& services)
{
    frmFieldProperties dlg(parent, services);
    return dlg.exec(report, objects);
}
