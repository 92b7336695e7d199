/*
 * Checks a downloaded release description and orders dotted version numbers. Parsing stops at the
 * first problem and returns a sentence fit to show as the reason, so a returned release has a
 * version that splits into numbers and a web address with a host. Comparison relies on the same
 * splitting, which is why parsing refuses a version that does not split.
 */
#include "tandle/shell/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace tandle {

std::optional<std::vector<int>> UpdateFeed::versionParts(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 4)
        return std::nullopt;
    std::vector<int> numbers;
    for (const QString& part : parts) {
        // Nine digits reach at most 999999999, which fits an int. An empty part is refused, which
        // rules out "", "1." and "1..2".
        const bool digits = !part.isEmpty() && part.size() <= 9 &&
                            std::all_of(part.begin(), part.end(), [](QChar c) {
                                return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                            });
        if (!digits)
            return std::nullopt;
        numbers.push_back(part.toInt());
    }
    return numbers;
}

int UpdateFeed::compareVersions(const QString& a, const QString& b) {
    // An invalid version becomes an empty list and so compares like "0"; callers have to validate
    // first. Parts compare as numbers: "1.10" is newer than "1.9" because 10 > 9.
    const auto x = versionParts(a).value_or(std::vector<int>{});
    const auto y = versionParts(b).value_or(std::vector<int>{});
    for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        const int p = i < x.size() ? x[i] : 0;
        const int q = i < y.size() ? y[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

std::variant<UpdateRelease, QString> UpdateFeed::parse(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("The update feed is not valid JSON (%1).").arg(error.errorString());
    if (!document.isObject())
        return QStringLiteral("The update feed is not a JSON object.");
    const QJsonObject object = document.object();

    const QJsonValue version = object.value(QLatin1String("version"));
    if (!version.isString() || !versionParts(version.toString()))
        return QStringLiteral("The update feed has no valid \"version\".");
    const QJsonValue url = object.value(QLatin1String("url"));
    // A value that is not a string reads as empty text here and is refused below.
    const QUrl address(url.toString(), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!url.isString() || !address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return QStringLiteral("The update feed has no valid http(s) \"url\".");
    const QJsonValue notes = object.value(QLatin1String("notes"));
    if (!notes.isUndefined() && !notes.isNull() && !notes.isString())
        return QStringLiteral("The update feed's \"notes\" is not text.");

    // Absent or null notes become an empty string.
    return UpdateRelease{version.toString(), address, notes.toString()};
}

} // namespace tandle
