#pragma once

#include <QScrollArea>

namespace tandle {

class LazyTextView;

// A read-only, selectable, plain text in a monospaced font with spaced lines, wrapped at the
// view's width between words (inside a word only when it alone is wider than a line) and
// scrolled vertically only. Only the part in view is laid
// out, so a text of 100,000 characters shows at once. Setting the same text again keeps the
// scroll position.
class QuickLookTextView : public QScrollArea {
    Q_OBJECT
public:
    // Points between the lines, as the preview's editor spaces them.
    static constexpr qreal lineSpacing = 3;

    explicit QuickLookTextView(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const;
    LazyTextView& lines() const { return *lines_; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void fitLines();

    LazyTextView* lines_;
};

} // namespace tandle
