#pragma once

#include "viewer/Viewer.h"

#include <QWidget>

// Vorpane's one window: the viewer control filling it, and the Open dialog.
class frmViewer : public QWidget
{
    Q_OBJECT
public:
    // The viewer control gets `services` (the engine's where left out).
    explicit frmViewer(QWidget* parent = nullptr, ViewerServices services = {});

    // Opens the report a command line names: one pair of surrounding double quotes
    // is dropped; an empty text asks for a file.
    void OpenFile(QString path);

    Viewer* Viewer1;

    // The program's name, the title of its messages.
    static QString programName() { return QStringLiteral("Vorpane"); }
    // The command line of the process: every argument after the program name, joined
    // by blanks, so a path with blanks needs no quotes.
    static QString commandLine(const QStringList& arguments);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_path; // as handed to the control, the start of the title
};
