#include "tandle/spotlight/SpotlightDetailsLine.h"

#include "tandle/look/SymbolIcons.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tandle {

using namespace spotlight_preview_style;

namespace {

constexpr int symbolSize = 11;

} // namespace

SpotlightDetailsLine::SpotlightDetailsLine(QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), color_(palette().color(QPalette::WindowText)) {
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    setFont(sized(font(), 10.5, QFont::Normal));
}

void SpotlightDetailsLine::setLine(const spotlight_preview::DetailsLine& line) {
    if (line == line_ && row_->count() > 0)
        return;
    line_ = line;
    rebuild();
}

void SpotlightDetailsLine::setColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    rebuild();
}

void SpotlightDetailsLine::rebuild() {
    while (QLayoutItem* entry = row_->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const QString textStyle = QStringLiteral("color: %1;").arg(color_.name());
    bool first = true;
    for (const auto& label : line_) {
        // A bare text (a file's extension) always follows its separator, also on its own.
        if (!first || label.symbol.isEmpty()) {
            auto* separator = new QLabel(QStringLiteral("•"), this);
            separator->setStyleSheet(QStringLiteral("color: %1;").arg(rgba(color_, 0.4)));
            row_->addWidget(separator);
        }
        first = false;
        auto* pair = new QWidget(this);
        auto* pairRow = new QHBoxLayout(pair);
        pairRow->setContentsMargins(0, 0, 0, 0);
        pairRow->setSpacing(3);
        if (!label.symbol.isEmpty()) {
            auto* symbol = new QLabel(pair);
            symbol->setObjectName(QStringLiteral("detailsSymbol"));
            symbol->setProperty("symbol", label.symbol);
            symbol->setPixmap(
                SymbolIcons::pixmap(label.symbol, symbolSize, color_, devicePixelRatioF()));
            pairRow->addWidget(symbol);
        }
        auto* text = new QLabel(label.text, pair);
        text->setStyleSheet(textStyle);
        pairRow->addWidget(text);
        row_->addWidget(pair);
    }
    row_->addStretch(1);
}

} // namespace tandle
