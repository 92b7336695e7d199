#pragma once

#include "tandle/platform/SaveFileChooser.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tandle::test {

// A save chooser with a scripted answer that records what it was asked and over which window.
class FakeSaveFileChooser final : public SaveFileChooser {
public:
    // The next answer: a file path, or none for Cancel.
    std::optional<QString> answer;
    QList<SaveFileRequest> requests;
    QList<QPointer<QWidget>> parents;
    // What the user does elsewhere while the chooser is up, before answering.
    std::function<void()> whileOpen;

    std::optional<QString> chooseSaveFile(const SaveFileRequest& request,
                                          QWidget* parent) override {
        requests.append(request);
        parents.append(parent);
        if (whileOpen)
            whileOpen();
        return answer;
    }
};

} // namespace tandle::test
