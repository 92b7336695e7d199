#pragma once

#include "core/model/ClipboardItem.h"
#include "tandle/annotation/ImageAnnotatorView.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace tandle {

class FocusTracker;

// The one annotation window of the application: an ordinary window with the window manager's
// title bar (close, minimise, maximise; no title text), kept above the others, 860 x 700
// points, named "Annotate Screenshot", centred when it is first made. Each show puts a fresh
// editor in it (the one there before is dropped without a question) and brings it back when
// minimised; closing it, Cancel and Done & Copy drop the editor and hide the window, which lives
// on for the next show. Main thread.
class ImageAnnotatorWindowController {
public:
    static constexpr const char* title = "Annotate Screenshot";
    static constexpr QSize initialSize{860, 700};

    // The services of every editor (its `close` is this controller's); the focus tracker brings
    // the window to the keyboard even when another application is in front.
    ImageAnnotatorWindowController(ImageAnnotatorServices services, FocusTracker& focus);
    ~ImageAnnotatorWindowController();
    ImageAnnotatorWindowController(const ImageAnnotatorWindowController&) = delete;
    ImageAnnotatorWindowController& operator=(const ImageAnnotatorWindowController&) = delete;

    void show(const std::optional<ClipboardItem>& item, const QImage& image);
    // Drops the editor and orders the window out (the window is not closed).
    void close();

    // None until the first show.
    QWidget* window() const { return window_.get(); }
    // The editor now in the window, or null.
    ImageAnnotatorView* view() const { return view_.data(); }

private:
    void makeWindow();
    void dropContent();

    ImageAnnotatorServices services_;
    FocusTracker& focus_;
    std::unique_ptr<QWidget> window_;
    QPointer<ImageAnnotatorView> view_;
};

} // namespace tandle
