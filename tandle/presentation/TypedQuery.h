#pragma once

#include "tandle/presentation/KeyChord.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace tandle {

// A search field's text on its way to the list it filters. The field draws each key at once; its
// text is handed over on a later turn of the main queue, after the field has been drawn, and of
// a burst of keys only the last text, once: typing never waits for a search, and a burst
// searches once. Until it is handed over the list is not the typed query's: the panel's keys that
// act on rows wait for it (isOnItsWay), and a key the field answers by its text (Escape, an arrow,
// a chord, Space on an empty text) has it handed over first (handOverBefore).
class TypedQuery final : public QObject {
public:
    TypedQuery(QObject* parent, std::function<void(const QString&)> handOver);

    // The user changed the field's text (its textEdited).
    void typed(const QString& text);
    bool isOnItsWay() const { return text_.has_value(); }
    // Hands the text on its way over now; nothing when none is.
    void handOver();
    // Hands it over before `key`, unless the key only adds a character to the text: a plain
    // Space does so only when neither the text on its way nor the list's (`listedTextIsEmpty`)
    // is empty (on an empty text it previews).
    void handOverBefore(const KeyChord& key, bool listedTextIsEmpty);

protected:
    bool event(QEvent* event) override;

private:
    std::function<void(const QString&)> handOver_;
    std::optional<QString> text_;
    bool posted_ = false;
};

} // namespace tandle
