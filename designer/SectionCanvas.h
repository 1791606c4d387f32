#pragma once

#include "editing/EditTypes.h"
#include "objects/ImageCanvas.h"

#include <QWidget>

class DataTypeDefaults;
class IVorObject;
class Vorbook;
class SectionCanvas;
namespace editing {
class ReportEditor;
}

// The retained image of one section canvas: the model's canvas interface over an
// image, with what the designer adds to it: the red page-edge line drawn whenever it
// is cleared, the rubber bands of mouse gestures, and a pointer the widget shows.
class DesignerCanvas : public ImageCanvas
{
public:
    explicit DesignerCanvas(SectionCanvas& widget);

    Vorbook* ParentReport = nullptr;
    // Where the last right-button press was, in unrounded millimetres; Paste puts the
    // clipboard's objects there.
    float PasteX = 0;
    float PasteY = 0;

    // Clears the image and draws the page-edge line (nothing more without a report).
    void Cls() override;
    // The model's view of the editor's gesture here: a gesture that starts picks its
    // rubber band; writing 0 erases the band of the gesture being left.
    void setStatus(qint32 status) override;
    void setMousePointer(qint32 pointer) override;

    // The rubber bands, drawn inverted from the anchor point to P, so drawing one
    // twice takes it away again.
    void DrawRubberRect(float X, float Y);
    void DrawRubberLine(float X, float Y);
    void DrawRubberEllipse(float X, float Y);
    // The rubber band a gesture shows: the box of a new field, rich text or rectangle,
    // the ellipse of a circle, a line, or the dotted rectangle of a selection.
    enum class Band
    {
        None,
        Box,
        Ellipse,
        Line,
        Selection
    };
    static Band bandFor(editing::Tool tool, editing::Gesture gesture);
    Band band() const { return m_band; }
    // Draws the band of the gesture at P (a second drawing takes it away again), and
    // shows it (drawBand leaves that to the caller).
    void DrawRubberBand(float X, float Y);
    void drawBand(float X, float Y);

    float anchorX = 0, anchorY = 0; // press point of the gesture, whole millimetres
    float lastX = 0, lastY = 0;     // where the rubber band was last drawn

private:
    void rubberPen(bool dotted);
    SectionCanvas& m_widget;
    Band m_band = Band::None;
};

// The canvas of one band: shows the retained image and turns the mouse and the arrow
// keys into edits of the section's objects. Points are millimetres from the section's
// top-left corner.
class SectionCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit SectionCanvas(QWidget* parent = nullptr);
    ~SectionCanvas() override;

    DesignerCanvas& canvas() { return m_canvas; }
    VorObjects* VorObjs() const { return m_canvas.VorObjs(); }
    void setVorObjs(VorObjects* objs) { m_canvas.setVorObjs(objs); }
    void setParentReport(Vorbook* report) { m_canvas.ParentReport = report; }
    // The editor of the report shown: the canvas hands it its mouse and keys.
    void setEditor(editing::ReportEditor* editor) { m_editor = editor; }
    editing::ReportEditor* editor() const { return m_editor; }
    // Row 0 sizes a field or rich-text object made with one click; 25 x 5 without.
    void setDataTypeDefaults(const DataTypeDefaults* defaults) { m_defaults = defaults; }
    Vorbook* ParentReport() const { return m_canvas.ParentReport; }

    void Cls() { m_canvas.Cls(); }
    void DrawAll() { m_canvas.DrawAll(); }
    void DrawRuler(float x, int mode) { m_canvas.DrawRuler(x, mode); }
    void Refresh() { m_canvas.Refresh(); }
    // The object model's mode code of the gesture here (0 idle).
    qint32 Status() const { return m_canvas.Status(); }
    // Lets go of the section's objects and the report; the image is cleared.
    void Destroy();

    // The millimetres of a point on the widget, and back (pixels of the image).
    float toMillimetresX(double px) const;
    float toMillimetresY(double py) const;
    int toPixelsY(double mm) const;

    // Editing commands of the window on this section.
    std::shared_ptr<IVorObject> SelectedObject() const;
    void setSelectedObject(const std::shared_ptr<IVorObject>& obj);
    void SelectAll(bool fpSelected, bool fpFields, bool fpLines, bool fpRects, bool fpCircles,
                   bool fpRTFs);
    bool DeleteSelectedObjects();
    bool Cut();
    void Copy();
    bool Paste();
    void RepositionObject(bool BringToFront);
    // The arrow keys (see editing::ReportEditor::keyCommand).
    void keyCommand(Qt::Key key, Qt::KeyboardModifiers modifiers);

    // The screen-wide pointer of an armed creation tool goes back to the default.
    static void resetToolCursor();

    // Mouse events as the canvas sees them (buttons 1 left, 2 right, 4 middle; Shift 1,
    // Ctrl 2, Alt 4), in millimetres; tests drive the canvas through these as well. A
    // move's `button` is the buttons held during it: with none, a gesture ends (its
    // release went elsewhere) and nothing is moved.
    void mousePress(int button, int shift, float x, float y);
    void mouseMove(int button, int shift, float x, float y);
    void mouseRelease(int button, int shift, float x, float y);
    // Ends the editor's gesture, in whichever section it runs, as its release at the
    // last point would (see editing::ReportEditor::endGesture).
    void endGesture();

Q_SIGNALS:
    void SelChanged();
    void ShowMenu();
    void DblClick();
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class DesignerCanvas;
    void applyPointer(qint32 pointer);
    // What the window hears once a gesture has ended.
    void gestureEnded(editing::Gesture gesture);

    DesignerCanvas m_canvas;
    editing::ReportEditor* m_editor = nullptr;
    const DataTypeDefaults* m_defaults = nullptr;
    int m_largestWidth = 0;
    int m_largestHeight = 0;
};

// Mouse buttons and modifier keys as the canvas counts them.
int vbButton(Qt::MouseButton button);
int vbButtons(Qt::MouseButtons buttons);
int vbShift(Qt::KeyboardModifiers modifiers);
