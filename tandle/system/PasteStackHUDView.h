#pragma once

#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"

#include <QFont>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVariantAnimation;

namespace tandle {

class PasteStackHUDController;
class ThemePalette;
class UserDefaults;

// The card inside the paste-stack heads-up panel: a header with the position in the stack, one
// row per item (current and done rows marked), and the stack's key hints. It draws the
// controller's published state and has two actions: a row click selects that item, the close
// button ends the stack.
class PasteStackHUDView : public QWidget {
public:
    // What the rows need for their thumbnails; both required.
    struct Services {
        Services(std::function<std::optional<QString>(const ClipboardItem&)> imagePath,
                 std::function<QPixmap(const QUrl& url, int height)> thumbnail);

        // The stored image file of an image item (HistoryStore's image path).
        std::function<std::optional<QString>(const ClipboardItem&)> imagePath;
        // A ready thumbnail of the file at `url`, `height` pixels high, or a null pixmap while
        // it loads; the source calls the view's update() when one becomes ready.
        std::function<QPixmap(const QUrl& url, int height)> thumbnail;
    };

    enum class RowState { current, done, other };
    struct KeyHint {
        QString text;
        bool isKeyCap;
    };

    PasteStackHUDView(PasteStackHUDController& controller, UserDefaults& defaults,
                      Services services, QWidget* parent = nullptr);
    ~PasteStackHUDView() override;

    // What the view shows, as plain values.
    static RowState rowState(int index, int cursor, bool looping);
    static QString positionText(int position, int total);
    // The width of `text` with every digit as wide as the widest one (tabular figures).
    static int tabularWidth(const QString& text, const QFont& font);
    static QString rowTitle(const ClipboardItem& item);
    static QString iconName(const ClipboardItem& item);
    static std::optional<QUrl> thumbnailURL(const ClipboardItem& item,
                                            const std::optional<QString>& imagePath);
    static int listHeight(int count);
    // The list's height in the card: listHeight, at most what the tallest card leaves it.
    static int shownListHeight(int count);
    // The card's height for `count` items: the margins, the header, the list and the hints.
    static int cardHeight(int count);
    static bool showsScrollIndicators(int count);
    static const std::vector<KeyHint>& keyHints();
    // The hints as drawn in `available` width: all of them on one line when they fit, at the
    // card's spacing or closer; else the exit pair on a second line of its own (the desktop's key
    // names are wider than the glyphs), the others on the first, as many as fit in their order.
    // The exit pair always shows: the panel never takes the focus, so no tooltip can say it. The
    // spacer pushes the exit pair to the right edge.
    struct HintRow {
        std::vector<KeyHint> hints;
        int spacing;
        int capPadding;          // left and right inside a key cap
        std::size_t pushedRight; // index of the first hint at the right edge; hints.size() if none
        bool exitBelow = false;  // the hints from pushedRight on stand on a second line
    };
    static HintRow hintRow(int available);
    // The hints' height with their extra margin of 2 above: one line, or two.
    static int hintsHeightOf(const HintRow& row);
    // The height of the hints as the card lays them out.
    static int cardHintsHeight();
    // The width of hints [from, to) laid out in `row`.
    static int hintsWidthOf(const HintRow& row, std::size_t from, std::size_t to);
    static QFont hintFont(const KeyHint& hint);
    static QString closeToolTip();

    static constexpr int cardWidth = 320;
    // The tallest the card grows; a longer list scrolls.
    static constexpr int panelHeight = 360;
    static constexpr int cardMargin = 14;
    static constexpr int spacing = 10;
    static constexpr int headerHeight = 26;
    // One line of hints with the extra margin of 2 above it; a second line adds its own height
    // and a gap.
    static constexpr int hintsHeight = 2 + 22;
    static constexpr int hintLineHeight = 22;
    static constexpr int hintLineGap = 4;
    static constexpr int hintsWidth = cardWidth - 2 * cardMargin;
    static constexpr int rowHeight = 34;
    static constexpr int rowSpacing = 5;
    static constexpr int listMargin = 2;
    // A row's rectangle inside the scrolled list.
    QRect rowRect(int index) const;

    ThemePalette themePalette() const;
    PasteStackHUDController& controller() const { return controller_; }
    const Services& services() const { return services_; }
    QScrollArea* list() const { return scroll_; }
    QWidget* closeButton() const { return closeButton_; }
    QWidget* rowsWidget() const { return rows_; }
    // The eased scroll to the current row; tests move it to its end instead of waiting.
    QVariantAnimation* scrollAnimation() const { return scrollAnimation_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void reload();
    void scrollToRow(int index);

    PasteStackHUDController& controller_;
    UserDefaults& defaults_;
    Services services_;
    QScrollArea* scroll_ = nullptr;
    QWidget* rows_ = nullptr;
    QWidget* closeButton_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
    int lastCursor_;
    std::vector<Connection> connections_;
};

} // namespace tandle
