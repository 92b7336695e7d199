#pragma once

#include "tandle/platform/LoginItem.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tandle {

// Launch at login as a freedesktop autostart entry: "tandle.desktop" in the user's autostart
// folder, written whole or not at all. The status is read back from the file: absent, switched
// off (Hidden=true, or GNOME's X-GNOME-Autostart-enabled=false) or unreadable means the program
// does not start at login.
class XdgAutostart final : public LoginItem {
public:
    static constexpr const char* fileName = "tandle.desktop";

    // `folder` is the autostart folder; `program` the executable the entry starts.
    XdgAutostart(QString folder, QString program);

    // $XDG_CONFIG_HOME/autostart (default ~/.config/autostart) and this process's executable.
    static std::unique_ptr<XdgAutostart> standard();
    static QString standardFolder();

    QString filePath() const;

    LoginItemStatus status() const override;
    bool registerItem() override;
    bool unregisterItem() override;
    QUrl settingsPage() const override;

    // The entry's text; none for a program path a desktop file cannot hold (a line break).
    static std::optional<QByteArray> entryText(const QString& program);
    // The Exec value that runs `program` with no arguments, quoted and escaped as desktop
    // entries require.
    static QString execValue(const QString& program);

private:
    QString folder_;
    QString program_;
};

} // namespace tandle
