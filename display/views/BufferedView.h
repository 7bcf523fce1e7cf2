#pragma once
// A display view drawn into a QImage back buffer of its client size: the buffer is copied to
// the screen only by blit(), once per display tick and only when something was drawn since
// the last copy. Every view of the displays builds on it. User-interface thread only.

#include <QImage>
#include <QWidget>
#include <functional>
#include <utility>

class QPainter;

#include "display/views/DisplayView.h"

namespace qv {

class BufferedView : public QWidget, public DisplayView {
public:
    static constexpr QRgb kBackground = 0xFFDFDFDF;  // RGB(223, 223, 223)

    // emptyColour fills the view while it has no buffer yet.
    explicit BufferedView(QWidget* parent = nullptr, QRgb emptyColour = kBackground);
    // Gives the view's slot back.
    ~BufferedView() override;

    // The settings exchange, then the trace (drawTrace).
    void showTrace(const DisplayMessage& trace, DisplayState& state) final;
    // Copies the back buffer to the screen when forced or changed since the last copy.
    void blit(bool force) override;
    bool isDirty() const { return dirty_; }
    const QImage& backBuffer() const { return image_; }
    // The view's slot in its view table (-1: none).
    int slot() const { return slot_; }

protected:
    // Takes the first free slot of `table` (in the claiming order `order`, when given) for
    // `view` and gives it back when the view is destroyed; no table: unregistered.
    template <class Table, class View, class... Order>
    void claimSlot(Table* table, View* view, Order&&... order) {
        if (!table) return;
        slot_ = table->claim(view, std::forward<Order>(order)...);
        leaveSlot_ = [table, view] { table->release(view); };
    }
    // A trace with the settings already applied.
    virtual void drawTrace(const DisplayMessage& trace, const DisplayState& state) = 0;
    void paintEvent(QPaintEvent* event) override;
    // The back buffer has the client size.
    bool imageFits() const { return !image_.isNull() && image_.size() == size(); }
    // A new 32-bit back buffer of the client size, filled with the empty colour. A failed
    // allocation of a non-empty buffer ends the program with exitCode after the "Out of
    // Memory" box; exit code 0 leaves the view without a buffer (it then draws nothing).
    void remakeImage(int exitCode);
    // The views' labels: the painter's font at 11 pixels.
    static void useLabelFont(QPainter& p);

    QImage image_;
    bool dirty_ = false;

private:
    QRgb emptyColour_;
    int slot_ = -1;
    std::function<void()> leaveSlot_;
};

}  // namespace qv
