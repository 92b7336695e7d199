/*
 * Photographs the preview window showing texts, a link, a picture, files and nothing at all. Each
 * group of pictures builds a PreviewScene with its own temporary folder, store, model and window,
 * so a toast or an edit cannot leak into the next group. Within a group the order matters, because
 * later pictures build on the state left by earlier ones. An item is loaded into the model, then
 * save runs the queued work and draws the window. Failed saves are counted and do not stop the
 * run.
 */
#include "GalleryPreview.h"

#include "GalleryLinks.h"
#include "GalleryWindows.h"

#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/platform/Workspace.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/preview/QuickLookViewModel.h"
#include "tandle/preview/QuickLookWindowView.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <fstream>

namespace tandle::gallery {

namespace {

// Member order matters: each member uses ones declared above it, and destruction runs in reverse.
// The window goes before the model, cache and workspace it uses, and the temporary folder goes
// last, after the store that lives in it.
struct PreviewScene {
    QTemporaryDir dir;
    FakeClock clock;
    ManualExecutor executor{&clock};
    HistoryStore store{std::filesystem::path(dir.path().toStdString()) / "history",
                       HistoryStore::noLimit, executor, clock};
    PreparedLinkFetcher fetcher{executor};
    WebMetadataCache cache{{executor, clock, fetcher, QString()}};
    QuietWorkspace workspace;
    QuickLookViewModel model{store, executor};
    std::unique_ptr<QuickLookWindowView> view;

    explicit PreviewScene(const QString& theme) {
        // A fixed moment, set before anything is stored, so times do not vary between runs.
        clock.set(Date{1'765'700'000});
        QuickLookViewServices services(cache, workspace);
        // Captures a copy, since the constructor's reference may be gone when the window asks for
        // the theme.
        services.appTheme = [theme] { return theme; };
        view = std::make_unique<QuickLookWindowView>(model, services);
        view->resize(560, 420);
        view->show();
    }

    // Stores the text and returns the item as the store holds it, read from the front once the
    // queued work is done. For "Notes" the source becomes org.example.Notes.
    ClipboardItem text(const std::string& body, const char* app, bool favourite = false) {
        store.addText(body, std::string("org.example.") + app, std::string(app));
        executor.drain();
        ClipboardItem item = store.items.get().front();
        if (favourite) {
            store.toggleFavorite(item);
            // Read again, because the copy taken before the toggle does not carry the favourite
            // mark.
            item = store.items.get().front();
        }
        return item;
    }

    bool save(const QString& path) {
        // Main-queue work and Qt events can each give rise to the other, so they alternate. The
        // prepared link page, for one, is delivered by runMain and painted by the events that
        // follow.
        for (int i = 0; i < 4; ++i) {
            executor.runMain();
            QApplication::processEvents();
        }
        visitWindow(*view, path);
        // The card on the desktop's window colour, as the panel shows it.
        QPixmap shot(view->size() + QSize(24, 24));
        // Slightly darker than the window colour, so that the card's edge stands out against the
        // margin.
        shot.fill(QApplication::palette().color(QPalette::Window).darker(115));
        QPainter painter(&shot);
        view->render(&painter, QPoint(12, 12));
        painter.end();
        return shot.save(path);
    }
};

// Writes the picture into the folder and returns its path, which is good only while that folder
// object lives.
QString picturePath(const QTemporaryDir& dir) {
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient dusk(0, 0, 1600, 1000);
    dusk.setColorAt(0, QColor(0xF3, 0xB5, 0x62));
    dusk.setColorAt(1, QColor(0x43, 0x68, 0x50));
    painter.fillRect(image.rect(), dusk);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("Screenshot 2026-12-14.png"));
    image.save(path);
    return path;
}

} // namespace

int savePreviewShots(const QString& stem, const QString& theme) {
    int failures = 0;
    // Turns the name "text" into stem-preview-text.png and adds one to the count when writing
    // fails.
    const auto save = [&](PreviewScene& scene, const char* name) {
        failures += !scene.save(stem + "-preview-" + QLatin1String(name) + ".png");
    };
    {
        PreviewScene scene(theme);
        scene.model.loadItem(
            scene.text("Notes for Friday — שלום 👋\nAgenda: https://example.org/agenda/2026\n"
                       "Colour of the new sign: #7EA88B",
                       "Notes", true),
            std::nullopt, {});
        save(scene, "text");
        // Needs the item loaded above. The draft is set after editing begins, so the picture shows
        // the new text and not the stored one.
        scene.model.beginEditing({}, false);
        scene.model.editText.set("NOTES FOR FRIDAY\nAgenda moved to Monday.");
        scene.model.showToast(QStringLiteral("Applied UPPERCASE"));
        save(scene, "edit");
    }
    {
        // The refusal to edit a text too long for it, read whole in the card at its usual width
        // and at its narrowest, clear of the header's controls.
        PreviewScene scene(theme);
        scene.model.loadItem(scene.text("A long export, shown here by its beginning.", "Terminal"),
                             std::nullopt, {});
        // Raised directly: the stored text is short, and only the message is made for the large
        // figure.
        scene.model.showToast(tooLongToEditMessage(52'428'800));
        save(scene, "too-long-to-edit");
        // Shrinks the same window from 560×420 with no second toast raised, so both widths show
        // one message.
        scene.view->resize(400, 300);
        save(scene, "too-long-to-edit-narrow");
    }
    {
        // Prose on one long line wraps between words; a word wider than a line is broken.
        PreviewScene scene(theme);
        std::string prose;
        // Whole passages are added until the text has at least 1,400 bytes. Cyrillic letters take
        // two bytes each in UTF-8, so it has fewer characters than that.
        while (prose.size() < 1'400)
            prose += "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                     "tempor incididunt ut labore. The quick brown fox jumps over the lazy dog; "
                     "Съешь же ещё этих мягких французских булок. ";
        prose += "https://example.org/a/very/long/address/without/any/space/in/it/that/runs/past/"
                 "the/edge/of/the/preview/window/and/on/and/on and a few words after it.";
        scene.model.loadItem(scene.text(prose, "Text Editor"), std::nullopt, {});
        save(scene, "text-prose");
    }
    {
        // A log of 250,000 characters: its first 100,000 under the notice, wrapped.
        PreviewScene scene(theme);
        std::string log;
        // The seconds run from 10 to 59 and so keep two digits: n = 49 gives 59, n = 50 gives 10.
        // The text is plain ASCII, so its size in bytes is its length in characters, and it ends
        // on a whole line.
        for (int n = 1; log.size() < 250'000; ++n)
            log += "2026-12-15 09:14:" + std::to_string(10 + n % 50) + " INFO request " +
                   std::to_string(n) + " served path=/api/v1/items?page=" + std::to_string(n % 7) +
                   " status=200 ms=" + std::to_string(n % 90) + "\n";
        scene.model.loadItem(scene.text(log, "Terminal"), std::nullopt, {});
        save(scene, "text-large");
    }
    {
        PreviewScene scene(theme);
        scene.model.loadItem(scene.text("https://example.org/tandle", "Browser"), std::nullopt, {});
        save(scene, "link");
    }
    {
        PreviewScene scene(theme);
        const QString picture = picturePath(scene.dir);
        // Built by hand and given straight to the model, without passing through the store; the
        // picture's path goes along as the second argument.
        ClipboardItem image;
        image.kind = ItemKind::image;
        image.originalPath = picture.toStdString();
        image.sourceBundleID = "com.apple.screencapture";
        image.sourceAppName = "Screenshot";
        image.createdAt = scene.clock.now();
        scene.model.loadItem(image, std::filesystem::path(picture.toStdString()), {});
        save(scene, "image");
        // Nothing is written at this path: the name and the size shown come from the fields set
        // here.
        ClipboardItem file;
        file.kind = ItemKind::file;
        file.filePath = "/home/ana/Documents/Quarterly report — Q4.pdf";
        file.fileName = "Quarterly report — Q4.pdf";
        file.fileSize = 2'480'000;
        file.sourceAppName = "Files";
        file.createdAt = scene.clock.now();
        scene.model.loadItem(file, std::nullopt, {});
        save(scene, "file");
        // A name and a path far wider than the card: wrapped, the path cut with "…".
        file.fileName = "Quarterly_report_Q4_2026_final_reviewed_by_finance_and_legal_"
                        "signed_copy_for_the_board_meeting_in_January_v12.pdf";
        // Must follow the new name, which it reads to end the path.
        file.filePath = "/home/ana/Documents/Finance/2026/Quarterly/Board/Drafts/" + *file.fileName;
        scene.model.loadItem(file, std::nullopt, {});
        save(scene, "file-long");
        // Loading no item replaces the long file and leaves the window in its empty state.
        scene.model.loadItem(std::nullopt, std::nullopt, {});
        save(scene, "empty");
    }
    return failures;
}

} // namespace tandle::gallery
