/*
 * Tests turning a report's stored pages into plain text. fill() builds VorPages of VorField
 * objects from short row strings. ReportTextLines lays their text on a grid of character columns
 * and rows, and ReportToText writes the same grid to "reporttext.txt" in the folder
 * TextExportFolder names under XDG_CACHE_HOME. The grid tests trace where a field's text lands and
 * how many columns each kind of character takes. The file tests check the written bytes, the
 * private modes, refused links and an earlier export surviving a failed one. initTestCase points
 * XDG_CACHE_HOME into a temporary directory first, and tests that move it put back the value they
 * found.
 */
#include "objects/VorField.h"
#include "output/VorPages.h"
#include "report/ReportToText.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Fills a page store from field rows "page x1 y1 x2 y2 multiline halign valign visible|text",
// with the field's Expand Tabs as an optional tenth number; pages are made as the rows name
// them. "\\n" in a row's text is CR LF.
void fill(VorPages& store, const QStringList& rows)
{
    // The part before the first "|" is split on single blanks into the numbers; everything after
    // it is the text, "|" included. Pages are added until the store has as many as the row names,
    // so a row for page 2 alone leaves page 1 empty.
    for (const QString& row : rows) {
        const QStringList n = row.section(QLatin1Char('|'), 0, 0).split(QLatin1Char(' '));
        const QString text = row.section(QLatin1Char('|'), 1);
        const int page = n.at(0).toInt();
        while (store.Count() < page)
            store.NewPage();
        auto field = std::make_unique<VorField>();
        VorObject& o = field->VorObj();
        o.X1 = n.at(1).toInt();
        o.Y1 = n.at(2).toInt();
        o.X2 = n.at(3).toInt();
        o.Y2 = n.at(4).toInt();
        field->MultiLine = n.at(5).toInt();
        field->HorzAlign = n.at(6).toInt();
        field->VertAlign = n.at(7).toInt();
        o.Visible = n.at(8).toInt();
        // A row of nine numbers leaves Expand Tabs off.
        field->ExpandTabs = n.size() > 9 ? n.at(9).toInt() : 0;
        // As a page copy holds it: the value and its computed value.
        const QString value = QString(text).replace(QLatin1String("\\n"), QLatin1String("\r\n"));
        field->setValue(value);
        field->setCalculatedValue(value);
        // The store takes the field; its page number is the row's own number, starting at 1.
        store.Item(page)->append(std::move(field));
    }
}

// Uses lstat, so for a symbolic link it reports the link itself and not its target. Returns only
// the permission bits in octal, e.g. "600", or an empty string when lstat fails.
QString modeOf(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QString::number(st.st_mode & 0777, 8);
}

} // namespace

class TestReportText : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Every export here goes under XDG_CACHE_HOME, so pointing it into the temporary directory
        // keeps the tests off the user's cache.
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    }

    void grid_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("lines");

        const QString blank100 = QString();
        // With no visible field nothing is written, and then there are no lines at all, not even
        // blank ones.
        QTest::newRow("no visible field")
            << QStringList{"1 0 0 40 0 0 0 0 0|hidden"} << QStringList{};
        QTest::newRow("top row 1") << QStringList{"1 0 0 4 0 0 0 0 1|AB"} << QStringList{"AB"};
        QStringList page2(100, QString(2, QLatin1Char(' ')));
        page2 << QStringLiteral("AB");
        QTest::newRow("page 2 row 101") << QStringList{"2 0 0 4 0 0 0 0 1|AB"} << page2;
        // x 21 puts "A" after ten blanks, in the eleventh column.
        QTest::newRow("x1 21 column 11")
            << QStringList{"1 21 0 42 0 0 0 0 1|A"} << QStringList{QStringLiteral("          A")};
        // "AB" centred in 10 mm gets two blanks before it; the 15 mm field gives the same line.
        QTest::newRow("centre 10 mm")
            << QStringList{"1 0 0 10 0 0 1 0 1|AB"} << QStringList{QStringLiteral("  AB")};
        QTest::newRow("centre 15 mm")
            << QStringList{"1 0 0 15 0 0 1 0 1|AB"} << QStringList{QStringLiteral("  AB")};
        QTest::newRow("right written as left")
            << QStringList{"1 0 0 10 0 0 2 0 1|AB"} << QStringList{QStringLiteral("AB")};
        // y 0 to 6 spans three rows, and the middle one takes "A"; the row above becomes a blank
        // padded to A's width, and nothing follows the last written row.
        QTest::newRow("middle of 3 lines") << QStringList{"1 0 0 4 6 0 0 1 1|A"}
                                           << QStringList{QStringLiteral(" "), QStringLiteral("A")};
        QTest::newRow("bottom written as top")
            << QStringList{"1 0 0 4 6 0 0 2 1|A"} << QStringList{QStringLiteral("A")};
        QTest::newRow("one-line field drops line 2")
            << QStringList{"1 0 0 4 0 0 0 0 1|AB\\nCD"} << QStringList{QStringLiteral("AB")};
        QTest::newRow("multi-line field keeps both")
            << QStringList{"1 0 0 4 0 1 0 0 1|AB\\nCD"}
            << QStringList{QStringLiteral("AB"), QStringLiteral("CD")};
        // Two columns wide, "ABCDE" wraps into AB, CD and E, and E's line is padded to two columns
        // like the others.
        QTest::newRow("wrap ABCDE at 2")
            << QStringList{"1 0 0 4 0 1 0 0 1|ABCDE"}
            << QStringList{QStringLiteral("AB"), QStringLiteral("CD"), QStringLiteral("E ")};
        QTest::newRow("cut at width")
            << QStringList{"1 0 0 4 0 0 0 0 1|ABCDE"} << QStringList{QStringLiteral("AB")};
        // A field 1 mm wide has no whole column, so nothing is written.
        QTest::newRow("1 mm writes nothing")
            << QStringList{"1 0 0 1 0 0 0 0 1|AB"} << QStringList{};
        // "BBBBB" starts in column 1, where "A" already stands, so only its last two Bs show:
        // "AAAABB".
        QTest::newRow("first writer wins")
            << QStringList{"1 0 0 8 0 0 0 0 1|AAAA", "1 2 0 12 0 0 0 0 1|BBBBB"}
            << QStringList{QStringLiteral("AAAABB")};
        QTest::newRow("earlier page wins the overlap")
            << QStringList{"1 0 310 4 310 0 0 0 1|XY", "2 0 0 4 0 0 0 0 1|AB"}
            << (QStringList(100, QStringLiteral("  ")) << QStringLiteral("XY"));
        // "A" is padded to the ten columns of the longest line.
        QTest::newRow("equal line lengths")
            << QStringList{"1 0 0 4 0 0 0 0 1|A", "1 0 3 21 3 0 0 0 1|BCDEFGHIJK"}
            << QStringList{QStringLiteral("A         "), QStringLiteral("BCDEFGHIJK")};
        // A column holds a character as a reader takes it: a pair of surrogates, a base
        // with its marks, a flag, an emoji with its modifier. None is cut at a field's
        // edge, where a line wraps or where a field is centred, and marks take no column
        // of their own, so the columns after them stay where they are.
        QTest::newRow("surrogate pair at the edge")
            << QStringList{QStringLiteral("1 0 0 11 0 0 0 0 1|abcd\U0001D49Cxyz")}
            << QStringList{QStringLiteral("abcd\U0001D49C")};
        // "e" and its mark are one character, so both stay at the edge while "xyz" is cut.
        QTest::newRow("combining mark at the edge")
            << QStringList{QStringLiteral("1 0 0 11 0 0 0 0 1|abcde\u0301xyz")}
            << QStringList{QStringLiteral("abcde\u0301")};
        // The three marks add no columns, so the first field takes two and "XY" at x 11 stands
        // after three blanks, just where it would after two plain letters.
        QTest::newRow("marks take no column")
            << QStringList{QStringLiteral("1 0 0 11 0 0 0 0 1|e\u0301e\u0323\u0302"),
                           QStringLiteral("1 11 0 22 0 0 0 0 1|XY")}
            << QStringList{QStringLiteral("e\u0301e\u0323\u0302   XY")};
        QTest::newRow("flag and modified emoji at the edge")
            << QStringList{QStringLiteral("1 0 0 8 0 0 0 0 1|\U0001F1F9\U0001F1F7"
                                          "\U0001F44D\U0001F3FDx")}
            << QStringList{QStringLiteral("\U0001F1F9\U0001F1F7\U0001F44D\U0001F3FD")};
        // In two columns, "a" fills one and the emoji needs two, so the emoji starts the next
        // line; "b" with its mark and "c" then share a line.
        QTest::newRow("wrap between whole characters")
            << QStringList{QStringLiteral("1 0 0 4 0 1 0 0 1|a\U0001F600b\u0301cd")}
            << QStringList{QStringLiteral("a "), QStringLiteral("\U0001F600"),
                           QStringLiteral("b\u0301c"), QStringLiteral("d ")};
        QTest::newRow("centred by whole characters")
            << QStringList{QStringLiteral("1 0 0 10 0 0 1 0 1|\U0001F600e\u0301")}
            << QStringList{QStringLiteral(" \U0001F600e\u0301")};

        // A character takes the columns a terminal gives it: two for the wide and
        // full-width characters and the emoji, so what stands after them stays in its
        // column. A wide character is never cut in half: at a field's edge it is left
        // out, in a wrapped line it goes to the next.
        QTest::newRow("ideographs take two columns")
            << QStringList{QStringLiteral("1 0 0 10 0 0 0 0 1|\u6F22\u5B57ab"),
                           QStringLiteral("1 11 0 22 0 0 0 0 1|XY")}
            << QStringList{QStringLiteral("\u6F22\u5B57aXY")};
        // Each of the three takes two columns, so "X" at x 13 follows them with no blank between.
        QTest::newRow("kana, Hangul and full-width forms take two")
            << QStringList{QStringLiteral("1 0 0 13 0 0 0 0 1|\u30AB\uD55C\uFF21"),
                           QStringLiteral("1 13 0 22 0 0 0 0 1|X")}
            << QStringList{QStringLiteral("\u30AB\uD55C\uFF21X")};
        // U+2764 followed by U+FE0F takes two columns and the bare one takes one: five in all, so
        // one blank stands before "X".
        QTest::newRow("emoji take two, text-style signs one")
            << QStringList{QStringLiteral("1 0 0 13 0 0 0 0 1|\U0001F600\u2764\uFE0F\u2764"),
                           QStringLiteral("1 13 0 22 0 0 0 0 1|X")}
            << QStringList{QStringLiteral("\U0001F600\u2764\uFE0F\u2764 X")};
        // "#" with U+FE0F and U+20E3 takes two columns, "©" with U+FE0F two, and a bare "©" one;
        // again five columns and one blank.
        QTest::newRow("keycap and sign made emoji take two")
            << QStringList{QStringLiteral("1 0 0 13 0 0 0 0 1|#\uFE0F\u20E3\u00A9\uFE0F\u00A9"),
                           QStringLiteral("1 13 0 22 0 0 0 0 1|X")}
            << QStringList{QStringLiteral("#\uFE0F\u20E3\u00A9\uFE0F\u00A9 X")};
        // After "ab" and the first ideograph, the second would need one column past the field's
        // edge, so it is left out and that column stays blank before "X".
        QTest::newRow("wide character not cut at the edge")
            << QStringList{QStringLiteral("1 0 0 10 0 0 0 0 1|ab\u6F22\u5B57"),
                           QStringLiteral("1 11 0 22 0 0 0 0 1|X")}
            << QStringList{QStringLiteral("ab\u6F22 X")};
        QTest::newRow("wide characters wrapped whole")
            << QStringList{QStringLiteral("1 0 0 6 0 1 0 0 1|a\u6F22\u5B57b")}
            << QStringList{QStringLiteral("a\u6F22"), QStringLiteral("\u5B57b")};
        // A field one column wide cannot hold the ideograph even on a line of its own, so it is
        // dropped and only "a" is written.
        QTest::newRow("wide character wider than the field left out")
            << QStringList{QStringLiteral("1 0 0 2 0 1 0 0 1|\u6F22a")}
            << QStringList{QStringLiteral("a")};
        QTest::newRow("wide character centred by its columns")
            << QStringList{QStringLiteral("1 0 0 10 0 0 1 0 1|\u6F22")}
            << QStringList{QStringLiteral("  \u6F22")};
        // "X" is written first, in column 1; the ideograph needs columns 0 and 1, so it is not
        // written, and column 0 stays blank.
        QTest::newRow("wide character needs both columns free")
            << QStringList{QStringLiteral("1 2 0 4 0 0 0 0 1|X"),
                           QStringLiteral("1 0 0 4 0 0 0 0 1|\u6F22")}
            << QStringList{QStringLiteral(" X")};

        // A value's line breaks end its lines as CR LF does, whichever they are; a tab
        // is a blank, or with Expand Tabs blanks up to the next stop of 8 columns; what
        // shows nothing (control and format characters) is left out; marks with no
        // character before them stand on a blank.
        QTest::newRow("every line break ends a line")
            << QStringList{QStringLiteral("1 0 0 4 0 1 0 0 1|A\nB\rC\u2028D\u2029E\u0085F\vG\fH"
                                          "\r\nI")}
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"};
        // A one-line field keeps only the text before its first break, whether that is LF or
        // U+2028.
        QTest::newRow("one-line field keeps the first line of any break")
            << QStringList{QStringLiteral("1 0 0 4 0 0 0 0 1|A\nB"),
                           QStringLiteral("1 0 3 4 3 0 0 0 1|C\u2028D")}
            << QStringList{"A", "C"};
        // Without Expand Tabs each tab is one blank.
        QTest::newRow("tab is a blank") << QStringList{QStringLiteral("1 0 0 21 0 0 0 0 1|A\tB\tC")}
                                        << QStringList{QStringLiteral("A B C")};
        // With Expand Tabs: "A" in column 0, the tab runs to column 8, "B" stands in 8 and the
        // ideograph in 9 and 10, the next tab runs to 16, where "C" stands.
        QTest::newRow("tab to the next stop with Expand Tabs")
            << QStringList{QStringLiteral("1 0 0 42 0 0 0 0 1 1|A\tB\u6F22\tC")}
            << QStringList{QStringLiteral("A       B\u6F22     C")};
        // ESC, BEL, the soft hyphen, U+200B, U+202E, DEL and U+0090 are dropped, but the printable
        // "[1m" after ESC stays.
        QTest::newRow("control and format characters left out")
            << QStringList{QStringLiteral("1 0 0 21 0 0 0 0 1|A\u001B[1mB\u0007\u00ADC\u200BD"
                                          "\u202EE\u007F\u0090F")}
            << QStringList{QStringLiteral("A[1mBCDEF")};
        // A mark that starts a line sits on a blank; the second line, holding only a mark, is
        // padded to two columns.
        QTest::newRow("mark with nothing before it stands on a blank")
            << QStringList{QStringLiteral("1 0 0 4 0 1 0 0 1|\u0301x\n\u0301")}
            << QStringList{QStringLiteral(" \u0301x"), QStringLiteral(" \u0301 ")};
        Q_UNUSED(blank100);
    }

    // Compares the lines built for the filled store with the row's expected lines.
    void grid()
    {
        QFETCH(QStringList, fields);
        VorPages store;
        fill(store, fields);
        QTEST(ReportTextLines(&store), "lines");
    }

    // The file is "reporttext.txt", with mode 600 on it and 700 on its folder, UTF-8 text and CR
    // LF line ends, and the same 100-row pages as the grid.
    void writesPrivateFile()
    {
        VorPages store;
        fill(store, {"1 0 0 4 0 1 0 0 1|AB\\nÇŞ", "2 0 0 4 0 0 0 0 1|Z"});
        QString path;
        ReportToText(&store, path);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("reporttext.txt"));
        QCOMPARE(modeOf(path), QStringLiteral("600"));
        QCOMPARE(modeOf(QFileInfo(path).absolutePath()), QStringLiteral("700"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The multi-line field keeps both lines, rows 3 to 100 are blank and two columns wide, and
        // page 2's "Z" is padded to two.
        QByteArray expected = "AB\r\n" + QStringLiteral("ÇŞ").toUtf8() + "\r\n";
        for (int i = 3; i <= 100; ++i)
            expected += "  \r\n";
        expected += "Z \r\n";
        QCOMPARE(bytes, expected);

        // Written again: overwritten, mode kept private even when loosened meanwhile.
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // An export from a store with no pages truncates the file to nothing, and the mode returns
        // to 600 after ReadOther was added above.
        VorPages empty;
        ReportToText(&empty, path);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QFileInfo(path).size(), 0);
        QCOMPARE(modeOf(path), QStringLiteral("600"));
    }

    // The file holds a character cut at a field's edge whole, never half of a pair.
    void writesWholeCharacters()
    {
        // A field 11 mm wide keeps the surrogate pair whole, so the file holds one complete UTF-8
        // character before the line end.
        VorPages store;
        fill(store, {QStringLiteral("1 0 0 11 0 0 0 0 1|abcd\U0001D49Cxyz")});
        QString path;
        ReportToText(&store, path);
        QVERIFY(!path.isEmpty());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QStringLiteral("abcd\U0001D49C\r\n").toUtf8());
    }

    void doesNotFollowLinks()
    {
        // The link goes into the very folder the export uses, in place of the export file.
        const QString folder = TextExportFolder();
        QVERIFY(!folder.isEmpty());
        const QString target = m_dir.filePath(QStringLiteral("victim.txt"));
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep");
        victim.close();
        const QString file = QDir(folder).filePath(QStringLiteral("reporttext.txt"));
        QFile::remove(file);
        QVERIFY(QFile::link(target, file));
        VorPages store;
        fill(store, {"1 0 0 4 0 0 0 0 1|AB"});
        // The path starts as "x" so the test can see ReportToText clear it.
        QString path = QStringLiteral("x");
        ReportToText(&store, path);
        QVERIFY(path.isEmpty()); // not written: the caller tells the user
        QFile check(target);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep"));
        QFile::remove(file);
    }

    // An export that cannot be written whole (a full disk) leaves the one written before
    // as it was, and says so by naming no file.
    void fullDiskKeepsTheLastExport()
    {
        // SmallDisk mounts a small filesystem; without one the test skips, saying why.
        testsupport::SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.why()));
        const QByteArray old = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(disk.filePath(QStringLiteral("cache"))));
        VorPages small;
        fill(small, {"1 0 0 4 0 0 0 0 1|AB"});
        QString path;
        ReportToText(&small, path);
        QVERIFY(!path.isEmpty());
        QFile first(path);
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray written = first.readAll();
        QVERIFY(disk.fill(4096));
        VorPages large;
        QStringList rows;
        // Forty pages, each with 9000 characters in a multi-line field 200 by 300 mm, make an
        // export far larger than the first one.
        for (int page = 1; page <= 40; ++page)
            rows << QStringLiteral("%1 0 0 200 300 1 0 0 1|").arg(page) +
                        QStringLiteral("x").repeated(9000);
        fill(large, rows);
        QString again = QStringLiteral("x");
        ReportToText(&large, again);
        QVERIFY(again.isEmpty());
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), written);
        // Hidden files are listed too, so no half-written file may be left beside the kept export.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"reporttext.txt"});
        qputenv("XDG_CACHE_HOME", old);
    }

    // Here the export's folder under the cache is a symbolic link to another directory, so
    // TextExportFolder names no folder and even an empty store is not exported.
    void folderLinkRefused()
    {
        QTemporaryDir other;
        const QString cache = other.filePath(QStringLiteral("cache"));
        QVERIFY(QDir().mkpath(cache));
        QVERIFY(QFile::link(m_dir.path(), QDir(cache).filePath(QStringLiteral("Vorlane"))));
        const QByteArray old = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        QCOMPARE(TextExportFolder(), QString());
        VorPages store;
        QString path;
        ReportToText(&store, path);
        QVERIFY(path.isEmpty());
        qputenv("XDG_CACHE_HOME", old);
    }
};

QTEST_GUILESS_MAIN(TestReportText)
#include "tst_reporttext.moc"
