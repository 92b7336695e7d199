#pragma once

#include "core/support/ManualExecutor.h"
#include "core/support/Signal.h"
#include "tandle/presentation/ChoiceMark.h"
#include "tandle/presentation/ItemActions.h"

#include <QPointer>

namespace tandle::gallery {

// `item` chosen through `actions` and still made ready past the delay, its row in `view` marked
// as a panel marks it (`places` says where, in `view`'s coordinates). The gallery's writer never
// writes, so the choice stays under way until this goes, taking it back and its mark away.
class UnderWayChoice {
public:
    UnderWayChoice(QWidget& view, const ChoiceMarkPlaces& places, ItemActions& actions,
                   ManualExecutor& executor, const ClipboardItem& item, const QString& theme);
    ~UnderWayChoice();
    UnderWayChoice(const UnderWayChoice&) = delete;
    UnderWayChoice& operator=(const UnderWayChoice&) = delete;

private:
    ItemActions& actions_;
    QPointer<ChoiceMark> mark_;
    Connection follows_;
};

} // namespace tandle::gallery
