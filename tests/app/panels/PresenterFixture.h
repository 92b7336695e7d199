#pragma once

#include "core/support/Clock.h"
#include "support/FakeFocus.h"
#include "support/FakeKeyboardHold.h"
#include "support/SettingsFixture.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/shell/PanelPresenter.h"

#include <QLabel>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace tandle::test {

using Calls = std::vector<std::string>;

inline ClipboardItem textItem(const char* text) {
    ClipboardItem item;
    item.text = text;
    return item;
}

// A presenter on a made-up 1440 x 900 desktop (y up, 25-point bar at the top) with its settings
// in a temp folder. Each view is a label; the services record their calls in order, and the
// select and dismiss callbacks handed to the views are kept for the test to call.
struct PresenterFixture {
    static constexpr FocusTracker::WindowId editorWindow = 0x600001;

    TempDir dir;
    std::unique_ptr<UserDefaults> defaults = openSettings(dir);
    FakeWindowSystem windows;
    FakeFocusTracker focus;
    FakeKeyboardHold keyboard;
    FakeClock clock;
    std::optional<Rect> statusButton = Rect::make(900, 875, 24, 25);
    // Stands in for the delegate's focus-loss rules: hide unless told to keep the panels.
    bool keepOnFocusLoss = false;
    std::vector<std::string> focusLosses;
    std::vector<std::string> calls;
    std::vector<DisplayStyle> willShow;
    std::vector<std::string> pasted;
    int withdrawnChoices = 0;
    PanelViews::Select select;
    PanelViews::Select selectFromSide;
    PanelViews::Dismiss dismiss;
    std::unique_ptr<PanelPresenter> presenter;

    explicit PresenterFixture(bool withOtherViews = true) {
        focus.focused = editorWindow;
        PanelPresenterServices s;
        s.statusItemButtonFrame = [this] { return statusButton; };
        s.cancelIdleTrim = [this] { calls.push_back("cancelIdleTrim"); };
        s.scheduleIdleTrim = [this] { calls.push_back("scheduleIdleTrim"); };
        s.startMissingFilePrune = [this] { calls.push_back("prune"); };
        s.reloadNewest = [this] { calls.push_back("reloadNewest"); };
        s.closePreview = [this] { calls.push_back("closePreview"); };
        s.closeTextEditor = [this] { calls.push_back("closeTextEditor"); };
        s.outsideClick = [this] { loseFocus("click"); };
        s.windowDidResignKey = [this](QWidget*) { loseFocus("resignKey"); };
        s.willShow = [this](DisplayStyle style) { willShow.push_back(style); };
        s.withdrawChoice = [this] { ++withdrawnChoices; };
        s.clock = &clock;
        s.keyboardHold = &keyboard;
        PanelViews views;
        views.popover = [] { return new QLabel(QStringLiteral("popover")); };
        if (withOtherViews) {
            const auto view = [this](const char* name, PanelViews::Select& keep) {
                return [this, name, &keep](PanelViews::Select sel, PanelViews::Dismiss dis) {
                    keep = std::move(sel);
                    dismiss = std::move(dis);
                    return new QLabel(QString::fromLatin1(name));
                };
            };
            views.compact = view("compact", select);
            views.spotlight = view("spotlight", select);
            views.sidePanel = view("side", selectFromSide);
        }
        presenter = std::make_unique<PanelPresenter>(*defaults, windows, focus, std::move(s),
                                                     std::move(views));
        presenter->setPasteHandlers(
            [this](const ClipboardItem& item) { pasted.push_back("paste " + *item.text); },
            [this](const ClipboardItem& item) { pasted.push_back("side " + *item.text); });
    }

    void loseFocus(const char* how) {
        focusLosses.push_back(how);
        if (!keepOnFocusLoss)
            presenter->hidePanels(false);
    }

    // The panel's frame as the placements see it.
    Rect frame(const QWidget* panel) { return windows.toYUp(panel->geometry()); }
    Point origin(const QWidget* panel) { return frame(panel).origin; }
    QString autosave(const char* name) { return PopoverPanel::frameDefaultsKey(name); }
    // The panel of the style that is on screen, none when none is.
    QString visibleView() {
        for (PopoverPanel* p : {presenter->panel(), presenter->inlinePanel(),
                                presenter->spotlightPanel(), presenter->sidePanel()}) {
            if (p && p->isVisible())
                return static_cast<QLabel*>(p->contentView())->text();
        }
        return {};
    }
    int visibleCount() {
        int n = 0;
        for (PopoverPanel* p : {presenter->panel(), presenter->inlinePanel(),
                                presenter->spotlightPanel(), presenter->sidePanel()})
            n += p && p->isVisible() ? 1 : 0;
        return n;
    }
};

} // namespace tandle::test
