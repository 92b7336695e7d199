#include "tandle/links/WebMetadataCardLook.h"

namespace tandle {

std::optional<QUrl> webMetadataCardURL(const std::string& urlString) {
    const QString text = QString::fromStdString(urlString);
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || text.isEmpty()) {
        // Characters a strict address may not hold (spaces, quotes) are escaped and tried again.
        const QByteArray encoded = QUrl::toPercentEncoding(text, "!$&'()*+,;=:@/?#[]%");
        url = QUrl(QString::fromLatin1(encoded), QUrl::StrictMode);
        if (encoded.isEmpty() || !url.isValid())
            return std::nullopt;
    }
    return url;
}

WebMetadataCardLook webMetadataCardLook(const DetectedURL& link, bool isPureURL,
                                        const std::optional<WebMetadata>& record) {
    WebMetadataCardLook look;
    if (!webMetadataCardURL(link.urlString))
        return look;
    // A bare domain that turned out not to be a website takes no room at all.
    if (link.isNakedDomain && record && !record->isValidWebsite)
        return look;
    look.form = isPureURL ? WebMetadataCardLook::Form::large : WebMetadataCardLook::Form::row;
    look.isLoading = !record.has_value();
    if (record) {
        if (record->title && !record->title->trimmed().isEmpty())
            look.title = record->title;
        look.showsAddressLine = !look.title && !isPureURL;
        look.icon = record->icon;
        if (isPureURL)
            look.image = record->image;
    }
    return look;
}

} // namespace tandle
