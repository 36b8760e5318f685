// The test sharer's bookkeeping.
#include "engine/platform/RecordingSharer.h"

namespace engine {

// Records share requests and gives a preset answer; the reference taken before the move stays
// valid until Share replaces or drops the sharer.
RecordingSharer& RecordingSharer::install(bool answer)
{
    auto sharer = std::make_unique<RecordingSharer>(answer);
    RecordingSharer& kept = *sharer;
    Share::setSharer(std::move(sharer));
    return kept;
}

bool RecordingSharer::share(const std::string& imagePath, const std::string& text)
{
    m_requests.push_back(Request{imagePath, text});
    return m_answer;
}

} // namespace engine
