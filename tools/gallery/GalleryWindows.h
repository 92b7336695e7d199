#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tandle::gallery {

// Called with each window the gallery draws, just before it is drawn, and the picture it goes
// to. Checks that read every window of the gallery (the text scan) hook in here.
using WindowVisitor = std::function<void(QWidget& window, const QString& picture)>;
void setWindowVisitor(WindowVisitor visitor);
void visitWindow(QWidget& window, const QString& picture);

// The window and every open popup over it on one picture, on the window colour.
bool saveWindow(QWidget& window, const QString& path);

} // namespace tandle::gallery
