#pragma once

#include "widgets/AskUser.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

// The "Add Variable" dialog: a name, a reference and one of its interfaces. It knows no
// object model itself; it asks its owner for the lists (fillReferences when it opens,
// fillInterfaces each time a reference is chosen).
class frmAddVariable : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddVariable(QWidget* parent = nullptr);

    // Shows the dialog modally with `varname` proposed; answers the name trimmed of
    // blanks (empty when cancelled) and, with a name, the chosen reference and
    // interface numbers (-1 when none is chosen).
    QString AddVariable(const QString& varname, int* refid, int* intid);

    void setAsk(AskUser ask) { m_ask = std::move(ask); }

    QLineEdit* nameBox() const { return m_name; }
    QComboBox* referenceBox() const { return m_references; }
    QComboBox* interfaceBox() const { return m_interfaces; }
    // The "&Add" button: checks the entries and closes when they are complete.
    void add();

Q_SIGNALS:
    void fillReferences(QComboBox* cb);
    void fillInterfaces(QComboBox* cb, int refid);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AskUser m_ask;
    QLineEdit* m_name = nullptr;
    QComboBox* m_references = nullptr;
    QComboBox* m_interfaces = nullptr;
    bool m_filled = false;
};
