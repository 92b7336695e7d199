/*
 * Shows the unsaved sign on a view from construction to destruction, running a few rounds of
 * events so that pending layout is done.
 */
#include "GalleryUnsaved.h"

#include <QCoreApplication>

namespace tandle::gallery {

UnsavedSignShown::UnsavedSignShown(QWidget& view, const QString& theme)
    : sign_(new UnsavedSign(
          view, [&view] { return &view; }, [theme] { return ThemePalette::forSetting(theme); })) {
    sign_->setShown(true);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

UnsavedSignShown::~UnsavedSignShown() {
    delete sign_;
}

} // namespace tandle::gallery
