/*
 * Keeps the status item's image, badge and title in step with the settings, the paste stack and
 * the clipboard preview. A pulse plays cached frames on a timer and ends in stopIconPulse, which
 * restores the still icon and the badge. Methods that draw check statusItem_ first, since a
 * factory may return none.
 */
#include "tandle/shell/AppDelegate.h"

#include "core/paste/PasteStack.h"
#include "tandle/platform/DefaultsKeys.h"
#include "tandle/platform/UserDefaults.h"
#include "tandle/shell/AppEvents.h"
#include "tandle/shell/StatusItem.h"

namespace tandle {

void AppDelegate::setupStatusItem() {
    auto toggle = weakly([](AppDelegate& d) {
        if (d.services_.togglePopoverFromStatusItem)
            d.services_.togglePopoverFromStatusItem();
    });
    if (services_.makeStatusItem) {
        statusItem_ = services_.makeStatusItem(std::move(toggle));
    } else {
        statusItem_ = std::make_unique<StatusItem>(StatusItem::Actions{
            std::move(toggle), services_.openSettings, services_.checkForUpdates, services_.quit,
            services_.checkForUpdatesText});
    }
    if (statusItem_)
        statusItem_->setImage(menuBarIconImage());
    updateStackBadge();
}

MenuBarImage AppDelegate::menuBarIconImage() const {
    return menubar_icon::stillImage(menubar_icon::currentStyle(defaults_));
}

// Both caches hold images in the old style, so they are emptied before stopIconPulse, which fills
// stillIcon_ again from the current one.
void AppDelegate::refreshMenuBarIcon() {
    pulseFrames_.clear();
    stillIcon_.reset();
    stopIconPulse();
    if (statusItem_)
        statusItem_->setImage(menuBarIconImage());
    emit AppEvents::shared().menuBarIconStyleDidChange();
}

void AppDelegate::startIconPulse() {
    if (!defaults_.boolean(defaults::animateMenuBarIcon, defaults::animateMenuBarIconDefault))
        return;
    if (!statusItem_)
        return;
    // Frames are built at the first pulse and reused until refreshMenuBarIcon clears them.
    if (pulseFrames_.isEmpty())
        pulseFrames_ = menubar_icon::makePulseFrames(menubar_icon::currentStyle(defaults_));
    if (pulseFrames_.isEmpty())
        return;
    // An insert during a running pulse starts it again from the first frame.
    stopIconPulse();
    // Shared, so copies of the timer's handler advance one common position.
    auto index = std::make_shared<qsizetype>(0);
    // With three frames, ticks one to three draw frames 0 to 2 and the fourth restores the still
    // icon.
    pulseTimer_.start(menubar_icon::pulseSeconds / menubar_icon::pulseFrameCount,
                      weakly([index](AppDelegate& d) {
                          if (*index < d.pulseFrames_.size()) {
                              d.statusItem_->setImage({d.pulseFrames_[*index], true});
                              ++*index;
                          } else {
                              d.stopIconPulse();
                          }
                      }));
}

void AppDelegate::stopIconPulse() {
    pulseTimer_.stop();
    if (statusItem_) {
        if (!stillIcon_)
            stillIcon_ = menuBarIconImage();
        statusItem_->setImage(*stillIcon_);
    }
    // pasteStackDidChange leaves the badge alone during a pulse, so changes made meanwhile are
    // shown here.
    updateStackBadge();
}

// An empty badge clears the old one when the setting is off or the stack is missing or inactive. A
// looping stack shows its own mark instead of a remaining count.
void AppDelegate::updateStackBadge() {
    if (!statusItem_)
        return;
    if (!defaults_.boolean(defaults::showStackCountBadge, defaults::showStackCountBadgeDefault) ||
        !pasteStack_ || !pasteStack_->isActive()) {
        statusItem_->setBadge(std::nullopt);
        return;
    }
    statusItem_->setBadge(pasteStack_->isLooping()
                              ? StackBadgeContent::looping()
                              : StackBadgeContent::items(pasteStack_->remaining()));
}

void AppDelegate::updateStatusTitle() {
    if (!statusItem_)
        return;
    statusItem_->setTitle(status_title::text(
        pasteboardPreview_,
        defaults_.boolean(defaults::showPasteboardText, defaults::showPasteboardTextDefault)));
}

} // namespace tandle
