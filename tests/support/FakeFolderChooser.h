#pragma once

#include "tandle/platform/FolderChooser.h"

#include <QList>

#include <optional>

namespace tandle::test {

// A folder chooser with a scripted answer that records what it was asked to show.
class FakeFolderChooser final : public FolderChooser {
public:
    // The next answer: a folder path, or none for Cancel.
    std::optional<QString> answer;
    QList<FolderChooserRequest> requests;

    std::optional<QString> chooseFolder(const FolderChooserRequest& request) override {
        requests.append(request);
        return answer;
    }
};

} // namespace tandle::test
