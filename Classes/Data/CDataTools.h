// The save files of the writable folder (profile, tasks, two time stamps) and the game's asset tables.
#pragma once

#include "Classes/Data/CEncryptValue.h"
#include "Classes/Data/StructDef.h"

#include <map>
#include <string>

class CPropertyItem;

/// Reads and writes the save files, each the base64 of a compact JSON array; nothing is cached.
/// A file that does not decode to records of the right types (or is over the size bound) is kept
/// aside as "<name>.corrupt-<time>" and replaced by defaults; one that exists but cannot be read is
/// left alone and never written over, and every save to it reports failure.
class CDataTools {
public:
    /// Creates the empty file `name` in the writable folder unless it exists; false when it cannot.
    static bool CreateFileXml(const std::string& name);

    /// Writes the profile record of `item` into element `index` of "data.json", keeping all else;
    /// false when nothing was written.
    static bool saveRoleDatas(CPropertyItem* item, ROLES index = ROLES_HERO);
    /// Fills the profile record of `item` from element `index` of "data.json"; with no file or a
    /// broken one, fills the new player's profile and saves it as element 0 (an unreadable file gets
    /// the new player's profile in memory only).
    static void getRoleData(CPropertyItem* item, ROLES index = ROLES_HERO);

    /// Writes the task record of `item` into "task.json"; false when nothing was written.
    static bool SaveTask(CPropertyItem* item);
    /// Fills the task record of `item` from "task.json"; with no file or a broken one, zeros, saved at once.
    static void GetTaskData(CPropertyItem* item);

    /// Saves the hub's stamina-timer time stamp (seconds since the epoch) in "time.json".
    static bool SaveTime(long t);
    /// The saved stamina-timer time stamp, or the current time when none is saved.
    static long GetTime();
    /// Saves when the app went to the background in "timeinback.json".
    static bool SaveInBackTime(long t);
    /// When the app last went to the background, or the current time when none is saved.
    static long GetInBackTime();

    /// Fills the price record of `item` from element `index` of the asset "props.json"; false (and a
    /// zeroed record) when the table or the entry is missing.
    static bool GetPropData(CPropertyItem* item, PROP index);

    /// Replaces the saved coins by `coins` (both words copied).
    static bool AlterHeroPropertyCoin(CEncryptValue<int> coins);
    /// Refills the saved stamina to the saved maximum.
    static bool AlterHeroPropertyLefe();

    /// Adds each string member of each element of the asset list `assetName` to `map` under
    /// "<element index + 2>_<member name>" (keys already there are kept), makes the value map a
    /// copy of `map`, and returns the number of elements (0 for a missing or broken list).
    static int GetDiyMap(std::map<std::string, std::string>& map, const std::string& assetName);
    /// The value map's text under `key`, or "" when absent.
    static std::string GetGameValuestr(const std::string& key);
    /// The value map's text under `key` read as a number (0 when absent).
    static float GetGameValuef(const std::string& key);
    /// The value map's text under `key` read as an integer (0 when absent).
    static int GetGameValuei(const std::string& key);

private:
    struct SaveFile;

    /// The stored form of a save document's text.
    static std::string __encrypt(const std::string& plain);
    /// The text of a save document from its stored form.
    static std::string __decrypty(const std::string& stored);

    static std::map<std::string, std::string> sm_mapGameValue;
};
