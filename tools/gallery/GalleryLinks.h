#pragma once

#include "core/support/Executor.h"
#include "tandle/links/LinkMetadataFetcher.h"
#include "tandle/platform/Workspace.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdint>

namespace tandle::gallery {

// The link cards' seams for the gallery.

// Answers every link at once with the same prepared page: the gallery never goes online.
class PreparedLinkFetcher final : public LinkMetadataFetcher {
public:
    // Keeps a reference, so the executor must outlive the fetcher.
    explicit PreparedLinkFetcher(Executor& executor) : executor_(executor) {}
    // The completion is posted, not called here, so the caller holds its ticket before the answer
    // arrives. Tickets count up from 1, and the page repeats the address it was asked for.
    std::uint64_t fetch(const QString& url, Completion done) override {
        FetchedLinkMetadata page;
        page.title = QStringLiteral("Tandle — a calm clipboard for the desktop");
        page.resolvedUrl = url;
        page.icon = icon();
        page.image = hero();
        executor_.postMain([done = std::move(done), page] { done(page); });
        return ++ticket_;
    }
    // Withdraws nothing: a completion already posted still runs.
    void cancel(std::uint64_t) override {}

private:
    static QImage icon() {
        // A new QImage holds undefined pixels; the transparent fill keeps the corners outside the
        // rounded square clear.
        QImage image(64, 64, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x43, 0x68, 0x50));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(0, 0, 64, 64), 14, 14);
        painter.setBrush(QColor(0xF3, 0xB5, 0x62));
        painter.drawEllipse(QRectF(18, 18, 28, 28));
        return image;
    }
    static QImage hero() {
        QImage image(1200, 630, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 630);
        sky.setColorAt(0, QColor(0xDC, 0xE8, 0xE0));
        sky.setColorAt(1, QColor(0x7E, 0xA8, 0x8B));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(0x43, 0x68, 0x50));
        painter.setPen(Qt::NoPen);
        // Both hills run past the picture and are clipped. They span x -200 to 700 and 500 to
        // 1500, overlapping in the middle.
        painter.drawEllipse(QRectF(-200, 420, 900, 500));
        painter.drawEllipse(QRectF(500, 460, 1000, 500));
        return image;
    }
    Executor& executor_;
    std::uint64_t ticket_ = 0;
};

// Empty optionals, null images and false tell callers that no application, icon or launch is
// available.
class QuietWorkspace final : public Workspace {
public:
    void openURL(const QUrl&) override {}
    std::optional<LaunchCommand> terminalApplication() override { return std::nullopt; }
    std::optional<LaunchCommand> textEditorApplication() override { return std::nullopt; }
    bool launchApplication(const LaunchCommand&) override { return false; }
    void selectFile(const QString&, const QString&) override {}
    QImage runningApplicationIcon(const QString&) override { return {}; }
    QImage installedApplicationIcon(const QString&) override { return {}; }
};

} // namespace tandle::gallery
