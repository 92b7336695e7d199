#pragma once

#include <QObject>

namespace tandle {

// The application-wide notice board: one signal per notification name, no sender object and no
// payload. Observers connect with a context object so their connection ends with them.
class AppEvents final : public QObject {
    Q_OBJECT
public:
    // The one instance, created on first use on the main thread and never released.
    static AppEvents& shared();

signals:
    // "tandlePasteStackDidChange": after every change of the paste stack.
    void pasteStackDidChange();
    // "tandleInlinePanelWillShow", "tandleSpotlightPanelWillShow", "tandleSidePanelWillShow".
    void inlinePanelWillShow();
    void spotlightPanelWillShow();
    void sidePanelWillShow();
    // "tandleMenuBarIconStyleDidChange": after the status icon was redrawn in a new style.
    void menuBarIconStyleDidChange();
    // "sidePanelEdgeDidChange": the side dock was dragged to another screen edge.
    void sidePanelEdgeDidChange();
    // The application gained or lost the input focus (another application came in front).
    void applicationDidBecomeActive();
    void applicationDidResignActive();

private:
    AppEvents() = default;
};

} // namespace tandle
