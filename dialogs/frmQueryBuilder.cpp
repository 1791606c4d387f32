/*
 * Hosts the query builder control in a dialog and turns its result into one SQL text. Init opens
 * the builder's connection, either from a connection string or with a report's folder and
 * time-outs, and reports whether it came up. exec then runs until the builder's OK or Close signal
 * ends it. OK with an empty status joins the builder's query, WHERE and ORDER BY parts into sQuery
 * and accepts. Close clears sQuery and rejects, so callers read sQuery afterwards and take an
 * empty text as no choice. BuildReportQuery checks the report's data connection before BuildQuery
 * shows the dialog.
 */
#include "dialogs/frmQueryBuilder.h"

#include "dialogs/QueryBuilder.h"
#include "platform/ado/Connection.h"
#include "report/Vorbook.h"
#include "widgets/DialogKit.h"
#include "widgets/MessageBox.h"

#include <QVBoxLayout>

frmQueryBuilder::frmQueryBuilder(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Query Builder"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ctlQBuilder = new QueryBuilder(this);
    ctlQBuilder->setObjectName(QStringLiteral("ctlQBuilder"));
    dialogkit::dialogKeys(this, ctlQBuilder->cmdOK, ctlQBuilder->cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ctlQBuilder);
    resize(640, 480);
    connect(ctlQBuilder, &QueryBuilder::OKClicked, this,
            [this](const QString& status) { OKClicked(status); });
    // Close leaves sQuery empty, which every caller reads as no query chosen.
    connect(ctlQBuilder, &QueryBuilder::CloseClicked, this, [this] {
        sQuery.clear();
        reject();
    });
}

void frmQueryBuilder::setAsk(DialogAsk ask)
{
    // m_ask is kept for this dialog's own message in OKClicked, and the builder gets it for its
    // messages.
    m_ask = ask;
    ctlQBuilder->setAsk(std::move(ask));
}

bool frmQueryBuilder::Init(const QString& connection, const QString& query, int maxFields,
                           int minFields)
{
    sQuery.clear();
    ctlQBuilder->EstablishConnection(connection, query, maxFields, minFields);
    // Success is read back from the builder: an empty connection text means it did not connect.
    return !ctlQBuilder->Connection().isEmpty();
}

bool frmQueryBuilder::Init(const Vorbook& report, const QString& query, int maxFields,
                           int minFields)
{
    sQuery.clear();
    // Each connection the builder opens is the report's kind: a database file named
    // relative is found as the report finds it, and every wait is bounded by the report's
    // time-outs.
    const QString folder = report.ConnectionFolder();
    // Only copies go into the opener, so it does not refer back to the report when the builder
    // calls it later.
    const int connectionTimeout = report.iConnectionTimeout;
    const int commandTimeout = report.iCommandTimeout;
    ctlQBuilder->EstablishConnection(
        report.ConnectionString(), query, maxFields, minFields,
        [folder, connectionTimeout, commandTimeout](ado::Connection& c, const QString& text) {
            c.setFileFolder(folder);
            c.setConnectionTimeout(connectionTimeout);
            c.setCommandTimeout(commandTimeout);
            c.open(text);
        });
    return !ctlQBuilder->Connection().isEmpty();
}

void frmQueryBuilder::OKClicked(const QString& status)
{
    // A non-empty status is the builder's reason the query is not ready; it is shown and the
    // dialog stays open so the user can change the query.
    if (!status.isEmpty()) {
        askUser(m_ask, status, 48, windowTitle());
        return;
    }
    // Example: query "SELECT a FROM t", Where "a > 1" and an empty OrderBy give "SELECT a FROM t
    // WHERE a > 1".
    sQuery = ctlQBuilder->Query();
    if (!ctlQBuilder->Where().isEmpty())
        sQuery += QStringLiteral(" WHERE ") + ctlQBuilder->Where();
    if (!ctlQBuilder->OrderBy().isEmpty())
        sQuery += QStringLiteral(" ORDER BY ") + ctlQBuilder->OrderBy();
    accept();
}

QString noConnectionMessage(const Vorbook& report)
{
    const std::optional<vb::Error>& failure = report.connectFailure();
    return messageWithReason(QStringLiteral("Report does not have a valid connection!"),
                             failure ? failure->description() : QString());
}

QString BuildReportQuery(Vorbook& report, QWidget* parent, const QString& caption,
                         const QString& sql, int maxFields, int minFields, const DialogAsk& ask)
{
    // When dbData(true) fails, the user is told why and no builder opens.
    if (!report.dbData(true)) {
        askUser(ask, noConnectionMessage(report), 48, caption);
        return {};
    }
    return BuildQuery(parent, report, sql, maxFields, minFields, ask);
}

QString BuildQuery(QWidget* parent, const Vorbook& report, const QString& sql, int maxFields,
                   int minFields, const DialogAsk& ask)
{
    // The dialog lives on the stack for one modal run; sQuery is read after exec returns, whether
    // the dialog was accepted or rejected.
    frmQueryBuilder builder(parent);
    builder.setAsk(ask);
    // When the builder cannot connect, nothing more is shown and "" is returned.
    if (!builder.Init(report, sql, maxFields, minFields))
        return {};
    builder.exec();
    return builder.sQuery;
}
