#pragma once

#include "core/support/Geometry.h"

#include <QColor>
#include <QLineEdit>

#include <functional>
#include <string>

namespace tandle {

// The one-line field that stands in for a text callout while it is typed: the callout's colour
// on a faint dark ground inside an accent outline, as wide as its text (80 to 350 points),
// placed by the callout's anchor. Return commits.
class InlineCanvasTextField final : public QLineEdit {
public:
    explicit InlineCanvasTextField(QWidget* parent = nullptr);

    // Places the field for a callout anchored at `position` (canvas points) in its colour.
    void present(Point position, const std::string& colorHex, const QColor& accent);

    std::function<void()> onCommit;

    static inline const QString placeholder = QStringLiteral("Type note…");

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitToText();

    Point position_;
    QColor accent_;
};

} // namespace tandle
