#include "widgets/FontChooserDialog.h"

#include "tests/dialogs/DialogLayout.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestFontChooser : public QObject
{
    Q_OBJECT
private:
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
    void initialisedFromFont()
    {
        KelFont f;
        f.Name = QStringLiteral("DejaVu Sans");
        f.Size = 10.5f;
        f.Italic = true;
        f.Strikethrough = true;
        FontChooserDialog d;
        d.setFont(f, 0x0000FF);
        QCOMPARE(d.sizeBox()->value(), 10.5);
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
            d->sizeBox()->setValue(14.5);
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
            d->sizeBox()->setValue(20);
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
        d.sizeBox()->setValue(12);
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
        QCOMPARE(d.sizeBox()->value(), 72.0);
        QCOMPARE(d.sizeBox()->minimum(), 8.0);
    }
};

QTEST_MAIN(TestFontChooser)
#include "tst_fontchooser.moc"
