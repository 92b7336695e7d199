#pragma once

#include "core/text/DetectedURL.h"
#include "tandle/links/WebMetadata.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <optional>

namespace tandle {

// What a link card shows for its link and the cache's record, decided afresh at every redraw.
struct WebMetadataCardLook {
    enum class Form { none, large, row };
    Form form = Form::none;
    // No record yet: the loading row and the globe.
    bool isLoading = false;
    // The record's title as written, when it holds more than white space.
    std::optional<QString> title;
    // The one-row card's address line (a record without a title).
    bool showsAddressLine = false;
    // Null draws the globe.
    QImage icon;
    // The large card's picture; null when there is none.
    QImage image;
};

// The address a card opens: the text as written, else percent-encoded; none when neither parses.
std::optional<QUrl> webMetadataCardURL(const std::string& urlString);

WebMetadataCardLook webMetadataCardLook(const DetectedURL& link, bool isPureURL,
                                        const std::optional<WebMetadata>& record);

} // namespace tandle
