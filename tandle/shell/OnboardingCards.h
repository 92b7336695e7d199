#pragma once

#include "tandle/look/Motion.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/shell/OnboardingTexts.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace tandle {

// The drawing pieces the onboarding pages share: fonts, colours, cards, icon tiles, the step
// dots. Colours come from the palette the view was built with.
namespace onboarding {

QFont font(double pixelSize, QFont::Weight weight = QFont::Normal, bool monospace = false);
QColor withOpacity(QColor color, double opacity);
QColor green();
QColor orange();
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
              bool wrap = false, Qt::Alignment alignment = Qt::AlignLeft);
// A symbol drawn `size` pixels square in `color`.
QLabel* symbol(const QString& name, int size, const QColor& color, QWidget* parent);

} // namespace onboarding

// A rounded rectangle of radius 10 with a 1-pixel border inside its edge, content inset 12.
class OnboardingCard : public QWidget {
public:
    OnboardingCard(const ThemePalette& palette, QWidget* parent = nullptr);
    QVBoxLayout* content() const { return content_; }
    void setColors(QColor fill, QColor border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
    QColor fill_;
    QColor border_;
};

// A symbol in the accent colour on a 32-pixel rounded tile of accent at 12 %.
class OnboardingIconTile : public QWidget {
public:
    OnboardingIconTile(const QString& symbol, const ThemePalette& palette, int symbolSize = 16,
                       QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor accent_;
    int symbolSize_;
};

// An icon tile beside a title and a wrapping description.
OnboardingCard* makeFeatureCard(const OnboardingTexts::Feature& feature,
                                const ThemePalette& palette, QWidget* parent, int symbolSize = 16);

// A permission with its two looks: not granted (orange symbol, action button, hint) and granted
// (green check, "Granted" badge).
class OnboardingPermissionCard : public OnboardingCard {
public:
    OnboardingPermissionCard(const OnboardingTexts::Permission& texts, bool granted,
                             const ThemePalette& palette, std::function<void()> action,
                             QWidget* parent = nullptr);
    bool looksGranted() const { return granted_; }
    QAbstractButton* actionButton() const { return button_; }
    QWidget* badge() const { return badge_; }
    QLabel* hint() const { return hint_; }

private:
    bool granted_;
    QAbstractButton* button_ = nullptr;
    QWidget* badge_ = nullptr;
    QLabel* hint_ = nullptr;
};

// One capsule per step, the current one long and in the accent colour.
class OnboardingStepDots : public QWidget {
public:
    OnboardingStepDots(int count, int current, const ThemePalette& palette,
                       QWidget* parent = nullptr);
    ~OnboardingStepDots() override;
    void setCurrent(int current);
    int current() const { return current_; }
    // The drawn width of a dot now; 20 for the current one and 8 for the rest once settled.
    double dotWidth(int index) const;
    MotionValue& motion() const { return *progress_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
    int current_;
    int previous_;
    QColor accent_;
    QColor rest_;
    std::unique_ptr<MotionValue> progress_;
};

} // namespace tandle
