#pragma once

#include "platform/vb/Collection.h"

#include <QDialog>
#include <functional>
#include <memory>

class PropertyCache;
class QListWidget;
class QPushButton;
class QWidget;
class Vorbook;

// The Add-Ins dialog: the installed add-ins, the report's ones chosen; Update makes
// the chosen ones the report's add-ins.
class frmAddins : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddins(QWidget* parent = nullptr);

    // Fills the list; false (after saying so) when no add-in is installed.
    bool Init(Vorbook* report);

    // Message boxes of this dialog: text, buttons (4 Yes/No) and icon (32 question,
    // 48 exclamation) as the VB style; returns 6 for Yes, 7 for No, 1 for OK. The
    // standard message box unless another is given (tests answer themselves); null
    // restores it.
    using Ask = std::function<int(const QString& text, int style)>;
    void setAsk(Ask ask) { m_ask = std::move(ask); }

    QListWidget* lstAddins = nullptr;
    QWidget* picButtons = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdUpdate_Click();
    int ask(const QString& text, int style);

    Ask m_ask;
    Vorbook* m_report = nullptr;
    vb::Collection<std::shared_ptr<PropertyCache>> m_installed;
};
