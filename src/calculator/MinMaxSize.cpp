/*
 * Turns outer size limits into minimum and maximum sizes of the form's top-level window. The
 * setters store their values and then run one shared step, which does nothing until the object is
 * active; the form's frame handlers run it too.
 */
#include "calculator/MinMaxSize.h"

#include "calculator/MainForm.h"
#include "calculator/platform/FixedWindow.h"

namespace velmora {

MinMaxSize::MinMaxSize(MainForm& form) : form_(form), window_(&form.Top()) {
    // The limits are outer sizes: once the real frame is known they give
    // other client sizes.
    frameHandler_ = form_.AddFrameHandler([this] { Apply(); });
}

MinMaxSize::~MinMaxSize() {
    // The form must still exist here, while the window may already be gone.
    form_.RemoveFrameHandler(frameHandler_);
    if (active_ && window_) {
        window_->setMinimumSize(0, 0);
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void MinMaxSize::SetMinSize(int width, int height) {
    minWidth_ = width;
    minHeight_ = height;
    Apply();
}

void MinMaxSize::SetMaxSize(int width, int height) {
    maxWidth_ = width;
    maxHeight_ = height;
    Apply();
}

void MinMaxSize::SetActive(bool active) {
    active_ = active;
    Apply();
}

void MinMaxSize::Apply() {
    if (!active_ || !window_) return;
    // A pair counts only when both numbers are above zero, so the initial zeros set no limit.
    if (minWidth_ > 0 && minHeight_ > 0) {
        window_->setMinimumSize(form_.TopSizeFor(form_.ClientSizeFor(minWidth_, minHeight_)));
    }
    if (maxWidth_ > 0 && maxHeight_ > 0 && !MaximumMustStayOpen()) {
        window_->setMaximumSize(form_.TopSizeFor(form_.ClientSizeFor(maxWidth_, maxHeight_)));
    }
}

}  // namespace velmora
