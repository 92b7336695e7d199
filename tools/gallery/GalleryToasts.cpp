/*
 * Shows toasts, the new-tag prompt and the folder chooser, and saves pictures of them. The toasts'
 * presenter works on a manual executor, so each toast takes show(), then runMain(), then a spell
 * of real event processing before its panel is grabbed. fileNotices() builds the storage and
 * settings notices, which toastShots() adds to its own list. Where the popover appears with a
 * prompt or toast, the two are grabbed apart and drawn into one picture.
 */
#include "GalleryToasts.h"

#include "GalleryScene.h"
#include "GalleryWindows.h"

#include "core/store/StorageNotice.h"
#include "core/support/ManualExecutor.h"
#include "tandle/platform/FolderChooserDialog.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/EditableText.h"
#include "tandle/presentation/TextPromptDialog.h"
#include "tandle/shell/QuitSettling.h"
#include "tandle/system/DirectActionHandler.h"
#include "tandle/system/ScreenshotFolderAccess.h"
#include "tandle/toast/ToastPresenter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace tandle::gallery {

namespace {

const QColor desktop(0x8C9AA6);

// Lets animations and layouts run for `ms` milliseconds.
void run(int ms) {
    // Real time is used, as Qt's animations do not follow the manual executor. The clock is
    // checked between rounds of up to 10 ms, so the wait can run a little over.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Leaves 20 pixels of desktop on each side: a picture of 300 by 60 becomes an image of 340 by 100.
bool saveOnDesktop(const QPixmap& picture, const QString& path) {
    QImage image(picture.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    image.fill(desktop);
    QPainter painter(&image);
    painter.drawPixmap(20, 20, picture);
    painter.end();
    return image.save(path);
}

int toastShots(const QString& stem) {
    // `name` goes into the file name, so two toasts of the same name would overwrite each other's
    // picture. It is a bare pointer, which holds because the names are string literals.
    struct Toast {
        const char* name;
        QString message;
    };
    std::vector<Toast> toasts = {
        {"short", QStringLiteral("Text copied")},
        {"saved", QStringLiteral("Saved to Screenshot_1797000000.png")},
        {"copied", QStringLiteral("✨ Annotated image copied to clipboard!")},
        {"no-text-editor", DirectActionHandler::noTextEditorMessage},
        {"long-name", QStringLiteral("Saved to Screenshot_2026-12-14_at_23.59.59_annotated_"
                                     "for_the_quarterly_review_final_v2.png")},
        {"notice",
         QStringLiteral("The history was damaged and set aside as "
                        "/home/анна/.local/share/tandle/history.sqlite3.damaged-2026-12-14"
                        " — 1,234 items were saved.")},
        {"quit-saving", QuitSettling::savingText(4900)},
        {"copy-cut-short", QString::fromStdString(StorageNotice::copyCutShortOf(5000, 100).text())},
        {"too-long-to-edit", tooLongToEditMessage(52'428'800)},
        {"changes-unsaved", QString::fromStdString(StorageNotice::changesUnsavedOf(3).text())},
        {"changes-lost", QString::fromStdString(StorageNotice::changesLostOf(3).text())},
        {"saved-again", QString::fromStdString(StorageNotice::savedAgainNotice().text())},
    };
    // Must exist while fileNotices() writes its settings file there, and is removed when this
    // function returns.
    const QTemporaryDir scratch;
    for (const FileNotice& notice : fileNotices(scratch.path()))
        toasts.push_back({notice.name, notice.message});
    int failures = 0;
    ManualExecutor executor;
    ToastPresenter presenter(executor);
    for (const auto& toast : toasts) {
        // runMain() runs what show() queued, and the 300 ms let the panel take its size and
        // animate before it is grabbed. The executor's time is not advanced here, so work set for
        // later keeps waiting.
        presenter.show(toast.message, 5);
        executor.runMain();
        run(300);
        const QString path = stem + "-toast-" + QLatin1String(toast.name) + ".png";
        visitWindow(*presenter.panel(), path);
        failures += !saveOnDesktop(presenter.panel()->grab(), path);
    }
    return failures;
}

// The prompt as the popover's Tags tab asks for a new tag, centred over the popover.
int newTagShot(const QString& stem, const QString& theme) {
    Scene scene(theme, true);
    scene.model.update([](PopoverState& s) { s.selectedCategory = ItemCategory::tags; });
    scene.settle();
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("New Tag");
    alert.informativeText = QStringLiteral("Enter a name for the new tag:");
    alert.buttons = {{QStringLiteral("Create")}, {QStringLiteral("Cancel")}};
    alert.textField = QString();
    alert.textPlaceholder = QStringLiteral("Tag Name");
    TextPromptDialog prompt(alert);
    prompt.show();
    run(50);
    visitWindow(prompt, stem + "-new-tag.png");
    const QPixmap owner = scene.layout->grab();
    const QPixmap dialog = prompt.grab();
    // Takes the larger width and the larger height of the popover and of the dialog with 20 pixels
    // added. A popover of 360 by 500 and a dialog of 400 by 180 give 420 by 500.
    QPixmap both(owner.size().expandedTo(dialog.size() + QSize(20, 20)));
    both.fill(desktop);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, owner);
    // Centred across, with a third of the spare height above: in that example x is 10 and y is 320
    // / 3 = 106.
    const QPoint at((both.width() - dialog.width()) / 2, (both.height() - dialog.height()) / 3);
    painter.setPen(QColor(0, 0, 0, 90));
    // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height, so
    // moving only the left and top edges out puts the line just outside the dialog on all four
    // sides.
    painter.drawRect(QRect(at, dialog.size()).adjusted(-1, -1, 0, 0));
    painter.drawPixmap(at, dialog);
    painter.end();
    prompt.hide();
    return !saveOnDesktop(both, stem + "-new-tag.png");
}

// A toast shown while the popover is up at the top of the screen: placed clear of it, so that
// it neither covers the search field nor hides behind the panel. A short toast and a long
// storage notice, each on a screen of its own.
int toastBesidePopoverShots(const QString& stem, const QString& theme) {
    Scene scene(theme, true);
    scene.settle();
    const QPixmap popover = scene.layout->grab();
    // The screen is only a rectangle to calculate with. A popover of 360 by 500 gives a screen of
    // 1100 by 700 and stands at x = 370, y = 28, which leaves 172 pixels below it.
    const QRect screen(0, 0, 1100, popover.height() + 200);
    const QRect panel(QPoint((screen.width() - popover.width()) / 2, 28), popover.size());
    ManualExecutor executor;
    ToastPresenter presenter(executor);
    const std::pair<const char*, QString> toasts[] = {
        {"short", QStringLiteral("Text copied")},
        {"notice",
         QString::fromStdString(
             StorageNotice::readOnlyFolder("/home/ana/.local/share/tandle", false).text())}};
    int failures = 0;
    for (const auto& [name, message] : toasts) {
        presenter.show(message, 5);
        executor.runMain();
        run(300);
        const QPixmap toast = presenter.panel()->grab();
        QPixmap desk(screen.size());
        desk.fill(desktop);
        QPainter painter(&desk);
        painter.drawPixmap(panel.topLeft(), popover);
        // panelOrigin() is given the popover's rectangle as the area to keep clear, so the picture
        // shows the presenter's own placing and not one worked out here.
        painter.drawPixmap(ToastPresenter::panelOrigin(screen, toast.size(), {panel}), toast);
        painter.end();
        const QString path = stem + "-toast-beside-popover-" + QLatin1String(name) + ".png";
        visitWindow(*presenter.panel(), path);
        failures += !desk.save(path);
    }
    return failures;
}

// The screenshot folder's chooser as the permission cards open it, over a home of its own.
int folderChooserShot(const QString& stem) {
    // Known folders in a temporary home keep the start folder's listing the same on each machine.
    // Declared before the dialog, the home is deleted after it.
    const QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("Pictures/Screenshots"));
    QDir(home.path()).mkpath(QStringLiteral("Documents"));
    FolderChooserRequest request = ScreenshotFolderAccess::chooserRequest();
    request.startFolder = home.filePath(QStringLiteral("Pictures"));
    QFileDialog dialog;
    FolderChooserDialog::prepare(dialog, request);
    dialog.resize(640, 420);
    dialog.show();
    run(150);
    const QString path = stem + "-folder-chooser.png";
    const bool saved = saveWindow(dialog, path);
    dialog.hide();
    return !saved;
}

} // namespace

// The history paths are only text for the wording, and nothing is created at them. The settings
// notice alone needs a real file.
std::vector<FileNotice> fileNotices(const QString& scratchFolder) {
    const std::string folder = "/home/Анна Мария/.local/share/tandle";
    const std::string unusable = folder + "/history.sqlite3.unusable-20261214-235959";
    const std::string replacement = folder + "/history.sqlite3.replacement-20261214-235959";
    const std::string setAsideLog = folder + "/history.sqlite3.log-set-aside-20261214-235959.wal";
    // A history kept in a folder of its own ($XDG_DATA_HOME elsewhere): its path takes lines.
    const std::string deepSetAsideLog =
        "/media/Анна Мария/Резервные копии старого ноутбука/2026-12-14 before the move/"
        "home/.local/share/tandle/history.sqlite3.log-set-aside-20261214-235959.wal";
    // With `moved` false the recovery has no set-aside path and the notice names the folder. With
    // it true the path is the replacement file for `replaced` and the unusable file for the other
    // problems. `noRoom` is set for `replacedNotKept` alone.
    auto movedAside = [&](const char* name, HistoryFileProblem problem, bool moved) {
        HistoryRecovery recovery;
        recovery.problem = problem;
        recovery.savedItems = 1234;
        recovery.noRoom = problem == HistoryFileProblem::replacedNotKept;
        const std::string& aside = problem == HistoryFileProblem::replaced ? replacement : unusable;
        if (moved)
            recovery.setAsidePath = aside;
        return FileNotice{
            name, QString::fromStdString(StorageNotice::movedAsideFrom(folder, recovery).text()),
            QString::fromStdString(moved ? aside : folder)};
    };
    auto readOnly = [&](const char* name, bool unshownChanges) {
        return FileNotice{
            name,
            QString::fromStdString(StorageNotice::readOnlyFolder(folder, unshownChanges).text()),
            QString::fromStdString(folder)};
    };
    const QString settings = scratchFolder + QStringLiteral("/tandle.conf");
    // The settings notice comes from a real attempt to open a file that holds bytes no settings
    // file should. The length is given because the zero byte would otherwise end the array early,
    // and close() writes the bytes out before openFile() reads them.
    QFile unreadable(settings);
    if (unreadable.open(QIODevice::WriteOnly))
        unreadable.write(QByteArray("[General]\n\0\xff", 13));
    unreadable.close();
    const auto defaults = UserDefaults::openFile(settings);
    return {
        movedAside("notice-damaged", HistoryFileProblem::damaged, true),
        movedAside("notice-foreign", HistoryFileProblem::foreign, true),
        movedAside("notice-replaced", HistoryFileProblem::replaced, true),
        movedAside("notice-replaced-no-room", HistoryFileProblem::replacedNotKept, false),
        movedAside("notice-unreadable", HistoryFileProblem::notADatabase, true),
        movedAside("notice-not-moved", HistoryFileProblem::notADatabase, false),
        readOnly("notice-read-only", false),
        readOnly("notice-read-only-log", true),
        {"notice-read-only-file",
         QString::fromStdString(StorageNotice::readOnlyFile(folder + "/history.sqlite3").text()),
         QString::fromStdString(folder + "/history.sqlite3")},
        {"notice-read-only-shared-memory",
         QString::fromStdString(
             StorageNotice::readOnlySharedMemory(folder + "/history.sqlite3-shm").text()),
         QString::fromStdString(folder + "/history.sqlite3-shm")},
        {"notice-log-set-aside",
         QString::fromStdString(StorageNotice::logSetAsideIn(setAsideLog).text()),
         QString::fromStdString(setAsideLog)},
        {"notice-log-set-aside-deep",
         QString::fromStdString(StorageNotice::logSetAsideIn(deepSetAsideLog).text()),
         QString::fromStdString(deepSetAsideLog)},
        {"notice-settings", defaults->setAsideNotice(), defaults->setAsidePath()},
    };
}

// C++ does not fix the order in which the terms of a sum are evaluated, so the four parts must not
// depend on one another. Each makes its own windows.
int saveToastAndPromptShots(const QString& stem, const QString& theme) {
    return toastShots(stem) + newTagShot(stem, theme) + folderChooserShot(stem) +
           toastBesidePopoverShots(stem, theme);
}

} // namespace tandle::gallery
