#pragma once

#include "core/support/Signal.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/shell/OnboardingFlow.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;

namespace tandle {

class HotkeyCenter;
class OnboardingStepDots;
class UserDefaults;

// The onboarding window's content: the current page, a divider and the navigation bar (Back,
// the step dots, Continue / Get Started), on a rounded card with the window's one control, its
// close button, in the top right corner. Redraws its page whenever the step, a permission shown
// on it or the theme changes; the summon shortcut is followed in place. Return presses the
// primary button; a drag of the background moves the window.
class OnboardingView : public QWidget {
public:
    static constexpr int width = 540;
    static constexpr int height = 580;
    static constexpr int backPlaceholderWidth = 50;
    static constexpr double cornerRadius = 10;

    OnboardingView(OnboardingFlow& flow, UserDefaults& defaults, HotkeyCenter* hotkey,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingFlow& flow() const { return flow_; }
    ThemePalette themePalette() const;
    QWidget* page() const { return page_; }
    QAbstractButton* backButton() const { return back_; }
    QWidget* backPlaceholder() const { return backPlaceholder_; }
    QAbstractButton* primaryButton() const { return primary_; }
    OnboardingStepDots* dots() const { return dots_; }
    // Closes the window, as a title bar's close button would.
    QAbstractButton* closeButton() const { return close_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void showStep(bool animated);
    void rebuildPage();
    void showShortcut();
    QWidget* makeNavigationBar();
    QAbstractButton* makeCloseButton();

    OnboardingFlow& flow_;
    UserDefaults& defaults_;
    HotkeyCenter* hotkey_;
    QVBoxLayout* pageArea_ = nullptr;
    QWidget* navigation_ = nullptr;
    QPointer<QWidget> page_;
    QAbstractButton* back_ = nullptr;
    QWidget* backPlaceholder_ = nullptr;
    QAbstractButton* primary_ = nullptr;
    OnboardingStepDots* dots_ = nullptr;
    QAbstractButton* close_ = nullptr;
    Connection stepChanged_;
    Connection permissionsChanged_;
    Connection shortcutChanged_;
};

} // namespace tandle
