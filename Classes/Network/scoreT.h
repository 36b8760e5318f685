// A leaderboard record from the score answer: name, best score, level and rank.
#pragma once

#include "Classes/Network/BaseBean.h"
#include "engine/base/RefPtr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class scoreT;
/// The leaderboard as received: the player's own record first, then rank 1 down.
using ScoreTArray = std::vector<engine::RefPtr<scoreT>>;

/// One score record; a missing key leaves its field cleared (no name, zero numbers).
class scoreT : public BaseBean {
public:
    /// A new autoreleased record with every field cleared.
    static scoreT* create();
    /// The record in `text`, autoreleased; null when `text` is not an object or a field has the wrong type.
    static scoreT* fromJson(const std::string& text);
    /// Every record of the array in `text`, in order; null when it is not an array or any element is
    /// not a record.
    static std::unique_ptr<ScoreTArray> fromJsonArray(const std::string& text);
    /// "userName" (only when set), "userScore", "userLevel", "topLevel".
    Json::Value toJson() override;

    /// The player name; null when the record had none.
    const std::optional<std::string>& getUserName() const { return m_userName; }
    void setUserName(std::optional<std::string> name) { m_userName = std::move(name); }
    int getUserScore() const { return m_userScore; }
    void setUserScore(int score) { m_userScore = score; }
    int getUserLevel() const { return m_userLevel; }
    void setUserLevel(int level) { m_userLevel = level; }
    /// The rank; meaningful in the player's own record.
    int getTopLevel() const { return m_topLevel; }
    void setTopLevel(int rank) { m_topLevel = rank; }

    /// Fills the record from a parsed object; false (record unchanged or partly filled) on a wrong type.
    bool readJson(const Json::Value& object);

private:
    scoreT() = default;
    std::optional<std::string> m_userName;
    int m_userScore = 0;
    int m_userLevel = 0;
    int m_topLevel = 0;
};
