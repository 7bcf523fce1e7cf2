/*
 * Makes the control bar page for a slot. A maker held in makers_ comes first, then the slot's row
 * in a table of plain functions, then the placeholder window. The table functions join a page
 * object to the window that shows it and hand over the program's services. A missing service has
 * one of two results: the function tests for it and returns the placeholder, or the page's
 * constructor throws and make turns that into a null page. Which one applies is decided by the
 * tests at the top of the table function.
 */
#include "pages/ProgramPageFactory.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/app/COkarn2App.h"
#include "core/settings/StorageIF.h"
#include "display/window/ControlPageWidget.h"
#include "pages/BottomTrackPage.h"
#include "pages/BrowseForFolder.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/DiskPageWidget.h"
#include "pages/HeavePage.h"
#include "pages/ImageCapturePage.h"
#include "pages/PageLayout.h"
#include "pages/PrinterPage.h"
#include "pages/PropPageNavFileControl.h"
#include "pages/SignalPage.h"
#include "pages/StatusPageWidget.h"
#include "pages/VideoGainPage.h"
#include "pages/ViewSettingsPage.h"
#include "pages/proppageTransmit.h"
#include "pages/proppageTransmitMP.h"
#include "pages/proppageTransmitMardisC.h"
#include "pages/proppageTransmitMardisDF.h"
#include "pages/proppageTransmitVYR.h"
#include "pages/proppageTransmitSAS.h"
#include "pages/proppageTransmitSB.h"
#include "pages/proppageTransmitSBPP.h"
#include "pages/ThreeFrequencyPages.h"
#include "pages/transmitTesmirPropPage.h"
#include "pages/transmitUlvainPropPage.h"
#include "pages/transmitDashelMPPropPage.h"
#include "pages/transmitMardisPropPage.h"
#include "platform/NativePath.h"
#include "ui/FileChooser.h"

namespace qv {
namespace {

using P = ControlPageId;
using MakePage = std::unique_ptr<ControlPage> (*)(const ControlPageArgs&, const PageServices&,
                                                  const ControlPageContext&);

// A page of the program's services in the generic page window.
template <class Page, const ui::FormLayout& (*Layout)()>
std::unique_ptr<ControlPage> servicePage(const ControlPageArgs& args, const PageServices& services,
                                       const ControlPageContext& context) {
    // The page is constructed before the window that takes it over, so a page that throws leaves
    // no window behind. The layout is a template argument, which keeps each instance a plain
    // function that fits MakePage and lets one page class serve several slots, as VideoGainPage
    // does.
    return std::make_unique<ControlBarPageWidget>(std::make_unique<Page>(args, context, services), Layout());
}

// A page that only shows what the display document feeds it.
template <class Page, const ui::FormLayout& (*Layout)()>
std::unique_ptr<ControlPage> documentPage(const ControlPageArgs& args, const PageServices&,
                                          const ControlPageContext& context) {
    // The services parameter stays unnamed and unused; it is there so that the function has the
    // signature the table needs.
    return std::make_unique<ControlBarPageWidget>(std::make_unique<Page>(args, context), Layout());
}

// The Disk page in its own window, with the program's choosers.
std::unique_ptr<ControlPage> diskPage(const ControlPageArgs& args, const PageServices& services,
                                      const ControlPageContext& context) {
    // The choosers go to the window and not to the page. The pointer is passed on unchecked, as
    // having none is allowed.
    return std::make_unique<DiskPageWidget>(std::make_unique<proppagePlayback>(args, context, services), services.files);
}

// A folder chooser over the pages' file chooser (the toolkit's dialogs without one): the
// chosen folder, or none when the operator cancels. It opens at the page's folder; while that
// is not set or missing, at the record folder in force, else the working folder (never the
// root of the file system).
std::function<std::optional<std::string>(const std::string&)> folderChooser(const PageServices& services) {
    // The two pointers are copied, not the reference to services, so the returned function can be
    // kept after this call. The chooser and the storage they point to must outlive it.
    return [files = services.files, storage = services.storage](const std::string& start) -> std::optional<std::string> {
        // Made anew for a call and used when the program gave no chooser; it lives until the
        // operator has answered.
        ui::QtFileChooser dialogs;
        std::string folder = start;
        if (!platform::isExistingFolder(folder)) {
            // Read when the operator opens the chooser, not when the page is made, so a record
            // folder changed in between is followed. If start is missing and the record folder
            // exists, the chooser opens there; if both are missing, it opens at ".".
            const std::string recordDir = storage ? storage->getStorageControl().recordDir : std::string{};
            folder = platform::isExistingFolder(recordDir) ? recordDir : ".";
        }
        // The same variable carries the starting folder in and the choice out. It is a copy, so
        // the caller's start is unchanged after a cancel.
        if (!browseForFolder(files ? *files : dialogs, nullptr, folder)) return std::nullopt;
        return folder;
    };
}

// The Nav File page over the navigation-file recorder (the placeholder without it).
std::unique_ptr<ControlPage> navFilePage(const ControlPageArgs& args, const PageServices& services,
                                         const ControlPageContext& context) {
    // Both are dereferenced below, so this test has to come first. The storage is not tested,
    // because folderChooser can do without it.
    if (!services.navFile || !services.displaySettings) return std::make_unique<ControlPageWidget>(args, context.document);
    return std::make_unique<ControlBarPageWidget>(
        std::make_unique<PropPageNavFileControl>(args, context, *services.navFile, *services.displaySettings,
                                                 folderChooser(services)),
        navFileLayout());
}

// An image-capture page of the program's capture settings (the placeholder without them),
// choosing its folders with the pages' folder chooser.
template <ImageCapturePage::Variant Variant>
std::unique_ptr<ControlPage> capturePage(const ControlPageArgs& args, const PageServices& services,
                                         const ControlPageContext& context) {
    // The three services tested here are dereferenced below; files and storage are optional and
    // are left to folderChooser.
    if (!services.capture || !services.displaySettings || !services.app)
        return std::make_unique<ControlPageWidget>(args, context.document);
    auto page = std::make_unique<ImageCapturePage>(args, context, Variant, args.displayChannel,
                                                   services.app->systemType.load(), *services.capture,
                                                   *services.displaySettings, folderChooser(services));
    // The layout is taken from the page before the page is moved into its window. Within one call
    // the order of the arguments is not fixed, and the page could be gone before its layout is
    // read.
    const ui::FormLayout layout = imageCaptureLayout(*page);
    return std::make_unique<ControlBarPageWidget>(std::move(page), layout);
}

// The status page, drawn by its own window from the document's latest ping.
std::unique_ptr<ControlPage> statusPage(const ControlPageArgs& args, const PageServices& services,
                                        const ControlPageContext& context) {
    // Without the application the page is still made, with kNoSystemType. The type is read once,
    // so a later change does not reach a page that already exists.
    const SystemType systemType = services.app ? services.app->systemType.load() : kNoSystemType;
    // The sources are passed on as they are, null or not, so this slot has no placeholder case.
    // The page gets its own window class because it is drawn and not laid out as a form.
    return std::make_unique<StatusPageWidget>(
        args, std::make_unique<proppageStatusAlt>(
                  systemType, context.document,
                  StatusPageSources{services.general, services.navigationDepthOffset, services.surveys}));
}

// A bottom-track page over the display channels and the track source (the placeholder without
// them).
std::unique_ptr<ControlPage> bottomTrackPage(const ControlPageArgs& args, const PageServices& services,
                                             const ControlPageContext& context) {
    if (!services.displaySettings || !services.general) return std::make_unique<ControlPageWidget>(args, context.document);
    // The five bottom-track slots share this function and one page class; the id picks the layout.
    return std::make_unique<ControlBarPageWidget>(std::make_unique<BottomTrackPage>(args, context, services),
                                                  bottomTrackLayout(args.id));
}

// The Heave page over the display channels (the placeholder without them).
std::unique_ptr<ControlPage> heavePage(const ControlPageArgs& args, const PageServices& services,
                                       const ControlPageContext& context) {
    // The application is not tested here, so its absence is a matter for the page's constructor
    // and does not lead to the placeholder.
    if (!services.displaySettings) return std::make_unique<ControlPageWidget>(args, context.document);
    return std::make_unique<ControlBarPageWidget>(std::make_unique<HeavePage>(args, context, services), heaveLayout());
}

// A printer page over the chart printer and the display channels (the placeholder without
// them).
std::unique_ptr<ControlPage> printerPage(const ControlPageArgs& args, const PageServices& services,
                                         const ControlPageContext& context) {
    // A missing application passes this test. PrinterPage then throws for it, and make returns
    // null instead of a placeholder.
    if (!services.displaySettings || !services.printer) return std::make_unique<ControlPageWidget>(args, context.document);
    // The id is used twice, by the page to find its row and by printerLayout to find the matching
    // form, so both must get the same one.
    return std::make_unique<ControlBarPageWidget>(std::make_unique<PrinterPage>(args, context, services),
                                                  printerLayout(args.id));
}

// Ties a slot to the function that makes its page. The function is a plain pointer, so what it
// needs has to come in through its parameters.
struct PageClass {
    ControlPageId id;
    MakePage make;
};

// The page classes, one row per slot.
const PageClass kPageClasses[] = {
    {P::Transmit, servicePage<proppageTransmit, transmitLayout>},
    {P::TransmitMP, servicePage<proppageTransmitMP, transmitMPLayout>},
    {P::TransmitVYR, servicePage<proppageTransmitVYR, transmitVYRLayout>},
    {P::TransmitMardis, servicePage<transmitMardisPropPage, transmitMardisLayout>},
    {P::TransmitMardisC, servicePage<proppageTransmitMardisC, transmitMardisCLayout>},
    {P::TransmitMardisDF, servicePage<proppageTransmitMardisDF, transmitMardisDFLayout>},
    {P::TransmitDashelMP, servicePage<transmitDashelMPPropPage, transmitDashelMPLayout>},
    {P::TransmitSB, servicePage<proppageTransmitSB, transmitSBLayout>},
    {P::TransmitSBPP, servicePage<proppageTransmitSBPP, transmitSBPPLayout>},
    {P::TransmitSAS, servicePage<proppageTransmitSAS, transmitSASLayout>},
    {P::TransmitWendrik3, servicePage<transmitWendrik_3PropPage, transmitWendrik3Layout>},
    {P::TransmitGantorB, servicePage<transmitGantorBPropPage, transmitGantorBLayout>},
    {P::TransmitNemtor3, servicePage<transmitNemtor_3PropPage, transmitNemtor3Layout>},
    {P::TransmitUlvain, servicePage<transmitUlvainPropPage, transmitUlvainLayout>},
    {P::TransmitTesmir, servicePage<transmitTesmirPropPage, transmitTesmirLayout>},
    {P::Receive, documentPage<proppageReceive, receiveLayout>},
    {P::ReceiveC, documentPage<proppageReceiveC, receiveCLayout>},
    {P::Display, servicePage<VideoGainPage, displayLayout>},
    {P::DisplayThree, servicePage<VideoGainPage, displayThreeLayout>},
    {P::DisplaySS, servicePage<VideoGainPage, displaySSLayout>},
    {P::DisplaySB, servicePage<VideoGainPage, displaySBLayout>},
    {P::DisplaySBPP, servicePage<VideoGainPage, displaySBPPLayout>},
    {P::DisplayVYR, servicePage<VideoGainPage, displayVYRLayout>},
    {P::Playback, diskPage},
    {P::NavFile, navFilePage},
    {P::ImageCaptureSingle, capturePage<ImageCapturePage::Variant::Single>},
    {P::ImageCaptureDual, capturePage<ImageCapturePage::Variant::Dual>},
    {P::ImageCaptureWendrik3, capturePage<ImageCapturePage::Variant::Wendrik3>},
    {P::Motif, documentPage<ViewSettingsPage, motifLayout>},
    {P::MotifSS, documentPage<ViewSettingsPage, motifSSLayout>},
    {P::MotifSB, documentPage<ViewSettingsPage, motifSBLayout>},
    {P::Format, documentPage<ViewSettingsPage, formatLayout>},
    {P::FormatThree, documentPage<ViewSettingsPage, formatThreeLayout>},
    {P::FormatSS, documentPage<ViewSettingsPage, formatSSLayout>},
    {P::FormatSB, documentPage<ViewSettingsPage, formatSBLayout>},
    {P::FormatSBPP, documentPage<ViewSettingsPage, formatSBPPLayout>},
    {P::ChannelMotionTolerant, servicePage<ViewSettingsPage, sideScanChannelLayout>},
    {P::ChannelLow, servicePage<ViewSettingsPage, sideScanChannelLayout>},
    {P::ChannelHigh, servicePage<ViewSettingsPage, sideScanChannelLayout>},
    {P::ChannelVeryHigh, servicePage<ViewSettingsPage, sideScanChannelLayout>},
    {P::SubBottomChannel, servicePage<ViewSettingsPage, subBottomChannelLayout>},
    {P::SubBottomChannel2, servicePage<ViewSettingsPage, subBottomChannelLayout>},
    {P::BottomGantor, bottomTrackPage},
    {P::BottomSB, bottomTrackPage},
    {P::BottomSBPP, bottomTrackPage},
    {P::BottomSS, bottomTrackPage},
    {P::BottomVYR, bottomTrackPage},
    {P::Heave, heavePage},
    {P::PrintControlGEO, printerPage},
    {P::PrintControlMP, printerPage},
    {P::PrintControlSS, printerPage},
    {P::StatusAlt, statusPage},
};

// The first row with the id wins, so a second row for the same slot would have no effect. Null
// means the slot has no row, which make answers with the placeholder.
const PageClass* pageClass(ControlPageId id) {
    for (const PageClass& c : kPageClasses) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

}  // namespace

// Looks at the table alone: a maker in makers_ does not count, nor does it matter whether the
// services the page needs are there.
bool ProgramPageFactory::hasPageClass(ControlPageId id) {
    return pageClass(id) != nullptr;
}

std::vector<ControlPageId> ProgramPageFactory::placeholderSlots() {
    std::vector<ControlPageId> out;
    // Walks the ids by number, so it relies on the slots being numbered from 0 to
    // kControlPageCount - 1 without gaps. A slot that has a row but falls back to the placeholder
    // for lack of a service is not listed.
    for (int i = 0; i < kControlPageCount; ++i) {
        const auto id = static_cast<ControlPageId>(i);
        if (!hasPageClass(id)) out.push_back(id);
    }
    return out;
}

// The result can be null, and the caller has to check for it. With PrintControlSS and no
// application, for example, the row is found, printerPage passes its own test, the PrinterPage
// constructor throws std::invalid_argument, and null comes back. Something thrown that is not a
// std::exception passes through to the caller.
std::unique_ptr<ControlPage> ProgramPageFactory::make(const ControlPageArgs& args, const ControlPageContext& context) {
    try {
        // Looked up before the table, so a maker entered for a slot replaces that slot's row. It
        // gets the arguments and the context but not services_; what else it needs it must hold
        // itself.
        if (auto it = makers_.find(args.id); it != makers_.end()) return it->second(args, context);
        if (const PageClass* c = pageClass(args.id)) return c->make(args, services_, context);
        return makePlaceholder(args, context);
    } catch (const std::exception&) {
        // The page under construction is gone; the displays window reports it.
        return nullptr;
    }
}

std::unique_ptr<ControlPage> ProgramPageFactory::makePlaceholder(const ControlPageArgs& args,
                                                                 const ControlPageContext& context) {
    // The same window the table functions above return when a service is missing, so both cases
    // look alike to the operator. It needs nothing but the arguments and the document.
    return std::make_unique<ControlPageWidget>(args, context.document);
}

}  // namespace qv
