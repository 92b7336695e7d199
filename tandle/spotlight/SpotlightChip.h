#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>

namespace tandle {

// A capsule chip of the spotlight panel's filter rows and delimiter row: an optional dot or
// symbol, a title and an optional second text (a count or a sign), chosen or not. The whole
// capsule takes clicks; it never takes the keyboard focus from the search field.
class SpotlightChip : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString symbol;                   // a system symbol before the title, or none
        std::optional<double> dotOpacity; // a 5-point accent dot before the title
        QString title;
        QString detail; // after the title: "(3)" or a delimiter's sign
        bool detailMonospaced = false;
        double titlePixels = 12;
        double detailPixels = 10;
        double detailOpacity = 0.8;
        double verticalInset = 4;
        bool chosen = false;
        QColor accent;
        QColor primary;   // the capsule's tint when not chosen
        QColor textColor; // when not chosen
        bool operator==(const Look&) const = default;
    };

    explicit SpotlightChip(Look look, QWidget* parent = nullptr);
    const Look& look() const { return look_; }
    void setLook(Look look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont detailFont() const;
    Look look_;
};

} // namespace tandle
