#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/spotlight/SpotlightRowPresentation.h"

#include <QImage>
#include <QStyledItemDelegate>

#include <functional>

namespace tandle {

class ThemePalette;

// Paints one result row from its presentation: the badge, the source icon (or its symbol), the
// title or image line, the time and tag capsule, the missing-file or star mark, on the row's
// rounded background and border. User text is drawn as plain text, elided on one line.
class SpotlightRowDelegate : public QStyledItemDelegate {
public:
    struct Sources {
        std::function<const ClipboardItem*(int row)> item;
        std::function<SpotlightRowPresentation(const ClipboardItem&, int row)> present;
        std::function<ThemePalette()> palette;
        std::function<QImage(const ClipboardItem&)> icon;
    };

    static constexpr int rowSpacing = 4;
    static constexpr int twoLineHeight = 44;
    static constexpr int oneLineHeight = 28;
    // The badge column: wide enough for "Ctrl+9", the desktop's form of ⌘9.
    static constexpr int badgeWidth = 40;

    explicit SpotlightRowDelegate(Sources sources, QObject* parent = nullptr);

    // Where the row drawn in `row` marks a choice under way: a square of `side` over its trailing
    // mark (the star or the missing-file sign).
    static QRect choiceMarkFrame(const QRect& row, int side);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Sources sources_;
};

} // namespace tandle
