#pragma once

#include "app/presentation/RecordingServices.h"
#include "support/FakeFocus.h"
#include "support/FakeLinkFetcher.h"
#include "support/FakeWorkspace.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/preview/QuickLookPanel.h"
#include "tandle/preview/QuickLookWindowController.h"
#include "tandle/preview/TextEditorPanel.h"
#include "tandle/preview/TextEditorWindowController.h"

#include <QCoreApplication>
#include <QImage>

#include <fstream>

namespace tandle::test {

// The preview and the text editor on a real history store in a temp folder, a made-up
// 1440 × 900 desktop (y up), the manual main queue; the clipboard, the panels and the files
// behind items recorded (RecordingServices).
struct PreviewFixture : PresentationFixture {
    FakeWindowSystem windows;
    FakeLinkFetcher fetcher;
    // Memory only: the records a test feeds never reach the disk.
    WebMetadataCache linkPreviews{{executor, clock, fetcher, QString()}};
    FakeWorkspace workspace;
    std::vector<std::string> hidden;
    std::vector<std::string> annotated;
    QuickLookWindowController preview{{store, executor, windows, services, services},
                                      viewServices()};
    TextEditorWindowController editor{{store, executor, windows, preview, {}}};
    QuickLookViewModel& model = preview.viewModel();

    QuickLookViewServices viewServices() {
        QuickLookViewServices view{linkPreviews, workspace};
        view.hidePanels = [this](bool reactivate) {
            hidden.push_back(reactivate ? "reactivate" : "stay");
        };
        view.showAnnotator = [this](const ClipboardItem& item, const QImage& image) {
            annotated.push_back(labelOf(item) + " " + std::to_string(image.width()));
        };
        return view;
    }

    // A text recorded by the store, as its window holds it.
    ClipboardItem text(const std::string& body) {
        addTexts({body});
        return itemWithText(body);
    }

    // A PNG of the given size written to the temp folder.
    std::filesystem::path pngFile(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const std::filesystem::path file = dir / name;
        image.save(QString::fromStdString(file.string()), "PNG");
        return file;
    }

    // A file that claims to be a picture and is not one.
    std::filesystem::path brokenImageFile(const std::string& name) {
        const std::filesystem::path file = dir / name;
        std::ofstream(file) << "not a picture";
        return file;
    }

    static ClipboardItem imageItem(const std::optional<std::string>& originalPath = std::nullopt) {
        ClipboardItem item;
        item.kind = ItemKind::image;
        item.imageFilename = "picture.png";
        item.originalPath = originalPath;
        return item;
    }

    static ClipboardItem fileItem(const std::string& path) {
        ClipboardItem item;
        item.kind = ItemKind::file;
        item.filePath = path;
        item.fileName = std::filesystem::path(path).filename().string();
        return item;
    }

    // The preview's top-left corner as placed, in window-system pixels.
    QPoint previewPosition() const { return preview.windowIfBuilt()->pos(); }

    void settle() {
        for (int i = 0; i < 3; ++i) {
            executor.runMain();
            QCoreApplication::processEvents();
        }
    }
};

} // namespace tandle::test
