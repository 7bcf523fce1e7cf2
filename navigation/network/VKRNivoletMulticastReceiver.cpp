/*
 * Turns a JSON datagram into a sensor message on the bus. The handler that start() gives the
 * endpoint calls onDatagram(), which has nivoletPressureBody() check and convert the values
 * without touching receiver state, then adds the program time and posts the result. A datagram is
 * taken whole or not at all: one missing or unfit value drops the other three too. The handler
 * captures the receiver's address, so reception must end before the receiver goes away, which the
 * destructor sees to by calling stop().
 */
#include "navigation/network/VKRNivoletMulticastReceiver.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"

namespace qv {

namespace {

// The member as a double, when it is a number (integers count).
std::optional<double> numberMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    // A quoted number such as "12.5" is a JSON string, so it is refused just like a missing
    // member.
    if (found == object.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

// Truncated toward zero into a 32-bit field; none when the value does not fit (or is not
// finite), where the conversion would be undefined.
std::optional<int32_t> truncated(double value) {
    // Truncating before the range test lets -2147483648.5 pass as -2147483648. Both limits are
    // exact as doubles.
    const double t = std::trunc(value);
    if (!std::isfinite(t) || t < std::numeric_limits<int32_t>::min() || t > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(t);
}

}  // namespace

std::optional<PressureSensorUdpBody> nivoletPressureBody(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    const auto pressure = numberMember(value, "Pressure");
    if (!pressure) return std::nullopt;
    const auto temperature = numberMember(value, "Temperature");
    if (!temperature) return std::nullopt;
    const auto soundSpeed = numberMember(value, "Sound Speed");
    if (!soundSpeed) return std::nullopt;
    const auto depth = numberMember(value, "Sensor Depth");
    if (!depth) return std::nullopt;

    // Decibars to 1/1000 psi, Fahrenheit to 1/1000 degree Celsius, feet to millimetres.
    const auto p = truncated(*pressure * 1.45037738 * 1000.0);
    // 50 degrees Fahrenheit gives 18 / 1.8 * 1000 = 10000; a depth of 1.5 feet gives 457.2, stored
    // as 457.
    const auto t = truncated((*temperature - 32.0) / 1.8 * 1000.0);
    const auto c = truncated(*soundSpeed * 304.8);
    const auto d = truncated(*depth * 304.8);
    if (!p || !t || !c || !d) return std::nullopt;
    PressureSensorUdpBody body;
    body.pressure = *p;
    body.waterTemperature = *t;
    body.soundSpeed = *c;
    body.sensorDepth = *d;
    // All four bits can be set together because a missing or unfit value has already returned.
    body.flags = kPressureValid | kWaterTemperatureValid | kSoundSpeedValid | kSensorDepthValid;
    return body;
}

VKRNivoletMulticastReceiver::VKRNivoletMulticastReceiver(const settings::Profile& profile,
                                                         MessageProcessor& sonarInputBus, ProgramClock& clock)
    : profile_(profile), bus_(sonarInputBus), clock_(clock) {}

VKRNivoletMulticastReceiver::~VKRNivoletMulticastReceiver() { stop(); }

void VKRNivoletMulticastReceiver::loadSettings() { endpoint_.load(profile_, kSection); }

void VKRNivoletMulticastReceiver::saveSettings() { endpoint_.save(profile_, kSection); }

void VKRNivoletMulticastReceiver::start() {
    endpoint_.start(true, [this](int length, const char* data) { return onDatagram(data, length); });
}

void VKRNivoletMulticastReceiver::stop() { endpoint_.stop(); }

bool VKRNivoletMulticastReceiver::onDatagram(const char* text, int) {
    if (!text) return false;
    // The view is measured up to the first NUL, so the text must be NUL-terminated; the length
    // argument plays no part.
    std::optional<PressureSensorUdpBody> body = nivoletPressureBody(text);
    if (!body) return false;
    const TimeStamp now = clock_.getProgramTime();
    body->seconds = now.seconds;
    body->milliseconds = now.milliseconds;
    SonarMessagePtr message = makeSensorValueMessage(PressureSensorMessage, *body, SubsystemNetworkSensor, 0, 0);
    if (message) bus_.postMessage(std::move(message), MessageSourceSensor);
    return true;
}

}  // namespace qv
