#include "views/settings/RangeSettingPresenter.hpp"

#include "models/TextArgument.hpp"
#include "views/QtText.hpp"

#include <algorithm>
#include <cmath>

namespace quillmar {

namespace {

// A count of steps as an int: a value that is not a number or out of reach gives a bound, never an
// undefined conversion.
int clampedSteps(double steps, int most) {
    if (std::isnan(steps))
        return 0;
    return static_cast<int>(std::lround(std::clamp(steps, 0.0, static_cast<double>(most))));
}

} // namespace

int gridPositions(const RangeSpec& spec) {
    if (!(spec.step > 0))
        return 0;
    // A slider takes ints; no range of ours has more than a few hundred steps.
    return clampedSteps((spec.upper - spec.lower) / spec.step, 1 << 20);
}

double gridValue(const RangeSpec& spec, int position) {
    const double value = spec.lower + position * spec.step;
    return std::clamp(value, spec.lower, spec.upper);
}

int gridPosition(const RangeSpec& spec, double value) {
    if (!(spec.step > 0))
        return 0;
    return clampedSteps((value - spec.lower) / spec.step, gridPositions(spec));
}

QString rangeReadout(double value, const RangeSpec& spec, const QLocale& locale, const Localizer& localizer) {
    QString number = locale.toString(value * spec.multiplier, 'f', 2);
    const QString point = locale.decimalPoint();
    if (number.contains(point)) {
        while (number.endsWith(locale.zeroDigit()))
            number.chop(locale.zeroDigit().size());
        if (number.endsWith(point))
            number.chop(point.size());
    }
    // A tiny negative value rounds to zero: no "-0".
    if (number == locale.negativeSign() + locale.zeroDigit())
        number = locale.zeroDigit();
    const std::string text =
        withTexts(localizer.text("%@ %@"), {number.toStdString(), std::string(spec.unit)});
    return qtText(text);
}

} // namespace quillmar
