#include "widgets/FontChooserDialog.h"

#include "platform/vb/Locale.h"
#include "tests/dialogs/DialogLayout.h"
#include "widgets/DialogNumbers.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestFontChooser : public QObject
{
    Q_OBJECT
private:
    // Presses OK on the shown dialog, answering the message box it may show; `shown`
    // gets "title|text" of each box.
    static void acceptAnswering(FontChooserDialog& d, QStringList& shown)
    {
        d.show();
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&shown] {
            auto* box = qobject_cast<frmMesajBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown << box->windowTitle() + u'|' + box->messageLabel()->text();
            box->buttons().constFirst()->click();
        });
        closer.start(5);
        d.accept();
        closer.stop();
    }

    // Runs `act` on the dialog as soon as Choose has shown it.
    static void whenShown(std::function<void(FontChooserDialog*)> act)
    {
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<FontChooserDialog*>(w); d && d->isVisible()) {
                    act(d);
                    return;
                }
            }
            QFAIL("dialog not shown");
        });
    }

private Q_SLOTS:
    void init() { vb::setLocale(vb::Locale::english()); }

    void initialisedFromFont()
    {
        KelFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 10.5f;
        f.Italic = true;
        f.Strikethrough = true;
        FontChooserDialog d;
        d.setFont(f, 0x0000FF);
        QCOMPARE(d.sizeBox()->text(), QStringLiteral("10.5"));
        QVERIFY(d.italicBox()->isChecked());
        QVERIFY(!d.boldBox()->isChecked());
        QVERIFY(d.strikeOutBox()->isChecked());
        QCOMPARE(d.color(), 0x0000FF);
        QCOMPARE(d.colorButton()->text(), QStringLiteral("#ff0000"));
        KelFont out;
        out.CharSet = 162;
        d.apply(out);
        QCOMPARE(out.Size, 10.5f);
        QVERIFY(out.Italic && out.Strikethrough && !out.Underline);
        QCOMPARE(out.CharSet, qint16(162));
    }

    void chooseConfirmed()
    {
        KelFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 10;
        f.CharSet = 162;
        whenShown([](FontChooserDialog* d) {
            d->sizeBox()->setText(QStringLiteral("14.5"));
            d->boldBox()->setChecked(true);
            d->underlineBox()->setChecked(true);
            d->setColor(0x00FF00);
            d->accept();
        });
        qint32 dc = -1, owner = -1, color = 0, mn = 0, mx = 0, flags = 0;
        QVERIFY(f.Choose(FontChooserDialog::chooser(), dc, owner, color, mn, mx, flags));
        QCOMPARE(f.Size, 14.5f);
        QVERIFY(f.Bold && f.Underline && !f.Italic);
        QCOMPARE(color, 0x00FF00);
        QCOMPARE(f.CharSet, qint16(162));
        QCOMPARE(dc, 0);
    }

    void chooseCancelledChangesNothing()
    {
        KelFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 9;
        whenShown([](FontChooserDialog* d) {
            d->sizeBox()->setText(QStringLiteral("20"));
            d->boldBox()->setChecked(true);
            d->reject();
        });
        qint32 dc = 0, owner = 0, color = 5, mn = 0, mx = 0, flags = 0;
        QVERIFY(!f.Choose(FontChooserDialog::chooser(), dc, owner, color, mn, mx, flags));
        QCOMPARE(f.Size, 9.0f);
        QVERIFY(!f.Bold);
        QCOMPARE(color, 5);
    }

    // Where two foundries make a family the list names each with its foundry in
    // brackets; the font takes the family alone.
    void chosenFamilyWithoutFoundry()
    {
        FontChooserDialog d;
        QFontComboBox* box = d.familyBox();
        QAbstractItemModel* model = box->model();
        const int row = model->rowCount();
        QVERIFY(model->insertRow(row));
        QVERIFY(model->setData(model->index(row, 0), QStringLiteral("DejaVu Sans [acme]")));
        box->setCurrentIndex(row);
        QCOMPARE(box->currentFont().family(), QStringLiteral("DejaVu Sans [acme]"));
        KelFont f;
        d.apply(f);
        QCOMPARE(f.Name, QStringLiteral("DejaVu Sans"));
    }

    // A face the machine lacks shows by the font's own name and is kept while the user
    // leaves it; a name typed is the name given, as typed.
    void storedFamilyShownAndKept()
    {
        const QString lacked = QStringLiteral("Courier New TUR Lacked");
        KelFont f;
        f.Name = lacked;
        f.Size = 10;
        FontChooserDialog d;
        d.setFont(f, 0);
        QCOMPARE(d.familyBox()->currentText(), lacked);
        QCOMPARE(d.familyBox()->currentIndex(), -1);
        d.sizeBox()->setText(QStringLiteral("12"));
        KelFont out = f;
        d.apply(out);
        QCOMPARE(out.Name, lacked);
        QCOMPARE(out.Size, 12.0f);
        d.familyBox()->setEditText(QStringLiteral("dejavu sans"));
        d.apply(out);
        QCOMPARE(out.Name, QStringLiteral("dejavu sans"));
    }

    void layout()
    {
        FontChooserDialog d;
        KelFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 24;
        f.Bold = true;
        d.setFont(f, 0x0000FF);
        VOR_VERIFY_LAYOUT(d, QStringLiteral("fontchooser"));
    }

    void sizeLimits()
    {
        FontChooserDialog d;
        KelFont f;
        f.Size = 100;
        d.setFont(f, 0, 8, 72);
        QCOMPARE(d.sizeBox()->text(), QStringLiteral("72"));
        QStringList shown;
        d.sizeBox()->setText(QStringLiteral("6"));
        acceptAnswering(d, shown);
        QCOMPARE(shown, QStringList{QStringLiteral("Font|Size must be from 8 to 72!")});
        QVERIFY(d.result() != QDialog::Accepted);
    }

    // The size is read as every typed number is: in the desktop's notation, a text in
    // another refused with a message that shows the form, never taken for another size
    // ("1.5" was 15 points under Turkish conventions).
    void sizeInTheDesktopsNotation_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("size"); // 0: refused
        QTest::newRow("en 1.5") << false << "1.5" << 1.5f;
        QTest::newRow("en 1,5") << false << "1,5" << 0.0f;
        QTest::newRow("tr 1,5") << true << "1,5" << 1.5f;
        QTest::newRow("tr 1.5") << true << "1.5" << 0.0f;
        QTest::newRow("tr 12,5x") << true << "12,5x" << 0.0f;
    }
    void sizeInTheDesktopsNotation()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, typed);
        QFETCH(float, size);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        FontChooserDialog d;
        KelFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 10;
        d.setFont(f, 0);
        d.sizeBox()->setText(typed);
        QStringList shown;
        acceptAnswering(d, shown);
        KelFont out = f;
        if (size > 0) {
            QCOMPARE(shown, QStringList());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            d.apply(out);
            QCOMPARE(out.Size, size);
        } else {
            QCOMPARE(shown,
                     QStringList{QStringLiteral("Font|") +
                                 dialognumbers::refusal(QStringLiteral("Size must be numeric!"))});
            QVERIFY(d.result() != QDialog::Accepted);
            QCOMPARE(d.focusWidget(), d.sizeBox());
            d.apply(out);
            QCOMPARE(out.Size, 10.0f);
        }
    }
};

QTEST_MAIN(TestFontChooser)
#include "tst_fontchooser.moc"
