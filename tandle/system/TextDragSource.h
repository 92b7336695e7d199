#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/system/DragSourceView.h"

#include <QMimeData>
#include <QPalette>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

namespace tandle {

// The store's full-text lookup (HistoryStore::fullText): the complete text of an item whose
// record holds only its beginning.
using FullTextLookup = std::function<std::optional<std::string>(const ClipboardItem& item)>;
// The store's read of a large complete text in the background (HistoryStore::largeFullText):
// nothing for a text that is not large.
using LargeTextLookup = std::function<std::optional<std::shared_future<std::optional<std::string>>>(
    const ClipboardItem& item)>;

// Plain text still being read when its drag begins: the drop target's request for it waits
// for the read (bounded) while the main thread goes on serving its events, and a read that
// failed gives `fallback`, the row's own text.
std::unique_ptr<QMimeData> lateTextMimeData(std::shared_future<std::optional<std::string>> text,
                                            QString fallback);

// Drags a text row as plain text: the whole stored text, even when the row holds only its first
// 500 characters. The drag image is a small card with the row's text.
class TextDragSource final : public DragSourceView {
public:
    static constexpr QSize cardSize{220, 60};
    static constexpr int cardInset = 8;
    static constexpr int cardCornerRadius = 8;
    static constexpr int cardFontPixels = 12;
    static constexpr std::size_t cardCharacters = 500;

    explicit TextDragSource(QWidget* parent = nullptr) : DragSourceView(parent) {}

    std::optional<QString> text; // the row's text, at most its first 500 characters
    std::optional<ClipboardItem> item;
    FullTextLookup store;
    // A large text is read off the main thread from the start of its drag.
    LargeTextLookup largeStore;

    // The item's full text when it is stored cut and the store has it, else `text`.
    std::optional<QString> textToDrag() const;
    // Nothing when the text to drag is absent or empty.
    std::optional<DragPayload> makeDrag() override;

    // The card: a rounded rectangle in the window colour holding the text, one line per
    // paragraph, each cut with an ellipsis where it does not fit.
    static QImage makeDragImage(const QString& cardText, const QPalette& palette,
                                qreal ratio = 1.0);
};

} // namespace tandle
