#include "tandle/presentation/HeldKeys.h"

#include "core/support/Clock.h"
#include "tandle/presentation/KeyChord.h"

#include <QKeyEvent>

#include <utility>

namespace tandle {

namespace {

// A key that may act on the list's rows. Typing a character, Backspace and Delete edit the
// search, and Escape leaves it: those need no list.
bool actsOnRows(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    const QString text = key.text();
    return text.isEmpty() || !text.front().isPrint();
}

} // namespace

HeldKeys::HeldKeys() = default;
HeldKeys::~HeldKeys() = default;

double HeldKeys::now() const {
    return (clock ? *clock : SystemClock::shared()).monotonicSeconds();
}

void HeldKeys::clear() {
    keys_.clear();
}

bool HeldKeys::hold(const QKeyEvent& key) {
    if (releasing_ || isModifierKey(key.key()))
        return false;
    if (key.key() == Qt::Key_Escape) {
        clear();
        return false;
    }
    if (!actsOnRows(key))
        return false;
    if (keys_.empty()) {
        if (!listIsComing || !listIsComing())
            return false;
        oldestSince_ = now();
    }
    auto press = std::make_unique<QKeyEvent>(
        QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
        key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    press->setTimestamp(key.timestamp());
    keys_.push_back(std::move(press));
    return true;
}

void HeldKeys::release(const std::function<void(QKeyEvent&)>& deliver) {
    if (releasing_)
        return;
    releasing_ = true;
    while (!keys_.empty() && !(listIsComing && listIsComing())) {
        std::unique_ptr<QKeyEvent> key = std::move(keys_.front());
        keys_.pop_front();
        deliver(*key);
        // The next key waits from now if the list went again.
        oldestSince_ = now();
    }
    releasing_ = false;
    if (!keys_.empty() && now() - oldestSince_ >= longestWait)
        clear();
}

} // namespace tandle
