/*
 * Offers one accessor per page for the description of its window: groups of rows of cells, where a
 * cell is a control id or a fixed text. Each layout is built on the first call and returned as the
 * same const object afterwards, so a reference to it stays valid while the program runs, and
 * windows of one page share it.
 */
#pragma once
// The layouts of the page classes built with the generic page window (ui/FormLayout.h).

#include "ui/FormLayout.h"

namespace qv {

const ui::FormLayout& transmitLayout();
const ui::FormLayout& transmitMPLayout();
const ui::FormLayout& transmitVYRLayout();
const ui::FormLayout& transmitMardisDFLayout();
const ui::FormLayout& transmitMardisLayout();
const ui::FormLayout& transmitMardisCLayout();
const ui::FormLayout& transmitDashelMPLayout();
const ui::FormLayout& transmitSBLayout();
const ui::FormLayout& transmitSBPPLayout();
const ui::FormLayout& transmitSASLayout();
const ui::FormLayout& transmitWendrik3Layout();
const ui::FormLayout& transmitGantorBLayout();
const ui::FormLayout& transmitNemtor3Layout();
const ui::FormLayout& transmitUlvainLayout();
const ui::FormLayout& transmitTesmirLayout();
const ui::FormLayout& receiveLayout();
// Starts from a copy of receiveLayout, so a change to that layout shows here too.
const ui::FormLayout& receiveCLayout();
const ui::FormLayout& displayLayout();
const ui::FormLayout& displayThreeLayout();
const ui::FormLayout& displaySSLayout();
const ui::FormLayout& displayVYRLayout();
const ui::FormLayout& displaySBLayout();
const ui::FormLayout& displaySBPPLayout();
const ui::FormLayout& motifLayout();
const ui::FormLayout& motifSSLayout();
const ui::FormLayout& motifSBLayout();
const ui::FormLayout& formatLayout();
const ui::FormLayout& formatThreeLayout();
const ui::FormLayout& formatSSLayout();
const ui::FormLayout& formatSBLayout();
const ui::FormLayout& formatSBPPLayout();
const ui::FormLayout& sideScanChannelLayout();
const ui::FormLayout& subBottomChannelLayout();

}  // namespace qv
