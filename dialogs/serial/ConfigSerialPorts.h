#pragma once
// What a "Configure Serial Ports" dialog does, without its window (a ui::FormModel): its
// class's row of the table (SerialDialogTable.h) gives the groups; each box writes, at once,
// the settings holder of its input and asks the reader, monitor or bridge that owns the port
// to reopen it. There is no Apply: "Done" only closes.
//
// - The present COM ports are taken once, when the dialog is made; the logical ports the
//   sonar offers likewise, from the live system information (none: the logical-port boxes
//   hold only "OFF" and are disabled).
// - A navigation input is read-modified-written in one call of the navigation input; a
//   choice equal to the value in force writes nothing and reopens nothing.
// - The periodic refresh compares what the boxes show with the holders and fills the boxes
//   again when anything moved, so a change made elsewhere shows within one refresh.
//
// User-interface thread only.

#include <vector>

#include "dialogs/serial/SerialDialogServices.h"
#include "dialogs/serial/SerialDialogTable.h"
#include "ui/FormLayout.h"
#include "ui/FormModel.h"

namespace qv {

struct NavSettings;

class ConfigSerialPorts final : public ui::FormModel {
public:
    ConfigSerialPorts(const SerialDialogSpec& spec, SerialDialogServices services);

    const SerialDialogSpec& spec() const { return spec_; }
    // The refresh: fills the boxes when a holder moved (or the first time), then shows.
    void refresh() override;
    // The frame's reload: the next refresh shows the values again.
    void loadSettings() override { pushPending_ = true; }

    // The present ports and the logical ports (entry 0: the sonar's system information was
    // there when the dialog was made).
    const PortFlags& presentPorts() const { return present_; }
    const PortFlags& logicalPorts() const { return logical_; }

    // The check values of 1244 and 1247 (bound to the check boxes).
    int primaryCheck = 0, secondaryCheck = 0;

private:
    struct Shown {
        int port = 0, baud = 0, logical = 0;
        bool operator==(const Shown&) const = default;
    };
    Shown source(const SerialGroup& g, const NavSettings& nav) const;
    int* checkOf(const SerialGroup& g);
    bool moved() const;
    void fillControls();
    bool halvernShown() const;
    void commit(size_t group, int id, int value);
    void commitNavigation(const SerialGroup& g, Shown& shown, bool port, int value);
    void commitGeneral(const SerialGroup& g, Shown& shown, bool port, int value);
    void commitBridge(const SerialGroup& g, Shown& shown, int id, int value);

    void onSelectItem(int id, int index) override;
    void onClick(int id) override;
    void declareControls();

    const SerialDialogSpec& spec_;
    SerialDialogServices services_;
    PortFlags present_, logical_;
    std::vector<Shown> shown_;  // per group, as last filled
    bool filled_ = false;
};

// Where the boxes sit: one group above the other.
ui::FormLayout serialDialogLayout(const SerialDialogSpec& spec);

}  // namespace qv
