#pragma once

#include <QAbstractButton>

#include <functional>

namespace tandle {

// The screenshot intake that a folder grant restarts: the folder-access object and the
// screenshot watcher stand behind these. Each may be absent.
struct ScreenshotIntake {
    // Runs the folder chooser; whether access is granted now.
    std::function<bool()> chooseFolder;
    std::function<bool()> isWatcherReady;
    std::function<void(bool)> setWatcherReady;
    std::function<void()> startFolderWatch;
    std::function<void(bool initial)> scanFolder;
    std::function<void()> ingestNewQueryResults;
};

// Asks for the screenshot folder and, once granted, restarts the intake: a first grant scans
// the folder as the initial scan, a later one imports what it finds. Shared with the settings.
void grantScreenshotFolderAccess(const ScreenshotIntake& intake);

// "Screenshot capture needs folder access" … "Grant": the whole row is the button.
class ScreenshotAccessBanner final : public QAbstractButton {
public:
    static inline const QString messageText =
        QStringLiteral("Screenshot capture needs folder access");
    static inline const QString grantText = QStringLiteral("Grant");

    explicit ScreenshotAccessBanner(QWidget* parent = nullptr);
    void setAccent(const QColor& accent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor accent_;
};

} // namespace tandle
