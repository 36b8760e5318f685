// How the current game is played: the level's direction, difficulty and kind, shared by the run's objects and the screens that set it up.
#pragma once

/// Difficulty of a normal level: picks its map family, resource lists and end-of-level award.
enum EDIFFICULTY {
    EDIFFICULTY_EASY = 0,
    EDIFFICULTY_NORMAL = 1,
    EDIFFICULTY_HARD = 2,
};

/// The mode of the game being played. The game manager reads and writes it for the screens; flies and
/// barriers read it without reaching up to them.
struct RunMode {
    /// Scroll direction: 1 scrolls left, -1 is a turned level.
    int direction = 1;
    /// A special-speed level.
    bool specialLevel = false;
    /// A challenge level, and which one.
    bool challengeLevel = false;
    int challengeNumber = 0;
    /// Difficulty of a normal level.
    EDIFFICULTY difficulty = EDIFFICULTY_EASY;
    /// Speed factor of the player's fly in a special-speed level.
    float specialLevelSpeed = 1.0f;
    /// True while a game scene is being left, so barriers skip detaching nodes from a scene in teardown.
    bool leavingScene = false;
    /// Set by the hub when stamina points came from the stamina potion; the fly reads and clears it.
    bool staminaFromPotion = false;
    /// Paid revives taken in this game, which set the next one's price.
    int paidRevivesUsed = 0;
};

/// The one mode of the process.
RunMode& runMode();

/// Whether this run is the new player's tutorial (level 0, easy, not a challenge, "test" 0).
bool isTutorialRunMode();
