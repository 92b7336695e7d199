#pragma once

#include "support/FakeAccessibilityTrust.h"
#include "support/FakeClipboard.h"
#include "support/FakeFolderChooser.h"
#include "support/FakeFrontmostApplication.h"
#include "support/FakeLinkFetcher.h"
#include "support/FakeTrash.h"
#include "support/QuietPanelHooks.h"
#include "support/SettingsFixture.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/InotifyFolderWatch.h"
#include "tandle/shell/AppEnvironment.h"
#include "tandle/shell/PanelRuntime.h"
#include "tandle/toast/ToastPresenter.h"

#include <QCoreApplication>

#include <memory>

namespace tandle::test {

// The panels as the program composes them (PanelRuntime), over an application environment in a
// temp folder: fakes stand in only for the clipboard, the frontmost application, the folder
// chooser, the trash and the link fetcher, and nothing runs until the test says so. A test fills
// the history, then composes the runtime.
struct PanelComposition : SettingsFixture {
    ToastPresenter toasts{executor};
    FakeAccessibilityTrust trust;
    AppEnvironment environment{AppEnvironment::Options{
        dir / "tandle", executor, clock, *defaults, toasts, std::make_unique<FakeClipboard>(),
        std::make_unique<FakeFrontmostApplication>(), std::make_unique<FakeFolderChooser>(),
        std::make_unique<FakeTrash>(), std::make_unique<InotifyFolderWatch>()}};
    FakeLinkFetcher fetcher;
    WebMetadataCache linkPreviews{{executor, clock, fetcher, QString()}};
    std::unique_ptr<PanelRuntime> runtime;

    // Quiet hooks by default: the delegate's focus rules would hide a panel whenever another
    // window takes the keys.
    void compose(PanelRuntimeHooks hooks = quietPanelHooks()) {
        runtime = std::make_unique<PanelRuntime>(*defaults, executor, trust, environment,
                                                 linkPreviews, std::move(hooks));
    }
    // The main queue and the window system's events; background work stays queued.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
    FakeClipboard& clipboard() { return dynamic_cast<FakeClipboard&>(environment.pasteboard()); }
};

} // namespace tandle::test
