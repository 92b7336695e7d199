#pragma once

#include "../monitor/MonitorFixture.h"
#include "support/FakeSaveFileChooser.h"
#include "tandle/annotation/ImageAnnotatorView.h"

#include <QColor>
#include <QImage>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

namespace tandle::test {

// An editor among real parts: the clipboard monitor on a clipboard in memory, a history store in
// a temp folder, a scripted save chooser; toasts and closes are recorded.
struct AnnotatorFixture : MonitorFixture {
    FakeSaveFileChooser chooser;
    std::vector<std::pair<QString, double>> toastsShown;
    int closes = 0;
    std::unique_ptr<ImageAnnotatorView> view;

    ImageAnnotatorServices services() {
        return {clock,
                executor,
                *monitor,
                store,
                chooser,
                [this](const QString& message, double seconds) {
                    toastsShown.emplace_back(message, seconds);
                },
                [this] { ++closes; }};
    }

    static QImage image(int width, int height, const QColor& color = Qt::white) {
        QImage picture(width, height, QImage::Format_RGBA8888_Premultiplied);
        picture.fill(color);
        return picture;
    }

    ImageAnnotatorView& open(QImage picture = image(400, 300)) {
        view = std::make_unique<ImageAnnotatorView>(services(), std::nullopt, std::move(picture));
        view->show();
        view->activateWindow();
        view->setFocus();
        return *view;
    }
    AnnotationDocument& document() { return view->document(); }

    // A key through the window, as the window system delivers it (shortcuts included).
    void key(int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {},
             bool repeat = false) {
        QWindow* window = view->window()->windowHandle();
        QTest::simulateEvent(window, true, key, modifiers, text, repeat);
        QTest::simulateEvent(window, false, key, modifiers, text, repeat);
        executor.runMain();
    }

    std::size_t recorded() const { return store.items.get().size(); }
};

} // namespace tandle::test
