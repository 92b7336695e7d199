/*
 * Judges by the file name alone whether a file is a screenshot, testing it against a list of
 * prefixes and a list of extensions, each built once on first use.
 */
#include "tandle/system/ScreenshotName.h"

namespace tandle {

const QStringList& ScreenshotName::prefixes() {
    static const QStringList list{
        QStringLiteral("Screenshot"),
        QStringLiteral("Screen Shot"),
        QStringLiteral("Capture d\u2019\u00e9cran"),
        QStringLiteral("Bildschirmfoto"),
        QStringLiteral("Ekran Resmi"),
    };
    return list;
}

const QStringList& ScreenshotName::extensions() {
    static const QStringList list{QStringLiteral("png"), QStringLiteral("jpg"),
                                  QStringLiteral("jpeg"), QStringLiteral("heic"),
                                  QStringLiteral("tiff")};
    return list;
}

bool ScreenshotName::matches(const QString& fileName) {
    // A decomposed é (e + U+0301) must match the precomposed one of the prefix.
    const QString name = fileName.normalized(QString::NormalizationForm_C);
    bool prefixed = false;
    for (const QString& prefix : prefixes())
        prefixed = prefixed || name.startsWith(prefix, Qt::CaseSensitive);
    if (!prefixed)
        return false;
    // Only the text after the last dot counts: "Screenshot 1.final.PNG" yields "png" and matches,
    // while a name with no dot is refused.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    return extensions().contains(name.mid(dot + 1).toLower());
}

} // namespace tandle
