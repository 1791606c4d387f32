// The numbers of report files, read the same on every desktop: in each notation the
// program has written them in ("." now, a decimal comma with "." between the thousands
// under a comma locale before), never by the reading desktop's conventions, and saved
// back with ".". The test runs in processes started under C.UTF-8, C, tr_TR and de_DE,
// with the runtime's conventions taken from the process's locale as a program's are.
#include "tests/support/ProcessLocaleCheck.h"
#include "tests/support/ReportFixtures.h"

#include "report/ReportFile.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringView>
#include <QTest>

#include <cmath>

using namespace testsupport;

namespace {

// An element of a fixture that holds a number: its tag, and which of the elements of
// that tag in the file it is (from 0).
struct Place
{
    QString file;
    QByteArray tag;
    int occurrence = 0;
    QByteArray value;
};

// Every element of the fixtures whose text is a number, in file order: every place the
// reader takes a stored number, of the report, its parameters (today's and the older
// form), groups, sections, menus and objects of each kind, their defaults among them.
QList<Place> numberPlaces()
{
    static const QRegularExpression element(QStringLiteral("<(\\w+)>(-?\\d+(?:\\.\\d+)?)</\\1>"));
    QList<Place> places;
    for (const char* file : {"full.vor", "legacy.vor", "stored-numbers.vor"}) {
        const QString name = QString::fromLatin1(file);
        const QString text = QString::fromLatin1(readBytes(dataPath(name)));
        for (auto it = element.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString tag = m.captured(1);
            if (tag == u"Order")
                continue; // not read: the document order decides
            const QString open = u'<' + tag + u'>';
            const int before = int(QStringView(text).left(m.capturedStart()).count(open));
            places.append({name, tag.toLatin1(), before, m.captured(2).toLatin1()});
        }
    }
    return places;
}

// The file with the `occurrence`th element `tag` holding `value`.
QByteArray withValue(QByteArray bytes, const QByteArray& tag, int occurrence,
                     const QByteArray& value)
{
    const QByteArray open = '<' + tag + '>';
    const QByteArray close = "</" + tag + '>';
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i)
        at = bytes.indexOf(open, at + 1);
    const qsizetype from = at + open.size();
    return bytes.replace(from, bytes.indexOf(close, from) - from, value);
}

// What a load of the bytes gives: the text saved after it, or the error it raised.
QString outcome(const QByteArray& bytes)
{
    Vorbook r;
    r.setServices(reportServices());
    QString error;
    if (!LoadReportBytes(r, bytes, &error))
        return QStringLiteral("error: ") + error;
    return r.SaveNew();
}

// The stored numbers of the table: each notation and what it stands for.
struct Notation
{
    const char* name;
    const char* text;
    const char* value; // written with "."
};
constexpr Notation notations[] = {
    {"old comma", "10,5", "10.5"},        {"old comma parameter", "12,5", "12.5"},
    {"old grouped", "1.250,5", "1250.5"}, {"English grouped", "1,250.5", "1250.5"},
    {"written now", "12.5", "12.5"},
};

} // namespace

class TestStoredNumbers : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        setUpEnvironment(m_dir);
        // The conventions a program takes from its desktop at start.
        const QLocale desktop = QLocale::system(); // the run's own locale, on purpose
        vb::setLocale(vb::Locale::fromQLocale(desktop));
    }
    void init() { VOR_CHECK_PROCESS_LOCALE(); }

    // The table: a font size, a number parameter and a number parameter of the
    // older form, written in each notation, read and saved: the same value, with ".".
    void eachNotationSavedWithPoint_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("saved");
        struct Holder
        {
            const char* file;
            const char* tag;
        };
        for (const Holder h :
             {Holder{"stored-numbers.vor", "FontSize"}, Holder{"stored-numbers.vor", "Value"},
              Holder{"legacy.vor", "ParameterValue"}})
            for (const Notation& n : notations)
                QTest::addRow("%s %s", h.tag, n.text)
                    << QString::fromLatin1(h.file) << QByteArray(h.tag) << QByteArray(n.text)
                    << QByteArray(n.value);
    }
    void eachNotationSavedWithPoint()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, saved);
        const QString out = outcome(withValue(readBytes(dataPath(file)), tag, 0, text));
        // A parameter of the older form is saved in today's.
        const QString savedTag =
            tag == "ParameterValue" ? QStringLiteral("Value") : QString::fromLatin1(tag);
        const QRegularExpression element(u'<' + savedTag + QStringLiteral(">([^<]*)</") + savedTag +
                                         u'>');
        QStringList values;
        for (auto it = element.globalMatch(out); it.hasNext();)
            values << it.next().captured(1);
        QVERIFY2(values.contains(QString::fromLatin1(saved)),
                 qPrintable(out.startsWith(u"error") ? out : values.join(u' ')));
    }

    // Every place the reader takes a stored number: the number written in another
    // notation reads as it does written with "." (the same text saved, or the same
    // error, such as a value out of a member's range).
    void everyPlaceTheReaderLooks_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<int>("occurrence");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("same");
        const QList<Place> places = numberPlaces();
        QVERIFY(places.size() > 100);
        for (const Place& p : places) {
            for (const Notation& n : notations) {
                if (QByteArray(n.text) == n.value)
                    continue;
                QTest::addRow("%s %s#%d %s", qPrintable(p.file), p.tag.constData(), p.occurrence,
                              n.text)
                    << p.file << p.tag << p.occurrence << QByteArray(n.text) << QByteArray(n.value);
            }
            // The element's own value, whole, with a fraction in the old notation that
            // rounds to it: "45" as "44,6", "-2" as "-1,6".
            const double v = p.value.toDouble();
            if (v == std::trunc(v) && v != 0) {
                const double near = v > 0 ? v - 0.4 : v + 0.4;
                const QByteArray point = QByteArray::number(near, 'f', 1);
                QByteArray comma = point;
                comma.replace('.', ',');
                QTest::addRow("%s %s#%d %s", qPrintable(p.file), p.tag.constData(), p.occurrence,
                              comma.constData())
                    << p.file << p.tag << p.occurrence << comma << point;
            }
        }
    }
    void everyPlaceTheReaderLooks()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, tag);
        QFETCH(int, occurrence);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, same);
        const QByteArray bytes = readBytes(dataPath(file));
        QString got = outcome(withValue(bytes, tag, occurrence, text));
        const QString expected = outcome(withValue(bytes, tag, occurrence, same));
        // An error names the text it could not take, and the column after that text.
        got.replace(QString::fromLatin1(text), QString::fromLatin1(same));
        const QRegularExpression column(QStringLiteral(", column \\d+\\)"));
        QCOMPARE(QString(got).replace(column, QStringLiteral(")")),
                 QString(expected).replace(column, QStringLiteral(")")));
    }
};

QTEST_GUILESS_MAIN(TestStoredNumbers)
#include "tst_storednumbers.moc"
