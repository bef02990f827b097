#pragma once

// One tile of the switcher's panel: a large thumbnail area (the application's icon at its own size until
// a window image replaces it), the icon again small, the application's name and the title as plain
// text. A mouse-down inside it runs its click callback; the selected tile is tinted and bordered.

#include "services/SwitcherViewPort.hpp"

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

#include <functional>

class QLabel;

namespace quillmar {

class SwitcherPanelTile final : public QAbstractButton {
public:
    SwitcherPanelTile(const SwitcherTilePlan& plan, const SwitcherTileLayout& layout,
                      std::function<void()> onClick, QWidget* parent);

    void setSelected(bool selected);
    bool isSelected() const { return isChecked(); }
    // Scaled proportionally into the thumbnail area, in place of the icon.
    void setThumbnail(QImage image);
    bool hasThumbnail() const { return !thumbnail_.isNull(); }

    QLabel& applicationLabel() const { return *application_; }
    QLabel& titleLabel() const { return *title_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    SwitcherTileLayout layout_;
    QPixmap icon_;
    QImage thumbnail_;
    QLabel* application_ = nullptr;
    QLabel* title_ = nullptr;
    std::function<void()> onClick_;
};

} // namespace quillmar
