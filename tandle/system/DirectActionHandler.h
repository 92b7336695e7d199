#pragma once

#include "core/text/DirectAction.h"
#include "tandle/platform/Workspace.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tandle {

// Performs the one-click actions offered for a copied text: open a web link, take a command to
// the terminal, take a text to the text editor, show a path in the file manager. A text taken to
// an application that cannot be opened is told of (it waits on the clipboard all the same);
// anything else that cannot be done ends silently. Main thread.
class DirectActionHandler {
public:
    // Replaces the clipboard's contents with one plain text.
    using TextWriter = std::function<void(const QString& text)>;
    // Tells the user of a failure, in a toast shown for `noticeSeconds`.
    using Notify = std::function<void(const QString& message)>;
    static constexpr double noticeSeconds = 2.5;
    static inline const QString noTerminalMessage =
        QStringLiteral("No terminal could be opened; the command is on the clipboard");
    static inline const QString noTextEditorMessage =
        QStringLiteral("No text editor could be opened; the text is on the clipboard");

    // `syncAfterOwnWrite` tells the clipboard monitor that the last write was ours, so it is
    // not recorded as a new copy. `notify` is optional: without it failures stay silent.
    DirectActionHandler(Workspace& workspace, TextWriter writeText,
                        std::function<void()> syncAfterOwnWrite, Notify notify = {});

    // Performs the action by its case; a link's domain is not used.
    void execute(const DirectAction& action);

    // Opens an http or https link; any other scheme, or no link at all, does nothing.
    void openURL(const QString& link);
    // Copies the command and opens the terminal; the command itself is never run.
    void openTerminal(const QString& command);
    // Copies the text and opens the default text editor for the user to paste it into.
    void openNotes(const QString& text);
    // Shows the path selected in the file manager, or its folder when only that exists.
    void revealInFinder(const QString& path);

    // The link as a URL: as written when it parses, else percent-encoded like a URL query.
    // None when neither parses or it is not an http(s) link with a host.
    static std::optional<QUrl> webURL(const QString& link);
    // "~" and "~user" at the start become home folders.
    static QString expandTilde(const QString& path);
    // The path without its last component ("/a/b/" → "/a", "/a" → "/", "a" → "").
    static QString deletingLastPathComponent(const QString& path);

private:
    void copyAndLaunch(const QString& text, std::optional<LaunchCommand> application,
                       const QString& failure);

    Workspace& workspace_;
    TextWriter writeText_;
    std::function<void()> syncAfterOwnWrite_;
    Notify notify_;
};

} // namespace tandle
