// The bookkeeping of a renderer's kept picture of a still scene: what it shows, whether it is
// being drawn, and the output's clips set aside meanwhile. Each renderer keeps the pixels (a
// target texture, a framebuffer texture) and does the drawing itself.
#pragma once

#include "engine/render/ClipRect.h"

#include <cstdint>
#include <vector>

namespace engine {

class KeptPicture {
public:
    /// Whether it was made for an output of `width` × `height`.
    bool fits(int width, int height) const { return m_width == width && m_height == height; }
    /// Whether it holds the finished drawing of `stamp` for an output of `width` × `height`.
    bool shows(std::uint64_t stamp, int width, int height) const
    {
        return !m_drawing && stamp != 0 && stamp == m_stamp && fits(width, height);
    }
    bool drawing() const { return m_drawing; }

    /// Its pixels were made for an output of `width` × `height`; it shows nothing yet.
    void made(int width, int height)
    {
        m_width = width;
        m_height = height;
        m_stamp = 0;
    }
    /// The drawing of `stamp` starts: the output's `clips` are set aside, the picture is drawn unclipped.
    void begin(std::uint64_t stamp, std::vector<ClipRect>& clips)
    {
        m_stamp = 0;
        m_drawing = true;
        m_drawingStamp = stamp;
        m_outputClips.swap(clips);
        clips.clear();
    }
    /// The drawing is finished: the output's clips are back in `clips`, and the picture shows it.
    void end(std::vector<ClipRect>& clips)
    {
        m_drawing = false;
        clips.swap(m_outputClips);
        m_outputClips.clear();
        m_stamp = m_drawingStamp;
    }
    /// A new frame began with the drawing unfinished: what was set aside is the last frame's.
    void abandon()
    {
        m_drawing = false;
        m_outputClips.clear();
    }
    /// The pixels are gone; an unfinished drawing gives the output's clips back to `clips`.
    void forget(std::vector<ClipRect>& clips)
    {
        if (m_drawing) clips.swap(m_outputClips);
        m_outputClips.clear();
        m_drawing = false;
        m_stamp = 0;
        m_width = m_height = 0;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::uint64_t m_stamp = 0;  // what it shows; 0 while it is drawn or shows nothing yet
    std::uint64_t m_drawingStamp = 0;
    bool m_drawing = false;
    std::vector<ClipRect> m_outputClips;
};

} // namespace engine
