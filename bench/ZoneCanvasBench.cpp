// One frame of the layout editor's zone canvas while a zone is dragged: the pointer move that makes the
// draft, and the painting of the display, eight zones, their labels and handles (offscreen).

#include "models/Localizer.hpp"
#include "views/ViewsTestApplication.hpp"
#include "views/settings/ZoneCanvas.hpp"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

using namespace quillmar;

void dragFrame(benchmark::State& state) {
    testing::viewsTestApplication();
    const Localizer localizer;
    ZoneCanvas canvas(localizer, {[](const UUID&) {}, [](const UUID&, Rect) {}});
    canvas.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<Zone> zones;
    for (int i = 0; i < 8; ++i)
        zones.push_back(Zone::make(Rect((i % 4) * 0.25, (i / 4) * 0.5, 0.25, 0.5)));
    canvas.setPreview(CustomLayout::make("Eight", std::nullopt, zones, 8, 8), Rect(0, 0, 1440, 900));
    const ZoneFigure first = canvas.figures().front();
    const QPointF from(first.frame.midX(), first.frame.midY());
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas.mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &press);
    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        const QPointF at = from + QPointF(frame % 120, frame % 60);
        QMouseEvent move(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&canvas, &move);
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(dragFrame)->Args({600, 260})->Args({800, 387})->Unit(benchmark::kMillisecond);

} // namespace
