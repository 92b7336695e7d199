#pragma once

#include "tandle/spotlight/SpotlightPreviewContent.h"

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace tandle {

// The details line under a spotlight preview: each label a symbol and its text, a faint "•"
// between labels, the whole pushed to the leading edge.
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

private:
    void rebuild();

    QHBoxLayout* row_ = nullptr;
    spotlight_preview::DetailsLine line_;
    QColor color_;
};

} // namespace tandle
