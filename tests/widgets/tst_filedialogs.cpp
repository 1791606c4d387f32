// The file dialog of every window (dialogkit::FileDialog): its name box never starts with
// a pattern, whatever start its window hands it; a dialog that saves refuses a name holding
// "*" or "?" by Enter, saying why and staying open, and writes nothing; one that opens
// changes no file. Offscreen, keys sent to the dialog's own name box.
#include "widgets/FileDialogs.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using dialogkit::FileDialog;

class TestFileDialogs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_messages; // "title|text" of each box shown

    static QLineEdit* nameBox(QFileDialog* dialog)
    {
        return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    }

    // Runs `dialog` modally; `step` acts on it once it is shown, then it is cancelled
    // if it is still open. What it answered.
    QString runWith(FileDialog& dialog, const std::function<void()>& step)
    {
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            step();
            if (dialog.isVisible())
                dialog.reject();
        });
        return dialog.run();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program's boxes, answered OK and noted.
        auto* closer = new QTimer(this);
        connect(closer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<frmMesajBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            m_messages << box->windowTitle() + u'|' + box->messageLabel()->text();
            box->buttons().constFirst()->click();
        });
        closer->start(5);
    }

    void init() { m_messages.clear(); }

    // Where a window's dialog starts: a pattern, alone or after a folder, leaves the name
    // box empty (the filter shows the pattern); a file's name is put there.
    void startNeverAPattern_data()
    {
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("start"); // "%1": the test's folder
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("folder"); // "%1": the test's folder; "." the current one
        for (bool saves : {false, true}) {
            const char* kind = saves ? "save" : "open";
            QTest::addRow("%s, *.txt", kind) << saves << "*.txt"
                                             << ""
                                             << ".";
            QTest::addRow("%s, a folder's *.pdf", kind) << saves << "%1/*.pdf"
                                                        << ""
                                                        << "%1";
            QTest::addRow("%s, a?.vor", kind) << saves << "%1/a?.vor"
                                              << ""
                                              << "%1";
            QTest::addRow("%s, a file", kind) << saves << "%1/name.txt"
                                              << "name.txt"
                                              << "%1";
            QTest::addRow("%s, a folder", kind) << saves << "%1"
                                                << ""
                                                << "%1";
            QTest::addRow("%s, a bare name", kind) << saves << "srcsafe.ini"
                                                   << "srcsafe.ini"
                                                   << ".";
        }
    }
    void startNeverAPattern()
    {
        QFETCH(bool, saves);
        QFETCH(QString, start);
        QFETCH(QString, named);
        QFETCH(QString, folder);
        const QString here = QDir(m_dir.path()).canonicalPath();
        FileDialog dialog(nullptr, saves ? FileDialog::Save : FileDialog::Open, QStringLiteral("T"),
                          QStringLiteral("Text File (*.txt)"));
        dialog.startAt(start.contains(u'%') ? start.arg(here) : start);
        QString shown, in;
        runWith(dialog, [&] {
            shown = nameBox(&dialog)->text();
            in = dialog.directory().canonicalPath();
        });
        QCOMPARE(shown, named);
        QCOMPARE(in, folder == u"." ? QDir::current().canonicalPath() : folder.arg(here));
        QVERIFY(dialog.testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog.testOption(QFileDialog::ReadOnly), !saves);
    }

    // A name holding "*" or "?" typed into a saving dialog and Enter: a box says why, the
    // dialog stays with the name chosen for mending, and no file is written; a plain name
    // is taken.
    void saveRefusesPatterns_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("*.txt") << "*.txt" << false;
        QTest::newRow("a star inside") << "report*.txt" << false;
        QTest::newRow("a question mark") << "a?.txt" << false;
        QTest::newRow("a star alone") << "*" << false;
        QTest::newRow("a plain name") << "plain.txt" << true;
        QTest::newRow("brackets are a name") << "copy [1].txt" << true;
    }
    void saveRefusesPatterns()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        const QDir here(m_dir.path());
        FileDialog dialog(nullptr, FileDialog::Save, QStringLiteral("Write Text To File"),
                          QStringLiteral("Text File (*.txt)"));
        dialog.startAt(here.path());
        bool stayed = false;
        QString left;
        const QString chosen = runWith(dialog, [&] {
            QLineEdit* box = nameBox(&dialog);
            box->setFocus();
            QTest::keyClicks(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
            stayed = dialog.isVisible();
            left = box->selectedText();
        });
        const QStringList files = here.entryList(QDir::Files | QDir::Hidden | QDir::System);
        QVERIFY2(files.isEmpty(), qPrintable(files.join(u", ")));
        if (taken) {
            QCOMPARE(chosen, here.filePath(typed));
            QVERIFY(m_messages.isEmpty());
            return;
        }
        QVERIFY(stayed);
        QCOMPARE(chosen, QString());
        QCOMPARE(m_messages, QStringList{QStringLiteral("Write Text To File|") +
                                         FileDialog::wildcardRefusal(typed)});
        QCOMPARE(left, typed);
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
