#pragma once

#include "tandle/look/BusySpinner.h"

#include <QImage>
#include <QWidget>

#include <algorithm>

namespace tandle {

// The picture area of the spotlight's image inspector: the picture fitted whole, at most 240
// high and centred across the width, in a rounded frame with a faint outline; without a picture
// a 180-high rounded placeholder, with a turning spinner while a load runs. Its height follows
// its width.
class SpotlightInspectorPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPictureHeight = 240;
    static constexpr int placeholderHeight = 180;
    static constexpr qreal cornerRadius = 8;
    static constexpr int spinnerSide = 16;

    explicit SpotlightInspectorPicture(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    // The most height the area may take (the pane's room left beside the inspector's lower
    // row); the picture and the placeholder then shrink below their own heights to fit it.
    void setHeightLimit(int limit);
    void setLoading(bool loading);
    const QImage& image() const { return image_; }
    bool isLoading() const { return loading_; }
    // Whether the spinner turns: only while loading without a picture on show.
    bool showsSpinner() const { return loading_ && image_.isNull(); }
    // Where the picture is drawn in a frame of this width (empty without a picture).
    QRectF pictureRect(int width) const;

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncSpinner();
    void fitHeight();

    int limit(int own) const { return std::max(1, std::min(own, heightLimit_)); }

    QImage image_;
    int heightLimit_ = maxPictureHeight;
    bool loading_ = true;
    SpinnerClock spinner_;
};

} // namespace tandle
