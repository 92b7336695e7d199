#include "tandle/spotlight/SpotlightPreviewPane.h"

#include "core/store/HistoryStore.h"
#include "core/text/TextStatistics.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/links/WebMetadataCardLook.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightImageInspectorView.h"
#include "tandle/spotlight/SpotlightLinkWorkspace.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

// The preview pane's frame: following the highlighted item, rebuilding the scrolling sections
// and the inline editor's keys. The header, the footer and the sections have their own sources.
namespace tandle {

namespace {

namespace preview = spotlight_preview;
using namespace spotlight_preview_style;

} // namespace

SpotlightPreviewPane::SpotlightPreviewPane(SpotlightHUDModel& model, Executor& executor,
                                           ThumbnailCache& thumbnails,
                                           SpotlightResultList::Sources sources, QWidget* parent)
    : QWidget(parent), model_(model), executor_(executor), thumbnails_(thumbnails),
      sources_(std::move(sources)), shownText_(model.store(), executor) {
    // The shown text replaces the listed beginning once it is read; its counts come later.
    shownText_.onChange = [this] { sync(); };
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
    // The image inspector fits its picture to the room the pane gives it.
    scroll_->viewport()->installEventFilter(this);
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

bool SpotlightPreviewPane::linkIsNotWebsite(const std::optional<DetectedURL>& link) const {
    if (!linkCache_)
        return false;
    if (!link || !webMetadataCardURL(link->urlString))
        return false;
    const auto cached = linkCache_->cachedMetadata(QString::fromStdString(link->urlString));
    return cached && !cached->isValidWebsite;
}

void SpotlightPreviewPane::sync() {
    const std::optional<ClipboardItem> item = model_.selectedItem();
    if (!item) {
        item_.reset();
        return;
    }
    item_ = item;
    shownText_.follow(*item);
    // The sections show the text as far as it is read: its listed beginning until then.
    ClipboardItem shown = *item;
    shown.text = shownText_.text();
    const preview::TextInspection* inspection = shownText_.inspection().get();
    const bool notWebsite = inspection && linkIsNotWebsite(inspection->link);
    syncHeader(*item);
    const SpotlightHUDState& s = model_.state();
    const bool editing = s.editingItemID == item->id;
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    missing_->setVisible(model_.isMissingOnDisk(*item));
    // The item's own fields and the edit decide the content; the editor keeps its text.
    const QString key =
        QString::fromStdString(item->id.toString()) + QString::number(int(editing)) + u'#' +
        QString::number(shownText_.textRevision()) + theme.accent().name() +
        QString::number(int(item->kind)) +
        QString::fromStdString(s.copiedColorFormat.value_or("")) + QString::number(int(notWebsite));
    if (key != contentKey_) {
        contentKey_ = key;
        rebuildContent(shown, inspection);
    } else if (inspector_) {
        inspector_->refreshChips(); // the file may have grown or gone meanwhile
    }
    if (editing && editorCounts_) {
        const TextStatistics stats = TextStatistics::compute(s.editingText, previewLimit);
        editorCounts_->setText(preview::editorCountsText(stats.words, stats.characters));
    }
    syncSummary(*item);
}

void SpotlightPreviewPane::rebuildContent(const ClipboardItem& item,
                                          const preview::TextInspection* text) {
    std::optional<preview::TextInspection> own;
    if (!text && item.text)
        text = &own.emplace(preview::inspect(*item.text));
    const std::optional<std::filesystem::path> imageFile = model_.store().imageURL(item);
    preview::Context context;
    context.hasImageFile = imageFile.has_value();
    context.isEditing = model_.state().editingItemID == item.id;
    context.linkIsNotWebsite = text && linkIsNotWebsite(text->link);
    std::vector<preview::Section> sections = preview::sections(item, context, text);
    const std::vector<preview::Section> inspectorOnly{preview::Section::imageInspector};
    // From one image to the next the inspector stays, its picture kept until the new one loads.
    if (inspector_ && sections == inspectorOnly && sections_ == inspectorOnly) {
        inspector_->setItem(item, *imageFile);
        return;
    }
    sections_ = std::move(sections);
    editor_ = nullptr;
    editorFrame_ = nullptr;
    editorCounts_ = nullptr;
    inspector_ = nullptr;
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    for (const preview::Section section : sections_) {
        switch (section) {
        case preview::Section::textBlock:
            stack->addWidget(textBlock(*item.text, *text));
            break;
        case preview::Section::inlineEditor:
            stack->addWidget(inlineEditor());
            break;
        case preview::Section::fileBox:
            stack->addWidget(fileBox(item));
            break;
        case preview::Section::color:
            stack->addWidget(colorSection(*text->color));
            break;
        case preview::Section::link:
            if (linkCache_)
                stack->addWidget(linkSection(*text->link));
            break;
        case preview::Section::directActions:
            stack->addWidget(actionChips(text->chipActions));
            break;
        case preview::Section::imageInspector:
            inspector_ = new SpotlightImageInspectorView(item, *imageFile, model_, executor_,
                                                         thumbnails_, content);
            inspector_->setAvailableHeight(scroll_->viewport()->height());
            stack->addWidget(inspector_);
            break;
        }
    }
    stack->addStretch(1);
    scroll_->setWidget(content);
    // setWidget turns the content's background filling on: the sections lie on the pane.
    content->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    if (editor_) {
        editor_->setFocus(Qt::OtherFocusReason);
        editor_->moveCursor(QTextCursor::End);
    }
}

bool SpotlightPreviewPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && inspector_)
        inspector_->setAvailableHeight(scroll_->viewport()->height());
    // The editor's outline follows its focus.
    if (watched == editor_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && editorFrame_)
        editorFrame_->update();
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
