// The base of the records read from the game server's answers, and the one JSON parser they share.
#pragma once

#include "engine/base/Ref.h"

#include <json/value.h>

/// A record of a server answer; reference counted like every engine object.
class BaseBean : public engine::Ref {
public:
    /// The record as JSON; the base has no fields and gives the integer 0.
    virtual Json::Value toJson();
    /// `text` parsed as JSON; null for null text, a parse failure or input nested too deep.
    static Json::Value getJsonFromStr(const char* text);

protected:
    BaseBean() = default;
};
