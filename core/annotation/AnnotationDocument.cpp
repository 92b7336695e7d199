/*
 * Carries out the edits to the marks, the selection and the crop box. An edit that records a step
 * calls pushUndo before its first change, because the snapshot copies the state as it stands at
 * that moment. Recording also empties the redo stack, which is why edits with nothing to act on
 * return before it. Deleting renumbers the step badges, whereas adding takes the element with the
 * number it brings.
 */
#include "core/annotation/AnnotationDocument.h"

#include "core/support/Clock.h"

#include <algorithm>
#include <map>

namespace tandle {

namespace {

// Step badges are numbered 1, 2, 3, ... in document order; other elements keep their number.
void renumberStepBadges(std::vector<AnnotationElement>& elements) {
    // After badge 2 of 1, 2, 3 is deleted, the former 3 becomes 2, and nextStepNumber gives 3
    // again.
    std::int64_t next = 1;
    for (auto& element : elements)
        if (element.tool == AnnotationTool::stepBadge)
            element.stepNumber = next++;
}

} // namespace

AnnotationDocument::AnnotationDocument(Clock& clock, Executor& executor)
    : clock_(clock), executor_(executor) {}

std::optional<Uuid> AnnotationDocument::selectedElementId() const {
    // No selection and a selection of several both give an empty result.
    if (selectedElementIds().size() != 1)
        return std::nullopt;
    return *selectedElementIds().begin();
}

std::int64_t AnnotationDocument::nextStepNumber() const {
    // A count, not the highest number in use; the two agree as long as the badges are numbered
    // without gaps.
    return 1 + std::count_if(elements().begin(), elements().end(),
                             [](const auto& e) { return e.tool == AnnotationTool::stepBadge; });
}

bool AnnotationDocument::containsElement(const Uuid& id) const {
    return element(id) != nullptr;
}

const AnnotationElement* AnnotationDocument::element(const Uuid& id) const {
    for (const auto& e : elements())
        if (e.id == id)
            return &e;
    return nullptr;
}

void AnnotationDocument::addElement(AnnotationElement element) {
    pushUndo();
    // Copied first, because the element is moved into the list before its id is needed for the
    // selection.
    const Uuid id = element.id;
    elements.mutate([&](auto& list) { list.push_back(std::move(element)); });
    selectedElementIds.set({id});
}

void AnnotationDocument::updateElement(const AnnotationElement& element) {
    const auto& list = elements();
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == element.id; });
    // Leaving before pushUndo keeps an unknown id from adding an empty step and wiping the redo
    // stack.
    if (it == list.end())
        return;
    // The iterator found above is const and cannot be assigned through; the index carries over to
    // the list that mutate hands out.
    const auto index = static_cast<std::size_t>(it - list.begin());
    pushUndo();
    elements.mutate([&](auto& l) { l[index] = element; });
}

void AnnotationDocument::updateElements(const std::vector<AnnotationElement>& updated) {
    if (updated.empty())
        return;
    pushUndo();
    // Should an id come twice, its first entry is used.
    std::map<Uuid, const AnnotationElement*> byId;
    // The map points into `updated`, which outlives it.
    for (const auto& e : updated)
        byId.emplace(e.id, &e);
    auto list = elements();
    for (auto& e : list)
        if (auto it = byId.find(e.id); it != byId.end())
            e = *it->second;
    elements.set(std::move(list));
}

void AnnotationDocument::deleteSelected() {
    if (selectedElementIds().empty())
        return;
    pushUndo();
    auto list = elements();
    // The predicate still reads the selection, so the selection may be emptied only after the
    // elements are gone.
    std::erase_if(list, [&](const auto& e) { return selectedElementIds().contains(e.id); });
    renumberStepBadges(list);
    elements.set(std::move(list));
    selectedElementIds.set({});
}

void AnnotationDocument::deleteElement(const Uuid& id) {
    if (!containsElement(id))
        return;
    pushUndo();
    auto list = elements();
    std::erase_if(list, [&](const auto& e) { return e.id == id; });
    renumberStepBadges(list);
    elements.set(std::move(list));
    if (selectedElementIds().contains(id))
        selectedElementIds.mutate([&](auto& ids) { ids.erase(id); });
}

void AnnotationDocument::nudgeSelected(double dx, double dy) {
    if (selectedElementIds().empty())
        return;
    const double now = clock_.monotonicSeconds();
    // Clock readings are doubles: a gap that reads 0.4 s within rounding is still 0.4 s, and only
    // a longer one opens a new step.
    constexpr double rounding = 1e-9;
    // Each gap is measured from the nudge before, not from the start of the run: nudges at 1.0,
    // 1.3 and 1.6 s share one step, and one at 2.1 s opens the next.
    if (!lastNudgeTime_ || now - *lastNudgeTime_ > nudgeCoalescingSeconds + rounding)
        pushUndo();
    // Must follow pushUndo, which clears the time. That clearing is also how any other recorded
    // edit ends a run of nudges.
    lastNudgeTime_ = now;
    auto list = elements();
    for (auto& e : list)
        if (selectedElementIds().contains(e.id))
            e = e.offsetBy(dx, dy);
    elements.set(std::move(list));
}

void AnnotationDocument::resetCanvas() {
    pushUndo();
    elements.set({});
    cropRect.set(std::nullopt);
    selectedElementIds.set({});
}

void AnnotationDocument::selectElement(std::optional<Uuid> id) {
    selectedElementIds.set(id ? std::set<Uuid>{*id} : std::set<Uuid>{});
}

void AnnotationDocument::setSelection(std::set<Uuid> ids) {
    selectedElementIds.set(std::move(ids));
}

void AnnotationDocument::toggleSelection(const Uuid& id) {
    selectedElementIds.mutate([&](auto& ids) {
        // erase returns how many ids it removed, so zero means the id was not selected and is
        // added.
        if (!ids.erase(id))
            ids.insert(id);
    });
}

void AnnotationDocument::clearSelection() {
    selectedElementIds.set({});
}

void AnnotationDocument::setCropRect(std::optional<Rect> rect) {
    // Changing an existing box, or clearing it through here, records nothing; cancelCrop records
    // its own step.
    if (!cropRect() && rect)
        pushUndo();
    cropRect.set(rect);
}

void AnnotationDocument::applyCrop(double dx, double dy) {
    // The image starts at (0, 0), so a box that reached past its left or top edge was cut there:
    // the marks move by that cut origin and stay where they were drawn on the picture.
    dx = std::max(dx, 0.0);
    dy = std::max(dy, 0.0);
    pushUndo();
    auto list = elements();
    // With a cut at (40, 30), a mark at (100, 50) ends up at (60, 20). A negative origin such as
    // -15 has become 0 and moves nothing along that axis.
    for (auto& e : list)
        e = e.offsetBy(-dx, -dy);
    elements.set(std::move(list));
    cropRect.set(std::nullopt);
    cropVersion.set(cropVersion() + 1);
    // The tool is not part of the snapshot, so undoing the crop brings back marks, box and version
    // but leaves the select tool active.
    activeTool.set(AnnotationTool::select);
}

void AnnotationDocument::cancelCrop() {
    if (!cropRect())
        return;
    pushUndo();
    cropRect.set(std::nullopt);
}

} // namespace tandle
