#pragma once

#include "support/TempDir.h"
#include "tandle/platform/ApplicationChooser.h"
#include "tandle/platform/DesktopEntry.h"
#include "tandle/platform/RunningApplications.h"
#include "tandle/settings/PrivacyServices.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <memory>
#include <optional>

namespace tandle::test {

// The applications on screen as the test lists them.
class FakeRunningApplications final : public RunningApplications {
public:
    QList<RunningApplication> applications;
    QList<RunningApplication> list() override { return applications; }
};

// An application chooser that answers with the path the test set (none: cancelled) and
// records where it was opened.
class FakeApplicationChooser final : public ApplicationChooser {
public:
    std::optional<QString> answer;
    QStringList asked; // "title|folder"
    std::optional<QString> chooseDesktopFile(const QString& title,
                                             const QString& startFolder) override {
        asked << title + '|' + startFolder;
        return answer;
    }
};

// The Privacy page's services over fakes and .desktop files in a temp folder:
// <dir>/share/applications. What reached the shell is written to `calls`.
struct PrivacyTestServices {
    TempDir dir;
    QString data = QString::fromStdString((dir / "share").string());
    std::shared_ptr<FakeRunningApplications> running = std::make_shared<FakeRunningApplications>();
    std::shared_ptr<FakeApplicationChooser> chooser = std::make_shared<FakeApplicationChooser>();
    Published<bool> folderAccess{false};
    QStringList calls;
    QStringList withIcons; // ids that have an icon

    QString writeEntry(const QString& relative, const QByteArray& text) {
        const QString path = data + "/applications/" + relative;
        QDir().mkpath(path.section('/', 0, -2));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        return path;
    }

    PrivacyServices services() {
        PrivacyServices s;
        s.screenshotFolderAccess = &folderAccess;
        s.grantScreenshotFolderAccess = [this] { calls << "grant folder"; };
        s.showOnboarding = [this] { calls << "onboarding"; };
        s.privacyPolicy = QUrl(QStringLiteral("https://example.org/tandle/privacy"));
        s.runningApplications = running;
        s.applicationChooser = chooser;
        s.desktopEntries = std::make_shared<const DesktopEntries>(QStringList{data}, QString("el"));
        s.applicationIcon = [this](const QString& id) {
            QImage image;
            if (withIcons.contains(id)) {
                image = QImage(8, 8, QImage::Format_ARGB32);
                image.fill(Qt::red);
            }
            return image;
        };
        s.ownApplicationId = QStringLiteral("tandle");
        return s;
    }
};

} // namespace tandle::test
