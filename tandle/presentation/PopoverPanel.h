#pragma once

#include "core/support/Published.h"
#include "tandle/presentation/ChoiceProgress.h"
#include "tandle/presentation/HeldKeys.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QKeyEvent;
class QTimer;

namespace tandle {

class ChoiceMark;
class Clock;
class UserDefaults;

// The floating window of every presentation: frameless, above other windows, without a task-bar
// entry, yet able to take the keyboard focus (it is given explicitly when the panel is shown).
// Every key press for the panel goes to `onKeyDown` first, before any widget or shortcut in it.
class PopoverPanel : public QWidget {
    Q_OBJECT
public:
    PopoverPanel(QSize contentSize, double cornerRadius, UserDefaults& defaults);
    ~PopoverPanel() override;

    // Gets the key first; returning true consumes it. Empty when the panel is created.
    std::function<bool(QKeyEvent&)> onKeyDown;

    // Whether the list of the query typed is not in yet; the keys that act on its rows wait
    // until it is (HeldKeys). Empty: no key waits.
    void setListIsComing(std::function<bool()> listIsComing);
    // The clock that bounds those waits; the system's when none is set.
    void setKeyWaitClock(const Clock& clock);
    // The list may have come in: the keys waiting for it are handed on, on the next turn, after
    // the views have taken it.
    void listMayHaveLanded();
    bool hasKeysWaiting() const { return !held_.isEmpty(); }
    // Drops the keys waiting for the list: they were meant for this panel while it had the
    // keyboard, and it has lost it (it hid, or the user went to another window).
    void dropHeldKeys();

    // Follows the user's last choice. While it is prepared the panel starts nothing else: clicks
    // in it do nothing, Esc runs `close` (which takes the choice back), Return and Ctrl+1…9 go on
    // to choose as usual, and every other key does nothing. Once the choice is under way its row
    // shows the mark, where a content view that knows its rows (ChoiceMarkPlaces) puts it.
    void followChoice(Published<ChoiceProgress>& choice, std::function<void()> close);
    // A choice is prepared: the panel is inert but for the keys above.
    bool isChoiceInert() const;
    // The mark, while a content view can place one.
    ChoiceMark* choiceMark() const { return mark_; }

    // Hosts `view`, pinned to the four edges; the panel takes ownership.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return content_; }
    double cornerRadius() const { return cornerRadius_; }

    // While a name is set, every frame the panel takes is saved under the user default
    // "NSWindow Frame " + name; an empty name saves nothing.
    void setFrameAutosaveName(const QString& name);
    const QString& frameAutosaveName() const { return autosaveName_; }
    static QString frameDefaultsKey(const QString& name);
    // Moves the panel to the frame saved under `name`; false when none is saved.
    bool restoreFrame(const QString& name);

    // Shows the panel above the others and gives it the keyboard focus.
    void makeKeyAndOrderFront();
    void orderOut();
    // Shown and not on its way out.
    bool isShown() const { return isVisible() && !leaving_; }
    // Whether the panel has the keyboard, as last reported or seen from the keys it gets.
    bool isKey() const;
    // The window system says the shown panel has the keyboard: it is key now, whether or not the
    // toolkit has told (it may not, for a panel shown again right after it hid).
    void keyboardArrived();
    // Takes the keyboard back from a window of ours beside it (the preview): the panel asks to
    // be key, and its view puts the caret back in its search field (keyboardTakenBack).
    void takeKeyboardBack();

signals:
    void becameKey();
    void resignedKey();
    void keyboardTakenBack();
    // The user or the code moved the shown panel.
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class OverrideFilter;
    bool routeKey(QKeyEvent& key);
    void setKey(bool key);
    bool offerOverride(QKeyEvent& key);
    bool isOffered(const QKeyEvent& key) const;
    void saveFrame();
    void releaseHeldKeys();
    // The key a prepared choice lets through, or takes as its close; true when it is consumed.
    bool routeKeyWhileInert(QKeyEvent& key);
    void showChoice(const ChoiceProgress& progress);

    // A key already offered as a shortcut override: its press must not be offered again.
    struct OfferedKey {
        int key = 0;
        int modifiers = 0;
        unsigned long long timestamp = 0;
        bool consumed = false;
        bool pending = false;
    };

    UserDefaults& defaults_;
    double cornerRadius_;
    QWidget* content_ = nullptr;
    QString autosaveName_;
    OfferedKey offered_;
    std::unique_ptr<OverrideFilter> overrideFilter_;
    bool wasKey_ = false;
    bool leaving_ = false; // being ordered out
    HeldKeys held_;
    // Looks again while keys wait: a reading may end without a change to announce it, and what
    // waits too long is dropped.
    QTimer* heldCheck_ = nullptr;
    Published<ChoiceProgress>* choice_ = nullptr;
    std::function<void()> closeChoice_;
    Connection choiceChanged_;
    ChoiceMark* mark_ = nullptr; // a child, over the content view
};

} // namespace tandle
