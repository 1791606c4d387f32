#pragma once

#include "dialogs/DialogServices.h"
#include "objects/VorObject.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <limits>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class VorGroup;
class VorObject;
class VorObjects;
class Vorbook;

// A label that reports clicks.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A label that shows a colour as its background.
class ColorLabel : public ClickLabel
{
    Q_OBJECT
public:
    explicit ColorLabel(QWidget* parent = nullptr);
    // Colours as the report keeps them: red in the low byte.
    qint32 color() const { return m_color; }
    void setColor(qint32 rgb);

private:
    qint32 m_color = 0;
};

// A colour label named `name` (the name its dialog's tests find it by).
ColorLabel* colorLabel(QWidget* parent, const char* name);

// The frame of the pen ("Border", or "Line") with the boxes txtDrawWidth, lblForeColor and
// cbDrawStyle under "Width:", "Color:" and "Style:", and the frame "Fill" with lblFillColor
// and cbFillStyle under "Color:" and "Style:": the same frames in the object dialogs and the
// field defaults, which list the style first (`StyleRow::First`).
enum class StyleRow
{
    Last,
    First
};
struct LineStyleFrame
{
    QGroupBox* frame = nullptr;
    QLineEdit* width = nullptr;
    ColorLabel* color = nullptr;
    QComboBox* style = nullptr;
};
LineStyleFrame lineStyleFrame(QWidget* parent, const QString& title, const QStringList& styles,
                              StyleRow styleRow = StyleRow::Last);
struct FillStyleFrame
{
    QGroupBox* frame = nullptr;
    ColorLabel* color = nullptr;
    QComboBox* style = nullptr;
};
FillStyleFrame fillStyleFrame(QWidget* parent, StyleRow styleRow = StyleRow::Last);

// The pieces every property dialog shares: the help key, the colour labels, the
// message box, the list items and the readings of numeric boxes.
class PropertyDialogBase : public QDialog
{
    Q_OBJECT
public:
    PropertyDialogBase(QWidget* parent, DialogServices services, const QString& helpTopic);

    QPushButton* cmdHelp = nullptr;

    // The line-style list items of the field, rich-text and default-shape dialogs, and
    // the fill-style list of all of them.
    static QStringList drawStyleItems();
    static QStringList fillStyleItems();

protected:
    // F1 on release, whichever control has the focus, opens the help page.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Makes the dialog see the keys of every control below it (call after building
    // controls, again after adding some).
    void watchKeys();

    void showHelp();
    void showMessage(const QString& text);
    // Opens the colour dialog on the label; true (with the label recoloured) when the
    // user confirmed.
    bool pickColor(ColorLabel* label);
    // The frame of the pen ("Border", or "Line"): "Width:", "Color:" and "Style:" with the
    // boxes txtDrawWidth, lblForeColor and cbDrawStyle; and the frame "Fill" with
    // lblFillColor and cbFillStyle.
    QGroupBox* makeLineFrame(const QString& title, const QStringList& styles, QLineEdit*& width,
                             ColorLabel*& color, QComboBox*& style);
    QGroupBox* makeFillFrame(ColorLabel*& color, QComboBox*& style);

    DialogServices m_services;
    QString m_helpTopic;
};

// The protocol of the dialogs that edit the selected objects of one kind in a section:
// controls marked when the user changes them, Update/Apply checking the typed numbers,
// one "MODIFY" undo entry per apply, the marked properties written to every selected
// object of the kind and the name to the primary one, the report marked dirty and the
// section redrawn.
class ObjectPropertyDialog : public PropertyDialogBase
{
    Q_OBJECT
public:
    ObjectPropertyDialog(QWidget* parent, DialogServices services, const QString& caption,
                         const QString& helpTopic, IVorObject::Kind kind);

    // Fills the controls from the primary object of the collection (which must be of
    // the dialog's kind), clears the marks and disables Update and Apply. Errors while
    // filling rise to the caller.
    void load(Vorbook& report, VorObjects& objects);
    // Shows the dialog modally until Update or Cancel; true when an apply wrote.
    bool exec(Vorbook& report, VorObjects& objects);
    using PropertyDialogBase::exec; // not hidden by the one above (clang's -Woverloaded-virtual)

    bool changed() const { return m_changed; }
    bool isMarked(const QWidget* control) const;

    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdClose = nullptr;
    QLineEdit* txtName = nullptr;

protected:
    // Filled from the primary object; after it every mark is cleared.
    virtual void fill(IVorObject& primary) = 0;
    // The apply checks in order; false after the failing box's message (with the
    // focus in it).
    virtual bool check() = 0;
    // Writes the marked properties to one object in the dialog's order. Raises when the
    // object refuses a value; `failedBox` then names the box being written.
    virtual void write(IVorObject& obj) = 0;

    // Marks a control: its property is written on the next apply. The mark shows: the
    // control's caption turns bold until the dialog is loaded again.
    void mark(QWidget* control);
    // The widget whose bold text shows a control's mark: the caption before it in its row
    // (a grid's row or a row of boxes), a button's own text. A dialog may name another.
    virtual QWidget* markCaption(QWidget* control) const;
    // A control the dialog's own code marks (watch() does this for the rest): its caption
    // is sized for the bold text from the start, so a mark does not shift the layout.
    void reserveMark(QWidget* control);
    // Watch a control: a change marks it and enables Update and Apply.
    void watch(QLineEdit* box);
    void watch(QPlainTextEdit* box);
    void watch(QCheckBox* box);
    void watch(QComboBox* list);
    void watchColor(ColorLabel* label);
    void enableButtons(bool on);
    QWidget* buttonStrip();

    // The range of whole millimetres.
    static constexpr qint64 LongMin = std::numeric_limits<qint32>::min();
    static constexpr qint64 LongMax = std::numeric_limits<qint32>::max();

    // Checks: the box holds a number as typed on this desktop (dialognumbers::read),
    // else its message with the form expected.
    bool checkNumeric(QLineEdit* box, const QString& message);
    // Refusals of numbers the objects cannot hold (checked after the numeric checks):
    // the box's number as a whole number within [min, max], else a message naming
    // `what`; a box that holds no number is refused as checkNumeric refuses it.
    bool checkWhole(QLineEdit* box, const QString& what, qint64 min, qint64 max);
    // The box's number as a whole number, halves to even; only after checkWhole passed.
    static qint32 wholeNumber(const QLineEdit* box);
    // Writes the marked boxes of the "Border" and "Fill" frames, in that order.
    void writeBorderAndFill(VorObject& o, const QLineEdit* width, const ColorLabel* color,
                            const QComboBox* style, const ColorLabel* fillColor,
                            const QComboBox* fillStyle) const;
    // The checks of the left, top, width and height boxes (numbers, with their
    // messages, then whole millimetres an object can hold), and of a marked line-width
    // box (a whole number from 0 to 255).
    bool checkGeometry(QLineEdit* left, QLineEdit* top, QLineEdit* width, QLineEdit* height,
                       QLineEdit* drawWidth);
    // Writes a marked geometry box's whole number through one of the object's setters.
    void writeGeometry(QLineEdit* box, VorObject& obj, void (VorObject::*set)(qint32));
    static bool ticked(const QCheckBox* box);
    static void tick(QCheckBox* box, qint32 value);
    static void choose(QComboBox* list, qint32 position);

    // The box whose number write() is storing, so that a value an object refuses is
    // reported with the focus in its box.
    QLineEdit* failedBox = nullptr;
    Vorbook* m_report = nullptr;
    VorObjects* m_objects = nullptr;

private:
    bool applyChanges(bool closeAfter);
    // Writes to copies of the selected objects first, so that a value one of them
    // refuses stops the apply before anything is written.
    bool trialWrite();
    std::vector<IVorObjectPtr> selectedOfKind() const;

    // Shows or clears the mark on a control's caption.
    void showMark(QWidget* control, bool on);

    IVorObject::Kind m_kind;
    IVorObjectPtr m_primary;
    bool m_changed = false;
    // The controls that can be marked, and the captions sized for a mark already.
    std::vector<QWidget*> m_markable;
    std::vector<QPointer<QWidget>> m_reserved;
    // The captions that show a mark now.
    std::vector<QPointer<QWidget>> m_shownMarks;
};
