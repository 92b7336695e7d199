/*
 * Two streams end in one writer to stderr: Qt's messages, through the installed handler, and the
 * core's lines, through the log sink. Each is first put to its overload of line(), which gives the
 * text to write or nothing. On nothing, a Qt message goes on to the handler that stood before,
 * while a core line is dropped. Core lines are judged by Qt categories made under their names.
 */
#include "tandle/shell/ProgramLog.h"

#include <QLoggingCategory>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tandle::program_log {

namespace {

QtMessageHandler toolkitHandler = nullptr;

void write(const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (const std::optional<QString> text = line(type, context.category, message))
        write(*text);
    else if (toolkitHandler)
        toolkitHandler(type, context, message);
}

// A Qt category for each of the core's, made on first use and kept, so that the logging rules
// apply to it (it keeps a pointer to its name: the map's key).
const QLoggingCategory& categoryFor(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<QLoggingCategory>, std::less<>> categories;
    std::lock_guard lock(mutex);
    auto it = categories.find(name);
    if (it == categories.end()) {
        // The entry goes in first, without its category: the category must point at the key stored
        // in the map, since the caller's view may not end in a null or last long enough.
        it = categories.emplace(std::string(name), nullptr).first;
        it->second = std::make_unique<QLoggingCategory>(it->first.c_str());
    }
    // The reference stays good after the lock is released: entries are never erased, and a map
    // does not move its nodes.
    return *it->second;
}

bool shown(LogLevel level, std::string_view category) {
    switch (level) {
    case LogLevel::debug:
        return categoryFor(category).isDebugEnabled();
    case LogLevel::info:
        return categoryFor(category).isInfoEnabled();
    case LogLevel::notice:
    case LogLevel::error:
        return true;
    }
    // A level that no case names is written rather than lost.
    return true;
}

} // namespace

std::optional<QString> line(QtMsgType, const char* category, const QString& message) {
    // The dot is part of the test: "qt.qpa" is left to Qt, while "Shell" or a null category is
    // written as bare text.
    if (category && QByteArrayView(category).startsWith("qt."))
        return std::nullopt;
    return message;
}

std::optional<QString> line(LogLevel level, std::string_view category, std::string_view message) {
    if (!shown(level, category))
        return std::nullopt;
    return QString::fromUtf8(message.data(), qsizetype(message.size()));
}

void install() {
    QLoggingCategory::setFilterRules(QString::fromLatin1(startRules));
    toolkitHandler = qInstallMessageHandler(handle);
    Log::setSink([](LogLevel level, std::string_view category, std::string_view message) {
        if (const std::optional<QString> text = line(level, category, message))
            write(*text);
    });
}

} // namespace tandle::program_log
