#pragma once

// The arithmetic of a range setting row: the slider's grid, lower bound + k × step inside the range,
// and the read-out of a value. Stored values may lie outside the range or off the grid; they are shown
// as they are and only the slider's thumb is placed at the nearest grid position.

#include "models/Localizer.hpp"

#include <QLocale>
#include <QString>

#include <string_view>

namespace quillmar {

struct RangeSpec {
    std::string_view title; // a localization key
    double lower;
    double upper;
    double step;
    std::string_view unit; // shown as it stands
    double multiplier;     // for the read-out only
};

// The number of steps from the lower to the upper bound.
int gridPositions(const RangeSpec& spec);
// The value at grid position `position`, kept inside the range.
double gridValue(const RangeSpec& spec, int position);
// The grid position nearest to `value`, inside the range; 0 for a value that is not a number.
int gridPosition(const RangeSpec& spec, double value);

// value × multiplier with zero to two fraction digits in the locale's digits and separators, a space,
// then the unit: "57 %", "0,15 s", "100 px".
QString rangeReadout(double value, const RangeSpec& spec, const QLocale& locale, const Localizer& localizer);

} // namespace quillmar
