/*
 * Fills a store with sample clips, oldest first, by moving a fake clock forward between additions.
 * The rows that other code needs to find again are remembered by reading the id at the front of
 * the store straight after adding them, so such a read must stay directly behind its addition. Two
 * real files are written into the given folder, and one is deleted again once it has been
 * recorded.
 */
#include "GalleryHistory.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <fstream>

namespace tandle::gallery {

namespace {

// Draws a small landscape and encodes it as PNG in memory, so the image clip needs no file on
// disk.
ImageData screenshotPNG() {
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0x7FB3D5));
    sky.setColorAt(1, QColor(0xF5E6CA));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x4E7D4A));
    painter.setPen(Qt::NoPen);
    // Centred below the lower edge: it spans y 150 to 310, so only its top 50 rows show, as a
    // hill.
    painter.drawEllipse(QPoint(160, 230), 200, 80);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ImageData(png.begin(), png.end());
}

// Moves the clock first, then stores the text at the new time: 90 minutes advance it by 5,400
// seconds. A null bundle or name is stored as no value.
void add(HistoryStore& store, FakeClock& clock, double minutesLater, const std::string& text,
         const char* bundle, const char* name) {
    clock.advance(minutesLater * 60);
    store.addText(text, bundle ? std::optional<std::string>(bundle) : std::nullopt,
                  name ? std::optional<std::string>(name) : std::nullopt);
}

} // namespace

// The folder must already exist. The clock is not put back: it ends 807 minutes after the
// three-day step back, about 58.5 hours before its starting time.
GalleryItems fillHistory(HistoryStore& store, FakeClock& clock,
                         const std::filesystem::path& folder) {
    GalleryItems ids;
    const std::filesystem::path report = folder / "Quarterly report.pdf";
    std::ofstream(report) << "report";
    const std::filesystem::path gone = folder / "holiday-clip.mov";
    std::ofstream(gone) << "clip";
    clock.advance(-3 * 86400);

    add(store, clock, 0, "Привет! Встреча перенесена на четверг, 15:00.", "org.telegram.desktop",
        "Telegram");
    store.addFile(report, std::string("org.gnome.Nautilus"), std::string("Files"));
    store.addFile(gone, std::string("org.gnome.Nautilus"), std::string("Files"));
    ids.missingFile = store.items.get().front().id;
    // Removed only after addFile has seen it and its id is kept, which leaves a row whose file has
    // vanished.
    std::filesystem::remove(gone);
    add(store, clock, 90, "שלום עולם — הודעה בעברית מימין לשמאל", "org.gnome.TextEditor",
        "Text Editor");
    add(store, clock, 600, "The <b>bold</b> markup stays plain text here & so does &amp;.",
        "org.gnome.TextEditor", "Text Editor");
    ids.tagged = store.items.get().front().id;
    store.setItemFolder(store.items.get().front(), store.createTag("Work").id);
    // Seconds here, unlike the minutes given to add: five minutes pass.
    clock.advance(300);
    // The size label is passed as text and has to match what screenshotPNG draws.
    store.addImage(screenshotPNG(), std::string("com.apple.screencapture"),
                   std::string("Screenshot"), std::nullopt, std::string("320×200"));
    add(store, clock, 40,
        "Long notes wrap: lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
        "tempor incididunt ut labore et dolore magna aliqua.\nUt enim ad minim veniam, quis "
        "nostrud exercitation ullamco laboris.\nDuis aute irure dolor in reprehenderit. 🌱",
        "org.gnome.TextEditor", "Text Editor");
    ids.expanded = store.items.get().front().id;
    add(store, clock, 30, "rgba(231, 76, 60, 0.9)", "org.inkscape.Inkscape", "Inkscape");
    add(store, clock, 20, "git log --oneline | head -20", "org.gnome.Terminal", "Terminal");
    // Code and data keep their lines in every row.
    add(store, clock, 8,
        "#include <stdio.h>\r\n\r\nint add(int a, int b) {\r\n\treturn a + b;\r\n}\r\n",
        "org.gnome.TextEditor", "Text Editor");
    add(store, clock, 6,
        "{\n  \"name\" : \"tandle\",\n  \"b\" : [\n       true,\n       false\n  ]\n}",
        "org.gnome.Terminal", "Terminal");
    add(store, clock, 5, "See https://www.example.org/docs/getting-started for setup", "firefox",
        "Firefox");
    ids.highlighted = store.items.get().front().id;
    // A toggle, called once on a clip just added, so it turns the favourite mark on.
    store.toggleFavorite(store.items.get().front());
    // A clip with no known source application.
    add(store, clock, 2, "#2E8B57", nullptr, nullptr);
    add(store, clock, 1, "Meeting notes ✅ — ship on Friday 🚀", "org.gnome.TextEditor",
        "Text Editor");
    return ids;
}

} // namespace tandle::gallery
