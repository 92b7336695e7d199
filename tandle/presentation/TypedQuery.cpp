#include "tandle/presentation/TypedQuery.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace tandle {

namespace {

const QEvent::Type handOverEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

TypedQuery::TypedQuery(QObject* parent, std::function<void(const QString&)> handOver)
    : QObject(parent), handOver_(std::move(handOver)) {}

void TypedQuery::typed(const QString& text) {
    text_ = text;
    if (posted_)
        return;
    posted_ = true;
    // Below the low priority the toolkit posts a window's repaint at: the field is drawn first.
    QCoreApplication::postEvent(this, new QEvent(handOverEvent), Qt::LowEventPriority - 1);
}

void TypedQuery::handOver() {
    if (!text_)
        return;
    const QString text = *std::exchange(text_, std::nullopt);
    handOver_(text);
}

void TypedQuery::handOverBefore(const KeyChord& key, bool listedTextIsEmpty) {
    if (!text_)
        return;
    const bool chord =
        key.has(KeyChord::command) || key.has(KeyChord::option) || key.has(KeyChord::control);
    // A character's key is its code point; the other keys have codes of their own above them.
    constexpr int firstSpecialKey = 0x01000000;
    const bool typesCharacter = key.key > Qt::Key_Space && key.key < firstSpecialKey;
    const bool typesSpace = key.key == Qt::Key_Space &&
                            (key.has(KeyChord::shift) || (!text_->isEmpty() && !listedTextIsEmpty));
    if (chord || !(typesCharacter || typesSpace))
        handOver();
}

bool TypedQuery::event(QEvent* event) {
    if (event->type() != handOverEvent)
        return QObject::event(event);
    posted_ = false;
    handOver();
    return true;
}

} // namespace tandle
