#pragma once

#include <QDialog>
#include <array>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class VorObjects;
class Vorbook;

// The width, height (whole millimetres) and text format a new field of a kind of data
// gets, by data-type category 0..10 (see DescribeColumnType); record 11 holds the
// largest width and height a text field may take.
struct FieldSizeDefault
{
    int Width = 25;
    int Height = 5;
    QString Format;
};
using FieldSizeDefaults = std::array<FieldSizeDefault, 12>;
// The built-in table: 25 by 5 without format, 75 by 15 for record 11.
FieldSizeDefaults builtInFieldSizeDefaults();

// The size of a field for a column of a category; a text column as wide as its size
// up to the largest width, and as many lines high as it needs up to the largest
// height.
struct FieldSize
{
    int width = 0;
    int height = 0;
};
FieldSize QueryFieldSize(const FieldSizeDefaults& defaults, int category, qint32 definedSize);

// "Insert Query Fields": inserts one field per ticked column of the queries of the
// section's group or of a group around it, side by side from the left. The designer
// window opens it (InsertQueryFields) and refreshes its selection display on
// QueryFieldsAdded.
class frmQueryFields : public QDialog
{
    Q_OBJECT
public:
    explicit frmQueryFields(QWidget* parent = nullptr);

    // `delta` millimetres come off every field's width and height.
    void Init(Vorbook& report, VorObjects& objects, int delta,
              const FieldSizeDefaults& defaults = builtInFieldSizeDefaults());

    QTreeWidget* lvwGroups = nullptr;
    QTreeWidget* lvwFields = nullptr;
    QPushButton* cmdHelp = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdClose = nullptr;

    void cmdAdd_Click();

Q_SIGNALS:
    void QueryFieldsAdded();
    // Help on adding report objects; the program connects it to its help file.
    void helpRequested(const QString& topic);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void groupClicked(QTreeWidgetItem* row);
    void fieldTicked();

    Vorbook* m_report = nullptr;
    VorObjects* m_objects = nullptr;
    int m_delta = 0;
    int m_nextX = 0;
    int m_tickCount = 0;
    FieldSizeDefaults m_defaults;
};

// The designer's insert-query-fields command: the picker over `parent` for a section's
// objects; `added` runs after each Add, `help` opens a help page (F1).
void InsertQueryFields(Vorbook& report, VorObjects& objects, QWidget* parent,
                       const std::function<void()>& added = {},
                       const FieldSizeDefaults& defaults = builtInFieldSizeDefaults(),
                       const std::function<void(const QString& topic)>& help = {});
