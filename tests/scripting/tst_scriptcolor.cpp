/*
 * Checks scripting::colorize and charClass. colorize returns a Coloring with the respelled text,
 * coloured runs over that text, and the respellings that turned the input into it. The marked
 * helper wraps each run in a tag so a row can state the expected colouring as one string. The
 * colorize rows declare three variable names, and respellingsRebuildTheText applies the
 * respellings to the input to show they rebuild the returned text.
 */
#include "scripting/ScriptColor.h"

#include <QtTest>

using namespace scripting;

// The coloured text with every run marked: {K:...} keyword, {V:...} variable,
// {C:...} comment.
static QString marked(const Coloring& c)
{
    QString out = c.text;
    // Walking from the last run back keeps the offsets of runs not yet handled valid. The closing
    // brace goes in before the opening tag, so the tag does not shift the run's end.
    for (qsizetype i = c.runs.size() - 1; i >= 0; --i) {
        const ColourRun& run = c.runs.at(i);
        const char* tag = run.colour == Colour::Keyword    ? "K"
                          : run.colour == Colour::Variable ? "V"
                                                           : "C";
        out.insert(run.start + run.length, u'}');
        out.insert(run.start, QStringLiteral("{%1:").arg(QLatin1String(tag)));
    }
    return out;
}

class TestScriptColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colorize_data();
    void colorize();
    void respellingsRebuildTheText();
    void charClasses_data();
    void charClasses();
};

void TestScriptColor::colorize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // endif becomes End If and later runs shift by the longer spelling. Keywords and declared
    // variables take their declared case (vort becomes VorT), and a keyword wins over a variable
    // of the same name. A string hides keywords and apostrophes up to its closing quote or the
    // line end. Rem, bracketed words and words joined to non-ASCII letters stay uncoloured.
    QTest::newRow("endif respelled, later text in place")
        << "if x then\nendif\ny = 1 ' done"
        << "{K:If} x {K:Then}\n{K:End If}\ny = 1 {C:' done}";
    QTest::newRow("dim as object") << "dim X as object"
                                   << "{K:Dim} X as {K:Object}";
    QTest::newRow("variable spelled as declared") << "vort.Name = 1"
                                                  << "{V:VorT}.Name = 1";
    QTest::newRow("keyword wins over variable") << "next = 1"
                                                << "{K:Next} = 1";
    QTest::newRow("string holds apostrophes and Then") << "s = \"it's Then 'x\" & y"
                                                       << "s = \"it's Then 'x\" & y";
    QTest::newRow("open string ends at the line end") << "s = \"abc then\nif y"
                                                      << "s = \"abc then\n{K:If} y";
    QTest::newRow("comment on the last line") << "x = 1 'end"
                                              << "x = 1 {C:'end}";
    QTest::newRow("comment ends at the line break") << "'a\r\nelse"
                                                    << "{C:'a}\r\n{K:Else}";
    QTest::newRow("Rem is no comment") << "Rem if x"
                                       << "Rem {K:If} x";
    QTest::newRow("words with digits, underscores, brackets") << "x1 my_var [Then] If(x)"
                                                              << "x1 my_var [Then] {K:If}(x)";
    QTest::newRow("End If is two keywords") << "END IF"
                                            << "{K:End} {K:If}";
    QTest::newRow("non-ASCII letters are word characters") << "şIf ifş If"
                                                           << "şIf ifş {K:If}";
    QTest::newRow("apostrophe in comment, quote in comment") << "' a \"b' c\nx"
                                                             << "{C:' a \"b' c}\nx";
    QTest::newRow("several endif shift later runs") << "endif endif vort 'c"
                                                    << "{K:End If} {K:End If} {V:VorT} {C:'c}";
}

void TestScriptColor::colorize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Next is declared as a variable here so the row "keyword wins over variable" can show the
    // keyword colour taking precedence.
    QCOMPARE(marked(scripting::colorize(text, {"VorT", "Next", "VorG"})), expected);
}

void TestScriptColor::respellingsRebuildTheText()
{
    const QString text = "endif x: vort.a = TRUE\nendif";
    const Coloring c = scripting::colorize(text, {"VorT"});
    QString applied = text;
    // Each respelling is applied in list order at its own start, so every start must already count
    // the length changes of the earlier ones; the four here are two endif, vort and TRUE.
    for (const Respelling& r : c.respellings)
        applied.replace(r.start, r.oldLength, r.text);
    QCOMPARE(applied, c.text);
    QCOMPARE(c.text, "End If x: VorT.a = True\nEnd If");
    QCOMPARE(c.respellings.size(), 4);
}

void TestScriptColor::charClasses_data()
{
    QTest::addColumn<QString>("chars");
    QTest::addColumn<int>("cls");
    // Brackets, braces, backtick and non-ASCII letters are word characters, while blank and tab
    // are delimiters like the operators.
    QTest::newRow("word") << "aZ09_[]{}`şİ" << int(WordChar);
    QTest::newRow("line breaks") << "\r\n" << int(LineBreak);
    QTest::newRow("quote") << "\"" << int(Quote);
    QTest::newRow("apostrophe") << "'" << int(Apostrophe);
    QTest::newRow("delimiters") << "!^+%&/()=?*-\\,;.:<>|@\u20AC~#$ \t" << int(Delimiter);
}

void TestScriptColor::charClasses()
{
    QFETCH(QString, chars);
    QFETCH(int, cls);
    for (QChar c : chars)
        QCOMPARE(int(charClass(c)), cls);
}

QTEST_APPLESS_MAIN(TestScriptColor)
#include "tst_scriptcolor.moc"
