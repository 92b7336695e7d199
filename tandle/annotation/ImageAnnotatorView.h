#pragma once

// Before any Qt header: Qt's `emit` macro would break the core's signal headers after it.
#include "core/annotation/AnnotationDocument.h"
#include "core/model/ClipboardItem.h"
#include "core/support/Signal.h"
#include "tandle/annotation/AnnotatorKeyMap.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;

namespace tandle {

class AnnotationCanvasView;
class AnnotationToolbarView;
class ClipboardMonitor;
class Clock;
class Executor;
class HistoryStore;
class SaveFileChooser;

// What the editor needs beyond its image: time (the document's nudges and flashes, the saved
// file's name), the clipboard monitor that writes the copy and adopts it, the history the copy
// is recorded in, the save chooser, the toast, and the window's close.
struct ImageAnnotatorServices {
    Clock& clock;
    Executor& executor;
    ClipboardMonitor& monitor;
    HistoryStore& store;
    SaveFileChooser& saveChooser;
    std::function<void(const QString& message, double seconds)> showToast;
    std::function<void()> close;
};

// The annotation editor: the toolbar over the canvas over the bottom bar (size, "Save As…",
// "Cancel", "Done & Copy"), the keyboard, crops applied to the image with one picture kept per
// crop version so undo and redo show the right one, and the saving and copying of the result
// (ImageAnnotatorSaving.cpp). Nothing of the document is kept. Main thread.
class ImageAnnotatorView final : public QWidget {
public:
    static constexpr double maxDisplayWidth = 800;
    static constexpr double maxDisplayHeight = 540;
    static constexpr double minCropSide = 5;

    ImageAnnotatorView(ImageAnnotatorServices services, std::optional<ClipboardItem> item,
                       QImage image, QWidget* parent = nullptr);
    ~ImageAnnotatorView() override;

    // The size the canvas shows the current image at: scaled as the base image fits into
    // 800 x 540 points, never enlarged.
    Size displaySize() const;
    // "1600 × 1080 px"
    QString sizeText() const;

    void applyCrop();
    void pruneImageHistory();
    // Waits in the save chooser; the editor may be dropped meanwhile (see `release`).
    void saveImage();
    void doneAndCopy();
    // Deletes the editor once nothing of it is running: at once, or when the save chooser it
    // waits in returns and the save is done.
    void release();
    // Runs a key-table action (the keyboard and the window's shortcuts come here).
    void perform(const AnnotatorKeyAction& action);
    AnnotatorKeyState keyState() const;

    AnnotationDocument& document() { return document_; }
    const QImage& currentImage() const { return currentImage_; }
    const std::map<std::int64_t, QImage>& imageHistory() const { return imageHistory_; }
    AnnotationCanvasView* canvas() const { return canvas_; }
    AnnotationToolbarView* toolbar() const { return toolbar_; }
    QLabel* sizeLabel() const { return sizeLabel_; }

    // "Screenshot_" and the whole seconds since 1970 of `secondsSince1970`, then ".png".
    static QString defaultFileName(double secondsSince1970);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout();
    void buildShortcuts();
    // "Done & Copy" is the bar's prominent button.
    void paintDoneProminent();
    void followCropVersion(std::int64_t version);
    void showCurrentImage();
    void commitTyping();
    QImage renderAnnotated();
    // Writes the rendered picture as PNG to the chosen file and says so in a toast.
    void writeSaved(const QImage& rendered, const QString& path);

    ImageAnnotatorServices services_;
    std::optional<ClipboardItem> item_;
    QImage baseImage_;
    QImage currentImage_;
    std::map<std::int64_t, QImage> imageHistory_;
    AnnotationDocument document_;
    AnnotationToolbarView* toolbar_ = nullptr;
    AnnotationCanvasView* canvas_ = nullptr;
    QLabel* sizeLabel_ = nullptr;
    QPushButton* done_ = nullptr;
    // Set while a crop is applied: its new version's picture is stored only after the step.
    bool applyingCrop_ = false;
    // Save As… is waiting in its chooser; released meanwhile, the editor goes after it.
    bool saving_ = false;
    bool released_ = false;
    std::vector<Connection> connections_;
};

} // namespace tandle
