#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tandle::widget {

// The widget's own login entry: "tandle-widget.desktop" in the user's autostart folder, in the
// same form as the application's. The widget writes it when it starts without one, so it comes
// back at the next login while the user keeps it; "Remove Widget" deletes it. An entry that is
// there already is left as it stands, so one the desktop switched off stays off.
class WidgetAutostart {
public:
    static constexpr const char* fileName = "tandle-widget.desktop";

    // `folder` is the autostart folder; `program` the executable the entry starts.
    WidgetAutostart(QString folder, QString program);

    // $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
    static QString standardFolder();

    QString filePath() const;
    bool exists() const;
    // Writes the entry unless one is there; false when it cannot be written.
    bool keep();
    // Deletes the entry: nothing when none is left, else why it is still there.
    std::optional<QString> remove();

    // The entry's text; none for a program path a desktop file cannot hold (a line break).
    static std::optional<QByteArray> entryText(const QString& program);

private:
    QString folder_;
    QString program_;
};

} // namespace tandle::widget
