#pragma once

#include "tandle/spotlight/SpotlightPreviewContent.h"

#include <QColor>
#include <QWidget>

#include <vector>

class QLabel;

namespace tandle {

// The details line under a spotlight preview: each label a symbol and its text, a faint "•"
// between labels, the whole pushed to the leading edge. Labels the width cannot hold go on
// below, each whole (a 50 MB text's counts have eight figures each); a label that starts a
// line goes without its "•".
class SpotlightDetailsLine final : public QWidget {
public:
    explicit SpotlightDetailsLine(QWidget* parent = nullptr);

    void setLine(const spotlight_preview::DetailsLine& line);
    // The secondary colour the texts and symbols are drawn in.
    void setColor(const QColor& color);
    void clear() { setLine({}); }

    const spotlight_preview::DetailsLine& line() const { return line_; }
    // What the line reads: the labels' texts, " • " between them.
    QString text() const { return spotlight_preview::detailsText(line_); }

    // All labels on one line.
    QSize sizeHint() const override;
    // The widest label alone.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // A label with the "•" before it, if any.
    struct Piece {
        QLabel* separator = nullptr;
        QWidget* label = nullptr;
        bool bare = false; // a text without symbol keeps its "•" also where a line starts
    };

    void rebuild();
    // Lays the pieces out in lines of `width`, moving them when `place`; gives the height taken.
    int flow(int width, bool place) const;
    int lineHeight() const;

    std::vector<Piece> pieces_;
    spotlight_preview::DetailsLine line_;
    QColor color_;
};

} // namespace tandle
