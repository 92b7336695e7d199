/*
 * Reduces one clipboard reading to a small value that a title can show. `of` puts the types to the
 * capture rules first and then settles on one case, and the make functions fill in just the
 * payload of that case. Equality relies on this: it compares the kinds, then only the fields that
 * kind uses. No state is kept between calls.
 */
#include "tandle/system/PasteboardPreview.h"

#include "core/capture/PasteboardFilter.h"

#include <string>
#include <utility>
#include <vector>

namespace tandle {

namespace {

// The last component of a file URL's path; a trailing slash (a folder) does not count.
QString lastComponent(const QUrl& url) {
    QString path = url.path();
    // "/home/docs/" becomes "/home/docs" and gives "docs". The size check keeps the root "/" from
    // being chopped away; its name comes out empty.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path.mid(path.lastIndexOf('/') + 1);
}

// The title shows a few words: a huge copy is not held, nor walked, for it.
constexpr qsizetype headLength = 1024;

QString headOf(const QString& text) {
    // Leading space is skipped before the cut, so a text that starts with 2000 blanks still yields
    // visible characters.
    qsizetype first = 0;
    while (first < text.size() && text.at(first).isSpace())
        ++first;
    if (first == text.size())
        first = 0; // a blank copy stays as it was: the title has nothing to show either way
    QString head = text.mid(first, headLength);
    // The cut counts UTF-16 units and can fall inside a surrogate pair. Dropping the lone first
    // half leaves 1023 units of valid text.
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    return head;
}

} // namespace

PasteboardPreview PasteboardPreview::makeText(QString text) {
    return {Kind::text, std::move(text), {}, 0};
}

PasteboardPreview PasteboardPreview::makeFile(QString name, int count) {
    return {Kind::file, {}, std::move(name), count};
}

bool PasteboardPreview::operator==(const PasteboardPreview& other) const {
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::text:
        return text == other.text;
    case Kind::file:
        return fileName == other.fileName && fileCount == other.fileCount;
    case Kind::image:
    case Kind::other:
        return true;
    }
    return true;
}

PasteboardPreview PasteboardPreview::of(const QStringList& types, const QList<QUrl>& fileUrls,
                                        bool hasImage, const std::optional<QString>& string) {
    // This check must stay first: refused contents give `other` before their names or text are
    // looked at.
    if (!PasteboardFilter::shouldRecord(typeIdentifiers(types)))
        return other();
    if (!fileUrls.isEmpty())
        return makeFile(lastComponent(fileUrls.front()), static_cast<int>(fileUrls.size()));
    if (hasImage)
        return image();
    // A missing string and an empty one both fall through to `other`, while one of blanks only
    // still counts as text.
    if (string && !string->isEmpty())
        return makeText(headOf(*string));
    return other();
}

std::vector<std::string> typeIdentifiers(const QStringList& types) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(types.size()));
    for (const auto& type : types)
        list.push_back(type.toStdString());
    return list;
}

QString describe(const PasteboardPreview& preview) {
    switch (preview.kind) {
    case PasteboardPreview::Kind::text:
        return QStringLiteral("text(%1)").arg(preview.text);
    case PasteboardPreview::Kind::file:
        return QStringLiteral("file(%1, %2)").arg(preview.fileName).arg(preview.fileCount);
    case PasteboardPreview::Kind::image:
        return QStringLiteral("image");
    case PasteboardPreview::Kind::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace tandle
