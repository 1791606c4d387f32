// One fault per check that scripts/check-clazy.sh runs, each on a line whose comment
// names the checks that are to report it: its --self-test wants each of them reported
// there and nothing else, not even the finding kept out by a clazy:exclude comment.
// Never compiled into the program.
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QMap>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

QString name();
QList<int> numbers();
QPoint corner();

class Sender : public QObject
{
    Q_OBJECT
public:
    void plain();
Q_SIGNALS:
    void changed();
};

class Derived : public Sender
{
    Q_OBJECT
Q_SIGNALS:
    void changed(); // expect: overridden-signal

protected:
    void childEvent(QChildEvent* e) override
    {
        if (qobject_cast<Sender*>(e->child())) // expect: child-event-qobject-cast
            plain();
    }
};

QString caption()
{
    auto text = name() + QStringLiteral(" PreScript"); // expect: auto-unexpected-qstringbuilder
    return text;
}

const char* bytes()
{
    return name().toUtf8().constData(); // expect: returning-data-from-temporary
}

int firstNumber()
{
    const auto first = numbers().begin(); // expect: temporary-iterator detaching-temporary
    return *first;
}

void moveCorner()
{
    corner().setX(1); // expect: writing-to-temporary
}

int& firstSlot()
{
    return numbers()[0]; // expect: detaching-temporary
}

int button(QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        return int(static_cast<QMouseEvent*>(e)->button()); // expect: wrong-qevent-cast
    default:
        return 0;
    }
}

void wire(Sender* a, Sender* b)
{
    int count = 0;
    QObject::connect(a, &Sender::plain, b, &Sender::changed); // expect: connect-non-signal
    QObject::connect(a, &Sender::changed, b, [&count] { ++count; }); // expect: lambda-in-connect
    // Kept out where it stands: not reported.
    QObject::connect(a, &Sender::changed, b, [&count] { --count; }); // clazy:exclude=lambda-in-connect
    QObject::connect(a, &Sender::changed, [b] { b->plain(); }); // expect: connect-3arg-lambda
    QEvent event(QEvent::User);
    QCoreApplication::postEvent(a, &event); // expect: post-event
}

QMap<QPointer<QObject>, int> owners; // expect: mutable-container-key
