/*
 * Shows the landing place in a single panel that is made at the first show and reused after it.
 * Each show asks whether the desktop blends, hands that answer and the look to the panel, places
 * it, and only then computes the mask, which depends on the panel's size. Painting and masking
 * work from the same inset shape, so the ring left standing is the one the border is drawn on.
 * Hiding stops the fade and keeps the panel for the next show.
 */
#include "views/SnapOverlayView.hpp"

#include "services/ScreenSpace.hpp"
#include "views/FloatingPanel.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPropertyAnimation>
#include <QRegion>
#include <QWidget>

#include <chrono>

namespace quillmar {

namespace {

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

QColor tintColour(OverlayTint tint) {
    switch (tint) {
    case OverlayTint::blue:
        return QColor(0x00, 0x7A, 0xFF);
    case OverlayTint::mint:
        return QColor(0x00, 0xC7, 0xBE);
    case OverlayTint::purple:
        return QColor(0xAF, 0x52, 0xDE);
    case OverlayTint::accent:
        break;
    }
    // Looked up at each call, so the next paint picks up a changed application palette.
    return QGuiApplication::palette().color(QPalette::Highlight);
}

class SnapOverlayView::Panel final : public QWidget {
public:
    Panel() {
        makeFloatingPanel(*this, true);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Only stores the values: the caller must refresh the mask and request a repaint afterwards,
    // as show() does.
    void setLook(const SnapOverlayLook& look, bool blends) {
        look_ = look;
        blends_ = blends;
    }

    // The shape, inset from the panel's edges.
    QRectF shape() const {
        const double inset = SnapOverlayShape::inset;
        return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    }

    // Without blending only the border may cover the windows below; the rest of the panel is cut away.
    void updateMask() {
        if (blends_) {
            // A mask left from an earlier unblended show would otherwise go on cutting the fill
            // away.
            clearMask();
            return;
        }
        const double width = SnapOverlayShape::borderWidth;
        const double radius = SnapOverlayShape::cornerRadius;
        const QRectF outer = shape();
        // The inner outline is smaller by the border width on each side, and its radius shrinks by
        // the same amount to keep the band even round the corners: radius 10 and width 2 would
        // give an inner radius of 8. Region edges fall on whole pixels.
        const QRegion ring =
            QRegion(roundedPath(outer, radius).toFillPolygon().toPolygon())
                .subtracted(QRegion(roundedPath(outer.adjusted(width, width, -width, -width), radius - width)
                                        .toFillPolygon()
                                        .toPolygon()));
        setMask(ring);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor tint = tintColour(look_.tint);
        const QRectF outer = shape();
        if (blends_) {
            QColor fill = tint;
            fill.setAlphaF(static_cast<float>(look_.fillOpacity));
            painter.fillPath(roundedPath(outer, SnapOverlayShape::cornerRadius), fill);
        }
        // Inside the outline: the stroke runs along the outline inset by half its width.
        const double half = SnapOverlayShape::borderWidth / 2;
        QColor border = tint;
        // Unblended, a translucent colour would only show darker; the tint itself is the nearest look.
        border.setAlphaF(blends_ ? static_cast<float>(SnapOverlayShape::borderOpacity) : 1.0f);
        QPen pen(border, SnapOverlayShape::borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same half width as the path, so the stroke's outer edge keeps
        // the full corner radius.
        painter.drawPath(
            roundedPath(outer.adjusted(half, half, -half, -half), SnapOverlayShape::cornerRadius - half));
    }

private:
    SnapOverlayLook look_;
    bool blends_ = true;
};

SnapOverlayView::SnapOverlayView(std::function<bool()> blends) : blends_(std::move(blends)) {}

SnapOverlayView::SnapOverlayView() : SnapOverlayView(desktopBlends) {}

SnapOverlayView::~SnapOverlayView() = default;

void SnapOverlayView::show(const SnapOverlayLook& look) {
    if (!panel_) {
        panel_ = std::make_unique<Panel>();
        // Animates the opacity of the whole window, so fill and border fade together on top of
        // their own alpha.
        fade_ = new QPropertyAnimation(panel_.get(), "windowOpacity", panel_.get());
        fade_->setDuration(static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(SnapOverlayShape::fadeDuration).count()));
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
    }
    // Asked once per show, so that mask, painting and fade agree on the answer.
    const bool blends = blends_();
    panel_->setLook(look, blends);
    panel_->setGeometry(qtGeometry(ScreenSpace::mirrored(look.frame, firstScreenTop())));
    // After setGeometry(), because the ring is computed from the panel's current rectangle.
    panel_->updateMask();
    panel_->update();
    // A fade still running from an earlier show would overwrite the opacity set below.
    fade_->stop();
    const bool fade = look.fadeIn && blends;
    // Set before the panel appears, so a fading one does not flash at full opacity first.
    panel_->setWindowOpacity(fade ? 0.0 : 1.0);
    panel_->show();
    panel_->raise();
    if (fade)
        fade_->start();
}

void SnapOverlayView::hide() {
    // Hiding before the first show does nothing, as neither panel nor animation exists yet.
    if (!panel_)
        return;
    fade_->stop();
    panel_->hide();
    panel_->setWindowOpacity(0.0);
}

QWidget* SnapOverlayView::panel() const {
    return panel_.get();
}

} // namespace quillmar
