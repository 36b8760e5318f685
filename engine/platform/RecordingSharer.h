// The test sharer: offers nothing, remembers every request and answers as told.
#pragma once

#include "engine/platform/Share.h"

#include <vector>

namespace engine {

/// Lists what the game asked to share.
class RecordingSharer : public Sharer {
public:
    /// One request as the sharer received it.
    struct Request {
        std::string imagePath;
        std::string text;
    };

    /// Installs a fresh recording sharer in Share and returns it (owned by Share).
    static RecordingSharer& install(bool answer = true);

    explicit RecordingSharer(bool answer = true) : m_answer(answer) {}
    bool share(const std::string& imagePath, const std::string& text) override;

    /// What every later request is answered.
    void setAnswer(bool answer) { m_answer = answer; }
    /// The requests so far, oldest first.
    const std::vector<Request>& requests() const { return m_requests; }

private:
    bool m_answer;
    std::vector<Request> m_requests;
};

} // namespace engine
