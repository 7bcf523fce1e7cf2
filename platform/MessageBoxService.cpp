/*
 * Routes each message box to one of four ends: kept for later on a thread that holds notices,
 * recorded in test mode, shown by the presenter, or printed to stderr. The hold state is per
 * thread and needs no lock; the rest is shared and guarded by the service's mutex, which is
 * released before the presenter is called.
 */
#include "platform/MessageBoxService.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace qv::platform {

namespace {

// The boxes held on this thread (MessageBoxService::HeldNotices).
struct Held {
    int depth = 0;
    std::vector<MessageBoxRecord> boxes;
};
thread_local Held held;

}  // namespace

MessageBoxService& MessageBoxService::instance() {
    static MessageBoxService service;
    return service;
}

void MessageBoxService::HeldNotices::hold() {
    ++held.depth;
}

// The depth is 0 and the list swapped out before the first box is shown, so show() does not keep
// the boxes again, and boxes kept while these are open go into a fresh list. A release without a
// matching hold cannot leave the depth negative.
void MessageBoxService::HeldNotices::release() {
    if (--held.depth > 0) return;
    held.depth = 0;
    std::vector<MessageBoxRecord> boxes;
    boxes.swap(held.boxes);
    for (const MessageBoxRecord& box : boxes) instance().show(box.caption, box.text, box.buttons, box.icon);
}

int MessageBoxService::HeldNotices::suspend() {
    return std::exchange(held.depth, 0);
}

void MessageBoxService::HeldNotices::resume(int depth) {
    // Added, not assigned, so holds taken since suspend() still count: 2 suspended and 1 new make
    // 3.
    held.depth += depth;
}

BoxResult MessageBoxService::show(const std::string& caption, const std::string& text,
                                  BoxButtons buttons, BoxIcon icon) {
    MessageBoxRecord box{caption, text, buttons, icon, false, 0};
    if (held.depth > 0 && buttons == BoxButtons::Ok) {
        held.boxes.push_back(std::move(box));
        return BoxResult::Ok;
    }
    MessageBoxPresenter* presenter = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (recording_) {
            records_.push_back(box);
            return answer_;
        }
        presenter = presenter_;
    }
    // Called without the mutex, because a modal box can stay open for long and other threads still
    // need the service.
    if (presenter) return presenter->present(box);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    // Nobody can answer: a choice is declined, never taken on the operator's behalf.
    return decliningAnswer(buttons);
}

// Holds are not consulted here, so a fatal box is shown even while notices are kept.
void MessageBoxService::fatalExit(const std::string& caption, const std::string& text, int code) {
    MessageBoxRecord box{caption, text, BoxButtons::Ok, BoxIcon::Error, true, code};
    MessageBoxPresenter* presenter = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (recording_) {
            records_.push_back(box);
            return;
        }
        presenter = presenter_;
    }
    if (presenter) presenter->present(box);
    std::fprintf(stderr, "[%s] %s\nexit code %d\n", caption.c_str(), text.c_str(), code);
    // _Exit runs no destructors or exit handlers and need not flush streams, so buffered output is
    // written out first.
    std::fflush(nullptr);
    std::_Exit(code);
}

BoxResult decliningAnswer(BoxButtons buttons) {
    switch (buttons) {
        case BoxButtons::Ok: return BoxResult::Ok;
        // A Yes/No box has no Cancel button, so No is what declines it.
        case BoxButtons::YesNo: return BoxResult::No;
        case BoxButtons::OkCancel:
        case BoxButtons::YesNoCancel:
        case BoxButtons::RetryCancel: return BoxResult::Cancel;
    }
    return BoxResult::Cancel;
}

// Boxes kept by a hold are not touched; this reaches only those the presenter handles.
void MessageBoxService::closeAll() {
    MessageBoxPresenter* presenter = nullptr;
    {
        std::lock_guard lock(mutex_);
        presenter = presenter_;
    }
    if (presenter) presenter->closeAll();
}

void MessageBoxService::setPresenter(MessageBoxPresenter* presenter) {
    std::lock_guard lock(mutex_);
    presenter_ = presenter;
}

void MessageBoxService::setRecording(bool on) {
    std::lock_guard lock(mutex_);
    // Records and the preset answer survive switching; clearRecords() empties the list.
    recording_ = on;
}

bool MessageBoxService::recording() const {
    std::lock_guard lock(mutex_);
    return recording_;
}

void MessageBoxService::setRecordedAnswer(BoxResult answer) {
    std::lock_guard lock(mutex_);
    answer_ = answer;
}

std::vector<MessageBoxRecord> MessageBoxService::records() const {
    // The copy is made under the lock, so the caller can read it while other threads add records.
    std::lock_guard lock(mutex_);
    return records_;
}

void MessageBoxService::clearRecords() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

}  // namespace qv::platform
