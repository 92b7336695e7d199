/*
 * Draws the onboarding window, the paste stack panel, the image annotator and the desktop widget
 * into image files. Each function builds its window from real view classes over a temporary folder
 * and services that do nothing, brings it to the wanted state, saves it and returns how many
 * pictures failed. Queued work is run by draining a manual executor, while fades need real time
 * and an event loop. Objects are declared before the views that refer to them, so that they
 * outlive those views.
 */
#include "GalleryShell.h"

#include "GalleryHistory.h"
#include "GalleryWindows.h"

#include "core/paste/PasteStack.h"
#include "core/store/HistoryStore.h"
#include "core/support/Clock.h"
#include "core/support/ManualExecutor.h"
#include "tandle/annotation/ImageAnnotatorView.h"
#include "tandle/platform/AccessibilityTrust.h"
#include "tandle/platform/Clipboard.h"
#include "tandle/platform/FrontmostApplication.h"
#include "tandle/platform/GlobalHotkeys.h"
#include "tandle/platform/SaveFileChooser.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/settings/FlatKeyCap.h"
#include "tandle/settings/ShortcutRecorderView.h"
#include "tandle/shell/OnboardingFlow.h"
#include "tandle/shell/OnboardingServices.h"
#include "tandle/shell/OnboardingView.h"
#include "tandle/system/AccessibilityAccess.h"
#include "tandle/system/ClipboardMonitor.h"
#include "tandle/system/HotkeyCenter.h"
#include "tandle/system/PasteStackHUDController.h"
#include "tandle/system/PasteStackHUDView.h"
#include "tandle/toast/ToastPresenter.h"
#include "widget/TandleWidget.h"
#include "widget/WidgetAutostart.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

namespace tandle::gallery {

namespace {

// The services behind the windows, with nothing behind them: the gallery only draws.
struct Quiet final : AccessibilityTrust,
                     GlobalHotkeys,
                     OnboardingScreenshotFolder,
                     OnboardingScreenshotWatcher,
                     Clipboard,
                     FrontmostApplication,
                     SaveFileChooser {
    // Handed out by hasAccess(), so onboarding is drawn with no screenshot folder granted.
    Published<bool> folder{false};

    // The settings pictures answer true here; onboarding is drawn with the accessibility
    // permission still to be given.
    bool isTrusted() override { return false; }
    std::optional<Registration> registerHotkey(HotkeyChord, HotkeyId, HotkeyPress) override {
        return 1;
    }
    void unregisterHotkey(Registration) override {}
    Published<bool>& hasAccess() override { return folder; }
    void restoreBookmark() override {}
    bool chooseFolder() override { return false; }
    void startFolderWatch() override {}
    void scanFolder(bool) override {}
    bool isReady() const override { return false; }
    void setReady(bool) override {}
    void ingestNewQueryResults() override {}
    // The count stays at 0, so code that compares it with an earlier reading finds no new
    // clipboard content. readContents() likewise drops its callback.
    std::int64_t changeCount() const override { return 0; }
    void readContents(std::chrono::milliseconds, ReadDone) override {}
    void clear() override {}
    void write(const ClipboardWrite&) override {}
    bool ownsClipboard() const override { return false; }
    std::optional<FrontApplication> current() override { return std::nullopt; }
    std::optional<QString> chooseSaveFile(const SaveFileRequest&, QWidget*) override {
        return std::nullopt;
    }
};

// The folder, settings, clock, executor and store that the windows share. Members are built in
// this order because each later one uses earlier ones: the settings file and the history lie in
// dir, the executor takes the clock, and the store takes both. Destruction runs in reverse, so the
// folder is removed last.
struct Home {
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults =
        UserDefaults::openFile(dir.filePath(QStringLiteral("settings.ini")));
    FakeClock clock;
    ManualExecutor executor{&clock};
    HistoryStore store{std::filesystem::path(dir.path().toStdString()) / "history",
                       HistoryStore::noLimit, executor, clock};
    Quiet quiet;

    explicit Home(const QString& theme) {
        defaults->set(QStringLiteral("appTheme"), theme);
        // Loaded here, so callers can fill the store or hand it to a view straight away.
        store.load();
    }
};

// Paints a picture for the annotator to open: a gradient with a pale rectangle in its middle. The
// rectangle's corner follows from the sizes: (720 - 600) / 2 = 60 and (420 - 340) / 2 = 40.
QImage screenshot() {
    QImage image(720, 420, QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 720, 420);
    sky.setColorAt(0, QColor(0x6A9FD8));
    sky.setColorAt(1, QColor(0xC9A7E0));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(60, 40, 600, 340), QColor(0xF7F7F5));
    painter.end();
    return image;
}

} // namespace

int saveOnboardingShots(const QString& stem, const QString& theme) {
    Home home(theme);
    AccessibilityAccess accessibility(home.quiet, home.executor);
    HotkeyCenter hotkey(*home.defaults, home.quiet, home.executor);
    OnboardingServices services;
    services.hidePanels = [] {};
    services.screenshotFolder = &home.quiet;
    services.screenshotWatcher = &home.quiet;
    // The recorder the program plugs in, as on the settings' Shortcuts page.
    services.makeShortcutRecorder = [&hotkey, &home](QWidget* parent) -> QWidget* {
        // The parent widget owns the recorder and deletes it. The captured hotkey centre and home
        // are declared before the view, so they are still alive when that happens.
        return new ShortcutRecorderView(hotkey, home.executor, parent);
    };
    OnboardingFlow flow(accessibility, services, [] {});
    OnboardingView view(flow, *home.defaults, &hotkey);
    view.show();
    int failures = 0;
    for (const auto& [step, name] : {std::pair{OnboardingStep::welcome, "welcome"},
                                     std::pair{OnboardingStep::utilities, "utilities"},
                                     std::pair{OnboardingStep::permissions, "permissions"}}) {
        // Sets the step directly instead of going through the flow's buttons, so each page can be
        // drawn whatever the one before it would ask for.
        flow.currentStep.set(step);
        home.executor.drain();
        // The page's short fade-in.
        QElapsedTimer fade;
        // The fade follows real time, so this waits 400 ms while handling events; a picture taken
        // sooner could show a half-transparent page.
        fade.start();
        while (fade.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        failures += !saveWindow(view, stem + QStringLiteral("-onboarding-") + name + ".png");
        if (step != OnboardingStep::welcome)
            continue;
        // The recorder halfway: Ctrl pressed and let go on the modifier cap, the key cap next.
        auto* recorder = view.page()->findChild<ShortcutRecorderView*>();
        // Without a recorder on the page, the recording picture is skipped and not counted as a
        // failure.
        if (!recorder)
            continue;
        recorder->modifierCap().click();
        // The press carries the Ctrl modifier and the release carries none, as with a real key.
        // sendEvent() delivers at once and takes no ownership, so both events can live on the
        // stack and are handled before the picture is taken.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(&view, &press);
        QApplication::sendEvent(&view, &release);
        failures += !saveWindow(view, stem + QStringLiteral("-onboarding-welcome-recording.png"));
        // Stops the recording before the next step replaces the page.
        recorder->model().cancel();
    }
    return failures;
}

int saveStackPanelShots(const QString& stem, const QString& theme) {
    Home home(theme);
    fillHistory(home.store, home.clock, std::filesystem::path(home.dir.path().toStdString()));
    home.executor.drain();
    PasteStack stack;
    // The panel as the program wires it; the gallery decodes thumbnails on the spot.
    const PasteStackHUDView::Services thumbnails{
        [&home](const ClipboardItem& item) -> std::optional<QString> {
            // An item without an image path gives nullopt, so no thumbnail is asked for on its
            // behalf.
            const auto path = home.store.imageURL(item);
            return path ? std::optional(QString::fromStdString(path->string())) : std::nullopt;
        },
        [](const QUrl& url, int height) {
            const QPixmap picture(url.toLocalFile());
            // A file that cannot be read gives a null pixmap, which is passed on unscaled.
            // Otherwise the width follows the height: 720 by 420 at height 42 becomes 72 by 42.
            return picture.isNull() ? picture
                                    : picture.scaledToHeight(height, Qt::SmoothTransformation);
        }};
    PasteStackHUDController controller(
        stack, *home.defaults,
        PasteStackHUDServices{[](const ClipboardItem&) { return true; },
                              [](const ClipboardItem&) {}, [] {}, [] {}},
        thumbnails);
    // A reference to the store's own list, so the store must not change while it is in use. Items
    // 0 to 6 are read below, which needs a fixture of at least seven.
    const std::vector<ClipboardItem>& items = home.store.items.get();
    int failures = 0;
    for (const bool loops : {false, true}) {
        stack.start({items[0], items[1], items[2], items[3], items[4], items[5], items[6]}, loops);
        // Moves two entries on, so the panel is drawn partway through the stack rather than at its
        // start.
        for (int i = 0; i < 2; ++i)
            stack.next();
        // Brings the controller up to date with the stack before a view is built on it. Each round
        // makes a new view, so nothing carries over from the last picture.
        controller.refresh();
        PasteStackHUDView view(controller, *home.defaults, thumbnails);
        view.show();
        failures += !saveWindow(view, stem + QStringLiteral("-stack-panel") +
                                          (loops ? "-loop" : "") + ".png");
        stack.cancel();
    }
    // The card as tall as a stack of one and of five: its list 54 and 230 high.
    for (const auto& [count, name] : {std::pair{1, "one"}, std::pair{5, "five"}}) {
        // Copies the first items of the history: a count of 1 takes item 0, and 5 takes items 0 to
        // 4.
        stack.start(std::vector<ClipboardItem>(items.begin(), items.begin() + count), false);
        controller.refresh();
        PasteStackHUDView view(controller, *home.defaults, thumbnails);
        view.show();
        failures += !saveWindow(view, stem + QStringLiteral("-stack-panel-") + name + ".png");
        stack.cancel();
    }
    return failures;
}

int saveAnnotatorShots(const QString& stem) {
    Home home(QStringLiteral("tandleCream"));
    ToastPresenter toasts(home.executor);
    // home.quiet is passed twice because it implements both the clipboard and the frontmost
    // application.
    ClipboardMonitor monitor(home.store, home.quiet, home.quiet, *home.defaults, toasts,
                             home.executor, home.clock);
    // Opened on a bare image, with nullopt where a history item could be given.
    ImageAnnotatorView view({home.clock, home.executor, monitor, home.store, home.quiet, {}, {}},
                            std::nullopt, screenshot());
    view.resize(900, 640);
    view.show();
    return !saveWindow(view, stem + QStringLiteral("-annotator.png"));
}

int saveWidgetShots(const QString& stem) {
    QTemporaryDir dir;
    // The settings and the login entry both lie in the temporary folder, so drawing leaves the
    // user's own widget setup alone.
    QSettings settings(dir.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    widget::WidgetAutostart autostart(dir.filePath(QStringLiteral("autostart")),
                                      QStringLiteral("/usr/bin/tandle-widget"));
    // A fixed moment, paired with UTC as the time zone, keeps the widget's picture independent of
    // when and where the gallery runs.
    const QDateTime noon =
        QDateTime::fromString(QStringLiteral("2026-06-12T12:00:00Z"), Qt::ISODate);
    widget::TandleWidget widget({[noon] { return noon; }, [] { return QTimeZone::utc(); }},
                                settings, autostart, [] {});
    widget.show();
    QWidget& view = widget.view();
    // The event needs the same point twice, in the view's coordinates and in global ones.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(120, 60),
                            view.mapToGlobal(QPoint(120, 60)));
    QApplication::sendEvent(&view, &click);
    const bool saved = saveWindow(view, stem + QStringLiteral("-widget-menu.png"));
    // Closes the menu before the removal, so that it does not stay open beside the alert.
    widget.view().menu().hide();
    // "Remove Widget" when the login entry cannot be deleted: a folder stands in its place.
    QFile::remove(autostart.filePath());
    // The path becomes a folder with another folder inside it, which neither a file removal nor a
    // plain rmdir can delete. Any file there has to go first, or mkpath() could not create a
    // folder of that name.
    QDir().mkpath(autostart.filePath() + QStringLiteral("/kept"));
    widget.remove();
    bool alertSaved = false;
    // If no alert appears, alertSaved stays false and the missing picture counts as a failure.
    if (QWidget* alert = widget.removalAlert()) {
        alertSaved = saveWindow(*alert, stem + QStringLiteral("-widget-cannot-remove.png"));
        alert->close();
    }
    return !saved + !alertSaved;
}

} // namespace tandle::gallery
