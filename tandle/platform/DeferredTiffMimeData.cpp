/*
 * Advertises TIFF through formats() and hasFormat() without producing it, and runs the maker on
 * the first retrieveData() call for that type.
 */
#include "tandle/platform/DeferredTiffMimeData.h"

#include "tandle/platform/Clipboard.h"

namespace tandle {

DeferredTiffMimeData::DeferredTiffMimeData(std::function<QByteArray()> makeTiff)
    : makeTiff_(std::move(makeTiff)) {}

QStringList DeferredTiffMimeData::formats() const {
    QStringList list = QMimeData::formats();
    const QString tiff = QString::fromLatin1(clipboard_types::tiff);
    if (!list.contains(tiff)) {
        // After the PNG, so a reader that takes the first image type it knows takes that.
        const qsizetype png = list.indexOf(QString::fromLatin1(clipboard_types::png));
        // With PNG at index 1 TIFF goes in at 2; without PNG it goes last.
        list.insert(png < 0 ? list.size() : png + 1, tiff);
    }
    return list;
}

bool DeferredTiffMimeData::hasFormat(const QString& mimeType) const {
    return mimeType == QLatin1String(clipboard_types::tiff) || QMimeData::hasFormat(mimeType);
}

QVariant DeferredTiffMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    if (mimeType != QLatin1String(clipboard_types::tiff))
        return QMimeData::retrieveData(mimeType, type);
    // Tests whether a result was stored, not whether it has bytes, so an empty result is kept too
    // and the maker isn't run again.
    if (!tiff_)
        tiff_ = makeTiff_ ? makeTiff_() : QByteArray();
    return *tiff_;
}

} // namespace tandle
