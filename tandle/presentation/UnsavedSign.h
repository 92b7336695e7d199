#pragma once

#include "core/support/Published.h"
#include "tandle/look/ThemePalette.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace tandle {

// What a presentation's view tells about where the sign that the history is not being saved
// goes: a free spot of `sign`'s size, in the coordinates of `host` (the panel, or a widget the
// view lies in), and the widgets whose moves move that spot. A view that does not tell has the
// sign at the bottom centre, over its footer.
class UnsavedSignPlaces {
public:
    virtual ~UnsavedSignPlaces() = default;
    virtual QRect unsavedSignFrame(QSize sign, const QWidget& host) const = 0;
    virtual std::vector<QWidget*> unsavedSignNeighbours() const { return {}; }
};

// The sign a panel shows while the history can't be saved (what is copied then is kept in
// memory only, and lost at a quit): a small capsule with a warning dot and the words below, over
// the panel's content, where the content says. It follows the store's word, and takes no clicks.
class UnsavedSign : public QWidget {
public:
    // The host's content view, asked each time the sign is placed: it may come later.
    using Content = std::function<const QWidget*()>;
    static const QString text;

    UnsavedSign(QWidget& host, Content content, std::function<ThemePalette()> palette);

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

    QWidget& host_;
    Content content_;
    std::function<ThemePalette()> palette_;
    bool shown_ = false;
    Connection follows_;
};

} // namespace tandle
