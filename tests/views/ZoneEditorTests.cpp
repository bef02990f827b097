/*
 * Drives the real zone editor with mouse events, button clicks and accessibility actions, and
 * checks what it selects, draws and writes. An edit goes from the editor through the fixture's
 * callback into the fake coordinator, whose call log tells how often something was saved. Changes
 * made by a test itself go through store(), which clears that log and shows the layout again, so
 * later counts cover the editor's own writes. The last two tests also render: one saves a picture
 * and checks border colours, the other measures the time per dragging frame.
 */
#include "runtime/VirtualLoop.hpp"
#include "support/FakeCoordinator.hpp"
#include "views/ViewsTestApplication.hpp"
#include "views/settings/SettingsPage.hpp"
#include "views/settings/SettingsStyle.hpp"
#include "views/settings/ZoneCanvas.hpp"
#include "views/settings/ZoneEditor.hpp"
#include "views/settings/ZoneSteppers.hpp"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>

namespace quillmar::testing {
namespace {

// Four zones that share edges without overlapping and fill the whole area. Each call makes new
// zones, so code holding the id of an earlier one no longer finds it, even though the rectangles
// are equal.
CustomLayout quarters() {
    return CustomLayout::make("Quarters", std::nullopt,
                              {Zone::make(Rect(0, 0, 0.5, 0.5)), Zone::make(Rect(0.5, 0, 0.5, 0.5)),
                               Zone::make(Rect(0, 0.5, 0.5, 0.5)), Zone::make(Rect(0.5, 0.5, 0.5, 0.5))},
                              8, 8);
}

// The zone editor over the fake coordinator, with the layout stored in the preferences and an edit that
// writes it by id as the layout page does.
struct ZoneEditorTest : ::testing::Test {
    ZoneEditorTest() {
        // Qt needs the application object before any widget exists. The editor is therefore held
        // by pointer and created further down, not as a plain member, which would be built before
        // this line runs.
        viewsTestApplication();
        // zoneArea() repeats this 1440 × 900 area. If one changes, the other must change too, or
        // the expected drafts no longer match the canvas.
        coordinator.active = DisplayInfo{"MAIN", "Main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900), true};
        Preferences seeded;
        seeded.layouts = {quarters()};
        coordinator.seed(seeded);
        id = coordinator.preferences().layouts[0].id;
        editor = std::make_unique<ZoneEditor>(
            SettingsContext{coordinator, localizer, state},
            [this](const std::function<void(CustomLayout&)>& change) {
                // The layout is looked up by id on each edit, so an edit that arrives after its
                // layout has gone is dropped.
                if (!findById(coordinator.preferences().layouts, id))
                    return;
                coordinator.updatePreferences([&](Preferences& p) { change(*findById(p.layouts, id)); });
            },
            nullptr);
        // The canvas takes its size from the editor, and the tests compute their mouse positions
        // and expected fractions from that size.
        editor->resize(800, 480);
        editor->setVisible(true);
        sync();
    }

    // What the layout page does whenever the preferences publish.
    void sync() { editor->show(findById(coordinator.preferences().layouts, id)); }
    void store(const std::function<void(CustomLayout&)>& change) {
        coordinator.updatePreferences([&](Preferences& p) { change(*findById(p.layouts, id)); });
        // Cleared after the update, so the fixture's own write is not counted and saves() starts
        // again from 0.
        coordinator.calls.clear();
        sync();
    }
    // Requires the layout to be stored still, because the lookup result is used without a null
    // check.
    const CustomLayout& stored() const { return *findById(coordinator.preferences().layouts, id); }
    int saves() const {
        return static_cast<int>(
            std::count(coordinator.calls.begin(), coordinator.calls.end(), "preferencesChanged"));
    }

    ZoneCanvas& canvas() const { return editor->canvas(); }
    // Takes an index into the stored layout but searches the canvas by id, since the canvas moves
    // the selected zone to the end of its list. The figure reflects a draft in progress, while the
    // id comes from the stored zone.
    ZoneFigure figure(std::size_t index) const {
        const UUID zone = stored().zones[index].id;
        for (const ZoneFigure& f : canvas().figures())
            if (f.id == zone)
                return f;
        throw std::logic_error("no such zone");
    }
    // The size that drag distances are divided by, derived from the canvas's current size and the
    // stored margin. Tests pass it to dragDraft() to predict what a gesture should yield.
    Size zoneArea() const {
        return canvasGeometry(Rect(0, 0, 1440, 900), stored().margin,
                              {static_cast<double>(canvas().width()), static_cast<double>(canvas().height())})
            .zoneArea.size;
    }
    static QPoint centre(Rect r) { return QPoint(static_cast<int>(r.midX()), static_cast<int>(r.midY())); }
    static QPoint handle(const ZoneFigure& f) { return centre(resizeHandle(f.frame)); }

    // Mouse events as the window system delivers them to the canvas, the button state included.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, canvas().mapToGlobal(at), button, held, Qt::NoModifier);
        // Delivered synchronously: the canvas has handled the event when this returns, so tests
        // can check the result on the next line without running the event loop.
        QApplication::sendEvent(&canvas(), &event);
    }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    // In Qt a move is caused by no button, and the one held down appears only in the button state.
    // On a release it is the other way round.
    void move(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void click(QPoint at) {
        press(at);
        release(at);
    }
    // A press, moves to `by` in steps, and the release there.
    void drag(QPoint from, QPoint by) {
        press(from);
        // The fourth step lands exactly on from + by, so the release adds no distance of its own.
        for (int step = 1; step <= 4; ++step)
            move(from + by * step / 4);
        release(from + by);
    }

    // Members are destroyed in reverse order. The editor is declared last because it refers to the
    // coordinator, the localizer and the state, which must outlive it.
    VirtualLoop loop;
    SimPlatform sim{loop};
    FakeCoordinator coordinator{sim};
    Localizer localizer;
    SettingsViewState state;
    UUID id;
    std::unique_ptr<ZoneEditor> editor;
};

TEST_F(ZoneEditorTest, APressThatMovesLessThanTwoPointsOnlySelects) {
    const QPoint at = centre(figure(1).frame);
    press(at);
    // One point each way stays below the threshold for a gesture, so there is no draft and the
    // release has nothing to write.
    move(at + QPoint(1, 1));
    release(at + QPoint(1, 1));
    EXPECT_EQ(editor->selectedZone(), stored().zones[1].id);
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(stored().zones[1].rect, Rect(0.5, 0, 0.5, 0.5));
    EXPECT_FALSE(canvas().draft());
    EXPECT_TRUE(editor->deleteButton().isEnabled());
    EXPECT_FALSE(editor->steppers().isHidden());
    EXPECT_EQ(editor->steppers().stepper(ZoneAxis::x).label->text(), "X 50%");
}

TEST_F(ZoneEditorTest, ADragIsDrawnLiveAndWrittenOnceOnRelease) {
    const QPoint from = centre(figure(0).frame);
    press(from);
    move(from + QPoint(30, 10));
    move(from + QPoint(60, 20));
    // The translation is measured from the press, not from the previous move: the two moves give
    // (60, 20), not (90, 30).
    const Rect expected = dragDraft(Rect(0, 0, 0.5, 0.5), {60, 20}, zoneArea(), false);
    ASSERT_TRUE(canvas().draft());
    EXPECT_EQ(*canvas().draft(), expected);
    // The draft lives in the canvas alone until the release. Writing on each move would turn one
    // gesture into many saves.
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(editor->selectedZone(), stored().zones[0].id);
    // The other zones' markings already follow the draft.
    EXPECT_TRUE(figure(1).overlapping);
    EXPECT_TRUE(figure(0).overlapping);
    // Zones 0 and 2 share their left edge in the layout, so a larger x proves that the drawn frame
    // has moved.
    EXPECT_GT(figure(0).frame.minX(), figure(2).frame.minX());

    release(from + QPoint(60, 20));
    EXPECT_EQ(saves(), 1);
    EXPECT_EQ(stored().zones[0].rect, expected);
    EXPECT_FALSE(canvas().draft());
    EXPECT_EQ(stored().zones[1].rect, Rect(0.5, 0, 0.5, 0.5));
}

TEST_F(ZoneEditorTest, GesturesStopAtTheEdgesAndTheMinimumSize) {
    const struct {
        std::size_t zone;
        bool onHandle;
        QPoint by;
        Rect result;
    } cases[] = {
        {0, false, {-400, -300}, Rect(0, 0, 0.5, 0.5)},    // beyond the top-left: stays, same size
        {3, false, {400, 300}, Rect(0.5, 0.5, 0.5, 0.5)},  // beyond the bottom-right
        {1, false, {-2000, 0}, Rect(0, 0, 0.5, 0.5)},      // across the area to its left edge
        {0, true, {-2000, -2000}, Rect(0, 0, 0.05, 0.05)}, // shrunk below the minimum
        {2, true, {3000, 3000}, Rect(0, 0.5, 1, 0.5)},     // grown beyond the right and bottom edges
    };
    for (const auto& c : cases) {
        const int before = saves();
        const ZoneFigure f = figure(c.zone);
        // Many of these points lie far outside the canvas. They still arrive, because the events
        // are sent to the widget directly, much as Qt keeps sending moves to the widget where the
        // button was pressed.
        drag(c.onHandle ? handle(f) : centre(f.frame), c.by);
        EXPECT_EQ(saves(), before + 1);
        EXPECT_EQ(stored().zones[c.zone].rect, c.result) << c.zone;
        // Restores the four quarters for the next case. It also clears the log, so `before` is 0
        // in each round.
        store([&](CustomLayout& layout) { layout.zones = quarters().zones; });
    }
}

TEST_F(ZoneEditorTest, TheHandleResizesWhereTheBodyWouldMove) {
    drag(handle(figure(0)), QPoint(40, 30));
    EXPECT_EQ(stored().zones[0].rect, dragDraft(Rect(0, 0, 0.5, 0.5), {40, 30}, zoneArea(), true));
    // The zone has grown, so its centre is worked out again from the new frame. The second gesture
    // has to start from the resized rectangle, hence the chained call in the expectation below.
    drag(centre(figure(0).frame), QPoint(40, 30));
    const Rect resized = dragDraft(Rect(0, 0, 0.5, 0.5), {40, 30}, zoneArea(), true);
    EXPECT_EQ(stored().zones[0].rect, dragDraft(resized, {40, 30}, zoneArea(), false));
    EXPECT_EQ(saves(), 2);
}

TEST_F(ZoneEditorTest, TheSelectedZoneIsInFrontAndTakesTheClicksWhereZonesOverlap) {
    store([](CustomLayout& layout) {
        layout.zones = {Zone::make(Rect(0, 0, 0.6, 0.6)), Zone::make(Rect(0.4, 0.4, 0.6, 0.6))};
    });
    const UUID first = stored().zones[0].id;
    const UUID second = stored().zones[1].id;
    // The middle of the zone area is the fraction (0.5, 0.5), inside the square from 0.4 to 0.6
    // that both zones cover.
    const QPoint overlap =
        centre(canvasGeometry(Rect(0, 0, 1440, 900), 8, {double(canvas().width()), double(canvas().height())})
                   .zoneArea);
    click(overlap);
    EXPECT_EQ(editor->selectedZone(), second); // the later zone lies in front
    // The first zone's centre is at 0.3 and the second begins at 0.4, so this point, further up
    // and left, belongs to the first zone alone.
    click(centre(figure(0).frame) - QPoint(40, 20));
    EXPECT_EQ(editor->selectedZone(), first);
    EXPECT_EQ(canvas().figures().back().id, first);
    click(overlap);
    EXPECT_EQ(editor->selectedZone(), first);
    // The press lands on both zones, but the selected one takes it. The later zone must keep its
    // rectangle exactly.
    drag(overlap, QPoint(20, 20));
    EXPECT_EQ(stored().zones[1].rect, Rect(0.4, 0.4, 0.6, 0.6));
    EXPECT_NE(stored().zones[0].rect, Rect(0, 0, 0.6, 0.6));
    EXPECT_EQ(saves(), 1);
}

TEST_F(ZoneEditorTest, AClickOnEmptyCanvasChangesNothing) {
    store([](CustomLayout& layout) { layout.zones = {Zone::make(Rect(0, 0, 0.3, 0.3))}; });
    // Something is selected first, so that a click on empty canvas clearing the selection would
    // show up below.
    click(centre(figure(0).frame));
    // Starts where there is no zone. What a gesture acts on is settled by the press, so it must
    // neither move a zone nor drop the selection.
    drag(QPoint(canvas().width() / 2 + 100, canvas().height() - 20), QPoint(-200, -200));
    click(QPoint(2, 2));
    EXPECT_EQ(editor->selectedZone(), stored().zones[0].id);
    EXPECT_EQ(stored().zones[0].rect, Rect(0, 0, 0.3, 0.3));
    EXPECT_EQ(saves(), 0);
}

TEST_F(ZoneEditorTest, AZoneReplacedDuringAGestureNeverReceivesItsDraft) {
    const QPoint from = centre(figure(0).frame);
    press(from);
    move(from + QPoint(50, 50));
    ASSERT_TRUE(canvas().draft());
    // An import while the button is held puts another zone at the same place in the list.
    store([](CustomLayout& layout) { layout.zones[0] = Zone::make(Rect(0, 0, 0.5, 0.5)); });
    // The new zone has the same index and the same rectangle, and only its id differs. A release
    // that wrote by index would give the draft to a zone the user had not dragged.
    release(from + QPoint(50, 50));
    EXPECT_EQ(saves(), 0);
    EXPECT_EQ(stored().zones[0].rect, Rect(0, 0, 0.5, 0.5));
    EXPECT_FALSE(canvas().draft());
}

TEST_F(ZoneEditorTest, AddDeleteAndStepOneWriteEach) {
    // Quarters leaves no room: the new zone takes the fallback square and overlaps in orange.
    editor->addButton().click();
    ASSERT_EQ(stored().zones.size(), 5u);
    // From 0.26 to 0.61 in both directions the square crosses the centre lines at 0.5, so it
    // overlaps all four quarters.
    EXPECT_EQ(stored().zones[4].rect, Rect(0.26, 0.26, 0.35, 0.35));
    EXPECT_EQ(editor->selectedZone(), stored().zones[4].id);
    EXPECT_TRUE(figure(4).overlapping && figure(4).selected);
    EXPECT_EQ(saves(), 1);

    // This reference is used again after the deletion: the steppers are hidden when nothing is
    // selected, but the same objects stay in place.
    const ZoneSteppers& steppers = editor->steppers();
    EXPECT_EQ(steppers.stepper(ZoneAxis::width).label->text(), "Width 35%");
    steppers.stepper(ZoneAxis::x).increment->click();
    steppers.stepper(ZoneAxis::height).decrement->click();
    // Each click moves one value by 0.02: x from 0.26 to 0.28 and the height from 0.35 to 0.33.
    // The width and y stay as they were.
    EXPECT_EQ(stored().zones[4].rect, Rect(0.28, 0.26, 0.35, 0.35 - 0.02));
    EXPECT_EQ(steppers.stepper(ZoneAxis::x).label->text(), "X 28%");
    EXPECT_EQ(saves(), 3);

    editor->deleteButton().click();
    EXPECT_EQ(stored().zones.size(), 4u);
    // No neighbouring zone is selected in place of the deleted one.
    EXPECT_FALSE(editor->selectedZone());
    EXPECT_FALSE(editor->deleteButton().isEnabled());
    EXPECT_TRUE(editor->steppers().isHidden());
    EXPECT_EQ(saves(), 4);

    // At the edges a click still writes once, and changes nothing.
    click(centre(figure(1).frame));
    // The zone already reaches the right edge, 0.5 + 0.5 = 1, so x cannot grow.
    steppers.stepper(ZoneAxis::x).increment->click();
    EXPECT_EQ(stored().zones[1].rect, Rect(0.5, 0, 0.5, 0.5));
    EXPECT_EQ(saves(), 5);
}

TEST_F(ZoneEditorTest, AnotherLayoutClearsTheSelectionAndTheDraft) {
    click(centre(figure(0).frame));
    // Showing the same layout again must keep the selection, since this happens whenever the
    // preferences are published.
    sync();
    EXPECT_TRUE(editor->selectedZone());

    const QPoint from = centre(figure(2).frame);
    press(from);
    move(from + QPoint(30, 0));
    ASSERT_TRUE(canvas().draft());
    // Written directly and not through store(), because store() would show the first layout again
    // and clear the log. That is why this write appears in the count at the end.
    coordinator.updatePreferences([](Preferences& p) { p.layouts.push_back(quarters()); });
    editor->show(&coordinator.preferences().layouts[1]);
    EXPECT_FALSE(editor->selectedZone());
    EXPECT_FALSE(canvas().draft());
    EXPECT_TRUE(editor->steppers().isHidden());
    // The button was still down when the layout changed. The release must not write the abandoned
    // draft to either layout.
    release(from + QPoint(30, 0));
    EXPECT_EQ(saves(), 1); // only the layout added above
}

TEST_F(ZoneEditorTest, ALayoutWithoutZonesOffersOnlyAddZone) {
    store([](CustomLayout& layout) { layout.zones.clear(); });
    EXPECT_TRUE(canvas().figures().empty());
    EXPECT_FALSE(editor->deleteButton().isEnabled());
    EXPECT_TRUE(editor->steppers().isHidden());
    EXPECT_TRUE(editor->addButton().isEnabled());
    editor->addButton().click();
    EXPECT_EQ(stored().zones.size(), 1u);
    // With no other zone the new one takes the whole area, not the square used when there is no
    // room.
    EXPECT_EQ(stored().zones[0].rect, Rect(0, 0, 1, 1));
}

TEST_F(ZoneEditorTest, EachZoneIsAnAccessibleButtonThatSelectsIt) {
    const auto& buttons = canvas().zoneButtons();
    // Fatal on failure, because the code below uses index 2.
    ASSERT_EQ(buttons.size(), 4u);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->accessibleName(), QString("Zone %1").arg(i + 1));
        const Rect frame = figure(i).frame;
        // Frames can have fractional edges, and toAlignedRect() gives the smallest whole-point
        // rectangle that contains them, so the button covers the full frame.
        EXPECT_EQ(buttons[i]->geometry(),
                  QRectF(frame.minX(), frame.minY(), frame.width(), frame.height()).toAlignedRect());
    }
    // Assistive technology sees a button named after the zone, whose press selects it.
    QAccessibleInterface* third = QAccessible::queryAccessibleInterface(buttons[2]);
    ASSERT_TRUE(third && third->actionInterface());
    EXPECT_EQ(third->role(), QAccessible::Button);
    EXPECT_EQ(third->text(QAccessible::Name), "Zone 3");
    third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QElapsedTimer waited;
    waited.start();
    // Qt may carry out an accessible press later through its event loop, so the loop has to run
    // here. The wait ends after five seconds at the latest, and the check below then reports a
    // selection that did not come.
    while (editor->selectedZone() != stored().zones[2].id && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(editor->selectedZone(), stored().zones[2].id);
    EXPECT_EQ(saves(), 0);
}

TEST_F(ZoneEditorTest, PictureOfQuartersWithAnOverlappingZone) {
    // A fifth zone over the corner of the last quarter: those two are orange, the others keep the accent.
    store([](CustomLayout& layout) { layout.zones.push_back(Zone::make(Rect(0.55, 0.55, 0.25, 0.25))); });
    click(centre(figure(4).frame));
    QApplication::processEvents();
    const QImage picture = editor->grab().toImage();
    const QString folder = QCoreApplication::applicationDirPath() + "/../artefacts";
    QDir().mkpath(folder);
    EXPECT_TRUE(picture.save(folder + "/zone-canvas-quarters.png"));

    // The picture shows the whole editor, while frames are relative to the canvas. The lookup
    // below also takes one picture pixel per point, so it relies on a device pixel ratio of 1.
    const QPoint offset = canvas().mapTo(editor.get(), QPoint(0, 0));
    const auto borderHue = [&](std::size_t zone) {
        const Rect frame = figure(zone).frame;
        // Rounding up gives the first pixel column that starts inside the frame, on its left
        // border at half height. The last quarter's left edge is at 0.5 and the fifth zone starts
        // at 0.55, so that border is not covered. Comparing hues leaves aside how light or dark
        // the border is drawn.
        return picture.pixelColor(offset + QPoint(int(std::ceil(frame.minX())), int(frame.midY()))).hue();
    };
    const int orange = statusOrange().hue();
    const int accent = canvas().palette().color(QPalette::Highlight).hue();
    EXPECT_NEAR(borderHue(4), orange, 8);
    EXPECT_NEAR(borderHue(3), orange, 8);
    EXPECT_NEAR(borderHue(0), accent, 8);
    EXPECT_NEAR(borderHue(1), accent, 8);
}

// Not a check: the time a dragging frame takes, for the record.
TEST_F(ZoneEditorTest, FrameTimeWhileDragging) {
    store([](CustomLayout& layout) {
        layout.zones.clear();
        // A grid of four columns and two rows. The integer division picks the row: i = 5 gives
        // column 1 and row 1, so the zone starts at (0.25, 0.5).
        for (int i = 0; i < 8; ++i)
            layout.zones.push_back(Zone::make(Rect((i % 4) * 0.25, (i / 4) * 0.5, 0.25, 0.5)));
    });
    const QPoint from = centre(figure(0).frame);
    press(from);
    constexpr int frames = 200;
    // Painted as the window's backing store paints it, into an image of the canvas's size.
    QImage image(canvas().size(), QImage::Format_ARGB32_Premultiplied);
    // Started after the press and the image allocation, so only the moves and the painting are
    // measured.
    QElapsedTimer timer;
    timer.start();
    for (int frame = 1; frame <= frames; ++frame) {
        // The offsets wrap around, which keeps the zone moving over a small range. Frame 200 ends
        // at (80, 20), and the release below uses the same point.
        move(from + QPoint(frame % 120, frame % 60));
        // Paints at once. A repaint merely requested by the move would wait for the event loop,
        // which does not run here, and the timing would miss it.
        canvas().render(&image);
    }
    // Nanoseconds divided by 1e6 are milliseconds, then shared over the 200 frames.
    const double perFrame = static_cast<double>(timer.nsecsElapsed()) / 1e6 / frames;
    release(from + QPoint(frames % 120, frames % 60));
    EXPECT_EQ(saves(), 1);
    std::cout << "zone canvas " << canvas().width() << "x" << canvas().height() << ", 8 zones: " << perFrame
              << " ms per dragging frame, " << saves() << " write per gesture\n";
    // Adds the figure to the test report, where it can be read without the console output.
    RecordProperty("msPerFrame", std::to_string(perFrame));
}

} // namespace
} // namespace quillmar::testing
