#pragma once
// The Disk page's transport buttons as the rest of the program presses them: the main
// frame's playback and record commands, and every command or transmit page that switches a
// sonar's transmission on, which first stops playback. The Disk page implements it; the
// program reaches the page through DiskPageLink while the page exists.
// User-interface thread only.

namespace qv {

class DiskTransport {
public:
    virtual ~DiskTransport() = default;
    virtual void OnPlay() = 0;
    virtual void OnPause() = 0;
    virtual void OnStopPlayback() = 0;
    virtual void OnFastForward() = 0;
    virtual void OnRecord() = 0;
    virtual void OnStopRecord() = 0;
    // Acts only while recording.
    virtual void OnNewFile() = 0;
};

// The Disk page of the control bar, while there is one: none before the displays window made
// its pages and after they went.
class DiskPageLink {
public:
    DiskPageLink() = default;
    DiskPageLink(const DiskPageLink&) = delete;
    DiskPageLink& operator=(const DiskPageLink&) = delete;

    DiskTransport* page() const { return page_; }
    void attach(DiskTransport* page) { page_ = page; }
    // Only the page attached leaves (a page that goes after its successor came changes nothing).
    void detach(const DiskTransport* page) {
        if (page_ == page) page_ = nullptr;
    }

private:
    DiskTransport* page_ = nullptr;
};

}  // namespace qv
