// InventoryData: reads and checks "inventory.json".
#include "InventoryData.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "rapidjson/document.h"
#include "rapidjson/error/en.h"

using zen::formatString;

namespace {
// Turns the shop's JSON text into optional prices and board tuning, where an empty entry means
// that the item cannot be had. load fetches the text and parse reads the expected members through
// a single MemberReader, which collects faults so that they are logged once at the end. The
// lookups then only check the key or number and return the stored entry.
constexpr const char* kTag = "InventoryData";
// The position here is the slot in packs_: parse fills by this index and packIndex returns it, so
// "tezz5" is slot 3. The number of keys must match kPacks and the bound in packIndex.
constexpr const char* kPackKeys[] = {"magnets5", "magnets10", "magnets15", "tezz5", "tezz10", "tezz15"};

/// Reads members of one file, gathering what is wrong with them into one line for the file.
struct MemberReader {
    // The document and the file name are held by reference, so both must outlive the reader; parse
    // keeps it on its own stack beside them.
    const rapidjson::Value& doc;
    const std::string& file;
    std::vector<std::string> faults;

    const rapidjson::Value* member(const std::string& key) {
        auto it = doc.FindMember(key.c_str());
        if (it != doc.MemberEnd()) return &it->value;
        faults.push_back(formatString("member \"%s\" is missing", key.c_str()));
        return nullptr;
    }
    /// A 32-bit JSON integer (no fraction, no exponent).
    std::optional<int> readInt(const std::string& key) {
        const rapidjson::Value* v = member(key);
        // member has already recorded the fault, so returning here keeps it to one fault per
        // member.
        if (!v) return std::nullopt;
        if (v->IsInt()) return v->GetInt();
        faults.push_back(formatString("member \"%s\" is not a 32-bit integer", key.c_str()));
        return std::nullopt;
    }
    /// A price: a 32-bit integer that is not negative (a negative price would pay the buyer).
    std::optional<int> readPrice(const std::string& key) {
        std::optional<int> price = readInt(key);
        // Passes on an empty result, whose fault is already noted, as well as a valid price. Zero
        // is accepted as a price; -5 is recorded and becomes empty.
        if (!price || *price >= 0) return price;
        faults.push_back(formatString("member \"%s\" is a negative price", key.c_str()));
        return std::nullopt;
    }
    std::optional<float> readNumber(const std::string& key) {
        const rapidjson::Value* v = member(key);
        if (!v) return std::nullopt;
        // Whole numbers are accepted as well, so 2 is read as 2.0.
        if (v->IsNumber()) return static_cast<float>(v->GetDouble());
        faults.push_back(formatString("member \"%s\" is not a number", key.c_str()));
        return std::nullopt;
    }
    /// One line for the whole file, however many members are wrong.
    void report() const {
        if (faults.empty()) return;
        if (faults.size() == 1) {
            ZLOG_ERROR(kTag, "%s: %s", file.c_str(), faults.front().c_str());
            return;
        }
        constexpr size_t kShown = 3;
        std::string shown;
        // With five faults the line shows three, joined by semicolons, and then "; and 2 more".
        for (size_t i = 0; i < faults.size() && i < kShown; ++i) shown += (i ? "; " : "") + faults[i];
        ZLOG_ERROR(kTag, "%s: %zu members missing or malformed (%s%s); what they price or tune is not for sale",
                   file.c_str(), faults.size(), shown.c_str(),
                   faults.size() > kShown ? formatString("; and %zu more", faults.size() - kShown).c_str() : "");
    }
};

int packIndex(const std::string& key) {
    for (int i = 0; i < 6; ++i)
        if (key == kPackKeys[i]) return i;
    // packPrice tests for this value before it indexes packs_.
    return -1;
}
}  // namespace

InventoryData InventoryData::load(const std::string& file) {
    auto& files = zen::FileUtils::instance();
    if (!files.isFileExist(file)) {
        ZLOG_ERROR(kTag, "%s is missing; nothing is for sale", file.c_str());
        return InventoryData();
    }
    // A file that exists but is empty also comes this way and is reported by parse as a parse
    // error.
    return parse(files.getStringFromFile(file), file);
}

InventoryData InventoryData::parse(const std::string& text, const std::string& file) {
    // The lists already have their full size here, so the early returns below hand back an object
    // whose lookups work and yield nothing.
    InventoryData data;
    rapidjson::Document doc;
    // Iterative: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError()) {
        ZLOG_ERROR(kTag, "%s: %s at offset %zu; nothing is for sale", file.c_str(),
                   rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
        return data;
    }
    if (!doc.IsObject()) {
        ZLOG_ERROR(kTag, "%s: the top level is not an object; nothing is for sale", file.c_str());
        return data;
    }

    MemberReader read{doc, file, {}};
    for (int i = 0; i < kPacks; ++i) data.packs_[i] = read.readPrice(kPackKeys[i]);
    // Numbers start at 1 and are used directly as indexes: "Ball_1" goes to balls_[1], which is
    // why the lists hold one entry more than the count.
    for (int n = 1; n <= Game::ballCount(); ++n) data.balls_[n] = read.readPrice(formatString("Ball_%d", n));
    for (int n = 1; n <= Game::boardCount(); ++n) {
        // The price is stored even if the tuning turns out incomplete; boardPrice brings the two
        // together.
        data.boards_[n] = read.readPrice(formatString("Board_%d", n));
        // Every member is read (and reported) even after one has failed.
        const auto rotation = read.readNumber(formatString("Board_%d_RotationFactor", n));
        const auto initial = read.readInt(formatString("Board_%d_InitialDistanceFactor", n));
        const auto maximum = read.readInt(formatString("Board_%d_MaximumDistanceFactor", n));
        const auto increase = read.readNumber(formatString("Board_%d_DistanceIncreaseFactor", n));
        const auto exhaust = read.readInt(formatString("Board_%d_Exhuast_Distance", n));
        // This tests that the values are present, not that they are nonzero, so a factor of 0 is
        // accepted.
        if (rotation && initial && maximum && increase && exhaust)
            data.tuning_[n] = BoardTuning{*rotation, *initial, *maximum, *increase, *exhaust};
    }
    read.report();
    return data;
}

std::optional<int> InventoryData::packPrice(const std::string& packKey) const {
    const int i = packIndex(packKey);
    return i < 0 ? std::nullopt : packs_[i];
}

std::optional<int> InventoryData::ballPrice(int n) const {
    return (n >= 1 && n <= Game::ballCount()) ? balls_[n] : std::nullopt;
}

std::optional<int> InventoryData::boardPrice(int n) const {
    // The range tests come first so that tuning_ is never indexed out of bounds. A board priced at
    // 500 but lacking one tuning member gives an empty price.
    if (n < 1 || n > Game::boardCount() || !tuning_[n]) return std::nullopt;
    return boards_[n];
}

std::optional<InventoryData::BoardTuning> InventoryData::boardTuning(int n) const {
    return (n >= 1 && n <= Game::boardCount()) ? tuning_[n] : std::nullopt;
}
