/*
 * Builds the widgets that the preview pane shows for the highlighted item. A builder returns a new
 * widget without a parent, so the caller has to place it in a layout or delete it. Theme colours
 * are fixed while a widget is built, so a change of theme shows only in widgets built afterwards.
 * Clicks and typing go back to the model, except that the JSON buttons write the clipboard
 * themselves. The inline editor also leaves pointers to its parts in the pane's members, and the
 * link section relies on services handed to the pane beforehand.
 */
#include "tandle/spotlight/SpotlightPreviewPane.h"

#include "core/support/Executor.h"
#include "tandle/look/SymbolIcons.h"
#include "tandle/look/ThemePalette.h"
#include "tandle/platform/ControlText.h"
#include "tandle/platform/KeyGlyphs.h"
#include "tandle/presentation/LazyTextView.h"
#include "tandle/presentation/LineLimitedLabel.h"
#include "tandle/spotlight/SpotlightHUDModel.h"
#include "tandle/spotlight/SpotlightLineGutter.h"
#include "tandle/spotlight/SpotlightLinkCard.h"
#include "tandle/spotlight/SpotlightLinkWorkspace.h"
#include "tandle/spotlight/SpotlightPreviewStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <memory>
#include <variant>

// The preview pane's content sections: the text block, the inline editor, the direct-action
// chips, the file box and the link section (the colour section has a source of its own).
namespace tandle {

namespace {

namespace preview = spotlight_preview;
using namespace spotlight_preview_style;

} // namespace

// Two forms of the same text come in: `inspection.shown` is what the body draws, while `text`
// serves only the JSON buttons, which need the document as it was held and not as it is displayed.
QWidget* SpotlightPreviewPane::textBlock(const std::string& text,
                                         const preview::TextInspection& inspection) {
    // The setting is resolved against the pane's palette at this moment. The colours then go into
    // style sheets and icons as plain values, which do not follow the theme later.
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const DetectedSyntax syntax = inspection.syntax;
    auto* syntaxRow = new QHBoxLayout;
    syntaxRow->setSpacing(6);
    auto* syntaxBadge = badge(QString::fromUtf8(rawValue(syntax)), theme.accent(), block);
    syntaxBadge->setObjectName(QStringLiteral("syntaxBadge"));
    syntaxRow->addWidget(syntaxBadge);
    // JSON is a document that parses whole within the text's first 65,536 characters, which
    // the pane holds (it shows 100,000): the buttons act on the whole document.
    if (syntax == DetectedSyntax::json) {
        // One copy of a long text for both buttons.
        const auto whole = std::make_shared<const std::string>(text);
        struct JsonButton {
            const char* title;
            const char* symbol;
            const char* tooltip;
            bool pretty;
        };
        // One pass makes one button. The two differ in their words, their symbol and the `pretty`
        // flag that jsonCopy gets.
        for (const JsonButton& spec :
             {JsonButton{"Prettify", "text.alignleft", "Format JSON and copy to clipboard", true},
              JsonButton{"Minify", "arrow.right.arrow.left", "Minify JSON and copy to clipboard",
                         false}}) {
            auto* button = new QPushButton(controlText(QString::fromUtf8(spec.title)), block);
            button->setObjectName(QString::fromUtf8(spec.title));
            button->setFlat(true);
            // A click leaves the keyboard focus where it was.
            button->setFocusPolicy(Qt::NoFocus);
            button->setToolTip(QString::fromUtf8(spec.tooltip));
            button->setIcon(
                SymbolIcons::icon(QString::fromUtf8(spec.symbol), theme.secondary(), 11));
            button->setFont(sized(font(), 10.5, QFont::Medium));
            // Copied out of `spec`, which refers to an entry of the temporary list and is gone
            // once the loop ends, long before a click.
            const bool pretty = spec.pretty;
            // The text the pane holds, written straight to the clipboard: the monitor records
            // it as an outside copy.
            connect(button, &QPushButton::clicked, this, [whole, pretty] {
                // When jsonCopy gives nothing, the clipboard keeps what it had.
                if (const auto copy = preview::jsonCopy(*whole, pretty))
                    QApplication::clipboard()->setText(QString::fromStdString(*copy));
            });
            syntaxRow->addWidget(button);
        }
    }
    // Takes up the spare width, so the badge and the buttons stay together at the left.
    syntaxRow->addStretch(1);
    column->addLayout(syntaxRow);

    auto* panel = new FaintPanel(0.03, block);
    panel->setObjectName(QStringLiteral("textPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->setAlignment(Qt::AlignTop);
    // Text with a detected syntax gets the fixed-width font, and plain text keeps the pane's own
    // family.
    const bool mono = syntax != DetectedSyntax::plainText;
    // Only the lines in view are laid out; long lines (an address, one-line JSON) scroll
    // sideways instead of being cut.
    auto* body = new LazyTextView(LazyTextView::Wrap::none, panel);
    body->setObjectName(QStringLiteral("textBody"));
    // Both the body and the line numbers ask for 12.5, which sized() rounds to 13 pixels, so their
    // text is equally tall.
    body->setFont(sized(font(), 12.5, QFont::Normal, mono));
    body->setText(inspection.shown);
    body->setWheelTurnsSideways(false);
    // A count of zero means no gutter, and the body then has the whole width of the panel.
    if (const int numbers = inspection.lineNumbers; numbers > 0) {
        QColor ink = theme.secondary();
        ink.setAlphaF(0.45f);
        // The gutter takes its line pitch from the body, so the body gets its font and text first.
        // As the body does not wrap, a line of text stays one line high and the numbers keep level
        // with it.
        auto* gutter = new SpotlightLineGutter(numbers, body->linePitch(), ink, panel);
        gutter->setObjectName(QStringLiteral("lineGutter"));
        gutter->setFont(sized(font(), 12.5, QFont::Normal, true));
        row->addWidget(gutter, 0, Qt::AlignTop);
    }
    // The stretch of 1 gives the body the width that the gutter, with a stretch of 0, leaves over.
    // Both are aligned to the top so that their first lines match.
    row->addWidget(body, 1, Qt::AlignTop);
    column->addWidget(panel);
    return block;
}

// Besides returning the box, this sets `editorCounts_`, `editor_` and `editorFrame_` to widgets
// inside it. They are plain pointers that do not notice a deletion, so whoever deletes the box
// must reset them too.
QWidget* SpotlightPreviewPane::inlineEditor() {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(badge(QStringLiteral("EDITING"), theme.accent(), box));
    // Created without text: the counts have to be filled in after this call.
    editorCounts_ = new QLabel(box);
    editorCounts_->setObjectName(QStringLiteral("editorCounts"));
    editorCounts_->setFont(sized(font(), 11, QFont::Normal));
    header->addWidget(editorCounts_);
    header->addStretch(1);
    auto* cancel = new QPushButton(controlText(QStringLiteral("Cancel  Esc")), box);
    cancel->setObjectName(QStringLiteral("editorCancel"));
    // Neither Cancel nor Done accepts the focus, so pressing one does not first take the keyboard
    // away from the editor.
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setToolTip(QStringLiteral("Cancel editing (Esc)"));
    cancel->setFont(sized(font(), 11, QFont::Medium));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; "
                                         "border-radius: 5px; padding: 3px 8px; }")
                              .arg(rgba(palette().color(QPalette::WindowText), 0.06)));
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancelInlineEdit(); });
    auto* done = new QPushButton(controlText(KeyGlyphs::linuxText(QStringLiteral("Done  ↵"))), box);
    done->setObjectName(QStringLiteral("editorDone"));
    done->setFocusPolicy(Qt::NoFocus);
    done->setToolTip(QStringLiteral("Save changes (Return, Shift+Return for newline)"));
    done->setFont(sized(font(), 11, QFont::DemiBold));
    done->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; "
                                       "border-radius: 5px; padding: 3px 8px; }")
                            .arg(theme.accent().name()));
    connect(done, &QPushButton::clicked, this, [this] { model_.commitInlineEdit(); });
    header->addWidget(cancel);
    header->addWidget(done);
    column->addLayout(header);
    // The editor on a faint panel whose accent outline is stronger while it has the keyboard.
    auto* frame = new FaintPanel(0.03, box);
    frame->setObjectName(QStringLiteral("inlineEditorFrame"));
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(8, 8, 8, 8);
    editor_ = new QPlainTextEdit(frame);
    editor_->setObjectName(QStringLiteral("inlineEditor"));
    editor_->setFont(sized(font(), 12.5, QFont::Normal, true));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    editor_->viewport()->setAutoFillBackground(false);
    // The frame's layout adds a margin of 8 above and 8 below, so 220 - 16 = 204 here makes the
    // framed editor at least 220 high.
    editor_->setMinimumHeight(220 - 16);
    const QColor accent = theme.accent();
    // The frame keeps the outline function for as long as it lives and may be painted when the
    // editor is already gone. The guarded pointer is null by then, and the weaker outline is used.
    QPointer<QPlainTextEdit> editor(editor_);
    // FaintPanel calls this while painting. A change of focus therefore shows only when the frame
    // is painted again.
    frame->outline = [editor, accent] {
        QColor line = accent;
        line.setAlphaF(editor && editor->hasFocus() ? 0.6f : 0.2f);
        return line;
    };
    editorFrame_ = frame;
    // Filled before textChanged is connected, so loading the model's text does not come back to
    // the model as an edit.
    editor_->setPlainText(QString::fromStdString(model_.state().editingText));
    // The pane's eventFilter sees the editor's events, key presses among them, before the editor
    // does.
    editor_->installEventFilter(this);
    // The whole text goes to the model after a change, so the model's copy is up to date when Done
    // commits it. `editor_` is read when the signal arrives and may have been reset by then.
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        if (editor_)
            model_.setEditingText(editor_->toPlainText().toStdString());
    });
    inside->addWidget(editor_);
    column->addWidget(frame, 1);
    return box;
}

// An empty list gives a row that holds nothing but its stretch.
QWidget* SpotlightPreviewPane::actionChips(const std::vector<DirectAction>& actions) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (const DirectAction& action : actions) {
        // The variant's type decides both the words and the icon: RunTerminalAction gets the
        // terminal, and any other action is shown as a folder to reveal.
        const bool terminal = std::holds_alternative<RunTerminalAction>(action);
        auto* chip =
            new QPushButton(KeyGlyphs::linuxText(terminal ? QStringLiteral("Open Terminal")
                                                          : QStringLiteral("Reveal in Finder")),
                            row);
        chip->setObjectName(QStringLiteral("directActionChip"));
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setIcon(SymbolIcons::icon(
            terminal ? QStringLiteral("terminal") : QStringLiteral("folder"), theme.accent(), 11));
        // Must come before the style sheet, whose corner radius is computed from this font's
        // height. With a height of 14 and a padding of 4 above and below, the radius is (14 + 2 *
        // 4) / 2 = 11 pixels.
        chip->setFont(sized(font(), 11, QFont::Medium));
        // A capsule: half the height (a larger radius makes the style draw square ends).
        chip->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; "
                                           "border: none; border-radius: %3px; padding: 4px 8px; }")
                                .arg(theme.accent().name(), rgba(theme.accent(), 0.12))
                                .arg((chip->fontMetrics().height() + 2 * 4) / 2));
        // The action is captured by value, because the caller's list need not outlive this call
        // while the chip does.
        connect(chip, &QPushButton::clicked, this,
                [this, action] { model_.performDirectAction(action); });
        layout->addWidget(chip);
    }
    layout->addStretch(1);
    return row;
}

// Shows an icon and a title for any item, and adds the path and the reveal button only when the
// item has a path.
QWidget* SpotlightPreviewPane::fileBox(const ClipboardItem& item) {
    const ThemePalette theme = ThemePalette::forSetting(model_.appTheme(), palette());
    auto* box = new FaintPanel(0.02);
    box->setObjectName(QStringLiteral("fileBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 24, 12, 12);
    column->setSpacing(12);
    const bool video = item.isVideoFile();
    auto* icon = new QLabel(box);
    // The size of 40 is in logical pixels. The pane's pixel ratio is passed along so that the
    // symbol is drawn sharply on a dense screen.
    icon->setPixmap(
        SymbolIcons::pixmap(video ? QStringLiteral("video.fill") : QStringLiteral("doc.fill"), 40,
                            theme.accent(), devicePixelRatioF()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    // The name comes first, then the path, then a general word. An item with the path /tmp/a.mov
    // and no name has that path as its title and again in the line below. A name that is set but
    // empty still counts as a name.
    const QString title = item.fileName   ? QString::fromStdString(*item.fileName)
                          : item.filePath ? QString::fromStdString(*item.filePath)
                          : video         ? QStringLiteral("Video")
                                          : QStringLiteral("File");
    // The name and the path take the box's width, two lines at most each: a long name breaks
    // inside its words and is cut, and never pushes the button out of the pane.
    auto* name = new LineLimitedLabel(2, box);
    name->setObjectName(QStringLiteral("fileTitle"));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setFont(sized(font(), 14, QFont::DemiBold));
    name->setFullText(title);
    column->addWidget(name);
    if (item.filePath) {
        auto* path = new LineLimitedLabel(2, box);
        path->setObjectName(QStringLiteral("filePath"));
        path->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Lets the user select the path with the mouse.
        path->setTextInteractionFlags(Qt::TextSelectableByMouse);
        path->setFont(sized(font(), 11, QFont::Normal, true));
        path->setFullText(QString::fromStdString(*item.filePath));
        path->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondary().name()));
        column->addWidget(path);
        auto* reveal = new QPushButton(
            controlText(KeyGlyphs::linuxText(QStringLiteral("Reveal in Finder"))), box);
        reveal->setObjectName(QStringLiteral("revealButton"));
        reveal->setFocusPolicy(Qt::NoFocus);
        reveal->setIcon(SymbolIcons::icon(QStringLiteral("folder"), theme.secondary(), 11));
        reveal->setFont(sized(font(), 11, QFont::Medium));
        reveal->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; "
                                             "border-radius: 6px; padding: 5px 10px; }")
                                  .arg(rgba(palette().color(QPalette::WindowText), 0.06)));
        // The button keeps its own copy of the item, so a click acts on the item as it was when
        // the box was built, even if the highlight has moved since.
        connect(reveal, &QPushButton::clicked, this,
                [this, item] { model_.revealOrRemoveFile(item); });
        column->addWidget(reveal, 0, Qt::AlignHCenter);
    }
    return box;
}

// Both `linkCache_` and `linkWorkspace_` must be set before this is called, since they are
// dereferenced here. The cache pointer starts out null and the workspace pointer empty.
QWidget* SpotlightPreviewPane::linkSection(const DetectedURL& link) {
    auto* box = new FaintPanel(0.03);
    box->setObjectName(QStringLiteral("linkSection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    // The card fetches its link when it comes on screen and redraws on every cache change.
    column->addWidget(
        new SpotlightLinkCard(*linkCache_, *linkWorkspace_, link, model_.appTheme(), box));
    return box;
}

} // namespace tandle
