#pragma once

// The length units every layer converts between, defined once.
namespace vb {

// A twip is a twentieth of a point, 1/1440 inch.
constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;
// Millimetres per inch of the ScaleMode factors and the paper sizes given in inches
// (not 25.4: the stored sizes were made with this one).
constexpr double MillimetresPerInch = 25.40002;
// Twips per millimetre of the designer's window layout and the millimetre grid
// (neither 1440 / 25.4 nor 1440 / MillimetresPerInch; stored layouts depend on it).
constexpr double TwipsPerMillimetre = 56.6928538993904;

} // namespace vb
