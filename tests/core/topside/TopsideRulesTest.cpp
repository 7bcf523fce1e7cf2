// The request rules of the standard topside links: the permission masks of every model and
// slot against the permission table as the peers' documentation writes it (groups of models,
// sets of message types), the row table, and the order in which a request's checks refuse it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/topside/TopsideMessageRules.h"

namespace qv::topside {
namespace {

using Types = std::set<uint16_t>;

// Returns the union: the left set arrives by value, so adding to B or S leaves the shared constant
// unchanged, and a type present on both sides is kept once.
Types operator+(Types a, const Types& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The table builds every slot 0 set that is not empty on these ten types: model 1, for example,
// adds 8033 and so permits eleven there.
const Types B{22, 41, 44, 45, 83, 1080, 8030, 8031, 8032, 8034};
// The common set for subsystems 20, 21 and 22. Some models add 131 to it on the first two.
const Types S{83, 120, 121, 128, 1080};
const Types None{};
const Types Other{83, 1080};

// One group of models that share the same permissions. The table fills the members by position, so
// their order matters: the five sets stand for slots 0 to 4, where slot 3 is subsystem 22 and slot
// 4 takes the subsystems without a slot of their own.
struct PermissionRow {
    std::vector<int> types;
    Types slot0, slot20, slot21, slot22, other;
};

// Both ends are included: range(6, 11) gives the six models 6 to 11. With last below first the
// result is empty.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int t = first; t <= last; ++t) v.push_back(t);
    return v;
}
// Appends the parts in order and keeps duplicates, so a model named in two parts still reaches the
// test's check for repeated models. A braced part such as {29, 31} is two single models, not a
// run; runs need range().
std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

// The table is built on the first call, which comes from a running test, so the namespace-level
// sets it copies from are already initialised. The first row spells out the models that permit
// nothing rather than leaving them out, because the test counts the models it has seen.
const std::vector<PermissionRow>& permissionTable() {
    static const std::vector<PermissionRow> rows{
        {join({{0, 2, 3}, range(6, 11), {16, 17, 19, 21}, range(23, 25), {29, 31}, range(34, 36), {50, 51},
               range(60, 63), range(69, 71)}),
         None, None, None, None, None},
        {{1}, B + Types{8033}, S, None, None, Other},
        {{4, 14, 15, 39, 40}, B + Types{120, 121, 122, 123, 124, 128, 132, 8033, 8100, 8101, 8102}, S, S, None, Other},
        {{5, 64, 65}, B + Types{120, 121, 122, 123, 124, 128, 131, 132, 8033, 8101, 8102}, None, None, None, Other},
        {{12, 18}, B + Types{8101}, S, None, None, Other},
        {{13, 26, 30, 67}, B + Types{8033, 8100, 8101}, S + Types{131}, S + Types{131}, None, Other},
        {{20, 37, 38}, B + Types{8033, 8100, 8101}, S, S, None, Other},
        {{22, 32}, B + Types{120, 121, 122, 123, 124, 128, 132, 8033, 8100, 8101, 8102}, S + Types{131},
         S + Types{131}, None, Other},
        {{27}, B + Types{3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035, 8101}, S + Types{131}, None, None,
         Other},
        {{28}, B + Types{8033, 8100}, S, S, None, Other},
        {{33}, B + Types{3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035, 8101}, S, None, Other, None},
        {{41, 42, 45, 46}, B + Types{3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035, 8100, 8101}, S, S, None,
         Other},
        {{43, 44},
         B + Types{120, 121, 122, 123, 124, 128, 132, 3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035, 8100,
                   8101, 8102},
         S, S, None, Other},
        {{47}, B + Types{120, 121, 122, 123, 124, 128, 132, 8033, 8100, 8101}, S + Types{131}, S + Types{131}, None,
         Other},
        {{48, 49, 68}, B + Types{120, 121, 122, 123, 124, 128, 131, 132, 134, 8033, 8101, 8102}, None, None, None,
         Other},
        {{52, 53},
         B + Types{120, 121, 122, 123, 124, 128, 132, 3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035, 8100,
                   8101},
         S, S, None, Other},
        {range(54, 56),
         B + Types{120, 121, 122, 123, 124, 128, 132, 134, 3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035,
                   8100, 8101, 8102},
         S, S, S, Other},
        {range(57, 59),
         B + Types{120, 121, 122, 123, 124, 128, 132, 3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8035, 8100,
                   8101, 8102},
         S, S, S, Other},
        {{66}, B + Types{8033, 8100, 8101}, S, S, S, Other},
        {range(72, 74),
         B + Types{120, 121, 122, 123, 124, 128, 132, 3033, 3035, 3036, 3037, 3038, 3039, 3040, 8033, 8100, 8101,
                   8102},
         S, S, S, Other},
        {{75}, B + Types{120, 121, 122, 123, 124, 128, 131, 132, 8033, 8100, 8101, 8102}, S, S, S, Other},
    };
    return rows;
}

// Turns message types into the form the rules use: bit n stands for row n of the rule table. A
// type in row 0 contributes 1, one in row 17 contributes 1u << 17, and an empty set gives 0.
TopsidePermissionMask maskOf(const Types& types) {
    TopsidePermissionMask mask = 0;
    for (uint16_t t : types) {
        const int row = topsideRuleRow(t);
        EXPECT_GE(row, 0) << t;
        // EXPECT_GE records a failure but does not stop, so the check is repeated here: shifting
        // by the -1 of an unknown type would be undefined behaviour.
        if (row >= 0) mask |= 1u << row;
    }
    return mask;
}

TEST(TopsideRules, EveryModelAndSlotPermitsWhatThePermissionTableSays) {
    std::set<int> seen;
    for (const PermissionRow& row : permissionTable()) {
        for (int type : row.types) {
            // insert() reports false in second when the model is already in the set, which catches
            // a model placed in two groups.
            EXPECT_TRUE(seen.insert(type).second) << "type " << type << " listed twice";
            // The array index is the slot number passed to topsidePermissionMask, so this order
            // has to follow the slot numbering.
            const Types* slots[] = {&row.slot0, &row.slot20, &row.slot21, &row.slot22, &row.other};
            for (int slot = 0; slot < 5; ++slot)
                EXPECT_EQ(topsidePermissionMask(SystemType{type}, slot), maskOf(*slots[slot])) << "type " << type << " slot " << slot;
        }
    }
    EXPECT_EQ(seen.size(), 76u);  // every model 0..75 has its row
    // Type 33 allows the other subsystems' pair on subsystem 22 and nothing elsewhere, unlike 27.
    const uint32_t channelEnable = 1u << topsideRuleRow(ChannelEnableMessage);
    const uint32_t dataType = 1u << topsideRuleRow(DataTypeMessage);
    // These expectations are written out without the table, so a slip in the rows of 27 or 33
    // cannot hide the difference between slots 3 and 4.
    EXPECT_EQ(topsidePermissionMask(SystemType{33}, 3), channelEnable | dataType);
    EXPECT_EQ(topsidePermissionMask(SystemType{33}, 4), 0u);
    EXPECT_EQ(topsidePermissionMask(SystemType{27}, 3), 0u);
    EXPECT_EQ(topsidePermissionMask(SystemType{27}, 4), channelEnable | dataType);
    // Outside the table nothing is permitted.
    EXPECT_EQ(topsidePermissionMask(SystemType{76}, 0), 0u);
    // The system type can be negative, so the lookup has to hold at both ends of the range: 76 is
    // the first value above it and -1 the first below.
    EXPECT_EQ(topsidePermissionMask(SystemType{-1}, 0), 0u);
}

TEST(TopsideRules, RowsSlotsAndUnknownTypes) {
    // With 31 rows the indices run from 0 to 30, so one bit per row fits in 32 bits.
    ASSERT_EQ(topsideMessageRules().size(), 31u);
    EXPECT_EQ(topsideRuleRow(TimeSyncMessage), 0);
    EXPECT_EQ(topsideRuleRow(RecordControlMessage), 17);
    EXPECT_EQ(topsideRuleRow(DataTypeMessage), 30);
    EXPECT_EQ(topsideRuleRow(BathyOptionsMessage), -1);  // 3034 is not a topside request
    // Subsystems 0, 20, 21 and 22 have slots of their own; 5 and 255 stand for the rest, which
    // share slot 4.
    for (auto [subsystem, slot] : std::vector<std::pair<int, int>>{{0, 0}, {20, 1}, {21, 2}, {22, 3}, {5, 4}, {255, 4}})
        EXPECT_EQ(topsideSlot(static_cast<uint8_t>(subsystem)), slot) << subsystem;
}

// Builds a request header. The defaults are set first, since initMessageHeader running later could
// overwrite the fields given here. The body size is not set, because the cases hand it to the
// validator separately.
SonarMessageHeader header(uint16_t type, uint8_t commandType, uint8_t subsystem = 0, uint8_t channel = 0) {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = type;
    h.commandType = commandType;
    h.subsystem = subsystem;
    h.channel = channel;
    return h;
}

// Each case refuses for two reasons at once; the earlier check in the order decides.
TEST(TopsideRules, TheChecksRefuseInTheirOrder) {
    // An empty expected value means the request is accepted. Otherwise it holds the refused type,
    // the notice and the subsystem, the last being the request's own.
    struct Case {
        const char* what;
        SonarMessageHeader request;
        uint32_t body;
        int systemType;
        bool external, subBottomLink;
        std::optional<TopsideRefusal> expected;
    };
    // The model picks whether the mask would also refuse. Model 0 permits nothing, so its two-byte
    // RangeMessage fails on size and on permission, and NoticeBodyTooShort shows that size is
    // checked first. Model 4 permits RangeMessage on subsystem 20 but nothing on 22, so the same
    // query passes on one and gets NoticeNotPermitted on the other.
    const Case cases[] = {
        {"unknown type, on a model that permits nothing", header(BathyOptionsMessage, CommandSet, 20), 0, 0, true,
         false, TopsideRefusal{BathyOptionsMessage, NoticeRefused, 20}},
        {"channel before read-only", header(TimeSyncMessage, CommandSet, 0, 2), 8, 4, false, false,
         TopsideRefusal{TimeSyncMessage, NoticeChannelNotZero, 0}},
        {"every channel must be 0 on link 1", header(ChannelEnableMessage, CommandGet, 20, 5), 0, 4, false, true,
         TopsideRefusal{ChannelEnableMessage, NoticeChannelNotZero, 20}},
        {"a channel pair on link 0", header(ChannelEnableMessage, CommandSet, 20, 5), 4, 4, false, false,
         std::nullopt},
        {"read-only before the body size", header(SystemCodeMessage, CommandSet), 0, 4, false, false,
         TopsideRefusal{SystemCodeMessage, NoticeRefused, 0}},
        {"external read-only before the body size", header(RangeMessage, CommandSet, 20), 2, 4, true, false,
         TopsideRefusal{RangeMessage, NoticeRefused, 20}},
        {"body size before the mask", header(RangeMessage, CommandSet, 20), 2, 0, false, false,
         TopsideRefusal{RangeMessage, NoticeBodyTooShort, 20}},
        {"a query needs no body", header(RangeMessage, CommandGet, 20), 0, 4, true, false, std::nullopt},
        {"the mask last", header(RangeMessage, CommandGet, 22), 0, 4, false, false,
         TopsideRefusal{RangeMessage, NoticeNotPermitted, 22}},
        {"not external-read-only rows stay settable", header(DataTypeMessage, CommandSet, 7), 4, 4, true, false,
         std::nullopt},
    };
    // The comparison covers acceptance too, as two empty optionals are equal. A failed case prints
    // its description and the loop goes on to the next.
    for (const Case& c : cases)
        EXPECT_EQ(validateTopsideRequest(c.request, c.body, SystemType{c.systemType}, c.external, c.subBottomLink), c.expected)
            << c.what;
}

}  // namespace
}  // namespace qv::topside
