#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>
#include <vector>

namespace tandle {

// The newest release a feed announces.
struct UpdateRelease {
    QString version;
    QUrl url;
    QString notes;
};

// The release feed the updater reads: one small JSON object,
//   {"version": "1.4.2", "url": "https://…/download", "notes": "What changed."}
// "version" is dotted numbers, "url" the http(s) page the user is sent to, "notes" optional
// plain text; other members are ignored.
class UpdateFeed {
public:
    // Larger answers are cut off and count as malformed.
    static constexpr qint64 maximumBytes = 64 * 1024;

    // The release, or why the text is not a feed.
    static std::variant<UpdateRelease, QString> parse(const QByteArray& json);

    // "1.4.2" → {1, 4, 2}: one to four parts of at most nine digits; anything else is none.
    static std::optional<std::vector<int>> versionParts(const QString& version);
    // Negative, zero or positive as `a` is older than, the same as or newer than `b`; missing
    // parts count as zero ("1.4" is "1.4.0"). Both must be valid versions.
    static int compareVersions(const QString& a, const QString& b);
};

} // namespace tandle
