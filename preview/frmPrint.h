#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class VorSpin;

// The print dialog of the preview: current page or a page range, copies (1 to 10)
// and collation.
class frmPrint : public QDialog
{
    Q_OBJECT
public:
    // Fills the dialog from the caller's proposal, shows it modally over opOwner and
    // hands back the choice. `to` 0 means to the last page; callers act only on `ok`.
    static void GetSettings(QWidget* opOwner, qint32 ipPageCount, qint32 ipCurrentPage,
                            qint32& from, qint32& to, qint16& copies, bool& collate, bool& ok);

    QCheckBox* chkCurrentPage;
    QGroupBox* fraPages;
    QCheckBox* chkPageFrom;
    QLineEdit* txtPageFrom;
    QCheckBox* chkPageTo;
    QLineEdit* txtPageTo;
    QLabel* Label1;
    VorSpin* spnCopies;
    QLabel* lblCopies;
    QCheckBox* chkCollate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit frmPrint(QWidget* owner);

    void chkPageFrom_Click();
    void chkPageTo_Click();
    void chkCurrentPage_Click();
    void txtPageFrom_LostFocus();
    void txtPageTo_LostFocus();
    void spnCopies_Change();

    qint32 m_pageCount = 1;
    qint32 m_currentPage = 0;
    bool m_result = false;
    // What each box keeps while it shows "Start", "End" or the current page, and
    // each page check box's tick while the current-page box overrides it.
    QString m_fromTag, m_toTag;
    bool m_fromCheckTag = false, m_toCheckTag = false;
};
