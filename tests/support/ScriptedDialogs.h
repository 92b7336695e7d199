#pragma once

#include "tandle/presentation/Dialogs.h"

#include <deque>
#include <functional>
#include <vector>

namespace tandle::test {

// Answers alerts from a script and records every alert it was asked, in order. With the script
// used up it answers as if the alert was closed without a button. `modalUp` stands for another
// modal window being open; it is also true while an alert of this object is being answered.
class ScriptedDialogs final : public Dialogs {
public:
    std::deque<AlertAnswer> answers;
    std::vector<Alert> asked;
    bool modalUp = false;
    // Runs while an alert is "on screen", e.g. to check what happens meanwhile.
    std::function<void(const Alert&)> whileShown;

    void answerNext(int button, bool suppressed = false) {
        answers.push_back({button, suppressed});
    }

    AlertAnswer run(const Alert& alert) override {
        asked.push_back(alert);
        ++running_;
        if (whileShown)
            whileShown(alert);
        --running_;
        if (answers.empty())
            return {};
        const AlertAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    bool isModalUp() const override { return modalUp || running_ > 0; }

private:
    int running_ = 0;
};

} // namespace tandle::test
