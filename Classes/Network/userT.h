// A registered player's record from the registration answer: the name and the user code.
#pragma once

#include "Classes/Network/BaseBean.h"

#include <optional>
#include <string>

/// One user record; a missing key leaves its field null.
class userT : public BaseBean {
public:
    /// A new autoreleased record with both fields null.
    static userT* create();
    /// The record in `text`, autoreleased; null when `text` is not an object or a field is not a string.
    static userT* fromJson(const std::string& text);
    /// "userName" and "userCode", each only when set.
    Json::Value toJson() override;

    const std::optional<std::string>& getUserName() const { return m_userName; }
    void setUserName(std::optional<std::string> name) { m_userName = std::move(name); }
    /// The code the server issued; stored as the player's code.
    const std::optional<std::string>& getUserCode() const { return m_userCode; }
    void setUserCode(std::optional<std::string> code) { m_userCode = std::move(code); }

private:
    userT() = default;
    std::optional<std::string> m_userName;
    std::optional<std::string> m_userCode;
};
