#pragma once

#include "tandle/system/DragSourceView.h"

#include <QFont>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <future>
#include <optional>
#include <string>

namespace tandle {

// The read-only text of an expanded row, always drawn as plain text, wrapped by words. A press
// released within 3 points is a click; moved further it drags the full text out.
class DraggableTextView final : public DragSourceView {
public:
    explicit DraggableTextView(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return text_; }
    // What a drag carries; absent means the shown text.
    std::optional<QString> fullText;
    // A large text's complete form, read off the main thread from the start of a drag; when it
    // gives a read, the drag carries that instead of fullText.
    std::function<std::optional<std::shared_future<std::optional<std::string>>>()> largeText;

    std::optional<DragPayload> makeDrag() override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// A scroll view around a DraggableTextView: vertical scroller only, no frame, no background.
class ScrollableTextView final : public QScrollArea {
public:
    struct Contents {
        QString text;
        std::optional<QString> fullText;
        std::function<std::optional<std::shared_future<std::optional<std::string>>>()> largeText;
        QFont font;
        std::function<void(Qt::KeyboardModifiers)> onClick;
        std::function<void()> onDragBegan;
        std::function<void(bool accepted)> onEnded;
        std::function<void()> onDroppedInApp;
    };

    explicit ScrollableTextView(const Contents& contents, QWidget* parent = nullptr);
    // Replaces the string only when it changed, so an unchanged text keeps its layout.
    void update(const Contents& contents);
    DraggableTextView* textView() const { return view_; }

private:
    DraggableTextView* view_;
};

} // namespace tandle
