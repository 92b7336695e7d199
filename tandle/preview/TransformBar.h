#pragma once

#include "tandle/preview/EditTransform.h"

#include <QWidget>

#include <functional>

class QMenu;

namespace tandle {

class CapsulePill;

// The strip of text transforms above an editor: the "Case", "JSON" and "URL" menus, "Trim
// Whitespace", and "Reset" while the buffer differs from where editing began. It only reports
// what was chosen; its owner rewrites the buffer. Two looks: capsule pills (the preview) and
// plain tool buttons (the text editor).
class TransformBar : public QWidget {
    Q_OBJECT
public:
    enum class Style { pill, plain };

    explicit TransformBar(Style style, QWidget* parent = nullptr);
    ~TransformBar() override;

    void setResetVisible(bool visible);
    bool isResetVisible() const;
    // The colours of the pill look: the text colour the fills are made from.
    void setInk(const QColor& primary);

    std::function<void(EditTransform)> onTransform;
    std::function<void()> onReset;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMenu* makeMenu(const auto& transforms, int dividerBefore);
    QWidget* menuControl(const QString& title, const QString& symbol, QMenu* menu);
    QWidget* buttonControl(const QString& title, const QString& symbol,
                           std::function<void()> action);
    void restyle();

    Style style_;
    QColor ink_;
    QWidget* reset_ = nullptr;
};

} // namespace tandle
