#include "tandle/shell/StatusItemTitle.h"

#include "core/capture/PasteboardFilter.h"
#include "core/model/PasteboardPillText.h"

#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

namespace tandle {

PasteboardPreview PasteboardPreview::fromContents(const ClipboardContents& contents) {
    std::vector<std::string> types;
    types.reserve(static_cast<std::size_t>(contents.types.size()));
    for (const QString& type : contents.types)
        types.push_back(type.toStdString());
    if (!PasteboardFilter::shouldRecord(types))
        return otherPreview();
    if (!contents.fileUrls.isEmpty()) {
        // A folder's URL may end in a slash; its name is still the last component.
        const QString path = QDir::cleanPath(contents.fileUrls.first().toLocalFile());
        const QString name = QFileInfo(path).fileName();
        return filePreview(name, static_cast<int>(contents.fileUrls.size()));
    }
    if (!contents.png.isEmpty() || !contents.tiff.isEmpty() || !contents.otherImage.isEmpty())
        return imagePreview();
    if (contents.string && !contents.string->isEmpty())
        return textPreview(*contents.string);
    return otherPreview();
}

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
        const QString p = pill(preview.text);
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
