#include "PlacementFixture.hpp"

#include "layouts/SnapTarget.hpp"

namespace quillmar::testing {
namespace {

// With automatic tiling on, a window opens and its tiling batch runs while the user presses commands.
struct CommandsDuringBatches : PlacementTest {
    AXElement other, target;

    void SetUp() override {
        other = open(100, Rect(10, 40, 300, 300), "other");
        target = open(200, Rect(400, 40, 300, 300), "target");
        sim.desktop.userFocus(target);
        begin();
        // Rows: no tile is a left or right half.
        app().updatePreferences([](Preferences& p) { p.layout = Tiling::rows; });
        app().toggleTiling();
        loop.runUntilIdle();
        app().message = std::string();
    }

    // Runs `steps[i]` at the (i + 1)th position write from now on.
    void atWrites(std::vector<std::function<void()>> steps) {
        sim.desktop.setCallHook(
            [steps = std::move(steps), count = std::make_shared<std::size_t>(0)](const SimCall& call) {
                if (call.kind == SimCallKind::write && call.name == AXName::position && *count < steps.size())
                    steps[(*count)++]();
            });
    }

    Rect half(Snap position) {
        const DisplayInfo display = app().displays.get().front();
        return *SnapTarget::frame(position, frame(target), app().area(display), app().preferences().gap);
    }
};

TEST_F(CommandsDuringBatches, TheLastCommandWaitsForTheAutomaticBatchAndActsOnItsWindow) {
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        // The target's frame at the end: none for its tile.
        std::optional<Snap> snapped;
        std::string message;
    };
    const std::vector<Case> cases{
        {"one snap", {[&] { app().snap(Snap::left); }}, Snap::left, "Window placed."},
        {"the last one wins",
         {[&] { app().snap(Snap::left); }, [&] { app().snap(Snap::right); }},
         Snap::right,
         "Window placed."},
        {"its window lost the focus",
         {[&] { app().snap(Snap::left); }, [&] { sim.desktop.userFocus(other); }},
         std::nullopt,
         ""},
    };
    int opened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app().message = std::string();
        atWrites(c.steps);
        // A new window: the pass tiles the display again.
        open(300 + opened, Rect(900, 40, 300, 300), "new " + std::to_string(opened));
        ++opened;
        sim.desktop.userFocus(target);
        refresh();
        sim.desktop.setCallHook({});
        EXPECT_EQ(app().message.get(), c.message);
        if (c.snapped)
            EXPECT_EQ(frame(target), half(*c.snapped));
        else
            EXPECT_NE(frame(target), half(Snap::left));
        EXPECT_NE(frame(other), half(Snap::left)) << "never another window";
    }
}

TEST_F(CommandsDuringBatches, AManualPlacementStillRefusesThem) {
    std::string refusal;
    atWrites({[&] {
        app().snap(Snap::left);
        refusal = app().message.get();
    }});
    app().snap(Snap::right);
    loop.runUntilIdle();
    EXPECT_EQ(refusal, "Wait for the current placement to finish.");
    EXPECT_EQ(frame(target), half(Snap::right)) << "and the refused command is not run later";
}

} // namespace
} // namespace quillmar::testing
