#pragma once

#include "tandle/preview/QuickLookContent.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace tandle {

class CapsulePill;
class QuickLookViewModel;

// The preview window's bottom row: facts about the item as pills (counts, pixel and file size,
// a colour, a link), the button that opens the picture, reveals the file or switches between
// the start and the whole of a long text, and in edit mode "Cancel" and "Save Changes".
class QuickLookFooter : public QWidget {
    Q_OBJECT
public:
    explicit QuickLookFooter(QuickLookViewModel& model, QWidget* parent = nullptr);
    ~QuickLookFooter() override;

    void refresh(const QuickLookPieces& pieces, const QColor& primary, const QColor& accent);

    std::function<void(const DetectedURL&)> onOpenLink;
    std::function<void()> onOpenImage;
    std::function<void()> onRevealFile;

    CapsulePill* linesPill() const { return lines_; }
    CapsulePill* wordsPill() const { return words_; }
    CapsulePill* charactersPill() const { return characters_; }
    CapsulePill* colourPill() const { return colour_; }
    CapsulePill* linkPill() const { return link_; }
    CapsulePill* pixelSizePill() const { return pixelSize_; }
    CapsulePill* fileSizePill() const { return fileSize_; }
    QPushButton* fullTextToggle() const { return toggle_; }
    QPushButton* openInPreview() const { return openImage_; }
    QPushButton* openInFinder() const { return revealFile_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

private:
    QPushButton* linkButton(const QString& text);

    QuickLookViewModel& model_;
    CapsulePill* lines_;
    CapsulePill* words_;
    CapsulePill* characters_;
    CapsulePill* colour_;
    CapsulePill* link_;
    CapsulePill* pixelSize_;
    CapsulePill* fileSize_;
    QPushButton* toggle_;
    QPushButton* openImage_;
    QPushButton* revealFile_;
    QPushButton* cancel_;
    QPushButton* save_;
    std::optional<DetectedURL> shownLink_;
};

} // namespace tandle
