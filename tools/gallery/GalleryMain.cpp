// Renders the popover offscreen over a fixture history, in both themes and both colour schemes,
// into PNG files: tandle-gallery [output folder].
#include "GalleryHistory.h"
#include "GalleryServices.h"

#include "core/paste/PasteStack.h"
#include "core/support/ManualExecutor.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/popover/HistoryRowActions.h"
#include "tandle/popover/PopoverHistoryList.h"
#include "tandle/popover/PopoverLayout.h"
#include "tandle/popover/PopoverModel.h"
#include "tandle/popover/PopoverPieceSet.h"
#include "tandle/popover/RowContent.h"
#include "tandle/presentation/ItemActions.h"
#include "tandle/system/ThumbnailCache.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <cstdio>

using namespace tandle;

namespace {

QPalette schemePalette(bool dark) {
    QPalette palette = QStyleFactory::create("Fusion")->standardPalette();
    if (!dark)
        return palette;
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

// A dashed box naming a piece that another part of the popover draws.
class StandIn final : public QWidget {
public:
    StandIn(const QString& name, int height, QWidget* parent) : QWidget(parent), name_(name) {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor ink = palette().color(QPalette::WindowText);
        ink.setAlphaF(0.35f);
        painter.setPen(QPen(ink, 1, Qt::DashLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont font;
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, name_);
    }

private:
    QString name_;
};

// The real bars, and stand-ins for the pieces still to come.
PopoverPieces galleryPieces(HistoryRowActions& rows, UserDefaults& defaults) {
    auto piece = [](const QString& name, int height) {
        return [name, height](QWidget* parent) { return new StandIn(name, height, parent); };
    };
    PopoverPieces pieces = popoverPieces({rows, defaults, {}, {}, {}});
    pieces.tagBar = piece("tag bar", 24);
    return pieces;
}

struct Scene {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(dir.filePath(QStringLiteral("settings.ini")));
    FakeClock clock;
    ManualExecutor executor{&clock};
    HistoryStore store{std::filesystem::path(dir.path().toStdString()) / "history",
                       HistoryStore::noLimit, executor, clock};
    PasteStack pasteStack;
    gallery::QuietServices quiet;
    ItemActions actions{store, *defaults, executor,
                        ItemActions::Services{quiet, quiet, quiet, quiet, quiet, quiet}};
    PopoverModel model{store, pasteStack, *defaults, executor, actions};
    HistoryRowActions rowActions{
        model, actions, store, *defaults,
        RowHooks{{}, {}, [this](const ClipboardItem& i) { return quiet.missing.count(i.id) > 0; }}};
    ThumbnailCache thumbnails;
    RowEnvironment env{rowActions, executor, thumbnails, nullptr};
    bool access = true;
    std::unique_ptr<PopoverLayout> layout;
    gallery::GalleryItems ids;

    Scene(const QString& theme, bool fill) {
        defaults->set("appTheme", theme);
        if (fill) {
            ids =
                gallery::fillHistory(store, clock, std::filesystem::path(dir.path().toStdString()));
            quiet.missing.insert(ids.missingFile);
        }
        executor.drain();
        model.viewAppeared();
        layout = std::make_unique<PopoverLayout>(
            PopoverLayoutServices{env,
                                  *defaults,
                                  {},
                                  [this] { return access; },
                                  [this] { return clock.now().addingSeconds(30); },
                                  galleryPieces(rowActions, *defaults)});
        layout->show();
        settle();
    }

    void settle() {
        for (int i = 0; i < 4; ++i) {
            executor.drain();
            QCoreApplication::processEvents();
        }
    }

    bool save(const QString& path, bool classic) {
        settle();
        QImage image(popoverWidth + 20, popoverHeight + 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x8C9AA6)); // the desktop behind the panel
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (classic) {
            // The panel's own background, which the classic theme lets show.
            QPainterPath panel;
            panel.addRoundedRect(QRectF(10, 10, popoverWidth, popoverHeight), popoverCornerRadius,
                                 popoverCornerRadius);
            painter.fillPath(panel, QApplication::palette().color(QPalette::Window));
        }
        layout->render(&painter, QPoint(10, 10), QRegion(), QWidget::DrawChildren);
        painter.end();
        return image.save(path);
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);
    int failures = 0;
    for (const QString& theme : {QStringLiteral("tandleCream"), QStringLiteral("systemClassic")}) {
        for (const bool dark : {false, true}) {
            QApplication::setPalette(schemePalette(dark));
            const QString stem = out + "/" + theme + (dark ? "-dark" : "-light");
            const bool classic = theme == QStringLiteral("systemClassic");
            {
                Scene scene(theme, true);
                scene.model.update([&](PopoverState& s) {
                    s.selectedID = scene.ids.highlighted;
                    s.hoveredID = scene.store.items.get().front().id;
                });
                failures += !scene.save(stem + "-list.png", classic);
                scene.layout->historyList()->scrollToRow(scene.ids.missingFile);
                failures += !scene.save(stem + "-list-end.png", classic);

                scene.model.update([&](PopoverState& s) {
                    s.hoveredID.reset();
                    s.selectedID.reset();
                    s.expandedIDs.insert(scene.ids.expanded);
                    s.isSelecting = true;
                    s.staging.togglePick(scene.ids.expanded);
                    s.staging.togglePick(scene.ids.tagged);
                });
                scene.layout->historyList()->scrollToRow(scene.ids.expanded);
                failures += !scene.save(stem + "-picking.png", classic);

                scene.pasteStack.start({scene.store.items.get()[0], scene.store.items.get()[1]},
                                       false);
                scene.model.refreshStackState();
                failures += !scene.save(stem + "-stack.png", classic);
                scene.pasteStack.cancel();
                scene.model.refreshStackState();

                scene.model.endPicking();
                scene.model.update([&](PopoverState& s) {
                    s.expandedIDs.clear();
                    s.transformItem = scene.store.items.get().front();
                });
                failures += !scene.save(stem + "-transform.png", classic);
            }
            {
                Scene empty(theme, false);
                empty.access = false;
                empty.model.update([](PopoverState& s) { s.noteDraft = std::string(); });
                failures += !empty.save(stem + "-empty.png", classic);
            }
        }
    }
    std::printf("wrote the gallery to %s\n", qPrintable(out));
    return failures == 0 ? 0 : 1;
}
