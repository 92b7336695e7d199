#pragma once

#include "core/support/Geometry.h"

#include <QColor>
#include <QLineEdit>

#include <functional>
#include <string>

namespace tandle {

// The one-line field that stands in for a text callout while it is typed: the callout's colour
// on a faint dark ground inside an accent outline, as wide as its text (80 to 350 points),
// placed by the callout's anchor (where exactly, its owner says). Return commits.
class InlineCanvasTextField final : public QLineEdit {
public:
    // Where the field goes in its parent, given the callout's anchor and the field's size.
    using Placement = std::function<QRect(Point anchor, Size size)>;

    explicit InlineCanvasTextField(Placement placement, QWidget* parent = nullptr);

    // Places the field for a callout anchored at `position` (canvas points) in its colour.
    void present(Point position, const std::string& colorHex, const QColor& accent);

    std::function<void()> onCommit;

    static inline const QString placeholder = QStringLiteral("Type note…");

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToText();

    Placement placement_;
    Point position_;
    QColor accent_;
};

} // namespace tandle
