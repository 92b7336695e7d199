#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/look/Shade.h"
#include "tandle/popover/RowPresentation.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

namespace tandle {

class AppIconCache;
class Executor;
class HistoryRowActions;
class ThemePalette;
class ThumbnailCache;

// The pixel sizes of the system text styles the rows use.
namespace RowFonts {
QFont caption();  // 11
QFont caption2(); // 10
QFont body();     // 13
QFont sized(int pixels, QFont::Weight weight = QFont::Normal);
} // namespace RowFonts

// The framework's own accent, the same under both themes.
QColor frameworkAccent();

// The window text at the strength of secondary lines.
QColor secondaryInk(const QWidget* widget);

// A capsule with a symbol and a title (the action chips, "Annotate…", "Show more", "Dismiss").
class ChipButton final : public QAbstractButton {
public:
    struct Look {
        QString leadingSymbol;
        QString title;
        QString trailingSymbol;
        QColor ink;
        QColor fill;
        QColor stroke; // transparent for none
        int symbolPixels = 9;
        QFont font;
        int padX = 5;
        int padY = 2;
        bool capsule = true;
        qreal cornerRadius = 0; // when not a capsule
    };
    ChipButton(Look look, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    const Look& look() const { return look_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

// What the row body needs beyond the item.
struct RowEnvironment {
    HistoryRowActions& actions;
    Executor& executor;
    ThumbnailCache& thumbnails;
    // The source application's icon; null when it has none.
    std::function<QImage(const ClipboardItem&)> appIcon;
};

// The source application's icon from the cache; null when it has none, so the row shows its
// fallback symbol.
QImage sourceAppIcon(const ClipboardItem& item, AppIconCache& icons);

// The row's preview of its item by kind, with the drag source over it; an expanded text shows
// its scrollable text view instead.
QWidget* makeRowPreview(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                        QWidget* parent);
// The orange box: "File was deleted or missing" and its "Dismiss" capsule.
QWidget* makeMissingFileNotice(const ClipboardItem& item, RowEnvironment& env, QWidget* parent);
// "Annotate…", up to two action chips and "Show more" / "Show less".
QWidget* makeActionLine(const ClipboardItem& item, const RowPresentation& row, RowEnvironment& env,
                        QWidget* parent);

} // namespace tandle
