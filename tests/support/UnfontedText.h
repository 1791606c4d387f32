#pragma once

// Rows of text that no installed face draws, for the tests of PDF output: a letter or a
// word of each script the test fonts (and a usual Latin-only machine) lack, and
// characters of no face at all. Each alone, beside Latin text, and among the characters
// every script shares (digits, punctuation, a currency sign, spaces) in each place a
// report prints text.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <algorithm>

namespace vortest {

struct UnfontedText
{
    const char* name;
    const char32_t* text;
};

// The one table of such texts.
inline constexpr UnfontedText kUnfontedTexts[] = {
    {"Devanagari", U"\u0928\u092E\u0938\u094D\u0924\u0947"},
    {"Bengali", U"\u0995"},
    {"Gujarati", U"\u0A95"},
    {"Gurmukhi", U"\u0A15"},
    {"Oriya", U"\u0B15"},
    {"Tamil", U"\u0B9A\u0BC6\u0BA9\u0BCD\u0BA9\u0BC8"},
    {"Telugu", U"\u0C15"},
    {"Kannada", U"\u0C95"},
    {"Malayalam", U"\u0D15"},
    {"Sinhala", U"\u0D9A"},
    {"Khmer", U"\u1780"},
    {"Syriac", U"\u072B\u0720\u0721\u0710"},
    {"Thaana", U"\u078B\u07A8\u0788\u07AC\u0780\u07A8"},
    {"Adlam", U"\U0001E900"},
    {"emoji", U"\U0001F9FF"},
    {"private use", U"\U000F0000\U0010FFFD"}};

// Adds the rows to a test's _data function: columns "text" (a field's value) and
// "letters" (what reads back from the PDF: the Latin text, nothing when alone).
inline void addUnfontedTextRows()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("letters");
    for (const UnfontedText& u : kUnfontedTexts) {
        const QString text = QString::fromUcs4(u.text);
        QTest::addRow("%s alone", u.name) << text << QString();
        QTest::addRow("%s beside Latin", u.name)
            << QStringLiteral("Customer: Rajesh %1 Kumar").arg(text)
            << QStringLiteral("Customer: Rajesh Kumar");
    }
}

// Adds one row a text of the table to a test's _data function, column "unfonted": the
// text no face draws, which commonCharactersReport puts among digits, punctuation, a
// currency sign and spaces.
inline void addCommonCharacterRows()
{
    QTest::addColumn<QString>("unfonted");
    for (const UnfontedText& u : kUnfontedTexts)
        QTest::addRow("%s", u.name) << QString::fromUcs4(u.text);
}

// A report that prints the unfonted text with digits, punctuation, a currency sign and
// spaces before and after it, in each place text is printed: a field, a number's format,
// a rich-text object and a page header with the page number, in the fonts the test
// fonts stand in for.
inline QByteArray commonCharactersReport(const QString& unfonted)
{
    const QString before = QStringLiteral("\u20B9 42: ");
    const QString after = QStringLiteral(", 600001.50 (7%) \u20B9");
    const auto object = [](int type, const char* name, int y, const QString& inside) {
        return QStringLiteral("<OBJECT><ObjectType>%1</ObjectType><Name>%2</Name>%3<X1>10</X1>"
                              "<Y1>%4</Y1><X2>190</X2><Y2>%5</Y2></OBJECT>\r\n")
            .arg(type)
            .arg(QLatin1String(name), inside)
            .arg(y)
            .arg(y + 8);
    };
    const auto font = [](const char* family) {
        return QStringLiteral("<FontName>%1</FontName><FontSize>12</FontSize>")
            .arg(QLatin1String(family));
    };
    const auto value = [](const QString& text) {
        return QStringLiteral("<Value>%1</Value>").arg(text.toHtmlEscaped());
    };
    QString objects;
    int y = 1;
    for (const char* family : {"Arial", "Courier New", "Times New Roman"}) {
        objects += object(0, "Field", y, value(before + unfonted + after) + font(family));
        // The format's quoted text around the number.
        const QString format = QStringLiteral("\"%1%2, \"#,##0.00\" (7%) \u20B9\"")
                                   .arg(before, unfonted)
                                   .toHtmlEscaped();
        objects +=
            object(0, "Number", y + 10,
                   QStringLiteral("<FieldType>3</FieldType>") + value(QStringLiteral("42")) +
                       QStringLiteral("<TextFormat>%1</TextFormat>").arg(format) + font(family));
        y += 20;
    }
    objects += object(2, "Rich", y, value(before + unfonted + after));
    const QString header = object(
        0, "Header", 1,
        QStringLiteral("<FieldType>2</FieldType>") +
            value(before + unfonted + QStringLiteral(" @pagenumber@ / @pagecount@") + after) +
            font("Arial"));
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<REPORT>\r\n"
                           "<Name>Common</Name>\r\n<GROUP>\r\n<Name>Page</Name>\r\n<HEADER>\r\n"
                           "<RepeatEveryPage>1</RepeatEveryPage>\r\n<Height>10</Height>\r\n"
                           "<OBJECTS>\r\n") +
            header +
            QStringLiteral("</OBJECTS>\r\n</HEADER>\r\n<GROUP>\r\n<Name>MAIN</Name>\r\n<BODY>\r\n"
                           "<Height>80</Height>\r\n<OBJECTS>\r\n") +
            objects +
            QStringLiteral("</OBJECTS>\r\n</BODY>\r\n</GROUP>\r\n</GROUP>\r\n</REPORT>\r\n"))
        .toUtf8();
}

// The text each copy of a report shows, as vorrun's JSON lines give it (the report's own
// run, without a PDF); empty when vorrun fails.
inline QStringList vorrunTexts(const QString& report)
{
    QProcess p;
    p.start(QStringLiteral(VOR_BUILD_DIR "/tests/support/vorrun"), {report});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QStringList texts;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            texts
                << QJsonDocument::fromJson(line).object().value(QStringLiteral("text")).toString();
    return texts;
}

// Whether the text of a PDF's page (pdftotext's, in the order drawn) is that of the
// copies, each without the unfonted text and nothing else: the characters one by one,
// and where the unfonted text is written left to right, each copy as a line of its own
// in the order it reads. Empty when it is; else what differs.
inline QString compareReadBack(const QString& page, const QStringList& copies,
                               const QString& unfonted)
{
    const auto characters = [](const QStringList& texts) {
        QString all = texts.join(QString()).remove(QLatin1Char(' '));
        std::sort(all.begin(), all.end());
        return all;
    };
    QStringList expected;
    for (const QString& copy : copies) {
        QString text = copy;
        if (!text.contains(unfonted))
            return QStringLiteral("the copy has no unfonted text: ") + copy;
        expected << text.replace(unfonted, QStringLiteral(" ")).simplified();
    }
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    if (characters(lines) != characters(expected))
        return QStringLiteral("characters read back: %1\nexpected: %2")
            .arg(characters(lines), characters(expected));
    if (QChar::direction(unfonted.toUcs4().value(0)) == QChar::DirL) {
        lines.sort();
        expected.sort();
        if (lines != expected)
            return QStringLiteral("lines read back:\n%1\nexpected:\n%2")
                .arg(lines.join(QLatin1Char('\n')), expected.join(QLatin1Char('\n')));
    }
    return {};
}

} // namespace vortest
