/*
 * Checks which log messages become lines for the user, that those lines lose their category, and
 * which messages are left to Qt's own handler. The first two tests call program_log::line
 * directly, one with a Qt message type and one with a core LogLevel, and take an empty optional to
 * mean not shown. The last one calls program_log::install and captures stderr. Filter rules, the
 * message handler and the log sink are shared by the whole process, so the tests that change them
 * reset them before checking.
 */
#include "tandle/shell/ProgramLog.h"
#include "support/QtTestRegistry.h"
#include "support/TempDir.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTest>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace tandle;

namespace {

Q_LOGGING_CATEGORY(shellCategory, "Shell")
Q_LOGGING_CATEGORY(toolkitCategory, "qt.tandle.test")

// What the program writes to stderr while `write` runs.
QString stderrOf(const std::function<void()>& write, const std::filesystem::path& file) {
    // What stdio still holds from before goes out first; otherwise it would land in the file and
    // be taken for output of `write`.
    std::fflush(stderr);
    // The descriptor itself is redirected, not the stdio stream, so buffered and direct writes to
    // stderr are both caught; this copy is what brings the old target back.
    const int saved = ::dup(STDERR_FILENO);
    const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(into, STDERR_FILENO);
    ::close(into);
    write();
    // Must come before the old descriptor is restored, or text still buffered would miss the file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    QFile read(QString::fromStdString(file.string()));
    read.open(QIODevice::ReadOnly);
    return QString::fromUtf8(read.readAll());
}

} // namespace

class ProgramLogTest : public QObject {
    Q_OBJECT
private slots:
    void linesReadAsTheUsersWithoutTheProgramsCategories_data() {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("line"); // null: left to the toolkit
        QTest::newRow("the shell's") << "Shell"
                                     << "Another Tandle is using this history"
                                     << "Another Tandle is using this history";
        QTest::newRow("the default category") << "default"
                                              << "Link preview failed"
                                              << "Link preview failed";
        QTest::newRow("link previews") << "LinkPreview"
                                       << "Cannot load libcurl"
                                       << "Cannot load libcurl";
        // A null QString, not an empty one: the test reads isNull() as no line at all, while an
        // empty string would count as a line shown.
        QTest::newRow("the toolkit's") << "qt.qpa.xcb"
                                       << "QXcbConnection: error" << QString();
    }
    void linesReadAsTheUsersWithoutTheProgramsCategories() {
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(QString, line);
        // Kept in a variable because constData() points into it during the call.
        const QByteArray name = category.toUtf8();
        const std::optional<QString> shown =
            program_log::line(QtWarningMsg, name.constData(), message);
        QCOMPARE(shown.has_value(), !line.isNull());
        if (shown)
            QCOMPARE(*shown, line);
    }

    // Errors and notices always; info and debug lines only where a rule turns them on, by
    // category as Qt's own rules do. The rules here stand for QT_LOGGING_RULES, which Qt reads
    // after the program's start rules, so that they override them.
    void theCoresLinesFollowTheLoggingRules_data() {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("shown");
        const int debug = int(LogLevel::debug), info = int(LogLevel::info);
        const int notice = int(LogLevel::notice), error = int(LogLevel::error);
        const QString trim = QStringLiteral("Trimming memory caches: 3-minute UI idle timeout");
        QTest::newRow("an error") << "" << error << "Store"
                                  << "History write failed: disk full" << true;
        QTest::newRow("a notice") << "" << notice << "Store"
                                  << "History is saved again" << true;
        // The text goes to UTF-8 and back, so a line decoded in another encoding would not equal
        // the message.
        QTest::newRow("a notice in Cyrillic") << "" << notice << "Keys"
                                              << "Сочетание клавиш занято" << true;
        QTest::newRow("the idle trim, an info line") << "" << info << "Clipboard" << trim << false;
        QTest::newRow("a debug line") << "" << debug << "Clipboard"
                                      << "Pasteboard change filtered out" << false;
        QTest::newRow("info asked for everywhere")
            << "*.info=true" << info << "Clipboard" << trim << true;
        QTest::newRow("info asked for in its category")
            << "Clipboard.info=true" << info << "Clipboard"
            << "Recording is paused" << true;
        QTest::newRow("info asked for in another category")
            << "Store.info=true" << info << "Clipboard"
            << "Recording is paused" << false;
        QTest::newRow("debug asked for") << "*.debug=true" << debug << "Clipboard"
                                         << "Pasteboard change filtered out" << true;
        // Rules go by level as well as by category: turning debug on does not bring info lines
        // with it.
        QTest::newRow("only debug asked for")
            << "*.debug=true" << info << "Clipboard" << trim << false;
    }
    void theCoresLinesFollowTheLoggingRules() {
        QFETCH(QString, rules);
        QFETCH(int, level);
        QFETCH(QString, category);
        QFETCH(QString, message);
        QFETCH(bool, shown);
        // The row's rules come last because Qt lets the last matching rule win; the newline keeps
        // them from running into the final start rule.
        QLoggingCategory::setFilterRules(QString::fromLatin1(program_log::startRules) + '\n' +
                                         rules);
        const QByteArray name = category.toUtf8();
        const QByteArray text = message.toUtf8();
        const std::optional<QString> line =
            program_log::line(LogLevel(level), name.toStdString(), text.toStdString());
        // Cleared before the checks: a failing QCOMPARE returns from the slot at once and would
        // leave the rules to the next row.
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(line.has_value(), shown);
        if (line)
            QCOMPARE(*line, message); // without its category
    }

    // Installed, as the program does at start: its messages and the core's reach stderr alone,
    // errors, warnings and notices; the toolkit's go on to the handler that was there before,
    // with their category.
    void installedTheProgramWritesItsMessagesAlone() {
        test::TempDir dir;
        // Static because the handler below becomes a plain function pointer and so cannot capture;
        // cleared because it outlives a run of the slot.
        static QStringList handedOn;
        handedOn.clear();
        const QString written = stderrOf(
            [] {
                // Goes in before install(), so that it is the earlier handler to which the
                // toolkit's messages are passed on.
                const QtMessageHandler before = qInstallMessageHandler(
                    [](QtMsgType, const QMessageLogContext& context, const QString& message) {
                        handedOn << QString::fromLatin1(context.category) + ": " + message;
                    });
                program_log::install();
                qCWarning(shellCategory) << "Cannot lock the history";
                qCInfo(shellCategory) << "Signal 15 received: quitting";
                Log::error("Store", "History write failed");
                Log::notice("Keys", "The summon shortcut Ctrl+B is taken by another application");
                Log::info("Clipboard", "Trimming memory caches: 3-minute UI idle timeout");
                Log::debug("Store", "not shown");
                qCWarning(toolkitCategory) << "the toolkit's";
                // Handler, sink and rules are reset here, ahead of the checks, so a failed check
                // leaves nothing behind for other tests.
                qInstallMessageHandler(before);
                Log::setSink({});
                QLoggingCategory::setFilterRules(QString());
            },
            dir / "stderr");
        // Info and debug lines stay out until asked for.
        QCOMPARE(written.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Cannot lock the history", "History write failed",
                              "The summon shortcut Ctrl+B is taken by another application"}));
        // The exact list also shows that none of the program's or the core's messages reach the
        // earlier handler.
        QCOMPARE(handedOn, QStringList{"qt.tandle.test: the toolkit's"});
    }
};

TANDLE_QTEST_MAIN(ProgramLogTest);
#include "ProgramLogTest.moc"
