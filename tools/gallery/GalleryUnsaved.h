#pragma once

#include "tandle/presentation/UnsavedSign.h"

#include <QPointer>
#include <QString>

namespace tandle::gallery {

// The sign a panel shows while the history can't be saved, over `view` where the panel puts it
// (the view tells, or the bottom centre), for as long as this lives.
class UnsavedSignShown {
public:
    UnsavedSignShown(QWidget& view, const QString& theme);
    ~UnsavedSignShown();
    UnsavedSignShown(const UnsavedSignShown&) = delete;
    UnsavedSignShown& operator=(const UnsavedSignShown&) = delete;

private:
    QPointer<UnsavedSign> sign_;
};

} // namespace tandle::gallery
