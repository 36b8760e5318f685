// "Share this picture with these words": the game asks, and whatever the host installed answers.
#pragma once

#include <memory>
#include <string>

namespace engine {

/// A host's way of offering a picture to the player (the phone's share sheet, a line on the desktop).
class Sharer {
public:
    virtual ~Sharer() = default;
    /// Offers the picture at `imagePath` (absolute; the file exists) with `text`, which may be
    /// empty; false when nothing was offered.
    virtual bool share(const std::string& imagePath, const std::string& text) = 0;
};

/// The game's one way to share; the host installs its sharer at start-up. Game thread only.
class Share {
public:
    /// Installs the host's sharer, owned from now on; null removes it.
    static void setSharer(std::unique_ptr<Sharer> sharer);
    /// The installed sharer, or null.
    static Sharer* getSharer();
    /// Hands the picture to the installed sharer; a relative `imagePath` is taken in the writable
    /// folder. False, with a log line, when no sharer is installed or there is no such picture;
    /// otherwise the sharer's answer.
    static bool share(const std::string& imagePath, const std::string& text);
};

} // namespace engine
