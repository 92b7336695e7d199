// The context menu of a compact list row, as data: every per-item action of the panel.
#include "tandle/compact/InlineCaretModel.h"

#include "core/store/HistoryStore.h"
#include "core/text/ItemDetection.h"
#include "core/text/SmartDetector.h"
#include "tandle/popover/PopoverTags.h"
#include "tandle/popover/TextTransformMenu.h"
#include "tandle/presentation/Dialogs.h"
#include "tandle/presentation/ItemActions.h"

#include <QUrl>

namespace tandle {

namespace {

constexpr unsigned command = KeyChord::command;

// A web link in a text item that the browser may open: only http and https, never a scheme
// that would start another program.
std::optional<std::string> webLink(const ClipboardItem& item) {
    // The kind is tested as well as the text, so an image or file item that carries some text gets
    // no browser entry.
    if (item.kind != ItemKind::text || !item.text)
        return std::nullopt;
    const std::optional<DetectedURL> link = SmartDetector::detectURL(*item.text);
    if (!link)
        return std::nullopt;
    // Strict parsing rejects a malformed address. QUrl's tolerant mode would repair some mistakes,
    // and isValid would then judge a string other than the detected one.
    const QUrl url(QString::fromStdString(link->urlString), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme was lowered first, so "HTTPS" passes like "https". A string with the scheme "ftp"
    // ends here, and so does one with no scheme, whose scheme() is empty.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return link->urlString;
}

// Strips white space at both ends and keeps spaces inside, so a name made of blanks becomes empty
// and promptNewTag drops it.
QString trimmedName(const QString& text) {
    return text.trimmed();
}

} // namespace

// Builds the entries in display order and returns them as data; nothing runs until an entry is
// chosen. The closures hold their own copy of `item`, so they do not depend on the caller's
// reference, but most also hold `this`, so the model must outlive the menu. Titles and marks
// follow the item as it is now, at build time.
MenuEntries InlineCaretModel::rowMenu(const ClipboardItem& item) {
    // Copied, so the entries keep the handler set at this moment. It may be empty, which is why
    // each use tests it first.
    const Select select = onSelect_;
    MenuEntries menu;
    menu.push_back(MenuEntry::item(
        QStringLiteral("Paste Item"), QStringLiteral("arrow.right.doc.on.clipboard"),
        [select, item] {
            if (select)
                select(item);
        },
        KeyChord::of(Qt::Key_Return)));
    menu.push_back(MenuEntry::item(
        QStringLiteral("Quick Look"), QStringLiteral("eye"),
        [this, select, item] {
            // Shows the item even when the preview shows it already; a vanished file goes.
            if (actions_.files().isMissingOnDisk(item)) {
                // The preview closes before the item is deleted, and the return keeps it from
                // opening again on a file that is gone.
                actions_.windows().closePreview();
                store_.deleteItem(item);
                return;
            }
            actions_.windows().showPreview(item, store_.imageURL(item),
                                           [select](const ClipboardItem& shown) {
                                               // Selects the item the preview passes in, not the
                                               // one captured when the menu was built.
                                               if (select)
                                                   select(shown);
                                           });
        },
        KeyChord::of(Qt::Key_Space)));
    menu.push_back(MenuEntry::divider());
    menu.push_back(MenuEntry::item(
        item.isFavorite ? QStringLiteral("Unfavorite Item") : QStringLiteral("Favorite Item"),
        item.isFavorite ? QStringLiteral("star.slash") : QStringLiteral("star"),
        [this, item] { store_.toggleFavorite(item); }, KeyChord::of(Qt::Key_P, command)));

    MenuEntries tags;
    // An item without a folderID matches no tag, so no checkmark appears. The tag's id is copied
    // into the closure because `tag` is a reference that ends with the loop.
    for (const CustomTag& tag : store_.folders.get())
        tags.push_back(
            MenuEntry::item(QString::fromStdString(tag.name),
                            item.folderID == tag.id ? QStringLiteral("checkmark") : QString(),
                            [this, item, id = tag.id] { toggleTag(store_, item, id); }));
    if (item.folderID) {
        tags.push_back(MenuEntry::divider());
        tags.push_back(MenuEntry::item(QStringLiteral("Remove Tag"), {},
                                       [this, item] { removeTag(store_, item); }));
    }
    tags.push_back(MenuEntry::divider());
    tags.push_back(
        MenuEntry::item(QStringLiteral("New Tag…"), {}, [this, item] { promptNewTag(item); }));
    menu.push_back(
        MenuEntry::submenu(item.folderID ? QStringLiteral("Change Tag") : QStringLiteral("Add Tag"),
                           QStringLiteral("tag"), std::move(tags)));

    // `link` lives only inside this condition, so the closure takes its own copy of the string.
    if (const std::optional<std::string> link = webLink(item))
        menu.push_back(MenuEntry::item(
            QStringLiteral("Open URL"), QStringLiteral("safari"),
            [this, url = *link] { actions_.openURL(url); }, KeyChord::of(Qt::Key_O, command)));
    const std::vector<DirectAction> suggested = directActions(item);
    // Each optional section from here on brings its own leading divider, so a section that is left
    // out does not leave two dividers in a row.
    if (!suggested.empty()) {
        menu.push_back(MenuEntry::divider());
        // `suggested` is a local vector, so each entry copies its action instead of referring to
        // it.
        for (const DirectAction& action : suggested)
            menu.push_back(
                MenuEntry::item(QString::fromStdString(title(action)),
                                QString::fromUtf8(systemImageName(action).data(),
                                                  qsizetype(systemImageName(action).size())),
                                [this, action] { actions_.perform(action); }));
    }
    // Annotate and Edit Text share the chord Command+E. An item has one kind, so the two never
    // meet in one menu; a third entry with this chord would need the same care.
    if (item.kind == ItemKind::image) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(
            QStringLiteral("Annotate Image…"), QStringLiteral("pencil.tip.crop.circle"),
            [this, item] { annotateImage(item); }, KeyChord::of(Qt::Key_E, command)));
    }
    if (item.kind == ItemKind::text) {
        menu.push_back(MenuEntry::divider());
        menu.push_back(MenuEntry::item(
            QStringLiteral("Edit Text…"), QStringLiteral("pencil"),
            [this, item] { editText(item); }, KeyChord::of(Qt::Key_E, command)));
        // The entry hands rewriteText a function from the text to its new form instead of a
        // finished result, so no transform is computed while the menu is built.
        menu.push_back(
            MenuEntry::submenu(QStringLiteral("Transform Text"), QStringLiteral("textformat"),
                               transformSubmenu([this, item](RowTransform transform) {
                                   // A JSON layout of a text that is not JSON changes nothing.
                                   actions_.rewriteText(item, [transform](std::string_view text) {
                                       return transformText(transform, text);
                                   });
                               })));
    }
    menu.push_back(MenuEntry::divider());
    // Without a source name the title would have a gap in place of the application, so the entry
    // is left out.
    if (item.sourceAppName && !item.sourceAppName->empty()) {
        MenuEntry clear = MenuEntry::item(
            QStringLiteral("Clear %1 history").arg(QString::fromStdString(*item.sourceAppName)), {},
            [this, item] { confirmClearSource(item); });
        clear.destructive = true;
        menu.push_back(std::move(clear));
    }
    // Deletes as soon as it is chosen, with no dialog of its own, unlike the clearing entry above.
    // It is added for every kind of item, so the divider before it always has something below.
    MenuEntry remove = MenuEntry::item(
        QStringLiteral("Delete"), QStringLiteral("trash"),
        [this, item] { store_.deleteItem(item); }, KeyChord::of(Qt::Key_Backspace, command));
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

// Waits for the dialog's answer, then creates the tag and gives it to the item. Cancelling, or a
// name of blanks, leaves the store untouched.
void InlineCaretModel::promptNewTag(const ClipboardItem& item) {
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("New Tag");
    alert.informativeText = QStringLiteral("Enter a name for the new tag:");
    alert.buttons = {{QStringLiteral("Create")}, {QStringLiteral("Cancel")}};
    alert.textField = QString();
    alert.textPlaceholder = QStringLiteral("Tag Name");
    const AlertAnswer answer = actions_.dialogs().run(alert);
    const QString name = trimmedName(answer.text);
    // Button numbers follow the order of `alert.buttons`: 0 is Create and 1 is Cancel. Reordering
    // the buttons means changing this test too.
    if (answer.button != 0 || name.isEmpty())
        return;
    // The tag is created first, because the item is tied to it by the id that createTag returns.
    const CustomTag tag = store_.createTag(name.toStdString());
    store_.setItemTag(item, tag.id);
}

// The name is used for display alone. Counting and clearing both go by sourceBundleID, so the
// number announced is taken with the same key as the deletion.
void InlineCaretModel::confirmClearSource(const ClipboardItem& item) {
    const QString name = QString::fromStdString(item.sourceAppName.value_or(std::string()));
    const std::int64_t count = store_.countSource(item.sourceBundleID);
    Alert alert;
    alert.style = Alert::Style::warning;
    alert.message = QStringLiteral("Clear %1 history?").arg(name);
    // The count fills %1 first and the name goes in last, so a percent marker inside an
    // application's name is not taken for a placeholder.
    alert.informativeText =
        QStringLiteral("%1 items copied from %2 will be deleted. This can't be undone.")
            .arg(count)
            .arg(name);
    // Return chooses Cancel: clearing a whole application's history takes a deliberate click.
    alert.buttons = {{QStringLiteral("Clear"), true, false},
                     {QStringLiteral("Cancel"), false, true}};
    // Button 0 is Clear; with any other answer nothing is deleted.
    if (actions_.dialogs().run(alert).button == 0)
        store_.clearSource(item.sourceBundleID);
}

} // namespace tandle
