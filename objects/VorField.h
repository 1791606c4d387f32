#pragma once

#include "platform/automation/MemberTable.h"

#include "objects/VorObject.h"
#include "report/KelFont.h"

namespace automation {
class MemberTable;
}
enum class TextLanguage;

// A report object that shows one value: text, SQL, placeholders, an expression or a
// picture. Value computation, formatting and text layout come with the print engine.
class VorPage;
class VorFieldStyle;

// What a field's Value holds: the values of FieldType (FieldTypeEnum of the object model).
namespace fieldtype {
constexpr qint32 Constant = 0;   // the text as it stands
constexpr qint32 Query = 1;      // an SQL query; the field shows its first value
constexpr qint32 Variable = 2;   // text with placeholders
constexpr qint32 Expression = 3; // text with placeholders, then evaluated as VBScript
constexpr qint32 Picture = 4;    // the path of a picture file
} // namespace fieldtype

class VorField : public IVorObject, public automation::Described
{
public:
    VorField();
    QString typeName() const override { return QStringLiteral("VorField"); }

    qint32 FieldType = 0;
    qint32 TextColor = 0;
    QString TextFormat;
    qint32 FontAngle = 0;
    qint32 HorzAlign = 0;
    qint32 VertAlign = 0;
    qint32 MultiLine = 0;
    qint32 NoClip = 0;
    qint32 WordBreak = 0;
    qint32 ExpandTabs = 0;
    qint32 CaseFormat = 0;
    qint32 RaisePostEvent = 0;
    QString RaisePostEventParameter;
    QString CrossTabValues;
    qint32 CrossTabRole = 0;
    qint32 ExcelCol = 0;
    bool IsPrintingComplete = false;
    qint32 HeightOfPrintedPart = 0;

    KelFont& TextFont() { return m_font; }
    const KelFont& TextFont() const { return m_font; }

    const QString& Value() const { return m_value; }
    void setValue(const QString& v)
    {
        m_value = v;
        m_valueState = 0;
    }
    quint8 ValueState() const { return m_valueState; }
    void setValueState(quint8 s) { m_valueState = s; }
    // The last computed value (the value engine fills it).
    const QString& calculatedValue() const { return m_calcValue; }
    void setCalculatedValue(const QString& v) { m_calcValue = v; }
    // Forgets the computed value.
    void Reset();
    // Forgets what a run left: the computed value, what was printed of it and a trial
    // calculation's kept state.
    void resetRunState();

    // The height the field needs now, in millimetres: a growing field's text measured
    // on the report's run device; otherwise, and outside a run, the designed height.
    qint32 CalcHeight();

    Kind kind() const override { return Kind::Field; }
    VorObject& VorObj() override;
    using IVorObject::VorObj;
    void LoadNew(const xml::Node& dNode, bool fpDefaults) override;
    void saveTo(automation::BudgetedText& out, const IVorObject& opDefObj,
                bool fpDefaults) override;
    void DupplicateTo(IVorObject& target, bool fpCopyName) override;
    void Destroy() override;
    std::shared_ptr<IVorObject> create() const override { return std::make_shared<VorField>(); }

    void ApplyFieldDefaults();
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

    // Draws the field on the designer canvas: its box, and the text it shows at design
    // time (a constant's text, any other field's name); a hidden field is hatched grey.
    void Draw(bool fpDrawSelection, bool fpRefreshCanvas) override;

    // Printing
    // Draws the field on a device at its page position.
    void PrintTo(gdi::DrawingDevice& destination, qint32& PrintX, qint32& PrintY) override;
    // Places a positioned page copy; a growing field keeps on it only what fits.
    void PrintTo(VorField& copy);
    // Places the field's copy on a page: a light copy when its text is final when
    // placed, otherwise a full one as PrintTo(VorField&) makes it.
    void PlaceOn(VorPage& page);
    void ResumePrintTo(VorField& copy);
    // On a page copy: keeps what fits on the page and returns the rest. A continuation
    // (the rest of a text cut on an earlier page) starts on a fresh page: when nothing
    // fits there it takes at least one character, or stops the run when repeated
    // sections hold the top of the page.
    QString Split(bool continuing);
    void PrintToCrossTab(VorPage& page, bool& handled);
    void CalcCrossValue(const QString& columnValue);
    bool IsGrowing() const;

    // Value computation and formatting
    // The field's value for the current instance while the report prints; outside a
    // print run the last computed value.
    QString CalculateValue();
    QString CalcValue() { return CalculateValue(); }
    void setCalcValue(const QString& value);
    // The value as printed: format keyword or pattern, then the case format.
    QString FormattedValue();
    // Keeps and puts back the value state around a trial calculation.
    void SaveState();
    void RestoreState();
    // Fills the page copy of a field whose value waits for page tokens: sums and
    // sub-group counts resolved now, the page number and count when the copy's page is
    // drawn. Only the waiting tokens are read again, never the data around them.
    void DeferToCopy(VorField& copy);

private:
    std::unique_ptr<VorObject> m_inner;
    KelFont m_font;
    QString m_value;
    QString m_calcValue;
    quint8 m_valueState = 0;
    qint32 m_calculatedHeight = 0;

    // Value computation
    // The calculated value in pieces: text, and the tokens that wait for a later pass.
    struct ValuePart
    {
        QString text;
        bool deferred = false;
    };
    std::vector<ValuePart> m_parts;
    QString m_savedValue;
    QString m_savedCalcValue;
    quint8 m_savedValueState = 99;
    std::vector<ValuePart> m_savedParts;
    // What the light copies placed lately share (see copyStyle).
    std::shared_ptr<VorFieldStyle> m_copyStyle;
    VorFieldStyle& copyStyle();
    bool styleMatches(const VorField& style) const;
    // The value part of placing a copy: the text, or the tokens that wait, and for a
    // growing field the cut at the page end.
    void fillCopy(VorField& copy, const QString& value);
    TextLanguage valueLanguage() const;
    void expandValue(Vorbook& report);
    // A plain text with column references only ("[id]", "Customer [name]") is cut into
    // its pieces once, not scanned again on every record; see columnsValue.
    struct ColumnPiece
    {
        QString text; // the literal, or the reference between the brackets
        bool column = false;
    };
    QString m_piecesOf;
    bool m_piecesCut = false;
    bool m_piecesFit = false;
    std::vector<ColumnPiece> m_pieces;
    bool columnsValue(Vorbook& report);
    QString finishValue(Vorbook& report);
    bool partsMatch() const;
    QString evaluateExpression(Vorbook& report, const QString& expression);
    void RaiseAddinCalculateValue();
};
