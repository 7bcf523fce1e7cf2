#include "navigation/parser/NavParserState.h"

namespace qv::nav {

void NavParserState::reset() {
    store_ = NavSentenceStore{};
    log_.reset();
    options_ = 0;
    lastNmeaTime_ = NavTimeStamp{};
    messageVersion_ = 0;
    record_ = NavValueRecord{};
}

int NavParserState::parseSentence(const NavSourceDescriptor& source, std::string_view text,
                                  int32_t seconds, int32_t milliseconds) {
    // A line ends at its first NUL, whatever the carrying body holds after it. One pass finds
    // that end, the checksum's place and every field.
    const SentenceLine line = SentenceLine::received(text);
    text = line.text();

    int code = result::Nothing;
    const SentenceKind kind = findSentence(text, eventsEnabled_);
    // A line whose checksum does not match was damaged on the way: nothing in it is used.
    if (kind.parse && line.checksumAcceptable()) {
        NavSourceDescriptor d = source;
        d.seconds = seconds;
        d.milliseconds = milliseconds;
        SentenceJob job{line, kind.firstField, d, options_, store_, record_};
        code = kind.parse(job);
    }
    log_.add(source.sourceClass, source.channel, code != result::Nothing, text);
    return code;
}

}  // namespace qv::nav
