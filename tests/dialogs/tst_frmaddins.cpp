// The Add-Ins dialog on the offscreen platform, with the test add-in plugin.
#include "dialogs/frmAddins.h"
#include "platform/settings/Settings.h"
#include "platform/vb/Convert.h"
#include "propcache/PropertyCache.h"
#include "report/Vorbook.h"
#include "tests/dialogs/DialogLayout.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Every test shares one temporary folder, set up as the user and machine settings roots. Each test
// rewrites the machine registry.ini and then builds its own Vorbook and dialog.
class TestFrmAddins : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void noAddinsInstalled();
    void listShowsChosenAndUpdates();
    void cancelChangesNothing();
    void layout();

private:
    // Replaces the machine registry.ini with a single add-ins section, one entry per line in the
    // form class name = description. An empty argument leaves the section with no entries.
    void writeList(const QByteArray& values);
    // Writes down the dialog's questions and answers Yes.
    void answerYes(frmAddins& dlg);

    // Holds the user and machine roots together with the copied plugin. It is removed with its
    // contents when the test object is destroyed, after cleanupTestCase has reset the roots.
    QTemporaryDir m_dir;
    // Each question the dialog asked, as style:text, in the order asked. It keeps growing across
    // tests, so a test that checks it clears it first.
    QStringList m_asked;
};

void TestFrmAddins::writeList(const QByteArray& values)
{
    QFile ini(m_dir.filePath(QStringLiteral("machine/registry.ini")));
    // Truncate makes sure a shorter list written by a later test keeps no entries from an earlier
    // one.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[SOFTWARE/Vorlane/Addins]\n" + values);
}

void TestFrmAddins::initTestCase()
{
    // The add-ins folder sits under the machine root, and the built test plugin, given by the
    // VOR_TEST_ADDIN macro, is copied into it.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("machine/addins"))));
    QVERIFY(QFile::copy(QStringLiteral(VOR_TEST_ADDIN),
                        m_dir.filePath(QStringLiteral("machine/addins/libvor_test_addin.so"))));
    // Points settings at the temporary folder, so the tests neither read nor change the host's own
    // settings.
    settings::setRoots(m_dir.filePath(QStringLiteral("user")),
                       m_dir.filePath(QStringLiteral("machine")));
}

void TestFrmAddins::cleanupTestCase()
{
    // Empty roots undo the redirect made in initTestCase.
    settings::setRoots(QString(), QString());
}

void TestFrmAddins::answerYes(frmAddins& dlg)
{
    // Takes the place of the dialog's message box, so no modal window stops the offscreen run.
    // Returning 6 is the answer that counts as Yes.
    dlg.setAsk([this](const QString& text, int style) {
        m_asked << QString::number(style) + u':' + text;
        return 6;
    });
}

void TestFrmAddins::noAddinsInstalled()
{
    // With no entries at all, Init asks one question and returns false.
    writeList("");
    m_asked.clear();
    Vorbook report;
    frmAddins dlg;
    answerYes(dlg);
    QVERIFY(!dlg.Init(&report));
    QCOMPARE(m_asked, QStringList{QStringLiteral("48:No Addins available.")});
}

void TestFrmAddins::listShowsChosenAndUpdates()
{
    // Three entries, which sort by class name as Gone, TestAddin and TestAddin2. TestAddin2 has an
    // empty description, and Gone is the entry the dialog treats as not available.
    writeList("Vorlane.TestAddin=First test add-in\nVorlane.TestAddin2=\n"
              "Vorlane.Gone=Removed add-in\n");
    m_asked.clear();
    Vorbook report;
    report.AddAddin(QStringLiteral("Vorlane.TestAddin2"));
    QCOMPARE(report.Addins()->count(), 1);
    // Clears the flag, so the later IsDirty check shows only the change made by Update.
    report.setIsDirty(false);

    frmAddins dlg;
    answerYes(dlg);
    QVERIFY(dlg.Init(&report));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Add-Ins"));
    // The entry with an empty description is listed by its class name.
    QCOMPARE(dlg.lstAddins->count(), 3);
    // Rows in the list's order (by class name), the chosen one selected.
    QCOMPARE(dlg.lstAddins->item(0)->text(), QStringLiteral("Removed add-in"));
    QCOMPARE(dlg.lstAddins->item(1)->text(), QStringLiteral("First test add-in"));
    QCOMPARE(dlg.lstAddins->item(2)->text(), QStringLiteral("Vorlane.TestAddin2"));
    QVERIFY(!dlg.lstAddins->item(0)->isSelected());
    QVERIFY(!dlg.lstAddins->item(1)->isSelected());
    QVERIFY(dlg.lstAddins->item(2)->isSelected());

    // Gone and TestAddin are added to the selection that already holds TestAddin2. Update asks
    // only about Gone, the answer Yes drops it, and two add-ins remain.
    dlg.lstAddins->item(0)->setSelected(true);
    dlg.lstAddins->item(1)->setSelected(true);
    dlg.cmdUpdate->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(report.IsDirty());
    QCOMPARE(report.Addins()->count(), 2);
    // keyAt counts from 1, so the two kept keys are at positions 1 and 2.
    QCOMPARE(report.Addins()->keyAt(1), QStringLiteral("Vorlane.TestAddin"));
    QCOMPARE(report.Addins()->keyAt(2), QStringLiteral("Vorlane.TestAddin2"));
    QCOMPARE(m_asked, QStringList{QStringLiteral("36:Removed add-in not available.\r\nDo you "
                                                 "want to remove?")});
}

void TestFrmAddins::cancelChangesNothing()
{
    writeList("Vorlane.TestAddin=First test add-in\n");
    Vorbook report;
    frmAddins dlg;
    answerYes(dlg);
    QVERIFY(dlg.Init(&report));
    dlg.lstAddins->item(0)->setSelected(true);
    // Close rejects the dialog and applies nothing. Addins() stays null, because the new report
    // never got an add-ins collection.
    dlg.cmdClose->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!report.Addins());
}

void TestFrmAddins::layout()
{
    // Two rows, so the layout is checked with more than one entry in the list.
    writeList("Vorlane.TestAddin=First test add-in\nVorlane.TestAddin2=\n");
    Vorbook report;
    frmAddins dlg;
    answerYes(dlg);
    QVERIFY(dlg.Init(&report));
    VOR_VERIFY_LAYOUT(dlg, QStringLiteral("add-ins"));
}

QTEST_MAIN(TestFrmAddins)
#include "tst_frmaddins.moc"
