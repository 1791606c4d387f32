// The one rule typed numbers are read by, under English and Turkish conventions: the
// desktop's decimal separator, its thousands separator only where it groups the whole
// part in threes; the form a refusal shows; the kit's marks on number boxes.
#include "platform/vb/Locale.h"
#include "widgets/DialogKit.h"
#include "widgets/DialogNumbers.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

class TestDialogNumbers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { vb::setLocale(vb::Locale::english()); }

    void read_data()
    {
        QTest::addColumn<bool>("turkish");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number"); // NaN: no number
        const double none = std::numeric_limits<double>::quiet_NaN();
        for (const bool turkish : {false, true}) {
            // The same rows in each notation: `p` the decimal point, `g` the grouping.
            const QString p = turkish ? QStringLiteral(",") : QStringLiteral(".");
            const QString g = turkish ? QStringLiteral(".") : QStringLiteral(",");
            const char* lang = turkish ? "tr" : "en";
            QTest::addRow("%s 1p5", lang) << turkish << "1" + p + "5" << 1.5;
            QTest::addRow("%s 1g5 is no 15", lang) << turkish << "1" + g + "5" << none;
            QTest::addRow("%s 1250p5", lang) << turkish << "1250" + p + "5" << 1250.5;
            QTest::addRow("%s 1250g5 is no 12505", lang) << turkish << "1250" + g + "5" << none;
            QTest::addRow("%s 1g250p5", lang) << turkish << "1" + g + "250" + p + "5" << 1250.5;
            QTest::addRow("%s 1p250g5", lang) << turkish << "1" + p + "250" + g + "5" << none;
            QTest::addRow("%s 1g250g000", lang)
                << turkish << "1" + g + "250" + g + "000" << 1250000.0;
            QTest::addRow("%s 1g2500", lang) << turkish << "1" + g + "2500" << none;
            QTest::addRow("%s 1234g500", lang) << turkish << "1234" + g + "500" << none;
            QTest::addRow("%s g250", lang) << turkish << g + "250" << none;
            QTest::addRow("%s 12g", lang) << turkish << "12" + g << none;
            QTest::addRow("%s 1p5g000", lang) << turkish << "1" + p + "5" + g + "000" << none;
            QTest::addRow("%s blanks, sign", lang)
                << turkish << " -1" + g + "250" + p + "5 " << -1250.5;
            QTest::addRow("%s 12p5x", lang) << turkish << "12" + p + "5x" << none;
            QTest::addRow("%s empty", lang) << turkish << "" << none;
        }
    }
    void read()
    {
        QFETCH(bool, turkish);
        QFETCH(QString, text);
        QFETCH(double, number);
        vb::setLocale(turkish ? vb::Locale::turkish() : vb::Locale::english());
        const std::optional<double> d = dialognumbers::read(text);
        if (std::isnan(number))
            QVERIFY2(!d, qPrintable(QString::number(d.value_or(0))));
        else
            QCOMPARE(d.value_or(-1), number);
    }

    void refusalShowsTheForm()
    {
        QCOMPARE(
            dialognumbers::refusal(QStringLiteral("X1 must be numeric!")),
            QStringLiteral("X1 must be numeric!\nType a number in the form 1,250.5 or 1250.5."));
        vb::setLocale(vb::Locale::turkish());
        QCOMPARE(dialognumbers::example(), QStringLiteral("1.250,5"));
        QCOMPARE(dialognumbers::expectedForm(),
                 QStringLiteral("Type a number in the form 1.250,5 or 1250,5."));
        // A locale that does not group shows the one form.
        vb::Locale plain = vb::Locale::turkish();
        plain.thousandSeparator.clear();
        vb::setLocale(plain);
        QCOMPARE(dialognumbers::expectedForm(),
                 QStringLiteral("Type a number in the form 1250,5."));
    }

    void numberBoxesAreMarked()
    {
        QWidget window;
        QLineEdit* name = dialogkit::lineEdit(&window, "txtName");
        QLineEdit* size = dialogkit::lineEdit(&window, "txtSize");
        dialognumbers::markNumberBox(size, QStringLiteral("Size"));
        QCOMPARE(dialognumbers::numberBoxes(&window), QList<QWidget*>{size});
        QCOMPARE(dialognumbers::numberBoxCaption(size), QStringLiteral("Size"));
        QCOMPARE(dialognumbers::numberBoxCaption(name), QString());
        // A box that takes a number only for a while is unmarked with an empty caption.
        dialognumbers::markNumberBox(size, QString());
        QVERIFY(dialognumbers::numberBoxes(&window).isEmpty());
    }
};

QTEST_MAIN(TestDialogNumbers)
#include "tst_dialognumbers.moc"
