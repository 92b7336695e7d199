/*
 * Keeps a choice under way for as long as the object lives, with a mark on the item's row. The
 * constructor subscribes to the choice before making it, so that the first change is not missed.
 */
#include "GalleryUnderWay.h"

#include <QCoreApplication>

namespace tandle::gallery {

UnderWayChoice::UnderWayChoice(QWidget& view, const ChoiceMarkPlaces& places, ItemActions& actions,
                               ManualExecutor& executor, const ClipboardItem& item,
                               const QString& theme)
    : actions_(actions),
      mark_(new ChoiceMark(
          view, [&view, &places](const Uuid& id) { return places.choiceMarkFrame(id, view); },
          [theme] { return ThemePalette::forSetting(theme); })) {
    follows_ = actions.choice.changed.connect([mark = mark_](const ChoiceProgress& progress) {
        // The guarded pointer is null once the mark is deleted.
        if (mark)
            mark->mark(progress.stage == ChoiceProgress::Stage::underWay ? progress.item
                                                                         : std::nullopt);
    });
    actions.choose(item, {false, [] {}});
    executor.advance(ItemActions::underWayDelay);
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
    if (mark_)
        mark_->follow();
}

UnderWayChoice::~UnderWayChoice() {
    // Withdrawn first, while the mark can still follow the change.
    actions_.withdrawChoice();
    delete mark_;
}

} // namespace tandle::gallery
