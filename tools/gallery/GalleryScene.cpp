/*
 * Builds one popover over a temporary history and paints it, with its open popups, into an image
 * file. The constructor stores the theme and any fixture items before it creates the layout, so
 * the first paint already finds them. settle() alternates executor drains with event handling, and
 * save() calls it again before measuring. Drawing works in panel coordinates, shifted by the
 * canvas's own corner.
 */
#include "GalleryScene.h"

#include "GalleryWindows.h"

#include "tandle/popover/PopoverPieceSet.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace tandle::gallery {

namespace {

constexpr int margin = 10;

} // namespace

QPalette schemePalette(bool dark) {
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    QPalette palette = fusion->standardPalette();
    if (!dark)
        return palette;
    // The six-digit values give opaque colours, and setColor() without a colour group sets active,
    // inactive and disabled alike. Roles not named here keep the Fusion colour.
    const QColor window(0x2B2B2B), text(0xE8E8E8), base(0x1F1F1F);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x3D8EE0));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8A8A8A));
    return palette;
}

Scene::Scene(const QString& theme, bool fill) {
    defaults->set("appTheme", theme);
    if (fill) {
        ids = fillHistory(store, clock, std::filesystem::path(dir.path().toStdString()));
        quiet.missing.insert(ids.missingFile);
    }
    executor.drain();
    model.viewAppeared();
    // The callbacks capture this scene, so it must stay at its address. The time handed over runs
    // 30 seconds ahead of the scene's clock.
    layout = std::make_unique<PopoverLayout>(
        PopoverLayoutServices{env,
                              *defaults,
                              {},
                              [this] { return access; },
                              [this] { return clock.now().addingSeconds(30); },
                              popoverPieces({rowActions, *defaults, tags, {}, {}, {}})});
    // High on the screen, as under the panel's icon, so popups open downwards.
    layout->move(40, -popoverHeight + 120);
    layout->show();
    settle();
}

void Scene::settle() {
    for (int i = 0; i < 4; ++i) {
        executor.drain();
        QCoreApplication::processEvents();
    }
}

bool Scene::save(const QString& path, bool classic, bool wholeScreen) {
    settle();
    visitWindow(*layout, path);
    const QPoint origin = layout->mapToGlobal(QPoint(0, 0));
    QRect canvas(0, 0, popoverWidth, popoverHeight);
    std::vector<QWidget*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() == Qt::Popup) {
            popups.push_back(widget);
            // Popup geometry is global: with the panel at (40, 10), a popup at (60, 200) moves to
            // (20, 190). One reaching left of or above the panel makes the canvas corner negative.
            canvas |= widget->geometry().translated(-origin);
        }
    canvas.adjust(-margin, -margin, margin, margin);
    if (wholeScreen)
        canvas = layout->screen()->availableGeometry().translated(-origin);

    QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x8C9AA6)); // the desktop behind the panel
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-canvas.topLeft());
    if (classic) {
        // The panel's own background, which the classic theme lets show.
        QPainterPath panel;
        panel.addRoundedRect(QRectF(0, 0, popoverWidth, popoverHeight), popoverCornerRadius,
                             popoverCornerRadius);
        painter.fillPath(panel, QApplication::palette().color(QPalette::Window));
    }
    // A graphics effect inside (a row's fade) is drawn in device coordinates: the offset goes to
    // render(), not to the painter, or the effect's part is cut.
    painter.resetTransform();
    // DrawChildren alone leaves out the layout's own background, so the desktop colour or the
    // classic fill shows through. A canvas corner of (-10, -10) puts the panel at pixel (10, 10).
    layout->render(&painter, -canvas.topLeft(), QRegion(), QWidget::DrawChildren);
    for (QWidget* popup : popups)
        popup->render(&painter, popup->geometry().topLeft() - origin - canvas.topLeft(), QRegion(),
                      QWidget::DrawChildren);
    painter.end();
    return image.save(path);
}

} // namespace tandle::gallery
