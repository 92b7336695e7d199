#include "tandle/presentation/PopoverPanel.h"

#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/FirstFrame.h"
#include "tandle/platform/RoundedWindowShape.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/KeyChord.h"
#include "tandle/presentation/KeyRepeats.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace tandle {

namespace {

constexpr int heldKeysCheckInterval = 100; // ms

// The presses and releases of a click; a secondary click's menu comes of them.
bool isClick(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

// Hands `key`, a press read as a repeat, on as the new press it is: the way a held key is handed
// on, to the panel's window, then its widgets.
void pressAfresh(QWindow* window, const QKeyEvent& key) {
    QKeyEvent press(QEvent::KeyPress, key.key(), key.modifiers(), key.nativeScanCode(),
                    key.nativeVirtualKey(), key.nativeModifiers(), key.text(), false, key.count());
    press.setTimestamp(key.timestamp());
    QCoreApplication::sendEvent(window, &press);
}

} // namespace

// Shortcut overrides go straight to the focused widget, so they are caught on the application.
// It also tells the presses the panel is offered that were read as repeats.
class PopoverPanel::OverrideFilter : public QObject {
public:
    explicit OverrideFilter(PopoverPanel& panel) : panel_(panel) {}

    KeyRepeats repeats;
    bool offeredMisread = false; // the press offered last comes again afresh

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != &panel_)
            return false;
        return panel_.offerOverride(static_cast<QKeyEvent&>(*event));
    }

private:
    PopoverPanel& panel_;
};

PopoverPanel::PopoverPanel(QSize contentSize, double cornerRadius, UserDefaults& defaults)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      defaults_(defaults), cornerRadius_(cornerRadius) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Without a compositor the rounded corners would be black squares.
    new RoundedWindowShape(*this, cornerRadius);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    resize(contentSize);
    // Key presses reach the window before the focused widget.
    create();
    windowHandle()->installEventFilter(this);
    overrideFilter_ = std::make_unique<OverrideFilter>(*this);
    qApp->installEventFilter(overrideFilter_.get());
    heldCheck_ = new QTimer(this);
    heldCheck_->setInterval(heldKeysCheckInterval);
    connect(heldCheck_, &QTimer::timeout, this, [this] { releaseHeldKeys(); });
}

PopoverPanel::~PopoverPanel() = default;

void PopoverPanel::setContentView(QWidget* view) {
    if (content_) {
        layout()->removeWidget(content_);
        delete content_;
    }
    delete std::exchange(mark_, nullptr);
    content_ = view;
    if (!view)
        return;
    layout()->addWidget(view);
    if (const auto* places = dynamic_cast<const ChoiceMarkPlaces*>(view)) {
        mark_ = new ChoiceMark(
            *this,
            [this, places](const Uuid& item) { return places->choiceMarkFrame(item, *this); },
            [this] {
                return ThemePalette::forSetting(
                    defaults_.string(defaults::appTheme, defaults::appThemeDefault), palette());
            });
        if (choice_)
            showChoice(choice_->get());
    }
}

void PopoverPanel::followChoice(Published<ChoiceProgress>& choice, std::function<void()> close) {
    choice_ = &choice;
    closeChoice_ = std::move(close);
    choiceChanged_ =
        choice.changed.connect([this](const ChoiceProgress& progress) { showChoice(progress); });
    showChoice(choice.get());
}

bool PopoverPanel::isChoiceInert() const {
    return choice_ && !choice_->get().isIdle();
}

void PopoverPanel::showChoice(const ChoiceProgress& progress) {
    if (mark_)
        mark_->mark(progress.stage == ChoiceProgress::Stage::underWay ? progress.item
                                                                      : std::nullopt);
}

bool PopoverPanel::routeKeyWhileInert(QKeyEvent& key) {
    const KeyChord chord = KeyChord::from(key);
    if (chord.key == Qt::Key_Escape && chord.hasNoModifiers() && !chord.isRepeat) {
        if (closeChoice_)
            closeChoice_();
        return true;
    }
    // A second choice: the same row again leaves the one under way to go on, another row
    // replaces it.
    const std::optional<int> digit = chord.digit();
    const bool chooses = (chord.isReturn() && chord.hasNoModifiers()) ||
                         (chord.hasOnly(KeyChord::command) && digit && *digit >= 1);
    return chord.isRepeat || !chooses;
}

QString PopoverPanel::frameDefaultsKey(const QString& name) {
    return QStringLiteral("NSWindow Frame ") + name;
}

void PopoverPanel::setFrameAutosaveName(const QString& name) {
    autosaveName_ = name;
}

bool PopoverPanel::restoreFrame(const QString& name) {
    if (name.isEmpty())
        return false;
    const QVariant saved = defaults_.value(frameDefaultsKey(name));
    if (!saved.canConvert<QRect>() || saved.toRect().isEmpty())
        return false;
    // The panels have fixed sizes: only the place is taken back.
    move(saved.toRect().topLeft());
    return true;
}

void PopoverPanel::saveFrame() {
    if (!autosaveName_.isEmpty())
        defaults_.set(frameDefaultsKey(autosaveName_), geometry());
}

void PopoverPanel::makeKeyAndOrderFront() {
    show();
    raise();
    activateWindow();
}

void PopoverPanel::takeKeyboardBack() {
    makeKeyAndOrderFront();
    emit keyboardTakenBack();
}

void PopoverPanel::orderOut() {
    // The toolkit gives the keyboard up while the window is still on the screen.
    leaving_ = true;
    hide();
    leaving_ = false;
}

bool PopoverPanel::isKey() const {
    return wasKey_ && isVisible();
}

void PopoverPanel::keyboardArrived() {
    if (isVisible())
        setKey(true);
}

bool PopoverPanel::routeKey(QKeyEvent& key) {
    // Keys reach only the window that holds the keyboard, whether or not the toolkit has seen
    // the focus arrive yet.
    keyboardArrived();
    if (isChoiceInert() && routeKeyWhileInert(key))
        return true;
    if (held_.hold(key)) {
        heldCheck_->start();
        return true;
    }
    return onKeyDown && onKeyDown(key);
}

void PopoverPanel::setListIsComing(std::function<bool()> listIsComing) {
    held_.listIsComing = std::move(listIsComing);
}

void PopoverPanel::setKeyWaitClock(const Clock& clock) {
    held_.clock = &clock;
}

void PopoverPanel::listMayHaveLanded() {
    if (held_.isEmpty())
        return;
    QTimer::singleShot(0, this, [this] { releaseHeldKeys(); });
}

void PopoverPanel::dropHeldKeys() {
    held_.clear();
    heldCheck_->stop();
}

void PopoverPanel::releaseHeldKeys() {
    // Each key goes the way the window system's would: to the panel's window, then its widgets.
    held_.release([this](QKeyEvent& key) { QCoreApplication::sendEvent(windowHandle(), &key); });
    if (held_.isEmpty())
        heldCheck_->stop();
}

bool PopoverPanel::isOffered(const QKeyEvent& key) const {
    return offered_.pending && offered_.key == key.key() &&
           offered_.modifiers == int(key.modifiers()) && offered_.timestamp == key.timestamp();
}

bool PopoverPanel::offerOverride(QKeyEvent& key) {
    if (isModifierKey(key.key()))
        return false;
    // The same press may be offered as an override more than once.
    if (!isOffered(key)) {
        const bool misread = overrideFilter_->repeats.isMisreadRepeat(key);
        overrideFilter_->offeredMisread = misread;
        offered_ = {key.key(), int(key.modifiers()), key.timestamp(), misread || routeKey(key),
                    true};
    }
    if (!offered_.consumed)
        return false;
    // Accepting the override keeps shortcuts from firing; the press that follows is dropped.
    key.accept();
    return true;
}

bool PopoverPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != windowHandle())
        return false;
    // While a choice is prepared a click starts nothing, nor takes the focus from the field:
    // it is held back at the window, before any widget sees it.
    if (isClick(event->type()))
        return isChoiceInert();
    if (event->type() != QEvent::KeyPress)
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    if (isModifierKey(key.key()))
        return false;
    if (isOffered(key)) {
        offered_.pending = false;
        const bool consumed = offered_.consumed;
        if (std::exchange(overrideFilter_->offeredMisread, false)) {
            pressAfresh(windowHandle(), key);
            offered_.pending = false; // the fresh press has gone its whole way
        }
        return consumed;
    }
    if (overrideFilter_->repeats.isMisreadRepeat(key)) {
        pressAfresh(windowHandle(), key);
        offered_.pending = false;
        return true;
    }
    const bool consumed = routeKey(key);
    // A press the program sends (a held key handed on) reaches the focused widget as a shortcut
    // override next: it is offered once.
    offered_ = {key.key(), int(key.modifiers()), key.timestamp(), consumed,
                !consumed && !key.spontaneous()};
    return consumed;
}

void PopoverPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.96f);
    p.setPen(Qt::NoPen);
    p.setBrush(material);
    p.drawRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
}

void PopoverPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    saveFrame();
    if (isVisible())
        emit moved();
}

void PopoverPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    saveFrame();
}

void PopoverPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        setKey(isActiveWindow());
}

// The window system may leave a panel that was hidden and shown again active throughout, without
// any activation change: a hidden panel is never key, and a panel shown while still active, or
// handed a key, is key again.
void PopoverPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sent before the window is mapped, with every piece laid out: the window comes on screen
    // with this picture rather than empty until the first paint has reached the screen.
    giveFirstFrame(*this);
    if (isActiveWindow())
        setKey(true);
}

void PopoverPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Keys pressed for a panel that went act on nothing.
    dropHeldKeys();
    // Usually the toolkit has reported the deactivation by the next turn; if not, the hide ends
    // the key status itself.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            setKey(false);
    });
}

void PopoverPanel::setKey(bool key) {
    if (key == wasKey_)
        return;
    wasKey_ = key;
    if (key) {
        emit becameKey();
        return;
    }
    // A key held for the list was this panel's while it had the keyboard: it acts on nothing
    // once the keyboard has gone, as after a hide.
    dropHeldKeys();
    emit resignedKey();
}

} // namespace tandle
