// Page layout of groups built in the test: each section a fixed height, the run
// written down as "group.kind@top" per section and "|" per page break.

#include "tests/support/ReportFixtures.h"

#include "report/ReportServices.h"
#include "report/VorGroup.h"
#include "report/VorSection.h"
#include "tests/support/PaginationRun.h"

#include <QTest>

namespace {

// One band: height (mm), then flags as "v0" invisible, "f" ForceNewPage, "r"
// RepeatEveryPage, "a" IsAligned, "k0" no keep-together.
std::unique_ptr<VorSection> band(const QString& desc)
{
    // Builds a section from a band description. Only the first word, the height, is read here, so
    // "30 r" gives height 30; its flags are set by applyFlags once the section belongs to a group.
    // A description with no words yields height 0.
    auto s = std::make_unique<VorSection>();
    const QStringList parts = desc.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Auto-size is off with no gap, so the section takes exactly the height given, which the
    // expected tops in layout_data count on.
    s->IsAutoSize = 0;
    s->AutoSizeGap = 0;
    s->Height = parts.value(0).toInt();
    return s;
}

void applyFlags(VorSection* s, const QString& desc)
{
    const QStringList parts = desc.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // mid(1) skips the height word. Each later word sets one flag and unknown words are ignored,
    // so "10 v0 r" makes an invisible, repeating band.
    for (const QString& p : parts.mid(1)) {
        if (p == u"v0")
            s->setIsVisible(0);
        else if (p == u"f")
            s->setForceNewPage(1);
        else if (p == u"r")
            s->setRepeatEveryPage(1);
        else if (p == u"a")
            s->setIsAligned(1);
        else if (p == u"k0")
            s->setKeepTogether(0);
    }
}

// "A:H10,F10;B:B20" - outer groups with header and footer, the last with a body.
void buildChain(Vorbook& report, const QString& chain)
{
    const QStringList groups = chain.split(QLatin1Char(';'));
    // Groups are inserted from the last to the first with no anchor. The tests read the chain's
    // first name as FirstGroup() and the next as its SubGroup(), so "A:...;B:..." nests B inside
    // A.
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        const QString name = groups[i].section(QLatin1Char(':'), 0, 0);
        VorGroup* g = report.InsertNewGroup(name, nullptr);
        // Everything after the first colon is the band list, and mid(1) drops the band letter, so
        // "F10 r" gives the description "10 r".
        for (const QString& b : groups[i].section(QLatin1Char(':'), 1).split(QLatin1Char(','))) {
            const QString desc = b.mid(1);
            if (b.startsWith(QLatin1Char('H'))) {
                g->setHeader(band(desc));
                applyFlags(g->Header(), desc);
            } else if (b.startsWith(QLatin1Char('F'))) {
                g->setFooter(band(desc));
                applyFlags(g->Footer(), desc);
            } else {
                // Any letter other than H or F makes the group's body.
                g->setBody(band(desc));
                applyFlags(g->Body(), desc);
            }
        }
    }
}

} // namespace

// Lays out chains built by buildChain on a 100 mm page and checks the section log, the error
// raised when a section cannot fit, the group filter scripts and groups that need a parent.
class TestPagination : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    void layout_data()
    {
        // Traced for "footer moves to next page": C.B ends at 90, and B.F's 30 would end at 120.
        // The page breaks, and B.F and A.F print at 0 and 30.
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("expected");
        // Page height 100 everywhere.
        QTest::newRow("fits on one page") << "A:H10,F10;B:B20"
                                          << "A.H@0 B.B@10 A.F@30";
        // The header and body fill the page exactly (50 + 50 = 100). The footer is invisible, so
        // nothing moves and the footer leaves no entry.
        QTest::newRow("equal height stays") << "A:H50,F10 v0;B:B50"
                                            << "A.H@0 B.B@50";
        QTest::newRow("footer moves to next page") << "A:H30,F30;B:H30,F30;C:B30"
                                                   << "A.H@0 B.H@30 C.B@60 | B.F@0 A.F@30";
        // Only groups still open repeat their headers. By the third page B has finished, so only
        // A.H comes back before A.F.
        QTest::newRow("repeating headers, outer first")
            << "A:H30 r,F30;B:H30 r,F30;C:B30"
            << "A.H@0 B.H@30 C.B@60 | A.H@0 B.H@30 B.F@60 | A.H@0 A.F@30";
        // The footer space held on the first page is 20 + 20 = 40. C.B would end at 20 + 50 + 40 =
        // 110, so the repeating footers print before the break: B.F at 20, then A.F at 40. k0 lets
        // B.H stay behind without its body.
        QTest::newRow("repeating footers, inner first")
            << "A:H10,F20 r;B:H10 k0,F20 r;C:B50"
            << "A.H@0 B.H@10 B.F@20 A.F@40 | C.B@0 B.F@50 A.F@70";
        // After A.H ends at 40, B.H and C.B need 30 + 50 plus 20 for the two footers, reaching
        // 140. B.H goes with C.B to the next page, where the same sum is exactly 100.
        QTest::newRow("keep-together moves the header") << "A:H40,F10;B:H30,F10;C:B50"
                                                        << "A.H@0 | B.H@0 C.B@30 B.F@80 A.F@90";
        QTest::newRow("keep-together off") << "A:H40,F10;B:H30 k0,F10;C:B50"
                                           << "A.H@0 B.H@40 | C.B@0 B.F@50 A.F@60";
        QTest::newRow("forced break after header") << "A:H10 f,F10;B:B10"
                                                   << "A.H@0 | B.B@0 A.F@10";
        // B's body carries ForceNewPage, but no instance follows it, so no break is made.
        QTest::newRow("no forced break after the last instance") << "A:H10,F10;B:B10 f"
                                                                 << "A.H@0 B.B@10 A.F@20";
        // The 200 mm header is taller than the page, yet, being invisible, it logs nothing and
        // raises no error or break.
        QTest::newRow("invisible header never breaks") << "A:H10,F10;B:H200 v0,F10;C:B10"
                                                       << "A.H@0 C.B@10 B.F@20 A.F@30";
        QTest::newRow("aligned footer at the page bottom") << "A:H10,F10 a;B:B20"
                                                           << "A.H@0 B.B@10 A.F@90";
        // B.F sits where the outer footer still fits below it: 100 - 10 - 10 = 80, and A.F follows
        // at 90.
        QTest::newRow("aligned footer leaves room for the outer footers")
            << "A:H10,F10;B:H10,F10 a;C:B10"
            << "A.H@0 B.H@10 C.B@20 B.F@80 A.F@90";
    }

    void layout()
    {
        QFETCH(QString, chain);
        QFETCH(QString, expected);
        Vorbook report;
        buildChain(report, chain);
        const PaginationRun run = PaginationRun::run(report, 100);
        // Any error text from the run fails the row and is shown as the message.
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, expected);
        // Every footer reservation was given back.
        QCOMPARE(report.FirstGroup()->FooterReserve(), 0);
    }

    // A repeating footer that grew after its space was reserved moves to a new page by
    // its own fit test; the reservation that page break made is given back.
    void movedFooterGivesBackReservation()
    {
        Vorbook report;
        buildChain(report, QStringLiteral("A:H10,F10 r;B:B10"));
        VorSection* footer = report.FirstGroup()->Footer();
        QStringList log;
        // PrintTo is called directly below, so the page bounds are set here by hand: PageStart 0
        // and PageEnd 100.
        report.setPrintablePage(200, 100);
        report.PageStart = 0;
        report.PageEnd = 100;
        // Grows the footer while the body prints.
        auto services = std::make_shared<ReportServices>();
        // A null section marks a page break. By the log, type 0 is the header, 1 the body and 2
        // the footer. log and footer are captured by reference, so both must live until PrintTo
        // returns.
        services->printObserver = [&](VorSection* s, qint32 top) {
            if (!s) {
                log << QStringLiteral("|");
                return;
            }
            // When the body, ending at 20, prints, the footer becomes 85 tall. 20 + 85 = 105
            // passes 100, so the footer breaks to a page of its own and prints at 0.
            if (s->SectionType == 1)
                footer->Height = 85;
            log << QStringLiteral("%1@%2").arg(s->SectionType).arg(top);
        };
        report.setServices(services);
        report.FirstGroup()->PrintTo();
        QCOMPARE(log.join(QLatin1Char(' ')), QStringLiteral("0@0 1@10 | 2@0"));
        QCOMPARE(report.PageEnd, 100);
        QCOMPARE(report.FirstGroup()->FooterReserve(), 0);
    }

    void doesNotFit_data()
    {
        QTest::addColumn<QString>("chain");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("description");
        // Each row names the print step whose error is expected and its description. The footer's
        // description differs from the one used for header and body.
        QTest::newRow("body") << "A:H10,F10;B:B150"
                              << "VorGroup.PrintBody"
                              << "Section does not fit to page";
        QTest::newRow("header") << "A:H150,F10;B:B10"
                                << "VorGroup.PrintHeader"
                                << "Section does not fit to page";
        QTest::newRow("footer") << "A:H10,F150;B:B10"
                                << "VorGroup.PrintFooter"
                                << "A footer does not fit to page";
        // The footer's repeated space is part of what a fresh page lacks.
        QTest::newRow("body under a repeating footer") << "A:H10,F30 r;B:B80"
                                                       << "VorGroup.PrintBody"
                                                       << "Section does not fit to page";
    }

    void doesNotFit()
    {
        QFETCH(QString, chain);
        QFETCH(QString, source);
        QFETCH(QString, description);
        Vorbook report;
        buildChain(report, chain);
        // For "body under a repeating footer", a fresh page keeps 30 for the footer and leaves 70
        // for an 80 mm body, so even a new page cannot hold it.
        const PaginationRun run = PaginationRun::run(report, 100);
        QCOMPARE(run.errorNumber, vb::err::AutomationBase);
        // Only the end of the source is compared, so any prefix the run puts before the step's
        // name is allowed.
        QVERIFY2(run.errorSource.endsWith(source), qPrintable(run.errorSource));
        QCOMPARE(run.errorDescription, description);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("counter");
        // "pre" sets B's PreScript and "show" its Script. counter is what both B's GroupCounter()
        // and A's SubGroupCount() must read afterwards: 0 when PreScript hides B, 1 when Script
        // hides the one instance, which is still counted.
        QTest::newRow("prescript false skips the run") << "pre"
                                                       << "ShowRecord = False"
                                                       << "A.H@0 A.F@10" << 0;
        QTest::newRow("script false skips the instance, counted") << "show"
                                                                  << "ShowRecord = False"
                                                                  << "A.H@0 A.F@10" << 1;
        // A blank prescript and a script that never assigns ShowRecord both let B's body print.
        QTest::newRow("blank prescript shows") << "pre"
                                               << "   "
                                               << "A.H@0 B.B@10 A.F@20" << 1;
        QTest::newRow("unassigned shows") << "show"
                                          << "Dim x"
                                          << "A.H@0 B.B@10 A.F@20" << 1;
    }

    void filters()
    {
        QFETCH(QString, which);
        QFETCH(QString, script);
        QFETCH(QString, expected);
        QFETCH(int, counter);
        Vorbook report;
        buildChain(report, QStringLiteral("A:H10,F10;B:B10"));
        // b is B, the group nested inside A.
        VorGroup* b = report.FirstGroup()->SubGroup();
        (which == u"pre" ? b->PreScript : b->Script) = script;
        const PaginationRun run = PaginationRun::run(report, 100);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        QCOMPARE(run.log, expected);
        QCOMPARE(b->GroupCounter(), counter);
        QCOMPARE(report.FirstGroup()->SubGroupCount(), counter);
    }

    void filterError()
    {
        Vorbook report;
        buildChain(report, QStringLiteral("A:H10,F10;B:B10"));
        // The first line runs cleanly and only the second fails, so the reported line and text can
        // be checked against the filter script's own lines.
        report.FirstGroup()->SubGroup()->Script = QStringLiteral("x = 1\r\nShowRecord = 1 / 0");
        const PaginationRun run = PaginationRun::run(report, 100);
        QCOMPARE(run.errorNumber, 11);
        QVERIFY2(run.errorSource.endsWith(QStringLiteral("Group(B).RunScript(ShowScript)")),
                 qPrintable(run.errorSource));
        // The filter's own second line, under the wrapper's two.
        QVERIFY2(run.errorDescription.startsWith(QStringLiteral("\r\nLine: 2\r\n")),
                 qPrintable(run.errorDescription));
        QVERIFY(run.errorDescription.contains(QStringLiteral("\r\nText: ShowRecord = 1 / 0\r\n")));
    }

    // Groups that read a parent's records or matrix print nothing without one.
    void parentlessGroups_data()
    {
        QTest::addColumn<int>("dataSourceType");
        QTest::addColumn<int>("crossTabType");
        QTest::newRow("type 2 without parent") << 2 << 0;
        QTest::newRow("type 3 without parent") << 3 << 0;
        QTest::newRow("matrix without records") << 0 << 2;
        QTest::newRow("columns over type 3 without parent") << 3 << 1;
    }

    void parentlessGroups()
    {
        QFETCH(int, dataSourceType);
        QFETCH(int, crossTabType);
        Vorbook report;
        buildChain(report,
                   crossTabType == 2 ? QStringLiteral("A:H10,F10;B:B10") : QStringLiteral("B:B10"));
        report.FirstGroup()->DataSourceType = dataSourceType;
        report.FirstGroup()->CrossTabType = crossTabType;
        const PaginationRun run = PaginationRun::run(report, 100);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        // An empty log means not even a header printed, and no error was raised.
        QCOMPARE(run.log, QString());
    }
};

QTEST_GUILESS_MAIN(TestPagination)
#include "tst_pagination.moc"
