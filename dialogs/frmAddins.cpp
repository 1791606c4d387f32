#include "dialogs/frmAddins.h"

#include "dialogs/Logging.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/Addins.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

int standardAsk(QWidget* parent, const QString& text, int style)
{
    const bool yesNo = (style & 7) == MsgStyle::YesNo;
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    box.setIcon((style & 0x70) == MsgStyle::Question ? QMessageBox::Question
                                                     : QMessageBox::Warning);
    box.setStandardButtons(yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    dialogkit::fitTitle(&box);
    const int r = box.exec();
    return r == QMessageBox::Yes  ? MsgResult::Yes
           : r == QMessageBox::No ? MsgResult::No
                                  : MsgResult::OK;
}

QString entryText(const std::shared_ptr<PropertyCache>& entry, const char* key)
{
    return vb::toText(entry->Item(QString::fromLatin1(key))->Value());
}

} // namespace

int frmAddins::ask(const QString& text, int style)
{
    return m_ask ? m_ask(text, style) : standardAsk(this, text, style);
}

frmAddins::frmAddins(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Add-Ins"));
    lstAddins = dialogkit::listBox(this, "lstAddins");
    lstAddins->setSelectionMode(QAbstractItemView::MultiSelection);
    picButtons = dialogkit::panel(this, "picButtons");
    cmdUpdate = dialogkit::button(QStringLiteral("&Update"), picButtons, "cmdUpdate");
    cmdClose = dialogkit::button(QStringLiteral("&Cancel"), picButtons, "cmdClose");
    dialogkit::dialogKeys(this, cmdUpdate, cmdClose);
    picButtons->setLayout(dialogkit::row({}, {cmdUpdate, cmdClose}));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstAddins);
    layout->addWidget(picButtons);
    connect(cmdUpdate, &QPushButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmAddins::Init(Vorbook* report)
{
    m_report = report;
    m_installed = GetAddins();
    lstAddins->clear();
    try {
        for (int i = 1; i <= m_installed.count(); ++i) {
            const auto& entry = m_installed.item(i);
            auto* row = new QListWidgetItem(entryText(entry, "DESCRIPTION"), lstAddins);
            row->setData(Qt::UserRole, i);
            const Vorbook::AddinList* chosen = report ? report->Addins() : nullptr;
            row->setSelected(chosen && chosen->contains(entryText(entry, "CLASSNAME")));
        }
    } catch (const vb::Error& e) {
        // The rows listed so far are offered; with none, the box says there are none.
        qCWarning(lcDialogs) << "listing the add-ins failed:" << e.what();
    }
    if (lstAddins->count() == 0) {
        ask(QStringLiteral("No Addins available."), MsgStyle::Exclamation);
        return false;
    }
    return true;
}

void frmAddins::cmdUpdate_Click()
{
    if (!m_report)
        return;
    std::unique_ptr<Vorbook::AddinList> kept;
    if (m_report->Addins())
        kept = std::make_unique<Vorbook::AddinList>(*m_report->Addins());
    try {
        m_report->setAddins(std::make_unique<Vorbook::AddinList>());
        for (int r = 0; r < lstAddins->count(); ++r) {
            QListWidgetItem* row = lstAddins->item(r);
            if (!row->isSelected())
                continue;
            const auto& entry = m_installed.item(row->data(Qt::UserRole).toInt());
            const QString className = entryText(entry, "CLASSNAME");
            bool creatable = false;
            try {
                creatable = m_report->CreateAddinObject(className) != nullptr;
            } catch (const vb::Error& e) {
                // Taken as not available: the user is asked about it below.
                qCWarning(lcDialogs) << "add-in" << className << "cannot be created:" << e.what();
            }
            if (!creatable) {
                // Left out whichever the answer: there is nothing to keep.
                ask(row->text() + QStringLiteral(" not available.\r\nDo you want to remove?"),
                    MsgStyle::YesNo | MsgStyle::Question);
                continue;
            }
            m_report->AddAddin(className);
        }
        m_report->setIsDirty(true);
        accept();
    } catch (const vb::Error&) {
        m_report->setAddins(std::move(kept));
    } catch (const std::exception&) {
        m_report->setAddins(std::move(kept));
    }
}
