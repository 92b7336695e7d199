#include "GalleryUnsaved.h"

#include <QCoreApplication>

namespace tandle::gallery {

UnsavedSignShown::UnsavedSignShown(QWidget& view, const QString& theme)
    : sign_(UnsavedSign::over(view, &view, [theme] { return ThemePalette::forSetting(theme); })) {
    sign_->setShown(true);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

UnsavedSignShown::~UnsavedSignShown() {
    delete sign_;
}

} // namespace tandle::gallery
