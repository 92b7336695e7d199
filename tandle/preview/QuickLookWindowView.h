#pragma once

#include "core/support/Signal.h"
#include "core/text/DetectedURL.h"
#include "tandle/look/Motion.h"
#include "tandle/preview/QuickLookContent.h"
#include "tandle/preview/QuickLookViewServices.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QWindow;

namespace tandle {

class CapsulePill;
class QuickLookContentView;
class QuickLookFooter;
class QuickLookViewModel;
class ThemePalette;

// The preview window's card: a header with the item's origin, the Preview / Edit control or the
// type pill and the toolbar (unsaved mark, Annotate, Copy, close), the content band and the
// footer, and the window's short message floating over the content's foot; "No item selected"
// without an item. Carries the window's key map. Everything it
// shows lives in the model.
class QuickLookWindowView : public QWidget {
    Q_OBJECT
public:
    // The card's corners.
    static constexpr double cornerRadius = 12;
    // The message's distance from the card's sides and from the footer.
    static constexpr int messageMargin = 12;

    QuickLookWindowView(QuickLookViewModel& model, QuickLookViewServices services,
                        QWidget* parent = nullptr);
    ~QuickLookWindowView() override;

    // The actions behind the buttons and keys.
    void copyCurrentItem();
    void toggleEditOrAnnotate();
    void toggleEditing();
    void cancelOrClose();
    void close();
    void annotateImage();
    void openDetectedURL(const DetectedURL& link);
    void openImageFile();
    void revealFileInFinder();

    // Runs `change` (a new item loaded, say), the view following the model once after it
    // instead of at each of the model's steps.
    void changeAtOnce(const std::function<void()>& change);
    // How often the view has followed the model.
    int refreshCount() const { return refreshCount_; }

    QuickLookViewServices& services() { return services_; }
    QuickLookContentView* content() const { return content_; }
    QuickLookFooter* footer() const { return footer_; }
    const QuickLookPieces& pieces() const { return pieces_; }
    bool showsEmptyState() const;
    QToolButton* previewSegment() const { return previewSegment_; }
    QToolButton* editSegment() const { return editSegment_; }
    CapsulePill* typePill() const { return typePill_; }
    CapsulePill* messagePill() const { return message_; }
    QLabel* unsavedMark() const { return unsaved_; }
    QPushButton* annotateButton() const { return annotate_; }
    QPushButton* copyButton() const { return copy_; }
    QToolButton* closeButton() const { return close_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* favoriteStar() const { return star_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeEmptyState();
    QWidget* makeHeader();
    void refresh();
    void refreshHeader(const ThemePalette& colours);
    void placeMessage();
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    ThemePalette colours() const;

    QuickLookViewModel& model_;
    QuickLookViewServices services_;
    QuickLookPieces pieces_;
    QStackedLayout* bands_;
    QLabel* emptySymbol_;
    QLabel* emptyText_;
    QLabel* iconTile_;
    QLabel* title_;
    QLabel* star_;
    QLabel* date_;
    QWidget* modeControl_;
    QToolButton* previewSegment_;
    QToolButton* editSegment_;
    CapsulePill* typePill_;
    QLabel* unsaved_;
    CapsulePill* message_;
    std::unique_ptr<MotionValue> messageReveal_;
    QPushButton* annotate_;
    QPushButton* copy_;
    QToolButton* close_;
    QuickLookContentView* content_;
    QuickLookFooter* footer_;
    QPointer<QWindow> keyWindow_;
    bool refreshing_ = false;
    int held_ = 0;
    bool refreshOwed_ = false;
    int refreshCount_ = 0;
    std::vector<Connection> connections_;
};

} // namespace tandle
