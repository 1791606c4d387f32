/*
 * Runs the preview's print dialog. GetSettings fills it from the caller's page range and copy
 * count, shows it modally and reads back from, to, copies and collation. Unticking a page box
 * parks its text in a tag and shows "Start" or "End"; ticking it again brings the tag back. The
 * current-page box overrides both page boxes and their ticks, keeping their earlier state in tags.
 * Clamping runs on focus loss and after each tick change: From is held to 1..page count, and To to
 * From..page count.
 */
#include "preview/frmPrint.h"

#include "platform/vb/Convert.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"
#include "widgets/VorSpin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// A page number typed into a box: the number as every typed number is read, rounded to
// a whole number (halves to even) and held to 32 bits; nothing for text that is none.
std::optional<qint32> typedPage(const QString& text)
{
    const std::optional<double> d = dialognumbers::read(text);
    if (!d)
        return std::nullopt;
    // Example: a read value of 2.5 rounds to 2 and 3.5 to 4. A value past either end of the 32-bit
    // range is clamped to that end rather than overflowing the cast.
    const double r = vb::roundHalfEven(*d);
    return r > 2147483647.0 ? 2147483647 : r < -2147483648.0 ? -2147483647 - 1 : qint32(r);
}

// The number a page box shows when its tick comes back: the number it held, or its text.
QString remembered(const QString& text)
{
    const std::optional<double> d = dialognumbers::read(text);
    // Text that reads as a number is shown again in the form dialognumbers::display gives it;
    // other text, such as "Start", comes back unchanged.
    return d ? dialognumbers::display(*d) : text;
}

} // namespace

frmPrint::frmPrint(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Print"));
    setModal(true);

    chkCurrentPage =
        dialogkit::checkBox(QStringLiteral("Print C&urrent Page"), this, "chkCurrentPage");
    fraPages = dialogkit::frame(QString(), this, "fraPages");
    chkPageFrom = dialogkit::checkBox(QStringLiteral("&From Page:"), fraPages, "chkPageFrom");
    txtPageFrom = dialogkit::lineEdit(fraPages, "txtPageFrom");
    txtPageFrom->setText(QStringLiteral("Start"));
    chkPageTo = dialogkit::checkBox(QStringLiteral("&To Page:"), fraPages, "chkPageTo");
    txtPageTo = dialogkit::lineEdit(fraPages, "txtPageTo");
    txtPageTo->setText(QStringLiteral("End"));
    dialognumbers::markNumberBox(txtPageFrom, QStringLiteral("From Page"));
    dialognumbers::markNumberBox(txtPageTo, QStringLiteral("To Page"));
    Label1 = dialogkit::label(QStringLiteral("Copies :"), this);
    spnCopies = new VorSpin(this);
    spnCopies->setObjectName(QStringLiteral("spnCopies"));
    spnCopies->setFixedSize(17, 26);
    lblCopies = dialogkit::label(QStringLiteral("Single"), this);
    lblCopies->setObjectName(QStringLiteral("lblCopies"));
    chkCollate = dialogkit::checkBox(QStringLiteral("Co&llate"), this, "chkCollate");
    cmdOK = dialogkit::button(QStringLiteral("&OK"), this, "cmdOK");
    cmdCancel = dialogkit::button(QStringLiteral("&Cancel"), this, "cmdCancel");
    dialogkit::dialogKeys(this, cmdOK, cmdCancel);

    auto* pages = new QGridLayout(fraPages);
    pages->addWidget(chkPageFrom, 0, 0);
    pages->addWidget(txtPageFrom, 0, 1);
    pages->addWidget(chkPageTo, 1, 0);
    pages->addWidget(txtPageTo, 1, 1);

    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(Label1);
    copiesRow->addWidget(spnCopies);
    copiesRow->addWidget(lblCopies, 1);
    copiesRow->addWidget(chkCollate);

    auto* main = new QVBoxLayout(this);
    main->addWidget(chkCurrentPage);
    main->addWidget(fraPages);
    main->addLayout(copiesRow);
    main->addLayout(dialogkit::row({}, {cmdOK, cmdCancel}));

    // Only the user's clicks run the rules; the dialog runs them itself where needed.
    connect(chkPageFrom, &QCheckBox::clicked, this, [this] { chkPageFrom_Click(); });
    connect(chkPageTo, &QCheckBox::clicked, this, [this] { chkPageTo_Click(); });
    connect(chkCurrentPage, &QCheckBox::clicked, this, [this] { chkCurrentPage_Click(); });
    connect(spnCopies, &VorSpin::Change, this, [this] { spnCopies_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // A ticked page box that holds no number is refused, never read as another page.
        for (QLineEdit* box : {txtPageFrom, txtPageTo}) {
            const bool ticked =
                box == txtPageFrom ? chkPageFrom->isChecked() : chkPageTo->isChecked();
            // Unticked boxes and boxes that hold a number are skipped. The first ticked box that
            // fails is marked and OK does nothing more, so the dialog stays open.
            if (!ticked || typedPage(box->text()))
                continue;
            dialognumbers::refuseBox(this, box);
            return;
        }
        // m_result is what GetSettings reads, and only this path sets it true.
        m_result = true;
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_result = false;
        reject();
    });
    // Focus leaving either box runs its clamping; see eventFilter.
    txtPageFrom->installEventFilter(this);
    txtPageTo->installEventFilter(this);
}

bool frmPrint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == txtPageFrom)
            txtPageFrom_LostFocus();
        else if (watched == txtPageTo)
            txtPageTo_LostFocus();
    }
    // The event is still passed on after the clamp, so the boxes handle focus loss as usual.
    return QDialog::eventFilter(watched, event);
}

void frmPrint::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar counts as Cancel.
    m_result = false;
    QDialog::closeEvent(event);
}

void frmPrint::chkPageFrom_Click()
{
    if (!chkPageFrom->isChecked()) {
        // The text goes into the tag before "Start" replaces it, so ticking again restores what
        // the user had.
        m_fromTag = txtPageFrom->text();
        txtPageFrom->setText(QStringLiteral("Start"));
        txtPageFrom->setEnabled(false);
    } else {
        // The tag is shown again and clamped at once; a tag that is not a number stays as it is.
        txtPageFrom->setText(remembered(m_fromTag));
        txtPageFrom->setEnabled(true);
        txtPageFrom_LostFocus();
    }
}

void frmPrint::chkPageTo_Click()
{
    if (!chkPageTo->isChecked()) {
        m_toTag = txtPageTo->text();
        txtPageTo->setText(QStringLiteral("End"));
        dialognumbers::markNumberBox(txtPageFrom, QStringLiteral("From Page"));
        dialognumbers::markNumberBox(txtPageTo, QStringLiteral("To Page"));
        txtPageTo->setEnabled(false);
    } else {
        txtPageTo->setText(remembered(m_toTag));
        txtPageTo->setEnabled(true);
        txtPageTo_LostFocus();
    }
}

void frmPrint::chkCurrentPage_Click()
{
    if (chkCurrentPage->isChecked()) {
        // Each tick and text is saved before it is overridden, and both boxes then show the
        // current page; for example, current page 4 makes From 4 and To 4.
        m_fromCheckTag = chkPageFrom->isChecked();
        chkPageFrom->setChecked(true);
        chkPageFrom->setEnabled(false);
        m_toCheckTag = chkPageTo->isChecked();
        chkPageTo->setChecked(true);
        chkPageTo->setEnabled(false);
        m_fromTag = txtPageFrom->text();
        txtPageFrom->setEnabled(false);
        txtPageFrom->setText(QString::number(m_currentPage));
        m_toTag = txtPageTo->text();
        txtPageTo->setEnabled(false);
        txtPageTo->setText(QString::number(m_currentPage));
    } else {
        // Ticks are restored before texts; the texts come from the tags saved when the box was
        // ticked.
        chkPageFrom->setEnabled(true);
        chkPageFrom->setChecked(m_fromCheckTag);
        chkPageTo->setEnabled(true);
        chkPageTo->setChecked(m_toCheckTag);
        txtPageFrom->setEnabled(true);
        txtPageFrom->setText(m_fromTag);
        txtPageTo->setEnabled(true);
        txtPageTo->setText(m_toTag);
    }
    // Runs after either branch. A ticked box is clamped; an unticked one goes through its click
    // handler, which shows "Start" or "End" and disables it. That handler first copies the
    // restored text back into the tag, which is why the texts are restored above.
    if (chkPageFrom->isChecked())
        txtPageFrom_LostFocus();
    else
        chkPageFrom_Click();
    if (chkPageTo->isChecked())
        txtPageTo_LostFocus();
    else
        chkPageTo_Click();
}

void frmPrint::txtPageFrom_LostFocus()
{
    const std::optional<qint32> typed = typedPage(txtPageFrom->text());
    if (!typed)
        return;
    // Example with 5 pages: "7" becomes "5" and "0" becomes "1". To is then re-clamped, because
    // From may now be above it.
    const qint32 n = qBound(1, *typed, m_pageCount);
    txtPageFrom->setText(QString::number(n));
    txtPageTo_LostFocus();
}

void frmPrint::txtPageTo_LostFocus()
{
    const std::optional<qint32> typed = typedPage(txtPageTo->text());
    if (!typed)
        return;
    qint32 n = *typed;
    // A From that is not a number, such as "Start", counts as page 1.
    const qint32 first = typedPage(txtPageFrom->text()).value_or(1);
    // Example with 5 pages: From 3 and To "1" gives 3, and To "9" gives 5. Raising To to From
    // takes precedence over the page-count cap.
    if (first > n)
        n = first;
    else if (n > m_pageCount)
        n = m_pageCount;
    txtPageTo->setText(QString::number(n));
}

void frmPrint::spnCopies_Change()
{
    const int v = spnCopies->Value();
    lblCopies->setText(v == 1 ? QStringLiteral("Single") : QString::number(v));
    // Collation applies only to two or more copies, and this enabled state is also how GetSettings
    // decides the copy count.
    chkCollate->setEnabled(v >= 2);
}

void frmPrint::GetSettings(QWidget* opOwner, qint32 ipPageCount, qint32 ipCurrentPage, qint32& from,
                           qint32& to, qint16& copies, bool& collate, bool& ok)
{
    frmPrint dlg(opOwner);

    // copies is also an input, clamped to the spinner's range: 0 becomes 1 and 25 becomes 10.
    copies = qint16(qBound(1, int(copies), 10));
    // The spinner runs 1 to 10: with its inverted bar, Min 1 and Max 10 give exactly
    // those values.
    dlg.spnCopies->setMax(10);
    dlg.spnCopies->setMin(1);
    dlg.spnCopies->setValue(copies);
    // Called directly so the label and the collate box match the starting value.
    dlg.spnCopies_Change();

    // setChecked does not emit clicked, so no handler runs here; each handler is called explicitly
    // below.
    dlg.chkCurrentPage->setChecked(false);
    dlg.chkPageFrom->setChecked(false);
    dlg.chkPageTo->setChecked(false);

    dlg.m_pageCount = qMax(1, ipPageCount);
    // In the proposal, a from below 1 means page 1, and a to below 1 or at or past the last page
    // means 0, to the end. Example with 10 pages: from 3, to 2 gives 3 to 3; from 3, to 10 gives 3
    // to 0.
    const qint32 first = from >= 1 ? qMin(from, dlg.m_pageCount) : 1;
    qint32 last = 0;
    if (to >= 1) {
        last = to < first ? first : to;
        if (last >= dlg.m_pageCount)
            last = 0;
    }
    // 0 means there is no current page, which disables the current-page box below.
    dlg.m_currentPage = ipCurrentPage >= 1 ? qMin(ipCurrentPage, dlg.m_pageCount) : 0;

    dlg.txtPageFrom->setText(QString::number(first));
    dlg.m_fromTag = dlg.txtPageFrom->text();
    // The text is set and saved as the tag before the tick. The click handler then either parks it
    // behind "Start" (first page 1) or shows and clamps it.
    dlg.chkPageFrom->setChecked(first != 1);
    dlg.chkPageFrom_Click();

    dlg.txtPageTo->setText(QString::number(last));
    dlg.m_toTag = dlg.txtPageTo->text();
    dlg.chkPageTo->setChecked(last != 0);
    dlg.chkPageTo_Click();

    if (dlg.m_currentPage == 0) {
        dlg.chkCurrentPage->setChecked(false);
        dlg.chkCurrentPage->setEnabled(false);
    } else {
        // Whenever a current page is given, the dialog opens with it chosen; the range proposal
        // appears once the user unticks it.
        dlg.chkCurrentPage->setChecked(true);
        dlg.chkCurrentPage_Click();
    }

    dlg.m_result = false;
    const bool accepted = dlg.exec() == QDialog::Accepted;

    // Any close other than the OK button leaves m_result false, so ok is false then.
    ok = accepted && dlg.m_result;
    // A disabled collate box means a single copy, so copies comes back as 1.
    const bool collateEnabled = dlg.chkCollate->isEnabled();
    copies = collateEnabled ? qint16(dlg.spnCopies->Value()) : qint16(1);
    collate = collateEnabled && dlg.chkCollate->isChecked();

    if (dlg.chkCurrentPage->isChecked()) {
        from = dlg.m_currentPage;
        to = dlg.m_currentPage;
    } else {
        // Unticked boxes give the whole run: from 1, to 0.
        from = 1;
        to = 0;
        if (dlg.chkPageFrom->isChecked())
            from = qBound(1, typedPage(dlg.txtPageFrom->text()).value_or(1), dlg.m_pageCount);
        if (dlg.chkPageTo->isChecked()) {
            to = typedPage(dlg.txtPageTo->text()).value_or(0);
            if (to < from)
                to = from;
            // As in the proposal, a To that reaches the caller's page count is handed back as 0;
            // for example, 10 pages with To 10 gives 0.
            if (to >= ipPageCount)
                to = 0;
        }
    }
}
