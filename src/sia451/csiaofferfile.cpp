/*
 * Turns the user's decisions on conditions into JSON text and lays such text over conditions
 * already read from a tender. Writing sorts the store's conditions into those added by the user
 * and changed ones whose value is not in their record, and yields no text when there is nothing to
 * keep. Reading finds the path through the base of file 1, checks the file, then matches, changes
 * and appends conditions on a copy of the list, so that the store changes only once the whole text
 * has been accepted. The tender must be in the store first, because its own conditions are what
 * the entries are matched against.
 */
#include "sia451/csiaofferfile.h"

#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tessaro {

namespace {

// An offer file holds a few conditions; anything much larger is not ours.
constexpr std::uintmax_t kLargestOfferFile = 1024 * 1024;

// FormOf reads these marks back, so the two must change together.
const char* FormText(EConditionForm eForm) {
    return eForm == EConditionForm::Percent ? "%" : "P";
}

// The value of a condition as the file writes it: the percentage or the
// lump sum with two decimals, as text, so that no double stands between.
void PutValue(nlohmann::json& json, const CSiaCondition& condition) {
    if (condition.IsPercent())
        json["percent"] = FormatPercent(condition.m_nPercent);
    else
        json["amount"] = FormatCents(condition.m_nAmountCents);
}

// Reads the value of an entry into the condition; false when it has none
// of its form, or not a number.
bool TakeValue(const nlohmann::json& json, CSiaCondition& condition) {
    // The form decides which key counts: a "%" entry that holds only "amount" has no value and is
    // refused.
    const char* pszKey = condition.IsPercent() ? "percent" : "amount";
    if (!json.contains(pszKey) || !json[pszKey].is_string())
        return false;
    const std::string strValue = json[pszKey].get<std::string>();
    if (condition.IsPercent()) {
        const std::optional<long long> nPercent = ParsePercent(strValue);
        if (!nPercent)
            return false;
        condition.m_nPercent = *nPercent;
    } else {
        // An amount may be a valid number and still be refused, when it is too large for a price
        // field. The condition is assigned only after both tests, so a false result leaves it as
        // it was.
        const std::optional<long long> nCents = ParsePriceCents(strValue);
        if (!nCents || !FitsPriceField(*nCents))
            return false;
        condition.m_nAmountCents = *nCents;
    }
    return true;
}

// The match is exact: "p" or a missing form gives nullopt, and both callers then pass the entry
// over.
std::optional<EConditionForm> FormOf(const nlohmann::json& json) {
    if (!json.contains("form") || !json["form"].is_string())
        return std::nullopt;
    const std::string strForm = json["form"].get<std::string>();
    if (strForm == "%")
        return EConditionForm::Percent;
    if (strForm == "P")
        return EConditionForm::LumpSum;
    return std::nullopt;
}

std::string TextOf(const nlohmann::json& json) {
    return json.contains("text") && json["text"].is_string() ? json["text"].get<std::string>()
                                                             : std::string();
}

} // namespace

std::string OfferFilePath(const std::string& strBase) {
    return strBase + ".tessaro-offer.json";
}

std::string OfferFileText(const CSiaStore& store) {
    nlohmann::json added = nlohmann::json::array();
    nlohmann::json kept = nlohmann::json::array();
    for (const CSiaCondition& condition : store.m_listConditions) {
        nlohmann::json entry;
        if (!condition.IsFromTender()) {
            entry["text"] = condition.m_strText;
            entry["form"] = FormText(condition.m_eForm);
            PutValue(entry, condition);
            added.push_back(std::move(entry));
        } else if (condition.IsChanged() && !condition.IsWrittenToRecord()) {
            // File and number point to the record; text and form are stored as well, so that a
            // value is not put on a different record that has taken the same place.
            entry["file"] = condition.m_nFileNo;
            entry["number"] = condition.m_nNumber;
            entry["text"] = condition.m_strText;
            entry["form"] = FormText(condition.m_eForm);
            PutValue(entry, condition);
            kept.push_back(std::move(entry));
        }
    }
    // Rounding is on by default, so only its being off needs a file: with both lists empty and
    // rounding off, the text still holds the flag and two empty arrays.
    if (added.empty() && kept.empty() && store.m_bRoundTo5Rappen)
        return std::string();
    nlohmann::json json;
    json["roundTo5Rappen"] = store.m_bRoundTo5Rappen;
    json["conditions"] = std::move(added);
    json["tenderConditions"] = std::move(kept);
    // Texts come from the tender and the user; never fail on one.
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool ApplyOfferFileText(CSiaStore& store, const std::string& strText) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value. Empty
    // text does too.
    const nlohmann::json json = nlohmann::json::parse(strText, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return false;
    // Work goes on in copies, because a rounding flag of the wrong type still returns false and
    // the store must then be untouched.
    std::vector<CSiaCondition> listConditions = store.m_listConditions;
    bool bRound = store.m_bRoundTo5Rappen;
    if (json.contains("roundTo5Rappen")) {
        if (!json["roundTo5Rappen"].is_boolean())
            return false;
        bRound = json["roundTo5Rappen"].get<bool>();
    }
    // An entry that does not fit (no form, no value, a record the tender
    // does not have, or has with another text) is left out; the rest holds.
    if (json.contains("tenderConditions") && json["tenderConditions"].is_array()) {
        for (const nlohmann::json& entry : json["tenderConditions"]) {
            if (!entry.is_object() || !entry.contains("file") || !entry.contains("number") ||
                !entry["file"].is_number_integer() || !entry["number"].is_number_integer())
                continue;
            const std::optional<EConditionForm> eForm = FormOf(entry);
            for (CSiaCondition& condition : listConditions) {
                if (condition.IsFromTender() && condition.m_nFileNo == entry["file"].get<int>() &&
                    condition.m_nNumber == entry["number"].get<int>() && eForm &&
                    condition.m_eForm == *eForm && condition.m_strText == TextOf(entry)) {
                    // The value is taken into a copy and put back only if it is good. File,
                    // number, form and text stay the same, so of two entries for one record the
                    // later good one wins.
                    CSiaCondition changed = condition;
                    if (TakeValue(entry, changed))
                        condition = changed;
                    break;
                }
            }
        }
    }
    if (json.contains("conditions") && json["conditions"].is_array()) {
        for (const nlohmann::json& entry : json["conditions"]) {
            if (!entry.is_object())
                continue;
            const std::optional<EConditionForm> eForm = FormOf(entry);
            if (!eForm)
                continue;
            // No file or number is set, as the writer gives none for added conditions. Each entry
            // is appended without a look for duplicates, so applying the same text twice would add
            // its conditions twice.
            CSiaCondition condition;
            condition.m_eForm = *eForm;
            condition.m_strText = TextOf(entry);
            if (TakeValue(entry, condition))
                listConditions.push_back(std::move(condition));
        }
    }
    store.m_listConditions = std::move(listConditions);
    store.m_bRoundTo5Rappen = bRound;
    return true;
}

// True also covers a set without file 1 and one without an offer file, since neither is an error.
bool ReadOfferFile(CSiaStore& store, CUserInteraction& ui) {
    const auto it = store.m_mapSetFiles.find("1");
    if (it == store.m_mapSetFiles.end())
        return true;
    const std::string strPath = OfferFilePath(it->second);
    std::error_code ec;
    if (!std::filesystem::exists(PathOf(strPath), ec))
        return true;
    auto damaged = [&] {
        ui.Message(FormatResource(CResourceTable::Text(kIdOfferFileDamaged), {strPath}), false);
        return false;
    };
    // The kind is tested before the file is opened, as opening a pipe could wait forever. A failed
    // size query returns the largest possible value and so ends here too. A file of exactly
    // 1,048,576 bytes is still read.
    if (!std::filesystem::is_regular_file(PathOf(strPath), ec) ||
        std::filesystem::file_size(PathOf(strPath), ec) > kLargestOfferFile || ec)
        return damaged();
    std::ifstream file(PathOf(strPath), std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    // The read error is tested first, so that a partly read text is never applied. A file that
    // cannot be opened gives an empty text, which is refused as not being JSON.
    if (file.bad() || !ApplyOfferFileText(store, strText))
        return damaged();
    return true;
}

} // namespace tessaro
