/*
 * Checks a slider setting in two layers: plain functions that turn a range and a number into
 * readout text and whole grid positions, then the widget built over them. A stored value may lie
 * outside the range or between two steps; it is displayed unchanged and gives way only when the
 * thumb moves. The widget reports through a callback that fills `writes`, so an empty vector
 * proves that showing a value changed nothing.
 */
#include "views/settings/RangeSetting.hpp"

#include "views/ViewsTestApplication.hpp"

#include <QLabel>
#include <QSlider>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace quillmar::testing {
namespace {

// The order is title, lowest value, highest value, step, unit and display multiplier: with a
// multiplier of 100, a stored 0.2 reads "20 %".
constexpr RangeSpec threshold{"Edge threshold", 8, 65, 1, "pt", 1};
constexpr RangeSpec dragDelay{"Preview delay", 0, 0.8, 0.05, "s", 1};
constexpr RangeSpec stackDelay{"Preview delay", 0.05, 0.8, 0.05, "s", 1};
constexpr RangeSpec gap{"Window gap", 0, 48, 1, "pt", 1};
constexpr RangeSpec ratio{"Primary window width", 0.2, 0.8, 0.01, "%", 100};
constexpr RangeSpec opacity{"Preview opacity", 0.08, 0.72, 0.01, "%", 100};

TEST(RangeSettingPresenter, ReadsOutTheValueTimesTheMultiplierWithUpToTwoDigits) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The sign has to go with the digits: -0.001 rounds to zero and must read "0 pt", not "-0 pt".
    const struct {
        double value;
        const RangeSpec& spec;
        QLocale locale;
        const char* text;
    } cases[] = {
        {24, threshold, english, "24 pt"},
        {0.2, ratio, english, "20 %"},
        {0.57, ratio, english, "57 %"}, // 57.00000000000001 before rounding
        {0, dragDelay, english, "0 s"},
        {0.05, stackDelay, english, "0.05 s"},
        {0.8, dragDelay, english, "0.8 s"},
        {0.15, dragDelay, QLocale(QLocale::German, QLocale::Germany), "0,15 s"},
        {0.12, dragDelay, english, "0.12 s"}, // off the grid, shown as stored
        {100, gap, english, "100 pt"},
        {0.08, opacity, english, "8 %"},
        {0.72, opacity, english, "72 %"},
        {-0.001, gap, english, "0 pt"},
        {1234.5, gap, english, "1,234.5 pt"},
    };
    const Localizer localizer;
    for (const auto& c : cases)
        EXPECT_EQ(rangeReadout(c.value, c.spec, c.locale, localizer), QString::fromUtf8(c.text)) << c.value;
}

TEST(RangeSettingPresenter, TheGridStaysInsideTheRangeForAnyStoredValue) {
    // This is the last position, not the number of stops: (65 - 8) / 1 = 57, so positions run from
    // 0 to 57.
    EXPECT_EQ(gridPositions(threshold), 57);
    EXPECT_EQ(gridPositions(ratio), 60);
    EXPECT_EQ(gridValue(threshold, 57), 65);
    EXPECT_EQ(gridValue(ratio, 0), 0.2);
    // Adding up binary fractions can land a hair above the limit, so the top position is held to
    // at most the upper bound.
    EXPECT_LE(gridValue(ratio, 60), 0.8);
    EXPECT_LE(gridValue(opacity, 64), 0.72);
    EXPECT_EQ(gridValue(stackDelay, 0), 0.05);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Positions go to the nearest step and are clamped: 0.12 / 0.05 = 2.4 gives 2, and (0.57 -
    // 0.2) / 0.01 must give 37 even if the division lands just below it. Infinities and 1e300 have
    // no int equivalent, so they must be limited before conversion; NaN goes to the start.
    const struct {
        const RangeSpec& spec;
        double value;
        int position;
    } cases[] = {
        {dragDelay, 0.12, 2}, {gap, 100, 48}, {gap, -3, 0},     {gap, nan, 0},
        {gap, inf, 48},       {gap, -inf, 0}, {gap, 1e300, 48}, {ratio, 0.57, 37},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridPosition(c.spec, c.value), c.position) << c.value;
}

struct RangeSettingRow : ::testing::Test {
    RangeSettingRow() { viewsTestApplication(); }
    std::vector<double> writes;
    Localizer localizer;
};

TEST_F(RangeSettingRow, ShowingAValueNeverWritesAndAMoveWritesOncePerGridStep) {
    RangeSetting row(gap, localizer, [this](double v) { writes.push_back(v); });
    row.setReadoutLocale(QLocale(QLocale::English));
    row.setValue(100); // outside the range: shown as stored, thumb at the end
    EXPECT_EQ(row.readout().text(), "100 pt");
    EXPECT_EQ(row.slider().value(), 48);
    EXPECT_EQ(row.slider().maximumWidth(), 152);
    EXPECT_EQ(row.readout().width(), 72);
    EXPECT_EQ(row.slider().accessibleName(), "Window gap");
    EXPECT_TRUE(writes.empty());

    // The thumb stands at 48 although 100 is stored, so the first step down writes 47, not 99.
    row.slider().triggerAction(QAbstractSlider::SliderSingleStepSub);
    row.slider().triggerAction(QAbstractSlider::SliderSingleStepSub);
    row.slider().triggerAction(QAbstractSlider::SliderToMinimum);
    row.slider().triggerAction(QAbstractSlider::SliderSingleStepSub); // at the bound: nothing new
    EXPECT_EQ(writes, (std::vector<double>{47, 46, 0}));
    EXPECT_EQ(row.readout().text(), "0 pt");
}

TEST_F(RangeSettingRow, AnOffGridValueStaysUntilTheUserMovesTheThumb) {
    RangeSetting row(dragDelay, localizer, [this](double v) { writes.push_back(v); });
    row.setReadoutLocale(QLocale(QLocale::English));
    row.setValue(0.12);
    // Showing the same value again must not pass for a move. The thumb sits at position 2, worth
    // 0.1, while the readout keeps 0.12.
    row.setValue(0.12);
    EXPECT_EQ(row.readout().text(), "0.12 s");
    EXPECT_TRUE(writes.empty());

    // A drag, the way the slider reports one: every position the thumb passes, some twice.
    QSlider& slider = row.slider();
    slider.setSliderDown(true);
    // The thumb starts at 2, so the repeated 3 and 5 add nothing and the writes follow 3, 4, 5, 6,
    // 2. Coming back to 2 does write, which replaces the stored 0.12 with 0.1.
    for (const int position : {3, 3, 4, 5, 5, 6, 2})
        slider.setSliderPosition(position);
    slider.setSliderDown(false);
    // Stops the test on a wrong count, because the loop below indexes a list of exactly five
    // positions.
    ASSERT_EQ(writes.size(), 5u);
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i], gridValue(dragDelay, std::vector{3, 4, 5, 6, 2}[i]));
    EXPECT_EQ(row.readout().text(), "0.1 s");
}

} // namespace
} // namespace quillmar::testing
