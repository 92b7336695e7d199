#include "tandle/presentation/LazyTextView.h"
#include "support/QtTestRegistry.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

using namespace tandle;

namespace {

QFont monospaced() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    return font;
}

// About 100,000 characters of a log: numbered lines of 80 characters or so.
QString logText() {
    QString text;
    for (int n = 1; text.size() < 100'000; ++n)
        text += QStringLiteral("2026-12-15 18:00:%1 INFO request %2 served path=/api/items ms=12\n")
                    .arg(n % 60, 2, 10, QLatin1Char('0'))
                    .arg(n, 6, 10, QLatin1Char('0'));
    text.chop(1);
    return text;
}

// 100,000 characters of JSON on one line.
QString oneLineJson() {
    QString text = QStringLiteral("[");
    for (int n = 0; text.size() < 100'000 - 40; ++n)
        text += QStringLiteral("{\"id\":%1,\"name\":\"item\"},").arg(n, 6, 10, QLatin1Char('0'));
    text += QStringLiteral("{\"id\":\"last\"}]");
    return text;
}

// A paragraph of prose about `length` characters long, on one line: words of up to 14
// characters, none wider than a line of the views here.
QString prose(int length) {
    static const QStringList words =
        QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                       "tempor incididunt ut labore et dolore magna aliqua. The quick brown fox "
                       "jumps over the lazy dog; Съешь же ещё этих мягких французских булок! "
                       "Straightforwardly")
            .split(u' ');
    QString text;
    for (int n = 0; text.size() < length; ++n)
        text += words[n % words.size()] + u' ';
    text.chop(1);
    return text;
}

// A view in a scroll area 420 by 300, as the preview and the spotlight pane hold it.
struct Shown {
    QScrollArea area;
    LazyTextView* view;

    Shown(LazyTextView::Wrap wrap, const QString& text) {
        view = new LazyTextView(wrap);
        view->setFont(monospaced());
        view->setText(text);
        area.setWidget(view);
        area.setWidgetResizable(wrap == LazyTextView::Wrap::none);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.resize(420, 300);
        QObject::connect(view, &LazyTextView::extentChanged, &area, [this] { fit(); });
        fit();
        area.show();
    }
    void fit() {
        if (!area.widgetResizable())
            view->resize(area.viewport()->width(), view->contentHeight());
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&area); }
    // Paints what is in view, as a frame on screen would.
    void paint() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        area.grab();
    }
    // A point of the view shown at `inViewport`.
    QPoint at(QPoint inViewport) const { return view->mapFrom(area.viewport(), inViewport); }
};

void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class LazyTextViewTest : public QObject {
    Q_OBJECT

private slots:
    // Showing a long text lays out what is in view, not the whole text: at the top, and
    // scrolled to its very end, where the last characters are under the last line.
    void showingLaysOutOnlyWhatIsInView_data() {
        QTest::addColumn<int>("wrap");
        QTest::addColumn<QString>("text");
        QTest::newRow("log, wrapped") << int(LazyTextView::Wrap::words) << logText();
        QTest::newRow("log, unwrapped") << int(LazyTextView::Wrap::none) << logText();
        QTest::newRow("one-line JSON, wrapped") << int(LazyTextView::Wrap::words) << oneLineJson();
        QTest::newRow("one-line JSON, unwrapped") << int(LazyTextView::Wrap::none) << oneLineJson();
    }
    void showingLaysOutOnlyWhatIsInView() {
        QFETCH(int, wrap);
        QFETCH(QString, text);
        Shown shown(LazyTextView::Wrap(wrap), text);
        QVERIFY(shown.exposed());
        shown.paint();
        QVERIFY2(shown.view->laidOutCharacters() > 0, "nothing was laid out");
        QVERIFY2(shown.view->laidOutCharacters() < 8'000,
                 qPrintable(QString::number(shown.view->laidOutCharacters())));
        QCOMPARE(shown.view->positionAt(QPoint(0, 0)), 0);

        QScrollBar* down = shown.area.verticalScrollBar();
        down->setValue(down->maximum());
        shown.view->setSidewaysOffset(shown.view->sidewaysRange());
        shown.paint();
        // The scroll may have grown once the end was laid out: to its end again.
        down->setValue(down->maximum());
        shown.view->setSidewaysOffset(shown.view->sidewaysRange());
        shown.paint();
        QVERIFY2(shown.view->laidOutCharacters() < 16'000,
                 qPrintable(QString::number(shown.view->laidOutCharacters())));
        const QRect viewport = shown.area.viewport()->rect();
        const QPoint lastLine(viewport.right() - 1,
                              viewport.bottom() - int(shown.view->linePitch() / 2));
        const int end = shown.view->positionAt(shown.at(lastLine));
        QVERIFY2(end > text.size() - 80, qPrintable(QString::number(end)));
        // The end of the text shows within the viewport, its last line not below it.
        QVERIFY(shown.view->height() - down->value() <= viewport.height() + 1);
    }

    // Wrapped, the text takes as many lines, as far apart, as a text document with the same
    // font, spacing and width: the reckoned height and the laid-out one alike.
    void wrapsAsATextDocumentDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short lines") << QStringLiteral("one\ntwo\n\nfour");
        QTest::newRow("long line") << QString(5000, QLatin1Char('x'));
        QTest::newRow("log") << logText().left(6000);
        QTest::newRow("ending in a newline") << QStringLiteral("one\ntwo\n");
        QTest::newRow("prose, one paragraph of several pieces") << prose(5000);
        QTest::newRow("prose in paragraphs")
            << prose(700) + u'\n' + prose(300) + u'\n' + prose(2500);
        QTest::newRow("a word wider than a line among words")
            << QStringLiteral("see ") + QString(130, QLatin1Char('w')) +
                   QStringLiteral(" and more words") + u' ' + prose(1500);
        QTest::newRow("tabs and runs of spaces")
            << QStringLiteral("name\tvalue\tmore     spaced      words ") + prose(400);
    }
    void wrapsAsATextDocumentDoes() {
        QFETCH(QString, text);
        QTextDocument document;
        document.setDefaultFont(monospaced());
        document.setDocumentMargin(10);
        QTextOption wrapping;
        wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document.setDefaultTextOption(wrapping);
        QTextCursor cursor(&document);
        QTextBlockFormat spaced;
        spaced.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(spaced);
        cursor.insertText(text);
        document.setTextWidth(400);

        LazyTextView view(LazyTextView::Wrap::words);
        view.setFont(monospaced());
        view.setMargin(10);
        view.setLineSpacing(3);
        view.setText(text);
        view.resize(400, 100);
        QResizeEvent resized(view.size(), QSize());
        QCoreApplication::sendEvent(&view, &resized);
        const int expected = int(std::ceil(document.size().height()));
        QCOMPARE(view.contentHeight(), expected);
        view.resize(400, view.contentHeight());
        view.grab(); // lays every line out
        QCOMPARE(view.contentHeight(), expected);
    }

    // A wrapped line ends between words: every line of the prose starts a word, none breaks one
    // ("cons|ectetur"); a word wider than a line alone is broken where the line is full. Before
    // and after the view is narrowed.
    void wrapsBetweenWords() {
        const QString longWord(200, QLatin1Char('w'));
        const QString text = prose(3000) + u' ' + longWord + QStringLiteral(" end");
        Shown shown(LazyTextView::Wrap::words, text);
        QVERIFY(shown.exposed());
        for (const int width : {420, 333}) {
            shown.area.resize(width, 300);
            shown.fit();
            shown.view->resize(shown.view->width(), shown.view->contentHeight());
            shown.view->grab(); // lays every line out
            const qreal pitch = shown.view->linePitch();
            const int lines = int(std::lround(shown.view->contentHeight() / pitch));
            QVERIFY(lines > 40);
            QStringList broken;
            int wordBreaks = 0;
            for (int line = 1; line < lines; ++line) {
                const int start = shown.view->positionAt(QPoint(0, int(line * pitch + pitch / 2)));
                if (start <= 0 || start >= text.size())
                    continue;
                const bool inWord = !text.at(start - 1).isSpace() && !text.at(start).isSpace();
                const bool inLongWord = start > text.indexOf(longWord) &&
                                        start < text.indexOf(longWord) + longWord.size();
                wordBreaks += inLongWord;
                if (inWord && !inLongWord)
                    broken << text.mid(start - 6, 6) + u'|' + text.mid(start, 6);
            }
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(", "))));
            QVERIFY(wordBreaks >= 1);
        }
    }

    // A drag selects from the press to the pointer, across lines; the copy key and the menu's
    // copy put exactly that on the clipboard.
    void aDragSelectsAndTheCopyKeyCopiesIt() {
        const QString text = logText();
        Shown shown(LazyTextView::Wrap::none, text);
        QVERIFY(shown.exposed());
        shown.paint();
        const qreal pitch = shown.view->linePitch();
        const qreal advance = QFontMetricsF(monospaced()).horizontalAdvance(QLatin1Char('x'));
        const QPoint from(int(advance * 11 + 1), int(pitch * 1.5)); // line 2, column 11
        const QPoint to(int(advance * 4 + 1), int(pitch * 3.5));    // line 4, column 4
        send(shown.view, QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(shown.view, QEvent::MouseMove, to, Qt::LeftButton);
        send(shown.view, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const auto lines = text.split(QLatin1Char('\n'));
        const QString expected = lines[1].mid(11) + u'\n' + lines[2] + u'\n' + lines[3].left(4);
        QCOMPARE(shown.view->selectedText(), expected);
        QApplication::clipboard()->clear();
        shown.view->setFocus();
        QTest::keySequence(shown.view, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), expected);

        QTest::keySequence(shown.view, QKeySequence::SelectAll);
        QCOMPARE(shown.view->selectedText(), text);
    }

    // An unwrapped long line scrolls sideways with a sideways wheel, not with a plain one when
    // the view leaves that to its holder; the view never widens what holds it.
    void aLongLineScrollsSideways() {
        Shown shown(LazyTextView::Wrap::none, oneLineJson());
        shown.view->setWheelTurnsSideways(false);
        QVERIFY(shown.exposed());
        shown.paint();
        QCOMPARE(shown.view->width(), shown.area.viewport()->width());
        QVERIFY(shown.view->height() < 2 * shown.view->linePitch());
        QVERIFY(shown.view->sidewaysRange() > 100'000 * 5);
        const auto turn = [&](QPoint delta) {
            QWheelEvent wheel(QPointF(5, 5), shown.view->mapToGlobal(QPointF(5, 5)), QPoint(),
                              delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(shown.view, &wheel);
        };
        turn(QPoint(0, -120));
        QCOMPARE(shown.view->sidewaysOffset(), 0);
        turn(QPoint(-120, 0));
        QVERIFY(shown.view->sidewaysOffset() > 0);
        // Far along the line, what is under the pointer is that far into the text.
        shown.view->setSidewaysOffset(shown.view->sidewaysRange() / 2);
        shown.paint();
        const int middle = shown.view->positionAt(QPoint(10, 5));
        QVERIFY2(std::abs(middle - 50'000) < 1'000, qPrintable(QString::number(middle)));
    }
};

TANDLE_QTEST_MAIN(LazyTextViewTest);
#include "LazyTextViewTest.moc"
