/*
 * Fills the box in the order of the shared rate table, so the index that serialBaudRateIndex
 * returns also serves as the row number.
 */
#include "ui/BaudRateCombo.h"

#include <QComboBox>
#include <QString>

#include "common/serial/SerialBaudRates.h"

namespace qv {

int fillBaudRateCombo(QComboBox& combo, int current, int fallback) {
    combo.clear();
    for (int rate : kSerialBaudRates) combo.addItem(QString("%1").arg(rate, 6), rate);
    const int index = serialBaudRateIndex(current, fallback);
    combo.setCurrentIndex(index);
    return index;
}

}  // namespace qv
