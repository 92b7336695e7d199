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
// the step dots, Continue / Get Started). Redraws its page whenever the step, a permission, the
// theme or the summon shortcut changes. Return presses the primary button.
class OnboardingView : public QWidget {
public:
    static constexpr int width = 540;
    static constexpr int height = 580;
    static constexpr int backPlaceholderWidth = 50;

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void showStep(bool animated);
    void rebuildPage();
    QWidget* makeNavigationBar();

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
    Connection stepChanged_;
    Connection permissionsChanged_;
    Connection shortcutChanged_;
};

} // namespace tandle
