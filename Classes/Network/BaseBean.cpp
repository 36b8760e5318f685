// Parsing server answers: failures give a null value, never an exception.
#include "Classes/Network/BaseBean.h"

#include <json/reader.h>

#include <cstring>
#include <memory>

Json::Value BaseBean::toJson()
{
    return Json::Value(0);
}

Json::Value BaseBean::getJsonFromStr(const char* text)
{
    Json::Value root;
    if (!text) return root;
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 100; // answers are two levels deep; deeper input is hostile
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(text, text + std::strlen(text), &root, &errors)) return Json::Value();
    } catch (const std::exception&) {
        return Json::Value();
    }
    return root;
}
