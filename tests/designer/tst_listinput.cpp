// The lists a user types into, and what Update and Replace All write, with a user's own
// keys: the real `vorlane` on a virtual X server of the test's own (DesignerSession), its
// dialogs worked with real pointer and key events, the report saved afterwards read back.
// The report (lists.vor, as the designer saves it) has a group "Customers" whose query has
// blanks at either end and whose script holds a no-break space; its footer has the fields
// CustomerLabel and CustomerTotal and two menu entries, "card" naming the field Cust the
// footer no longer has and "note" holding the literal "x"; MAIN's body has the field
// Amount of the format "#,##0".
#include "tests/designer/DesignerSession.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace xinput;

namespace {

const QString Fixture = QStringLiteral(VOR_TEST_DATA_DIR "/designer/lists.vor");
const QString File = QStringLiteral("lists.vor");
const QString GroupTitle = QStringLiteral("VorGroup (Customers) Properties");
const QString Footer = QStringLiteral("Customers Footer");
const QString Definition = QStringLiteral("Section Menu Definition");

// The menu entry named `name` of a saved report: its value and whether it is a field's
// (the file leaves out a ValueFromField of 0).
QString menuEntry(const QByteArray& file, const QString& name)
{
    const QRegularExpression entry(
        QStringLiteral("<Menu>\\s*<MenuType>Popup</MenuType>\\s*<Name>%1</Name>\\s*"
                       "<MenuCaption>[^<]*</MenuCaption>\\s*<Value>([^<]*)</Value>\\s*"
                       "(?:<ValueFromField>(\\d)</ValueFromField>)?")
            .arg(name));
    const QRegularExpressionMatch m = entry.match(QString::fromLatin1(file));
    if (!m.hasMatch())
        return QString();
    return m.captured(1) + u'|' + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2));
}

} // namespace

class TestListInput : public QObject
{
    Q_OBJECT

    DesignerSession m_session;

    QString path() const { return m_session.filePath(File); }

    // Copies the report into the test's folder and starts the designer on it; the file's
    // bytes.
    QByteArray open()
    {
        if (!QFile::copy(Fixture, path()))
            return {};
        QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        if (!m_session.open(path(), m_session.folder(), QStringLiteral("MAIN Body"), &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return fileBytes(path());
    }

    // The window titled `title`, once it is shown with the keyboard focus, in the tree.
    std::optional<Accessible> waitForWindow(const QString& title)
    {
        std::optional<Accessible> w;
        if (m_session.waitForFocus(title))
            m_session.waitUntil([&] { return (w = m_session.windowObject(title)).has_value(); });
        return w;
    }

    bool waitClosed(const QString& title)
    {
        return m_session.waitUntil([&] { return !m_session.titled(title).has_value(); });
    }

    // Clicks into the box of the list beside `label` in the window titled `window` and,
    // once it has the keys, types `text` over what it holds, until the box shows it
    // (`text` empty: pastes the clipboard over it instead). What did not come, empty
    // when all did.
    QString typeIntoList(const QString& window, const QString& label, const QString& text)
    {
        std::optional<Accessible> w;
        if (!m_session.waitUntil([&] { return (w = m_session.windowObject(window)).has_value(); }))
            return QStringLiteral("no window %1").arg(window);
        if (!text.isEmpty())
            return m_session.typeIntoList(label, text, w)
                       ? QString()
                       : QStringLiteral("\"%1\" not typed into the list beside \"%2\" in %3")
                             .arg(text, label, window);
        if (!m_session.clickIntoList(label, w))
            return QStringLiteral("the list beside \"%1\" in %2 did not take the keys")
                .arg(label, window);
        m_session.x().key(QStringLiteral("ctrl+a"));
        m_session.x().key(QStringLiteral("ctrl+v"));
        return QString();
    }

    // The properties of the field Amount (75 to 115 mm, 22 to 28 mm of MAIN's body),
    // opened by a double click.
    std::optional<Accessible> openAmount()
    {
        QRect canvas;
        if (!m_session.waitUntil(
                [&] { return (canvas = m_session.canvas(QStringLiteral("MAIN Body"))).isValid(); }))
            return std::nullopt;
        // 3.78 pixels to the millimetre on the virtual screen's 96 dots to the inch.
        m_session.x().doubleClick(canvas.topLeft() + QPoint(int(95 * 3.78), int(25 * 3.78)));
        return waitForWindow(QStringLiteral("Field Properties"));
    }

    // Opens the footer's properties, its menu list and the definition of the entry in
    // the list's row `row` (0: the first, which the list selects).
    struct Menus
    {
        std::optional<Accessible> section, list;
    };
    Menus openMenuEntry(int row)
    {
        Menus m;
        if (!m_session.activateBand(Footer) ||
            !m_session.keysTo(m_session.mainWindow(), QStringLiteral("F3")))
            return m;
        if (!(m.section = waitForWindow(Footer + QStringLiteral(" Properties"))) ||
            !m_session.clickWidget(QStringLiteral("Menus"), m.section) ||
            !(m.list = waitForWindow(QStringLiteral("Section Menu List"))))
            return m;
        // The entry's row chosen, then Enter on it.
        if (!m_session.chooseRow(row == 0 ? QStringLiteral("card") : QStringLiteral("note")))
            return m;
        m_session.x().key(QStringLiteral("Return"));
        if (!waitForWindow(Definition))
            m.list.reset();
        return m;
    }

    // Closes the menu list and confirms the section's properties.
    QString closeMenus(const Menus& m)
    {
        if (!m_session.clickWidget(QStringLiteral("Close"), m.list) ||
            !waitClosed(QStringLiteral("Section Menu List")))
            return QStringLiteral("Close did not close the menu list");
        if (!m_session.clickWidget(QStringLiteral("Update"), m.section) ||
            !waitClosed(Footer + QStringLiteral(" Properties")))
            return QStringLiteral("Update did not close the footer's properties");
        return QString();
    }

    // Saves with Ctrl+S; the file once the caption shows it saved, empty when it does not.
    QByteArray saveNow()
    {
        m_session.keysTo(m_session.mainWindow(), QStringLiteral("ctrl+s"));
        if (!m_session.waitUntil([&] {
                return !m_session
                            .nameMatching([](const QString& n) {
                                return n == QStringLiteral("Lists (lists.vor)");
                            })
                            .isEmpty();
            }))
            return {};
        return fileBytes(path());
    }

private Q_SLOTS:
    void init()
    {
        QString error;
        QVERIFY2(m_session.start(&error), qPrintable(error));
    }

    void cleanup() { m_session.finish(); }

    // Update with nothing typed in Group Properties (F2, Enter): the report saved
    // afterwards is the file it was opened from, byte for byte, its query's blanks at
    // either end included.
    void groupUpdateKeepsTheQuery()
    {
        const QByteArray original = open();
        QVERIFY2(!original.isEmpty(), "the designer did not open lists.vor");
        QVERIFY(original.contains("<Query>  SELECT customer, total FROM customers ORDER BY "
                                  "customer  </Query>"));
        QVERIFY(m_session.activateBand(QStringLiteral("Customers Header")));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F2")));
        QVERIFY2(waitForWindow(GroupTitle), "F2 opened no properties of the group Customers");
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(GroupTitle), "Enter did not close the group's properties");
        const QByteArray saved = saveNow();
        QVERIFY2(!saved.isEmpty(), "Ctrl+S did not save the report");
        QVERIFY2(saved == original, saved.constData());
    }

    // Update with nothing typed in the Section Menu Definition of the entry whose field
    // the footer no longer has (F3, Menus, Enter, Enter): the definition shows that
    // field's name, and the report saved afterwards is the file it was opened from, byte
    // for byte, the entry naming its field.
    void menuUpdateKeepsItsField()
    {
        const QByteArray original = open();
        QVERIFY2(!original.isEmpty(), "the designer did not open lists.vor");
        QCOMPARE(menuEntry(original, QStringLiteral("card")), QStringLiteral("Cust|1"));
        const Menus menus = openMenuEntry(0);
        QVERIFY2(menus.list, "the footer's first menu entry did not open its definition");
        const bool shown = m_session.waitUntil([&] {
            const std::optional<Accessible> w = m_session.windowObject(Definition);
            A11yTree& tree = m_session.tree();
            return w && !tree.find(*w,
                                   [&](const Accessible& a) {
                                       return tree.roleName(a) == u"text" &&
                                              tree.text(a) == u"Cust";
                                   })
                             .isEmpty();
        });
        m_session.moment(QStringLiteral("stored-field"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(Definition),
                 qPrintable(QStringLiteral("Enter did not close the definition; windows: ") +
                            m_session.windowTitles()));
        const QString closed = closeMenus(menus);
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
        const QByteArray saved = saveNow();
        QVERIFY2(!saved.isEmpty(), "Ctrl+S did not save the report");
        QCOMPARE(menuEntry(saved, QStringLiteral("card")), QStringLiteral("Cust|1"));
        QVERIFY2(shown, "the definition did not show the stored field Cust");
        QVERIFY2(saved == original, saved.constData());
    }

    // Typed into an editable list, then Tab and Update: the text saved as typed. The
    // format "dd/mm" (which the list's "dd/mm/yy" begins) in Field Properties; the literal
    // "customertotal" (the footer's field CustomerTotal in other letters) as the value of
    // the menu entry "note", which stays a literal.
    void typedStaysTyped()
    {
        const QByteArray original = open();
        QVERIFY2(!original.isEmpty(), "the designer did not open lists.vor");

        QVERIFY2(openAmount(), "a double click on Amount opened no Field Properties");
        QString failed = typeIntoList(QStringLiteral("Field Properties"), QStringLiteral("Format:"),
                                      QStringLiteral("dd/mm"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_session.x().key(QStringLiteral("Tab"));
        m_session.moment(QStringLiteral("format-typed"));
        const std::optional<Accessible> field =
            m_session.windowObject(QStringLiteral("Field Properties"));
        QVERIFY(field);
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), field));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Update did not close Field Properties");

        const Menus menus = openMenuEntry(1);
        QVERIFY2(menus.list, "the footer's second menu entry did not open its definition");
        failed = typeIntoList(Definition, QStringLiteral("Value"), QStringLiteral("customertotal"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        m_session.x().key(QStringLiteral("Tab"));
        m_session.moment(QStringLiteral("value-typed"));
        m_session.x().key(QStringLiteral("Return"));
        QVERIFY2(waitClosed(Definition),
                 qPrintable(QStringLiteral("Enter did not close the definition; windows: ") +
                            m_session.windowTitles()));
        failed = closeMenus(menus);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        const QByteArray saved = saveNow();
        QVERIFY2(!saved.isEmpty(), "Ctrl+S did not save the report");
        static const QRegularExpression format(
            QStringLiteral("<Name>Amount</Name>.*?<TextFormat>([^<]*)</TextFormat>"),
            QRegularExpression::DotMatchesEverythingOption);
        const QString formatSaved = format.match(QString::fromLatin1(saved)).captured(1);
        const QString noteSaved = menuEntry(saved, QStringLiteral("note"));
        QVERIFY2(formatSaved == u"dd/mm" && noteSaved == u"customertotal|0",
                 qPrintable(QStringLiteral("saved the format \"%1\" and the entry \"%2\"")
                                .arg(formatSaved, noteSaved)));
    }

    // Ctrl+V of text holding control characters into Field Properties' Format, an
    // editable list: the box takes the rest of the text and says what it left out; the
    // report saved holds it.
    void pasteIntoAList()
    {
        const QByteArray original = open();
        QVERIFY2(!original.isEmpty(), "the designer did not open lists.vor");
        QString error;
        const QByteArray controls = QByteArray("0\x01"
                                               ".\x1b"
                                               "0\x07") +
                                    '\0' + "0";
        QVERIFY2(m_session.offerClipboard({{QStringLiteral("text/plain"), controls}}, &error),
                 qPrintable(error));
        QVERIFY2(openAmount(), "a double click on Amount opened no Field Properties");
        const QString failed =
            typeIntoList(QStringLiteral("Field Properties"), QStringLiteral("Format:"), QString());
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const bool told = m_session.waitUntil([&] {
            return !m_session
                        .nameMatching([](const QString& n) {
                            return n.startsWith(QStringLiteral("Left out 4 characters"));
                        })
                        .isEmpty();
        });
        m_session.moment(QStringLiteral("pasted"));
        QVERIFY2(told, "no tip said what the paste left out");
        const std::optional<Accessible> field =
            m_session.windowObject(QStringLiteral("Field Properties"));
        QVERIFY(field);
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), field));
        QVERIFY2(waitClosed(QStringLiteral("Field Properties")),
                 "Update did not close Field Properties");
        const QByteArray saved = saveNow();
        QVERIFY2(!saved.isEmpty(), "Ctrl+S did not save the report");
        QVERIFY2(saved.contains("<TextFormat>0.00</TextFormat>"), saved.constData());
    }

    // Replace All of "Customer " (with a space) by "Client " in the group's script
    // (Ctrl+H in its script box): the "Customer" followed by a no-break space stays as
    // it is, the one followed by a space is replaced.
    void replaceAllLeavesANoBreakSpace()
    {
        const QByteArray original = open();
        QVERIFY2(!original.isEmpty(), "the designer did not open lists.vor");
        QVERIFY(original.contains("Customer\xA0Label"));

        QVERIFY(m_session.activateBand(QStringLiteral("Customers Header")));
        QVERIFY(m_session.keysTo(m_session.mainWindow(), QStringLiteral("F2")));
        const std::optional<Accessible> group = waitForWindow(GroupTitle);
        QVERIFY2(group, "F2 opened no properties of the group Customers");
        m_session.x().key(QStringLiteral("alt+w"));
        A11yTree& tree = m_session.tree();
        QRect script;
        QVERIFY2(m_session.waitUntil([&] {
            const QList<Accessible> box = tree.find(*group, [&](const Accessible& a) {
                return tree.roleName(a) == u"text" &&
                       tree.text(a).startsWith(QStringLiteral("' Customer"));
            });
            return !box.isEmpty() && (script = tree.extents(box.last())).isValid();
        }),
                 "Alt+W showed no script box holding the group's script");
        QVERIFY(m_session.clickIntoBox(script));
        m_session.x().key(QStringLiteral("ctrl+h"));
        const std::optional<Accessible> find = waitForWindow(QStringLiteral("Find"));
        QVERIFY2(find, "Ctrl+H opened no Find dialog");
        QVERIFY(m_session.typeIntoList(QStringLiteral("Find What:"), QStringLiteral("Customer "),
                                       find));
        QVERIFY(m_session.typeIntoList(QStringLiteral("Replace With:"), QStringLiteral("Client "),
                                       find));
        QVERIFY(m_session.clickWidget(QStringLiteral("Replace All"), find));
        // The script box shows the replacement before the dialog is left.
        QVERIFY2(m_session.waitUntil([&] {
            return !tree.find(*group,
                              [&](const Accessible& a) {
                                  return tree.roleName(a) == u"text" &&
                                         tree.text(a).contains(QStringLiteral("Client Total"));
                              })
                        .isEmpty();
        }),
                 "Replace All replaced nothing in the script box");
        m_session.moment(QStringLiteral("replaced"));
        QVERIFY(m_session.clickWidget(QStringLiteral("Cancel"), find));
        QVERIFY2(waitClosed(QStringLiteral("Find")), "Cancel did not close the Find dialog");
        QVERIFY(m_session.clickWidget(QStringLiteral("Update"), group));
        QVERIFY2(waitClosed(GroupTitle), "Update did not close the group's properties");

        const QByteArray saved = saveNow();
        QVERIFY2(!saved.isEmpty(), "Ctrl+S did not save the report");
        QVERIFY2(saved.contains("' Customer\xA0Label keeps its no-break space; Client Total"),
                 saved.constData());
        QVERIFY2(saved.contains("shown = \"Client Total\""), saved.constData());
        QVERIFY2(!saved.contains("Client\xA0"), saved.constData());
    }
};

QTEST_GUILESS_MAIN(TestListInput)
#include "tst_listinput.moc"
