#pragma once

#include "core/support/Published.h"
#include "tandle/look/ThemePalette.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>

namespace tandle {

// What a presentation's view tells about where the sign that the history is not being saved
// goes: a free spot of `sign`'s size, in the coordinates of `host` (the panel, or a widget the
// view lies in). A view that does not tell has the sign at the bottom centre, over its footer.
class UnsavedSignPlaces {
public:
    virtual ~UnsavedSignPlaces() = default;
    virtual QRect unsavedSignFrame(QSize sign, const QWidget& host) const = 0;
};

// The sign a panel shows while the history can't be saved (what is copied then is kept in
// memory only, and lost at a quit): a small capsule with a warning dot and the words below, over
// the panel's content. It follows the store's word, and takes no clicks.
class UnsavedSign : public QWidget {
public:
    using Place = std::function<QRect(QSize sign)>;
    static const QString text;

    UnsavedSign(QWidget& host, Place place, std::function<ThemePalette()> palette);
    // A sign on `host` placed where `content` says (when it is a UnsavedSignPlaces), else at
    // the bottom centre of `host`.
    static UnsavedSign* over(QWidget& host, const QWidget* content,
                             std::function<ThemePalette()> palette);
    // The bottom centre of `host`, 8 points above its bottom edge.
    static QRect bottomCentre(QSize sign, const QWidget& host);

    // Shown while `notSaving` holds; follows it until the sign goes.
    void follow(Published<bool>& notSaving);
    // Shown or hidden, and placed again.
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // Placed again, as the host or its content changed.
    void place();

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    Place place_;
    std::function<ThemePalette()> palette_;
    bool shown_ = false;
    Connection follows_;
};

} // namespace tandle
