/*
 * Turns a clipboard preview into one short title, or nothing when titles are off or the kind has
 * none. Text and file names pass through the same formatter; bracketed words stand in for an image
 * or a missing file name.
 */
#include "tandle/shell/StatusItemTitle.h"

#include "core/model/PasteboardPillText.h"

namespace tandle {

namespace status_title {

namespace {

QString pill(const QString& text) {
    return QString::fromStdString(PasteboardPillText::format(text.toStdString()));
}

} // namespace

std::optional<QString> text(const PasteboardPreview& preview, bool showPasteboardText) {
    if (!showPasteboardText)
        return std::nullopt;
    switch (preview.kind) {
    case PasteboardPreview::Kind::text: {
        const QString p = pill(preview.text);
        return p.isEmpty() ? std::nullopt : std::optional<QString>(p);
    }
    case PasteboardPreview::Kind::file: {
        const QString p = pill(preview.fileName);
        // A count of 0 is treated like 1. Three files give "a.txt (+2)" when the first part is
        // "a.txt", and "[3 files]" when it is empty.
        if (preview.fileCount <= 1)
            return p.isEmpty() ? QStringLiteral("[file]") : p;
        if (p.isEmpty())
            return QStringLiteral("[%1 files]").arg(preview.fileCount);
        // One arg() call: a "%2" in the name must stay as it is.
        return QStringLiteral("%1 (+%2)").arg(p, QString::number(preview.fileCount - 1));
    }
    case PasteboardPreview::Kind::image:
        return QStringLiteral("[image]");
    case PasteboardPreview::Kind::other:
        break;
    }
    return std::nullopt;
}

} // namespace status_title

} // namespace tandle
