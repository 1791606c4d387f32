#include "dialogs/DialogServices.h"

#include "dialogs/ScriptBox.h"
#include "dialogs/frmConnection.h"
#include "platform/help/HelpViewer.h"
#include "platform/vb/Text.h"
#include "widgets/MessageBox.h"

#include <QColorDialog>

DialogServices standardDialogServices()
{
    DialogServices s;
    s.message = [](QWidget*, const QString& text, int style, const QString& caption) {
        return ShowMessage(text, style, caption, false);
    };
    s.help = [](const QString& topic) { ShowHelpTopic(topic); };
    // One connection dialog for every use of this set, made on first use: its fields
    // keep what the last use left in them.
    auto dialog = std::make_shared<std::unique_ptr<frmConnection>>();
    s.connectionBuilder = [dialog](QWidget* parent, const QString& connection) {
        if (!*dialog)
            *dialog = std::make_unique<frmConnection>(standardDialogServices());
        return runConnectionDialog(**dialog, parent, connection);
    };
    s.chooseColor = [](QWidget* parent, const QColor& start) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(start, parent);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    return s;
}

int dialogMessage(const DialogServices& services, QWidget* parent, const QString& text, int style,
                  const QString& caption)
{
    if (services.message)
        return services.message(parent, text, style, caption);
    return ShowMessage(text, style, caption, false);
}

void dialogHelp(const DialogServices& services, const QString& topic)
{
    if (services.help)
        services.help(topic);
    else
        ShowHelpTopic(topic);
}

void editInScriptWindow(const DialogServices& services, QWidget* parent, const QString& caption,
                        ScriptBox* box)
{
    ScriptWindow* window = services.scriptWindow.get();
    if (!window)
        return;
    window->Init(caption, box->Script(), true);
    int status = 0;
    do {
        status = window->showModal(parent);
        if (status != 0) {
            box->setScript(vb::rtrimBlanks(window->code()));
        }
    } while (status >= 2);
    window->clearCode();
}
