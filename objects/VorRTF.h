#pragma once

#include "platform/automation/MemberTable.h"

#include "objects/VorObject.h"
#include "platform/richedit/FormatRange.h"

namespace automation {
class MemberTable;
}

// A block of rich text inside a rectangle. Measuring, splitting, rendering and
// placeholder replacement come with the rich-text layer.
class VorRTF : public IVorObject, public automation::Described
{
public:
    VorRTF();
    QString typeName() const override { return QStringLiteral("VorRTF"); }

    QString Value;
    qint32 CanShrink = 1;
    qint32 CanExpand = 1;
    qint32 CanSplit = 1;
    qint32 EvaluateValue = 0;
    bool IsPrintingComplete = true;
    qint32 HeightOfPrintedPart = 0;

    quint8 ValueState() const { return m_valueState; }
    // The calculated text; without evaluation it is Value.
    QString CalculateValue();
    QString CalcValue() { return CalculateValue(); }
    void setCalcValue(const QString& text)
    {
        m_calcText = text;
        m_restOf.clear();
        m_valueState = 1;
    }
    void Reset()
    {
        m_valueState = 0;
        m_restOf.clear();
        IsPrintingComplete = false;
    }
    // Forgets what a run left: the computed text, the rest of a cut one and what was
    // printed of it.
    void resetRunState()
    {
        Reset();
        m_restAt = 0;
        HeightOfPrintedPart = 0;
    }

    // The height the object needs now: in an auto-size section the text measured on the
    // report's run device (text height in millimetres including the frame), outside a
    // run at the display's resolution.
    qint32 CalcHeight();
    qint32 BoxHeight() const { return m_boxHeight; }

    Kind kind() const override { return Kind::RTF; }
    VorObject& VorObj() override;
    using IVorObject::VorObj;
    void LoadNew(const xml::Node& dNode, bool fpRestoreState) override;
    void saveTo(automation::BudgetedText& out, const IVorObject& opDefObj,
                bool fpDefaults) override;
    void DupplicateTo(IVorObject& target, bool fpCopyName) override;
    void Destroy() override;
    std::shared_ptr<IVorObject> create() const override { return std::make_shared<VorRTF>(); }
    // Script binding
    vb::Variant invoke(const QString& name, vb::CallType type,
                       std::span<vb::Variant> args) override;
    static const automation::MemberTable& members();
    const automation::MemberTable& memberTable() const override { return members(); }

    // Draws the object on the designer canvas: its box and its designed text
    // (placeholders as typed); a hidden object is hatched grey.
    void Draw(bool fpDrawSelection, bool fpRefreshCanvas) override;

    // Printing
    // On a device: draws the calculated text in its box (a stored page being output).
    void PrintTo(gdi::DrawingDevice& destination, qint32& PrintX, qint32& PrintY) override;
    // On a page copy made on the current page: places the first part of the text.
    void PrintToCopy(VorRTF& copy, qint32& PrintX, qint32& PrintY);
    // Places the next part of the text on a copy made on a following page.
    void ResumePrintTo(VorRTF& copy);
    // On a page copy: cuts its text at the page end and gives back the rest. A
    // continuation starts on a fresh page, so it places at least its first line.
    QString Split(bool continuing);
    bool LoadFile(const QString& fileName);
    void UpdateHeights();
    // The text rectangle in twips on a device for a top-left corner at (X, Y) mm.
    richedit::TwipsRect DeviceRect(gdi::DrawingDevice& device, qint32 X, qint32 Y,
                                   richedit::TwipsRect& rect, qint32& background, qint32 h);
    qint32 CalculatedHeight() const { return m_calculatedHeight; }

private:
    void ApplyRTFDefaults();
    std::unique_ptr<VorObject> m_inner;
    QString m_calcText;
    // While a long text is split page by page, the calculated text is the rest of it:
    // the whole text and where the rest starts are kept, and its RTF is written only
    // when asked for. Each page then costs that page, not all that is left.
    QString m_restOf;
    int m_restAt = 0;
    quint8 m_valueState = 0;
    qint32 m_calculatedHeight = 0;
    qint32 m_boxHeight = 0;
    // Printing
    struct Measured
    {
        qint32 calculatedHeight;
        qint32 boxHeight;
    };
    Measured MeasureText(const QString& text, int first = 0);
    void PrintRemainder(VorRTF& copy, bool continuing);
    // Split for the page run: where the rest starts in the text it is cut from (false
    // when nothing is left). A continuation places at least its first line.
    bool SplitAt(bool continuing, QString& restOf, int& restAt);
    void setCalcRest(const QString& text, int first)
    {
        m_restOf = text;
        m_restAt = first;
        m_calcText.clear();
        m_valueState = 1;
    }
    void writeRest();
};
