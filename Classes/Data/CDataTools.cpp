// Save files: read, checked, updated key by key and replaced atomically; a broken file is kept aside.
#include "Classes/Data/CDataTools.h"

#include "Classes/Data/Base64.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"

#include <json/json.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

using engine::FileUtils;

// GetDiyMap replaces this map as a whole; the GetGameValue readers only look things up in it.
std::map<std::string, std::string> CDataTools::sm_mapGameValue;

namespace {

const char kRoleFile[] = "data.json";
const char kTaskFile[] = "task.json";
const char kTimeFile[] = "time.json";
const char kInBackTimeFile[] = "timeinback.json";
const char kPropTable[] = "props.json";
// Role records beyond this are refused rather than growing the file by a stray index.
const int kMaxRoles = 64;

// Pairing a JSON key with a pointer to member lets one table drive the saving, the loading and the
// type check of a record, so the three cannot disagree about a field.
struct IntField {
    const char* key;
    std::int32_t StructDef::SHERO::*field;
};
struct FloatField {
    const char* key;
    float StructDef::SHERO::*field;
};
struct TaskField {
    const char* key;
    std::int32_t StructDef::STASK::*field;
};

// A new plain integer field of the profile needs just one row here. The coins and jewels are
// CEncryptValue objects rather than std::int32_t, so they cannot be listed and are handled by name
// in heroShape, saveRoleDatas and getRoleData.
const IntField kHeroInts[] = {
    {"id", &StructDef::SHERO::id},
    {"level", &StructDef::SHERO::level},
    {"maxLefe", &StructDef::SHERO::maxLefe},
    {"xingdongli", &StructDef::SHERO::xingdongli},
    {"leavesPoint", &StructDef::SHERO::leavesPoint},
    {"shouhu", &StructDef::SHERO::shouhu},
    {"chihuozhengshu", &StructDef::SHERO::chihuozhengshu},
    {"xingdongliyao", &StructDef::SHERO::xingdongliyao},
    {"kuaidaowanli", &StructDef::SHERO::kuaidaowanli},
    {"wudidaoju", &StructDef::SHERO::wudidaoju},
    {"wudidaojutwo", &StructDef::SHERO::wudidaojutwo},
    {"wudidaojutwoCount", &StructDef::SHERO::wudidaojutwoCount},
    {"dazhuanpan", &StructDef::SHERO::dazhuanpan},
};
const FloatField kHeroFloats[] = {
    {"quality", &StructDef::SHERO::quality},
    {"lefe", &StructDef::SHERO::lefe},
    {"recoverPower", &StructDef::SHERO::recoverPower},
    {"keepPower", &StructDef::SHERO::keepPower},
    {"autoControl", &StructDef::SHERO::autoControl},
    {"fEatSpeed", &StructDef::SHERO::fEatSpeed},
};
// Renaming a key here makes the value stored under the old key read as 0, because an absent key
// passes the type check.
const TaskField kTaskInts[] = {
    {"firstJewel", &StructDef::STASK::firstJewel}, {"twoJewel", &StructDef::STASK::twoJewel},
    {"threeJewel", &StructDef::STASK::threeJewel}, {"firstFlag", &StructDef::STASK::firstFlag},
    {"twoFlag", &StructDef::STASK::twoFlag},       {"threeFlag", &StructDef::STASK::threeFlag},
    {"month", &StructDef::STASK::month},           {"day", &StructDef::STASK::day},
    {"year", &StructDef::STASK::year},
};

// Readers that never throw: a value of the wrong type (a hand-edited or damaged file) reads as 0.
double clampNumber(const Json::Value& v, double lo, double hi)
{
    // Callers test isNumeric first, since asDouble throws on text, arrays and objects.
    double d = v.asDouble();
    return d < lo ? lo : (d > hi ? hi : d);
}

int readInt(const Json::Value& obj, const char* key)
{
    // Looking up a key in an array or a number would make jsoncpp throw, so anything but an object
    // reads as 0. An absent key yields a null value, which falls through to the last return.
    if (!obj.isObject()) return 0;
    const Json::Value& v = obj[key];
    if (v.isInt()) return v.asInt();
    // Numbers that are not whole or do not fit come here: 2.7 is cut to 2 and 3000000000 becomes
    // INT_MAX. Casting an out-of-range double to int would be undefined.
    if (v.isNumeric()) return static_cast<int>(clampNumber(v, INT_MIN, INT_MAX));
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return 0;
}

long long readInt64(const Json::Value& obj, const char* key)
{
    if (!obj.isObject()) return 0;
    const Json::Value& v = obj[key];
    if (v.isInt64()) return v.asInt64();
    // The bound stays just below 2^63, about 9.223e18. LLONG_MAX itself would round up to 2^63 as
    // a double, and that value no longer fits a long long.
    if (v.isNumeric()) return static_cast<long long>(clampNumber(v, -9.2e18, 9.2e18));
    if (v.isBool()) return v.asBool() ? 1 : 0;
    return 0;
}

float readFloat(const Json::Value& obj, const char* key)
{
    if (!obj.isObject()) return 0;
    const Json::Value& v = obj[key];
    // A stored 1e300 becomes FLT_MAX here instead of an undefined conversion.
    if (v.isNumeric()) return static_cast<float>(clampNumber(v, -FLT_MAX, FLT_MAX));
    if (v.isBool()) return v.asBool() ? 1.0f : 0.0f;
    return 0;
}

bool readBool(const Json::Value& obj, const char* key)
{
    if (!obj.isObject()) return false;
    const Json::Value& v = obj[key];
    if (v.isBool()) return v.asBool();
    // Numbers are accepted as flags, with any non-zero value true; wrongTypedKey lets numbers pass
    // for flag keys to match.
    if (v.isNumeric()) return v.asDouble() != 0;
    return false;
}

// Element `index` of an array document, or null when there is none.
const Json::Value& elementAt(const Json::Value& root, unsigned index)
{
    // It is static because a reference to it is returned. The readers above turn this null value
    // into 0 or false.
    static const Json::Value none;
    if (!root.isArray() || index >= root.size()) return none;
    return root[index];
}

// Element `index` made ready for writing: the document becomes an array, the element an object.
Json::Value& writableElement(Json::Value& root, unsigned index)
{
    if (!root.isArray()) root = Json::Value(Json::arrayValue);
    // On a non-const array, indexing past the end grows it: index 2 of an empty array leaves three
    // elements, the first two null.
    Json::Value& e = root[index];
    // An element that is already an object stays as it is, so keys this code does not know survive
    // a save.
    if (!e.isObject()) e = Json::Value(Json::objectValue);
    return e;
}

bool parseJson(const std::string& text, Json::Value& root, std::string& errors)
{
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        // The text is passed by its two ends, so its length does not depend on a terminating zero.
        // On failure the reason is left in errors, and root may hold a partial document.
        return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {
        // jsoncpp throws instead of failing past its nesting limit: that is a broken file too.
        errors = e.what();
        root = Json::Value();
        return false;
    }
}

// The JSON types a record's keys must have; an absent key is fine (it reads as 0).
struct RecordShape {
    std::vector<const char*> numbers;
    std::vector<const char*> flags;
};

// The list is built once, on first use, from the same tables that saving and loading use.
const RecordShape& heroShape()
{
    static const RecordShape shape = [] {
        RecordShape s;
        for (const IntField& f : kHeroInts) s.numbers.push_back(f.key);
        for (const FloatField& f : kHeroFloats) s.numbers.push_back(f.key);
        // These keys are outside the tables, so a change to them must be repeated in saveRoleDatas
        // and getRoleData.
        s.numbers.push_back("coinmoney");
        s.numbers.push_back("jewel");
        s.flags.push_back("isFirstChoco");
        return s;
    }();
    return shape;
}

const RecordShape& taskShape()
{
    static const RecordShape shape = [] {
        RecordShape s;
        for (const TaskField& f : kTaskInts) s.numbers.push_back(f.key);
        return s;
    }();
    return shape;
}

const RecordShape& stampShape()
{
    static const RecordShape shape{{"time"}, {}};
    return shape;
}

// The first key of `record` whose value has the wrong type, or null.
const char* wrongTypedKey(const Json::Value& record, const RecordShape& shape)
{
    for (const char* key : shape.numbers) {
        // find returns null for an absent key but a valid pointer for a key stored as null. So a
        // missing "level" is accepted, while "level": null counts as the wrong type. The record
        // must be an object, which load checks first.
        const Json::Value* v = record.find(key, key + std::strlen(key));
        if (v && !v->isNumeric()) return key;
    }
    for (const char* key : shape.flags) {
        const Json::Value* v = record.find(key, key + std::strlen(key));
        if (v && !v->isBool() && !v->isNumeric()) return key;
    }
    return nullptr;
}

bool isBlank(const std::string& s)
{
    // The bytes are taken as unsigned because std::isspace is undefined for negative values.
    for (unsigned char c : s) {
        if (!std::isspace(c)) return false;
    }
    return true;
}

// The reader's multi-line message squeezed onto one log line.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // A run of white space becomes one space, and white space at the start is dropped
            // because out is still empty.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += static_cast<char>(c);
        }
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    // The leading space lets callers append the result straight after a colon: "a\n  b" becomes "
    // a b", while an empty message adds nothing.
    return out.empty() ? out : " " + out;
}

// No separator is inserted, so the writable path has to end with one.
std::string writablePath(const std::string& name) { return FileUtils::getInstance().getWritablePath() + name; }

void heroDefaults(StructDef::SHERO& hero)
{
    // Assigning a fresh record first clears whatever the profile held; only then is the starting
    // purse set.
    hero = StructDef::SHERO();
    hero.coinmoney = 10000;
    hero.jewel = 0;
}

} // namespace

/// The reading, checking and replacing of one save file.
struct CDataTools::SaveFile {
    // The state decides what may happen to the file on disk: Missing may be written at once,
    // Corrupt only after keepAside has succeeded, and Unreadable must not be replaced.
    enum class State { Missing, Ok, Corrupt, Unreadable };

    // Reads `name`; `root` holds the document when it is an array whose element 0 is an object of
    // the record's shape.
    static State load(const std::string& name, const RecordShape& shape, Json::Value& root, std::string& why)
    {
        // Root is cleared before anything can fail, so an early return leaves a null document and
        // not the caller's old one.
        root = Json::Value();
        engine::FileRead file = FileUtils::getInstance().readSaveFile(writablePath(name));
        switch (file.status) {
        case engine::FileRead::Status::Missing:
            return State::Missing;
        case engine::FileRead::Status::Unreadable:
            why = file.error;
            return State::Unreadable;
        // An oversized file is treated as broken, not as unreadable, so it is moved aside and a
        // new one can take its place.
        case engine::FileRead::Status::TooLarge:
            why = "too large: " + file.error;
            return State::Corrupt;
        case engine::FileRead::Status::Ok:
            break;
        }
        // An empty file holds nothing to lose: it counts as missing.
        if (isBlank(file.data)) return State::Missing;
        // Decoding stops at the first foreign character, so an empty result means not even one
        // byte could be decoded. A file damaged further on yields a shortened text, which the JSON
        // parser then has to reject.
        std::string text = __decrypty(file.data);
        if (text.empty()) {
            why = "not base64";
            return State::Corrupt;
        }
        std::string errors;
        if (!parseJson(text, root, errors)) {
            why = "not JSON:" + oneLine(errors);
            // A failed parse can leave part of a document behind; clearing it keeps that part from
            // being used or saved.
            root = Json::Value();
            return State::Corrupt;
        }
        // The u suffix makes the index unsigned; a plain 0 could also be taken as a null key
        // pointer and would not compile. Only element 0 is checked here, so later elements rely on
        // the tolerant readers.
        if (!root.isArray() || root.empty() || !root[0u].isObject()) {
            why = "not an array of records";
            root = Json::Value();
            return State::Corrupt;
        }
        // Read as zeros and saved back, a value of the wrong type would be lost with no copy kept.
        if (const char* key = wrongTypedKey(root[0u], shape)) {
            why = std::string("\"") + key + "\" has the wrong type";
            root = Json::Value();
            return State::Corrupt;
        }
        return State::Ok;
    }

    // Moves a broken file out of the way so writing the defaults never destroys it.
    static bool keepAside(const std::string& name, const std::string& why)
    {
        std::string path = writablePath(name);
        // The time in the suffix gives copies set aside at different times different names.
        std::string suffix = ".corrupt-" + std::to_string(static_cast<long long>(engine::Clock::now()));
        std::string aside = FileUtils::getInstance().keepAside(path, suffix);
        // An empty name means the file was not moved. The false result tells the callers that
        // writing now would destroy the only copy.
        if (aside.empty()) {
            engine::log("save file %s is unreadable (%s) and cannot be moved aside; left as it is", path.c_str(),
                        why.c_str());
            return false;
        }
        engine::log("save file %s is unreadable (%s); kept as %s", path.c_str(), why.c_str(), aside.c_str());
        return true;
    }

    // This only logs; the caller is the one that must refrain from writing.
    static void reportUnreadable(const std::string& name, const std::string& why)
    {
        engine::log("save file %s cannot be read (%s); it is left as it is and nothing is saved over it",
                    writablePath(name).c_str(), why.c_str());
    }

    // The document to update: the file's, or an empty one when it is missing or was moved aside;
    // false when the file on disk must not be replaced.
    static bool loadForUpdate(const std::string& name, const RecordShape& shape, Json::Value& root)
    {
        std::string why;
        State state = load(name, shape, root, why);
        if (state == State::Unreadable) reportUnreadable(name, why);
        // The order of the tests matters: keepAside runs only for a Corrupt file, so an Unreadable
        // one is not moved.
        if (state == State::Unreadable || (state == State::Corrupt && !keepAside(name, why))) {
            // The write was never attempted, so the failure is noted here by hand; otherwise only
            // the false result would tell of it.
            FileUtils::getInstance().noteWriteFailure(writablePath(name) + " was not saved: " + why);
            return false;
        }
        // Missing and Corrupt both continue with an empty array, to which writableElement then
        // adds the record.
        if (state != State::Ok) root = Json::Value(Json::arrayValue);
        return true;
    }

    static bool store(const std::string& name, const Json::Value& root)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // The compact writer's exact bytes (sorted keys, closing newline) are the file format.
        Json::FastWriter writer;
        std::string text = writer.write(root);
#pragma GCC diagnostic pop
        // The whole file is replaced, so root must hold the complete document and not just the
        // changed record.
        return FileUtils::getInstance().writeFileAtomic(writablePath(name), __encrypt(text));
    }

    // Time stamps keep their full width: a 32-bit cut would turn 2038 into a date before 1970.
    static bool saveStamp(const char* name, long t)
    {
        Json::Value root;
        // Loading first keeps the other keys of the record and any further elements, since only
        // "time" is set below.
        if (!loadForUpdate(name, stampShape(), root)) return false;
        writableElement(root, 0)["time"] = Json::Int64(t);
        return store(name, root);
    }

    static long loadStamp(const char* name)
    {
        Json::Value root;
        std::string why;
        State state = load(name, stampShape(), root, why);
        if (state == State::Ok) return static_cast<long>(readInt64(elementAt(root, 0), "time"));
        // The broken file is moved away but no new one is written, so later calls find it missing
        // and return the current time until saveStamp stores a stamp.
        if (state == State::Corrupt) keepAside(name, why);
        if (state == State::Unreadable) reportUnreadable(name, why);
        return static_cast<long>(engine::Clock::now());
    }
};

// The stored form is base64 of the text, with no key involved.
std::string CDataTools::__encrypt(const std::string& plain) { return SaveData(plain); }

// This returns whatever could be decoded before the first foreign character; load judges whether
// the result is usable.
std::string CDataTools::__decrypty(const std::string& stored) { return ParseData(stored); }

bool CDataTools::CreateFileXml(const std::string& name)
{
    // Append mode creates the file but never truncates one that already holds data.
    std::FILE* f = std::fopen(writablePath(name).c_str(), "ab");
    if (!f) return false;
    // A failed close counts as a failure too. The empty file made here reads as Missing in load,
    // so it leads to defaults and not to a copy set aside.
    return std::fclose(f) == 0;
}

bool CDataTools::saveRoleDatas(CPropertyItem* item, ROLES index)
{
    // Indexes 0 to 63 are accepted. The check comes before any file access, so a refused call
    // leaves the disk untouched.
    if (!item || !item->m_uProperty.pHero || static_cast<int>(index) < 0 || static_cast<int>(index) >= kMaxRoles) {
        return false;
    }
    const StructDef::SHERO& hero = *item->m_uProperty.pHero;
    Json::Value root;
    // The existing document is needed because store replaces the whole file; without it the other
    // roles' records would be lost.
    if (!SaveFile::loadForUpdate(kRoleFile, heroShape(), root)) return false;
    Json::Value& e = writableElement(root, static_cast<unsigned>(index));
    for (const IntField& f : kHeroInts) e[f.key] = hero.*f.field;
    // Widening a float to double is exact, so the same float comes back on loading even where the
    // stored digits look odd, as 5.6 does.
    for (const FloatField& f : kHeroFloats) e[f.key] = static_cast<double>(hero.*f.field);
    // The plain numbers go into the file, not the wrapper's inner state.
    e["coinmoney"] = hero.coinmoney.getValue();
    e["jewel"] = hero.jewel.getValue();
    e["isFirstChoco"] = hero.isFirstChoco;
    return SaveFile::store(kRoleFile, root);
}

void CDataTools::getRoleData(CPropertyItem* item, ROLES index)
{
    if (!item) return;
    // The record is reset before the file is read, so the caller's old values cannot mix with the
    // loaded ones.
    StructDef::SHERO& hero = *item->resetHero();
    Json::Value root;
    std::string why;
    SaveFile::State state = SaveFile::load(kRoleFile, heroShape(), root, why);
    if (state != SaveFile::State::Ok) {
        // The defaults are set before the state is examined further, so every failure path leaves
        // a usable new profile in memory.
        heroDefaults(hero);
        if (state == SaveFile::State::Unreadable) {
            SaveFile::reportUnreadable(kRoleFile, why);
            return;
        }
        // A broken profile that cannot be moved aside is left alone rather than overwritten.
        if (state == SaveFile::State::Missing || SaveFile::keepAside(kRoleFile, why)) {
            // The defaults go into element 0 whatever index was asked for, because load accepts a
            // file only if element 0 is an object.
            saveRoleDatas(item, ROLES_HERO);
        }
        return;
    }
    // A negative index becomes UINT_MAX, which lies past the end, so elementAt returns null. Any
    // role without a record therefore reads as all zeros, not as the new player's defaults.
    const Json::Value& e = elementAt(root, static_cast<int>(index) < 0 ? UINT_MAX : static_cast<unsigned>(index));
    for (const IntField& f : kHeroInts) hero.*f.field = readInt(e, f.key);
    for (const FloatField& f : kHeroFloats) hero.*f.field = readFloat(e, f.key);
    // An amount beyond the int range is clamped by readInt before it reaches the purse.
    hero.coinmoney = readInt(e, "coinmoney");
    hero.jewel = readInt(e, "jewel");
    hero.isFirstChoco = readBool(e, "isFirstChoco");
}

bool CDataTools::SaveTask(CPropertyItem* item)
{
    if (!item || !item->m_uProperty.pTask) return false;
    const StructDef::STASK& task = *item->m_uProperty.pTask;
    Json::Value root;
    if (!SaveFile::loadForUpdate(kTaskFile, taskShape(), root)) return false;
    // There is a single task record, kept in element 0, the one whose types load checks.
    Json::Value& e = writableElement(root, 0);
    for (const TaskField& f : kTaskInts) e[f.key] = task.*f.field;
    return SaveFile::store(kTaskFile, root);
}

void CDataTools::GetTaskData(CPropertyItem* item)
{
    if (!item) return;
    StructDef::STASK& task = *item->resetTask();
    Json::Value root;
    std::string why;
    SaveFile::State state = SaveFile::load(kTaskFile, taskShape(), root, why);
    if (state == SaveFile::State::Unreadable) {
        SaveFile::reportUnreadable(kTaskFile, why);
        // The item keeps the freshly reset record, and the file is not touched.
        return;
    }
    if (state != SaveFile::State::Ok) {
        // SaveTask writes the record that was just reset. It loads the file again, finds it
        // missing or moved away, and so starts from an empty array.
        if (state == SaveFile::State::Missing || SaveFile::keepAside(kTaskFile, why)) SaveTask(item);
        return;
    }
    const Json::Value& e = elementAt(root, 0);
    for (const TaskField& f : kTaskInts) task.*f.field = readInt(e, f.key);
}

// The two stamps use the same code but separate files, so saving one cannot disturb the other.
bool CDataTools::SaveTime(long t) { return SaveFile::saveStamp(kTimeFile, t); }

long CDataTools::GetTime() { return SaveFile::loadStamp(kTimeFile); }

bool CDataTools::SaveInBackTime(long t) { return SaveFile::saveStamp(kInBackTimeFile, t); }

long CDataTools::GetInBackTime() { return SaveFile::loadStamp(kInBackTimeFile); }

bool CDataTools::GetPropData(CPropertyItem* item, PROP index)
{
    if (!item) return false;
    // Resetting first means that each false return below leaves a cleared record and not the
    // previous item's price.
    StructDef::SPROP& prop = *item->resetProp();
    auto raw = FileUtils::getInstance().getFileData(kPropTable);
    if (!raw) return false;
    Json::Value root;
    std::string errors;
    // This is a game asset and not a save file, so a broken table is only logged; nothing is moved
    // aside or rewritten.
    if (!parseJson(*raw, root, errors)) {
        engine::log("asset table %s is not JSON:%s", kPropTable, oneLine(errors).c_str());
        return false;
    }
    const Json::Value& e = elementAt(root, static_cast<int>(index) < 0 ? UINT_MAX : static_cast<unsigned>(index));
    // An index outside the table gives a null element and fails here, so callers can tell a
    // missing entry from one whose price is 0. In getRoleData such an index silently reads as
    // zeros.
    if (!e.isObject()) return false;
    prop.id = readInt(e, "id");
    prop.counts = readInt(e, "counts");
    prop.valueCoin = readInt(e, "valueCoin");
    prop.isCoin = readBool(e, "isCoin");
    return true;
}

// The whole profile is read and written back to change one value. With no file yet, getRoleData
// first saves the new player's profile and this call then saves it again with the new coins; with
// an unreadable file the final save returns false.
bool CDataTools::AlterHeroPropertyCoin(CEncryptValue<int> coins)
{
    CPropertyItem item;
    getRoleData(&item, ROLES_HERO);
    item.m_uProperty.pHero->coinmoney = coins;
    return saveRoleDatas(&item, ROLES_HERO);
}

bool CDataTools::AlterHeroPropertyLefe()
{
    CPropertyItem item;
    getRoleData(&item, ROLES_HERO);
    StructDef::SHERO& hero = *item.m_uProperty.pHero;
    // The current value is a float while the maximum is an integer, hence the cast. After a fresh
    // start the maximum is the one of the default profile.
    hero.lefe = static_cast<float>(hero.maxLefe);
    return saveRoleDatas(&item, ROLES_HERO);
}

int CDataTools::GetDiyMap(std::map<std::string, std::string>& map, const std::string& assetName)
{
    int count = 0;
    auto raw = FileUtils::getInstance().getFileData(assetName);
    if (raw) {
        Json::Value root;
        std::string errors;
        if (!parseJson(*raw, root, errors)) {
            engine::log("resource list %s is not JSON:%s", assetName.c_str(), oneLine(errors).c_str());
        } else if (!root.isArray()) {
            engine::log("resource list %s is not an array", assetName.c_str());
        } else {
            int skipped = 0;
            for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
                const Json::Value& e = root[i];
                // A skipped element still takes up its index, so the keys of the elements after it
                // do not shift, and it still counts in the returned number.
                if (!e.isObject()) {
                    ++skipped;
                    continue;
                }
                // A first element {"a": "x"} is stored as "2_a" with the value "x", and a second
                // one with the same member as "3_a".
                for (const std::string& member : e.getMemberNames()) {
                    const Json::Value& v = e[member];
                    // Only text is taken: a member written as 5 is skipped, while "5" is kept and
                    // can be read through GetGameValuei.
                    if (!v.isString()) {
                        ++skipped;
                        continue;
                    }
                    // emplace keeps a value the caller already had under the key
                    map.emplace(std::to_string(i + 2) + "_" + member, v.asString());
                }
            }
            if (skipped > 0) {
                engine::log("resource list %s: %d entries are not text and were skipped", assetName.c_str(), skipped);
            }
            count = static_cast<int>(root.size());
        }
    }
    // This runs even when the list is missing or broken, and it drops all earlier values not in
    // map. To combine several lists, pass the same map to successive calls.
    sm_mapGameValue = map;
    return count;
}

std::string CDataTools::GetGameValuestr(const std::string& key)
{
    // Using find instead of the index operator keeps lookups of unknown keys from adding empty
    // entries to the map.
    auto it = sm_mapGameValue.find(key);
    return it == sm_mapGameValue.end() ? std::string() : it->second;
}

float CDataTools::GetGameValuef(const std::string& key)
{
    // strtod reads the longest leading number, so "12abc" gives 12, and text without one gives 0.
    // The temporary string lives until the end of this statement, which keeps the pointer valid
    // during the call.
    double d = std::strtod(GetGameValuestr(key).c_str(), nullptr);
    // Out-of-range doubles do not convert to float; clamp them.
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

int CDataTools::GetGameValuei(const std::string& key)
{
    // Parsing as long long lets the tests below see values too large for an int; strtoll itself
    // stops at the long long limits for longer digit runs. Reading ends at the first character
    // that is not a digit, so "1.9" gives 1.
    long long v = std::strtoll(GetGameValuestr(key).c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}
