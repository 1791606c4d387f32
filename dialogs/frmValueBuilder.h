#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class VorGroup;
class VorSection;
class Vorbook;

// "Value Builder": lists what a field's value may refer to when it prints (the query
// columns and the fields of the field's group and the groups around it, the report's
// parameters, the built-in variables and the sums of the sub-group's fields); a double
// click puts the placeholder at the caret of the value box: "[column!query]",
// "{field}", "@name@", with "group." before a column or field of an outer group.
class frmValueBuilder : public QDialog
{
    Q_OBJECT
public:
    explicit frmValueBuilder(QWidget* parent = nullptr);

    void Init(Vorbook& report, VorGroup& group, const QString& value);
    // The value confirmed with OK; "" after Cancel.
    QString sValue;

    QTreeWidget* lvwGroups = nullptr;
    QTabBar* tabLists = nullptr;
    QTreeWidget* lvwFieldsQ = nullptr;
    QTreeWidget* lvwFieldsS = nullptr;
    QTreeWidget* lvwParams = nullptr;
    QLineEdit* txtValue = nullptr;

    // What a double click on a row of the column, section-field or parameter list
    // does.
    void insertFrom(QTreeWidget* list, QTreeWidgetItem* row);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void groupClicked(QTreeWidgetItem* row);
    void AddVariableItem(const QString& name);
    void AddSumOfItems(const QString& prefix, VorSection* section);
    void AddSectionFields(VorSection* section, const QString& word);
    void insertText(const QString& text);

    // The value box's selection when a click on a list took the focus from it (the box
    // drops its selection then): it comes back with the focus, and an insertion made
    // meanwhile goes before it.
    struct KeptSelection
    {
        int start = 0;
        int length = 0;
        bool caretAtStart = false;
    };
    std::optional<KeptSelection> m_keptSelection;

    Vorbook* m_report = nullptr;
};

// The field dialog's value-builder button: the builder over `parent`; the new value
// text, or "" when the user cancelled or left the box empty.
QString BuildFieldValue(Vorbook& report, VorGroup& group, const QString& value, QWidget* parent);
