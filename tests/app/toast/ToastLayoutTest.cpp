/*
 * Turns sample messages into layouts with ToastLayout::of and checks the resulting lines, and in
 * some tests the capsule and panel sizes too. The metrics come from the toast's own font, so the
 * widths measured here are those the layout worked with. Tests driven by rows come in pairs: Qt
 * Test runs the method ending in _data first, then calls its partner once per row, which fetches
 * the columns by name. Messages come in two kinds, running text and a sentence followed by a
 * newline and a path, and the two are held to different line limits.
 */
#include "tandle/toast/ToastLayout.h"
#include "core/store/StorageNotice.h"
#include "support/QtTestRegistry.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QTest>

#include <algorithm>

using namespace tandle;

// A toast shows its whole message: wide enough for a short one, wrapped for a long one, a too
// long file name shortened in its middle and a too long message in its middle, never at its end;
// a path on a line of its own is shown whole.
class ToastLayoutTest : public QObject {
    Q_OBJECT

    static QFontMetrics metrics() { return QFontMetrics(ToastLayout::font(QApplication::font())); }
    // The room for text inside the widest capsule: the inset is taken off twice, once for the left
    // side and once for the right. Lines are measured against this, not against the capsule's own
    // limit.
    static int textWidth() {
        return ToastLayout::maximumCapsuleWidth - 2 * ToastLayout::horizontalInset;
    }
    // The first line of a path, or -1.
    static qsizetype firstPathLine(const QStringList& lines) {
        // A path is known only by its leading slash, so a sentence in these tests must not wrap to
        // a line that starts with one, or the split between words and path would fall too early.
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [](const QString& line) { return line.startsWith('/'); });
        // The -1 is more than a failure mark: passed on as a length to QStringList::mid, it means
        // "up to the end", which historyNoticesAreShownWhole relies on.
        return found == lines.end() ? -1 : found - lines.begin();
    }

private slots:
    void messagesKeepTheirStartAndEnd_data() {
        // Columns must be declared before the first row, and the values of a row are streamed in
        // this same order and with these types.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("short") << "Text copied" << 1 << "Text copied"
                               << "Text copied";
        // Start and end are both given as the whole 34 characters, so a cut anywhere in the
        // message fails the row.
        QTest::newRow("saved file name, once cut at 27 characters")
            << "Saved to Screenshot_1797000000.png" << 1 << "Saved to Screenshot_1797000000.png"
            << "Saved to Screenshot_1797000000.png";
        QTest::newRow("emoji") << "✨ Annotated image copied to clipboard!" << 1
                               << "✨ Annotated image copied to clipboard!"
                               << "✨ Annotated image copied to clipboard!";
        QTest::newRow("long notice wraps")
            << "History can't be saved: the disk is full. New copies are kept until space is "
               "free again, then written."
            << 2 << "History can't be saved:"
            << "written.";
        // The strings are compared in reading order, not in the order seen on screen, so the first
        // word is still at the start of the first line and the last word at the end of the last.
        QTest::newRow("right to left")
            << "שלום עולם — ההיסטוריה נשמרה בתיקייה חדשה ואפשר להמשיך לעבוד כרגיל בלי לאבד שום דבר"
            << 2 << "שלום"
            << "דבר";
    }
    void messagesKeepTheirStartAndEnd() {
        QFETCH(QString, message);
        QFETCH(int, lines);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const ToastLayout layout = ToastLayout::of(message, metrics());
        // The count is compared first because a failed QCOMPARE leaves the test, so front() and
        // back() below are not reached with an empty list.
        QCOMPARE(layout.lines.size(), lines);
        QVERIFY2(layout.lines.front().startsWith(first), qPrintable(layout.lines.front()));
        QVERIFY2(layout.lines.back().endsWith(last), qPrintable(layout.lines.back()));
        // Nothing is lost: without a too long word, the lines hold every word.
        QCOMPARE(layout.lines.join(' ').simplified(), message.simplified());
        for (const QString& line : layout.lines)
            QVERIFY(metrics().horizontalAdvance(line) <= textWidth());
    }

    void aShortMessageKeepsThePanelsSizeAndALongOneWidensIt() {
        const ToastLayout shortOne = ToastLayout::of("Text copied", metrics());
        // The panel has a lower bound: a message that needs less room gets exactly the minimum,
        // not a panel shrunk to its text.
        QCOMPARE(shortOne.panel, ToastLayout::minimumPanel);
        const ToastLayout saved = ToastLayout::of("Saved to Screenshot_1797000000.png", metrics());
        // The capsule fits its text exactly, with one inset on either side. Comparing with the
        // first line alone works because this message is expected to take a single line.
        QCOMPARE(saved.capsule.width(), metrics().horizontalAdvance(saved.lines.front()) +
                                            2 * ToastLayout::horizontalInset);
        QVERIFY(saved.panel.width() > ToastLayout::minimumPanel.width());
        QVERIFY(saved.capsule.width() <= ToastLayout::maximumCapsuleWidth);
    }

    void aTooLongFileNameLosesItsMiddleNotItsExtension() {
        // 101 characters without a space or a slash, so there is no ordinary place to wrap it and
        // the name has to be shortened.
        const QString name = "Screenshot_" + QString(80, 'x') + "_final.png";
        const ToastLayout layout = ToastLayout::of("Saved to " + name, metrics());
        QCOMPARE(layout.lines.size(), 2);
        QCOMPARE(layout.lines.front(), u"Saved to"_qs);
        QVERIFY2(layout.lines.back().startsWith("Screenshot_"), qPrintable(layout.lines.back()));
        QVERIFY2(layout.lines.back().endsWith("_final.png"), qPrintable(layout.lines.back()));
        // The character is the ellipsis. Together with the two checks above, it shows that the cut
        // fell between the name's start and its extension.
        QVERIFY(layout.lines.back().contains(QChar(0x2026)));
        QVERIFY(metrics().horizontalAdvance(layout.lines.back()) <= textWidth());
    }

    void aPathNoticeKeepsWhereTheFileWent() {
        // The path stands inside the sentence, with no newline before it, so it counts as running
        // text under maximumLines. The test asks only for the file's name and the closing words,
        // not for the whole path.
        const QString notice = "The history was damaged and set aside as "
                               "/home/анна/.local/share/tandle/history.sqlite3.damaged-2026-12-14 "
                               "— 1,234 items were saved.";
        const ToastLayout layout = ToastLayout::of(notice, metrics());
        QVERIFY(layout.lines.size() > 1 && layout.lines.size() <= ToastLayout::maximumLines);
        // Joining with a space makes the next check stricter: had the name been broken over two
        // lines, a space would stand inside it and it would not be found.
        const QString shown = layout.lines.join(' ');
        QVERIFY2(shown.contains("history.sqlite3.damaged-2026-12-14"), qPrintable(shown));
        QVERIFY(layout.lines.back().endsWith("1,234 items were saved."));
    }

    // A path a notice names is where the user must look, or what they type to read it back: it
    // is shown whole, wrapped after its slashes (inside a name only where the name alone is wider
    // than a line), on lines of its own after the whole sentence.
    void aPathOnItsOwnLineIsShownWhole_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("short") << "/home/ana/.local/share/tandle/"
                               << "history.sqlite3";
        QTest::newRow("set-aside log, a space and Cyrillic in the home")
            << "/home/Анна Мария/.local/share/tandle/"
            << "history.sqlite3.log-set-aside-20261214-235959.wal";
        QTest::newRow("deep folder") << "/home/анна/" + QString(60, 'd') + "/.local/share/tandle/"
                                     << "history.sqlite3.replacement-20261217-054909";
        QTest::newRow("folder name wider than a line")
            << "/media/" + QString(120, 'e') + " backups/tandle/"
            << "history.sqlite3.log-set-aside-20261214-235959.wal";
        QTest::newRow("right to left folder") << "/home/שלום עולם/.local/share/tandle/"
                                              << "history.sqlite3.unusable-20261214-235959";
    }
    void aPathOnItsOwnLineIsShownWhole() {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        // The sentence ends with a colon, and the newline added below puts the path on its own
        // line. That form is what asks for the path to be shown whole.
        const QString sentence =
            "The history's latest changes were written for a history file no longer at its "
            "place; they were set aside, not added to the history, in:";
        const QString path = folder + name;
        const ToastLayout layout = ToastLayout::of(sentence + "\n" + path, metrics());
        const QStringList lines = layout.lines;
        const qsizetype first = firstPathLine(lines);
        // Above zero, not just found: index 0 would mean that the path came with no sentence
        // before it.
        QVERIFY2(first > 0, qPrintable(lines.join('|')));
        QCOMPARE(lines.mid(0, first).join(' '), sentence);
        // Pieces of the path are joined with nothing between them, unlike the words above. A space
        // in a folder name must therefore stay on one of the two lines when the break falls beside
        // it, or the path would come back altered.
        QCOMPARE(lines.mid(first).join(QString()), path);
        QVERIFY(lines.size() - first <= ToastLayout::maximumPathLines);
        for (const QString& line : lines)
            QVERIFY2(metrics().horizontalAdvance(line) <= textWidth(), qPrintable(line));
        // Broken after a slash wherever the names allow it.
        const QStringList names = path.split('/');
        // Whether a name fits depends on the font in use, so it is measured here and not stored in
        // the row. A slash is added because it stays at the end of the line. The file's name has
        // none and is measured slightly too wide, which can only skip the check below.
        const bool namesFit = std::all_of(names.begin(), names.end(), [](const QString& name) {
            return metrics().horizontalAdvance(name + '/') <= textWidth();
        });
        // The last line is left out, as it ends with the file's name and not a slash. If a single
        // name is too wide, the loop does not run at all, since a break inside a name is then
        // allowed.
        for (qsizetype i = first; namesFit && i + 1 < lines.size(); ++i)
            QVERIFY2(lines[i].endsWith('/'), qPrintable(lines.join('|')));
    }

    // Only a path longer than its lines gives way: it keeps its start and the file's name.
    void aPathLongerThanItsLinesKeepsItsStartAndTheFilesName() {
        QString folder = "/home/anna";
        // Forty folders bring the path to 444 characters with the file's name, meant to be more
        // than its lines can hold.
        for (int i = 0; i < 40; ++i)
            folder += QStringLiteral("/folder %1").arg(i);
        const QString name = "history.sqlite3.replacement-20261217-054909";
        const ToastLayout layout =
            ToastLayout::of("That file moved to:\n" + folder + "/" + name, metrics());
        QCOMPARE(layout.lines.size(), 1 + ToastLayout::maximumPathLines);
        QCOMPARE(layout.lines.front(), u"That file moved to:"_qs);
        QVERIFY2(layout.lines[1].startsWith("/home/anna/folder 0/"), qPrintable(layout.lines[1]));
        QVERIFY(layout.lines[ToastLayout::maximumPathLines - 1].endsWith(QChar(0x2026)));
        QVERIFY2(layout.lines.back().endsWith(name), qPrintable(layout.lines.back()));
        for (const QString& line : layout.lines)
            QVERIFY(metrics().horizontalAdvance(line) <= textWidth());
    }

    // What the history's notices say about copies kept while it can't be saved, and after, is
    // read whole: only a path after it may lose its middle.
    void historyNoticesAreShownWhole_data() {
        QTest::addColumn<QString>("message");
        const std::string folder = "/home/Анна Мария/.local/share/tandle";
        // The texts are taken from StorageNotice itself, so a notice reworded there is measured
        // here with its new length.
        const auto row = [](const char* name, const StorageNotice& notice) {
            QTest::newRow(name) << QString::fromStdString(notice.text());
        };
        row("file read-only", StorageNotice::readOnlyFile(folder + "/history.sqlite3"));
        row("folder read-only", StorageNotice::readOnlyFolder(folder, false));
        row("folder read-only, log unshown", StorageNotice::readOnlyFolder(folder, true));
        row("no history opened", StorageNotice::openFailed(folder, "its folder can't be written"));
        row("saved again", StorageNotice::savedAgainNotice());
        row("lost at a quit", StorageNotice::changesLostOf(1234));
        row("log set aside", StorageNotice::logSetAsideIn(
                                 folder + "/history.sqlite3.log-set-aside-20261214-235959.wal"));
    }
    void historyNoticesAreShownWhole() {
        QFETCH(QString, message);
        const ToastLayout layout = ToastLayout::of(message, metrics());
        // The colon and newline part the words from the path. In "in:\n/a" the mark is at 2: the
        // words are the first 3 characters, colon included, and the path starts at 4.
        const qsizetype pathStart = message.indexOf(QLatin1String(":\n"));
        const QString words = pathStart < 0 ? message : message.left(pathStart + 1);
        const qsizetype pathLine = firstPathLine(layout.lines);
        // Without a path line the length is -1 and all lines are compared with the whole message.
        // If a notice has a path but no line starts with it, the same -1 brings the path's text
        // into the comparison, which then fails.
        QCOMPARE(layout.lines.mid(0, pathLine).join(' ').simplified(), words.simplified());
        if (pathStart >= 0)
            QCOMPARE(layout.lines.mid(pathLine).join(QString()), message.mid(pathStart + 2));
        for (const QString& line : layout.lines)
            QVERIFY(metrics().horizontalAdvance(line) <= textWidth());
    }

    void aMessageLongerThanTheLinesLosesItsMiddleNotItsEnd() {
        // Sixty numbered words and an ending make 419 characters of running text. The numbers show
        // which part was kept.
        QString message;
        for (int i = 1; i <= 60; ++i)
            message += QStringLiteral("word%1 ").arg(i);
        message += QStringLiteral("the end.");
        const ToastLayout layout = ToastLayout::of(message, metrics());
        QCOMPARE(layout.lines.size(), ToastLayout::maximumLines);
        QVERIFY(layout.lines.front().startsWith("word1 word2"));
        // The ellipsis closes the last line but one, so the final line is left for the end of the
        // message.
        QVERIFY(layout.lines[ToastLayout::maximumLines - 2].endsWith(QChar(0x2026)));
        QVERIFY2(layout.lines.back().endsWith("the end."), qPrintable(layout.lines.back()));
        QVERIFY(layout.capsule.width() <= ToastLayout::maximumCapsuleWidth);
    }
};

TANDLE_QTEST_MAIN(ToastLayoutTest);
#include "ToastLayoutTest.moc"
