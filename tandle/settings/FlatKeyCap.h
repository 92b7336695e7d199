#pragma once

#include <QAbstractButton>

namespace tandle {

// One key cap of the shortcut recorder: its text on a rounded cap whose colours tell the state
// (the first that holds wins): refused red, just recorded green, recording in the accent
// colour, hovered, or at rest.
class FlatKeyCap final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { rest, hovered, recording, finished, refused };

    static constexpr int minimumWidth = 30;
    static constexpr int minimumHeight = 22;

    explicit FlatKeyCap(QWidget* parent = nullptr);

    void setCap(const QString& text, Look look);
    Look look() const { return look_; }
    static Look lookFor(bool isRecording, bool isHovered, bool isFinished, bool isRefused);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont capFont() const;

    Look look_ = Look::rest;
};

} // namespace tandle
