#pragma once

#include "tandle/popover/TextTransformMenu.h"

#include <QAbstractButton>
#include <QFrame>

#include <functional>
#include <vector>

namespace tandle {

// A plain hairline across a popup's column.
QFrame* popupDivider(QWidget* parent);

// The transform popover's content: "Transform Text", "Clean Plain Text", then the "Change Case",
// "JSON" and "URL" groups, each button a plain full-width row. 220 points wide.
class TransformPopover final : public QFrame {
public:
    static constexpr int popoverWidth = 220;

    explicit TransformPopover(std::function<void(RowTransform)> onChoose,
                              QWidget* parent = nullptr);
    // The button of a transform, for tests and keyboard focus.
    QAbstractButton* button(RowTransform transform) const;
    void setSurface(const QColor& fill, const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(RowTransform)> onChoose_;
    std::vector<std::pair<RowTransform, QAbstractButton*>> buttons_;
    QColor fill_;
    QColor border_;
};

} // namespace tandle
