#pragma once

#include "tandle/shell/OnboardingServices.h"

#include <string>
#include <vector>

namespace tandle::test {

// The screenshot-folder grant with the chooser's answer set by the test; a granted choice
// publishes access as the real one does.
class FakeScreenshotFolder final : public OnboardingScreenshotFolder {
public:
    Published<bool>& hasAccess() override { return access; }
    void restoreBookmark() override { ++restores; }
    bool chooseFolder() override {
        ++choices;
        if (chooserGrants)
            access.set(true);
        return chooserGrants;
    }

    Published<bool> access{false};
    bool chooserGrants = false;
    int restores = 0;
    int choices = 0;
};

// Records the importer steps in order.
class FakeScreenshotWatcher final : public OnboardingScreenshotWatcher {
public:
    void startFolderWatch() override { calls.push_back("startFolderWatch"); }
    void scanFolder(bool initial) override {
        calls.push_back(initial ? "scanFolder(initial)" : "scanFolder");
    }
    bool isReady() const override { return ready; }
    void setReady(bool r) override {
        ready = r;
        calls.push_back(r ? "ready" : "notReady");
    }
    void ingestNewQueryResults() override { calls.push_back("ingest"); }

    bool ready = false;
    std::vector<std::string> calls;
};

} // namespace tandle::test
