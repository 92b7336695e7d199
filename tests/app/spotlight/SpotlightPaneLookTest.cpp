#include "SpotlightFixture.h"
#include "support/FakeLinkFetcher.h"
#include "support/FakeWorkspace.h"
#include "support/QtTestRegistry.h"
#include "tandle/links/WebMetadataCache.h"
#include "tandle/look/CapsulePill.h"
#include "tandle/look/MenuBarPicture.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/presentation/PopoverPanel.h"
#include "tandle/presentation/WindowDragHandle.h"
#include "tandle/spotlight/SpotlightDetailsLine.h"
#include "tandle/spotlight/SpotlightHUDView.h"
#include "tandle/spotlight/SpotlightImageInspectorView.h"
#include "tandle/spotlight/SpotlightLinkCard.h"
#include "tandle/spotlight/SpotlightPreviewContent.h"
#include "tandle/spotlight/SpotlightPreviewPane.h"
#include "tandle/spotlight/SpotlightResultList.h"
#include "tandle/spotlight/SpotlightSearchField.h"
#include "tandle/system/ThumbnailCache.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <fstream>

using namespace tandle;
using tandle::test::FakeLinkFetcher;
using tandle::test::FakeWorkspace;
using tandle::test::SpotlightFixture;
namespace layout = tandle::spotlight_layout;
namespace preview = tandle::spotlight_preview;

namespace {

// The real view in its real panel, shown, with the link services of a test.
struct ShownPane {
    SpotlightFixture& f;
    ThumbnailCache thumbnails;
    FakeLinkFetcher fetcher;
    WebMetadataCache cache{{f.executor, f.clock, fetcher, QString()}};
    FakeWorkspace workspace;
    PopoverPanel panel;
    SpotlightHUDView* view;

    explicit ShownPane(SpotlightFixture& fixture)
        : f(fixture), panel(layout::panelSize, layout::cornerRadius, *fixture.defaults),
          view(new SpotlightHUDView(fixture.model, fixture.controller, thumbnails)) {
        panel.setContentView(view);
        view->setLinkServices(cache, workspace);
        panel.makeKeyAndOrderFront();
        // The tests' own checks fail on what follows; say why here.
        if (!QTest::qWaitForWindowActive(&panel))
            qWarning("the panel did not become active");
        settle();
        f.services.log.clear();
    }
    void settle() {
        for (int i = 0; i < 4; ++i) {
            f.executor.drain();
            QCoreApplication::processEvents();
        }
    }
    SpotlightPreviewPane& pane() { return view->previewPane(); }
    template <typename T = QWidget> T* find(const char* name) {
        return view->findChild<T*>(QLatin1String(name));
    }
    // The panel as it is drawn.
    QImage shot() { return view->grab().toImage(); }
    QColor at(const QImage& image, const QWidget& widget, QPoint point) {
        return image.pixelColor(widget.mapTo(view, point));
    }
    QRect inView(const QWidget& widget) {
        return QRect(widget.mapTo(view, QPoint()), widget.size());
    }
    QScrollArea& content() {
        return *pane().findChild<QScrollArea*>(QStringLiteral("previewContent"));
    }
};

double distance(const QColor& a, const QColor& b) {
    return std::hypot(a.redF() - b.redF(), a.greenF() - b.greenF(), a.blueF() - b.blueF());
}

QImage picture(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray png(QSize size, QColor colour) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture(size, colour).save(&buffer, "PNG");
    return bytes;
}

} // namespace

// How the spotlight's preview pane is drawn: its sections' fills, long lines, the link card,
// the colour chips, the editor's outline, the image inspector's lower row and the panel's
// small pieces.
class SpotlightPaneLookTest : public QObject {
    Q_OBJECT

private slots:
    // The text panel, the colour section, the file box and the link section lie on faint
    // rounded fills that set them off from the pane.
    void sectionsLieOnTheirFaintFills_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("section");
        QTest::newRow("text panel") << "plain words"
                                    << "textPanel";
        QTest::newRow("colour section") << "#3366CC"
                                        << "colorSection";
        QTest::newRow("link section") << "https://example.org/a"
                                      << "linkSection";
        QTest::newRow("file box") << QString() << "fileBox";
    }
    void sectionsLieOnTheirFaintFills() {
        QFETCH(QString, text);
        QFETCH(QString, section);
        SpotlightFixture f("");
        if (text.isEmpty()) {
            const std::filesystem::path file = f.dir / "Quarterly report.pdf";
            { std::ofstream(file) << "pdf"; }
            f.store.addFile(file, std::nullopt, std::nullopt);
            f.executor.drain();
        } else {
            f.addTexts({text.toStdString()});
        }
        f.controller.viewAppeared();
        ShownPane p(f);
        QWidget* box = p.find(section.toLatin1().constData());
        QVERIFY2(box, qPrintable(section));
        const QImage image = p.shot();
        // Inside its padding against just above it: a difference, and a faint one.
        const QColor inside = p.at(image, *box, QPoint(box->width() / 2, 3));
        const QColor outside = p.at(image, *box, QPoint(box->width() / 2, -3));
        QVERIFY2(inside != outside, qPrintable(inside.name() + u' ' + outside.name()));
        QVERIFY(distance(inside, outside) < 0.1);
    }

    // A file row has its file's name for a first line, as tall as a text row's two lines.
    void aFileRowIsTitledAndAsTallAsATextRow() {
        SpotlightFixture f("");
        f.addTexts({"plain words"});
        const std::filesystem::path file = f.dir / "Quarterly report.pdf";
        { std::ofstream(file) << "pdf"; }
        f.store.addFile(file, std::nullopt, std::nullopt);
        f.executor.drain();
        f.controller.viewAppeared();
        ShownPane p(f);
        const SpotlightResultList& list = p.view->resultList();
        QCOMPARE(list.rowRect(0).height(), list.rowRect(1).height());
    }

    // A long line, which the list holds cut to its first 500 characters, is shown whole: it
    // scrolls sideways inside the text panel, which stays inside the pane, and its real end can
    // be brought into view.
    void aLongLineScrollsToItsEnd_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("2,000 characters") << 2000;
        QTest::newRow("50,000 characters") << 50000;
    }
    void aLongLineScrollsToItsEnd() {
        QFETCH(int, length);
        SpotlightFixture f("");
        std::string line = "{\"log\": \"";
        while (line.size() < std::size_t(length) - 5)
            line += "request served; ";
        line.resize(std::size_t(length) - 5);
        line += "END\"}";
        f.addTexts({line});
        f.controller.viewAppeared();
        ShownPane p(f);
        QVERIFY(f.state().selectedItem()->isTextTruncated);
        auto* panel = p.find("textPanel");
        auto* body = p.find<LazyTextView>("textBody");
        QVERIFY(panel && body);
        const QString shown = body->text();
        QCOMPARE(shown.size(), qsizetype(length));
        QVERIFY(shown.endsWith(QStringLiteral("END\"}")));
        // One line, as long as its text, in a panel no wider than the pane's content.
        QVERIFY(body->contentWidth() >= body->fontMetrics().horizontalAdvance(shown));
        QVERIFY(body->height() < 2 * body->fontMetrics().lineSpacing());
        QVERIFY(p.inView(*panel).right() <= p.inView(*p.content().viewport()).right());
        QVERIFY(body->sidewaysRange() > 0);
        body->setSidewaysOffset(body->sidewaysRange());
        QCoreApplication::processEvents();
        // Scrolled to its end, the line's last characters are at the panel's right edge.
        const int last = body->positionAt(QPoint(body->width() - 2, body->height() / 2));
        QVERIFY2(last >= length - 2, qPrintable(QString::number(last)));
        QCOMPARE(body->positionAt(QPoint(body->width() + 50, body->height() / 2)), length);
        // A plain wheel still scrolls the pane, not the line.
        const int before = body->sidewaysOffset();
        QWheelEvent wheel(QPointF(5, 5), body->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(body, &wheel);
        QCOMPARE(body->sidewaysOffset(), before);
        QVERIFY(!wheel.isAccepted());
    }

    // A file named with 120 characters keeps its box inside the pane: the name and the path
    // take two lines at most, the name cut with "…", and "Reveal in File Manager" shows whole.
    void aLongFileNameStaysInsideThePane_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("one unbroken word")
            << QStringLiteral("Quarterly_financial_statement_").repeated(4) +
                   QStringLiteral(".pdf");
        QTest::newRow("many words")
            << QStringLiteral("Minutes of the board meeting ").repeated(4) + QStringLiteral(".odt");
        QTest::newRow("Cyrillic without spaces")
            << QStringLiteral("Годовой_финансовый_отчёт_").repeated(4) + QStringLiteral(".docx");
    }
    void aLongFileNameStaysInsideThePane() {
        QFETCH(QString, name);
        QVERIFY(name.size() >= 100);
        SpotlightFixture f("");
        const std::filesystem::path folder = f.dir / "Documents" / "Finance and accounting";
        std::filesystem::create_directories(folder);
        const std::filesystem::path file = folder / name.toStdString();
        { std::ofstream(file) << "content"; }
        f.store.addFile(file, std::nullopt, std::nullopt);
        f.executor.drain();
        f.controller.viewAppeared();
        ShownPane p(f);
        auto* box = p.find("fileBox");
        auto* title = p.find<QLabel>("fileTitle");
        auto* reveal = p.find<QPushButton>("revealButton");
        QVERIFY(box && title && reveal);
        const QRect pane = p.inView(*p.content().viewport());
        QVERIFY2(pane.contains(p.inView(*box)), qPrintable(QString::number(box->width())));

        // At most two lines, each inside the label, the second cut.
        const QStringList titleLines = title->text().split(u'\n');
        QVERIFY2(titleLines.size() <= 2, qPrintable(title->text()));
        QVERIFY2(title->text().endsWith(QStringLiteral("…")), qPrintable(title->text()));
        for (const QString& shownLine : titleLines)
            QVERIFY(title->fontMetrics().horizontalAdvance(shownLine) <= title->width());
        QVERIFY(title->height() < 3 * title->fontMetrics().lineSpacing());
        QVERIFY(pane.contains(p.inView(*title)));
        QCOMPARE(title->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

        auto* path = p.find<QLabel>("filePath");
        QVERIFY(path);
        QVERIFY2(path->text().count(u'\n') <= 1, qPrintable(path->text()));
        QVERIFY(pane.contains(p.inView(*path)));

        // The button's text fits it, and the button lies inside the pane, under the path.
        QVERIFY2(
            reveal->width() >= reveal->sizeHint().width(),
            qPrintable(
                QStringLiteral("%1 < %2").arg(reveal->width()).arg(reveal->sizeHint().width())));
        QCOMPARE(reveal->text(), QStringLiteral("Reveal in File Manager"));
        QVERIFY(pane.contains(p.inView(*reveal)));
        QVERIFY(p.inView(*reveal).top() >= p.inView(*path).bottom());
    }

    // A link inside a longer text gets the spotlight's own card: the address stays under the
    // domain once the title comes, the title takes at most two lines, the page's picture at
    // most 180 high; the card binds no key.
    void aLinkInAFullerTextGetsTheSpotlightCard() {
        SpotlightFixture f("");
        f.addTexts({"Notes: read https://example.org/page before Friday"});
        f.controller.viewAppeared();
        ShownPane p(f);
        QCOMPARE(p.pane().shownSections(),
                 (std::vector{preview::Section::textBlock, preview::Section::link}));
        auto* card = p.pane().findChild<SpotlightLinkCard*>();
        QVERIFY(card);
        QVERIFY(p.fetcher.requested.contains(QStringLiteral("https://example.org/page")));
        QCOMPARE(card->domainLabel().text(), QStringLiteral("example.org"));
        QCOMPARE(card->address(), QStringLiteral("https://example.org/page"));
        QVERIFY(card->addressLabel().isVisible());
        QVERIFY(card->loadingLine().isVisible());
        QVERIFY(!card->titleLabel().isVisible());
        QVERIFY(card->showsGlobe());

        QString title;
        for (int i = 0; i < 40; ++i)
            title += QStringLiteral("A rather long page title ");
        FetchedLinkMetadata page{title, QStringLiteral("https://example.org/page"),
                                 picture(QSize(32, 32), Qt::red),
                                 picture(QSize(1200, 1200), Qt::blue)};
        QVERIFY(p.fetcher.answer(QStringLiteral("https://example.org/page"), page));
        p.settle();
        QCOMPARE(p.pane().findChild<SpotlightLinkCard*>(), card);
        QVERIFY(card->addressLabel().isVisible());
        QVERIFY(!card->loadingLine().isVisible());
        QVERIFY(card->titleLabel().isVisible());
        // Less than three lines high: two lines, a glyph below the descent included.
        const QLabel& cardTitle = card->titleLabel();
        QVERIFY2(cardTitle.height() < 3 * cardTitle.fontMetrics().lineSpacing(),
                 qPrintable(QString::number(cardTitle.height())));
        QVERIFY(cardTitle.text().count(u'\n') <= 1);
        QVERIFY(!card->showsGlobe());
        QVERIFY(card->mainImage().isVisible());
        QVERIFY(card->mainImage().height() > 100);
        QVERIFY(card->mainImage().height() <= 180);
        // Keys not in the panel's map go to the search field: no shortcut opens the link.
        QVERIFY(p.view->findChildren<QShortcut*>().isEmpty());
        QVERIFY(!f.press(Qt::Key_O, KeyChord::command));
        // Open goes through the panel's own rule.
        QTest::mouseClick(&card->openButton(), Qt::LeftButton);
        QCOMPARE(f.logText(), QStringLiteral("open https://example.org/page; hide"));
        QVERIFY(p.workspace.openedURLs.isEmpty());
    }

    // The colour chips show the label and the value in their own fonts and colours, and the
    // row, wider than the pane, scrolls inside the section instead of running past it.
    void colourChipsFitThePane() {
        SpotlightFixture f("");
        f.addTexts({"rgba(51, 102, 204, 0.5)"});
        f.controller.viewAppeared();
        ShownPane p(f);
        auto* section = p.find("colorSection");
        auto* row = p.find<QScrollArea>("colorChipScroll");
        auto* hsl = p.find<QPushButton>("colorChipHSL");
        QVERIFY(section && row && hsl);
        QVERIFY(p.inView(*section).right() <= p.inView(*p.content().viewport()).right());
        QVERIFY(p.inView(*row).right() <= p.inView(*section).right() - 10 + 1);
        row->ensureWidgetVisible(hsl, 0, 0);
        QCoreApplication::processEvents();
        const QRect shown(hsl->mapTo(row->viewport(), QPoint()), hsl->size());
        QVERIFY(row->viewport()->rect().contains(shown));
        auto* label = hsl->findChild<QLabel*>(QStringLiteral("colorChipLabel"));
        auto* value = hsl->findChild<QLabel*>(QStringLiteral("colorChipValue"));
        QVERIFY(label && value);
        QCOMPARE(label->text(), QStringLiteral("HSL"));
        QCOMPARE(value->text(), QStringLiteral("hsla(220, 60%, 50%, 0.50)"));
        QVERIFY(label->font().bold() && !value->font().bold());
        QVERIFY(QFontInfo(label->font()).fixedPitch());
        QCOMPARE(label->font().pixelSize(), 10);
        QCOMPARE(value->font().pixelSize(), 11); // 10.5
        const QColor accent =
            ThemePalette::forSetting(f.model.appTheme(), p.view->palette()).accent();
        QCOMPARE(label->palette().color(QPalette::WindowText).name(), accent.name());
        QVERIFY(value->palette().color(QPalette::WindowText).name() != accent.name());
    }

    // The inline editor lies on a faint panel outlined in the accent, stronger while it has the
    // keyboard.
    void theEditorsOutlineFollowsItsFocus() {
        SpotlightFixture f("");
        f.addTexts({"edit me"});
        f.controller.viewAppeared();
        ShownPane p(f);
        f.model.beginInlineEdit(*f.state().selectedItem());
        p.settle();
        auto* frame = p.find("inlineEditorFrame");
        QVERIFY(frame && p.pane().editor());
        QTRY_VERIFY(p.pane().editor()->hasFocus());
        const QColor accent =
            ThemePalette::forSetting(f.model.appTheme(), p.view->palette()).accent();
        const QPoint edge(0, frame->height() / 2), inside(4, frame->height() / 2);
        QImage image = p.shot();
        const QColor focused = p.at(image, *frame, edge);
        QVERIFY(distance(focused, accent) < distance(p.at(image, *frame, inside), accent));
        p.view->searchField().setFocus();
        p.settle();
        image = p.shot();
        QVERIFY(distance(p.at(image, *frame, edge), accent) > distance(focused, accent));
    }

    // The inspector's lower row keeps its height in the pane: the chips and both buttons show
    // with their text's height, inside the pane, and take clicks.
    void theInspectorsButtonsShowAndTakeClicks() {
        SpotlightFixture f("");
        const QByteArray bytes = png(QSize(1600, 900), Qt::darkGreen);
        f.store.addImage(ImageData(bytes.begin(), bytes.end()), std::string("org.example.shot"),
                         std::string("Shot"), std::nullopt, std::string("1600×900"));
        f.executor.drain();
        f.controller.viewAppeared();
        ShownPane p(f);
        SpotlightImageInspectorView* inspector = p.pane().imageInspector();
        QVERIFY(inspector);
        p.settle();
        QWidget* viewport = p.content().viewport();
        for (QWidget* part : {static_cast<QWidget*>(&inspector->annotateButton()),
                              static_cast<QWidget*>(&inspector->quickLookButton()),
                              &inspector->pixelSizeChip(), &inspector->fileSizeChip()}) {
            QVERIFY(part->isVisible());
            QVERIFY2(part->height() >= part->fontMetrics().height(),
                     qPrintable(QString::number(part->height())));
            const QRect shown(part->mapTo(viewport, QPoint()), part->size());
            QVERIFY2(viewport->rect().contains(shown), qPrintable(part->objectName()));
        }
        // What is under the button's middle is the button.
        QPushButton& quickLook = inspector->quickLookButton();
        const QPoint middle = quickLook.mapTo(p.view, quickLook.rect().center());
        QWidget* hit = p.view->childAt(middle);
        QVERIFY(hit == &quickLook || quickLook.isAncestorOf(hit));
        QTest::mouseClick(&quickLook, Qt::LeftButton, {}, quickLook.rect().center());
        QVERIFY(f.logText().startsWith(QStringLiteral("preview")));
    }

    // Small pieces: the empty state's sizes in pixels, the footer drags the panel, the paste
    // button's return glyph, the extension's separator without a size, the header's picture.
    void theSmallPieces() {
        SpotlightFixture f("");
        f.defaults->set("menuBarIconStyle", "cactusColor");
        ShownPane p(f);
        auto* title = p.find<QLabel>("emptyTitle");
        QVERIFY(title && title->isVisible());
        QCOMPARE(QFontInfo(title->font()).pixelSize(), 14);
        f.type("nothing like it");
        f.executor.advance(1);
        p.settle();
        auto* subtitle = p.find<QLabel>("emptySubtitle");
        QVERIFY(subtitle->isVisible());
        QCOMPARE(QFontInfo(subtitle->font()).pixelSize(), 12);

        // The header shows the chosen menu-bar picture, not a stand-in.
        const QImage shown = p.view->settingsButton().icon().pixmap(15, 15).toImage();
        const QImage chosen =
            menuBarPicture(QStringLiteral("cactusColor"), 15, Qt::black).toImage();
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 chosen.convertToFormat(QImage::Format_ARGB32));

        // The footer moves the window when dragged by its empty middle.
        QVERIFY(dynamic_cast<WindowDragHandle*>(&p.view->footer()));
        QWidget& footer = p.view->footer();
        const QPoint grab(footer.width() / 2, footer.height() / 2);
        QVERIFY(!qobject_cast<QAbstractButton*>(footer.childAt(grab)));
        const QPoint before = p.panel.pos();
        QTest::mousePress(&footer, Qt::LeftButton, {}, grab);
        QTest::mouseMove(&footer, grab + QPoint(30, 12));
        // The window followed the pointer: the release is where the press was on the footer.
        QTest::mouseRelease(&footer, Qt::LeftButton, {}, grab);
        QCOMPARE(p.panel.pos(), before + QPoint(30, 12));

        QVERIFY(!p.pane().pasteButton().icon().isNull());

        ClipboardItem file;
        file.kind = ItemKind::file;
        file.filePath = "/tmp/report.pdf";
        SpotlightDetailsLine line;
        line.setLine(preview::fileDetailsLine(file));
        QStringList texts;
        for (const QLabel* label : line.findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts.join(u' '), QStringLiteral("• PDF"));
    }
};

TANDLE_QTEST_MAIN(SpotlightPaneLookTest);
#include "SpotlightPaneLookTest.moc"
