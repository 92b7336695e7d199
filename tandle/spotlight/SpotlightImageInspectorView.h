#pragma once

#include "core/model/ClipboardItem.h"

#include <QImage>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tandle {

class Executor;
class SpotlightHUDModel;
class SpotlightInspectorPicture;
class ThumbnailCache;

// The picture view of the spotlight's preview pane for an image with a stored file: the cached
// thumbnail (decoded in the background, never the full picture), the pixel-size and file-size
// chips, "Annotate" and "Quick Look". A new file keeps the former picture on show until its own
// thumbnail arrives; a load for a file no longer shown is dropped. Main thread.
class SpotlightImageInspectorView : public QWidget {
    Q_OBJECT
public:
    SpotlightImageInspectorView(const ClipboardItem& item, std::filesystem::path imageFile,
                                SpotlightHUDModel& model, Executor& executor,
                                ThumbnailCache& thumbnails, QWidget* parent = nullptr);
    ~SpotlightImageInspectorView() override;

    // Another item (or the same one with other fields): the picture reloads only when the file
    // changed.
    void setItem(const ClipboardItem& item, std::filesystem::path imageFile);
    // Reads the chips afresh (the file's size may have changed or the file gone).
    void refreshChips();
    // The height the pane shows without scrolling: the picture gives way so that the chips and
    // the buttons below it stay in view.
    void setAvailableHeight(int height);

    // "W×H px" as stored; else the size read from the file's header, "W × H px", once the
    // picture has loaded; else none.
    static std::optional<QString> pixelSizeText(const ClipboardItem& item, QSize headerSize);
    // The size of the original screenshot when the item has one, else of the stored file; none
    // when that file cannot be read.
    static std::optional<QString> fileSizeText(const ClipboardItem& item,
                                               const std::filesystem::path& imageFile);

    const QImage& loadedImage() const;
    bool isLoading() const;
    const std::filesystem::path& imageFile() const { return imageFile_; }
    QWidget& picture() const;
    QWidget& pixelSizeChip() const { return *pixelChip_; }
    QWidget& fileSizeChip() const { return *fileChip_; }
    QLabel& pixelSizeLabel() const { return *pixelText_; }
    QLabel& fileSizeLabel() const { return *fileText_; }
    QPushButton& annotateButton() const { return *annotate_; }
    QPushButton& quickLookButton() const { return *quickLook_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Load {}; // one load; dropping it cancels the load
    void startLoad();
    void restyle();
    QWidget* chip(const QString& symbol, QLabel*& text);

    ClipboardItem item_;
    std::filesystem::path imageFile_;
    SpotlightHUDModel& model_;
    Executor& executor_;
    ThumbnailCache& thumbnails_;
    SpotlightInspectorPicture* picture_ = nullptr;
    QWidget* pixelChip_ = nullptr;
    QWidget* fileChip_ = nullptr;
    QLabel* pixelText_ = nullptr;
    QLabel* fileText_ = nullptr;
    QLabel* pixelSymbol_ = nullptr;
    QLabel* fileSymbol_ = nullptr;
    QPushButton* annotate_ = nullptr;
    QPushButton* quickLook_ = nullptr;
    QHBoxLayout* row_ = nullptr;
    // The header size of the file the picture on show came from (invalid when not read).
    QSize loadedSize_;
    std::filesystem::path loadedFrom_;
    std::shared_ptr<Load> load_;
    QString styledFor_;
};

} // namespace tandle
