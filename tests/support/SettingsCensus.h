#pragma once
// Every settings key a program reads while it runs, as the census of the numeric keys sees
// it: the key, the reader that asked, the table's row, and what was read. faults() names each
// key read as a number outside the table (or with the table's row of another type, or with a
// default outside the row), and each number read as text, which no bound reaches.

#include <charconv>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "common/settings/ProfileSection.h"

namespace qv::test {

class SettingsCensus final : public settings::KeyReadObserver {
public:
    using Reader = settings::KeyRead::Reader;

    struct Entry {
        std::string program;
        std::string section;
        std::string key;
        Reader reader;
        const settings::NumericKey* row;
        std::string text;     // the first text read of the key
        double defaultValue;  // the first default
        bool defaultOutside;  // some read's default lay outside the row
        bool numberAsText;    // some read as text found a whole number
    };

    SettingsCensus() { settings::ProfileSection::setReadObserver(this); }
    ~SettingsCensus() override { settings::ProfileSection::setReadObserver(nullptr); }
    SettingsCensus(const SettingsCensus&) = delete;
    SettingsCensus& operator=(const SettingsCensus&) = delete;

    // The program the reads from now on belong to.
    void setProgram(std::string program) {
        std::lock_guard lock(mutex_);
        program_ = std::move(program);
    }

    void keyRead(const settings::KeyRead& read) override {
        const bool number = read.reader == Reader::Int || read.reader == Reader::Hex || read.reader == Reader::Float;
        if (!number && read.reader != Reader::Text) return;
        std::lock_guard lock(mutex_);
        const auto id = std::make_tuple(program_, lower(read.section), lower(read.key), read.reader);
        auto [it, fresh] = entries_.try_emplace(id);
        Entry& e = it->second;
        if (fresh) {
            e = Entry{program_, std::string(read.section), std::string(read.key), read.reader, read.row,
                      std::string(read.text), read.defaultValue, false, false};
        }
        if (number && read.row && read.row->rule != settings::Outside::WholeType && !read.row->holds(read.defaultValue))
            e.defaultOutside = true;
        if (!number && read.present && wholeNumber(read.text)) {
            e.numberAsText = true;
            e.text = std::string(read.text);
        }
    }

    std::vector<Entry> entries() const {
        std::lock_guard lock(mutex_);
        std::vector<Entry> all;
        for (const auto& [id, e] : entries_) all.push_back(e);
        return all;
    }

    // One line per fault found.
    std::vector<std::string> faults() const {
        std::vector<std::string> found;
        for (const Entry& e : entries()) {
            const std::string name = e.program + ": [" + e.section + "] " + e.key;
            if (e.reader == Reader::Text) {
                if (settings::findNumericKey(e.section, e.key))
                    found.push_back(name + " is in the table of numbers but read as text");
                else if (e.numberAsText)
                    found.push_back(name + " holds the number " + e.text + " and is read as text, with no bound");
                continue;
            }
            if (!e.row) {
                found.push_back(name + " is read as a number and has no row in the table");
                continue;
            }
            if (typeOf(e.reader) != e.row->type) found.push_back(name + " is read as another type than its row's");
            if (e.defaultOutside)
                found.push_back(name + " is read with a default outside its row (" + e.row->rangeText() + ")");
        }
        return found;
    }

private:
    static settings::NumberType typeOf(Reader reader) {
        return reader == Reader::Hex     ? settings::NumberType::Hex
               : reader == Reader::Float ? settings::NumberType::Float
                                         : settings::NumberType::Int;
    }
    static std::string lower(std::string_view s) {
        std::string out(s);
        for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    }
    // A text that is one number and nothing else ("12", "-3.5", "0x1F").
    static bool wholeNumber(std::string_view text) {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
        if (text.empty()) return false;
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            unsigned long v = 0;
            auto r = std::from_chars(text.data() + 2, text.data() + text.size(), v, 16);
            return r.ec == std::errc() && r.ptr == text.data() + text.size();
        }
        if (text.front() == '+') text.remove_prefix(1);
        double v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        return r.ec == std::errc() && r.ptr == text.data() + text.size();
    }

    mutable std::mutex mutex_;
    std::string program_;
    std::map<std::tuple<std::string, std::string, std::string, Reader>, Entry> entries_;
};

}  // namespace qv::test
