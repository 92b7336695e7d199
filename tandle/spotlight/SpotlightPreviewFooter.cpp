#include "tandle/spotlight/SpotlightPreviewPane.h"

#include "core/store/HistoryStore.h"
#include "core/text/CodeSyntaxDetector.h"
#include "core/text/TextStatistics.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/spotlight/SpotlightDetailsLine.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

// The preview pane's footer: the item's details line and "Paste to Active App".
namespace tandle {

namespace {

namespace preview = spotlight_preview;
using namespace spotlight_preview_style;

} // namespace

void SpotlightPreviewPane::buildFooter(QVBoxLayout* column) {
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("background: %1;").arg(rgba(palette().color(QPalette::WindowText), 0.1)));
    column->addWidget(line);
    summary_ = new SpotlightDetailsLine(this);
    summary_->setObjectName(QStringLiteral("previewSummary"));
    column->addWidget(summary_);
    paste_ = new QPushButton(
        controlText(KeyGlyphs::linuxText(QStringLiteral("Paste to Active App (↵)"))), this);
    paste_->setObjectName(QStringLiteral("previewPasteButton"));
    paste_->setFocusPolicy(Qt::NoFocus);
    paste_->setFont(sized(font(), 13, QFont::Medium));
    // The return glyph before the title, white on the accent.
    paste_->setIcon(SymbolIcons::icon(QStringLiteral("arrow.turn.down.left"), Qt::white, 12));
    paste_->setIconSize(QSize(12, 12));
    connect(paste_, &QPushButton::clicked, this, [this] {
        if (item_)
            model_.pasteFromPreview(*item_);
    });
    column->addWidget(paste_);
}

void SpotlightPreviewPane::syncSummary(const ClipboardItem& item) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    summary_->setColor(theme.secondary());
    // Set anew only when the accent changed: a style sheet polishes the button again.
    const QString pasteSheet = QStringLiteral("QPushButton { color: white; background: %1; "
                                              "border-radius: 6px; padding: 7px; }")
                                   .arg(theme.accent().name());
    if (paste_->styleSheet() != pasteSheet)
        paste_->setStyleSheet(pasteSheet);
    // The stored item decides the line: asked again only when it or its text read whole changed.
    const QString key = QString::fromStdString(item.id.toString()) + u'#' +
                        QString::number(shownText_.revision()) + u'#' +
                        QString::number(item.fileSize.value_or(-1));
    if (summaryFor_ == item.id && key == summaryKey_)
        return;
    summaryFor_ = item.id;
    summaryKey_ = key;
    summary_->clear();
    if (item.kind == ItemKind::file) {
        summary_->setLine(preview::fileDetailsLine(item));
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
        summary_->setLine(preview::imageDetailsLine(item, bytes));
        return;
    }
    // The counts of the whole stored text, made off the main thread when long.
    if (!item.text || !shownText_.statistics())
        return;
    const TextStatistics& stats = *shownText_.statistics();
    summary_->setLine(
        preview::textStatsLine(stats.characters, stats.words, stats.lines,
                               CodeSyntaxDetector::estimatedTokenCount(stats.characters)));
}

} // namespace tandle
