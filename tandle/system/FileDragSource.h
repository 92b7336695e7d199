#pragma once

#include "tandle/system/DragSourceView.h"

#include <QUrl>

namespace tandle {

// Drags a copied file as its file URL, whether or not the file is still there.
class FileDragSource final : public DragSourceView {
public:
    static constexpr int imagePoints = 48;

    explicit FileDragSource(QWidget* parent = nullptr) : DragSourceView(parent) {}

    std::optional<QUrl> fileURL;

    std::optional<DragPayload> makeDrag() override;
};

} // namespace tandle
