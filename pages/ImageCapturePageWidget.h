#pragma once
// The window of an image-capture page: per channel shown a row with its label, the
// "Image Capture On" check, the track length per file, the file name, the folder button and
// the status text. Each control carries its id (objectName and the controlId property). The
// rows' values are the page's (ImageCapturePage); the window shows them after every handler,
// and on the display tick when the page asks for it. User-interface thread only.

#include <QWidget>
#include <map>
#include <memory>

#include "display/window/ControlPage.h"
#include "pages/ImageCapturePage.h"

namespace qv {

class ImageCapturePageWidget final : public QWidget, public ControlPage {
public:
    ImageCapturePageWidget(const ControlPageArgs& args, std::unique_ptr<ImageCapturePage> page, QWidget* parent = nullptr);
    ~ImageCapturePageWidget() override;

    ImageCapturePage& page() const { return *page_; }
    QWidget* control(int id) const;

    // ControlPage.
    bool isShown() const override { return isVisible(); }
    void refresh() override;
    void loadSettings() override;

private:
    void showRows();

    std::unique_ptr<ImageCapturePage> page_;
    std::map<int, QWidget*> controls_;
};

}  // namespace qv
