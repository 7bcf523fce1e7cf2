#pragma once
// The one way code reports what the operator must see: message boxes with fixed captions
// and fatal exits with fixed codes. In the program a presenter (ui/) shows the box on the
// GUI thread; in tests the service records caption, text and code instead.

#include <mutex>
#include <string>
#include <vector>

#include "platform/ModalLoops.h"

namespace qv::platform {

enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class BoxIcon { None, Information, Warning, Error, Question };
// The answer values of the Windows message box, which some settings and callers compare.
enum class BoxResult { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };
// The answer that declines a box of these buttons (Cancel, No, or Ok for a box with only Ok).
BoxResult decliningAnswer(BoxButtons buttons);

struct MessageBoxRecord {
    std::string caption;
    std::string text;
    BoxButtons buttons = BoxButtons::Ok;
    BoxIcon icon = BoxIcon::None;
    bool fatal = false;
    int exitCode = 0;  // fatal exits only
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows a modal box and returns the operator's answer; called from any thread.
    virtual BoxResult present(const MessageBoxRecord& box) = 0;
    // The program is ending: boxes other threads asked for are answered at once with the
    // answer that declines, and the boxes open are closed with it.
    virtual void closeAll() {}
};

class MessageBoxService {
public:
    static MessageBoxService& instance();

    BoxResult show(const std::string& caption, const std::string& text,
                   BoxButtons buttons = BoxButtons::Ok, BoxIcon icon = BoxIcon::None);

    // While one is alive on a thread, a box that only tells (its one button Ok) asked for on
    // that thread is answered Ok at once and kept; the outermost shows what was kept, in order,
    // when it ends. A settings pass holds one (settings::IniStore::Batch): a box's loop inside
    // the pass would run the program's timers with the pass half done, and every settings
    // write would wait in memory until the operator answered. A reader that holds a lock of its
    // own holds one too, so that no box waits for the operator under the lock. Boxes that ask
    // (Yes/No, Ok/Cancel, Retry/Cancel) are shown at once: their caller needs the answer.
    class HeldNotices {
    public:
        HeldNotices() { hold(); }
        ~HeldNotices() { release(); }
        HeldNotices(const HeldNotices&) = delete;
        HeldNotices& operator=(const HeldNotices&) = delete;

        // The same without a scope: each hold() ends with one release() on the same thread.
        static void hold();
        static void release();
        // The thread's holds end for a while (it waits on the operator in a modal chooser,
        // settings::IniStore::PassBreak): boxes asked for meanwhile are shown at once, what
        // was kept stays kept. suspend() returns what resume() takes back.
        static int suspend();
        static void resume(int depth);
    };

    // Shows the box and ends the process with code (exit status: code modulo 256), printing
    // the code on stderr. While recording it only records and returns: the caller must
    // return at once after calling it.
    void fatalExit(const std::string& caption, const std::string& text, int code);

    void setPresenter(MessageBoxPresenter* presenter);  // not owned; nullptr: print to stderr
    // The exit sequence begins: threads it is about to stop must not wait for an answer the
    // operator may never give (see MessageBoxPresenter::closeAll).
    void closeAll();
    // The modal loops (boxes, choosers, dialogs) running on the user-interface thread, which
    // an exit ends before it runs its steps. User-interface thread only.
    ModalLoops& modalLoops() { return modalLoops_; }

    // Test mode.
    void setRecording(bool on);
    bool recording() const;
    void setRecordedAnswer(BoxResult answer);  // what show() returns while recording
    std::vector<MessageBoxRecord> records() const;
    void clearRecords();

private:
    MessageBoxService() = default;
    mutable std::mutex mutex_;
    MessageBoxPresenter* presenter_ = nullptr;
    bool recording_ = false;
    BoxResult answer_ = BoxResult::Ok;
    std::vector<MessageBoxRecord> records_;
    ModalLoops modalLoops_;
};

}  // namespace qv::platform
