/*
 * Turns a parsed action into one effect on the desktop: a web link is opened, a command or note is
 * put on the clipboard before an application is launched for it, and a path is shown in the file
 * manager. `execute` picks the case and hands the text on as a QString. Links must get through
 * `webURL` before they reach the workspace, and both clipboard cases share `copyAndLaunch`. Paths
 * have their tilde expanded first, then fall back to the parent folder when the target does not
 * exist.
 */
#include "tandle/system/DirectActionHandler.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tandle {

namespace {

// The characters a URL query may hold unescaped.
bool isQueryAllowed(unsigned char c) {
    // '%' and '#' are absent from the set, so both get escaped: a "%20" already in the text comes
    // out as "%2520".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!$&'()*+,-./:;=?@_~").find(char(c)) != std::string_view::npos;
}

QString percentEncodeQuery(const QString& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    QString out;
    // Works on UTF-8 bytes, not characters, so "é" (bytes C3 A9) becomes "%C3%A9" and a space
    // becomes "%20".
    for (const unsigned char c : text.toUtf8()) {
        if (isQueryAllowed(c)) {
            out += QChar(c);
        } else {
            out += u'%';
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 0xF]);
        }
    }
    return out;
}

std::optional<QUrl> parsed(const QString& text) {
    QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

QString homeOf(const QString& user) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // An unknown user is not an error here: the call returns 0 and leaves `found` null, so both
    // are tested.
    if (::getpwnam_r(user.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(),
                     &found) != 0 ||
        !found || !found->pw_dir)
        return {};
    // `pw_dir` points into `buffer`, so the text has to be copied out before returning.
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

DirectActionHandler::DirectActionHandler(Workspace& workspace, TextWriter writeText,
                                         std::function<void()> syncAfterOwnWrite, Notify notify)
    : workspace_(workspace), writeText_(std::move(writeText)),
      syncAfterOwnWrite_(std::move(syncAfterOwnWrite)), notify_(std::move(notify)) {}

void DirectActionHandler::execute(const DirectAction& action) {
    const auto q = [](const std::string& text) { return QString::fromStdString(text); };
    if (const auto* open = std::get_if<OpenURLAction>(&action))
        openURL(q(open->urlString));
    else if (const auto* terminal = std::get_if<RunTerminalAction>(&action))
        openTerminal(q(terminal->command));
    else if (const auto* note = std::get_if<CreateNoteAction>(&action))
        openNotes(q(note->text));
    else if (const auto* reveal = std::get_if<RevealInFinderAction>(&action))
        revealInFinder(q(reveal->path));
}

std::optional<QUrl> DirectActionHandler::webURL(const QString& link) {
    auto url = parsed(link);
    // Encoding is only the second try, because it would escape the '%' of a link that is already
    // well formed.
    if (!url)
        url = parsed(percentEncodeQuery(link));
    if (!url)
        return std::nullopt;
    // Only web links: a file:, javascript: or custom-scheme link could run or open anything.
    const QString scheme = url->scheme().toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url->host().isEmpty())
        return std::nullopt;
    return url;
}

void DirectActionHandler::openURL(const QString& link) {
    if (const auto url = webURL(link))
        workspace_.openURL(*url);
}

void DirectActionHandler::copyAndLaunch(const QString& text,
                                        std::optional<LaunchCommand> application,
                                        const QString& failure) {
    // The text is written before the launch, so it is on the clipboard even if no application
    // opens.
    if (writeText_)
        writeText_(text);
    if (syncAfterOwnWrite_)
        syncAfterOwnWrite_();
    // Without it the panel just closes and nothing seems to happen.
    if ((!application || !workspace_.launchApplication(*application)) && notify_)
        notify_(failure);
}

void DirectActionHandler::openTerminal(const QString& command) {
    // The terminal starts empty: the command waits on the clipboard for the user to paste.
    copyAndLaunch(command, workspace_.terminalApplication(), noTerminalMessage);
}

void DirectActionHandler::openNotes(const QString& text) {
    copyAndLaunch(text, workspace_.textEditorApplication(), noTextEditorMessage);
}

QString DirectActionHandler::expandTilde(const QString& path) {
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    // For "~bob/x" the slash is at 4, so `user` is "bob" and "/x" is appended to that home; a bare
    // "~" gives an empty user, meaning the current one.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString home = user.isEmpty() ? QDir::homePath() : homeOf(user);
    // With no home found, the path stays as written, tilde included.
    if (home.isEmpty())
        return path;
    return slash < 0 ? home : home + path.mid(slash);
}

QString DirectActionHandler::deletingLastPathComponent(const QString& path) {
    QString trimmed = path;
    // Stops at one character so that "/" is not trimmed to nothing.
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

void DirectActionHandler::revealInFinder(const QString& path) {
    const QString expanded = expandTilde(path);
    if (!expanded.isEmpty() && QFileInfo::exists(expanded)) {
        workspace_.selectFile(expanded, QString());
        return;
    }
    const QString parent = deletingLastPathComponent(expanded);
    // A missing bare name such as "a" has an empty parent and shows nothing.
    if (!parent.isEmpty() && QFileInfo::exists(parent))
        workspace_.selectFile(expanded, parent);
    // A path that leads nowhere ends here: opening it could run whatever appears there later.
}

} // namespace tandle
