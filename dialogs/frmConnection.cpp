#include "dialogs/frmConnection.h"

#include "common/Helpers.h"
#include "dialogs/DialogParts.h"
#include "platform/ado/Connection.h"
#include "platform/ado/ConnectionString.h"
#include "platform/ado/Provider.h"
#include "platform/vb/Error.h"
#include "platform/vb/Text.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    QLineEdit* e = dialogkit::lineEdit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

bool validName(const QString& text, const QString& extra = QString())
{
    return ValidateName(text, extra).isEmpty();
}

bool localServer(const QString& server)
{
    return server.left(7).toLower() == QStringLiteral("(local)");
}

// Trims a box and writes the trimmed text back.
QString trimmed(QLineEdit* e)
{
    e->setText(e->text().trimmed());
    return e->text();
}

QString trimmed(QComboBox* c)
{
    c->setEditText(c->currentText().trimmed());
    return c->currentText();
}

// The password a tab writes: none unless "Save Password" is ticked; an empty one is
// written as the blank password when "Blank Password" is ticked (or always, for a
// tab without that box).
std::optional<QString> passwordPart(QCheckBox* save, QLineEdit* password, QCheckBox* blank)
{
    if (!save->isChecked())
        return std::nullopt;
    if (!password->text().isEmpty())
        return password->text();
    if (!blank || blank->isChecked())
        return QString();
    return std::nullopt;
}

QString persist(QCheckBox* save)
{
    return save->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

frmConnection::frmConnection(DialogServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)),
      m_serverSource(&ado::configuredOdbcDataSources)
{
    setObjectName(QStringLiteral("frmConnection"));
    setWindowTitle(QStringLiteral("Build Connection String"));
    tabProviders = dialogkit::tabs(this, "tabProviders");
    tabProviders->addTab(makeSqlServerTab(), QStringLiteral("SQL Server"));
    tabProviders->addTab(makeAccessTab(), QStringLiteral("MS Access"));
    tabProviders->addTab(makeOracleTab(), QStringLiteral("Oracle"));

    cmdTest = dialogkit::button(QStringLiteral("&Test"), this, "cmdTest");
    cmdBuild = dialogkit::button(QStringLiteral("&OK"), this, "cmdBuild");
    cmdClose = dialogkit::button(QStringLiteral("&Close"), this, "cmdClose");
    dialogkit::dialogKeys(this, cmdBuild, cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabProviders);
    layout->addLayout(dialogkit::row({}, {cmdTest, cmdBuild, cmdClose}));
    setMinimumWidth(440);

    connect(tabProviders, &QTabWidget::currentChanged, this, [this] {
        UpdateButtons();
        tabProviders->currentWidget()->setFocus();
    });
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
    connect(cmdBuild, &QPushButton::clicked, this, [this] { cmdBuild_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &frmConnection::reject);

    // The first state: Windows security, passwords saved, nothing to build yet.
    opWindows->setChecked(true);
    securityClicked();
    for (QCheckBox* c : {chkSavePass, chkSavePass2, chkSavePass3})
        c->setChecked(true);
    cmdBuild->setEnabled(false);
    cmdTest->setEnabled(false);
}

QWidget* frmConnection::makeSqlServerTab()
{
    QWidget* page = dialogkit::panel(nullptr, "pnlParams1");
    dialogkit::EditableList* servers = dialogkit::editableList(page, "cbServer");
    cbServer = servers;
    cmdRefresh = dialogkit::button(QStringLiteral("&Refresh"), page, "cmdRefresh");
    QGroupBox* security = dialogkit::frame(QStringLiteral("Security"), page);
    opWindows = dialogkit::optionButton(QStringLiteral("Windows"), security, "opSecurity0");
    opMixed = dialogkit::optionButton(QStringLiteral("Mixed"), security, "opSecurity1");
    txtUserName = dialogkit::lineEdit(security, "txtUserName");
    txtPassword = passwordBox(security, "txtPassword");
    chkBlankPass = dialogkit::checkBox(QStringLiteral("Blank Password"), security, "chkBlankPass");
    chkSavePass = dialogkit::checkBox(QStringLiteral("Save Password"), security, "chkSavePass");
    cbDatabase = dialogkit::editableList(page, "cbDatabase");

    auto* options = new QHBoxLayout;
    options->addWidget(opWindows);
    options->addWidget(opMixed);
    options->addStretch();
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkBlankPass);
    checks->addWidget(chkSavePass);
    checks->addStretch();
    auto* secForm = new QFormLayout(security);
    secForm->addRow(options);
    secForm->addRow(QStringLiteral("User Name"), txtUserName);
    secForm->addRow(QStringLiteral("Password"), txtPassword);
    secForm->addRow(checks);

    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(cbServer, 1);
    serverRow->addWidget(cmdRefresh);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Server"), serverRow);
    form->addRow(security);
    form->addRow(QStringLiteral("Database"), cbDatabase);

    connect(cbServer, &QComboBox::editTextChanged, this, [this] { serverChanged(); });
    connect(cbServer, &QComboBox::activated, this, [this] {
        if (cbServer->currentText() != sLastServer)
            serverChanged();
    });
    // An empty list of servers is filled as it drops down.
    servers->setBeforePopup([this] {
        if (cbServer->count() == 0)
            RefreshServers();
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { RefreshServers(); });
    connect(cbDatabase, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(txtUserName, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(opWindows, &QRadioButton::clicked, this, [this] { securityClicked(); });
    connect(opMixed, &QRadioButton::clicked, this, [this] { securityClicked(); });
    return page;
}

QWidget* frmConnection::makeAccessTab()
{
    QWidget* page = dialogkit::panel(nullptr, "pnlParams2");
    txtDatabase2 = dialogkit::lineEdit(page, "txtDatabase2");
    cmdBrowse = dialogkit::button(QStringLiteral("&Browse"), page, "cmdBrowse");
    txtUsername2 = dialogkit::lineEdit(page, "txtUsername2");
    txtPassword2 = passwordBox(page, "txtPassword2");
    chkSavePass2 = dialogkit::checkBox(QStringLiteral("Save Password"), page, "chkSavePass2");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtDatabase2, 1);
    fileRow->addWidget(cmdBrowse);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Database"), fileRow);
    form->addRow(QStringLiteral("User Name"), txtUsername2);
    form->addRow(QStringLiteral("Password"), txtPassword2);
    form->addRow(chkSavePass2);
    connect(txtDatabase2, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    return page;
}

QWidget* frmConnection::makeOracleTab()
{
    QWidget* page = dialogkit::panel(nullptr, "pnlParams3");
    cbServer3 = dialogkit::editableList(page, "cbServer3");
    txtUsername3 = dialogkit::lineEdit(page, "txtUsername3");
    txtPassword3 = passwordBox(page, "txtPassword3");
    chkSavePass3 = dialogkit::checkBox(QStringLiteral("Save Password"), page, "chkSavePass3");
    chkBlankPass3 = dialogkit::checkBox(QStringLiteral("Blank Password"), page, "chkBlankPass3");
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkSavePass3);
    checks->addWidget(chkBlankPass3);
    checks->addStretch();
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Server"), cbServer3);
    form->addRow(QStringLiteral("User Name"), txtUsername3);
    form->addRow(QStringLiteral("Password"), txtPassword3);
    form->addRow(checks);
    connect(cbServer3, &QComboBox::editTextChanged, this, [this] { UpdateButtons(); });
    connect(txtUsername3, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    return page;
}

void frmConnection::serverChanged()
{
    const QString server = cbServer->currentText();
    {
        const QSignalBlocker quiet(cbDatabase);
        cbDatabase->clear();
        cbDatabase->setEditText(QString());
    }
    sLastServer = server;
    cbDatabase->setEnabled(localServer(server) || validName(server, QStringLiteral("\\")));
    UpdateButtons();
}

void frmConnection::securityClicked()
{
    const bool mixed = opMixed->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtUserName, txtPassword, chkBlankPass, chkSavePass})
        w->setEnabled(mixed);
    if (mixed && isVisible())
        txtUserName->setFocus();
    UpdateButtons();
}

void frmConnection::RefreshServers()
{
    sLastServer.clear();
    const QStringList servers = m_serverSource ? m_serverSource() : QStringList();
    const dialogkit::WaitCursor wait;
    {
        const QSignalBlocker quiet(cbServer);
        cbServer->clear();
        cbServer->setEditText(QString());
        cbServer->addItems(servers);
        cbServer->setCurrentIndex(-1);
        cbServer->setEditText(QString());
    }
    serverChanged();
}

void frmConnection::UpdateButtons()
{
    bool ok = false;
    switch (tabProviders->currentIndex()) {
    case 0: {
        const QString server = cbServer->currentText();
        ok = (localServer(server) || validName(server, QStringLiteral("\\"))) &&
             validName(cbDatabase->currentText()) &&
             (opWindows->isChecked() || validName(txtUserName->text()));
        break;
    }
    case 1:
        ok = !txtDatabase2->text().trimmed().isEmpty();
        break;
    case 2:
        ok = validName(cbServer3->currentText()) &&
             (txtUsername3->text().isEmpty() || validName(txtUsername3->text()));
        break;
    }
    cmdBuild->setEnabled(ok);
    cmdTest->setEnabled(ok);
}

void frmConnection::SetConnectionString(const QString& connection)
{
    for (QLineEdit* p : {txtPassword, txtPassword2, txtPassword3})
        p->clear();

    QString user, password, source, catalog;
    bool blank = false, integrated = false, persistFlag = false, hasPassword = false;
    int tab = 0;
    const QString text = connection.trimmed();
    for (const auto& piece : ado::ConnectionString::pieces(text)) {
        if (!piece.error.isEmpty() || piece.key.isEmpty())
            continue;
        const QString written = text.mid(piece.valueFrom, piece.valueLength);
        const QString key = piece.key.toLower();
        if (key == QStringLiteral("password") && piece.value.isEmpty() && !written.isEmpty()) {
            // Password="" : the blank password.
            password.clear();
            hasPassword = true;
            continue;
        }
        if (piece.value.isEmpty())
            continue;
        if (key == QStringLiteral("provider")) {
            if (piece.value.startsWith(QStringLiteral("SQLOLEDB"), Qt::CaseInsensitive))
                tab = 1;
            else if (piece.value.startsWith(QStringLiteral("Microsoft.Jet.OLEDB"),
                                            Qt::CaseInsensitive))
                tab = 2;
            else if (piece.value.startsWith(QStringLiteral("MSDAORA"), Qt::CaseInsensitive))
                tab = 3;
        } else if (key == QStringLiteral("user id")) {
            user = piece.value;
        } else if (key == QStringLiteral("password")) {
            password = piece.value;
            hasPassword = false;
        } else if (key == QStringLiteral("data source")) {
            source = piece.value;
        } else if (key == QStringLiteral("initial catalog")) {
            catalog = piece.value;
        } else if (key == QStringLiteral("integrated security")) {
            integrated = vb::equalsText(piece.value, QStringLiteral("SSPI"));
        } else if (key == QStringLiteral("persist security info")) {
            persistFlag = vb::equalsText(piece.value, QStringLiteral("True"));
        }
    }
    blank = hasPassword && password.isEmpty();

    switch (tab) {
    case 1:
        tabProviders->setCurrentIndex(0);
        cbServer->setEditText(source);
        cbDatabase->setEditText(catalog);
        txtUserName->setText(user);
        txtPassword->setText(password);
        chkBlankPass->setChecked(blank);
        chkSavePass->setChecked(persistFlag);
        (integrated ? opWindows : opMixed)->setChecked(true);
        securityClicked();
        break;
    case 2:
        tabProviders->setCurrentIndex(1);
        txtDatabase2->setText(source);
        txtUsername2->setText(user);
        txtPassword2->setText(password);
        chkSavePass2->setChecked(persistFlag);
        break;
    case 3:
        tabProviders->setCurrentIndex(2);
        cbServer3->setEditText(source);
        txtUsername3->setText(user);
        txtPassword3->setText(password);
        chkSavePass3->setChecked(persistFlag);
        chkBlankPass3->setChecked(blank);
        break;
    default:
        break;
    }
}

QString frmConnection::BuildSqlServerString()
{
    const QString server = trimmed(cbServer);
    const QString database = trimmed(cbDatabase);
    const QString user = trimmed(txtUserName);
    if (server.isEmpty() || database.isEmpty())
        return {};
    ado::ConnectionString cs;
    cs.setValue(QStringLiteral("Provider"), QStringLiteral("SQLOLEDB.1"));
    if (opWindows->isChecked()) {
        cs.setValue(QStringLiteral("Integrated Security"), QStringLiteral("SSPI"));
    } else {
        if (const auto pass = passwordPart(chkSavePass, txtPassword, chkBlankPass))
            cs.setValue(QStringLiteral("Password"), *pass);
        if (!user.isEmpty())
            cs.setValue(QStringLiteral("User ID"), user);
    }
    cs.setValue(QStringLiteral("Initial Catalog"), database);
    cs.setValue(QStringLiteral("Data Source"), server);
    cs.setValue(QStringLiteral("Persist Security Info"), persist(chkSavePass));
    return cs.toString();
}

QString frmConnection::BuildJetString()
{
    const QString file = trimmed(txtDatabase2);
    const QString user = trimmed(txtUsername2);
    if (file.isEmpty())
        return {};
    ado::ConnectionString cs;
    cs.setValue(QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    if (const auto pass = passwordPart(chkSavePass2, txtPassword2, nullptr))
        cs.setValue(QStringLiteral("Password"), *pass);
    cs.setValue(QStringLiteral("Persist Security Info"), persist(chkSavePass2));
    if (!user.isEmpty())
        cs.setValue(QStringLiteral("User ID"), user);
    cs.setValue(QStringLiteral("Data Source"), file);
    return cs.toString();
}

QString frmConnection::BuildOracleString()
{
    const QString server = trimmed(cbServer3);
    const QString user = trimmed(txtUsername3);
    if (server.isEmpty())
        return {};
    ado::ConnectionString cs;
    cs.setValue(QStringLiteral("Provider"), QStringLiteral("MSDAORA.1"));
    if (const auto pass = passwordPart(chkSavePass3, txtPassword3, chkBlankPass3))
        cs.setValue(QStringLiteral("Password"), *pass);
    if (!user.isEmpty())
        cs.setValue(QStringLiteral("User ID"), user);
    cs.setValue(QStringLiteral("Data Source"), server);
    cs.setValue(QStringLiteral("Persist Security Info"), persist(chkSavePass3));
    return cs.toString();
}

void frmConnection::BuildConnectionString()
{
    switch (tabProviders->currentIndex()) {
    case 0:
        sConnection = BuildSqlServerString();
        break;
    case 1:
        sConnection = BuildJetString();
        break;
    case 2:
        sConnection = BuildOracleString();
        break;
    default:
        sConnection.clear();
    }
}

void frmConnection::cmdBuild_Click()
{
    BuildConnectionString();
    if (!sConnection.isEmpty())
        accept();
}

void frmConnection::cmdTest_Click()
{
    BuildConnectionString();
    if (sConnection.isEmpty()) {
        dialogMessage(m_services, this,
                      QStringLiteral("One or more required connection parameters is not set !"), 48,
                      windowTitle());
        return;
    }
    dialogkit::WaitCursor wait;
    QString message;
    try {
        ado::Connection test;
        test.setFileFolder(m_fileFolder);
        test.open(sConnection);
        test.close();
        message = QStringLiteral("Test succeeded");
    } catch (const vb::Error& e) {
        message = QStringLiteral("Test did NOT succeed\r\nError ") + QString::number(e.number()) +
                  QStringLiteral(": ") + e.description();
    }
    wait.restore();
    dialogMessage(m_services, this, message, 64, windowTitle());
}

void frmConnection::cmdBrowse_Click()
{
    dialogkit::FileDialog dialog(this, dialogkit::FileDialog::Open,
                                 QStringLiteral("Select An Access File"),
                                 QStringLiteral("Access Database File (*.mdb)"));
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    const QString file = dialog.run();
    if (!file.isEmpty())
        txtDatabase2->setText(file);
}

void frmConnection::reject()
{
    sConnection.clear();
    QDialog::reject();
}

QString runConnectionDialog(frmConnection& dialog, QWidget* parent, const Vorbook& report,
                            const QString& connection)
{
    dialog.setFileFolder(report.ConnectionFolder());
    dialog.SetConnectionString(connection);
    if (parent) {
        dialog.adjustSize();
        const QPoint centre = parent->mapToGlobal(parent->rect().center());
        dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
    return dialog.sConnection;
}
