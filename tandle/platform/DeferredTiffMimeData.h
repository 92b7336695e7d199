#pragma once

#include <QMimeData>

#include <functional>
#include <optional>

namespace tandle {

// Clipboard data that lists TIFF among its formats but makes it only when a reader asks for it,
// once; the other formats are set as usual.
class DeferredTiffMimeData final : public QMimeData {
public:
    explicit DeferredTiffMimeData(std::function<QByteArray()> makeTiff);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::function<QByteArray()> makeTiff_;
    mutable std::optional<QByteArray> tiff_;
};

} // namespace tandle
