// What a report takes from the program around it: each report what its creator handed
// in, the engine's when given nothing. Two reports in one process never use each
// other's.
#include "output/GDIScreen.h"
#include "platform/gdi/PictureBox.h"
#include "report/ReportParameters.h"
#include "report/ReportServices.h"
#include "tests/support/PrintFixtures.h"
#include "tests/support/ReportFixtures.h"

#include <QTemporaryDir>
#include <QTest>

using printfixtures::OneBody;

namespace {

struct Screen
{
    gdi::PictureBox box{400, 600, 96};
    GDIScreen screen;
    Screen() { screen.setSurface(&box); }
};

class CountingPrompt : public ParameterPrompt
{
public:
    int shown = 0;
    bool Prompt(Vorbook&) override
    {
        ++shown;
        return true;
    }
};

// Writes down the sections a run prints (by type) and its page breaks ("|").
std::function<void(VorSection*, qint32)> logTo(QStringList& log)
{
    return [&log](VorSection* s, qint32) {
        log << (s ? QString::number(s->SectionType) : QStringLiteral("|"));
    };
}

} // namespace

class TestReportServices : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { testsupport::setUpEnvironment(m_dir); }

    // Without services of its own a report has the engine's: add-ins from the
    // machine-wide list, no prompt, no font dialog, no message box. Handing in none
    // goes back to them.
    void engineDefaults()
    {
        Vorbook r;
        QCOMPARE(&r.services(), engineReportServices().get());
        using Factory = std::shared_ptr<vb::Object> (*)(const QString&);
        const Factory* factory = r.services().addinFactory.target<Factory>();
        QVERIFY(factory && *factory == &CreateAddin);
        QVERIFY(!r.services().parameterPrompt);
        QVERIFY(!r.services().fontChooser);
        QVERIFY(!r.services().messagePresenter);
        QVERIFY(!r.services().printObserver);
        r.setServices(testsupport::reportServices());
        QVERIFY(&r.services() != engineReportServices().get());
        r.setServices(nullptr);
        QCOMPARE(&r.services(), engineReportServices().get());
    }

    // The add-ins a file names are made by the factory of the report that loads it (a
    // fresh load reads into a report of its own first), and by no other.
    void addinsFromTheReportsOwnFactory()
    {
        QStringList askedA, askedB;
        auto a = std::make_shared<ReportServices>();
        a->addinFactory =
            [&askedA, make = testsupport::reportServices()->addinFactory](const QString& name) {
                askedA << name;
                return make(name);
            };
        auto b = std::make_shared<ReportServices>();
        b->addinFactory = [&askedB](const QString& name) -> std::shared_ptr<vb::Object> {
            askedB << name;
            return nullptr;
        };
        Vorbook ra, rb;
        ra.setServices(a);
        rb.setServices(b);
        const QString file = testsupport::wrapReport(
            QStringLiteral("<ADDINS><ADDIN><NAME>Acme.One</NAME></ADDIN></ADDINS>"));
        QVERIFY(ra.LoadNew(file));
        QVERIFY(rb.LoadNew(file));
        QCOMPARE(askedA, QStringList{QStringLiteral("Acme.One")});
        QCOMPARE(askedB, QStringList{QStringLiteral("Acme.One")});
        QVERIFY(ra.Addins() && ra.Addins()->count() == 1);
        QVERIFY(!rb.Addins() || rb.Addins()->isEmpty());
        rb.AddAddin(QStringLiteral("Acme.Two"));
        QCOMPARE(askedA.size(), 1);
        QCOMPARE(askedB.size(), 2);
    }

    // A run asks its own report's prompt and tells its own report's observer.
    void runsUseTheirOwnPromptAndObserver()
    {
        OneBody a, b;
        for (OneBody* f : {&a, &b})
            f->report.Parameters().Add(QStringLiteral("Year"), QStringLiteral("2000"), {}, {}, {},
                                       false, true);
        QStringList seenA, seenB;
        auto prompt = std::make_shared<CountingPrompt>();
        auto sa = std::make_shared<ReportServices>();
        sa->parameterPrompt = prompt;
        sa->printObserver = logTo(seenA);
        auto sb = std::make_shared<ReportServices>();
        sb->printObserver = logTo(seenB);
        a.report.setServices(sa);
        b.report.setServices(sb);
        Screen s;
        QVERIFY(b.report.PrintToPages(nullptr, &s.screen));
        QCOMPARE(prompt->shown, 0);
        QVERIFY(seenA.isEmpty());
        QCOMPARE(seenB, QStringList{QStringLiteral("1")});
        QVERIFY(a.report.PrintToPages(nullptr, &s.screen));
        QCOMPARE(prompt->shown, 1);
        QCOMPARE(seenA, QStringList{QStringLiteral("1")});
        QCOMPARE(seenB.size(), 1);
    }

    // A report's own error reports go to its own message presenter.
    void errorReportsToTheirOwnPresenter()
    {
        QStringList shownA, shownB;
        auto sa = std::make_shared<ReportServices>();
        sa->messagePresenter = [&shownA](const QString&, int style, const QString& caption) {
            shownA << QString::number(style) + QLatin1Char('|') + caption;
        };
        auto sb = std::make_shared<ReportServices>();
        sb->messagePresenter = [&shownB](const QString&, int, const QString& caption) {
            shownB << caption;
        };
        OneBody a, b;
        a.report.setServices(sa);
        b.report.setServices(sb);
        // Without its default objects a report cannot be saved, and says so.
        a.report.ClearReport();
        QCOMPARE(a.report.SaveNew(), QString());
        QCOMPARE(shownA, QStringList{QStringLiteral("48|Report.Save")});
        QVERIFY(!b.report.SaveNew().isEmpty());
        QVERIFY(shownB.isEmpty());
    }
};

QTEST_MAIN(TestReportServices)
#include "tst_reportservices.moc"
