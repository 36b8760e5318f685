// Sound effects that obey the player's sound switch, and the background music in use.
#pragma once

/// Plays effects only while the setting "es" is on.
class MusicManager {
public:
    /// Plays `file` (looped when asked) and returns its id, or −1 without playing when effects are off.
    static int playEffect(const char* file, bool loop = false);
    /// Stops the effect with that id (−1 stops nothing).
    static void stopEffect(int id);

    /// The file of the background music last started.
    static const char* m_cCurMusic;
};
