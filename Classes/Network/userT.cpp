// User records read from the server's text; a field of the wrong type rejects the record.
#include "Classes/Network/userT.h"

userT* userT::create()
{
    auto* record = new userT();
    record->autorelease();
    return record;
}

namespace {

// An absent key and a JSON null both succeed and leave out untouched; only a value of another type
// fails. JsonCpp's find takes the key as a begin and end pointer, hence the length.
bool readString(const Json::Value& object, const char* key, std::optional<std::string>& out)
{
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    if (!v || v->isNull()) return true;
    if (!v->isString()) return false;
    out = v->asString();
    return true;
}

} // namespace

userT* userT::fromJson(const std::string& text)
{
    Json::Value root = getJsonFromStr(text.c_str());
    if (!root.isObject()) return nullptr;
    userT* record = create();
    // On failure the half-filled record needs no delete, as create has already handed it to the
    // autorelease pool.
    if (!readString(root, "userName", record->m_userName) || !readString(root, "userCode", record->m_userCode))
        return nullptr;
    return record;
}

Json::Value userT::toJson()
{
    // Starting from an object makes an empty record come out as {} and not as null.
    Json::Value out(Json::objectValue);
    if (m_userName) out["userName"] = *m_userName;
    if (m_userCode) out["userCode"] = *m_userCode;
    return out;
}
