#include "tandle/spotlight/SpotlightPreviewPane.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/Executor.h"
#include "core/text/CodeSyntaxDetector.h"
#include "core/text/ItemDetection.h"
#include "core/text/SmartDetector.h"
#include "core/text/TextStatistics.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/links/WebMetadataCardLook.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/MenuEntry.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightImageInspectorView.h"
#include "tandle/spotlight/SpotlightLinkWorkspace.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"
#include "tandle/system/RelativeTimeText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <variant>

namespace tandle {

namespace {

namespace preview = spotlight_preview;
using namespace spotlight_preview_style;

constexpr double copiedCheckSeconds = 1.2;
// Longer full texts are counted off the main thread.
constexpr std::size_t backgroundStatisticsLength = 20000;

QToolButton* headerButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(24, 24);
    return button;
}

QString statsLine(std::string_view text) {
    const TextStatistics stats = TextStatistics::compute(text, previewLimit);
    return preview::textStatsLine(stats.characters, stats.words, stats.lines,
                                  CodeSyntaxDetector::estimatedTokenCount(text));
}

} // namespace

SpotlightPreviewPane::SpotlightPreviewPane(SpotlightHUDModel& model, Executor& executor,
                                           ThumbnailCache& thumbnails,
                                           SpotlightResultList::Sources sources, QWidget* parent)
    : QWidget(parent), model_(model), executor_(executor), thumbnails_(thumbnails),
      sources_(std::move(sources)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    buildHeader(column);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("previewContent"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    column->addWidget(scroll_, 1);
    buildFooter(column);
}

SpotlightPreviewPane::~SpotlightPreviewPane() {
    *alive_ = false;
}

void SpotlightPreviewPane::setLinkServices(WebMetadataCache& cache, Workspace& workspace) {
    linkCache_ = &cache;
    linkWorkspace_ = std::make_unique<SpotlightLinkWorkspace>(workspace, [this](const QUrl& url) {
        const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
        model_.performDirectAction(OpenURLAction{address, url.host().toStdString()});
    });
    // A fetch that ends may turn a link into "no website": the sections follow.
    linkTick_ = cache.updateTick.changed.connect([this](const int&) { sync(); });
    contentKey_.clear(); // a link shown before gets its card
    sync();
}

bool SpotlightPreviewPane::linkIsNotWebsite(const std::string& text) const {
    if (!linkCache_)
        return false;
    const std::optional<DetectedURL> link = SmartDetector::detectURL(text);
    if (!link || !webMetadataCardURL(link->urlString))
        return false;
    const auto cached = linkCache_->cachedMetadata(QString::fromStdString(link->urlString));
    return cached && !cached->isValidWebsite;
}

void SpotlightPreviewPane::buildHeader(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 2);
    icon_ = new QLabel(this);
    icon_->setFixedSize(22, 22);
    row->addWidget(icon_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    name_ = new QLabel(this);
    name_->setTextFormat(Qt::PlainText);
    name_->setFont(sized(font(), 13, QFont::DemiBold));
    time_ = new QLabel(this);
    time_->setFont(sized(font(), 11, QFont::Normal));
    texts->addWidget(name_);
    texts->addWidget(time_);
    row->addLayout(texts);
    row->addStretch(1);
    copy_ = headerButton(this);
    copy_->setObjectName(QStringLiteral("previewCopyButton"));
    copy_->setToolTip(QStringLiteral("Copy to clipboard"));
    connect(copy_, &QToolButton::clicked, this, [this] { copyShown(); });
    favorite_ = headerButton(this);
    favorite_->setObjectName(QStringLiteral("previewFavoriteButton"));
    connect(favorite_, &QToolButton::clicked, this, [this] {
        if (item_)
            model_.toggleFavorite(*item_);
    });
    more_ = headerButton(this);
    more_->setObjectName(QStringLiteral("previewMoreButton"));
    more_->setToolTip(QStringLiteral("More actions"));
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(more_);
    // Built afresh each time, so tags and kind are current.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        if (!item_)
            return;
        QMenu* built = buildMenu(model_.moreActionsMenu(*item_), menu);
        for (QAction* action : built->actions())
            menu->addAction(action);
    });
    more_->setMenu(menu);
    for (QToolButton* button : {copy_, favorite_, more_})
        row->addWidget(button);
    column->addLayout(row);

    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(rgba(palette().color(QPalette::WindowText), 0.1)));
    column->addWidget(line);

    missing_ = new QWidget(this);
    missing_->setObjectName(QStringLiteral("missingFileStrip"));
    missing_->setAttribute(Qt::WA_StyledBackground);
    missing_->setStyleSheet(
        QStringLiteral("#missingFileStrip { background: rgba(255,149,0,0.08); border: 1px solid "
                       "rgba(255,149,0,0.35); border-radius: 6px; }"));
    auto* strip = new QHBoxLayout(missing_);
    strip->setContentsMargins(8, 5, 8, 5);
    strip->setSpacing(6);
    auto* warning = new QLabel(missing_);
    warning->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 12,
                                           QColor(255, 149, 0), devicePixelRatioF()));
    auto* text = new QLabel(QStringLiteral("File was deleted or missing"), missing_);
    text->setFont(sized(font(), 11, QFont::Medium));
    dismissMissing_ = new QPushButton(QStringLiteral("Dismiss"), missing_);
    dismissMissing_->setFlat(true);
    dismissMissing_->setFocusPolicy(Qt::NoFocus);
    dismissMissing_->setToolTip(QStringLiteral("Remove this missing file entry from history"));
    dismissMissing_->setIcon(SymbolIcons::icon(QStringLiteral("xmark"), QColor(255, 149, 0), 9));
    dismissMissing_->setFont(sized(font(), 10.5, QFont::DemiBold));
    dismissMissing_->setStyleSheet(
        QStringLiteral("QPushButton { color: rgb(255,149,0); background: rgba(255,149,0,0.18); "
                       "border-radius: 4px; padding: 3px 7px; }"));
    // Straight to the store: the highlight and the picks are left alone.
    connect(dismissMissing_, &QPushButton::clicked, this, [this] {
        if (item_)
            model_.store().deleteItem(*item_);
    });
    strip->addWidget(warning);
    strip->addWidget(text);
    strip->addStretch(1);
    strip->addWidget(dismissMissing_);
    missing_->hide();
    column->addWidget(missing_);
}

void SpotlightPreviewPane::buildFooter(QVBoxLayout* column) {
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(rgba(palette().color(QPalette::WindowText), 0.1)));
    column->addWidget(line);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("previewSummary"));
    summary_->setFont(sized(font(), 10.5, QFont::Normal));
    column->addWidget(summary_);
    paste_ = new QPushButton(KeyGlyphs::linuxText(QStringLiteral("Paste to Active App (↵)")), this);
    paste_->setObjectName(QStringLiteral("previewPasteButton"));
    paste_->setFocusPolicy(Qt::NoFocus);
    paste_->setFont(sized(font(), 13, QFont::Medium));
    connect(paste_, &QPushButton::clicked, this, [this] {
        if (item_)
            model_.pasteFromPreview(*item_);
    });
    column->addWidget(paste_);
}

void SpotlightPreviewPane::sync() {
    const std::optional<ClipboardItem> item = model_.selectedItem();
    if (!item) {
        item_.reset();
        return;
    }
    item_ = item;
    syncHeader(*item);
    const SpotlightHUDState& s = model_.state();
    const bool editing = s.editingItemID == item->id;
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    missing_->setVisible(model_.isMissingOnDisk(*item));
    // The item's own fields and the edit decide the content; the editor keeps its text.
    const QString key = QString::fromStdString(item->id.toString()) +
                        QString::number(int(editing)) +
                        QString::fromStdString(item->text.value_or("")) + theme.accent().name() +
                        QString::number(int(item->kind)) +
                        QString::fromStdString(s.copiedColorFormat.value_or("")) +
                        QString::number(int(item->text && linkIsNotWebsite(*item->text)));
    if (key != contentKey_) {
        contentKey_ = key;
        rebuildContent(*item);
    } else if (inspector_) {
        inspector_->refreshChips(); // the file may have grown or gone meanwhile
    }
    if (editing && editorCounts_) {
        const TextStatistics stats = TextStatistics::compute(s.editingText, previewLimit);
        editorCounts_->setText(preview::editorCountsText(stats.words, stats.characters));
    }
    syncSummary(*item);
}

void SpotlightPreviewPane::syncHeader(const ClipboardItem& item) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    const QImage icon = sources_.icon ? sources_.icon(item) : QImage();
    icon_->setVisible(!icon.isNull());
    if (!icon.isNull())
        icon_->setPixmap(
            QPixmap::fromImage(icon.scaled(22, 22, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    name_->setText(item.sourceAppName ? QString::fromStdString(*item.sourceAppName)
                                      : QStringLiteral("Clipboard"));
    const bool timestamps = model_.showTimestamps();
    time_->setVisible(timestamps);
    if (timestamps)
        time_->setText(QString::fromStdString(
            relativeTimeText(item, sources_.now ? sources_.now() : SystemClock::shared().now())));
    time_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondary().name()));
    const bool copied = model_.state().copiedItemID == item.id;
    copy_->setIcon(copied ? SymbolIcons::icon(QStringLiteral("checkmark"), QColor(52, 199, 89), 13)
                          : SymbolIcons::icon(QStringLiteral("doc.on.doc"), theme.secondary(), 13));
    copy_->setProperty("showsCheckmark", copied);
    favorite_->setIcon(item.isFavorite
                           ? SymbolIcons::icon(QStringLiteral("star.fill"), theme.favorite(), 14)
                           : SymbolIcons::icon(QStringLiteral("star"), theme.secondary(), 14));
    favorite_->setToolTip(item.isFavorite ? QStringLiteral("Unfavorite")
                                          : QStringLiteral("Favorite"));
    more_->setIcon(SymbolIcons::icon(QStringLiteral("ellipsis"), theme.secondary(), 13));
}

void SpotlightPreviewPane::copyShown() {
    if (!item_)
        return;
    const Uuid id = item_->id;
    model_.copyFromPreview(*item_);
    executor_.postMainAfter(copiedCheckSeconds, [this, alive = alive_, id] {
        if (*alive)
            model_.clearCopied(id);
    });
}

void SpotlightPreviewPane::rebuildContent(const ClipboardItem& item) {
    const std::optional<std::filesystem::path> imageFile = model_.store().imageURL(item);
    preview::Context context;
    context.hasImageFile = imageFile.has_value();
    context.isEditing = model_.state().editingItemID == item.id;
    context.linkIsNotWebsite = item.text && linkIsNotWebsite(*item.text);
    std::vector<preview::Section> sections = preview::sections(item, context);
    const std::vector<preview::Section> inspectorOnly{preview::Section::imageInspector};
    // From one image to the next the inspector stays, its picture kept until the new one loads.
    if (inspector_ && sections == inspectorOnly && sections_ == inspectorOnly) {
        inspector_->setItem(item, *imageFile);
        return;
    }
    sections_ = std::move(sections);
    editor_ = nullptr;
    editorCounts_ = nullptr;
    inspector_ = nullptr;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    for (const preview::Section section : sections_) {
        switch (section) {
        case preview::Section::textBlock:
            stack->addWidget(textBlock(*item.text));
            break;
        case preview::Section::inlineEditor:
            stack->addWidget(inlineEditor());
            break;
        case preview::Section::fileBox:
            stack->addWidget(fileBox(item));
            break;
        case preview::Section::color:
            if (const auto color = SmartDetector::detectColor(*item.text))
                stack->addWidget(colorSection(*color));
            break;
        case preview::Section::link:
            if (linkCache_)
                stack->addWidget(
                    linkSection(*SmartDetector::detectURL(*item.text),
                                std::find(sections_.begin(), sections_.end(),
                                          preview::Section::textBlock) == sections_.end()));
            break;
        case preview::Section::directActions:
            stack->addWidget(actionChips(item));
            break;
        case preview::Section::imageInspector:
            inspector_ = new SpotlightImageInspectorView(item, *imageFile, model_, executor_,
                                                         thumbnails_, content);
            stack->addWidget(inspector_);
            break;
        }
    }
    stack->addStretch(1);
    scroll_->setWidget(content);
    if (editor_) {
        editor_->setFocus(Qt::OtherFocusReason);
        editor_->moveCursor(QTextCursor::End);
    }
}

void SpotlightPreviewPane::syncSummary(const ClipboardItem& item) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    summary_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondary().name()));
    paste_->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; "
                                         "border-radius: 6px; padding: 7px; }")
                              .arg(theme.accent().name()));
    // The stored item decides the line: asked again only when it changed.
    const QString key = QString::fromStdString(item.id.toString() + item.text.value_or("")) +
                        QString::number(item.fileSize.value_or(-1));
    if (summaryFor_ == item.id && key == summaryKey_)
        return;
    summaryFor_ = item.id;
    summaryKey_ = key;
    summary_->clear();
    if (item.kind == ItemKind::file) {
        summary_->setText(preview::fileDetailsLine(item));
        return;
    }
    if (item.kind == ItemKind::image) {
        // The original screenshot when it is still there, else the stored copy.
        std::optional<std::int64_t> bytes;
        std::optional<std::filesystem::path> file;
        if (item.originalPath)
            file = std::filesystem::path(*item.originalPath);
        else
            file = model_.store().imageURL(item);
        std::error_code error;
        if (file) {
            const auto size = std::filesystem::file_size(*file, error);
            if (!error)
                bytes = std::int64_t(size);
        }
        summary_->setText(preview::imageDetailsLine(item, bytes));
        return;
    }
    if (!item.text)
        return;
    if (!item.isTextTruncated) {
        summary_->setText(statsLine(*item.text));
        return;
    }
    // The listed text is only a prefix: the counts come from the whole stored text, asked once
    // per highlighted item and counted off the main thread when long.
    std::optional<std::string> full = model_.store().fullText(item);
    if (!full) {
        summary_->setText(statsLine(*item.text));
        return;
    }
    if (full->size() < backgroundStatisticsLength) {
        summary_->setText(statsLine(*full));
        return;
    }
    const Uuid id = item.id;
    executor_.runInBackground(TaskPriority::userInitiated,
                              [this, alive = alive_, id, text = std::move(*full)] {
                                  QString line = statsLine(text);
                                  executor_.postMain([this, alive, id, line = std::move(line)] {
                                      if (*alive && summaryFor_ == id)
                                          summary_->setText(line);
                                  });
                              });
}

bool SpotlightPreviewPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            model_.cancelInlineEdit();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift or Alt with Return is a newline: a plain line feed, the same for both.
            if (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))
                editor_->insertPlainText(QStringLiteral("\n"));
            else
                model_.commitInlineEdit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tandle
