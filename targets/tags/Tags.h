#pragma once
// The operator's target tags: entries of ".\Target Tags\tagIndex.txt", each an id, a name
// (an underscore stands for a blank) and an icon file in the same folder. The main window
// offers them in its tag box; a target stores the position of the chosen entry.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv::glimmark {

// The folder of the tag file and the icons, relative to the working folder (Windows text).
inline constexpr const char* kTagFolder = ".\\Target Tags\\";
inline constexpr const char* kTagFileName = "tagIndex.txt";
// A target stores its tag's position in one byte: the tag box offers only the entries that
// position can name, so a later entry is never saved as another tag.
inline constexpr size_t kMaxOfferedTags = 256;

struct TagRecord {
    static constexpr size_t kMaxNameChars = 49;
    static constexpr size_t kMaxIconChars = 249;

    int id = 0;            // read, not used elsewhere
    std::string name;      // underscores replaced by blanks
    std::string iconFile;  // relative to the tag folder
    bool isPng = false;
};

// True when fileName ends with suffix, letters compared without case; false when either is
// empty or has no '.', or when suffix is the longer.
bool endsWithIgnoreCase(std::string_view fileName, std::string_view suffix);

class tags {
public:
    tags() = default;
    virtual ~tags() = default;
    tags(tags&&) = default;
    tags& operator=(tags&&) = default;

    // Reads the tag file of `folder` (Windows text, ".\Target Tags\" by default); the list
    // stays empty when the file cannot be opened. A record that cannot be read whole (an
    // empty or short last line, an id that is no number) ends the reading and is dropped.
    void load(std::string_view folder = kTagFolder);

    const std::vector<std::unique_ptr<TagRecord>>& records() const { return records_; }
    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

private:
    std::vector<std::unique_ptr<TagRecord>> records_;
};

// The native path of an entry's icon file in the tag folder.
std::string tagIconPath(const TagRecord& record, std::string_view folder = kTagFolder);

}  // namespace qv::glimmark
