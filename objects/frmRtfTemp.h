#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/richedit/RichTextBox.h"

#include <QString>
#include <functional>

class Vorbook;
class VorGroup;

// A hidden rich-text box. Rich-text objects load their text into it and then render,
// measure or split it, or replace the report's placeholders in it keeping the
// formatting around them. Each report has one (ReportRuntime::richTextBox). Every
// caller sets the text first, so no call depends on what an earlier one left in the box.
class frmRtfTemp
{
public:
    // Long texts are split page by page: the box keeps them read (two, for two long
    // texts side by side).
    frmRtfTemp() { RTF.setLongTextsKept(2); }
    frmRtfTemp(const frmRtfTemp&) = delete;
    frmRtfTemp& operator=(const frmRtfTemp&) = delete;

    richedit::RichTextBox RTF;

    // Draws the box's text into rc (twips, on hdc's origin). Zoom 1 draws straight onto
    // the device; any other zoom lays the text out at rc / Zoom and draws it stretched
    // through a white memory bitmap. Returns the first character not drawn.
    qint32 RenderRTF(gdi::HDC hdc, richedit::TwipsRect& rc, qint32& BackColor, double& Zoom);
    // The height in twips the text from character `first` on needs at rc's width (at
    // most 100000).
    qint32 MeasureRTF(gdi::HDC hdc, richedit::TwipsRect& rc, int first = 0);
    // Cuts the text where rc is full: FirstPart gets the characters [0, k) that fit,
    // the result the rest [k, n) as rich text (empty when everything fits). A cut at 0
    // gives an empty first part.
    QString SplitRTF(gdi::HDC hdc, richedit::TwipsRect& rc, QString& FirstPart, qint32& BackColor,
                     double& Zoom);
    // The same for the text from character `first` on, without writing the rest: gives
    // back where the rest starts (the text's length when everything fits).
    int SplitRTFAt(gdi::HDC hdc, richedit::TwipsRect& rc, int first, QString& FirstPart,
                   qint32& BackColor, double& Zoom);
    // How single placeholders are evaluated: each kind the report's placeholder
    // expansion unless the caller gives its own.
    struct Evaluators
    {
        // token, state, first (state was 1), any (state was above 0); text mode
        std::function<QString(Vorbook&, VorGroup*, const QString&, quint8&, bool, bool)> special;
        std::function<QString(Vorbook&, VorGroup*, const QString&)> queryField;
        std::function<QString(Vorbook&, VorGroup*, const QString&)> reportField;
    };
    // Loads rtf and replaces its "@" variables, "[" columns and "{" fields, each value
    // taking the formatting of its opening delimiter. state is the caller's value state.
    QString CalculateValue(Vorbook& report, VorGroup* group, const QString& rtf, quint8& state,
                           const Evaluators& evaluators = {});

private:
    void ReplaceReportVariables(Vorbook& report, VorGroup* group, quint8& state,
                                const Evaluators& e);
    void ReplaceQueryFields(Vorbook& report, VorGroup* group, const Evaluators& e);
    void ReplaceReportFields(Vorbook& report, VorGroup* group, const Evaluators& e);
    void replacePass(QChar opening, QChar closing,
                     const std::function<QString(const QString&)>& evaluate);
};
