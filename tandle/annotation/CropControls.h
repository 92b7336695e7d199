#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>

namespace tandle {

// A plain capsule button of the crop overlay: a symbol and a short title in white.
class CropCapsuleButton final : public QAbstractButton {
public:
    CropCapsuleButton(const QString& symbol, const QString& title, QFont::Weight weight,
                      QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor fill_;
};

// Under (or over) the crop box: the box's size in pixels, and below it Apply and Cancel. Apply
// answers Return and Cancel Escape while keys are on.
class CropControls final : public QWidget {
public:
    explicit CropControls(QWidget* parent = nullptr);

    void setSizeText(const QString& text);
    QString sizeText() const { return sizeText_; }
    void setAccent(const QColor& accent);
    // Off while a callout is typed, so Return and Escape stay with its field.
    void setKeysEnabled(bool enabled);

    QAbstractButton* applyButton() const { return apply_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSizeF labelSize() const;

    QString sizeText_;
    CropCapsuleButton* apply_;
    CropCapsuleButton* cancel_;
};

} // namespace tandle
