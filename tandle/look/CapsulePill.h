#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace tandle {

// A small capsule holding an optional leading symbol, a text and an optional trailing symbol:
// the facts, chips and pill buttons of the preview and the link card. The text is always plain.
// Clickable when `onClick` is set; hovering swaps in the hover colours.
class CapsulePill : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor foreground;
        QColor fill;
        QColor border;
        QColor hoverForeground;
        QColor hoverFill;
        QColor hoverBorder;
        int fontPixelSize = 10;
        int symbolPixelSize = 9;
        int trailingSymbolPixelSize = 8;
        bool medium = false;
        bool monospaced = false;
        double paddingX = 6;
        double paddingY = 2.5;
        int spacing = 4;
        // A small filled circle before the text (a colour swatch), when valid.
        QColor swatch;
    };

    explicit CapsulePill(QWidget* parent = nullptr);

    void setContent(const QString& symbol, const QString& text,
                    const QString& trailingSymbol = QString());
    void setLook(const Look& look);
    // Text wider than `width` wraps at words onto more lines, the pill then a rounded rectangle;
    // 0, the default, keeps one line. For a pill that carries a sentence (a message).
    void setWrapWidth(int width);
    // How far the pill has appeared: 1 drawn whole; below it fainter and smaller about its
    // centre, for fading a pill in and out.
    void setReveal(double amount);
    double reveal() const { return reveal_; }
    QString text() const { return text_; }
    QString symbol() const { return symbol_; }
    bool isHovered() const { return hovered_; }

    std::function<void()> onClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont textFont() const;
    // The text's box when it wraps; empty when it stands on one line.
    QSize wrappedTextSize() const;

    QString symbol_;
    QString text_;
    QString trailing_;
    Look look_;
    int wrapWidth_ = 0;
    bool hovered_ = false;
    double reveal_ = 1.0;
};

} // namespace tandle
