/*
 * Walks the widgets of a window and reports the texts that break a wording rule. Two walkers hand
 * pairs of place and text to a callback. `controlTexts` gives control labels raw, because a single
 * "&" still has its meaning there; `allTexts` reuses that walk with doubled ampersands joined,
 * then adds the other texts widgets hold and those that `DrawnText` catches while the window is
 * painted. `mnemonics` filters the first walker, `macWords` and `lowerCaseNames` the second. The
 * string predicates need no widget, so they can be tested alone.
 */
#include "WindowTexts.h"

#include "DrawnText.h"
#include "tandle/presentation/LazyTextView.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>

#include <functional>

namespace tandle::test {

namespace {

using Visit = std::function<void(const QString& where, const QString& text)>;

// Gives "QLabel#title", or "QLabel" when the object has no name. The class comes from the
// meta-object, so a class without Q_OBJECT appears under its nearest base that has one.
QString describe(const QObject& object) {
    const QString name = object.objectName();
    return QString::fromLatin1(object.metaObject()->className()) +
           (name.isEmpty() ? QString() : u'#' + name);
}

// The window comes first, then its descendants at every depth. Hidden widgets and child windows
// such as closed menus are included, so texts are checked even when they are not on screen.
std::vector<QWidget*> widgetsOf(QWidget& window) {
    std::vector<QWidget*> widgets{&window};
    for (QWidget* child : window.findChildren<QWidget*>())
        widgets.push_back(child);
    return widgets;
}

void actionTexts(const QAction& action, const Visit& visit) {
    // The action must have a parent, since the place is named after it.
    visit(QStringLiteral("QAction in ") + describe(*action.parent()), action.text());
    // Submenus are followed to any depth. A submenu that is also a descendant of the window is
    // walked again as a widget, so one entry can be visited more than once.
    if (QMenu* menu = action.menu())
        for (const QAction* inner : menu->actions())
            actionTexts(*inner, visit);
}

// Every text Qt may read a mnemonic in.
void controlTexts(QWidget& window, const Visit& visit) {
    for (QWidget* w : widgetsOf(window)) {
        // The checks are independent rather than a chain, because one widget can match several: a
        // tool button has its own text, its actions and a menu.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            visit(describe(*button), button->text());
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                visit(describe(*tabs), tabs->tabText(i));
        if (auto* group = qobject_cast<QGroupBox*>(w))
            visit(describe(*group), group->title());
        if (auto* menu = qobject_cast<QMenu*>(w))
            visit(describe(*menu), menu->title());
        for (const QAction* action : w->actions())
            actionTexts(*action, visit);
        // The button's menu may belong to a parent outside this window, where the widget walk
        // would not meet it.
        if (auto* tool = qobject_cast<QToolButton*>(w); tool && tool->menu())
            for (const QAction* action : tool->menu()->actions())
                actionTexts(*action, visit);
    }
}

QString plain(const QString& text) {
    // Markup is removed so that tag names and link targets are not taken for visible words, and so
    // that a name split by tags is still found: "Menu <b>Bar</b>" reads "Menu Bar".
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// Every text the window holds or draws, controls' texts read as they show.
void allTexts(QWidget& window, const Visit& visit) {
    controlTexts(window, [&](const QString& where, const QString& text) {
        // "Done && Copy" is passed on as "Done & Copy", the way the control shows it. The copy is
        // needed because `replace` changes the string in place.
        visit(where, QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
    });
    for (QWidget* w : widgetsOf(window)) {
        const QString where = describe(*w);
        // Unset properties are visited as empty strings, which neither predicate used with this
        // walker matches.
        for (const QString& text :
             {w->toolTip(), w->statusTip(), w->whatsThis(), w->accessibleName(),
              w->accessibleDescription(), w->windowTitle()})
            visit(where, plain(text));
        for (const QAction* action : w->actions())
            visit(where, plain(action->toolTip()));
        if (auto* label = qobject_cast<QLabel*>(w))
            visit(where, plain(label->text()));
        // Line edits and plain text edits show markup literally, so their texts are not passed
        // through `plain`.
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            visit(where, line->text());
            visit(where, line->placeholderText());
        }
        if (auto* edit = qobject_cast<QPlainTextEdit*>(w)) {
            visit(where, edit->toPlainText());
            visit(where, edit->placeholderText());
        }
        if (auto* edit = qobject_cast<QTextEdit*>(w)) {
            visit(where, edit->toPlainText());
            visit(where, edit->placeholderText());
        }
        if (auto* lines = qobject_cast<LazyTextView*>(w))
            visit(where, lines->text());
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                visit(where, combo->itemText(i));
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                visit(where, plain(tabs->tabToolTip(i)));
    }
    // The window is painted as a whole, so these findings name the window and not the child that
    // drew the text. Text that a label holds usually comes up here a second time, under this other
    // place.
    for (const QString& text : DrawnText::of(window))
        visit(QStringLiteral("drawn in ") + describe(window), text);
}

} // namespace

bool WindowTexts::hasMnemonic(const QString& controlText) {
    // Ampersands are consumed in pairs from the left: "A && B" has no mnemonic, while in "A &&& B"
    // the first two pair up and the third counts. A lone "&" at the very end counts too, and the
    // size check keeps the look-ahead inside the string.
    for (qsizetype i = 0; i < controlText.size(); ++i) {
        if (controlText[i] != u'&')
            continue;
        if (i + 1 < controlText.size() && controlText[i + 1] == u'&')
            ++i;
        else
            return true;
    }
    return false;
}

QString WindowTexts::macWordIn(const QString& text) {
    for (const QChar glyph : {u'⌘', u'⌥', u'⌃', u'⇧'})
        if (text.contains(glyph))
            return QString(glyph);
    // Names of macOS applications, places and services a Linux desktop does not have.
    static const QStringList names{
        QStringLiteral("macOS"),
        QStringLiteral("Finder"),
        QStringLiteral("menu bar"),
        QStringLiteral("Menu Bar"),
        QStringLiteral("Keychain"),
        QStringLiteral("System Settings"),
        QStringLiteral("System Preferences"),
        QStringLiteral("Open in Preview"),
        QStringLiteral("com.apple."),
        QStringLiteral("Safari"),
        QStringLiteral("TextEdit"),
        QStringLiteral("Launchpad"),
        QStringLiteral("Mission Control"),
        QStringLiteral("iCloud"),
        QStringLiteral("Apple"),
        QStringLiteral("Command key"),
        QStringLiteral("Option key"),
        QStringLiteral("Quick Look"),
        // Screen and folder words of that desktop: screenshots are not saved to the Desktop here.
        QStringLiteral("retina"),
        QStringLiteral("Retina"),
        QStringLiteral("usually Desktop"),
        QStringLiteral("e.g. Desktop"),
    };
    // Matching is by case-sensitive substring, which is why "menu bar" and "Menu Bar" are both
    // listed and why "pineapple" passes. The first match in list order is returned:
    // "com.apple.Safari" gives "com.apple.". Longer phrases such as "Open in Preview" leave the
    // plain word "Preview" allowed.
    for (const QString& name : names)
        if (text.contains(name))
            return name;
    return {};
}

bool WindowTexts::namesProductInLowerCase(const QString& text) {
    // The word alone between spaces or before sentence punctuation; "tandle-widget",
    // ".local/share/tandle", "tandle.conf" and "\"tandle\"" are names of things, not the product.
    static const QRegularExpression word(
        QStringLiteral("(?:^|\\s)tandle(?:$|(?=[\\s'’,;:!?)])|\\.(?=\\s|$))"));
    // In "using tandle." the full stop is followed by the end, so it matches; in "tandle.conf" a
    // letter follows and it does not. A slash or quote before the word also prevents a match, as
    // only the start of the text or white space may stand there.
    return word.match(text).hasMatch();
}

QStringList WindowTexts::mnemonics(QWidget& window) {
    QStringList found;
    controlTexts(window, [&](const QString& where, const QString& text) {
        if (hasMnemonic(text))
            found << where + QStringLiteral(": ") + text;
    });
    // Repeats are kept here, unlike in the two scans below, and the order is that of the walk.
    return found;
}

QStringList WindowTexts::macWords(QWidget& window) {
    QStringList found;
    allTexts(window, [&](const QString& where, const QString& text) {
        if (!macWordIn(text).isEmpty())
            found << where + QStringLiteral(": ") + text;
    });
    // Symbols of the macOS modifier keys, named by the icon registry.
    for (QWidget* w : widgetsOf(window))
        for (const QString& symbol : {w->objectName(), w->property("symbol").toString()})
            if (symbol == QLatin1String("command") || symbol == QLatin1String("option"))
                found << describe(*w) + QStringLiteral(": the symbol ") + symbol;
    // A widget whose object name and "symbol" property are both "command" adds the same finding
    // twice, as does a submenu entry reached by two routes.
    found.removeDuplicates();
    return found;
}

QStringList WindowTexts::lowerCaseNames(QWidget& window) {
    QStringList found;
    allTexts(window, [&](const QString& where, const QString& text) {
        if (namesProductInLowerCase(text))
            found << where + QStringLiteral(": ") + text;
    });
    // The same text can come from several properties of one widget, such as its tooltip and its
    // accessible name, and would be listed once for each.
    found.removeDuplicates();
    return found;
}

} // namespace tandle::test
