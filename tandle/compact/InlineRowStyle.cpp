/*
 * Turns a clipboard item and a row's flags into the colours, strings and symbol names of a compact
 * row. It paints nothing and keeps no state, so each call works everything out again from its
 * arguments, colour and link detection included. InlineRowView calls these functions while
 * painting; rowLook and the row's content both rely on swatchColor, so the tint and the swatch
 * agree.
 */
#include "tandle/compact/InlineRowStyle.h"

#include "core/text/SmartDetector.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/CountText.h"

#include <QLocale>

namespace tandle::inline_row {

std::optional<QColor> swatchColor(const ClipboardItem& item) {
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    const std::optional<DetectedColor> color = SmartDetector::detectColor(*item.text);
    if (!color)
        return std::nullopt;
    return QColor::fromRgbF(float(color->red), float(color->green), float(color->blue),
                            float(color->alpha));
}

bool hasLink(const ClipboardItem& item) {
    return item.kind == ItemKind::text && item.text &&
           SmartDetector::detectURL(*item.text).has_value();
}

RowLook rowLook(const ClipboardItem& item, bool selected, bool staged, bool hovered,
                const ThemePalette& palette) {
    RowLook look;
    look.background = Qt::transparent;
    look.border = Qt::transparent;
    // Returns before any colour is looked for, so a highlighted or staged row never shows the tint
    // of its text.
    if (selected || staged) {
        look.background = palette.selection();
        look.border = palette.accent();
        look.border.setAlphaF(0.35f);
        return look;
    }
    if (const std::optional<QColor> color = swatchColor(item)) {
        // The colour's own alpha scales the tint. At alpha 0.5 the fill gets 0.06, and the edge
        // 0.125, or 0.3 under the pointer.
        const float alpha = color->alphaF();
        look.background = *color;
        look.background.setAlphaF(0.12f * alpha);
        look.border = *color;
        look.border.setAlphaF((hovered ? 0.6f : 0.25f) * alpha);
        look.borderWidth = hovered ? 1.2 : 1;
        return look;
    }
    if (hovered)
        look.background = palette.cardBackground();
    return look;
}

Badge badge(int index, std::optional<int> stagingPosition) {
    // Staging wins over the shortcut hint: row 3, staged second, shows "2".
    if (stagingPosition)
        return {QString::number(*stagingPosition), true, false};
    if (index < 10)
        return {KeyGlyphs::linuxText(QStringLiteral("⌘%1").arg(index)), false, true};
    return {QString::number(index), false, false};
}

QString previewText(const ClipboardItem& item) {
    QString text = QString::fromStdString(item.text.value_or(std::string()));
    if (text.size() > previewLimit) {
        text.truncate(previewLimit);
        // The cut counts UTF-16 units and may split a surrogate pair. The lone first half is
        // dropped, leaving 199 units.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    // Runs after the cut, so leading blanks count towards the limit: a text that opens with 200
    // line breaks gives an empty preview.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

QString imageLabel(const ClipboardItem& item) {
    return item.originalPath ? QStringLiteral("Screenshot") : QStringLiteral("Image");
}

QString fileLabel(const ClipboardItem& item) {
    if (item.fileName && !item.fileName->empty())
        return QString::fromStdString(*item.fileName);
    if (item.filePath && !item.filePath->empty())
        return QString::fromStdString(*item.filePath);
    return item.isVideoFile() ? QStringLiteral("Video") : QStringLiteral("File");
}

QString fileSymbol(const ClipboardItem& item) {
    return item.isVideoFile() ? QStringLiteral("video.fill") : QStringLiteral("doc.fill");
}

QString fileSizeText(const ClipboardItem& item) {
    // Tests whether a size is present, not its value, so a file of zero bytes still gets a text.
    if (!item.fileSize)
        return {};
    return byteCountText(*item.fileSize);
}

} // namespace tandle::inline_row
