#pragma once

#include <QPlainTextEdit>

// A script box of the property dialogs: plain text in a fixed-pitch font, with the
// members the dialogs use of the script editor control (Script, DblClick), so that
// control can take its place without touching the dialogs.
class ScriptBox : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit ScriptBox(QWidget* parent = nullptr);

    QString Script() const { return toPlainText(); }
    void setScript(const QString& text) { setPlainText(text); }

Q_SIGNALS:
    void DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
