#pragma once

#include "viewer/Viewer.h"

#include <QWidget>

class QMenuBar;

// Vorpane's one window: a File menu to open a report and leave, and under it the viewer
// control filling the rest, and the Open dialog.
class frmViewer : public QWidget
{
    Q_OBJECT
public:
    // The viewer control gets `services` (the engine's where left out).
    explicit frmViewer(QWidget* parent = nullptr, ViewerServices services = {});

    // Opens the report a command line names: one pair of surrounding double quotes
    // is dropped; an empty text asks for a file.
    void OpenFile(QString path);

    QMenuBar* menuBar() const { return m_menuBar; }
    Viewer* Viewer1;

    // The program's name, the title of its messages.
    static QString programName() { return QStringLiteral("Vorpane"); }
    // The command line of the process: every argument after the program name, joined
    // by blanks, so a path with blanks needs no quotes.
    static QString commandLine(const QStringList& arguments);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QMenuBar* m_menuBar;
    QString m_path; // as handed to the control, the start of the title
};
