// Score records read from the server's text; any field of the wrong type rejects the record.
#include "Classes/Network/scoreT.h"

#include <json/writer.h>

scoreT* scoreT::create()
{
    auto* record = new scoreT();
    record->autorelease();
    return record;
}

namespace {

// An int field if present; false when it is there with another type. JSON null counts as absent.
bool readInt(const Json::Value& object, const char* key, int& out)
{
    const Json::Value* v = object.find(key, key + std::char_traits<char>::length(key));
    if (!v || v->isNull()) return true;
    if (!v->isInt()) return false;
    out = v->asInt();
    return true;
}

} // namespace

bool scoreT::readJson(const Json::Value& object)
{
    if (!object.isObject()) return false;
    static const std::string kName = "userName";
    if (const Json::Value* name = object.find(kName.data(), kName.data() + kName.size()); name && !name->isNull()) {
        if (!name->isString()) return false;
        m_userName = name->asString();
    }
    return readInt(object, "userScore", m_userScore) && readInt(object, "userLevel", m_userLevel) &&
           readInt(object, "topLevel", m_topLevel);
}

scoreT* scoreT::fromJson(const std::string& text)
{
    Json::Value root = getJsonFromStr(text.c_str());
    scoreT* record = create();
    return record->readJson(root) ? record : nullptr;
}

std::unique_ptr<ScoreTArray> scoreT::fromJsonArray(const std::string& text)
{
    Json::Value root = getJsonFromStr(text.c_str());
    if (!root.isArray()) return nullptr;
    auto records = std::make_unique<ScoreTArray>();
    records->reserve(root.size());
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        // Each element goes back to text and through fromJson, so one reader decides what a record is.
        scoreT* record = fromJson(root[i].toStyledString());
        if (!record) return nullptr;
        records->emplace_back(record);
    }
    return records;
}

Json::Value scoreT::toJson()
{
    Json::Value out(Json::objectValue);
    if (m_userName) out["userName"] = *m_userName;
    out["userScore"] = m_userScore;
    out["userLevel"] = m_userLevel;
    out["topLevel"] = m_topLevel;
    return out;
}
