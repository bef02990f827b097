#pragma once

// The painted preview of one custom layout: the display, the area its zones tile, and the zones, which
// the mouse selects, moves (by the body) and resizes (by the handle). A gesture shows its rectangle live
// as the draft and hands it over once, on release; the canvas itself never writes.
//
// Each zone also has an invisible button over it, so that assistive technology finds it as "Zone N"
// and can select it; the mouse passes through those buttons to the canvas.

#include "models/CustomLayout.hpp"
#include "views/settings/ZoneCanvasPresenter.hpp"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;

namespace quillmar {

class Localizer;

class ZoneCanvas : public QWidget {
public:
    struct Actions {
        // A press on a zone, a gesture's every change, and the accessibility action.
        std::function<void(const UUID& zone)> select;
        // The gesture's last draft, on release.
        std::function<void(const UUID& zone, Rect rect)> commit;
    };

    ZoneCanvas(const Localizer& localizer, Actions actions, QWidget* parent = nullptr);

    // The layout as stored and the usable rectangle of the display it is previewed on.
    void setPreview(const CustomLayout& layout, Rect usable);
    void setSelected(const std::optional<UUID>& zoneID);
    // Ends a gesture without handing it over.
    void cancelGesture();

    const std::optional<Rect>& draft() const { return draft_; }
    // The zones as drawn now, back to front, in the canvas's coordinates.
    std::vector<ZoneFigure> figures() const;
    // The accessibility buttons, one per zone in list order.
    const std::vector<QAbstractButton*>& zoneButtons() const { return zoneButtons_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Press {
        ZoneHit hit;
        QPointF start;
        bool started = false;
    };

    CanvasGeometry geometry() const;
    void paintZone(QPainter& painter, const ZoneFigure& figure);
    const QPixmap& handleArrow(const QColor& tint);
    void syncZoneButtons();

    const Localizer& localizer_;
    Actions actions_;
    CustomLayout layout_;
    Rect usable_;
    std::optional<UUID> zoneID_;
    std::optional<Rect> draft_;
    std::optional<Press> press_;
    std::vector<QAbstractButton*> zoneButtons_;
    // The handle's arrow, drawn once per tint (the accent colour and orange).
    std::vector<std::pair<QRgb, QPixmap>> arrows_;
};

} // namespace quillmar
